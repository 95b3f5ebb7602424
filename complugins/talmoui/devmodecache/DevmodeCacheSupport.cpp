// The registry paths, reports and small conversions both DEVMODE cache levels use.
#include "DevmodeCacheSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "OperatingSystem.h"
#include "Printer.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "XDevmode.h"

namespace DevmodeCacheSupport {

namespace {
// Both cache levels build their registry paths here from a printer's name, which is remembered per
// handle for the whole process under a lock. The DEVMODE helpers parse a private copy of the bytes
// and answer empty or false when the private part cannot be attached. The change stamps let
// callers reuse earlier registry reads, and caught failures are passed on to one common report.
constexpr WCHAR kSourceFile[] = u"complugins\\talmoui\\devmodecache";
}

namespace {

/// The names read for the last few printer handles of the process.
class HandleNames {
 public:
  static constexpr std::size_t kCapacity = 32;

  bool Find(HANDLE printer, CXString& name) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& [handle, known] : names_)
      if (handle == printer) {
        name = known;
        return true;
      }
    return false;
  }
  void Remember(HANDLE printer, CXString const& name) {
    std::lock_guard<std::mutex> guard(lock_);
    // The oldest pair leaves first, so a 33rd name pushes out the first one. A handle pushed out
    // is simply read again.
    if (names_.size() >= kCapacity) names_.pop_front();
    names_.emplace_back(printer, name);
  }

 private:
  std::mutex lock_;
  std::deque<std::pair<HANDLE, CXString>> names_;
};

HandleNames& KnownHandleNames() {
  // Made once under the language's own creation lock.
  static HandleNames names;
  return names;
}

}  // namespace

CXString PrinterNameOf(HANDLE printer) {
  CXString name;
  if (KnownHandleNames().Find(printer, name)) return name;
  // Only a name that was read and is not empty is remembered, so a failed read is tried again on
  // the next call.
  if (Printer(printer).GetPrinterName(printer, name) && !name.IsEmpty()) KnownHandleNames().Remember(printer, name);
  return name;
}

CXString MergedDmsPath(CXString const& printerName, HANDLE printer) {
  return User::GetUserBasePathFromRegistry(true) + TalmoUtilities::ConvertPrinterNameToRegistryKey(printerName, printer) +
         u"\\MergedDms";
}

bool IsProtectedModeProcess() {
  // Made once under the language's own creation lock.
  static bool const protectedMode = OperatingSystem().IsIeProtectedModeProcess();
  return protectedMode;
}

CXString Format(char const* format, ...) {
  char buffer[128] = {};
  va_list arguments;
  va_start(arguments, format);
  // Text beyond 127 characters is cut, leaving room for the terminator. An entry name such as
  // DM_FFFFFFFF takes 11.
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return CXString(buffer);
}

std::string Narrow(CXString const& text) {
  std::string narrow;
  // Each unit outside ASCII becomes one '?', so the length and the positions stay those of the
  // wide text.
  for (int i = 0; i < text.GetLength(); ++i) narrow.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
  return narrow;
}

void ReportContention(std::exception const* failure, WCHAR const* function, int line, WCHAR const* note) {
  TalmoException::DisplayExceptionMessage(false, true, failure, CXString(kSourceFile), line, CXString(function),
                                          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                          CXString(), CXString(note));
}

bool FailureMentions(std::exception const& failure, char const* code) {
  char const* text = failure.what();
  // This is a plain substring search in which case counts: "0x3fa" is not found in a message that
  // says "0x3FA".
  return text && std::strstr(text, code) != nullptr;
}

CXString StoredApplicationOf(ByteBuffer const& devmode) {
  if (devmode.size() < sizeof(DEVMODEW)) return CXString();
  // AttachDevmode takes a writable pointer, so it gets a copy and the caller's bytes stay out of
  // its reach.
  ByteBuffer copy = devmode;
  XDevmode part;
  CXString name;
  part.AttachDevmode(reinterpret_cast<DEVMODEW*>(copy.data()));
  if (!part.IsAttached()) return CXString();
  part.GetStringPropertyValue(XDevmode::kPropertyDataSourceText, name);
  return name;
}

bool HasAttributeState(DEVMODEW const* devmode) {
  if (!devmode) return false;
  DWORD size = FullSizeOf(devmode);
  ByteBuffer copy(reinterpret_cast<unsigned char const*>(devmode), size);
  XDevmode part;
  part.AttachDevmode(reinterpret_cast<DEVMODEW*>(copy.data()));
  if (!part.IsAttached()) return false;
  SharedPtr<ByteBuffer> state = part.GetPropertyBagValue(XDevmode::kPropertyAttributeState);
  return state.Get() && !state->empty();
}

bool TakeRegistryStamps(RegistryStamps& stamps, bool machine) {
  // Without the machine's stamp, its member keeps the default value in both sets compared, so
  // equality then depends on the user's stamp alone.
  if (tlm::platform::RegistryGetChangeStamp(HKEY_CURRENT_USER, &stamps.user) != ERROR_SUCCESS) return false;
  return !machine || tlm::platform::RegistryGetChangeStamp(HKEY_LOCAL_MACHINE, &stamps.machine) == ERROR_SUCCESS;
}

DWORD FullSizeOf(DEVMODEW const* devmode) {
  // Both members are 16 bits wide, so the sum cannot overflow a DWORD: 220 and 1000 give 1220.
  return devmode ? static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra : 0;
}

}  // namespace DevmodeCacheSupport

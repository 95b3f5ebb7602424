// DeviceInterface: the device's stock library, fetched by the outside stock-library client (a Java
// program) into the printer's stock-library file. The client is started without a shell, from a
// fixed Java program, with an argument vector; a client that outlasts its limit is ended with its
// children and its output discarded; the destination is replaced only by a complete file.
#include <string_view>

#include "DeviceInterface.h"
#include "EventNotification.h"
#include "FeatureId.h"
#include "FeatureServices.h"
#include "ListOfFeaturesRef.h"
#include "NamedPaperStockFiles.h"
#include "SimpleFile.h"
#include "StringFeatureRef.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "tlmwin/commandline.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace {

constexpr LONG kDeviceAddress = 257;  // "tlmd-device-bidi-ip-address"

constexpr WCHAR const* kJavaRuntimeKeys[] = {u"SOFTWARE\\JavaSoft\\Java Runtime Environment",
                                             u"SOFTWARE\\Wow6432Node\\JavaSoft\\Java Runtime Environment"};
/// Debian's Java program; a setting may name another, always by an absolute path.
constexpr WCHAR kDefaultJavaExecutable[] = u"Z:\\usr\\bin\\java";
constexpr WCHAR kDefaultMainClass[] = u"tlm.stocklibrary.StockLibraryClient";
/// The class path, each entry in the folder of this library ("." is that folder).
constexpr WCHAR const* kClassPath[] = {u".", u"tlmIppStk.jar", u"tlmIppASk.jar", u"tlmIppOps.jar", u"tlmIppDat.jar",
                                       u"tlmIppUtl.jar"};
constexpr WCHAR kOutputName[] = u"ORStockLibrary.vdp";
/// No real stock library comes near this; a larger output is not taken.
constexpr DWORD kMaximumOutputBytes = 64u * 1024u * 1024u;
/// How long an ended client may take to go.
constexpr DWORD kEndWaitMs = 5000;
/// Held by the one client run of the system root at a time: all of them write the same output file.
constexpr WCHAR kClientMutex[] = u"TlmStockLibraryClient";

std::u16string_view View(CXString const& text) {
  return std::u16string_view(static_cast<LPCWSTR>(text), static_cast<std::size_t>(text.GetLength()));
}

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(WCHAR c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool IsLetterOrDigit(WCHAR c) { return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

/// A dotted IPv4 address of four decimal parts, each 0 to 255.
bool IsIPv4(std::u16string_view text) {
  int parts = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(u'.', at);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view part = text.substr(at, end - at);
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (WCHAR c : part) {
      if (!IsDigit(c)) return false;
      value = value * 10 + (c - u'0');
    }
    if (value > 255 || ++parts > 4) return false;
    at = end + 1;
  }
  return parts == 4;
}

/// An IPv6 address: groups of up to four hex digits, at most one "::", an IPv4 address at the end.
bool IsIPv6(std::u16string_view text) {
  if (text.size() < 2 || text.size() > 45) return false;
  std::size_t compressed = text.find(u"::");
  if (compressed != std::u16string_view::npos && text.find(u"::", compressed + 1) != std::u16string_view::npos)
    return false;
  int groups = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(u':', at);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view group = text.substr(at, end - at);
    if (group.empty()) {
      // Only the two halves of "::" may be empty.
      if (at != compressed && at != compressed + 1 && !(at == 0 && compressed == 0)) return false;
    } else if (end == text.size() && group.find(u'.') != std::u16string_view::npos) {
      if (!IsIPv4(group)) return false;
      groups += 2;
    } else {
      if (group.size() > 4) return false;
      for (WCHAR c : group)
        if (!IsHexDigit(c)) return false;
      ++groups;
    }
    at = end + 1;
  }
  return compressed == std::u16string_view::npos ? groups == 8 : groups < 8;
}

/// A host name: dot-separated labels of letters, digits and hyphens, none starting or ending
/// with a hyphen, at most 63 characters each and 253 in all; the last not all digits (such a
/// name is a mistyped IPv4 address).
bool IsHostName(std::u16string_view text) {
  if (text.empty() || text.size() > 253) return false;
  std::u16string_view last = text.substr(text.rfind(u'.') == std::u16string_view::npos ? 0 : text.rfind(u'.') + 1);
  bool numeric = !last.empty();
  for (WCHAR c : last) numeric = numeric && IsDigit(c);
  if (numeric) return false;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(u'.', at);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view label = text.substr(at, end - at);
    if (label.empty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-') return false;
    for (WCHAR c : label)
      if (!IsLetterOrDigit(c) && c != u'-') return false;
    at = end + 1;
  }
  return true;
}

/// A main class name: dot-separated Java identifiers of ASCII letters, digits, '_' and '$'.
bool IsClassName(std::u16string_view text) {
  if (text.empty() || text.size() > 255 || text.front() == u'.' || text.back() == u'.') return false;
  WCHAR previous = u'.';
  for (WCHAR c : text) {
    bool part = IsLetterOrDigit(c) || c == u'_' || c == u'$';
    if (!part && c != u'.') return false;
    if (IsDigit(c) && previous == u'.') return false;
    if (c == u'.' && previous == u'.') return false;
    previous = c;
  }
  return true;
}

/// "X:\..." kept; a Linux absolute path is the same path on drive Z:. Empty when not absolute.
CXString AbsoluteProgramPath(CXString const& setting) {
  std::u16string_view text = View(setting);
  if (text.size() > 3 && IsLetterOrDigit(text[0]) && !IsDigit(text[0]) && text[1] == u':' && text[2] == u'\\')
    return setting;
  if (text.size() > 1 && text[0] == u'/') return CXString(u"Z:") + setting;
  return CXString();
}

/// The Linux form of a path of this machine, for the Java program's arguments.
std::u16string LinuxPath(CXString const& windowsPath) {
  return tlm::platform::Utf8ToUtf16(tlm::platform::MapPath(View(windowsPath)).string());
}

/// The folder of this library, ending in a backslash; empty when it cannot be had.
CXString LibraryFolder() {
  HMODULE self = nullptr;
  static int const anchor = 0;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&anchor), &self))
    return CXString();
  return TalmoUtilities::getModulePath(self);
}

/// Whether a Java runtime is configured in the machine-wide registry.
bool IsJavaRuntimeConfigured() {
  for (WCHAR const* path : kJavaRuntimeKeys) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
      return true;
    }
  }
  return false;
}

/// Holds a named mutex from construction to destruction, when it could be had in time.
class HeldMutex {
 public:
  HeldMutex(WCHAR const* name, DWORD timeoutMs) : m_mutex(CreateMutexW(nullptr, FALSE, name)) {
    DWORD const waited = m_mutex ? WaitForSingleObject(m_mutex, timeoutMs) : WAIT_FAILED;
    m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;  // an abandoning holder was killed
  }
  ~HeldMutex() {
    if (m_held) ReleaseMutex(m_mutex);
    if (m_mutex) CloseHandle(m_mutex);
  }
  HeldMutex(HeldMutex const&) = delete;
  HeldMutex& operator=(HeldMutex const&) = delete;
  bool IsHeld() const { return m_held; }

 private:
  HANDLE m_mutex;
  bool m_held = false;
};

/// A kernel handle closed at the end of its scope.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : m_handle(handle) {}
  ~OwnedHandle() {
    if (m_handle) CloseHandle(m_handle);
  }
  OwnedHandle(OwnedHandle const&) = delete;
  OwnedHandle& operator=(OwnedHandle const&) = delete;
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle;
};

/// An IP literal or a host name.
bool IsDeviceAddress(CXString const& address) {
  std::u16string_view text = View(address);
  return IsIPv4(text) || IsIPv6(text) || IsHostName(text);
}

}  // namespace

bool DeviceInterface::GetStockLibraryDataFromDevice(CXString const& destination) {
  // The path comes with an event: only a stock file of the user's own folder is deleted or written.
  if (!named_paper::IsInsideStockFolder(destination)) return false;
  DeleteFileW(destination);
  if (!m_pCurrentSettingsServices) return false;

  CXString address;
  try {
    m_pCurrentSettingsServices->GetFeatures()
        .GetStringFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kDeviceAddress)))
        .GetValue(address, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  } catch (TalmoException const&) {
    return false;  // the address cannot be read
  }
  // The address is the user's and the DEVMODE's: only an IP literal or a host name goes into the
  // client's arguments.
  if (address.IsEmpty() || !IsDeviceAddress(address)) return false;

  if (!IsJavaRuntimeConfigured()) {
    m_pCurrentSettingsServices->ProcessEvent(EventNotification(DataModelIds::EVENT_JAVA_VIRTUAL_MACHINE_NOT_INSTALLED));
    return false;
  }

  User machine(HKEY_LOCAL_MACHINE, CXString(u"PrinterDriver"));
  CXString java = AbsoluteProgramPath(machine.GetDataStringFromHklmRegistry(
      kStockLibrarySettingsKey, u"JavaExecutable", kDefaultJavaExecutable, false));
  CXString mainClass =
      machine.GetDataStringFromHklmRegistry(kStockLibrarySettingsKey, u"ClientMainClass", kDefaultMainClass, false);
  CXString folder = LibraryFolder();
  if (java.IsEmpty() || folder.IsEmpty() || !IsClassName(View(mainClass))) return false;

  // One run at a time: another process's (or thread's) client writes the same output file.
  HeldMutex oneAtATime(kClientMutex, m_stockLibraryClientLimitMs + 2 * kEndWaitMs);
  if (!oneAtATime.IsHeld()) return false;
  CXString output = User::GetUserApplicationDirectory() + u"\\" + kOutputName;
  // An output left by an earlier client is not this client's.
  DeleteFileW(output);

  // The Java program on Linux takes Linux paths, its class-path entries separated by ':'.
  std::u16string linuxFolder = LinuxPath(folder);
  std::u16string classPath;
  for (WCHAR const* entry : kClassPath) {
    if (!classPath.empty()) classPath += u':';
    classPath += std::u16string_view(entry) == u"." ? linuxFolder : linuxFolder + u"/" + entry;
  }
  std::u16string url = u"http://" + std::u16string(static_cast<LPCWSTR>(WrapIPv6Address(address)));
  std::u16string arguments[] = {u"-cp", classPath, std::u16string(static_cast<LPCWSTR>(mainClass)), u"999", url,
                                u"-l", u"0", u"-o", u"2", LinuxPath(output)};
  std::u16string commandLine = u"\"" + std::u16string(static_cast<LPCWSTR>(java)) + u"\"";
  for (std::u16string const& argument : arguments)
    commandLine += u" " + tlm::platform::QuoteCommandLineArgument(argument);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  // Its own process group, so that the job below ends the client's children with it.
  if (!CreateProcessW(java, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP,
                      nullptr, folder, &startup, &info))
    return false;
  OwnedHandle process(info.hProcess), thread(info.hThread);
  OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
  bool const inJob = job.Get() && AssignProcessToJobObject(job.Get(), process.Get());

  if (WaitForSingleObject(process.Get(), m_stockLibraryClientLimitMs) != WAIT_OBJECT_0) {
    if (!inJob || !TerminateJobObject(job.Get(), ERROR_TIMEOUT)) TerminateProcess(process.Get(), ERROR_TIMEOUT);
    WaitForSingleObject(process.Get(), kEndWaitMs);
    DeleteFileW(output);  // possibly half-written
    return false;
  }

  bool moved = false;
  try {
    // Only a regular file is the client's output: no folder, link or device.
    DWORD const notAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (GetFileAttributesExW(output, GetFileExInfoStandard, &attributes) && !(attributes.dwFileAttributes & notAFile) &&
        attributes.nFileSizeHigh == 0 &&
        attributes.nFileSizeLow > 0 && attributes.nFileSizeLow <= kMaximumOutputBytes) {
      ByteBuffer library;
      SimpleFile(output, SimpleFile::ENCODING_AS_STORED).ReadTheFile(library);
      if (!library.empty()) {
        SimpleFile(destination, SimpleFile::ENCODING_AS_STORED).WriteTheFile(library, SimpleFile::KEEP_ATTRIBUTES);
        moved = true;
      }
    }
  } catch (TalmoException const&) {
    moved = false;  // the output could not be read or the destination not written
  }
  DeleteFileW(output);
  return moved;
}

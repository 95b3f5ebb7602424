// JobTicket: loading the print-ticket provider library beside the package's libraries and asking
// its job-ticket entry point for the job's ticket.
#include "JobTicket.h"

#include <string_view>

#include "ByteBuffer.h"
#include "JobDataEscapes.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"

namespace {

constexpr char16_t kProviderFile[] = u"tlmticketprov.dll";
// The forms of the provider's entry point.
constexpr DWORD kPjlForm = 2, kPostScriptForm = 3;
// The item the device context keeps the job's DEVMODE in, and the largest DEVMODE.
constexpr std::int32_t kJobDevmodeItem = 1;
constexpr std::uint32_t kMaxDevmode = 0x20000;

using GetJobTicketFunction = HRESULT (*)(HANDLE, DEVMODEW const*, DWORD, DWORD, BYTE**, DWORD*);
using FreeJobTicketFunction = void (*)(BYTE*);

// The provider library beside the platform's own library, where the package's libraries are;
// released with the object.
class ProviderLibrary {
 public:
  ProviderLibrary() {
    HMODULE platform = GetModuleHandleW(u"kernel32.dll");
    char16_t path[MAX_PATH] = {};
    DWORD const length = platform ? GetModuleFileNameW(platform, path, MAX_PATH) : 0;
    if (length == 0 || length >= MAX_PATH) return;
    std::u16string folder(path, length);
    std::size_t const slash = folder.find_last_of(u'\\');
    if (slash == std::u16string::npos) return;
    module_ = LoadLibraryExW((folder.substr(0, slash + 1) + kProviderFile).c_str(), nullptr,
                             LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  ~ProviderLibrary() {
    if (module_) FreeLibrary(module_);
  }
  ProviderLibrary(ProviderLibrary const&) = delete;
  ProviderLibrary& operator=(ProviderLibrary const&) = delete;

  template <class Function>
  Function Entry(char const* name) const {
    return module_ ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace

namespace JobTicket {

bool IsCommentLines(std::string const& ticket, Form form) {
  std::string_view const start = form == Form::kPjl ? "@PJL ZVTK" : "%";
  std::string_view const end = form == Form::kPjl ? "\r\n" : "\n";
  std::size_t at = 0;
  while (at < ticket.size()) {
    std::size_t const lineEnd = ticket.find(end, at);
    if (lineEnd == std::string::npos) return false;
    std::string_view const line(ticket.data() + at, lineEnd - at);
    if (line.substr(0, start.size()) != start) return false;
    for (char c : line)
      if (c == '\x1b' || c == '\0' || c == '\r' || c == '\n' || c == '\x0c') return false;
    at = lineEnd + end.size();
  }
  return true;
}

std::string OfDc(HANDLE printer, HDC dc, Form form) {
  ByteBuffer devmode;
  if (!EscapeGetJobData(dc, kJobDevmodeItem, devmode, kMaxDevmode) || devmode.empty()) return {};
  return OfDevmode(printer, devmode.data(), devmode.size(), form);
}

std::string OfDevmode(HANDLE printer, BYTE const* devmode, std::size_t size, Form form) {
  if (!devmode || size == 0 || size > kMaxDevmode) return {};
  ProviderLibrary const library;
  auto const get = library.Entry<GetJobTicketFunction>("TalmoPtProviderGetJobTicket");
  auto const release = library.Entry<FreeJobTicketFunction>("TalmoPtProviderFreeJobTicket");
  if (!get || !release) return {};
  BYTE* bytes = nullptr;
  DWORD length = 0;
  if (FAILED(get(printer, reinterpret_cast<DEVMODEW const*>(devmode), static_cast<DWORD>(size),
                 form == Form::kPjl ? kPjlForm : kPostScriptForm, &bytes, &length)) ||
      !bytes) {
    release(bytes);
    return {};
  }
  std::string ticket(reinterpret_cast<char const*>(bytes), length);
  release(bytes);
  return IsCommentLines(ticket, form) ? ticket : std::string{};
}

}  // namespace JobTicket

// JobTicket: loading the print-ticket provider library beside the package's libraries and asking
// its job-ticket entry point for the job's ticket.
#include "JobTicket.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "ByteBuffer.h"
#include "JobDataEscapes.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"

namespace {

constexpr char16_t kProviderFile[] = u"tlmticketprov.dll";
// The forms of the provider's entry point.
constexpr DWORD kPjlForm = 2, kPostScriptForm = 3, kPostScriptAndSpecialPagesForm = 5;
// The most special-page lines a job is read with.
constexpr std::size_t kMaxSpecialPages = 1024;
// The word a line names the document's last page by, in place of its first and last page.
constexpr char kLastPageWord[] = "last";
// The item the device context keeps the job's DEVMODE in, and the largest DEVMODE.
constexpr std::int32_t kJobDevmodeItem = 1;
constexpr std::uint32_t kMaxDevmode = 0x20000;

// The most bytes of the plug-in's passcode item read.
constexpr std::uint32_t kMaxPasscodeBytes = 2 * 257;

using GetJobTicketFunction = HRESULT (*)(HANDLE, DEVMODEW const*, DWORD, DWORD, LPCWSTR, BYTE**, DWORD*);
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

// The passcode the plug-in handed the job `dc` prints (its dialog's answer, or the one it keeps
// for the user); empty when it handed none. The bytes read are wiped.
std::u16string PasscodeOfDc(HDC dc) {
  ByteBuffer bytes;
  std::u16string passcode;
  if (EscapeGetJobData(dc, JobTicket::kPasscodeItem, bytes, kMaxPasscodeBytes))
    passcode = JobTicket::PasscodeOfItem(bytes.data(), bytes.size());
  std::fill(bytes.begin(), bytes.end(), BYTE{0});
  return passcode;
}

// The provider's answer in `form` for the job printed with `devmode` and `passcode`; empty when
// it has none.
std::string Ask(HANDLE printer, BYTE const* devmode, std::size_t size, DWORD form, std::u16string const& passcode = {}) {
  if (!devmode || size == 0 || size > kMaxDevmode) return {};
  ProviderLibrary const library;
  auto const get = library.Entry<GetJobTicketFunction>("TalmoPtProviderGetJobTicketWithPasscode");
  auto const release = library.Entry<FreeJobTicketFunction>("TalmoPtProviderFreeJobTicket");
  if (!get || !release) return {};
  BYTE* bytes = nullptr;
  DWORD length = 0;
  if (FAILED(get(printer, reinterpret_cast<DEVMODEW const*>(devmode), static_cast<DWORD>(size), form,
                 passcode.empty() ? nullptr : passcode.c_str(), &bytes, &length)) ||
      !bytes) {
    release(bytes);
    return {};
  }
  std::string answer(reinterpret_cast<char const*>(bytes), length);
  release(bytes);
  return answer;
}

// Whether `word` is one of `allowed`.
bool OneOf(std::string const& word, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed)
    if (word == a) return true;
  return false;
}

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
  std::string const ticket =
      Ask(printer, devmode.data(), devmode.size(), form == Form::kPjl ? kPjlForm : kPostScriptForm, PasscodeOfDc(dc));
  return IsCommentLines(ticket, form) ? ticket : std::string{};
}

std::string OfDevmode(HANDLE printer, BYTE const* devmode, std::size_t size, Form form,
                      std::u16string const& passcode) {
  std::string const ticket = Ask(printer, devmode, size, form == Form::kPjl ? kPjlForm : kPostScriptForm, passcode);
  return IsCommentLines(ticket, form) ? ticket : std::string{};
}

std::u16string PasscodeOfItem(BYTE const* bytes, std::size_t size) {
  std::u16string passcode;
  if (!bytes) return passcode;
  std::size_t const read = std::min<std::size_t>(size, kMaxPasscodeBytes);
  for (std::size_t at = 0; at + 1 < read; at += 2) {
    char16_t const unit = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
    if (unit == 0) break;
    passcode.push_back(unit);
  }
  return passcode;
}

std::vector<SpecialPages> ParseSpecialPages(std::string const& lines) {
  std::vector<SpecialPages> pages;
  std::size_t at = 0;
  while (at < lines.size()) {
    std::size_t const end = lines.find('\n', at);
    if (end == std::string::npos || pages.size() == kMaxSpecialPages) return {};
    std::istringstream line(lines.substr(at, end - at));
    at = end + 1;
    std::string first, last, sides, media, more;
    if (!(line >> first >> last >> sides >> media) || (line >> more)) return {};
    auto number = [](std::string const& text) -> DWORD {
      if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
      unsigned long long const value = std::stoull(text);
      return value <= 0xFFFFFFFFull ? static_cast<DWORD>(value) : 0;
    };
    SpecialPages range{number(first), number(last), sides == "-" ? "" : sides, media == "-" ? "" : media};
    range.lastPage = first == kLastPageWord && last == kLastPageWord;
    if (!range.lastPage && (range.first == 0 || range.last < range.first)) return {};
    if (!range.sides.empty() && !OneOf(range.sides, {"one-sided", "two-sided-long-edge", "two-sided-short-edge"})) return {};
    // The media type goes into a PostScript string as it stands: a keyword's characters alone.
    if (range.mediaType.size() > 64 ||
        range.mediaType.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") !=
            std::string::npos)
      return {};
    pages.push_back(std::move(range));
  }
  return pages;
}

PostScriptStart SplitPostScriptStart(std::string const& answer) {
  // The comment form's last line ends the ticket: every other line of it begins "%TLM ".
  constexpr std::string_view kLastLine = "%TLMend\n";
  std::size_t end = answer.rfind(kLastLine, 0) == 0 ? 0 : answer.find(std::string("\n").append(kLastLine));
  if (end == std::string::npos) return {};
  end += answer[end] == '\n' ? 1 + kLastLine.size() : kLastLine.size();
  PostScriptStart start;
  std::string ticket = answer.substr(0, end);
  if (IsCommentLines(ticket, Form::kPostScript)) start.ticket = std::move(ticket);
  start.specialPages = ParseSpecialPages(answer.substr(end));
  return start;
}

PostScriptStart PostScriptStartOfDc(HANDLE printer, HDC dc) {
  ByteBuffer devmode;
  if (!EscapeGetJobData(dc, kJobDevmodeItem, devmode, kMaxDevmode) || devmode.empty()) return {};
  return SplitPostScriptStart(
      Ask(printer, devmode.data(), devmode.size(), kPostScriptAndSpecialPagesForm, PasscodeOfDc(dc)));
}

}  // namespace JobTicket

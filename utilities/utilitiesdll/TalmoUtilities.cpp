// TalmoUtilities: UI checks, conversions, safe formatting, string, path and registry-name helpers,
// Base64 and debug texts.
#include "TalmoUtilities.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <utility>

#include "ByteBuffer.h"
#include "DriverLoadedContext.h"
#include "ExceptionClasses.h"
#include "FormatArgumentProbe.h"
#include "OperatingSystem.h"
#include "Printer.h"
#include "ReadableMemory.h"
#include "TalmoThrow.h"
#include "tlmwin/spooler.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"

namespace TalmoUtilities {
namespace {

constexpr DWORD kAllUnits = 0xFFFFFFFFu;
constexpr int kFormatBufferSize = 2048;

// Folders already walked by FindFilesInSubdirectories, by device and inode.
using FolderIdentities = std::set<std::pair<dev_t, ino_t>>;

CXString FullPathName(CXString const& path) {
  WCHAR fixed[MAX_PATH + 1];
  DWORD n = GetFullPathNameW(path, MAX_PATH + 1, fixed, nullptr);
  if (n == 0) return CXString();
  if (n <= MAX_PATH) return CXString(fixed, static_cast<int>(n));
  CXString grown;
  DWORD got = GetFullPathNameW(path, n, grown.GetBuffer(static_cast<int>(n)), nullptr);
  grown.ReleaseBuffer(got > 0 && got < n ? static_cast<int>(got) : 0);
  return grown;
}

CXString JoinPath(CXString const& folder, CXString const& name) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] == u'\\') return folder + name;
  return folder + u"\\" + name;
}

bool IsDotEntry(const WCHAR* name) {
  return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

// A folder entry that is a link of any kind (a Windows reparse point or a Linux symbolic link)
// is not walked into, so that links cannot lead the walk in circles or out of the tree.
bool IsLink(CXString const& windowsPath, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  std::filesystem::path linuxPath = tlm::platform::MapPath(std::u16string_view(windowsPath, windowsPath.GetLength()));
  struct stat st {};
  return linuxPath.empty() || ::lstat(linuxPath.c_str(), &st) != 0 || S_ISLNK(st.st_mode);
}

bool FirstVisit(CXString const& windowsFolder, FolderIdentities& visited) {
  std::filesystem::path linuxPath =
      tlm::platform::MapPath(std::u16string_view(windowsFolder, windowsFolder.GetLength()));
  struct stat st {};
  if (linuxPath.empty() || ::stat(linuxPath.c_str(), &st) != 0) return false;
  return visited.insert({st.st_dev, st.st_ino}).second;
}

// Calls `visit` for every entry that a search pattern finds.
template <class Visit>
void ForEachEntry(CXString const& searchPattern, Visit visit) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(searchPattern, &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    visit(data);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

bool WalkFolder(CXString const& folder, CXString const& pattern, bool fullPaths, std::vector<CXString>& out,
                FolderIdentities& visited) {
  if (folder == u"." || folder == u"..") return true;
  CXString absolute = FullPathName(folder);
  if (absolute.IsEmpty()) return false;
  DWORD attributes = GetFileAttributesW(absolute);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // The pattern may name a subfolder; its folder part is made absolute, its name part is the
  // wildcard that the search matches.
  CXString patternFolder = getPathFromFileName(pattern);
  CXString searchFolder = patternFolder.IsEmpty() ? absolute : FullPathName(JoinPath(absolute, patternFolder));
  if (searchFolder.IsEmpty()) return false;
  searchFolder = JoinPath(searchFolder, CXString());
  CXString search = searchFolder + getFileNameFromFullPath(pattern);
  if (!FirstVisit(absolute, visited)) return true;

  ForEachEntry(search, [&](WIN32_FIND_DATAW const& entry) {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      out.push_back(fullPaths ? searchFolder + entry.cFileName : CXString(entry.cFileName));
  });
  std::vector<CXString> subfolders;
  ForEachEntry(JoinPath(absolute, u"*.*"), [&](WIN32_FIND_DATAW const& entry) {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotEntry(entry.cFileName)) return;
    CXString sub = JoinPath(absolute, entry.cFileName);
    if (!IsLink(sub, entry.dwFileAttributes)) subfolders.push_back(sub);
  });
  for (CXString const& sub : subfolders) WalkFolder(sub, pattern, fullPaths, out, visited);
  return true;
}

// The standard throw of ExceptionInvalidArgument with an empty message.
[[noreturn]] void ThrowInvalidArgument(const WCHAR* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionInvalidArgument", &GetExceptionInvalidArgument,
                        u"utilities\\utilitiesdll\\talmoutilities", line, function,
                        [] { return SafeFormatString(u""); });
}

int Base64Value(WCHAR c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

constexpr char16_t kBase64Alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Names of a table indexed from its first entry; null entries are unnamed.
WCHAR const* NameFrom(WCHAR const* const* names, std::size_t count, long long index, long long first,
                      WCHAR const* unknown) {
  if (index < first || index - first >= static_cast<long long>(count)) return unknown;
  WCHAR const* name = names[index - first];
  return name ? name : unknown;
}

bool IsReservedDeviceName(CXString const& lowerName) {
  int dot = lowerName.Find(u'.');
  CXString base = dot >= 0 ? lowerName.Left(dot) : lowerName;
  base.TrimRight(u' ');
  static const char16_t* const kNames[] = {u"con", u"prn", u"aux", u"nul"};
  for (const char16_t* name : kNames)
    if (base == name) return true;
  if (base.GetLength() == 4 && (base.Left(3) == u"com" || base.Left(3) == u"lpt") && base[3] >= u'1' &&
      base[3] <= u'9')
    return true;
  return false;
}

}  // namespace

// ---- Process and UI -------------------------------------------------------------------------

bool MayBeANonInteractiveProcess() { return !tlm::platform::IsInteractiveProcess(); }

int NoHangDebugMessageBox(HWND owner, WCHAR const* text, WCHAR const* caption, unsigned int type) {
  CXString process = getFileNameFromFullPath(getModuleName(nullptr));
  CXString fullCaption;
  if (MayBeANonInteractiveProcess()) {
    fullCaption = SafeFormatString(u"%s (Non-Interactive Process: %s)", static_cast<LPCWSTR>(CXString(caption)),
                                   static_cast<LPCWSTR>(process));
    type |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
    owner = nullptr;
  } else if (GetModuleHandleW(u"mscoree.dll")) {
    fullCaption = SafeFormatString(u"%s (Process with managed code: %s)", static_cast<LPCWSTR>(CXString(caption)),
                                   static_cast<LPCWSTR>(process));
    type |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
    owner = nullptr;
  } else {
    fullCaption =
        SafeFormatString(u"%s (Process: %s)", static_cast<LPCWSTR>(CXString(caption)), static_cast<LPCWSTR>(process));
  }
  // The box goes to the caller's own session only; other users' sessions never see it.
  CXString body(text);
  CXString title(fullCaption);
  DWORD response = IDNO;
  if (WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, getCharPtr(title),
                      static_cast<DWORD>(title.GetLength() * sizeof(WCHAR)), getCharPtr(body),
                      static_cast<DWORD>(body.GetLength() * sizeof(WCHAR)), type, 0, &response, TRUE))
    return static_cast<int>(response);
  fullCaption += u" (MB_SERVICE_NOTIFICATION)";
  return MessageBoxW(owner, text, fullCaption, type);
}

// ---- Conversion -----------------------------------------------------------------------------

ByteBuffer UTF8_Encode(WCHAR const* text, DWORD count) {
  ByteBuffer out;
  if (!text || (count != kAllUnits && count > static_cast<DWORD>(INT_MAX))) return out;
  int units = count == kAllUnits ? -1 : static_cast<int>(count);
  int size = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return out;
  out.resize(static_cast<std::size_t>(size));
  int got = WideCharToMultiByte(CP_UTF8, 0, text, units, reinterpret_cast<char*>(out.data()), size, nullptr, nullptr);
  if (got != size) out.clear();
  return out;
}

ByteBuffer UTF8_Decode(char const* text, DWORD count) {
  ByteBuffer out;
  if (!text || (count != kAllUnits && count > static_cast<DWORD>(INT_MAX))) return out;
  // An ASCII character followed by a zero is answered as that character and a UTF-16 terminator.
  // The second byte is looked at only when it lies within the input.
  bool hasSecondByte = count == kAllUnits ? text[0] != 0 : count >= 2;
  if (hasSecondByte && text[1] == 0 && static_cast<unsigned char>(text[0]) < 0x80) {
    out.assign({static_cast<unsigned char>(text[0]), 0, 0, 0});
    return out;
  }
  int bytes = count == kAllUnits ? -1 : static_cast<int>(count);
  int units = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
  if (units <= 0) return out;
  std::vector<WCHAR> wide(static_cast<std::size_t>(units));
  if (MultiByteToWideChar(CP_UTF8, 0, text, bytes, wide.data(), units) != units) return out;
  auto* first = reinterpret_cast<const unsigned char*>(wide.data());
  out.assign(first, first + wide.size() * sizeof(WCHAR));
  return out;
}

int WideCharStrToMultiByteStr(WCHAR const* text, char* out, std::uint64_t size) {
  if (out && size == 0) return 0;
  if (!text) return 0;
  int capacity = out ? static_cast<int>(std::min<std::uint64_t>(size, INT_MAX)) : 0;
  int written = WideCharToMultiByte(CP_ACP, 0, text, -1, out, capacity, nullptr, nullptr);
  if (out) out[written > 0 ? written - 1 : capacity - 1] = 0;
  return written;
}

int MultiByteStrToWideCharStr(char const* text, WCHAR* out, std::uint64_t count) {
  if (out && count == 0) return 0;
  if (!text) return 0;
  int capacity = out ? static_cast<int>(std::min<std::uint64_t>(count, INT_MAX)) : 0;
  int written = MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacity);
  if (out) out[written > 0 ? written - 1 : capacity - 1] = 0;
  return written;
}

// ---- Formatting -----------------------------------------------------------------------------

CXString formatString(WCHAR const* format, va_list arguments) {
  if (!format) return CXString();
  WCHAR fixed[kFormatBufferSize];
  va_list copy;
  va_copy(copy, arguments);
  int n = _vsnwprintf(fixed, kFormatBufferSize - 1, format, copy);
  va_end(copy);
  if (n >= 0) {
    fixed[n] = 0;  // a result of exactly 2,047 characters has no terminator of its own
    return CXString(fixed, n);
  }
  CXString result;
  result.FormatV(format, arguments);
  return result;
}

CXString formatString(WCHAR const* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  CXString result = formatString(format, arguments);
  va_end(arguments);
  return result;
}

CXString formatString(char const* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WCHAR wideFormat[kFormatBufferSize];
  CXString result;
  if (MultiByteToWideChar(CP_ACP, 0, format, -1, wideFormat, kFormatBufferSize) > 0) {
    result = formatString(wideFormat, arguments);
  } else {
    CXString converted(format);
    result.FormatV(converted, arguments);
  }
  va_end(arguments);
  return result;
}

CXString SafeFormatString(WCHAR const* format, va_list arguments) {
  try {
    // Text arguments that cannot be read would fault inside the formatter: answer empty instead.
    if (!FormatArgumentProbe::ArgumentsAreReadable(format, arguments)) return CXString();
    CXString result;
    result.FormatV(format, arguments);
    return result;
  } catch (...) {
    return CXString();
  }
}

CXString SafeFormatString(WCHAR const* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  CXString result = SafeFormatString(format, arguments);
  va_end(arguments);
  return result;
}

CXString SafeFormatString(char const* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  CXString result;
  try {
    if (format && ReadableMemory::IsNarrowTextReadable(format)) {
      CXString wideFormat(format);
      result = SafeFormatString(static_cast<LPCWSTR>(wideFormat), arguments);
    }
  } catch (...) {
    result = CXString();
  }
  va_end(arguments);
  return result;
}

CXString GetFormatStringFromVariableArgList(char const* text) {
  if (!text || !ReadableMemory::IsNarrowTextReadable(text)) return CXString(u"!");
  return CXString(text);
}

CXString GetFormatStringFromVariableArgList(WCHAR const* text) {
  if (!text || !ReadableMemory::IsWideTextReadable(text)) return CXString(u"!");
  return CXString(text);
}

CXString FormatLastErrorDisplayString(DWORD error) {
  LPWSTR buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                           reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  CXString text;
  if (n > 0 && buffer)
    text = buffer;
  else
    SetLastError(error);
  if (buffer) LocalFree(buffer);
  LPCWSTR shown = text.IsEmpty() ? u"Unknown value" : static_cast<LPCWSTR>(text);
  if (error == 0) return SafeFormatString(u"GetLastError(): %s", shown);
  return SafeFormatString(u"GetLastError() = %lu/0x%lx: %s", error, error, shown);
}

// ---- Strings --------------------------------------------------------------------------------

char* SafeStrStrA(char const* text, char const* pattern, std::uint64_t length) {
  if (!text || !pattern) return nullptr;
  std::size_t patternLength = std::strlen(pattern);
  if (patternLength == 0) return const_cast<char*>(text);
  for (std::uint64_t i = 0; i < length && text[i] != 0; ++i) {
    if (length - i < patternLength) return nullptr;
    std::size_t j = 0;
    while (j < patternLength && text[i + j] == pattern[j]) ++j;
    if (j == patternLength) return const_cast<char*>(text + i);
  }
  return nullptr;
}

CXString replaceSubString(CXString const& text, CXString const& pattern, CXString const& replacement) {
  if (pattern.IsEmpty() || replacement.Find(pattern) >= 0) return text;
  // Occurrences that a replacement creates are replaced too, so a longer replacement can make
  // the text grow without end ("abb" with "ab" -> "bbaa"); such a request is refused once the
  // result is many times longer than the text instead of hanging.
  const long long limit = 4096 + 16LL * text.GetLength();
  CXString result = text;
  long long rounds = 0;
  for (int at = result.Find(pattern); at >= 0;) {
    if (++rounds > limit ||
        result.GetLength() - pattern.GetLength() + static_cast<long long>(replacement.GetLength()) > limit)
      ThrowInvalidArgument(u"TalmoUtilities::replaceSubString", __LINE__);
    result = result.Left(at) + replacement + result.Mid(at + pattern.GetLength());
    // Nothing before `at` held the pattern, so the next first occurrence cannot start earlier
    // than one pattern length before it.
    at = result.Find(pattern, std::max(0, at - pattern.GetLength() + 1));
  }
  return result;
}

unsigned int ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(char const* source, DWORD length,
                                                                     char const* pattern,
                                                                     char const* replacement, ByteBuffer& out) {
  if (!source || length == 0) return 0;
  auto measure = [](char const* s, std::size_t& n) {
    if (!s) return false;
    n = strnlen(s, static_cast<std::size_t>(INT_MAX) + 1);
    return n <= static_cast<std::size_t>(INT_MAX);
  };
  std::size_t patternLength = 0, replacementLength = 0;
  std::vector<std::size_t> hits;
  if (measure(pattern, patternLength) && measure(replacement, replacementLength) && patternLength > 0) {
    std::size_t at = 0;
    while (at < length) {
      char const* hit = SafeStrStrA(source + at, pattern, length - at);
      if (!hit) break;
      hits.push_back(static_cast<std::size_t>(hit - source));
      at = hits.back() + patternLength;
    }
  }
  auto bytes = reinterpret_cast<unsigned char const*>(source);
  if (hits.empty()) {
    out.insert(out.end(), bytes, bytes + length);
    return 0;
  }
  std::size_t start = out.size();
  out.reserve(start + length + hits.size() * replacementLength - hits.size() * patternLength);
  std::size_t from = 0;
  auto repl = reinterpret_cast<unsigned char const*>(replacement);
  for (std::size_t hit : hits) {
    out.insert(out.end(), bytes + from, bytes + hit);
    out.insert(out.end(), repl, repl + replacementLength);
    from = hit + patternLength;
  }
  out.insert(out.end(), bytes + from, bytes + length);
  return static_cast<unsigned int>(hits.size());
}

WCHAR* getCharPtr(CXString const& text) { return const_cast<CXString&>(text).GetBuffer(0); }

void parseCharacterSeparatedStrings(std::vector<CXString>& out, CXString const& text, WCHAR separator,
                                    bool inTextOrder, bool trim) {
  std::size_t first = out.size();
  auto add = [&](CXString part) {
    if (trim) {
      part.TrimLeft();
      part.TrimRight();
    }
    if (!part.IsEmpty()) out.push_back(part);
  };
  CXString rest = text;
  for (int at = rest.ReverseFind(separator); at >= 0; at = rest.ReverseFind(separator)) {
    add(rest.Mid(at + 1));
    rest = rest.Left(at);
  }
  add(rest);
  // Only the parts added here change order; what the caller had in `out` stays as it was.
  if (inTextOrder) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

bool WalkBufferToGetNextCharacter(WCHAR const*& cursor, int& remaining, WCHAR& out) {
  if (remaining <= 0 || !cursor) return false;
  out = *cursor++;
  --remaining;
  return true;
}

bool WalkBufferToParseWholeDecimalNumber(WCHAR const*& cursor, int& remaining, NegativeNumAllowedEnum allowed,
                                         int& out) {
  if (remaining <= 0 || !cursor) return false;
  bool negative = false;
  if (*cursor == u'+') {
    ++cursor;
    --remaining;
  } else if (*cursor == u'-' && allowed == NegativeNumAllowed) {
    negative = true;
    ++cursor;
    --remaining;
  }
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long value = 0;
  bool digits = false, overflow = false;
  while (remaining > 0 && *cursor >= u'0' && *cursor <= u'9') {
    value = value * 10 + (*cursor - u'0');
    if (value > limit) {
      overflow = true;
      value = limit;
    }
    digits = true;
    ++cursor;
    --remaining;
  }
  if (!digits || overflow) return false;
  out = static_cast<int>(negative ? -value : value);
  return true;
}

// ---- Paths and modules ----------------------------------------------------------------------

CXString getFileNameFromFullPath(CXString const& path) {
  int at = path.ReverseFind(u'\\');
  return at < 0 ? path : path.Mid(at + 1);
}

CXString getPathFromFileName(CXString const& path) {
  int at = path.ReverseFind(u'\\');
  return at < 0 ? CXString() : path.Left(at + 1);
}

CXString GetNameWithoutExtension(CXString const& name) {
  int at = name.ReverseFind(u'.');
  return at < 0 ? name : name.Left(at);
}

CXString GetExtensionFromFileName(CXString const& name) {
  int at = name.ReverseFind(u'.');
  return at < 0 ? CXString() : name.Mid(at);
}

CXString GetNameWithoutExtensionOrSpaces(CXString const& name) {
  CXString result = GetNameWithoutExtension(name);
  result.Remove(u' ');
  return result;
}

CXString getModuleName(HINSTANCE module) {
  // 261 characters as the system's paths usually need; a longer path is read again in full.
  DWORD size = MAX_PATH + 1;
  for (int attempt = 0; attempt < 8; ++attempt) {
    CXString name;
    DWORD n = GetModuleFileNameW(module, name.GetBuffer(static_cast<int>(size)), size);
    if (n == 0) {
      name.ReleaseBuffer(0);
      return name;
    }
    if (n < size) {
      name.ReleaseBuffer(static_cast<int>(n));
      return name;
    }
    name.ReleaseBuffer(0);
    size *= 4;
  }
  return CXString();
}

CXString getModuleName() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&ConvertPortNameToRegistryKey)), &self))
    return CXString();
  return getModuleName(self);
}

CXString getModulePath(HINSTANCE module) { return getPathFromFileName(getModuleName(module)); }

CXString getModulePath() { return getPathFromFileName(getModuleName()); }

bool FindFilesInSubdirectories(CXString const& folder, CXString const& pattern, bool fullPaths,
                               std::vector<CXString>& out) {
  FolderIdentities visited;
  return WalkFolder(folder, pattern, fullPaths, out, visited);
}

// ---- Registry and names ---------------------------------------------------------------------

HKEY GetRegistryHiveByContext() {
  DriverLoadedContext context;
  return context.IsSpoolerContext() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

CXString ConvertPrinterNameToRegistryKey(CXString const& printerName, void* const printer) {
  CXString key = printerName;
  // A client-side-rendered connection has a hidden name; its key is the printer's UNC name,
  // without the domain of the server.
  if (Printer::IsHiddenGuidPrinter(key) && OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0) && printer &&
      printer != INVALID_HANDLE_VALUE) {
    Printer connection(static_cast<HANDLE>(printer));
    CXString unc = connection.GetPrinterDataString(u"DsSpooler", u"UNCName");
    int serverStart = unc.Left(2) == CXString(u"\\\\") ? 2 : 0;
    int shareSlash = unc.Find(u'\\', serverStart);
    int dot = unc.Find(u'.', serverStart);
    if (!unc.IsEmpty() && shareSlash > 0 && dot >= 0 && dot < shareSlash)
      key = unc.Left(dot) + unc.Mid(shareSlash);
  }
  if (key.IsEmpty()) return key;
  int comma = key.Find(u',');
  if (comma >= 0) key = key.Left(comma);
  key.Replace(u'\\', u'/');
  return key;
}

CXString ConvertPortNameToRegistryKey(CXString const& portName) {
  CXString key(u"PrinterPorts");
  CXString port = portName;
  int comma = port.Find(u',');
  if (comma >= 0) port = port.Left(comma);
  port.Replace(u'\\', u'/');
  if (!port.IsEmpty()) key += u"\\" + port;
  return key;
}

CXString CombinePrinterNameAndPortIntoRegistryKey(CXString const& printerName, CXString const& portName,
                                                  void* const printer) {
  CXString printerKey = ConvertPrinterNameToRegistryKey(printerName, printer);
  CXString portKey = ConvertPortNameToRegistryKey(portName);
  if (printerKey.IsEmpty()) return portKey;
  return printerKey + u"\\" + portKey;
}

CXString ConvertPrinterNameToFilenameCompatible(CXString const& printerName, void* const printer) {
  CXString name = ConvertPrinterNameToRegistryKey(printerName, printer);
  name.MakeLower();
  name.Replace(u"http://", u"http_");
  for (WCHAR c : {u'\\', u'/', u':', u'?', u'"', u'<', u'>', u'|', u'*'}) name.Replace(c, u'_');
  // A name of dots, or one that starts with a dot, must not name the folder itself or its parent,
  // and a device name would not be a file at all.
  for (int i = 0; i < name.GetLength() && name[i] == u'.'; ++i) name.SetAt(i, u'_');
  if (IsReservedDeviceName(name)) name.Insert(0, u'_');
  return name;
}

// ---- Debug texts ----------------------------------------------------------------------------

WCHAR const* DeviceCapabilitiesString(DWORD index) {
  static WCHAR const* const kPublished[] = {
      u"DC_FIELDS",          u"DC_PAPERS",           u"DC_PAPERSIZE",          u"DC_MINEXTENT",
      u"DC_MAXEXTENT",       u"DC_BINS",             u"DC_DUPLEX",             nullptr,
      nullptr,               u"DC_VERSION",          nullptr,                  u"DC_BINNAMES",
      u"DC_ENUMRESOLUTIONS", u"DC_FILEDEPENDENCIES", nullptr,                  u"DC_PAPERNAMES",
      u"DC_ORIENTATION",     u"DC_COPIES",           u"DC_BINADJUST (Win9x only.)", u"DC_EMF_COMPLIANT",
      u"DC_DATATYPE_PRODUCED", u"DC_COLLATE",        u"DC_MANUFACTURER",       u"DC_MODEL",
      u"DC_PERSONALITY",     u"DC_PRINTRATE",        u"DC_PRINTRATEUNIT",      u"DC_PRINTERMEM",
      u"DC_MEDIAREADY",      u"DC_STAPLE",           u"DC_PRINTRATEPPM",       u"DC_COLORDEVICE",
      u"DC_NUP",             u"DC_MEDIATYPENAMES",   u"DC_MEDIATYPES"};
  static WCHAR const* const kPrivate[] = {
      u"TLM_DC_BINS_MAPPING_STATUS", nullptr, nullptr, u"TLM_DC_BINNAMES_INTERNAL", u"TLM_DC_BINS_INTERNAL",
      nullptr, nullptr, u"TLM_DC_FORMSDATABASE", u"TLM_DC_PAPER_DATABASE", u"TLM_DC_BINNAMES_MULTI_SZ",
      u"TLM_DC_ENUMRESOLUTIONS", u"TLM_DC_MEDIAREADY_MULTI_SZ", u"TLM_DC_PAPERNAMES_MULTI_SZ",
      u"TLM_DC_COLORDEVICE", u"TLM_DC_BINVALUEENUMPAIRS", u"TLM_DC_BINVALUEENUMS", u"TLM_DC_DEVICECOLLATE",
      u"TLM_DC_OPTIONS", u"TLM_DC_GETOPTION"};
  constexpr WCHAR const* kUnknown = u"Unknown capability";
  if (index >= 65517) return NameFrom(kPrivate, std::size(kPrivate), index, 65517, kUnknown);
  return NameFrom(kPublished, std::size(kPublished), index, 1, kUnknown);
}

WCHAR const* DocumentEventString(int event) {
  static WCHAR const* const kNames[] = {
      u"DOCUMENTEVENT_CREATEDCPRE", u"DOCUMENTEVENT_CREATEDCPOST", u"DOCUMENTEVENT_RESETDCPRE",
      u"DOCUMENTEVENT_RESETDCPOST", u"DOCUMENTEVENT_STARTDOCPRE",  u"DOCUMENTEVENT_STARTPAGE",
      u"DOCUMENTEVENT_ENDPAGE",     u"DOCUMENTEVENT_ENDDOCPRE",    u"DOCUMENTEVENT_ABORTDOC",
      u"DOCUMENTEVENT_DELETEDC",    u"DOCUMENTEVENT_ESCAPE",       u"DOCUMENTEVENT_ENDDOCPOST",
      u"DOCUMENTEVENT_STARTDOCPOST", u"DOCUMENTEVENT_QUERYFILTER"};
  return NameFrom(kNames, std::size(kNames), event, 1, u"Unknown Document Event");
}

WCHAR const* XpsDocumentEventString(int event) {
  static WCHAR const* const kNames[] = {
      u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRE",
      u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRE",
      u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE",
      u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPOST",
      u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPOST",
      u"DOCUMENTEVENT_XPS_CANCELJOB",
      u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE",
      u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPRE",
      u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPRE",
      u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPOST",
      u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPOST",
      u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPOST",
      u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPOST",
      u"DOCUMENTEVENT_QUERYFILTER"};
  return NameFrom(kNames, std::size(kNames), event, 1, u"Unknown XPS Document Event");
}

CXString GetDisplayableFileVersion(std::uint64_t version) {
  auto part = [version](int shift) { return static_cast<LONG>((version >> shift) & 0xFFFF); };
  return SafeFormatString(u"%ld.%ld.%ld.%ld", part(48), part(32), part(16), part(0));
}

CXString HkeyString(HKEY key) { return CXString(); }

CXString DevmodeModeString(DWORD mode) { return CXString(); }

CXString DevmodeDmFieldString(DEVMODEW const* devmode) {
  if (!devmode) return CXString(u"Undefined");
  // The published names of dmFields bits 0 to 29, in bit order.
  static constexpr const char16_t* kNames[] = {
      u"DM_ORIENTATION",     u"DM_PAPERSIZE",     u"DM_PAPERLENGTH",       u"DM_PAPERWIDTH",
      u"DM_SCALE",           u"DM_POSITION",      u"DM_NUP",               u"DM_DISPLAYORIENTATION",
      u"DM_COPIES",          u"DM_DEFAULTSOURCE", u"DM_PRINTQUALITY",      u"DM_COLOR",
      u"DM_DUPLEX",          u"DM_YRESOLUTION",   u"DM_TTOPTION",          u"DM_COLLATE",
      u"DM_FORMNAME",        u"DM_LOGPIXELS",     u"DM_BITSPERPEL",        u"DM_PELSWIDTH",
      u"DM_PELSHEIGHT",      u"DM_DISPLAYFLAGS",  u"DM_DISPLAYFREQUENCY",  u"DM_ICMMETHOD",
      u"DM_ICMINTENT",       u"DM_MEDIATYPE",     u"DM_DITHERTYPE",        u"DM_PANNINGWIDTH",
      u"DM_PANNINGHEIGHT",   u"DM_DISPLAYFIXEDOUTPUT"};
  CXString text;
  int named = 0;
  for (unsigned bit = 0; bit < 30; ++bit) {
    if (!(devmode->dmFields & (1u << bit))) continue;
    if (!text.IsEmpty()) text += u"|";
    text += kNames[bit];
    if (++named % 8 == 0) text += u"\n";
  }
  return text;
}

// ---- Base64 ---------------------------------------------------------------------------------

int Base64EncodeGetRequiredLength(int length, DWORD flags) {
  long long fourFold = static_cast<long long>(length) * 4;
  if (fourFold > INT_MAX) ThrowInvalidArgument(u"TalmoUtilities::Base64EncodeGetRequiredLength", __LINE__);
  int required = static_cast<int>(fourFold / 3);
  if (!(flags & ATL_BASE64_FLAG_NOPAD)) required += length % 3;
  int lineBreaks = required / 76 + 1;
  int onLastLine = required % 76;
  if (onLastLine % 4) required += 4 - onLastLine % 4;
  if (!(flags & ATL_BASE64_FLAG_NOCRLF)) required += lineBreaks * 2;
  return required;
}

int Base64Encode(unsigned char const* data, int length, WCHAR* out, int* outLength, DWORD flags) {
  if (!data || !out || !outLength || length < 0) return 0;
  if (*outLength < Base64EncodeGetRequiredLength(length, flags)) return 0;
  const bool lineBreaks = !(flags & ATL_BASE64_FLAG_NOCRLF);
  int written = 0;
  int groups = length / 3;
  int fullLines = groups / 19;
  for (int line = 0; line <= fullLines; ++line) {
    int groupsOnLine = line < fullLines ? 19 : groups % 19;
    for (int g = 0; g < groupsOnLine; ++g) {
      std::uint32_t v = static_cast<std::uint32_t>(data[0]) << 16 | static_cast<std::uint32_t>(data[1]) << 8 | data[2];
      data += 3;
      for (int shift = 18; shift >= 0; shift -= 6) out[written++] = kBase64Alphabet[(v >> shift) & 63];
    }
    if (lineBreaks) {
      out[written++] = u'\r';
      out[written++] = u'\n';
    }
  }
  if (lineBreaks && written > 0) written -= 2;  // no line break after the last line

  int left = length % 3;
  if (left > 0) {
    std::uint32_t v = static_cast<std::uint32_t>(data[0]) << 16 | (left == 2 ? static_cast<std::uint32_t>(data[1]) << 8 : 0);
    out[written++] = kBase64Alphabet[(v >> 18) & 63];
    out[written++] = kBase64Alphabet[(v >> 12) & 63];
    if (left == 2) out[written++] = kBase64Alphabet[(v >> 6) & 63];
    if (!(flags & ATL_BASE64_FLAG_NOPAD)) {
      out[written++] = u'=';
      if (left == 1) out[written++] = u'=';
    }
  }
  *outLength = written;
  return 1;
}

int Base64DecodeGetRequiredLength(int length) { return length; }

int Base64Decode(WCHAR const* text, int length, unsigned char* out, int* outLength) {
  if (!text || !outLength) return 0;
  bool overflow = !out;
  int written = 0;
  int at = 0;
  while (at < length && text[at] != 0) {
    std::uint32_t group = 0;
    int bits = 0;
    for (int taken = 0; taken < 4 && at < length && text[at] != 0; ++at) {
      int value = Base64Value(text[at]);
      if (value < 0) continue;
      group = group << 6 | static_cast<std::uint32_t>(value);
      bits += 6;
      ++taken;
    }
    int bytes = bits / 8;
    if (!overflow && written + bytes > *outLength) overflow = true;
    group <<= 24 - bits;
    for (int i = 0; i < bytes; ++i) {
      if (!overflow) out[written] = static_cast<unsigned char>((group >> 16) & 0xFF);
      group <<= 8;
      ++written;
    }
  }
  *outLength = written;
  return overflow ? 0 : 1;
}

}  // namespace TalmoUtilities

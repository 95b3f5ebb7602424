// NamedPaperStockFiles: the stock files' folder and names, and the checks made before one is
// read, deleted or written.
#include "NamedPaperStockFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "ExceptionClasses.h"
#include "TalmoException.h"
#include "User.h"
#include "tlmwin/paths.h"

namespace named_paper {

namespace {

constexpr WCHAR kFolderName[] = u"\\Talmo";
constexpr WCHAR kUserStockName[] = u"TlmUserStocks";
constexpr WCHAR kPrinterStockPrefix[] = u"TlmPrinterStocks_";
constexpr WCHAR kExtension[] = u".vdp";

std::u16string_view View(CXString const& text) { return std::u16string_view(text, text.GetLength()); }

bool IsSafeNameCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'-';
}

/// Both paths resolved as far as they exist; a path that cannot be resolved is empty.
std::filesystem::path Resolved(std::filesystem::path const& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::path() : resolved;
}

}  // namespace

CXString StockFolder() {
  CXString folder = User::GetUserApplicationDirectory();
  if (folder.IsEmpty())
    throw GetExceptionUserFailure(CXString(u"no application-data folder"), CXString(u"NamedPaperStockFiles.cpp"),
                                  __LINE__, CXString(u"named_paper::StockFolder"), nullptr);
  folder += kFolderName;
  return folder;
}

CXString UserStockFilePath(CXString const& folder) {
  CXString path(folder);
  path += u"\\";
  path += kUserStockName;
  path += kExtension;
  return path;
}

CXString PrinterStockFilePath(CXString const& folder, CXString const& address) {
  if (address.IsEmpty()) return CXString();
  std::u16string name(kPrinterStockPrefix);
  for (char16_t c : View(address)) name += IsSafeNameCharacter(c) ? c : u'_';
  name += kExtension;
  CXString path(folder);
  path += u"\\";
  path += name.c_str();
  return path;
}

bool IsInsideStockFolder(CXString const& path) {
  if (path.IsEmpty()) return false;
  CXString folder;
  try {
    folder = StockFolder();
  } catch (...) {
    return false;  // without a profile there is no folder to lie in
  }
  std::filesystem::path const file = tlm::platform::MapPath(View(path));
  std::filesystem::path const own = tlm::platform::MapPath(View(folder));
  if (file.empty() || own.empty() || !file.has_filename()) return false;
  std::filesystem::path const name = file.filename();
  if (name == "." || name == "..") return false;
  std::filesystem::path const parent = Resolved(file.parent_path());
  if (parent.empty() || parent != Resolved(own)) return false;
  // A link at the name would carry a read, a deletion or a write elsewhere.
  struct stat st {};
  return ::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode);
}

bool IsReadableStockFile(CXString const& path) {
  std::filesystem::path const file = tlm::platform::MapPath(View(path));
  struct stat st {};
  if (file.empty() || ::lstat(file.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMaxStockFileBytes;
}

}  // namespace named_paper

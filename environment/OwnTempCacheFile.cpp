// OwnTempCacheFile: a cache file deleted only inside the acting user's own canonical temporary folder.
#include "OwnTempCacheFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "DriverLoadedContext.h"
#include "User.h"
#include "tlmwin/paths.h"

namespace {

// The canonical form of a Windows folder in the root, without a trailing separator; empty when
// it cannot be mapped.
std::filesystem::path CanonicalFolder(CXString const& folder) {
  std::filesystem::path mapped;
  DWORD error = 0;
  if (folder.IsEmpty() || !tlm::platform::MapPathChecked(static_cast<LPCWSTR>(folder), mapped, error)) return {};
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(mapped, ec);
  if (ec || !canonical.is_absolute()) return {};
  canonical = canonical.lexically_normal();
  if (!canonical.has_filename() && canonical != canonical.root_path()) canonical = canonical.parent_path();
  return canonical;
}

// A leaf name names one file of the folder and nothing above it.
bool IsLeafName(CXString const& name) {
  if (name.IsEmpty() || name.Find(u'\\', 0) >= 0 || name.Find(u'/', 0) >= 0) return false;
  return name.Compare(u".") != 0 && name.Compare(u"..") != 0;
}

}  // namespace

bool OwnTempCacheFile::Delete(CXString const& recordedFolder, CXString const& leafName) {
  if (!IsLeafName(leafName)) return false;
  if (DriverLoadedContext().IsSpoolerContext()) return false;
  std::filesystem::path own = CanonicalFolder(User::GetTempFolderPath());
  // The recorded folder only confirms the user's own folder; it never names another.
  if (own.empty() || CanonicalFolder(recordedFolder) != own) return false;
  std::filesystem::path folder = own / "Talmo";
  std::error_code ec;
  if (std::filesystem::weakly_canonical(folder, ec) != folder || ec) return false;
  std::filesystem::path file = folder / std::filesystem::path(std::u16string(static_cast<LPCWSTR>(leafName)));
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  return ::unlink(file.c_str()) == 0;
}

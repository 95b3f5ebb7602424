// ShellFolderOperation: recursive delete and copy of folder trees over std::filesystem.
#include "ShellFolderOperation.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tlmwin/SystemRoot.h"
#include "tlmwin/paths.h"

namespace fs = std::filesystem;

namespace {

fs::path Mapped(CXString const& path) {
  if (path.IsEmpty()) return {};
  return tlm::platform::MapPath(std::u16string_view(static_cast<LPCWSTR>(path), path.GetLength()));
}

// Whether `inner` is `outer` or lies below it (both lexically normal and absolute).
bool IsWithin(fs::path const& inner, fs::path const& outer) {
  auto [mismatch, unused] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  (void)unused;
  return mismatch == outer.end();
}

// Whether a tree operation may touch `path`: never a file-system root, the system root or one
// of its top folders (the drives, the registry, the spool folder), nor a folder that holds the
// system root.
bool MayTouch(fs::path const& path) {
  if (path.empty()) return false;
  fs::path normal = path.lexically_normal();
  if (normal.filename().empty()) normal = normal.parent_path();
  if (normal == normal.root_path() || !normal.has_relative_path()) return false;
  std::error_code ec;
  fs::path root = fs::weakly_canonical(tlm::platform::SystemRoot::Path(), ec);
  fs::path target = fs::weakly_canonical(normal.parent_path(), ec) / normal.filename();
  if (target.parent_path() == root || IsWithin(root, target)) return false;
  return true;
}

}  // namespace

bool ShellFolderOperation::DeleteTree(CXString const& folder) {
  fs::path path = Mapped(folder);
  if (!MayTouch(path)) return false;
  std::error_code ec;
  fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) return false;
  if (fs::is_symlink(status)) return fs::remove(path, ec) && !ec;
  if (!fs::is_directory(status)) return false;
  fs::remove_all(path, ec);  // removes links inside the tree as links
  return !ec;
}

bool ShellFolderOperation::CopyTreeContents(CXString const& source, CXString const& destination) {
  fs::path from = Mapped(source), to = Mapped(destination);
  std::error_code ec;
  if (from.empty() || to.empty() || !fs::is_directory(fs::symlink_status(from, ec))) return false;
  // A destination inside the source would be copied into itself without end.
  if (IsWithin(fs::weakly_canonical(to, ec), fs::weakly_canonical(from, ec))) return false;
  fs::create_directories(to, ec);
  if (ec) return false;
  fs::copy(from, to,
           fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// BookFile: the kind of file at a book's path.
#include "BookFile.h"

#include <sys/stat.h>

#include "tlmwin/paths.h"

namespace faxbook {

BookFileKind KindOfBookFile(CXString const& path) {
  std::filesystem::path file;
  DWORD error = 0;
  if (path.IsEmpty() || !tlm::platform::MapPathChecked(static_cast<LPCWSTR>(path), file, error)) return BookFileKind::Other;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return BookFileKind::Missing;
  return S_ISREG(st.st_mode) ? BookFileKind::Regular : BookFileKind::Other;
}

}  // namespace faxbook

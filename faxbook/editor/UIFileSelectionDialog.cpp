// UIFileSelectionDialog: the file dialog request and the checks of the chosen name.
#include "UIFileSelectionDialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "IEditorUi.h"
#include "TextResourceLoader.h"
#include "tlmwin/paths.h"

namespace {

// The text after the last backslash or slash.
CXString FileNameOf(CXString const& path) {
  // With no separator both searches give -1, so Mid(0) returns the whole text; for "C:\b\x.tpb"
  // the last one is at 4 and "x.tpb" remains.
  int slash = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
  return path.Mid(slash + 1);
}

}  // namespace

UIFileSelectionDialog::UIFileSelectionDialog(Mode mode, CXString const& defaultExtension, CXString const& initialName,
                                             unsigned long flags, std::vector<FilterPair> filter)
    : m_eMode(mode),
      m_sDefaultExtension(defaultExtension),
      m_sFileName(initialName.Left(kMaxFileName)),
      m_oFilter(std::move(filter)) {
  m_nFlags = flags | OFN_EXPLORER;
}

std::vector<UIFileSelectionDialog::FilterPair> UIFileSelectionDialog::BuildFilter(
    std::vector<FilterText> const& pairs) {
  std::vector<FilterPair> out;
  for (FilterText const& p : pairs) out.emplace_back(TextResourceLoader::LoadStringW(static_cast<UINT>(p.text.Value())), p.pattern);
  return out;
}

std::u16string UIFileSelectionDialog::FilterBuffer() const {
  std::u16string out;
  for (auto const& [description, pattern] : m_oFilter) {
    out.append(static_cast<LPCWSTR>(description));
    out.push_back(u'\0');
    out.append(static_cast<LPCWSTR>(pattern));
    out.push_back(u'\0');
  }
  // This extra zero ends the whole list; with no pairs it is the only character.
  out.push_back(u'\0');
  return out;
}

bool UIFileSelectionDialog::Show(IEditorUi& ui, unsigned long& error) {
  // Reset first, so that after a cancelled or refused repeat GetPath() is empty, although
  // m_sFileName still holds the earlier name.
  m_bChosen = false;
  error = 0;
  CXString path;
  if (!ui.ChooseFile(*this, path, error)) return false;
  if (!CheckChosen(path, m_nFlags, m_sDefaultExtension, error)) return false;
  m_sFileName = path;
  // Set before Validate(), so an override can already read the choice through GetPath().
  m_bChosen = true;
  return Validate();
}

bool UIFileSelectionDialog::CheckChosen(CXString& path, unsigned long flags, CXString const& defaultExtension,
                                        unsigned long& error) {
  // Preset for every early return below; only the end of the function clears it.
  error = FNERR_INVALIDFILENAME;
  CXString name = FileNameOf(path);
  if (name.IsEmpty() || path.GetLength() > kMaxFileName) return false;
  // Only the last part is searched for a dot: with ".tpb", "C:\a.b\new" becomes "C:\a.b\new.tpb",
  // while "new.pb" stays as it is. This precedes the mapping, so the file checks see the completed
  // name.
  if (!defaultExtension.IsEmpty() && name.Find(u'.') < 0) {
    CXString extension = defaultExtension[0] == u'.' ? defaultExtension : u"." + defaultExtension;
    path += extension;
  }
  std::filesystem::path file;
  DWORD mapError = 0;
  if (!tlm::platform::MapPathChecked(static_cast<LPCWSTR>(path), file, mapError)) return false;
  struct stat st {};
  // Any failure of stat counts as not there; links are followed, so the target's type decides.
  bool exists = ::stat(file.c_str(), &st) == 0;
  // Whatever the flags, a name that is there must be a file: a folder, FIFO or device is no book.
  if (exists && !S_ISREG(st.st_mode)) return false;
  if ((flags & OFN_FILEMUSTEXIST) && !exists) return false;
  if ((flags & OFN_PATHMUSTEXIST) && !std::filesystem::is_directory(file.parent_path())) return false;
  // A name that does not exist yet passes, since there is nothing to be write-protected.
  if ((flags & OFN_NOREADONLYRETURN) && exists && ::access(file.c_str(), W_OK) != 0) return false;
  error = 0;
  return true;
}

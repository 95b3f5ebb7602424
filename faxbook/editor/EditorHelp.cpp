// EditorHelp: pages of context ids beside the help index.
#include "EditorHelp.h"

#include <algorithm>
#include <string>

#include "BookFile.h"
#include "IEditorUi.h"

namespace {

// Maps context ids to HTML pages in the index page's folder and hands them to the port. An index
// that is not an HTML path is stored as empty, which turns ShowTopic into a no-op. CloseAll
// reaches the port only after a page was shown.
bool IsHtmlPage(CXString const& path) {
  for (char16_t const* extension : {u".html", u".htm"}) {
    int length = static_cast<int>(std::char_traits<char16_t>::length(extension));
    if (path.GetLength() > length && path.Right(length).CompareNoCase(extension) == 0) return true;
  }
  return false;
}

}  // namespace

EditorHelp::EditorHelp(IEditorUi& ui, CXString const& indexPage)
    : m_ui(ui), m_sIndex(IsHtmlPage(indexPage) ? indexPage : CXString()) {}

CXString EditorHelp::PageOf(int contextId) const {
  if (m_sIndex.IsEmpty()) return CXString();
  int slash = std::max(m_sIndex.ReverseFind(u'\\'), m_sIndex.ReverseFind(u'/'));
  std::string number = std::to_string(contextId);
  // With index C:\help\index.htm, id 14160 gives C:\help\14160.html. Without a slash the position
  // is -1, so the folder part is empty.
  CXString page = m_sIndex.Left(slash + 1) + CXString(std::u16string(number.begin(), number.end()).c_str()) + u".html";
  return faxbook::KindOfBookFile(page) == faxbook::BookFileKind::Regular ? page : m_sIndex;
}

void EditorHelp::ShowTopic(int contextId) {
  if (!HasHelp()) return;
  m_ui.ShowHelp(PageOf(contextId));
  m_bShown = true;
}

void EditorHelp::CloseAll() {
  if (m_bShown) m_ui.CloseHelp();
}

// EditorHelp: pages of context ids beside the help index.
#include "EditorHelp.h"

#include <algorithm>
#include <string>

#include "BookFile.h"
#include "IEditorUi.h"

CXString EditorHelp::PageOf(int contextId) const {
  if (m_sIndex.IsEmpty()) return CXString();
  int slash = std::max(m_sIndex.ReverseFind(u'\\'), m_sIndex.ReverseFind(u'/'));
  std::string number = std::to_string(contextId);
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

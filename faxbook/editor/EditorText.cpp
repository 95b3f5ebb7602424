// EditorText: texts by number on the editor's controls.
#include "EditorText.h"

#include "IEditorUi.h"
#include "TextResourceLoader.h"

namespace faxbook {

CXString Text(int id) { return TextResourceLoader::LoadStringW(static_cast<UINT>(id)); }

void SetText(IEditorUi& ui, int window, int control, int id) { ui.SetControlText(window, control, id, Text(id)); }

void SetBoldText(IEditorUi& ui, int window, int control, int id) {
  SetText(ui, window, control, id);
  ui.SetBold(window, control);
}

void SetTooltip(IEditorUi& ui, int window, int control, int id) { ui.SetTooltip(window, control, id, Text(id)); }

bool IsRightToLeftLanguage() { return Text(40586).CompareNoCase(u"HEB") == 0; }

}  // namespace faxbook

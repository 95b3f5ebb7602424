// EditorText: texts by number on the editor's controls.
#include "EditorText.h"

#include "BitmapButton.h"
#include "IEditorUi.h"
#include "TextResourceLoader.h"

namespace faxbook {

// Looks up library texts by number and passes them to the port together with their ids, so a front
// end receives both.
CXString Text(TextId id) { return StoredText(id.Value()); }

CXString StoredText(int id) { return TextResourceLoader::LoadStringW(static_cast<UINT>(id)); }

void SetText(IEditorUi& ui, int window, int control, TextId id) { ui.SetControlText(window, control, id, Text(id)); }

void SetBoldText(IEditorUi& ui, int window, int control, TextId id) {
  SetText(ui, window, control, id);
  ui.SetBold(window, control);
}

void SetTooltip(IEditorUi& ui, int window, int control, TextId id) { ui.SetTooltip(window, control, id, Text(id)); }

void SetImageButton(IEditorUi& ui, int window, int control, int normalImage, int disabledImage, int width, int height,
                    int areaWidth, int areaHeight) {
  // The button lives only for this call, so the port must take what it needs from the reference
  // before returning.
  BitmapButton button(width, height, areaWidth, areaHeight);
  button.LoadBitmaps(normalImage, disabledImage);
  ui.SetImageButton(window, control, button);
}

// Case is ignored; an empty text, as when no library is bound, counts as left-to-right.
bool IsRightToLeftLanguage() { return Text(40586).CompareNoCase(u"HEB") == 0; }

}  // namespace faxbook

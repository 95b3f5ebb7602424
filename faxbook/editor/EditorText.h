// EditorText: texts of the text library by number, and putting them and the other view
// properties (bold labels, tooltips, image buttons) on a window's controls.
#pragma once

#include "CXString.h"
#include "TextId.h"

class IEditorUi;

namespace faxbook {

using tlm::texts::TextId;

/// The text of that number; empty when the library has none.
CXString Text(TextId id);
/// The text of an id kept as a number after it was checked as a TextId (menu items).
CXString StoredText(int id);
/// Puts text `id` on the control (control 0: the window's caption).
void SetText(IEditorUi& ui, int window, int control, TextId id);
/// The same in a bold copy of the control's font.
void SetBoldText(IEditorUi& ui, int window, int control, TextId id);
void SetTooltip(IEditorUi& ui, int window, int control, TextId id);
/// An image button of that size (pixels) and image area (dialog units) with its images.
void SetImageButton(IEditorUi& ui, int window, int control, int normalImage, int disabledImage, int width = 21,
                    int height = 22, int areaWidth = 10, int areaHeight = 9);
/// Whether the user-interface language (text 40586) is Hebrew: right-to-left templates.
bool IsRightToLeftLanguage();

}  // namespace faxbook

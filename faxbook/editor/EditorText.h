// EditorText: texts of the text library by number, and putting them on a window's controls.
#pragma once

#include "CXString.h"

class IEditorUi;

namespace faxbook {

/// The text of that number; empty when the library has none.
CXString Text(int id);
/// Puts text `id` on the control (control 0: the window's caption).
void SetText(IEditorUi& ui, int window, int control, int id);
/// The same in a bold copy of the control's font.
void SetBoldText(IEditorUi& ui, int window, int control, int id);
void SetTooltip(IEditorUi& ui, int window, int control, int id);
/// Whether the user-interface language (text 40586) is Hebrew: right-to-left templates.
bool IsRightToLeftLanguage();

}  // namespace faxbook

// OldBookConversion: the offer to convert an old-format book that just opened: the prompt
// (unless the new-format book beside it exists), the progress window and the conversion.
#pragma once

#include "CXString.h"

class CPhonebook;
class EditorHelp;
class IEditorUi;

namespace faxbook {

/// With the old-format book at `path` open: when no new-format book of its name exists, asks
/// whether to convert it; Yes converts it and sets `path` to the new book, which is then open.
/// False only when a conversion failed (the book is then closed).
bool OfferConversion(IEditorUi& ui, EditorHelp& help, CPhonebook& phonebook, CXString& path);

}  // namespace faxbook

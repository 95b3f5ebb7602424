// GtkText: the editor's UTF-16 texts as GTK takes them: UTF-8, menu labels with their mnemonic
// and accelerator, and the filter of what may be typed into a restricted edit.
#pragma once

#include <string>

#include "CXString.h"

class XEdit;

namespace faxbook::gtk {

std::string Utf8(CXString const& text);
CXString Utf16(std::string const& text);

/// A menu text of the text library ("&Save As...\tCtrl+S") as a GTK mnemonic label
/// ("_Save As..."): '&' marks the mnemonic, "&&" is an ampersand, the tab ends the label.
std::string MenuLabel(CXString const& text);
/// The accelerator after the tab as GTK names it ("<Control>s", "F1"); empty without one.
std::string MenuAccelerator(CXString const& text);

/// What an edit keeps of an insertion (typed or pasted): the characters the edit's set
/// allows, in order; control characters are dropped, refused ones dropped and reported.
struct FilteredText {
  std::string kept;  // UTF-8
  bool refused = false;
};
FilteredText FilterInsertion(XEdit const& edit, std::string const& inserted);

}  // namespace faxbook::gtk

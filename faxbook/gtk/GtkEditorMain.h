// GtkEditorMain: tlmfaxbook on the desktop: the switches, the display, the GTK port and the
// main window's loop.
#pragma once

#include <string>
#include <vector>

namespace faxbook::gtk {

/// Runs the editor with the arguments after the program name: 0 when the window closed, 1
/// when no display can be opened, 2 for arguments that cannot be read. TLM_FAXBOOK_TRANSCRIPT
/// names a new file that receives the port's transcript (for tests that drive the desktop).
int RunGtkEditor(std::vector<std::string> const& arguments);

}  // namespace faxbook::gtk

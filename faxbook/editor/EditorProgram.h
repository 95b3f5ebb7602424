// EditorProgram: the start of tlmfaxbook on a port: the switches, the choice of the text
// library, the main window and its end; the front end (or the test driver) runs the session.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CXString.h"

class CPhoneBookDlg;
class IEditorUi;
struct CommandLine;

namespace faxbook {

/// Binds the program's thread to its text library: with a printer name, the library its driver
/// names (an absolute path only); otherwise, or when the printer has none, "tlmtxtKq.dll" of
/// the user's language below "<programFolder>Talmo\Language Data\V5.0\". Answers the path
/// bound, empty when none could be (the texts then stay empty).
CXString LoadTextLibrary(CommandLine const& commandLine, CXString const& programFolder);

/// The folder of the running program as a Windows path ending in a backslash.
CXString ProgramFolder();

/// Runs the program on the port: the arguments after the program name, the text library, the
/// main window; `session` plays the user until the window closes (the message loop), then the
/// window's size is kept. 0, or 2 with `error` for arguments that cannot be read.
int RunEditorProgram(std::vector<std::string> const& arguments, IEditorUi& ui,
                     std::function<void(CPhoneBookDlg&)> const& session, std::string& error);

}  // namespace faxbook

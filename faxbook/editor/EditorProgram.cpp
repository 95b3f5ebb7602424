// EditorProgram: switches, text library and the main window's life.
#include "EditorProgram.h"

#include <filesystem>

#include "BookFile.h"
#include "CPhoneBookDlg.h"
#include "CommandLine.h"
#include "IEditorUi.h"
#include "PhonebookEngine.h"
#include "Printer.h"
#include "TextResourceLoader.h"
#include "tlmwin/paths.h"

namespace faxbook {

namespace {

// The library the printer's driver names; empty when the printer or its library cannot be had
// or the name is not an absolute path (a bare name would be looked for along the search path).
CXString PrinterTextLibrary(CXString const& printerName) {
  try {
    Printer printer;
    HANDLE handle = printer.CreateHandle(printerName);
    if (!TextResourceLoader::Initialize(handle, false)) return CXString();
    CXString path = TextResourceLoader::GenerateTextDllFilePath(handle);
    bool usable = PhonebookEngine::IsAbsolutePath(path) && KindOfBookFile(path) == BookFileKind::Regular;
    return usable ? path : CXString();
  } catch (...) {
    return CXString();
  }
}

}  // namespace

CXString ProgramFolder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return CXString();
  CXString folder(tlm::platform::UnmapPath(self.parent_path()).c_str());
  if (folder.GetLength() > 0 && folder[folder.GetLength() - 1] != u'\\') folder += u'\\';
  return folder;
}

CXString LoadTextLibrary(CommandLine const& commandLine, CXString const& programFolder) {
  if (!commandLine.printerName.IsEmpty()) {
    CXString path = PrinterTextLibrary(commandLine.printerName);
    if (!path.IsEmpty() && TextResourceLoader::Initialize(path, true)) return path;
  }
  if (programFolder.IsEmpty()) return CXString();
  CXString path = programFolder + u"Talmo\\Language Data\\V5.0\\" + TextResourceLoader::GetCurrentUserUILanguage() +
                  u"\\tlmtxtKq.dll";
  return TextResourceLoader::Initialize(path, true) ? path : CXString();
}

int RunEditorProgram(std::vector<std::string> const& arguments, IEditorUi& ui,
                     std::function<void(CPhoneBookDlg&)> const& session, std::string& error) {
  CommandLine commandLine;
  if (!CommandLine::FromArguments(arguments, commandLine, error)) return 2;
  LoadTextLibrary(commandLine, ProgramFolder());
  CPhoneBookDlg window(ui, commandLine);
  window.OnInitDialog();
  if (session) session(window);
  window.OnClose();
  return 0;
}

}  // namespace faxbook

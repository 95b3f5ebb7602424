// tlmhost desktop install: the user's own desktop told to open phonebook files (*.tpb) with the
// installed phonebook editor. The only command that writes into the user's home outside the
// system root, and only when asked: the driver's own registration tells the emulated machine's
// desktop, inside the root.
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <system_error>

#include "Command.h"
#include "Install.h"
#include "PhonebookDesktopEntry.h"

namespace tlm::host {

namespace fs = std::filesystem;

int RunDesktopInstall(const Args& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "usage: tlmhost desktop install\n";
    return 2;
  }
  // The editor the driver folder holds (tlmhost install puts it there), at its real path: the
  // entry goes on naming the program when the root is removed or moved.
  std::error_code ec;
  fs::path const installed = DriverFolder() / "tlmfaxbook.exe";
  fs::path const editor = fs::canonical(installed, ec);
  if (ec || !fs::is_regular_file(editor, ec) || ::access(editor.c_str(), X_OK) != 0) {
    err << "tlmhost desktop install: the phonebook editor is not installed (" << installed.string()
        << "): run tlmhost install first\n";
    return 1;
  }
  PhonebookDesktopEntry::Desktop const desktop = PhonebookDesktopEntry::UserDesktop();
  if (desktop.data.empty() || desktop.config.empty()) {
    err << "tlmhost desktop install: neither XDG_DATA_HOME and XDG_CONFIG_HOME nor HOME name an absolute folder\n";
    return 1;
  }
  if (!PhonebookDesktopEntry::Write(editor, desktop)) {
    err << "tlmhost desktop install: cannot write the desktop entry below " << desktop.data.string() << "\n";
    return 1;
  }
  out << (desktop.data / "applications" / PhonebookDesktopEntry::kDesktopFile).string() << "\n"
      << "phonebook files (*.tpb) open with " << editor.string() << "\n";
  return 0;
}

}  // namespace tlm::host

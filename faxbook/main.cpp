// tlmfaxbook: the LAN-fax phonebook editor program: on the desktop through the GTK front end;
// a build without GTK checks the command line and says that it has no screen front end.
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#ifdef TLM_FAXBOOK_GTK
#include "GtkEditorMain.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Answered before any window or book is opened, so that a desktop or a script can check the
  // program the file association names.
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::printf("tlmfaxbook %s\n", TLM_VERSION);
    return 0;
  }
#ifdef TLM_FAXBOOK_GTK
  return faxbook::gtk::RunGtkEditor(arguments);
#else
  std::string error;
  if (!CommandLine::CheckArguments(arguments, error)) {
    std::fprintf(stderr, "tlmfaxbook: %s\n", error.c_str());
    return 2;
  }
  std::fputs("tlmfaxbook: the phonebook editor has no screen front end in this build\n", stderr);
  return 1;
#endif
}

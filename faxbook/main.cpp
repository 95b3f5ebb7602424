// tlmfaxbook: the LAN-fax phonebook editor program. This build has no screen front end: the
// command line is checked, and the editor runs only on the test driver's scripted port.
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine commandLine;
  std::string error;
  if (!CommandLine::FromArguments(arguments, commandLine, error)) {
    std::fprintf(stderr, "tlmfaxbook: %s\n", error.c_str());
    return 2;
  }
  std::fputs("tlmfaxbook: the phonebook editor has no screen front end in this build\n", stderr);
  return 1;
}

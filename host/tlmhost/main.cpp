// tlmhost: plays the Windows printing system for the driver package on this machine.
#include <iostream>

#include "Command.h"

namespace tlm::host {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"root", "root", "show where the system root is (creating it)", RunRoot},
      {"reg", "reg query|add|delete|export KEY [options]", "read and change the emulated registry", RunReg},
      {"demo", "demo [--keep]", "run the driver's main job on a fresh temporary root", RunDemo},
  };
  return commands;
}

namespace {

void PrintHelp(std::ostream& out) {
  out << "usage: tlmhost COMMAND [ARGS]\n\n"
         "The stand-in for the Windows printing system that runs the driver package here.\n"
         "The system root is $TLM_ROOT, else $XDG_DATA_HOME/tlm, else ~/.local/share/tlm.\n\n"
         "commands:\n";
  for (const auto& c : Commands()) out << "  " << c.usage << "\n      " << c.summary << "\n";
  out << "  --help\n      show this text\n  --version\n      show the version\n";
}

}  // namespace
}  // namespace tlm::host

int main(int argc, char** argv) {
  using namespace tlm::host;
  Args args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintHelp(std::cerr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(std::cout);
    return 0;
  }
  if (args[0] == "--version") {
    std::cout << "tlmhost " << TLM_VERSION << "\n";
    return 0;
  }
  for (const auto& c : Commands()) {
    if (args[0] != c.name) continue;
    try {
      return c.Run(Args(args.begin() + 1, args.end()), std::cout, std::cerr);
    } catch (const std::exception& e) {
      std::cerr << "tlmhost " << c.name << ": " << e.what() << "\n";
      return 1;
    }
  }
  std::cerr << "tlmhost: unknown command '" << args[0] << "' (see tlmhost --help)\n";
  return 2;
}

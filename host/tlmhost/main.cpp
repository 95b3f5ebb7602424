// tlmhost: plays the Windows printing system for the driver package on this machine.
#include <iostream>

#include "Command.h"
#include "Install.h"

namespace tlm::host {

int RunSnmp(const Args& args, std::ostream& out, std::ostream& err);
int RunNet(const Args& args, std::ostream& out, std::ostream& err);

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"root", "root", "show where the system root is (creating it)", RunRoot},
      {"install", "install [--from FOLDER]",
       "install the built driver package (one driver per model, with its cabinets and text\n"
       "      libraries) into the system root; FOLDER defaults to ../share/tlm/driver beside tlmhost",
       RunInstall},
      {"reg", "reg query|add|delete|export KEY [options]", "read and change the emulated registry", RunReg},
      {"printer", "printer add NAME [--port PORT] [--driver DRIVER | --model MODEL] | list | delete NAME",
       "add, list and delete printers; the port may be an address or host name, for which a\n"
       "      standard TCP/IP port IP_<address> is made; without --driver the printer gets\n"
       "      \"Talmo Universal Driver\", added as a driver record without files when missing;\n"
       "      with --model the printer gets the installed driver of that model and the model\n"
       "      identity the installer stores (tlmhost install first); without --port it prints to LPT1:.\n"
       "      printer data get|set|delete|list PRINTER [VALUE [DATA]] [--type T] [--key KEY]:\n"
       "      printer data (REG_SZ, REG_DWORD, REG_BINARY as hex, REG_MULTI_SZ with \\0 between texts)",
       RunPrinter},
      {"driver", "driver add NAME [--file F]... | list",
       "add a driver record, copying its files (a .gpd or .ppd file is its data file), or list them", RunDriver},
      {"form", "form list | add NAME WIDTH_MM HEIGHT_MM", "list the forms database or add a user form", RunForm},
      {"port", "port list | add NAME --host HOST [--port N]", "list the ports or add a standard TCP/IP port",
       RunPort},
      {"job", "job list PRINTER", "list a printer's jobs", RunJob},
      {"snmp", "snmp get|next|walk|set ADDRESS OID... [--community C] [--version auto|1|3]",
       "ask a device over SNMP as the driver does (set takes OID i|s|o VALUE triples)", RunSnmp},
      {"net", "net interfaces", "list the IPv4 networks and locations the driver sees", RunNet},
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

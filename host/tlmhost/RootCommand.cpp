// tlmhost root: where the system root is.
#include <ostream>

#include "Command.h"
#include "tlmwin/SystemRoot.h"

namespace tlm::host {

int RunRoot(const Args& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "usage: tlmhost root\n";
    return 2;
  }
  out << tlm::platform::SystemRoot::Path().string() << "\n";
  return 0;
}

}  // namespace tlm::host

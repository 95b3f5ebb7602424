// tlmhost reg: the emulated registry for people and tests.
#include <ostream>

#include "Command.h"

namespace tlm::host {

int RunReg(const Args& args, std::ostream& out, std::ostream& err) {
  err << "tlmhost reg: not available yet\n";
  return 1;
}

}  // namespace tlm::host

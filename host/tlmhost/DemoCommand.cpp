// tlmhost demo: the driver's main job on a fresh temporary root.
#include <ostream>

#include "Command.h"

namespace tlm::host {

int RunDemo(const Args& args, std::ostream& out, std::ostream& err) {
  err << "tlmhost demo: not available yet\n";
  return 1;
}

}  // namespace tlm::host

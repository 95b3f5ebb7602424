// How every spooler command of tlmhost reports: a usage error with exit code 2, a failure with
// the system's text for its error and exit code 1; a name a message repeats has its controls escaped.
#include <ostream>

#include "ChangeJournal.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "SystemMessage.h"

namespace tlm::host {

int RunSpoolerCommand(const char* name, std::ostream& err, const std::function<int()>& body) {
  try {
    ChangeJournal::RecoverLeftovers();
    return body();
  } catch (const SpoolerUsage& usage) {
    if (!usage.problem.empty()) err << "tlmhost " << name << ": " << ShownText(usage.problem, false) << "\n";
    err << "usage: tlmhost " << usage.usage << "\n";
    return 2;
  } catch (const SpoolerFailure& failure) {
    err << "tlmhost " << name << ": " << ShownText(failure.message, false);
    if (failure.error) err << ": " << SystemMessage(failure.error, failure.hint);
    err << "\n";
    return 1;
  }
}

}  // namespace tlm::host

// JobTicketSecrets: the text of an exported job ticket with the values of its secret features
// (the passcodes and passwords) shown as "(hidden)"; the print stream keeps the real values.
#pragma once

#include <string>

namespace tlm::host {

/// The element content of every secret feature becomes "(hidden)"; the elements stay.
std::string HideJobTicketSecrets(std::string const& xml);

}  // namespace tlm::host

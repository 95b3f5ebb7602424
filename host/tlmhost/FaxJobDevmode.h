// FaxJobDevmode: what job print --fax hands the printer: the fax recipients in the driver's fax
// data file and the printer's DEVMODE with the fax job type, as the driver's fax dialog leaves them.
#pragma once

#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::host {

/// The largest number of recipients of one fax job, and the longest fax number the data file holds.
inline constexpr std::size_t kMaxFaxRecipients = 1000;
inline constexpr std::size_t kMaxFaxNumberLength = 46;

/// The fax numbers of a comma-separated list: each of 1 to kMaxFaxNumberLength characters, digits
/// and "+-()#* " only, at most kMaxFaxRecipients. SpoolerUsage naming what is wrong.
std::vector<std::string> ParseFaxNumbers(std::string const& list, std::string const& usage);

/// Writes the recipients into the printer's fax data file (each named by its number, replacing
/// any the file held) and answers the printer's DEVMODE (the user's, else the printer's own)
/// with the fax job type. SpoolerFailure when the printer offers no fax job or the file cannot
/// be written; nothing is written then.
std::vector<BYTE> FaxJobDevmode(std::string const& printer, std::vector<std::string> const& numbers);

/// ParseFaxNumbers of `list`, then FaxJobDevmode, in tlmhost_model.so.
std::vector<BYTE> FaxJobDevmodeInModule(std::string const& printer, std::string const& list, std::string const& usage);

}  // namespace tlm::host

// tlmhost driver: add a driver record (with files copied into the driver folder), list and delete
// drivers, and tell the printers of a driver that it was upgraded.
#include <filesystem>
#include <ostream>

#include "ChangeJournal.h"
#include "DriverEvents.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "tlmwin/paths.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "driver add NAME [--file F]... | list | delete NAME | upgrade NAME";

bool EndsWithNoCase(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && tlm::platform::EqualsNoCase(text.substr(text.size() - end.size()), end);
}

int Add(const Args& args, std::ostream& out) {
  Options options(args, 1, {"--file"}, kUsage, {"--file"});
  if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
  if (options.positional[0].empty()) throw SpoolerUsage{kUsage, "a driver needs a name"};
  // A driver name is a record of the listings and a registry key name: no control, and none of
  // the separators of paths and lists.
  if (HoldsControl(options.positional[0]) || options.positional[0].find_first_of("/\\,") != std::string::npos)
    throw SpoolerFailure{"cannot add driver: a driver name may not hold a control or invisible format character, a slash, a backslash or "
                         "a comma", 0};
  std::u16string name = U16(options.positional[0]), driver = u"unidrv.dll", config = u"unidrvui.dll", data = u"tlmuniv.gpd";
  std::u16string dependent;
  bool dataChosen = false;
  for (const auto& [option, given] : options.options) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(given, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec))
      throw SpoolerFailure{"cannot add driver '" + options.positional[0] + "': no file " + given, 0};
    std::u16string windows = tlm::platform::UnmapPath(file);
    if (!dataChosen && (EndsWithNoCase(windows, u".gpd") || EndsWithNoCase(windows, u".ppd"))) {
      data = windows;
      dataChosen = true;
      // A PPD is a PostScript driver's: the PostScript base driver and its user-interface module.
      if (EndsWithNoCase(windows, u".ppd")) {
        driver = u"pscript5.dll";
        config = u"ps5ui.dll";
      }
      continue;
    }
    dependent += windows;
    dependent.push_back(u'\0');
  }
  dependent.push_back(u'\0');
  // An installed driver is never replaced silently (its printers rely on its files), as a form
  // or port of the same name is refused; under the lock of tlmhost's changes, and undone if killed.
  ChangeJournal journal;
  if (DriverExists(name))
    throw SpoolerFailure{"cannot add driver '" + options.positional[0] + "'", ERROR_PRINTER_DRIVER_ALREADY_INSTALLED};
  journal.Record(ChangeJournal::Kind::Driver, options.positional[0]);
  DRIVER_INFO_3W info{3,       name.data(),      nullptr, driver.data(), data.data(), config.data(),
                      nullptr, dependent.data(), nullptr, nullptr};
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES))
    FailWithLastError("cannot add driver '" + options.positional[0] + "'",
                      {{ERROR_INVALID_PARAMETER, "A driver name has at most 260 characters."}});
  journal.Commit();
  out << "added driver " << options.positional[0] << "\n";
  return 0;
}

int List(std::ostream& out) {
  std::vector<BYTE> buffer;
  auto drivers = ListAll<DRIVER_INFO_2W>(buffer, "cannot list the drivers",
      [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumPrinterDriversW(nullptr, nullptr, 2, b, n, need, ret) != FALSE;
  });
  // The driver's path keeps its backslashes, as reg query shows paths; its controls are escaped.
  for (const auto& d : drivers) out << ShownText(U8(d.pName)) << "\t" << ShownText(U8(d.pDriverPath), false) << "\n";
  return 0;
}

// Deletes a driver that no printer uses, with the files of it that no other driver uses.
int Delete(const Args& args, std::ostream& out) {
  if (args.size() != 2) throw SpoolerUsage{kUsage};
  std::u16string name = U16(args[1]);
  if (!DeletePrinterDriverExW(nullptr, nullptr, name.data(), DPD_DELETE_UNUSED_FILES, 0))
    FailWithLastError("cannot delete driver '" + args[1] + "'");
  out << "deleted driver " << ShownText(args[1], false) << "\n";
  return 0;
}

// Sends the upgrade to each printer of the driver, in the spooler's order; a driver that does not
// exist is a failure, one without printers upgrades none.
int Upgrade(const Args& args, std::ostream& out) {
  if (args.size() != 2) throw SpoolerUsage{kUsage};
  std::u16string name = U16(args[1]);
  std::vector<BYTE> driverBuffer;
  auto drivers = ListAll<DRIVER_INFO_1W>(driverBuffer, "cannot list the drivers",
      [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumPrinterDriversW(nullptr, nullptr, 1, b, n, need, ret) != FALSE;
  });
  bool known = false;
  for (const auto& d : drivers) known = known || tlm::platform::EqualsNoCase(d.pName, name);
  if (!known) throw SpoolerFailure{"cannot upgrade driver '" + ShownText(args[1], false) + "'", ERROR_UNKNOWN_PRINTER_DRIVER};
  std::vector<BYTE> buffer;
  auto printers = ListAll<PRINTER_INFO_2W>(buffer, "cannot list the printers",
      [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, n, need, ret) != FALSE;
  });
  for (const auto& p : printers) {
    if (!tlm::platform::EqualsNoCase(p.pDriverName, name)) continue;
    SendUpgradePrinter(p.pPrinterName);
    out << "upgraded printer " << ShownText(U8(p.pPrinterName), false) << "\n";
  }
  return 0;
}

}  // namespace

int RunDriver(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("driver", err, [&]() -> int {
    if (!args.empty() && args[0] == "add") return Add(args, out);
    if (args.size() == 1 && args[0] == "list") return List(out);
    if (!args.empty() && args[0] == "delete") return Delete(WithoutOptionsEnd(args), out);
    if (!args.empty() && args[0] == "upgrade") return Upgrade(WithoutOptionsEnd(args), out);
    throw SpoolerUsage{kUsage};
  });
}

}  // namespace tlm::host

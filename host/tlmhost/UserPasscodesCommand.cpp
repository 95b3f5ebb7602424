// tlmhost user passcodes: the current user's remembered job passcodes as the store keeps them:
// each entry's index, name, the printers that use it and when the secure-print passcode was
// last stored; the passcodes themselves are never unsealed or shown.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "PasscodeManager.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "tlmwin/spooler.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "user passcodes [--printer PRINTER]";
// File times count 100 ns from 1601; Unix time from 1970.
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

std::string ShownTime(std::uint64_t fileTime) {
  if (fileTime < kUnixEpochAsFileTime) return "-";
  std::time_t const seconds = static_cast<std::time_t>((fileTime - kUnixEpochAsFileTime) / 10000000ull);
  std::tm utc{};
  if (!gmtime_r(&seconds, &utc)) return "-";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

struct PrinterIndex {
  std::string name;
  long index;
};

// Every printer's entry index (-1: none) from the user's registry.
std::vector<PrinterIndex> PrinterIndexes() {
  std::vector<BYTE> buffer;
  auto printers = ListAll<PRINTER_INFO_2W>(buffer, "cannot list the printers",
                                           [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
                                             return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr,
                                                                  2, b, n, need, ret) != FALSE;
                                           });
  std::vector<PrinterIndex> indexes;
  User user(u"PrinterDriver");
  for (PRINTER_INFO_2W const& printer : printers) {
    CXString const key = TalmoUtilities::ConvertPrinterNameToRegistryKey(CXString(printer.pPrinterName), nullptr);
    indexes.push_back({U8(printer.pPrinterName), user.GetUserDataLongFromRegistry(key, u"PasscodeDatabaseIndex", -1, true)});
  }
  return indexes;
}

}  // namespace

int RunUserPasscodes(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("user passcodes", err, [&]() -> int {
    Options const options(args, 0, {"--printer"}, kUsage);
    if (!options.positional.empty()) throw SpoolerUsage{kUsage};
    std::string const only = options.Value("--printer");
    if (options.Has("--printer")) PrinterHandle check(U16(only), PRINTER_ACCESS_USE);  // names an installed printer
    PasscodeManager store{PasscodeSource()};
    std::vector<PasscodeEntry> const& entries = store.GetEntries();
    std::vector<PrinterIndex> const printers = PrinterIndexes();
    // The time belongs to the entry the last store wrote: the newest in per-printer mode, else the first.
    std::size_t const timed = store.GetManagementMode() == PasscodeManager::kModePerPrinter ? entries.size() - 1 : 0;
    std::string const time = ShownTime(store.GetPasscodeTime());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::string users;
      bool selected = !options.Has("--printer");
      for (PrinterIndex const& printer : printers) {
        if (printer.index < 0 || static_cast<std::uint32_t>(printer.index) != entries[i].index) continue;
        users += (users.empty() ? "" : ",") + ShownText(printer.name);
        if (tlm::platform::EqualsNoCase(U16(printer.name).c_str(), U16(only).c_str())) selected = true;
      }
      if (!selected) continue;
      out << entries[i].index << '\t' << ShownText(U8(entries[i].name)) << '\t' << (users.empty() ? "-" : users) << '\t'
          << (i == timed ? time : "-") << '\n';
    }
    return 0;
  });
}

}  // namespace tlm::host

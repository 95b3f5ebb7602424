// tlmhost printer trays: a printer's mapped trays (its printer data "TrayMappings"), listed,
// cleared or written as the tray handler writes them.
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "FeatureId.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "TrayHandler.h"
#include "ValueId.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] =
    "printer trays list|clear PRINTER\n"
    "printer trays map PRINTER BIN=TRAY[:NAME]... --name MAPPING";
constexpr LONG kInputTray = 193;
constexpr unsigned long kMaxBin = 0xFFFF;

FeatureId InputTray() { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kInputTray)); }

// One BIN=TRAY[:NAME]: the bin a number of 1 to 65535, the tray a keyword of input-tray.
_tag_InputBinRec ParseMapping(std::string const& text) {
  std::size_t const equals = text.find('=');
  if (equals == std::string::npos) throw SpoolerUsage{kUsage, "'" + ShownText(text) + "' is no BIN=TRAY"};
  std::string const bin = text.substr(0, equals);
  std::string tray = text.substr(equals + 1), name;
  if (std::size_t const colon = tray.find(':'); colon != std::string::npos) {
    name = tray.substr(colon + 1);
    tray.resize(colon);
  }
  unsigned long number = 0;
  auto const [end, error] = std::from_chars(bin.data(), bin.data() + bin.size(), number);
  if (bin.empty() || error != std::errc() || end != bin.data() + bin.size() || number == 0 || number > kMaxBin)
    throw SpoolerUsage{kUsage, "the bin '" + ShownText(bin) + "' is no number from 1 to 65535"};
  CXString const keyword(U16(tray).c_str());
  if (tray.empty() || !ValueId::DoesValueIdExist(InputTray(), keyword))
    throw SpoolerUsage{kUsage, "'" + ShownText(tray) + "' is no input tray"};
  if (HoldsControl(name)) throw SpoolerUsage{kUsage, "the tray name holds a control character"};
  return {static_cast<unsigned int>(number), ValueId::GetValueIdForStringValue(InputTray(), keyword),
          CXString(U16(name).c_str())};
}

int List(HANDLE printer, std::ostream& out) {
  TrayHandler trays(nullptr, nullptr, printer, nullptr);
  std::vector<_tag_InputBinRec> mapped;
  trays.GetMappedTrays(mapped);
  if (mapped.empty()) return 0;
  out << "mapping\t" << ShownText(U8(trays.GetMappingDriverEmulation())) << '\n';
  for (_tag_InputBinRec const& tray : mapped)
    out << "tray\t" << tray.msBin << '\t' << ShownText(U8(tray.tray.GetAsCpssString())) << '\t'
        << ShownText(U8(tray.name)) << '\n';
  return 0;
}

int Write(HANDLE printer, CXString const& name, std::vector<_tag_InputBinRec> const& mapped) {
  TrayHandler trays(nullptr, nullptr, printer, nullptr);
  if (!trays.PersistMappedTrayInformation(name, mapped)) throw SpoolerFailure{"the tray mappings were not written", 0};
  return 0;
}

}  // namespace

int RunPrinterTrays(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("printer trays", err, [&]() -> int {
    Options const options(args, 0, {"--name"}, kUsage);
    if (options.positional.size() < 2) throw SpoolerUsage{kUsage};
    std::string const& action = options.positional[0];
    std::string const& printerName = options.positional[1];
    if (action == "list" || action == "clear") {
      if (options.positional.size() != 2 || options.Has("--name")) throw SpoolerUsage{kUsage};
      if (action == "list") return List(PrinterHandle(U16(printerName), PRINTER_ACCESS_USE).Get(), out);
      return Write(PrinterHandle(U16(printerName), PRINTER_ALL_ACCESS).Get(), CXString(), {});
    }
    if (action != "map" || options.positional.size() < 3 || !options.Has("--name")) throw SpoolerUsage{kUsage};
    std::string const mappingName = options.Value("--name");
    if (HoldsControl(mappingName)) throw SpoolerUsage{kUsage, "the mapping name holds a control character"};
    std::vector<_tag_InputBinRec> mapped;
    for (std::size_t i = 2; i < options.positional.size(); ++i) mapped.push_back(ParseMapping(options.positional[i]));
    for (std::size_t i = 0; i < mapped.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (mapped[i].msBin == mapped[j].msBin)
          throw SpoolerUsage{kUsage, "the bin " + std::to_string(mapped[i].msBin) + " is mapped twice"};
    try {
      return Write(PrinterHandle(U16(printerName), PRINTER_ALL_ACCESS).Get(), CXString(U16(mappingName).c_str()), mapped);
    } catch (TalmoException const&) {
      throw SpoolerFailure{"the tray mappings were not written", 0};
    }
  });
}

}  // namespace tlm::host

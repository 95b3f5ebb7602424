// tlmhost dict strings: the product string of every feature and value of the driver's
// dictionaries on one printer, as the driver's user interface would show them.
#include <ostream>
#include <string>

#include "FeatureDictionaryTables.h"
#include "PrinterModel.h"
#include "ProductStringLoader.h"
#include "SpoolerClient.h"
#include "TsvCell.h"
#include "ValueDictionaryTables.h"

namespace tlm::host {
namespace {

// Prints one tab-separated row per feature and then per value: the kind, the id, the name and the
// product string that one printer's loader gives for that id. The ids come from two sets of
// generated tables, so they are the same for each printer; only the last column depends on the
// printer. RunDictStrings checks the arguments inside RunSpoolerCommand, and ListStrings opens the
// printer's strings once for both listings.
constexpr char kUsage[] = "dict strings PRINTER";


void ListFeatures(ProductStringLoader const& loader, std::ostream& out) {
  FeatureDictionaryTables const& t = FeatureDictionaryTables::Generated();
  // Rows come out in the order of this list and then in table order; a table that is not named
  // here is not printed.
  for (FeatureTable const* table : {&t.core, &t.lanFax, &t.media, &t.finishing, &t.cbrAndQnmf, &t.misc, &t.context})
    for (std::size_t i = 0; i < table->count; ++i) {
      FeatureTableRow const& row = table->rows[i];
      // A listName that is not null is shown in place of the row's name.
      out << "feature\t" << row.feature << "\t" << U8(row.listName ? row.listName : row.name) << "\t"
          << TsvCell(loader.GetStringForFeature(row.feature)) << "\n";
    }
}

void ListValues(ProductStringLoader const& loader, std::ostream& out) {
  ValueDictionaryTables const& t = ValueDictionaryTables::Generated();
  for (ValueTable const* table :
       {&t.some, &t.stock, &t.inputTray, &t.moreStatus, &t.ms, &t.color, &t.finishing, &t.lanFax, &t.more, &t.more2})
    for (std::size_t i = 0; i < table->count; ++i) {
      ValueTableRow const& row = table->rows[i];
      out << "value\t" << row.value << "\t" << U8(row.name) << "\t" << TsvCell(loader.GetStringForValue(row.value))
          << "\n";
    }
}

int ListStrings(std::string const& printerName, std::ostream& out) {
  // Stays alive through both listings, which reach the loader by reference.
  PrinterModel const strings = OpenPrinterStrings(printerName);
  ListFeatures(*strings.loader, out);
  ListValues(*strings.loader, out);
  return 0;
}

}  // namespace

int RunDictStrings(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("dict", err, [&]() -> int {
    Options options(args, 0, {}, kUsage);
    if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
    return ListStrings(options.positional[0], out);
  });
}

}  // namespace tlm::host

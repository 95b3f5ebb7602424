// tlmhost dict pagesizes: the page-size dictionary for one printer's product strings, as TSV in
// the form of the predefined sizes' table, with the display string each size shows.
#include <ostream>
#include <string>

#include "PageSizeDictionary.h"
#include "PrinterModel.h"
#include "ProductStringLoader.h"
#include "SpoolerClient.h"
#include "TsvCell.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "dict pagesizes PRINTER [--custom]";
constexpr char kHeader[] =
    "value\tname\twidth\tlength\tunits\ttype\tpaperId\tadobeName\tprintSchemaName\tpredefined\tdisplayString";

// A type as the table writes it; the number for the kinds the table has no name for.
std::string TypeName(DataModelIds::PageSizeTypeEnum type) {
  switch (type) {
    case DataModelIds::PSTE_STANDARD: return "PSTE_STANDARD";
    case DataModelIds::PSTE_ENVELOPE: return "PSTE_ENVELOPE";
    case DataModelIds::PSTE_USER_CUSTOM: return "PSTE_USER_CUSTOM";
    case DataModelIds::PSTE_OTHER_CUSTOM: return "PSTE_OTHER_CUSTOM";
    case DataModelIds::PSTE_CUSTOM_SIZE_ENTRY: return "PSTE_CUSTOM_SIZE_ENTRY";
    case DataModelIds::PSTE_STANDARD_TURNED_CUSTOM: return "PSTE_STANDARD_TURNED_CUSTOM";
    default: return std::to_string(static_cast<long>(type));
  }
}

long Thousandths(Dimension const& side) {
  return static_cast<long>(side.GetDoubleValue(Dimension::ThousandthsOfMMs, 0, 0.499999));
}

void DumpEntry(PageSizeDictionaryEntry const& e, std::ostream& out) {
  CXString const& display = !e.GetOverrideDisplayString().IsEmpty() ? e.GetOverrideDisplayString()
                            : !e.GetMsFormName().IsEmpty()           ? e.GetMsFormName()
                                                                     : e.GetDefaultDisplayString();
  out << e.GetValueEnum() << "\t" << TsvCell(e.GetValueName()) << "\t" << Thousandths(e.GetWidth()) << "\t"
      << Thousandths(e.GetLength()) << "\t"
      << (e.GetDisplayUnits().GetValueEnum() == DataModelIds::VE_DRV_UNITS_INCHES_7492 ? "in" : "mm") << "\t"
      << TypeName(e.GetType()) << "\t" << e.GetMsId() << "\t" << TsvCell(e.GetAdobeNameString()) << "\t"
      << TsvCell(e.GetMsPageMediaSizeOptionName()) << "\t" << (e.IsPredefinedMsOptionName() ? "yes" : "no") << "\t"
      << TsvCell(display) << "\n";
}

int ListPageSizes(std::string const& printerName, bool custom, std::ostream& out) {
  PrinterModel const strings = OpenPrinterStrings(printerName);
  PageSizeDictionary dictionary(strings.loader.get(), custom);
  out << kHeader << "\n";
  for (PageSizeDictionaryEntry const* entry : dictionary.GetEntriesInOrder()) DumpEntry(*entry, out);
  return 0;
}

}  // namespace

int RunDictPageSizes(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("dict", err, [&]() -> int {
    Args rest;
    bool custom = false;
    for (std::string const& arg : args) {
      if (arg != "--custom")
        rest.push_back(arg);
      else if (custom)
        throw SpoolerUsage{kUsage, "--custom is given twice"};
      else
        custom = true;
    }
    Options options(rest, 0, {}, kUsage);
    if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
    return ListPageSizes(options.positional[0], custom, out);
  });
}

}  // namespace tlm::host

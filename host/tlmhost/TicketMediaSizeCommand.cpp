// tlmhost ticket media-size: a print ticket's PageMediaSize replaced from the printer's forms list
// as the print-ticket provider replaces it (the list asked as the user, filtered for tickets, a
// form by name or the size nearest a custom one), written whole to OUT.
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "PageMediaSizePtPcHelper.h"
#include "PrintTicketXmlDocument.h"
#include "ProcessUserToken.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TicketCommand.h"
#include "TicketFile.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "ticket media-size PRINTER FILE OUT (--form NAME | --custom WIDTH LENGTH) [--ps]";
/// The largest side a custom size may be given with, in millimetres.
constexpr long kMaxSideMm = 10000;

// Millimetres with at most three decimals, as microns; nothing for anything else.
std::optional<int> Microns(std::string const& text) {
  long whole = 0, fraction = 0;
  int decimals = -1;
  for (char c : text) {
    if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (c >= '0' && c <= '9' && decimals < 3) {
      if (decimals < 0) {
        whole = whole * 10 + (c - '0');
        if (whole > kMaxSideMm) return std::nullopt;
      } else {
        fraction = fraction * 10 + (c - '0');
        ++decimals;
      }
    } else {
      return std::nullopt;
    }
  }
  if (text.empty() || decimals == 0) return std::nullopt;
  for (int d = decimals < 0 ? 0 : decimals; d < 3; ++d) fraction *= 10;
  const long microns = whole * 1000 + fraction;
  if (microns <= 0) return std::nullopt;
  return static_cast<int>(microns);
}

// The record's name, at most its 63 characters.
std::u16string RecordName(_tag_FormsInfoRec const& record) {
  std::size_t length = 0;
  while (length < 63 && record.name[length]) ++length;
  return std::u16string(record.name, length);
}

// The record a form name stands for: a record of that name (the driver names its sizes for
// display, "A4 (210 x 297 mm)"), else the form of that name in the printer's forms database:
// the record made for that form, or else the one of its size; nothing when neither offers it.
std::optional<_tag_FormsInfoRec> FormByName(FormsInfoList const& forms, std::string const& printer,
                                            std::string const& name) {
  const CXString wanted(U16(name).c_str());
  for (auto const& record : forms)
    if (CXString(RecordName(record).c_str()).CompareNoCase(wanted) == 0) return record;
  PrinterHandle handle(U16(printer), PRINTER_ACCESS_USE);
  std::vector<BYTE> buffer;
  const auto database = ListAll<FORM_INFO_1W>(buffer, "cannot list the forms of '" + ShownText(printer) + "'",
                                              [&](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
                                                return EnumFormsW(handle.Get(), 1, b, n, need, ret) != FALSE;
                                              });
  for (std::size_t i = 0; i < database.size(); ++i) {
    if (!database[i].pName || CXString(database[i].pName).CompareNoCase(wanted) != 0) continue;
    for (auto const& record : forms)
      if (record.formNumber == i + 1 && record.pageSizeType != FormsInfo::kCustomSize) return record;
    // Records are portrait, in microns rounded to tenths of a millimetre as the size search takes them.
    const LONG cx = database[i].Size.cx, cy = database[i].Size.cy;
    _tag_FormsInfoRec found{};
    if (PageMediaSizePtPcHelper::FindFormInfoRect(forms, std::min(cx, cy), std::max(cx, cy), static_cast<DataModelIds::tagValueEnum>(5001),
                                                  &found) == S_OK &&
        found.pageSizeType != FormsInfo::kCustomSize)
      return found;
    return std::nullopt;
  }
  return std::nullopt;
}

int Replace(const Args& args) {
  Args rest;
  bool postScript = false;
  std::optional<std::pair<std::string, std::string>> custom;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--ps") {
      if (postScript) throw SpoolerUsage{kUsage, "--ps is given twice"};
      postScript = true;
    } else if (args[i] == "--custom") {
      if (custom) throw SpoolerUsage{kUsage, "--custom is given twice"};
      if (i + 2 >= args.size()) throw SpoolerUsage{kUsage, "--custom needs a width and a length"};
      custom = std::make_pair(args[i + 1], args[i + 2]);
      i += 2;
    } else {
      rest.push_back(args[i]);
    }
  }
  Options options(rest, 0, {"--form"}, kUsage);
  if (options.positional.size() != 3 || options.positional[0].empty()) throw SpoolerUsage{kUsage};
  if (options.Has("--form") == custom.has_value()) throw SpoolerUsage{kUsage, "give --form or --custom"};
  if (options.Has("--form") && options.Value("--form").empty()) throw SpoolerUsage{kUsage, "--form needs a name"};
  std::optional<int> width, length;
  if (custom) {
    width = Microns(custom->first);
    length = Microns(custom->second);
    if (!width || !length)
      throw SpoolerUsage{kUsage, "--custom takes a width and a length in millimetres, up to 10000"};
  }
  const std::string printer = options.positional[0];
  { PrinterHandle handle(U16(printer), PRINTER_ACCESS_USE); }

  TicketApartment apartment;
  TicketFile file(options.positional[1], true);
  ProcessUserToken user;
  if (!user.Get()) FailWithLastError("cannot take this process's user token");
  const FormsInfoList forms = PageMediaSizePtPcHelper::GetFilteredPaperInfoForAnXpsFilter(U16(printer).c_str(), user.Get());
  if (forms.empty()) throw SpoolerFailure{"the driver of '" + ShownText(printer) + "' gives no forms list", 0};
  _tag_FormsInfoRec record{};
  if (custom) {
    if (PageMediaSizePtPcHelper::FindFormInfoRect(forms, *width, *length, static_cast<DataModelIds::tagValueEnum>(5001),
                                                  &record) == S_FALSE &&
        record.pageSizeType != FormsInfo::kCustomSize)
      throw SpoolerFailure{"'" + ShownText(printer) + "' offers no form of that size and no custom size", 0};
  } else {
    const std::optional<_tag_FormsInfoRec> form = FormByName(forms, printer, options.Value("--form"));
    if (!form)
      throw SpoolerFailure{"'" + ShownText(printer) + "' offers no form '" + ShownText(options.Value("--form")) + "'",
                           0};
    record = *form;
  }
  PrintTicketXmlDocument ticket(file.Dom());
  const HRESULT hr = PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(ticket, postScript, record);
  if (hr != S_OK) file.Fail("cannot take that paper size (" + HexResult(hr) + ")");
  file.WriteTo(options.positional[2]);
  return 0;
}

}  // namespace

int RunTicketMediaSize(const Args& args, std::ostream&, std::ostream& err) {
  return RunSpoolerCommand("ticket media-size", err, [&]() -> int { return Replace(args); });
}

}  // namespace tlm::host

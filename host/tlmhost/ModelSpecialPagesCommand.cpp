// tlmhost model special-pages: the covers, page exceptions and inserts of a printer's data model,
// changed through the special pages services as the driver's user interface changes them and
// listed as its page-ordered overview, the model carried between processes in a state file.
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ModelFailures.h"
#include "AttributeValue.h"
#include "Command.h"
#include "CoverItem.h"
#include "Covers.h"
#include "DataModelManager.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "FeatureRefComponents.h"
#include "InsertList.h"
#include "InsertSummaryItem.h"
#include "ListOfAttributes.h"
#include "ModelAssignment.h"
#include "ModelStateFile.h"
#include "PageRange.h"
#include "PrinterModel.h"
#include "SelectedSpecialPageItems.h"
#include "Settings.h"
#include "SpecialPageFeatures.h"
#include "SpecialPageItem.h"
#include "SpecialPagesServices.h"
#include "SpecialPagesSummaryItemList.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "TsvCell.h"
#include "ValueId.h"

namespace tlm::host {
namespace {

using namespace special_pages;

constexpr char kUsage[] =
    "model special-pages list PRINTER [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model special-pages exception add|remove PRINTER RANGES [PATH=VALUE...] "
    "[--max-exceptions N] [--max-inserts N] [--undo] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model special-pages cover set|delete PRINTER front|back [PATH=VALUE...] "
    "[--undo] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model special-pages option PRINTER VALUE [--undo] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model special-pages insert add PRINTER PAGES [--count N] [PATH=VALUE...] "
    "[--max-exceptions N] [--max-inserts N] [--undo] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model special-pages insert edit PRINTER ROWS [--pages PAGES] [--count N] [PATH=VALUE...] "
    "[--max-exceptions N] [--max-inserts N] [--undo] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model special-pages promote|demote|delete PRINTER ROWS "
    "[--undo] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model special-pages adjust PRINTER [--undo] [--from-state FILE] [--save-state FILE]";

/// The cover option's own feature name, as `option` takes its VALUE.
constexpr char kCoverOptionFeature[] = "tlmd-cover-options";
/// Deliveries after an operation: a cover change sets the option, whose change comes back once.
constexpr int kDeliveries = 4;

enum class Operation {
  List,
  ExceptionAdd,
  ExceptionRemove,
  CoverSet,
  CoverDelete,
  Option,
  InsertAdd,
  InsertEdit,
  Promote,
  Demote,
  Delete,
  Adjust
};

/// The last page a job ticket carries: its whole numbers are signed 32-bit.
constexpr std::uint32_t kLastTicketPage = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
/// No limit where the caller gives none.
constexpr std::uint32_t kNoLimit = std::numeric_limits<std::uint32_t>::max();

struct Request {
  Operation operation = Operation::List;
  std::string printer;
  std::string ranges;
  bool front = true;
  std::string optionValue;
  std::string pages;       // insert add: the pages; insert edit: --pages, empty for the rows' own
  bool pagesGiven = false;
  std::string rows;        // overview rows, 1 the first: "2,3"
  int count = 1;           // insert add and edit: --count
  bool countGiven = false;
  std::uint32_t maxExceptions = kNoLimit;
  std::uint32_t maxInserts = kNoLimit;
  bool undo = false;
  std::vector<std::pair<std::string, std::string>> assignments;
  std::string fromState;
  std::string saveState;
};

[[noreturn]] void WrongUse(std::string const& problem = {}) { throw SpoolerUsage{kUsage, problem}; }

/// A page number: decimal digits only, 0 to kLastTicketPage. The job ticket carries pages as
/// signed 32-bit numbers, so a page past that would come back negative.
std::uint32_t PageNumber(std::string const& text, std::string const& whole) {
  bool digits = !text.empty() && text.size() <= 10;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  std::uint64_t const number = digits ? std::stoull(text) : 0;
  if (!digits || number > 0xFFFFFFFFull)
    WrongUse("'" + whole + "' is not a page range list (pages 0 to " + std::to_string(kLastTicketPage) +
             ", as \"1-3,5\")");
  if (number > kLastTicketPage)
    WrongUse("the page " + text + " of '" + whole + "' lies past page " + std::to_string(kLastTicketPage) +
             ", the last a job ticket carries");
  return static_cast<std::uint32_t>(number);
}

std::string Trimmed(std::string const& text) {
  std::size_t const first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// A whole number of an option: decimal digits only, `least` to `most`.
std::uint32_t OptionNumber(std::string const& option, std::string const& text, std::uint32_t least,
                           std::uint32_t most) {
  bool digits = !text.empty() && text.size() <= 10;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  std::uint64_t const number = digits ? std::stoull(text) : 0;
  if (!digits || number < least || number > most)
    WrongUse(option + " takes a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
             ", not '" + text + "'");
  return static_cast<std::uint32_t>(number);
}

/// "3,7": single pages, blanks after a comma allowed; each page once.
std::vector<std::uint32_t> ParsePages(std::string const& text) {
  std::vector<std::uint32_t> pages;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t const end = std::min(text.find(',', start), text.size());
    std::uint32_t const page = PageNumber(Trimmed(text.substr(start, end - start)), text);
    for (std::uint32_t known : pages)
      if (known == page) WrongUse("the page " + std::to_string(page) + " is twice in '" + text + "'");
    pages.push_back(page);
    start = end + 1;
  }
  return pages;
}

/// "2,3": overview rows, 1 the first, each once.
std::vector<std::size_t> ParseRows(std::string const& text) {
  std::vector<std::size_t> rows;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t const end = std::min(text.find(',', start), text.size());
    std::string const item = Trimmed(text.substr(start, end - start));
    bool digits = !item.empty() && item.size() <= 9;
    for (char c : item) digits = digits && c >= '0' && c <= '9';
    std::size_t const row = digits ? std::stoul(item) : 0;
    if (row == 0) WrongUse("'" + text + "' is not a list of overview rows (1 the first, as \"2,3\")");
    for (std::size_t known : rows)
      if (known == row) WrongUse("the row " + item + " is twice in '" + text + "'");
    rows.push_back(row);
    start = end + 1;
  }
  return rows;
}

/// "1-3,5" (blanks after a comma allowed, as the overview joins them): a range is N or N-M with
/// M not below N.
std::vector<PageRange> ParseRanges(std::string const& text) {
  std::vector<PageRange> ranges;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t const end = std::min(text.find(',', start), text.size());
    std::string const item = Trimmed(text.substr(start, end - start));
    std::size_t const dash = item.find('-');
    std::uint32_t const from = PageNumber(item.substr(0, dash), text);
    std::uint32_t const to = dash == std::string::npos ? from : PageNumber(item.substr(dash + 1), text);
    if (to < from) WrongUse("the range '" + item + "' of '" + text + "' ends before it starts");
    ranges.emplace_back(from, to);
    start = end + 1;
  }
  return ranges;
}

Request Parse(Args const& args) {
  Args rest;
  Request request;
  for (std::string const& arg : args) {
    if (arg == "--undo" && !request.undo)
      request.undo = true;
    else
      rest.push_back(arg);
  }
  Options const options(rest, 0,
                        {"--from-state", "--save-state", "--max-exceptions", "--max-inserts", "--count", "--pages"},
                        kUsage);
  std::vector<std::string> const& words = options.positional;
  if (words.empty()) WrongUse();
  std::size_t next = 0;
  std::string const what = words[next++];
  auto word = [&]() -> std::string {
    if (next >= words.size()) WrongUse();
    return words[next++];
  };
  if (what == "list") {
    request.operation = Operation::List;
    request.printer = word();
  } else if (what == "exception") {
    std::string const how = word();
    if (how != "add" && how != "remove") WrongUse("exception takes add or remove, not '" + how + "'");
    request.operation = how == "add" ? Operation::ExceptionAdd : Operation::ExceptionRemove;
    request.printer = word();
    request.ranges = word();
  } else if (what == "cover") {
    std::string const how = word();
    if (how != "set" && how != "delete") WrongUse("cover takes set or delete, not '" + how + "'");
    request.operation = how == "set" ? Operation::CoverSet : Operation::CoverDelete;
    request.printer = word();
    std::string const which = word();
    if (which != "front" && which != "back") WrongUse("a cover is front or back, not '" + which + "'");
    request.front = which == "front";
  } else if (what == "option") {
    request.operation = Operation::Option;
    request.printer = word();
    request.optionValue = word();
  } else if (what == "insert") {
    std::string const how = word();
    if (how != "add" && how != "edit") WrongUse("insert takes add or edit, not '" + how + "'");
    request.operation = how == "add" ? Operation::InsertAdd : Operation::InsertEdit;
    request.printer = word();
    if (request.operation == Operation::InsertAdd) {
      request.pages = word();
      request.pagesGiven = true;
    } else {
      request.rows = word();
    }
  } else if (what == "promote" || what == "demote" || what == "delete") {
    request.operation = what == "promote"  ? Operation::Promote
                        : what == "demote" ? Operation::Demote
                                           : Operation::Delete;
    request.printer = word();
    request.rows = word();
  } else if (what == "adjust") {
    request.operation = Operation::Adjust;
    request.printer = word();
  } else {
    WrongUse("unknown operation '" + what + "'");
  }
  bool const inserting = request.operation == Operation::InsertAdd || request.operation == Operation::InsertEdit;
  bool const takesAssignments =
      request.operation == Operation::ExceptionAdd || request.operation == Operation::CoverSet || inserting;
  for (; next < words.size(); ++next) {
    std::string const& item = words[next];
    std::size_t const equals = item.find('=');
    if (!takesAssignments) WrongUse("unexpected argument '" + item + "'");
    if (equals == std::string::npos || equals == 0) WrongUse("'" + item + "' is not PATH=VALUE");
    request.assignments.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
  if (options.Has("--count")) {
    if (!inserting) WrongUse("--count belongs to insert add and insert edit");
    request.count = static_cast<int>(OptionNumber("--count", options.Value("--count"), 1, 999));
    request.countGiven = true;
  }
  if (options.Has("--pages")) {
    if (request.operation != Operation::InsertEdit) WrongUse("--pages belongs to insert edit");
    request.pages = options.Value("--pages");
    request.pagesGiven = true;
  }
  if (options.Has("--max-exceptions"))
    request.maxExceptions = OptionNumber("--max-exceptions", options.Value("--max-exceptions"), 0, kNoLimit);
  if (options.Has("--max-inserts"))
    request.maxInserts = OptionNumber("--max-inserts", options.Value("--max-inserts"), 0, kNoLimit);
  request.fromState = options.Value("--from-state");
  request.saveState = options.Value("--save-state");
  if ((options.Has("--from-state") && request.fromState.empty()) ||
      (options.Has("--save-state") && request.saveState.empty()))
    WrongUse("a state FILE must not be empty");
  return request;
}

/// An assignment below a special page's collection: the value is checked as the job-level
/// feature takes it (what the printer offers there), then set below the collection.
struct PlacedAssignment {
  Assignment relative;
  FeatureIdWithContext path;
};

FeatureIdWithContext Joined(FeatureIdWithContext const& root, FeatureIdWithContext const& relative) {
  FeatureIdWithContext path(root);
  std::vector<FeatureIdWithContext> components;
  relative.GetComponents(components);
  for (FeatureIdWithContext const& component : components) path.PushFeature(component.GetFeatureId());
  return path;
}

/// Sets the value into the settings tree directly: the collection's members are no features the
/// capabilities list, so no feature reference serves them.
void SetBelow(Settings& settings, PlacedAssignment const& assignment) {
  FeatureIdWithContext const& path = assignment.path;
  std::string const& value = assignment.relative.value;
  switch (path.GetFeatureId().GetSyntax()) {
    case AttributeValue::AVTE_OPTION:
      settings.SetOptionValue(path, ValueId(path.GetFeatureId(), Wide(value)));
      return;
    case AttributeValue::AVTE_INTEGER:
      settings.SetIntegerValue(path, std::stoi(value));
      return;
    case AttributeValue::AVTE_BOOLEAN:
      settings.SetBooleanValue(path, value == "true");
      return;
    default:
      settings.SetStringValue(path, Wide(value));
      return;
  }
}

/// The page's paper: the media keyword below the item, else "-".
std::string PaperOf(SpecialPageItem const& item) {
  ValueId media = Value(kUnspecifiedValue);
  if (item.GetSettings().GetOptionValue(Below(item.GetFeatureIdWithContext(), {kMedia}), media) !=
      Settings::SETTING_SPECIFIED)
    return "-";
  return TsvCell(media.GetAsCpssString());
}

/// The overview a line each (kind, pages, paper; an insert: the page it follows and its sheets),
/// then the cover option.
void WriteOverview(SpecialPagesServices& services, Settings const& settings, std::ostream& out) {
  SpecialPagesSummaryItemList overview;
  overview.PopulateFromSpecialPages(services, true, true, true);
  overview.ResetIndex();
  while (overview.HasMoreItems()) {
    SpecialPageSummaryItem const& line = overview.GetNextItem();
    if (auto const* insert = dynamic_cast<InsertSummaryItem const*>(&line)) {
      out << "insert\t" << insert->GetAfterPage() << '\t' << PaperOf(line.GetSpecialPageItem()) << '\t'
          << insert->GetQuantity() << '\n';
      continue;
    }
    char const* kind = "exception";
    switch (line.GetSamePageOrderEnum()) {
      case SpecialPageSummaryItem::OE_FRONT_COVER: kind = "front-cover"; break;
      case SpecialPageSummaryItem::OE_BACK_COVER: kind = "back-cover"; break;
      case SpecialPageSummaryItem::OE_PAGE_EXCEPTION:
      case SpecialPageSummaryItem::OE_INSERT: break;
    }
    std::string const pages = TsvCell(line.GetPagesControlString());
    out << kind << '\t' << (pages.empty() ? "-" : pages) << '\t' << PaperOf(line.GetSpecialPageItem()) << '\n';
  }
  ValueId option = Value(kUnspecifiedValue);
  bool const specified = settings.GetOptionValue(PathOf(kCoverOptions), option) == Settings::SETTING_SPECIFIED;
  out << "cover-option\t" << (specified ? TsvCell(option.GetAsCpssString()) : std::string("unspecified")) << '\n';
}

/// The overview rows named (1 the first) as the user interface's selection; a row the overview
/// does not have fails.
SelectedSpecialPageItems SelectRows(SpecialPagesServices& services, std::vector<std::size_t> const& rows) {
  SpecialPagesSummaryItemList overview;
  overview.PopulateFromSpecialPages(services, true, true, true);
  std::vector<SpecialPageSummaryItem const*> lines;
  overview.ResetIndex();
  while (overview.HasMoreItems()) lines.push_back(&overview.GetNextItem());
  SelectedSpecialPageItems selection;
  for (std::size_t row : rows) {
    if (row > lines.size())
      throw SpoolerFailure{
          "the overview has no row " + std::to_string(row) + " (it has " + std::to_string(lines.size()) + ")", 0};
    selection.AddSelectedItem(*lines[row - 1]);
  }
  return selection;
}

/// The pages of the selected insert rows, in the selection's order; a row of another kind fails.
std::vector<std::uint32_t> InsertPagesOf(SelectedSpecialPageItems& selection, std::string const& rows) {
  std::vector<std::uint32_t> pages;
  selection.ResetIndex();
  while (selection.HasMoreSelectedItems()) {
    auto const* insert = dynamic_cast<InsertSummaryItem const*>(&selection.GetNextSelectedItem());
    if (insert == nullptr) throw SpoolerFailure{"the rows '" + rows + "' are not all inserts", 0};
    pages.push_back(insert->GetAfterPage());
  }
  return pages;
}

/// Makes the collection specified (an empty one where it has none) and sets the assignments.
void SetCollection(Settings& settings, FeatureIdWithContext const& root, std::vector<PlacedAssignment> const& values) {
  if (!settings.IsSettingSpecified(root)) settings.SetAttributeValue(root, std::make_unique<ListOfAttributes>());
  for (PlacedAssignment const& value : values) SetBelow(settings, value);
}

/// The assignments checked as the job-level features take them and placed below `root`.
std::vector<PlacedAssignment> Placed(DataModelManager& manager, Request const& request,
                                     FeatureIdWithContext const& root) {
  std::vector<PlacedAssignment> placed;
  for (auto const& [path, value] : request.assignments) {
    Assignment relative{ParsePath(path, kUsage), value};
    CheckValue(manager.GetCapabilitiesManager(), relative);
    FeatureIdWithContext const full = Joined(root, relative.path);
    placed.push_back({std::move(relative), full});
  }
  return placed;
}

/// The collection that carries the request's values: the temporary collection of an exception or
/// an insert being added or edited, or the cover being set.
FeatureIdWithContext CollectionOf(Request const& request) {
  switch (request.operation) {
    case Operation::ExceptionAdd: return PathOf(kPageOverridesTemp);
    case Operation::InsertAdd:
    case Operation::InsertEdit: return PathOf(kInsertSheetTemp);
    default: return request.front ? PathOf(kCoverFront) : PathOf(kCoverBack);
  }
}

/// Carries out the operation through the data model's special pages services.
void Change(Request const& request, DataModelManager& manager, std::vector<PlacedAssignment> const& placed,
            Assignment const& option) {
  Settings& settings = manager.GetCurrentSettingsRef();
  SpecialPagesServices& services = manager.GetSpecialPagesServices();
  FeatureIdWithContext const root = CollectionOf(request);
  switch (request.operation) {
    case Operation::List:
      break;
    case Operation::ExceptionAdd:
      // The user interface's temporary collection carries the new exception's settings.
      settings.SetAttributeValue(root, std::make_unique<ListOfAttributes>());
      SetCollection(settings, root, placed);
      services.AddExceptions(ParseRanges(request.ranges), request.maxExceptions);
      break;
    case Operation::ExceptionRemove:
      services.RemovePagesFromExceptions(ParseRanges(request.ranges));
      break;
    case Operation::CoverSet:
      services.ChangeSettings([&](Settings& own) { SetCollection(own, root, placed); });
      break;
    case Operation::CoverDelete: {
      Covers& covers = services.GetCovers();
      services.DeleteCover(request.front ? covers.GetFrontCover() : covers.GetBackCover());
      break;
    }
    case Operation::Option:
      Apply(manager, option);
      break;
    case Operation::InsertAdd:
      settings.SetAttributeValue(root, std::make_unique<ListOfAttributes>());
      SetCollection(settings, root, placed);
      settings.SetIntegerValue(Below(root, {kInsertCount}), request.count);
      services.AddInserts(ParsePages(request.pages), request.maxInserts);
      break;
    case Operation::InsertEdit: {
      SelectedSpecialPageItems selection = SelectRows(services, ParseRows(request.rows));
      std::vector<std::uint32_t> const own = InsertPagesOf(selection, request.rows);
      // The collection starts as the selected inserts have it in common; the values given change it.
      services.InitializeTempInsertCollectionForAddOrEdit(selection);
      SetCollection(settings, root, placed);
      if (request.countGiven) settings.SetIntegerValue(Below(root, {kInsertCount}), request.count);
      services.EditAndCreateInserts(selection, request.pagesGiven ? ParsePages(request.pages) : own,
                                    request.maxInserts);
      break;
    }
    case Operation::Promote:
    case Operation::Demote: {
      bool const up = request.operation == Operation::Promote;
      SelectedSpecialPageItems selection = SelectRows(services, ParseRows(request.rows));
      // As the user interface offers the move only where it can be made.
      if (up ? !services.AreSelectedInsertsPromotable(selection) : !services.AreSelectedInsertsDemotable(selection))
        throw SpoolerFailure{"the rows '" + request.rows + "' are no inserts that can move " + (up ? "up" : "down"), 0};
      if (up)
        services.PromoteInserts(selection);
      else
        services.DemoteInserts(selection);
      break;
    }
    case Operation::Delete: {
      SelectedSpecialPageItems selection = SelectRows(services, ParseRows(request.rows));
      services.DeleteItems(selection);
      break;
    }
    case Operation::Adjust:
      services.MakePrintInstructionAdjustments();
      break;
  }
}

int Run(Request const& request, std::ostream& out) {
  // Malformed pages and rows are wrong use, found before the model is built.
  bool const takesRanges = request.operation == Operation::ExceptionAdd || request.operation == Operation::ExceptionRemove;
  if (takesRanges) ParseRanges(request.ranges);
  if (request.pagesGiven) ParsePages(request.pages);
  if (!request.rows.empty() || request.operation == Operation::InsertEdit) ParseRows(request.rows);
  PrinterModel model = BuildConstrainedPrinterModel(request.printer, request.fromState);
  DataModelManager& manager = *model.manager;
  Settings& settings = manager.GetCurrentSettingsRef();
  // Every value is checked before anything changes: a printer that is not installed or a value
  // it does not offer fails as `model set` fails, and changes and saves nothing.
  std::vector<PlacedAssignment> const placed = Placed(manager, request, CollectionOf(request));
  Assignment option;
  if (request.operation == Operation::Option) {
    option = {ParsePath(kCoverOptionFeature, kUsage), request.optionValue};
    Check(manager.GetCapabilitiesManager(), option);
  }
  if (request.countGiven)
    CheckValue(manager.GetCapabilitiesManager(), {ParsePath("insert-count", kUsage), std::to_string(request.count)});
  // As the user interface does before its first change: without recording, undo restores nothing.
  manager.RecordTransactions();
  SpecialPagesServices& services = manager.GetSpecialPagesServices();
  // The model's lists were made before the state replaced the settings, and no change of the
  // state reached them: they read the settings afresh.
  services.ReinitializeFromSettings();
  try {
    Change(request, manager, placed, option);
  } catch (ExceptionMaximumSpecialPageItemsExceeded const& exceeded) {
    // The model's own bound names itself; the caller's limits carry no message.
    if (!exceeded.GetExceptionMesage().IsEmpty()) throw SpoolerFailure{Text(exceeded.GetExceptionMesage()), 0};
    bool const inserts = request.operation == Operation::InsertAdd || request.operation == Operation::InsertEdit;
    throw SpoolerFailure{inserts ? "more than " + std::to_string(request.maxInserts) + " insert placements"
                                 : "more than " + std::to_string(request.maxExceptions) + " page ranges of exceptions",
                         0};
  }
  for (int i = 0; i < kDeliveries; ++i) manager.NotifyObservers();
  std::ostringstream listing;
  WriteOverview(services, settings, listing);
  if (request.undo) {
    // A state file carries no transactions: the undo is made in this process, after the change.
    services.ProcessUndo();
    for (int i = 0; i < kDeliveries; ++i) manager.NotifyObservers();
    listing << '\n';
    WriteOverview(services, settings, listing);
  }
  if (!request.saveState.empty()) SaveModelState(manager, request.saveState);
  out << listing.str();
  return 0;
}

}  // namespace

int RunModelSpecialPages(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model special-pages", err, [&]() -> int {
    Request const request = Parse(args);
    return AsModelFailures([&] { return Run(request, out); });
  });
}

}  // namespace tlm::host

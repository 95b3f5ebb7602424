// tlmhost model special-pages: the covers and page exceptions of a printer's data model, changed
// as the driver's user interface changes them (its list operations) and listed as the user
// interface's page-ordered overview, the model carried between processes in a state file.
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AttributeValue.h"
#include "Command.h"
#include "CoverItem.h"
#include "Covers.h"
#include "DataModelManager.h"
#include "ExceptionList.h"
#include "FeatureId.h"
#include "FeatureRefComponents.h"
#include "ListOfAttributes.h"
#include "ModelAssignment.h"
#include "ModelStateFile.h"
#include "PageRange.h"
#include "PrinterModel.h"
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
    "       tlmhost model special-pages exception add|remove PRINTER RANGES [PATH=VALUE...] [--from-state FILE] "
    "[--save-state FILE]\n"
    "       tlmhost model special-pages cover set|delete PRINTER front|back [PATH=VALUE...] [--from-state FILE] "
    "[--save-state FILE]\n"
    "       tlmhost model special-pages option PRINTER VALUE [--from-state FILE] [--save-state FILE]";

/// The cover option's own feature name, as `option` takes its VALUE.
constexpr char kCoverOptionFeature[] = "tlmd-cover-options";
/// Deliveries after an operation: a cover change sets the option, whose change comes back once.
constexpr int kDeliveries = 4;

enum class Operation { List, ExceptionAdd, ExceptionRemove, CoverSet, CoverDelete, Option };

struct Request {
  Operation operation = Operation::List;
  std::string printer;
  std::string ranges;
  bool front = true;
  std::string optionValue;
  std::vector<std::pair<std::string, std::string>> assignments;
  std::string fromState;
  std::string saveState;
};

[[noreturn]] void WrongUse(std::string const& problem = {}) { throw SpoolerUsage{kUsage, problem}; }

/// A page number: decimal digits only, 0 to 4294967295.
std::uint32_t PageNumber(std::string const& text, std::string const& whole) {
  bool digits = !text.empty() && text.size() <= 10;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  std::uint64_t const number = digits ? std::stoull(text) : 0;
  if (!digits || number > 0xFFFFFFFFull)
    WrongUse("'" + whole + "' is not a page range list (pages 0 to 4294967295, as \"1-3,5\")");
  return static_cast<std::uint32_t>(number);
}

std::string Trimmed(std::string const& text) {
  std::size_t const first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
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
  Options const options(args, 0, {"--from-state", "--save-state"}, kUsage);
  std::vector<std::string> const& words = options.positional;
  if (words.empty()) WrongUse();
  Request request;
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
  } else {
    WrongUse("unknown operation '" + what + "'");
  }
  bool const takesAssignments = request.operation == Operation::ExceptionAdd || request.operation == Operation::CoverSet;
  for (; next < words.size(); ++next) {
    std::string const& item = words[next];
    std::size_t const equals = item.find('=');
    if (!takesAssignments) WrongUse("unexpected argument '" + item + "'");
    if (equals == std::string::npos || equals == 0) WrongUse("'" + item + "' is not PATH=VALUE");
    request.assignments.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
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

/// The overview a line each (kind, pages, paper), then the cover option.
void WriteOverview(SpecialPagesServices& services, Settings const& settings, std::ostream& out) {
  SpecialPagesSummaryItemList overview;
  overview.PopulateFromSpecialPages(services, true, true, true);
  overview.ResetIndex();
  while (overview.HasMoreItems()) {
    SpecialPageSummaryItem const& line = overview.GetNextItem();
    char const* kind = "insert";
    switch (line.GetSamePageOrderEnum()) {
      case SpecialPageSummaryItem::OE_FRONT_COVER: kind = "front-cover"; break;
      case SpecialPageSummaryItem::OE_PAGE_EXCEPTION: kind = "exception"; break;
      case SpecialPageSummaryItem::OE_BACK_COVER: kind = "back-cover"; break;
      case SpecialPageSummaryItem::OE_INSERT: break;
    }
    std::string const pages = TsvCell(line.GetPagesControlString());
    out << kind << '\t' << (pages.empty() ? "-" : pages) << '\t' << PaperOf(line.GetSpecialPageItem()) << '\n';
  }
  ValueId option = Value(kUnspecifiedValue);
  bool const specified = settings.GetOptionValue(PathOf(kCoverOptions), option) == Settings::SETTING_SPECIFIED;
  out << "cover-option\t" << (specified ? TsvCell(option.GetAsCpssString()) : std::string("unspecified")) << '\n';
}

/// Makes the collection specified (an empty one where it has none) and sets the assignments.
void SetCollection(Settings& settings, FeatureIdWithContext const& root, std::vector<PlacedAssignment> const& values) {
  if (!settings.IsSettingSpecified(root)) settings.SetAttributeValue(root, std::make_unique<ListOfAttributes>());
  for (PlacedAssignment const& value : values) SetBelow(settings, value);
}

int Run(Request const& request, std::ostream& out) {
  bool const takesRanges = request.operation == Operation::ExceptionAdd || request.operation == Operation::ExceptionRemove;
  std::vector<PageRange> const ranges = takesRanges ? ParseRanges(request.ranges) : std::vector<PageRange>();
  PrinterModel model = BuildConstrainedPrinterModel(request.printer, request.fromState);
  DataModelManager& manager = *model.manager;
  Settings& settings = manager.GetCurrentSettingsRef();
  // Every value is checked before anything changes: a refused one changes and saves nothing.
  FeatureIdWithContext const root = request.operation == Operation::ExceptionAdd ? PathOf(kPageOverridesTemp)
                                    : request.front                                ? PathOf(kCoverFront)
                                                                                   : PathOf(kCoverBack);
  // A printer that is not installed or a value it does not offer fails as `model set` fails.
  std::vector<PlacedAssignment> placed;
  Assignment option;
  for (auto const& [path, value] : request.assignments) {
    Assignment relative{ParsePath(path, kUsage), value};
    Check(manager.GetCapabilitiesManager(), relative);
    FeatureIdWithContext const full = Joined(root, relative.path);
    placed.push_back({std::move(relative), full});
  }
  if (request.operation == Operation::Option) {
    option = {ParsePath(kCoverOptionFeature, kUsage), request.optionValue};
    Check(manager.GetCapabilitiesManager(), option);
  }
  SpecialPagesServices services(FeatureRefComponents(manager, settings, manager.GetFeaturePoliciesRef(),
                                                    manager.GetCapabilitiesRef(), manager.GetDefaultSettingsRef()));
  Covers& covers = services.GetCovers();
  ExceptionList& exceptions = services.GetExceptions();
  switch (request.operation) {
    case Operation::List:
      break;
    case Operation::ExceptionAdd:
      // The user interface's temporary collection carries the new exception's settings.
      settings.SetAttributeValue(root, std::make_unique<ListOfAttributes>());
      SetCollection(settings, root, placed);
      exceptions.AddExceptions(ranges);
      settings.SetAttributeValue(root, std::make_unique<ListOfAttributes>());
      break;
    case Operation::ExceptionRemove:
      for (std::size_t i = 0; i < exceptions.GetSize(); ++i) exceptions.GetItem(i).RemovePages(ranges);
      // No lines of their own: the exceptions left without pages go, and the list is rebuilt.
      exceptions.DeleteItems({});
      break;
    case Operation::CoverSet:
      SetCollection(settings, root, placed);
      break;
    case Operation::CoverDelete:
      covers.DeleteItem(request.front ? covers.GetFrontCover() : covers.GetBackCover());
      break;
    case Operation::Option:
      Apply(manager, option);
      break;
  }
  for (int i = 0; i < kDeliveries; ++i) manager.NotifyObservers();
  std::ostringstream listing;
  WriteOverview(services, settings, listing);
  if (!request.saveState.empty()) SaveModelState(manager, request.saveState);
  out << listing.str();
  return 0;
}

}  // namespace

int RunModelSpecialPages(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model special-pages", err, [&]() -> int {
    Request const request = Parse(args);
    try {
      return Run(request, out);
    } catch (TalmoException const& failure) {
      throw SpoolerFailure{"the data model failed: " + Text(failure.GetExceptionMesage()), 0};
    } catch (std::runtime_error const& failure) {
      throw SpoolerFailure{failure.what(), 0};
    }
  });
}

}  // namespace tlm::host

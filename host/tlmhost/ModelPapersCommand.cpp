// tlmhost model papers: the named papers of a printer's data model, listed and changed as the
// driver's user interface changes them (a scratch paper named and added, an edit by replacement,
// deleting, copying printer papers to the user's, using a paper in the job, the refresh from the
// device), OK sent on request, the model carried between processes in a state file.
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ModelFailures.h"
#include "Command.h"
#include "DataModelManager.h"
#include "EventNotification.h"
#include "ListOfValuesItemId.h"
#include "ModelAssignment.h"
#include "ModelStateFile.h"
#include "NamedPaperFeatures.h"
#include "NamedPaperItem.h"
#include "NamedPaperItemList.h"
#include "NamedPaperServices.h"
#include "PrinterModel.h"
#include "SelectedNamedPaperItems.h"
#include "Settings.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "TsvCell.h"
#include "ValueId.h"
#include "unicode/unorm2.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"
#include "tlmwin/paths.h"

namespace tlm::host {
namespace {

using namespace named_paper;

constexpr char kUsage[] =
    "model papers list PRINTER [--printer | --user] [--ok] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model papers add|edit PRINTER NAME [PATH=VALUE...] [--ok] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model papers delete|copy-to-user PRINTER NAME... [--ok] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model papers use PRINTER NAME job|cover-front|cover-back|insert [--ok] [--from-state FILE] "
    "[--save-state FILE]\n"
    "       tlmhost model papers refresh PRINTER [--ok] [--from-state FILE] [--save-state FILE]";

constexpr LONG kCoverFront = 197, kCoverBack = 198, kInsertSheet = 200;
/// The longest paper name, in UTF-16 code units, as long as a name of the stock files' format.
constexpr std::size_t kMaxPaperName = 255;
/// Deliveries after an operation: a change the services make can come back once.
constexpr int kDeliveries = 4;

enum class Operation { List, Add, Edit, Delete, CopyToUser, Use, Refresh };

struct Request {
  Operation operation = Operation::List;
  std::string printer;
  std::vector<std::string> names;
  std::string target;
  std::vector<std::pair<std::string, std::string>> assignments;
  bool ok = false;
  int list = 0;  // -1 the printer's papers, 1 the user's, 0 the current list
  std::string fromState;
  std::string saveState;
};

[[noreturn]] void WrongUse(std::string const& problem = {}) { throw SpoolerUsage{kUsage, problem}; }
void CheckNewName(std::string const& name);

/// The switches without a value, taken out before the options with one are read.
Args TakeSwitches(Args const& args, Request& request) {
  Args rest;
  bool ended = false;
  for (std::string const& arg : args) {
    if (!ended && arg == "--") ended = true;
    if (!ended && (arg == "--ok" || arg == "--printer" || arg == "--user")) {
      if (arg == "--ok") {
        if (request.ok) WrongUse("--ok is given twice");
        request.ok = true;
      } else {
        if (request.list != 0) WrongUse("give one of --printer and --user");
        request.list = arg == "--user" ? 1 : -1;
      }
      continue;
    }
    rest.push_back(arg);
  }
  return rest;
}

Request Parse(Args const& args) {
  Request request;
  Options const options(TakeSwitches(args, request), 0, {"--from-state", "--save-state"}, kUsage);
  std::vector<std::string> const& words = options.positional;
  if (words.size() < 2) WrongUse();
  std::string const what = words[0];
  request.printer = words[1];
  std::size_t next = 2;
  if (what == "list") {
    request.operation = Operation::List;
  } else if (what == "add" || what == "edit") {
    request.operation = what == "add" ? Operation::Add : Operation::Edit;
    if (next >= words.size()) WrongUse(what + " needs the paper's NAME");
    request.names.push_back(words[next++]);
    for (; next < words.size(); ++next) {
      std::string const& item = words[next];
      std::size_t const equals = item.find('=');
      if (equals == std::string::npos || equals == 0) WrongUse("'" + ShownText(item) + "' is not PATH=VALUE");
      request.assignments.emplace_back(item.substr(0, equals), item.substr(equals + 1));
    }
  } else if (what == "delete" || what == "copy-to-user") {
    request.operation = what == "delete" ? Operation::Delete : Operation::CopyToUser;
    if (next >= words.size()) WrongUse(what + " needs at least one NAME");
    request.names.assign(words.begin() + static_cast<std::ptrdiff_t>(next), words.end());
    next = words.size();
  } else if (what == "use") {
    request.operation = Operation::Use;
    if (words.size() != 4) WrongUse("use takes NAME and job, cover-front, cover-back or insert");
    request.names.push_back(words[2]);
    request.target = words[3];
    if (request.target != "job" && request.target != "cover-front" && request.target != "cover-back" &&
        request.target != "insert")
      WrongUse("a paper is used in job, cover-front, cover-back or insert, not '" + ShownText(request.target) + "'");
    next = words.size();
  } else if (what == "refresh") {
    request.operation = Operation::Refresh;
  } else {
    WrongUse("unknown operation '" + ShownText(what) + "'");
  }
  if (next < words.size()) WrongUse("unexpected argument '" + ShownText(words[next]) + "'");
  if (request.list != 0 && request.operation != Operation::List) WrongUse("--printer and --user go with list");
  for (std::string const& name : request.names)
    if (name.empty()) WrongUse("a paper's NAME must not be empty");
  if (request.operation == Operation::Add) CheckNewName(request.names[0]);
  request.fromState = options.Value("--from-state");
  request.saveState = options.Value("--save-state");
  if ((options.Has("--from-state") && request.fromState.empty()) ||
      (options.Has("--save-state") && request.saveState.empty()))
    WrongUse("a state FILE must not be empty");
  return request;
}

/// The model as model set builds it; a printer that is not installed is wrong use.
PrinterModel BuildModel(Request const& request) {
  try {
    return BuildConstrainedPrinterModel(request.printer, request.fromState);
  } catch (SpoolerFailure const& failure) {
    if (failure.error != ERROR_INVALID_PRINTER_NAME) throw;
    WrongUse("no printer '" + ShownText(request.printer) + "' is installed; `tlmhost printer list` lists them");
  }
}

/// `name` in its composed Unicode form (NFC): two spellings of one text are one name.
std::u16string Composed(std::u16string const& name) {
  UErrorCode status = U_ZERO_ERROR;
  UNormalizer2 const* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return name;
  auto const length = static_cast<std::int32_t>(name.size());
  std::u16string composed(name.size() + 16, u'\0');
  std::int32_t size = unorm2_normalize(nfc, name.data(), length, composed.data(),
                                       static_cast<std::int32_t>(composed.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    composed.assign(static_cast<std::size_t>(size), u'\0');
    size = unorm2_normalize(nfc, name.data(), length, composed.data(), size, &status);
  }
  if (U_FAILURE(status)) return name;
  composed.resize(static_cast<std::size_t>(size));
  return composed;
}

/// A paper's name as the user gave it, composed.
std::u16string ComposedName(std::string const& name) { return Composed(tlm::platform::Utf8ToUtf16(name)); }

/// Refuses a name that would not show, or be stored, as written: not UTF-8, longer than a paper
/// name may be, or holding a control or a format character (as printer names may not).
void CheckNewName(std::string const& name) {
  std::u16string const wide = tlm::platform::Utf8ToUtf16(name);
  std::u16string const composed = Composed(wide);
  if (tlm::platform::Utf16ToUtf8(wide) != name || composed.empty() || composed.size() > kMaxPaperName ||
      !tlm::platform::IsShownAsWritten(composed))
    WrongUse("'" + ShownText(name) + "' cannot name a paper: 1 to " + std::to_string(kMaxPaperName) +
             " characters, no control, bidirectional or zero-width character");
}

/// The name as a value of the paper names; a name is made at run time as the editor makes one.
ValueId PaperName(std::u16string const& name) {
  return ValueId::GetValueIdForStringValue(Feature(kMediaKey), CXString(name.c_str()));
}

/// Whether a paper's name equals `name` as the papers compare names (without regard to case),
/// both in their composed form.
bool SameName(NamedPaperItem const& item, std::u16string const& name) {
  CXString const keyword = NamedPaperKeyword(item.GetName());
  std::u16string const own = Composed(std::u16string(keyword, keyword.GetLength()));
  return CXString(own.c_str()).CompareNoCase(CXString(name.c_str())) == 0;
}

/// The paper of `list` named `name`: the same value, else a name the papers call equal; or null.
NamedPaperItem* Find(NamedPaperItemList& list, std::u16string const& name) {
  ValueId const value = PaperName(name);
  for (std::size_t i = 0; i < list.GetSize(); ++i)
    if (list.GetItem(i).GetName() == value) return &list.GetItem(i);
  for (std::size_t i = 0; i < list.GetSize(); ++i)
    if (SameName(list.GetItem(i), name)) return &list.GetItem(i);
  return nullptr;
}

/// The features recorded on a paper: unsupported ones by name, ones with an unsupported value
/// followed by "(value)"; "-" for none.
std::string Unsupported(NamedPaperItem const& item) {
  std::string text;
  auto add = [&text](std::vector<FeatureId> const* features, char const* suffix) {
    if (features == nullptr) return;
    for (FeatureId const& feature : *features)
      text += (text.empty() ? "" : ",") + TsvCell(feature.GetUniqueName()) + suffix;
  };
  add(item.GetUnsupportedFeatures(), "");
  add(item.GetFeaturesWithUnsupportedValues(), "(value)");
  return text.empty() ? "-" : text;
}

/// A line per paper of the current list: name, origin, name-only, unsupported, used in the job.
void WriteList(NamedPaperItemList const& list, std::ostream& out) {
  for (std::size_t i = 0; i < list.GetSize(); ++i) {
    NamedPaperItem const& item = list.GetItem(i);
    out << TsvCell(NamedPaperKeyword(item.GetName())) << '\t'
        << (IsInsideUserList(item.GetFeatureIdWithContext()) ? "user" : "printer") << '\t'
        << (item.IsNameOnly() ? "name-only" : "-") << '\t' << Unsupported(item) << '\t'
        << (item.IsUsedInJob() ? "used" : "-") << '\n';
  }
}

/// The values of an add or an edit, each checked as the job's own feature takes it.
std::vector<Assignment> CheckedAssignments(DataModelManager& manager, Request const& request) {
  std::vector<Assignment> checked;
  try {
    for (auto const& [path, value] : request.assignments) {
      Assignment relative{ParsePath(path, kUsage), value};
      CheckValue(manager.GetCapabilitiesManager(), relative);
      checked.push_back(std::move(relative));
    }
  } catch (SpoolerFailure const& failure) {
    WrongUse(failure.message);
  }
  return checked;
}

/// Writes the values into a paper's entry: the members of an entry are no features the job's
/// references serve, so the settings tree takes them directly.
void SetIntoEntry(Settings& settings, FeatureIdWithContext const& entry, std::vector<Assignment> const& values) {
  for (Assignment const& value : values) {
    FeatureIdWithContext path(entry);
    std::vector<FeatureIdWithContext> components;
    value.path.GetComponents(components);
    for (FeatureIdWithContext const& component : components) path.PushFeature(component.GetFeatureId());
    FeatureId const& feature = path.GetFeatureId();
    switch (feature.GetSyntax()) {
      case AttributeValue::AVTE_OPTION: settings.SetOptionValue(path, ValueId(feature, Wide(value.value))); break;
      case AttributeValue::AVTE_INTEGER: settings.SetIntegerValue(path, std::stoi(value.value)); break;
      case AttributeValue::AVTE_BOOLEAN: settings.SetBooleanValue(path, value.value == "true"); break;
      default: settings.SetStringValue(path, Wide(value.value)); break;
    }
  }
}

void Deliver(DataModelManager& manager) {
  for (int i = 0; i < kDeliveries; ++i) manager.NotifyObservers();
}

void ChooseList(DataModelManager& manager, bool user) {
  manager.GetCurrentSettingsRef().SetOptionValue(PathOf(kActiveNamedPaperList),
                                                 Value(user ? kNamedPaperUser : kNamedPaperPrinter));
  Deliver(manager);
}

int Run(Request const& request, std::ostream& out, std::ostream& err) {
  PrinterModel model = BuildModel(request);
  DataModelManager& manager = *model.manager;
  Settings& settings = manager.GetCurrentSettingsRef();
  NamedPaperServices& services = manager.GetNamedPaperServices();
  std::vector<Assignment> const values = CheckedAssignments(manager, request);
  // A state that holds a paper list comes from a session that had read the stock files: its
  // lists, unsaved changes and all, are the papers, and the files are not read over them.
  if (!request.fromState.empty() &&
      (settings.IsSettingSpecified(ListPath(true)) || settings.IsSettingSpecified(ListPath(false))))
    services.KeepPapersOfSettings();
  if (request.list != 0) ChooseList(manager, request.list > 0);
  // The user's own paper of that name (equal as the papers compare names), built beside the
  // current list when the printer's is current; or null.
  auto findUserPaper = [&](std::string const& name) -> NamedPaperItem* {
    std::u16string const composed = ComposedName(name);
    if (NamedPaperItem* exact = services.FindUserDefinedPaper(PaperName(composed))) return exact;
    NamedPaperItemList papers(manager, settings, true);
    papers.ReinitializeFromSettings();
    NamedPaperItem const* same = Find(papers, composed);
    return same == nullptr ? nullptr : services.FindUserDefinedPaper(same->GetName());
  };
  auto userPaper = [&](std::string const& name) {
    NamedPaperItem* paper = findUserPaper(name);
    if (paper == nullptr) WrongUse("the user has no paper '" + ShownText(name) + "'");
    return paper;
  };
  switch (request.operation) {
    case Operation::List: services.GetNamedPaperItemList(); break;
    case Operation::Add: {
      if (NamedPaperItem const* known = findUserPaper(request.names[0]))
        WrongUse("the user has a paper '" + ShownText(Text(NamedPaperKeyword(known->GetName()))) + "' already");
      std::unique_ptr<NamedPaperItem> scratch = services.CreateTemporaryNamedPaperItem(SelectedNamedPaperItems());
      SetIntoEntry(settings, scratch->GetFeatureIdWithContext(), values);
      scratch->SetNameInSettings(PaperName(ComposedName(request.names[0])));
      services.AddNamedPaper(std::move(scratch));
      break;
    }
    case Operation::Edit: {
      NamedPaperItem* paper = userPaper(request.names[0]);
      ValueId const name = paper->GetName();
      SelectedNamedPaperItems selection;
      selection.AddSelectedItem(paper);
      std::unique_ptr<NamedPaperItem> scratch = services.CreateTemporaryNamedPaperItem(selection);
      SetIntoEntry(settings, scratch->GetFeatureIdWithContext(), values);
      services.EditAndCreateNamedPaper(selection, name, std::move(scratch));
      break;
    }
    case Operation::Delete: {
      SelectedNamedPaperItems selection;
      for (std::string const& name : request.names) selection.AddSelectedItem(userPaper(name));
      services.DeleteItems(selection);
      break;
    }
    case Operation::CopyToUser: {
      NamedPaperItemList printerPapers(manager, settings, false);
      printerPapers.ReinitializeFromSettings();
      SelectedNamedPaperItems selection;
      for (std::string const& name : request.names) {
        NamedPaperItem* paper = Find(printerPapers, ComposedName(name));
        if (paper == nullptr) WrongUse("the printer has no paper '" + ShownText(name) + "'");
        selection.AddSelectedItem(paper);
      }
      services.CopyPrinterPapersToUserList(selection);
      break;
    }
    case Operation::Use: {
      NamedPaperItem* paper = Find(services.GetNamedPaperItemList(), ComposedName(request.names[0]));
      if (paper == nullptr) WrongUse("the current list has no paper '" + ShownText(request.names[0]) + "'");
      FeatureIdWithContext target;
      if (request.target == "cover-front") target = PathOf(kCoverFront);
      if (request.target == "cover-back") target = PathOf(kCoverBack);
      if (request.target == "insert")
        target.PushFeature(Feature(kInsertSheet), ListOfValuesItemId(settings.GetListValueCount(PathOf(kInsertSheet))));
      services.UseInJob(*paper, target);
      break;
    }
    case Operation::Refresh: services.RefreshPrinterPapers(); break;
  }
  Deliver(manager);
  services.ReinitializeFromSettings();
  if (request.ok) manager.ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_UI_MAIN_OK)));
  std::ostringstream listing;
  WriteList(services.GetNamedPaperItemList(), listing);
  if (!request.saveState.empty()) SaveModelState(manager, request.saveState);
  out << listing.str();
  // The papers were usable without the damaged files; the user learns which file and why.
  auto warn = [&err](char const* whose, CXString const& path, CXString const& fault, char const* remedy) {
    if (fault.IsEmpty()) return;
    std::string const file = tlm::platform::MapPath(std::u16string_view(path, path.GetLength())).string();
    err << "tlmhost model papers: the " << whose << " stock file " << ShownText(file) << " cannot be read ("
        << ShownText(Text(fault)) << "); its papers are not listed, and " << remedy << "\n";
  };
  warn("user's", services.GetUserStockPath(), services.GetUserStockFault(), "OK after a change writes them anew");
  warn("printer's", services.GetPrinterStockPath(), services.GetPrinterStockFault(), "refresh fetches them anew");
  return 0;
}

}  // namespace

int RunModelPapers(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model papers", err, [&]() -> int {
    Request const request = Parse(args);
    return AsModelFailures([&] { return Run(request, out, err); });
  });
}

}  // namespace tlm::host

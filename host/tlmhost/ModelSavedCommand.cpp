// tlmhost model saved: the saved settings of a printer's data model driven through the UI's
// events as the driver's dialogs send them (save, load, share, unshare, delete, rename, the
// defaults kept on OK, Default All), with the calling application given, and the named, shared
// and stored default settings listed with the active defaults.
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "DataModelManager.h"
#include "EventNotification.h"
#include "EventWithFeatureNotification.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IDefaultSettings.h"
#include "ModelFailures.h"
#include "ModelStateFile.h"
#include "OptionFeatureRef.h"
#include "PrinterModel.h"
#include "SavedSettingsMgr.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "TsvCell.h"
#include "ValueId.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace tlm::host {
namespace {

using namespace DataModelIds;

// Parses one saved-settings operation, builds the printer's model with a SavedSettingsMgr among
// its sources, sends the event for that operation and lists the result. Parse settles the word
// counts and names first, so wrong use is mostly refused before a model exists. SavedSettingsRun
// then carries the request through Build, Apply and List, which share borrowed pointers to the
// model's manager and its SavedSettingsMgr. Apply looks names up through Holder before it sends
// anything, and the state file is written only after the listing has succeeded. The calling
// program's name stays in force around all of this.
constexpr char kUsage[] =
    "model saved list PRINTER [--app NAME] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model saved save|load|share|unshare|delete PRINTER NAME [--app NAME] [--from-state FILE] "
    "[--save-state FILE]\n"
    "       tlmhost model saved rename PRINTER OLD NEW [--app NAME] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model saved defaults PRINTER user|admin|app [--app NAME] [--from-state FILE] [--save-state FILE]\n"
    "       tlmhost model saved default-all PRINTER [--app NAME] [--from-state FILE] [--save-state FILE]";

// The first three are features that events and listings address; the last two are values within
// the personal and shared lists that List treats apart from named settings.
constexpr LONG kPersonal = 220, kShared = 565, kShareCommands = 2232, kDefaultSettings = 7280,
               kApplicationSettings = 7283;
// Indexed by the number GetDefaultsContext returns, so the order must match that numbering.
constexpr char const* kContexts[] = {"administrator", "user", "application", "explorer-application"};
// Indexed by GetStoredDefaults as a pair of bits: 1 is administrator, 2 is user, and 3 is both.
constexpr char const* kStored[] = {"none", "administrator", "user", "administrator,user"};

enum class Operation { List, Save, Load, Share, Unshare, Delete, Rename, Defaults, DefaultAll };

struct Request {
  Operation operation = Operation::List;
  std::string printer;
  std::vector<std::string> names;
  std::string defaults;
  // Absent means that --app was not given; an empty name is refused in Parse and does not reach
  // this field.
  std::optional<std::u16string> app;
  std::string fromState;
  std::string saveState;
};

// Being noreturn lets Holder and Build end in this call without returning a value.
[[noreturn]] void WrongUse(std::string const& problem = {}) { throw SpoolerUsage{kUsage, problem}; }

FeatureIdWithContext Path(LONG feature) {
  return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(feature)));
}

Request Parse(Args const& args) {
  Request request;
  Options const options(args, 0, {"--app", "--from-state", "--save-state"}, kUsage);
  std::vector<std::string> const& words = options.positional;
  if (words.size() < 2) WrongUse();
  std::string const what = words[0];
  request.printer = words[1];
  // Counts the operation and PRINTER too: rename needs 4 words, and the message below subtracts 2
  // to ask for 2 names.
  std::size_t needed = 2;
  if (what == "list") {
    request.operation = Operation::List;
  } else if (what == "save" || what == "load" || what == "share" || what == "unshare" || what == "delete") {
    request.operation = what == "save"      ? Operation::Save
                        : what == "load"    ? Operation::Load
                        : what == "share"   ? Operation::Share
                        : what == "unshare" ? Operation::Unshare
                                            : Operation::Delete;
    needed = 3;
  } else if (what == "rename") {
    request.operation = Operation::Rename;
    needed = 4;
  } else if (what == "defaults") {
    request.operation = Operation::Defaults;
    // Checked here, ahead of the general count, so that the message can name the three accepted
    // words.
    if (words.size() != 3 || (words[2] != "user" && words[2] != "admin" && words[2] != "app"))
      WrongUse("defaults takes user, admin or app");
    request.defaults = words[2];
    needed = 3;
  } else if (what == "default-all") {
    request.operation = Operation::DefaultAll;
  } else {
    WrongUse("unknown operation '" + ShownText(what) + "'");
  }
  if (words.size() != needed) WrongUse(what + " takes " + std::to_string(needed - 2) + " name(s) after PRINTER");
  // The word after PRINTER is a name for the other operations, but for defaults it was already
  // stored as the kind.
  if (request.operation != Operation::Defaults)
    for (std::size_t i = 2; i < words.size(); ++i) {
      if (words[i].empty()) WrongUse("a setting's NAME must not be empty");
      request.names.push_back(words[i]);
    }
  if (options.Has("--app")) {
    std::u16string const name = U16(options.Value("--app"));
    if (name.empty()) WrongUse("--app takes a program's file name (no folder, no control character)");
    request.app = name;
  }
  request.fromState = options.Value("--from-state");
  request.saveState = options.Value("--save-state");
  // An empty FILE must be refused here, because Run takes an empty saveState to mean that no state
  // is to be saved.
  if ((options.Has("--from-state") && request.fromState.empty()) ||
      (options.Has("--save-state") && request.saveState.empty()))
    WrongUse("a state FILE must not be empty");
  return request;
}

/// The program the process answers to as the calling application, for the life of the object.
class ScopedProgramName {
 public:
  explicit ScopedProgramName(std::optional<std::u16string> const& name) : m_set(name.has_value()) {
    // If the name is refused, the constructor throws and the destructor does not run, so nothing
    // is reset.
    if (m_set && !tlm::platform::SetProgramFileName(name->c_str()))
      WrongUse("--app takes a program's file name (no folder, no control character)");
  }
  // A copy would reset the program name when it went out of scope, while the original still relied
  // on it.
  ScopedProgramName(ScopedProgramName const&) = delete;
  ScopedProgramName& operator=(ScopedProgramName const&) = delete;
  ~ScopedProgramName() {
    if (m_set) tlm::platform::SetProgramFileName(u"");
  }

 private:
  bool m_set;
};

// Serves one request. It keeps a reference to the request, which must outlive it, and its two
// pointers are valid only while Run's local model exists.
class SavedSettingsRun {
 public:
  SavedSettingsRun(Request const& request) : m_request(request) {}

  int Run(std::ostream& out) {
    // Declared before the model, so it is destroyed after it: the name holds while the model is
    // built, used and torn down.
    ScopedProgramName program(m_request.app);
    SavedSettingsMgr* saved = nullptr;
    CXString const application = m_request.app ? CXString(m_request.app->c_str()) : CXString();
    PrinterModel model = Build(saved, application);
    m_manager = model.manager.get();
    m_saved = saved;
    Apply();
    // The listing is buffered so that a failure while listing or saving the state leaves the
    // output empty.
    std::ostringstream listing;
    List(listing);
    if (!m_request.saveState.empty()) SaveModelState(*m_manager, m_request.saveState);
    out << listing.str();
    return 0;
  }

 private:
  PrinterModel Build(SavedSettingsMgr*& saved, CXString const& application) {
    try {
      return BuildFeaturePrinterModel(m_request.printer, m_request.fromState, [&](void* printer) {
        auto manager = std::make_unique<SavedSettingsMgr>(application, printer, 1, false);
        // Taken before ownership moves into the model; the object stays at the same address, so
        // the pointer remains good as long as the model keeps it.
        saved = manager.get();
        return std::unique_ptr<DataSource>(std::move(manager));
      });
    } catch (SpoolerFailure const& failure) {
      // Only an unknown printer name becomes a usage error; other failures pass on unchanged.
      if (failure.error != ERROR_INVALID_PRINTER_NAME) throw;
      WrongUse("no printer '" + ShownText(m_request.printer) + "' is installed; `tlmhost printer list` lists them");
    }
  }

  // What parameter points to depends on the event: a CXString for names, a tagValueEnum for load,
  // and null for the application defaults. The caller keeps it alive during the call.
  void Send(EventEnum event, LONG feature, void* parameter) {
    m_manager->ProcessEvent(EventWithFeatureNotification(EventId(event), Path(feature), parameter));
    for (int i = 0; i < 3; ++i) m_manager->NotifyObservers();
  }
  void Send(EventEnum event) {
    m_manager->ProcessEvent(EventNotification(EventId(event)));
    for (int i = 0; i < 3; ++i) m_manager->NotifyObservers();
  }

  /// The feature whose settings hold `name`: the user's own first, else the printer's shared ones.
  /// The stores name their values without regard to case, so a name that matches no setting
  /// exactly is looked for in other case; the name as stored is then the one used.
  LONG Holder(std::string& name) {
    CXString const wanted = Wide(name);
    // Exact spelling in either store beats other case in both. With a personal "Draft" and a
    // shared "draft", asking for "draft" finds the shared one, though personal is searched first
    // within each pass.
    for (bool exact : {true, false})
      for (LONG feature : {kPersonal, kShared})
        for (auto const& [value, stored] : m_saved->GetValueNames(static_cast<tagFeatureEnum>(feature))) {
          bool const same = exact ? stored == wanted : !stored.IsEmpty() && stored.CompareNoCase(wanted) == 0;
          // The store may know a name that the capabilities do not offer at present; such a name
          // is passed over and the search goes on.
          if (!same || !Offers(feature, value)) continue;
          // Writes the stored spelling back through the reference, so the caller's event carries
          // that and not what was typed.
          name = Text(stored);
          return feature;
        }
    WrongUse("there is no saved setting '" + ShownText(name) + "'");
  }
  bool Offers(LONG feature, ValueId const& value) {
    std::vector<ValueId> values;
    m_manager->GetCapabilitiesIntegrator().GetSupportedValues(Path(feature), values);
    for (ValueId const& offered : values)
      if (offered == value) return true;
    return false;
  }

  void Apply() {
    // A copy, since Holder may overwrite the first name and the request is const.
    std::vector<std::string> given = m_request.names;
    // The setting named first, as its store spells it; found before anything is sent.
    LONG const holder = m_request.operation == Operation::Load || m_request.operation == Operation::Share ||
                                m_request.operation == Operation::Unshare || m_request.operation == Operation::Delete ||
                                m_request.operation == Operation::Rename
                            ? Holder(given[0])
                            : kPersonal;
    // Events get the addresses of these strings, so the vector is filled completely before any is
    // sent and lives until Apply ends.
    std::vector<CXString> names;
    for (std::string const& name : given) names.push_back(Wide(name));
    switch (m_request.operation) {
      case Operation::List: break;
      // No lookup comes first: the name goes out as typed, and it need not exist yet.
      case Operation::Save: Send(EVENT_DRIVER_UI_ADD, kPersonal, &names[0]); break;
      case Operation::Load: {
        LONG const feature = holder;
        tagValueEnum value =
            ValueId::GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(feature)), names[0]).GetValueEnum();
        // The dialog's list selects the setting before it is loaded.
        m_manager->GetOptionFeature(Path(feature)).SetValue(ValueId(value), true, false);
        // Load passes the value's number, where the other operations on a setting pass its name.
        Send(EVENT_DRIVER_UI_LOAD, feature, &value);
        // A failed load is reported through this text and not by an exception, so it must be read
        // after the event.
        if (!m_saved->GetLoadFault().IsEmpty())
          throw SpoolerFailure{"nothing was loaded: the " + std::string(feature == kPersonal ? "personal" : "shared") +
                                   " setting '" + ShownText(given[0]) + "': " + Text(m_saved->GetLoadFault()),
                               0};
        break;
      }
      case Operation::Share:
        // Holder has confirmed the name and its spelling, but share and unshare go to the command
        // feature, not to the list holding the setting.
        Send(EVENT_SHARE_SAVED_SETTING, kShareCommands, &names[0]);
        break;
      case Operation::Unshare:
        Send(EVENT_UNSHARE_SAVED_SETTING, kShareCommands, &names[0]);
        break;
      // Goes to whichever list Holder found the name in, so a shared setting is removed from the
      // shared list.
      case Operation::Delete: Send(EVENT_DRIVER_UI_REMOVE, holder, &names[0]); break;
      case Operation::Rename: {
        // The clash check covers this list alone and skips the setting itself, so a change of case
        // such as Draft to DRAFT is allowed.
        LONG const feature = holder;
        // Another setting of the new name, in any case, would be stored over.
        for (auto const& [value, stored] : m_saved->GetValueNames(static_cast<tagFeatureEnum>(feature)))
          if (!stored.IsEmpty() && stored.CompareNoCase(names[1]) == 0 && stored.CompareNoCase(names[0]) != 0 &&
              Offers(feature, value))
            WrongUse("there is a saved setting '" + ShownText(Text(stored)) + "' already");
        tagValueEnum value =
            ValueId::GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(feature)), names[0]).GetValueEnum();
        // The dialog's list selects the setting before it is renamed.
        m_manager->GetOptionFeature(Path(feature)).SetValue(ValueId(value), true, false);
        // Carries only the new name; the selection made just before tells which setting is meant.
        Send(EVENT_DRIVER_UI_MODIFY, feature, &names[1]);
        break;
      }
      case Operation::Defaults:
        if (m_request.defaults == "app") {
          // Application defaults have an event of their own and need no context set first.
          Send(EVENT_SAVE_AS_APPLICATION_SETTINGS, kPersonal, nullptr);
        } else {
          // OK in the context whose defaults are kept, as the printing preferences or defaults dialog.
          m_saved->SetDefaultsContext(m_request.defaults == "admin" ? SavedSettingsMgr::kAdministrator
                                                                     : SavedSettingsMgr::kUser);
          // The context must be set before this event, which carries no word of whose defaults to
          // keep.
          Send(EVENT_DRIVER_UI_MAIN_OK);
        }
        break;
      case Operation::DefaultAll: Send(EVENT_DRIVER_UI_DEFAULT_ALL); break;
    }
  }

  /// context, then a line per personal and shared setting (selected or "-"), the stored
  /// defaults and the active default set.
  void List(std::ostream& out) {
    int const context = m_saved->GetDefaultsContext();
    // The range check keeps a number outside 0 to 3 from indexing past the table; it prints as
    // "?".
    out << "context\t" << (context >= 0 && context <= 3 ? kContexts[context] : "?") << '\n';
    for (LONG feature : {kPersonal, kShared}) {
      std::vector<ValueId> values;
      m_manager->GetCapabilitiesIntegrator().GetSupportedValues(Path(feature), values);
      ValueId const selected = m_manager->GetOptionFeature(Path(feature)).GetValue();
      for (ValueId const& value : values) {
        std::string name;
        // This value appears among the supported ones but is no saved setting, so it gets no line.
        if (value.GetValueEnum() == kDefaultSettings) continue;
        // This one has no stored name to look up, so a fixed label stands in.
        if (value.GetValueEnum() == kApplicationSettings) {
          name = "(application defaults)";
        } else {
          name = TsvCell(m_saved->GetSettingName(value, static_cast<tagFeatureEnum>(feature)));
        }
        out << (feature == kPersonal ? "personal" : "shared") << '\t' << name << '\t'
            << (value == selected ? "selected" : "-") << '\n';
      }
    }
    int const stored = m_saved->GetStoredDefaults();
    out << "stored-defaults\t" << (stored >= 0 && stored <= 3 ? kStored[stored] : "?") << '\n';
    out << "active-defaults\t"
        << (m_manager->GetAdvancedDefaultSettingsInterface().GetActiveDefaults() == DEFAULT_SETTINGS_OVERRIDDEN
                ? "overridden"
                : "standard")
        << '\n';
  }

  Request const& m_request;
  DataModelManager* m_manager = nullptr;
  SavedSettingsMgr* m_saved = nullptr;
};

}  // namespace

// Parse runs outside AsModelFailures, which wraps just the model's work. The request is a local
// that outlives the run referring to it.
int RunModelSaved(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model saved", err, [&]() -> int {
    Request const request = Parse(args);
    return AsModelFailures([&] { return SavedSettingsRun(request).Run(out); });
  });
}

}  // namespace tlm::host

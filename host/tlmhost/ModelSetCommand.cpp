// tlmhost model set and model states: build a printer's data model as model settings does, then
// apply one user change and list the settings it changed (with --trace, each step of the
// constraints), undoing a change that the constraints did not let stand or could not settle, or
// list the interpreted states that the constraints give the settings.
#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ModelFailures.h"
#include "ModelGiveUps.h"
#include "ConstraintNames.h"
#include "AttributeValue.h"
#include "Command.h"
#include "ConstraintEngine.h"
#include "ConstraintEngineHost.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintEngineMkIIHost.h"
#include "ConstraintMkII.h"
#include "DataModelManager.h"
#include "FeatureId.h"
#include "SettingsInstanceId.h"
#include "ObserverRef.h"
#include "NotificationBundleIterator.h"
#include "NotificationBundle.h"
#include "IObserver.h"
#include "FeatureChangeId.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "IStateInfoManager.h"
#include "InterpretedState.h"
#include "ListOfAttributes.h"
#include "ListOfValuesSettingsReference.h"
#include "ModelAssignment.h"
#include "ModelStateFile.h"
#include "OptionFeatureRef.h"
#include "RunLimitReport.h"
#include "TransactionRef.h"
#include "UserValueOverride.h"
#include "OptionValue.h"
#include "PrinterModel.h"
#include "SavedStateSecrets.h"
#include "Settings.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "StateInfoManager.h"
#include "TalmoException.h"
#include "TsvCell.h"
#include "ValSet.h"
#include "ValueId.h"
#include "XMutex.h"
#include "BooleanFeatureRef.h"
#include "CapabilitiesManager.h"
#include "IntegerFeatureRef.h"
#include "StringFeatureRef.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kSetUsage[] = "model set PRINTER PATH=VALUE... [--trace] [--from-state FILE] [--save-state FILE]";
constexpr char kStatesUsage[] = "model states PRINTER [PATH] [--from-state FILE]";

/// The listing of the settings as lines keyed by their path.
std::map<std::string, std::string> Listing(PrinterModel const& model) {
  std::ostringstream out;
  ListSettings(*model.loader, model.manager->GetCurrentSettingsRef(), out);
  std::map<std::string, std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines[line.substr(0, line.find('\t'))] = line;
  return lines;
}

/// Writes a MkII step: priority, step, the constraint as `names` names it, path and value where
/// they apply.
void WriteStep(std::ostream& out, ConstraintNames const& names, ConstraintEngineMkIIHost::TraceStep const& step) {
  out << "trace\t" << step.priority << '\t' << step.what;
  if (step.constraintId != 0) out << '\t' << names.Name(step.constraintId, false);
  if (step.feature) {
    out << '\t' << PathText(*step.feature);
    if (std::string(step.what) == "set") out << '\t' << ValueText(*step.feature, step.value);
  }
  out << '\n';
}

/// Writes a value the first-generation engine's host changed: "first-generation set" (or
/// "unspecify"), path and value, at the priority the host runs at; secrets come as "(hidden)". A
/// refused examination is "first-generation limit", the constraint and the setting it was for.
void WriteStep(std::ostream& out, ConstraintEngineHost::TraceStep const& step) {
  std::string const what = step.what;
  out << "trace\t" << ConstraintEngineHost::kConstraintsPriority << "\tfirst-generation " << what << '\t';
  if (what == "limit") out << ConstraintName(step.constraint, true) << '\t';
  out << PathText(*step.feature);
  if (what == "set") out << '\t' << TsvCell(step.value);
  out << '\n';
}

ConstraintEngineHost* FirstGenerationHostOf(DataModelManager& model) {
  auto* engine = dynamic_cast<ConstraintEngine*>(&model.GetConstraintsIntegrator());
  return engine ? dynamic_cast<ConstraintEngineHost*>(engine->GetConstraintEngineHost()) : nullptr;
}

ConstraintEngineMkIIHost* HostOf(DataModelManager& model) {
  ConstraintEngineMkII* engine = model.GetConstraintEngineMkII();
  return engine ? static_cast<ConstraintEngineMkIIHost*>(&engine->GetHost()) : nullptr;
}

/// Follows both engines' hosts through one change: keeps the trace when asked for, and notes
/// which engine first changed each setting (for the MkII engine, which constraint), so that a
/// message can say what took a user's value away.
class ChangeSteps {
 public:
  ChangeSteps(DataModelManager& model, ConstraintNames const& names, bool trace)
      : m_host(HostOf(model)), m_firstGeneration(FirstGenerationHostOf(model)), m_names(names), m_traced(trace) {
    if (m_host) m_host->SetTraceSink([this](ConstraintEngineMkIIHost::TraceStep const& step) { Take(step); });
    if (m_firstGeneration)
      m_firstGeneration->SetTraceSink([this](ConstraintEngineHost::TraceStep const& step) { Take(step); });
  }
  ChangeSteps(ChangeSteps const&) = delete;
  ChangeSteps& operator=(ChangeSteps const&) = delete;
  ~ChangeSteps() { Stop(); }

  /// Follows no more steps: what comes after the change (its undoing) is not part of it.
  void Stop() {
    if (m_host) m_host->SetTraceSink({});
    if (m_firstGeneration) m_firstGeneration->SetTraceSink({});
    m_host = nullptr;
    m_firstGeneration = nullptr;
  }

  std::string Trace() const { return m_trace.str(); }

  /// The engine that first changed the setting: the MkII constraint's id, or 0 with
  /// `firstGeneration` true for the first-generation engine; 0 and false when neither did.
  std::uint32_t ChangedBy(FeatureIdWithContext const& setting, bool& firstGeneration) const {
    auto const found = m_changedBy.find(PathText(setting));
    firstGeneration = found != m_changedBy.end() && found->second.firstGeneration;
    return found == m_changedBy.end() ? 0 : found->second.constraint;
  }

 private:
  struct Change {
    std::uint32_t constraint;
    bool firstGeneration;
  };

  void Take(ConstraintEngineMkIIHost::TraceStep const& step) {
    if (m_traced) WriteStep(m_trace, m_names, step);
    std::string const what = step.what;
    if (step.feature && step.constraintId != 0 && (what == "set" || what == "unspecify"))
      m_changedBy.emplace(PathText(*step.feature), Change{step.constraintId, false});
  }
  void Take(ConstraintEngineHost::TraceStep const& step) {
    if (m_traced) WriteStep(m_trace, step);
    std::string const what = step.what;
    if (step.feature && (what == "set" || what == "unspecify"))
      m_changedBy.emplace(PathText(*step.feature), Change{0, true});
  }

  ConstraintEngineMkIIHost* m_host;
  ConstraintEngineHost* m_firstGeneration;
  ConstraintNames const& m_names;
  bool m_traced;
  std::ostringstream m_trace;
  std::map<std::string, Change> m_changedBy;
};

/// Notes, for each setting the change assigns, which of the data model's observers first changed
/// it while its notifications were being delivered (the media handler, say), so that a message can
/// say what took a user's value away when no constraint did. Registered at priority 0, it hears of
/// each change as it is made.
class DataModelChangers : public IObserver {
 public:
  DataModelChangers(DataModelManager& model, std::vector<Assignment> const& assignments) : m_model(model) {
    for (Assignment const& assignment : assignments) {
      m_paths.push_back(assignment.path);
      m_model.RegisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), assignment.path,
                               FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), 0);
    }
  }
  DataModelChangers(DataModelChangers const&) = delete;
  DataModelChangers& operator=(DataModelChangers const&) = delete;
  ~DataModelChangers() override { Stop(); }

  /// Notes no more: what comes after the change (its undoing) is not part of it.
  void Stop() {
    for (FeatureIdWithContext const& path : m_paths)
      m_model.UnregisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), path,
                                 FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), 0);
    m_paths.clear();
  }

  void ProcessNotification(INotification const& notification, unsigned int) override {
    if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
      for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) Take(it.GetNext());
      return;
    }
    Take(notification);
  }

  /// The observer that first changed the setting, by its class name ("MediaHandler"); empty when
  /// none did (the change's own assignment, or a constraint, outside any delivery).
  std::string ChangedBy(FeatureIdWithContext const& setting) const {
    auto const found = m_changedBy.find(PathText(setting));
    return found == m_changedBy.end() ? std::string() : found->second;
  }

 private:
  void Take(INotification const& notification) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&notification);
    if (!change || change->GetSettingIdWithContext().GetPathKind() != AttributeId::AIE_FEATUREID) return;
    SharedPtr<ObserverRef> const serving = m_model.GetFeatureChangeObserverManagerRef().GetObserverInDelivery();
    if (!serving.Get()) return;
    std::string name = Text(serving->GetObserverName());
    // The class names run from the interface to the class: the last is the observer's own.
    if (std::size_t const blank = name.rfind(' '); blank != std::string::npos) name = name.substr(blank + 1);
    if (name.empty()) return;
    m_changedBy.emplace(PathText(static_cast<FeatureIdWithContext const&>(change->GetSettingIdWithContext())),
                        ShownText(name));
  }

  DataModelManager& m_model;
  std::vector<FeatureIdWithContext> m_paths;
  std::map<std::string, std::string> m_changedBy;
};

struct SetRequest {
  std::string printer;
  std::vector<std::pair<std::string, std::string>> assignments;
  bool trace = false;
  std::string saveState;
  std::string fromState;
};

SetRequest ParseSet(Args const& args) {
  Args rest;
  SetRequest request;
  for (std::string const& arg : args) {
    if (arg == "--trace" && !request.trace)
      request.trace = true;
    else
      rest.push_back(arg);
  }
  Options options(rest, 0, {"--save-state", "--from-state"}, kSetUsage);
  if (options.positional.size() < 2) throw SpoolerUsage{kSetUsage};
  request.printer = options.positional[0];
  for (std::size_t i = 1; i < options.positional.size(); ++i) {
    std::string const& item = options.positional[i];
    std::size_t const equals = item.find('=');
    if (equals == std::string::npos || equals == 0) throw SpoolerUsage{kSetUsage, "'" + item + "' is not PATH=VALUE"};
    request.assignments.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
  request.saveState = options.Value("--save-state");
  request.fromState = options.Value("--from-state");
  if ((options.Has("--save-state") && request.saveState.empty()) ||
      (options.Has("--from-state") && request.fromState.empty()))
    throw SpoolerUsage{kSetUsage, "a state FILE must not be empty"};
  return request;
}

/// The exit status of a change that did not stand because a value of the user's did not (a
/// change after which the data model gave up on something exits kGaveUp).
constexpr int kValueDidNotStand = 3;

/// A value as the change set it, read back before the constraints ran.
struct UserValue {
  FeatureIdWithContext path;
  SharedPtr<AttributeValue> value;
};

/// Applies the assignments as one user change, recorded as one transaction that can be undone;
/// the values as set, before the constraints run at the end of the mass change.
std::vector<UserValue> ApplyChange(DataModelManager& model, std::vector<Assignment> const& assignments) {
  model.RecordTransactions();
  std::unique_ptr<TransactionRef> const change = model.GetOpenGroupTransactionRef();
  std::vector<UserValue> values;
  model.BeginMassSet();
  try {
    for (Assignment const& assignment : assignments) Apply(model, assignment);
    for (Assignment const& assignment : assignments) {
      int state = 0;
      values.push_back({assignment.path, SharedPtr<AttributeValue>(model.GetCurrentSettingsRef()
                                                                        .GetAttributeValueCopy(assignment.path, state)
                                                                        .release())});
    }
  } catch (...) {
    model.EndMassSet();
    change->Close(true);
    throw;
  }
  model.EndMassSet();
  // The group folds into one transaction, what the constraints changed included: an undo then
  // takes back every assignment, not only the last.
  change->Close(true);
  return values;
}

/// The values the assigned settings held before a change. An undo takes back what the change's
/// transaction recorded, and the data model records no status feature (the device's connection)
/// in a transaction: the undo of a refused change puts these back itself, so that none of the
/// change's values stays.
class ValuesBefore {
 public:
  ValuesBefore(DataModelManager& model, std::vector<Assignment> const& assignments) {
    for (Assignment const& assignment : assignments) {
      int state = 0;
      std::unique_ptr<AttributeValue> value =
          model.GetCurrentSettingsRef().GetAttributeValueCopy(assignment.path, state);
      m_values.push_back({assignment.path, SharedPtr<AttributeValue>(value.release())});
    }
  }

  /// Sets back each assigned setting that the undo left with the change's value, as one mass
  /// change outside the undo's record.
  void Restore(DataModelManager& model) const {
    Settings& settings = model.GetCurrentSettingsRef();
    std::vector<UserValue const*> changed;
    for (UserValue const& before : m_values) {
      int state = 0;
      std::unique_ptr<AttributeValue> const now = settings.GetAttributeValueCopy(before.path, state);
      bool const held = before.value.Get() ? UserValueOverride{before.path, before.value, 0}.IsHeldBy(now.get())
                                           : !now || !now->IsSpecified();
      if (!held) changed.push_back(&before);
    }
    if (changed.empty()) return;
    model.BeginMassSet();
    try {
      for (UserValue const* before : changed) {
        if (before->value.Get())
          settings.SetAttributeValue(before->path, before->value.Get()->Clone());
        else
          settings.SetIsSpecified(before->path, false);
      }
    } catch (...) {
      model.EndMassSet();
      throw;
    }
    model.EndMassSet();
  }

 private:
  std::vector<UserValue> m_values;
};

/// What became of one user change: the values of the user's that the settings do not hold after
/// it, each with what changed it, and the constraints the engines refused a further run. Both
/// engines collect since last cleared, so the reports are cleared before the change.
class ChangeReports {
 public:
  explicit ChangeReports(DataModelManager& model)
      : m_firstGeneration(dynamic_cast<ConstraintEngine*>(&model.GetConstraintsIntegrator())),
        m_mkII(model.GetConstraintEngineMkII() ? &model.GetConstraintEngineMkII()->GetHost() : nullptr),
        m_gaveUp(model) {}

  /// Forgets what the model's population and a state's import left.
  void Clear() {
    if (m_firstGeneration) m_firstGeneration->ClearUserValueOverrides();
    if (m_mkII) m_mkII->ClearUserValueOverrides();
    m_gaveUp.Clear();
  }

  /// Read after the change, before it is undone, while the settings hold what the engines made.
  /// A value is named with the constraint the engines noted for it, else with the one that the
  /// steps show changing it first: a value the setting held already is no change to the engines.
  void Read(DataModelManager& model, ConstraintNames const& names, ChangeSteps const& steps,
            DataModelChangers const& changers, std::vector<UserValue> const& values) {
    std::vector<std::pair<UserValueOverride, bool>> noted;
    if (m_mkII)
      for (UserValueOverride const& entry : m_mkII->GetUserValueOverrides()) noted.emplace_back(entry, false);
    if (m_firstGeneration)
      for (UserValueOverride const& entry : m_firstGeneration->GetUserValueOverrides()) noted.emplace_back(entry, true);
    for (UserValue const& user : values) {
      std::unique_ptr<AttributeValue> const now = CurrentValue(model, user.path);
      if (UserValueOverride{user.path, user.value, 0}.IsHeldBy(now.get())) continue;
      auto const found = std::find_if(noted.begin(), noted.end(),
                                      [&](auto const& entry) { return entry.first.setting.IsEqual(user.path); });
      std::string by;
      if (found != noted.end()) {
        by = names.Name(found->first.constraint, found->second);
      } else {
        bool firstGeneration = false;
        std::uint32_t const constraint = steps.ChangedBy(user.path, firstGeneration);
        std::string const observer = changers.ChangedBy(user.path);
        by = constraint != 0       ? names.Name(constraint, false)
             : firstGeneration   ? std::string("the first-generation engine")
             : !observer.empty() ? "the data model's " + observer
                                 : std::string("the data model");
      }
      m_overridden.push_back(Line(user.path, user.value.Get(), now.get(), by));
    }
    m_gaveUp.Read([&names](std::uint32_t constraint, bool firstGeneration) {
      return names.Name(constraint, firstGeneration);
    });
  }

  bool Stands() const { return m_overridden.empty() && !m_gaveUp.Any(); }
  int ExitCode() const { return m_gaveUp.Any() ? kGaveUp : kValueDidNotStand; }

  /// The messages: each value that did not stand, then what the data model gave up on, then whether
  /// the undo brought every setting back (constraints that do not settle may move them again).
  void Write(std::ostream& err, bool restored) const {
    for (std::string const& line : m_overridden) err << "tlmhost model set: " << line << '\n';
    m_gaveUp.Write(err, "model set");
    err << (restored ? "tlmhost model set: the change was undone; the settings are as they were\n"
                     : "tlmhost model set: the change was undone, but the constraints moved the settings listed "
                       "again; no state was saved\n");
  }

 private:
  static std::unique_ptr<AttributeValue> CurrentValue(DataModelManager& model, FeatureIdWithContext const& path) {
    int state = 0;
    return model.GetCurrentSettingsRef().GetAttributeValueCopy(path, state);
  }

  /// "PATH=VALUE did not stand: CONSTRAINT set it to VALUE".
  static std::string Line(FeatureIdWithContext const& path, AttributeValue const* user, AttributeValue const* now,
                          std::string const& by) {
    std::string const given = now && now->IsSpecified() ? "set it to " + ShownText(ValueText(path, now))
                                                        : std::string("left it without a value");
    return PathText(path) + "=" + ShownText(ValueText(path, user)) + " did not stand: " + by + " " + given;
  }

  ConstraintEngine* m_firstGeneration;
  IConstraintEngineMkIIHost* m_mkII;
  ModelGiveUps m_gaveUp;
  std::vector<std::string> m_overridden;
};

/// Holds the named mutex of a state file that a change reads and writes back in place, from
/// before it is read until it is written: two such changes at once run one after the other, and
/// neither is lost. A change between two files takes no lock.
class InPlaceStateLock {
 public:
  explicit InPlaceStateLock(SetRequest const& request) {
    if (request.fromState.empty() || request.saveState.empty()) return;
    std::error_code error;
    std::filesystem::path const from = std::filesystem::weakly_canonical(request.fromState, error);
    if (error) return;  // the read refuses the file with its own message
    std::filesystem::path const to = std::filesystem::weakly_canonical(request.saveState, error);
    if (error || from != to) return;
    m_mutex = std::make_unique<XMutex>(CXString(tlm::platform::Utf8ToUtf16("tlmhost model state " + from.string()).c_str()));
    DWORD const waited = m_mutex->Wait(INFINITE);
    // An abandoning holder was killed before it wrote: the file is whole either way.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
      throw SpoolerFailure{"the state file " + request.fromState + " is in use by another change", 0};
  }

 private:
  std::unique_ptr<XMutex> m_mutex;
};

int SetModel(SetRequest const& request, std::ostream& out, std::ostream& err) {
  InPlaceStateLock const lock(request);
  PrinterModel model = BuildConstrainedPrinterModel(request.printer, request.fromState);
  std::vector<Assignment> assignments;
  for (auto const& [path, value] : request.assignments) assignments.push_back({ParsePath(path, kSetUsage), value});
  // Every value is checked against the capabilities of the model as built, before any changes.
  for (Assignment const& assignment : assignments) Check(model.manager->GetCapabilitiesManager(), assignment);
  std::map<std::string, std::string> const before = Listing(model);
  // The output is written only once the change has gone through: a failure prints nothing.
  ConstraintNames const names(*model.manager);
  ChangeSteps steps(*model.manager, names, request.trace);
  ChangeReports reports(*model.manager);
  reports.Clear();
  ValuesBefore const kept(*model.manager, assignments);
  DataModelChangers changers(*model.manager, assignments);
  std::vector<UserValue> const values = ApplyChange(*model.manager, assignments);
  steps.Stop();
  changers.Stop();
  reports.Read(*model.manager, names, steps, changers, values);
  // A change that does not stand is undone whole: none of its values stays, nor anything it set
  // off, and no state is saved.
  if (!reports.Stands()) {
    model.manager->UndoLastTransaction();
    kept.Restore(*model.manager);
  } else if (!request.saveState.empty())
    SaveModelState(*model.manager, request.saveState);
  out << steps.Trace();
  bool restored = true;
  for (auto const& [path, line] : Listing(model)) {
    auto const found = before.find(path);
    if (found != before.end() && found->second == line) continue;
    out << line << '\n';
    restored = false;
  }
  if (reports.Stands()) return 0;
  reports.Write(err, restored);
  return reports.ExitCode();
}

/// The state's columns: disabled, cleared, hidden, information text, CBR text.
std::string StateText(InterpretedState const& state, bool secret) {
  auto flag = [](bool on, char const* name) { return on ? std::string(name) : std::string("-"); };
  auto message = [secret](CXString const& text) { return secret && !text.IsEmpty() ? std::string(kHidden) : TsvCell(text); };
  return flag(state.IsDisabled(), "disabled") + '\t' + flag(state.IsCleared(), "cleared") + '\t' +
         flag(state.IsHidden(), "hidden") + '\t' + message(state.GetInfoBtnMsg()) + '\t' +
         message(state.GetCbrBtnMsg());
}

struct StatesRequest {
  std::string printer;
  std::string path;
  std::string fromState;
};

StatesRequest ParseStates(Args const& args) {
  Options options(args, 0, {"--from-state"}, kStatesUsage);
  if (options.positional.empty() || options.positional.size() > 2) throw SpoolerUsage{kStatesUsage};
  StatesRequest request;
  request.printer = options.positional[0];
  if (options.positional.size() == 2) request.path = options.positional[1];
  request.fromState = options.Value("--from-state");
  if (options.Has("--from-state") && request.fromState.empty())
    throw SpoolerUsage{kStatesUsage, "a state FILE must not be empty"};
  return request;
}

/// The job's features, or the one path asked for.
std::vector<FeatureIdWithContext> PathsOf(PrinterModel const& model, std::string const& path) {
  if (!path.empty()) return {ParsePath(path, kStatesUsage)};
  std::vector<FeatureIdWithContext> paths;
  ListOfAttributes const* root = model.manager->GetCurrentSettingsRef().GetRootList();
  for (std::uint32_t i = 0; root && i < root->GetSize(); ++i) {
    if (auto const* feature = dynamic_cast<FeatureId const*>(&root->GetAttributeByIndex(i).GetAttributeId()))
      paths.emplace_back(*feature);
  }
  std::stable_sort(paths.begin(), paths.end(),
                   [](FeatureIdWithContext const& a, FeatureIdWithContext const& b) { return PathText(a) < PathText(b); });
  return paths;
}

/// One state of both: disabled, cleared or hidden where either says so, the texts of both.
InterpretedState Joined(InterpretedState const& a, InterpretedState const& b) {
  auto join = [](CXString const& first, CXString const& second) {
    if (first.IsEmpty() || first == second) return second.IsEmpty() ? first : second;
    if (second.IsEmpty()) return first;
    return CXString(first + CXString(u" ") + second);
  };
  return InterpretedState(a.IsDisabled() || b.IsDisabled(), a.IsCleared() || b.IsCleared(), a.IsHidden() || b.IsHidden(),
                          join(a.GetInfoBtnMsg(), b.GetInfoBtnMsg()), join(a.GetCbrBtnMsg(), b.GetCbrBtnMsg()),
                          std::min(a.GetMaxConstrainingFeatPriority(), b.GetMaxConstrainingFeatPriority()));
}

/// The states the constraints of both engines give the settings: the data model answers with the
/// MkII engine's state information alone while that engine is in use, though the first-generation
/// engine keeps constraints of its own (debug 71) and leaves their states in its own.
class EngineStates {
 public:
  explicit EngineStates(DataModelManager& model) {
    if (IStateInfoManager* states = model.GetStateInfoManagerPtr()) m_managers.push_back(states);
    auto* engine = dynamic_cast<ConstraintEngine*>(&model.GetConstraintsIntegrator());
    IStateInfoManager* firstGeneration = engine ? engine->GetStateInfoManager().Get() : nullptr;
    if (firstGeneration && engine->GetConstraintCount() > 0 &&
        std::find(m_managers.begin(), m_managers.end(), firstGeneration) == m_managers.end())
      m_managers.push_back(firstGeneration);
  }

  bool Empty() const { return m_managers.empty(); }

  /// The setting's own state; none when no engine has one.
  std::optional<InterpretedState> Setting(FeatureIdWithContext const& path) const {
    std::optional<InterpretedState> joined;
    for (IStateInfoManager const* manager : m_managers) {
      SharedPtr<InterpretedState> const state = manager->GetInterpretedState(path);
      if (state.Get()) joined = joined ? Joined(*joined, *state.Get()) : *state.Get();
    }
    return joined;
  }

  /// A state for each value.
  std::vector<InterpretedState> Values(FeatureIdWithContext const& path, std::vector<ValueId> const& values) const {
    std::vector<InterpretedState> joined;
    for (IStateInfoManager const* manager : m_managers) {
      std::vector<InterpretedState> states;
      manager->GetValueStates(path, values, states, true, nullptr, nullptr);
      if (joined.empty()) {
        joined = states;
        continue;
      }
      for (std::size_t i = 0; i < joined.size() && i < states.size(); ++i) joined[i] = Joined(joined[i], states[i]);
    }
    return joined;
  }

 private:
  std::vector<IStateInfoManager*> m_managers;
};

int ListStates(StatesRequest const& request, std::ostream& out) {
  PrinterModel model = BuildConstrainedPrinterModel(request.printer, request.fromState);
  EngineStates const states(*model.manager);
  if (states.Empty()) throw SpoolerFailure{"the data model has no constraint engine", 0};
  std::ostringstream listing;
  for (FeatureIdWithContext const& path : PathsOf(model, request.path)) {
    bool const secret = IsSecret(path);
    std::string const name = PathText(path);
    std::optional<InterpretedState> const state = states.Setting(path);
    listing << name << "\t-\t" << (state ? StateText(*state, secret) : std::string("-\t-\t-\t\t")) << '\n';
    if (path.GetFeatureId().GetSyntax() != AttributeValue::AVTE_OPTION) continue;
    // An option feature's values, each with the state the constraints give it.
    ListOfValuesSettingsReference const supported =
        model.manager->GetCapabilitiesManager().GetSupportedValuesReference(path, nullptr);
    std::vector<ValueId> values;
    ValSet const set(supported.GetListOfValuesRef());
    for (ValSetIterator it = set.GetIterator(); it.MoreValues();) values.push_back(it.GetItemThenIncrement());
    std::vector<InterpretedState> valueStates = states.Values(path, values);
    // A setting the constraints disable as a whole takes none of its other values either.
    ValueId held;
    bool const holds = model.manager->GetCurrentSettingsRef().GetOptionValue(path, held) == Settings::SETTING_SPECIFIED;
    for (std::size_t i = 0; state && state->IsDisabled() && i < values.size() && i < valueStates.size(); ++i) {
      if (holds && values[i] == held) continue;
      InterpretedState& value = valueStates[i];
      value = Joined(value, InterpretedState(true, state->GetInfoBtnMsg(), state->GetCbrBtnMsg()));
    }
    for (std::size_t i = 0; i < values.size() && i < valueStates.size(); ++i) {
      std::string const value = secret ? std::string(kHidden) : TsvCell(values[i].GetAsCpssString());
      listing << name << '\t' << value << '\t' << StateText(valueStates[i], secret) << '\n';
    }
  }
  out << listing.str();
  return 0;
}

}  // namespace

int RunModelSet(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model set", err, [&]() -> int {
    SetRequest const request = ParseSet(args);
    return AsModelFailures([&] { return SetModel(request, out, err); });
  });
}

int RunModelStates(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model states", err, [&]() -> int {
    StatesRequest const request = ParseStates(args);
    return AsModelFailures([&] { return ListStates(request, out); });
  });
}

}  // namespace tlm::host

// tlmhost model set and model states: build a printer's data model as model settings does, then
// apply one user change and list the settings it changed (with --trace, each step of the
// constraints), or list the interpreted states that the constraints give the settings.
#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "AttributeValue.h"
#include "Command.h"
#include "ConstraintEngine.h"
#include "ConstraintEngineHost.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintEngineMkIIHost.h"
#include "DataModelManager.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "IStateInfoManager.h"
#include "InterpretedState.h"
#include "ListOfAttributes.h"
#include "ListOfValuesSettingsReference.h"
#include "ModelStateFile.h"
#include "OptionFeatureRef.h"
#include "OptionValue.h"
#include "PrinterModel.h"
#include "SavedStateSecrets.h"
#include "Settings.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "TsvCell.h"
#include "ValSet.h"
#include "ValueId.h"
#include "BooleanFeatureRef.h"
#include "CapabilitiesManager.h"
#include "IntegerFeatureRef.h"
#include "StringFeatureRef.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kSetUsage[] = "model set PRINTER PATH=VALUE... [--trace] [--save-state FILE | --from-state FILE]";
constexpr char kStatesUsage[] = "model states PRINTER [PATH] [--from-state FILE]";
constexpr char kHidden[] = "(hidden)";

std::string Text(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

CXString Wide(std::string const& text) { return CXString(tlm::platform::Utf8ToUtf16(text).c_str()); }

/// A settings path of feature names separated by '/', each feature known to the dictionary.
FeatureIdWithContext ParsePath(std::string const& text) {
  if (text.empty()) throw SpoolerUsage{kSetUsage, "a PATH names a feature"};
  FeatureIdWithContext path;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t const end = std::min(text.find('/', start), text.size());
    std::string const name = text.substr(start, end - start);
    try {
      path.PushSetting(FeatureId(Wide(name)));
    } catch (std::exception const&) {
      throw SpoolerFailure{"unknown feature '" + name + "' in '" + text + "'", 0};
    }
    start = end + 1;
  }
  return path;
}

/// The path as its feature names; the job for the empty path.
std::string PathText(FeatureIdWithContext const& path) {
  std::vector<FeatureIdWithContext> components;
  path.GetComponents(components);
  std::string text;
  for (FeatureIdWithContext const& component : components)
    text += (text.empty() ? "" : "/") + TsvCell(component.GetFeatureId().GetUniqueName());
  return text.empty() ? std::string("job") : text;
}

bool IsSecret(FeatureIdWithContext const& path) {
  std::vector<FeatureIdWithContext> components;
  path.GetComponents(components);
  for (FeatureIdWithContext const& component : components)
    if (SavedStateSecrets::IsSecretFeature(component.GetFeatureId().GetFeatureEnum())) return true;
  return false;
}

/// The CPSS text of a value, or "(hidden)" for a secret's.
std::string ValueText(FeatureIdWithContext const& path, AttributeValue const* value) {
  if (IsSecret(path)) return kHidden;
  if (value == nullptr) return "";
  if (!value->IsSpecified()) return "unspecified";
  return TsvCell(value->GetAsCpssString());
}

/// One user change: every assignment inside one mass change of the model.
struct Assignment {
  FeatureIdWithContext path;
  std::string value;
};

void Apply(DataModelManager& model, Assignment const& assignment) {
  FeatureIdWithContext const& path = assignment.path;
  std::string const& value = assignment.value;
  switch (path.GetFeatureId().GetSyntax()) {
    case AttributeValue::AVTE_OPTION: {
      try {
        (void)ValueId(path.GetFeatureId(), Wide(value));
      } catch (std::exception const&) {
        throw SpoolerFailure{"unknown value '" + value + "' of " + PathText(path), 0};
      }
      model.GetOptionFeature(path).SetValue(Wide(value), true);
      return;
    }
    case AttributeValue::AVTE_INTEGER: {
      std::size_t used = 0;
      int number = 0;
      try {
        number = std::stoi(value, &used);
      } catch (std::exception const&) {
        used = 0;
      }
      if (value.empty() || used != value.size()) throw SpoolerFailure{PathText(path) + " takes a number", 0};
      model.GetIntegerFeature(path).SetValue(number);
      return;
    }
    case AttributeValue::AVTE_BOOLEAN:
      if (value != "true" && value != "false") throw SpoolerFailure{PathText(path) + " takes true or false", 0};
      model.GetBooleanFeature(path).SetValue(value == "true");
      return;
    case AttributeValue::AVTE_STRING:
      model.GetStringFeature(path).SetValue(Wide(value));
      return;
    default:
      throw SpoolerFailure{"values of " + PathText(path) + "'s syntax cannot be set here", 0};
  }
}

/// The listing of the settings as lines keyed by their path.
std::map<std::string, std::string> Listing(PrinterModel const& model) {
  std::ostringstream out;
  ListSettings(*model.loader, model.manager->GetCurrentSettingsRef(), out);
  std::map<std::string, std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines[line.substr(0, line.find('\t'))] = line;
  return lines;
}

/// Writes each traced step: priority, step, "Constraint #n", path and value where they apply.
ConstraintEngineMkIIHost::TraceSink TraceTo(std::ostream& out) {
  return [&out](ConstraintEngineMkIIHost::TraceStep const& step) {
    out << "trace\t" << step.priority << '\t' << step.what;
    if (step.constraintId != 0) out << "\tConstraint #" << step.constraintId;
    if (step.feature) {
      out << '\t' << PathText(*step.feature);
      if (std::string(step.what) == "set") out << '\t' << ValueText(*step.feature, step.value);
    }
    out << '\n';
  };
}

/// Writes each value the first-generation engine's host changed: "first-generation set" (or
/// "unspecify"), path and value, at the priority the host runs at; secrets come as "(hidden)".
ConstraintEngineHost::TraceSink FirstGenerationTraceTo(std::ostream& out) {
  return [&out](ConstraintEngineHost::TraceStep const& step) {
    out << "trace\t" << ConstraintEngineHost::kConstraintsPriority << "\tfirst-generation " << step.what << '\t'
        << PathText(*step.feature);
    if (std::string(step.what) == "set") out << '\t' << TsvCell(step.value);
    out << '\n';
  };
}

ConstraintEngineHost* FirstGenerationHostOf(DataModelManager& model) {
  auto* engine = dynamic_cast<ConstraintEngine*>(&model.GetConstraintsIntegrator());
  return engine ? dynamic_cast<ConstraintEngineHost*>(engine->GetConstraintEngineHost()) : nullptr;
}

ConstraintEngineMkIIHost* HostOf(DataModelManager& model) {
  ConstraintEngineMkII* engine = model.GetConstraintEngineMkII();
  return engine ? static_cast<ConstraintEngineMkIIHost*>(&engine->GetHost()) : nullptr;
}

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
  if (options.Has("--save-state") && options.Has("--from-state"))
    throw SpoolerUsage{kSetUsage, "--save-state and --from-state exclude each other"};
  if ((options.Has("--save-state") && request.saveState.empty()) ||
      (options.Has("--from-state") && request.fromState.empty()))
    throw SpoolerUsage{kSetUsage, "a state FILE must not be empty"};
  return request;
}

int SetModel(SetRequest const& request, std::ostream& out) {
  PrinterModel model = BuildConstrainedPrinterModel(request.printer, request.fromState);
  std::vector<Assignment> assignments;
  for (auto const& [path, value] : request.assignments) assignments.push_back({ParsePath(path), value});
  std::map<std::string, std::string> const before = Listing(model);
  // The output is written only once the change has gone through: a failure prints nothing.
  std::ostringstream trace;
  ConstraintEngineMkIIHost* host = HostOf(*model.manager);
  ConstraintEngineHost* firstGeneration = FirstGenerationHostOf(*model.manager);
  if (request.trace && host) host->SetTraceSink(TraceTo(trace));
  if (request.trace && firstGeneration) firstGeneration->SetTraceSink(FirstGenerationTraceTo(trace));
  struct Untrace {
    ConstraintEngineMkIIHost* host;
    ConstraintEngineHost* firstGeneration;
    ~Untrace() {
      if (host) host->SetTraceSink({});
      if (firstGeneration) firstGeneration->SetTraceSink({});
    }
  } const untrace{host, firstGeneration};
  model.manager->BeginMassSet();
  try {
    for (Assignment const& assignment : assignments) Apply(*model.manager, assignment);
  } catch (...) {
    model.manager->EndMassSet();
    throw;
  }
  model.manager->EndMassSet();
  if (!request.saveState.empty()) SaveModelState(*model.manager, request.saveState);
  out << trace.str();
  for (auto const& [path, line] : Listing(model)) {
    auto const found = before.find(path);
    if (found == before.end() || found->second != line) out << line << '\n';
  }
  return 0;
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
  if (!path.empty()) return {ParsePath(path)};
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

int ListStates(StatesRequest const& request, std::ostream& out) {
  PrinterModel model = BuildConstrainedPrinterModel(request.printer, request.fromState);
  IStateInfoManager* states = model.manager->GetStateInfoManagerPtr();
  if (!states) throw SpoolerFailure{"the data model has no constraint engine", 0};
  std::ostringstream listing;
  for (FeatureIdWithContext const& path : PathsOf(model, request.path)) {
    bool const secret = IsSecret(path);
    std::string const name = PathText(path);
    SharedPtr<InterpretedState> state = states->GetInterpretedState(path);
    listing << name << "\t-\t" << (state.Get() ? StateText(*state.Get(), secret) : std::string("-\t-\t-\t\t")) << '\n';
    if (path.GetFeatureId().GetSyntax() != AttributeValue::AVTE_OPTION) continue;
    // An option feature's values, each with the state the constraints give it.
    ListOfValuesSettingsReference const supported =
        model.manager->GetCapabilitiesManager().GetSupportedValuesReference(path, nullptr);
    std::vector<ValueId> values;
    ValSet const set(supported.GetListOfValuesRef());
    for (ValSetIterator it = set.GetIterator(); it.MoreValues();) values.push_back(it.GetItemThenIncrement());
    std::vector<InterpretedState> valueStates;
    states->GetValueStates(path, values, valueStates, true, nullptr, nullptr);
    for (std::size_t i = 0; i < values.size() && i < valueStates.size(); ++i) {
      std::string const value = secret ? std::string(kHidden) : TsvCell(values[i].GetAsCpssString());
      listing << name << '\t' << value << '\t' << StateText(valueStates[i], secret) << '\n';
    }
  }
  out << listing.str();
  return 0;
}

/// The data model's failures as the command's.
template <class Run>
int Guarded(Run run) {
  try {
    return run();
  } catch (TalmoException const& failure) {
    throw SpoolerFailure{"the data model failed: " + Text(failure.GetExceptionMesage()), 0};
  } catch (std::runtime_error const& failure) {
    throw SpoolerFailure{failure.what(), 0};
  }
}

}  // namespace

int RunModelSet(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model set", err, [&]() -> int {
    SetRequest const request = ParseSet(args);
    return Guarded([&] { return SetModel(request, out); });
  });
}

int RunModelStates(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model states", err, [&]() -> int {
    StatesRequest const request = ParseStates(args);
    return Guarded([&] { return ListStates(request, out); });
  });
}

}  // namespace tlm::host

// tlmhost model preferences: the user's printing preferences as the plug-in's user-preference
// feature puts them into a printer's model, listed, or changed and stored as the user interface's
// OK stores them.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AttributeValue.h"
#include "CapabilitiesManager.h"
#include "DataModelManager.h"
#include "EventNotification.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "HostWorkflowProvider.h"
#include "ModelAssignment.h"
#include "PrinterModel.h"
#include "ProductData.h"
#include "Settings.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "UserPreferenceVerticalFeature.h"

namespace tlm::host {
namespace {

// Turns the command words into checked assignments, then opens the printer's plug-in model,
// applies them and prints the preferences the model then holds. PreferencePaths is the one table
// behind both halves: List walks it for its order, and IsPreference uses it to refuse other
// settings before a model is built. Inside the model the assignments are checked, then applied,
// and then the OK event goes out if asked for. List runs last in both actions, so a set prints
// values read back from the model.
constexpr char kUsage[] =
    "model preferences list PRINTER\n"
    "model preferences set PRINTER NAME=VALUE... [--ok]";
constexpr LONG kEventOk = 21002;

// The preference features in the order they are listed: units, paper units, pass-through, the
// refresh rate, the named-paper columns and lists, and the name preferences with their names.
std::vector<FeatureIdWithContext> PreferencePaths() {
  auto top = [](LONG feature) { return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature))); };
  std::vector<FeatureIdWithContext> paths = {top(237)};
  FeatureIdWithContext paperUnits = top(210);
  // 238 hangs below 210, so this path has two levels, while the others in the table hold one
  // feature.
  paperUnits.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(238)));
  paths.push_back(paperUnits);
  for (LONG feature : {50L, 571L}) paths.push_back(top(feature));
  for (LONG feature = 580; feature <= 591; ++feature) paths.push_back(top(feature));
  // These stand in listing order, not numeric order; sorting them would reorder the output.
  for (LONG feature : {575L, 473L, 438L, 78L, 472L, 439L, 82L, 471L, 440L, 83L}) paths.push_back(top(feature));
  return paths;
}

bool IsPreference(FeatureIdWithContext const& path) {
  for (FeatureIdWithContext const& preference : PreferencePaths())
    if (preference.IsEqual(path)) return true;
  return false;
}

void List(DataModelManager& manager, UserPreferenceVerticalFeature const* feature, std::ostream& out) {
  for (FeatureIdWithContext const& path : PreferencePaths()) {
    // An unsupported preference gets no line, so the listing can be shorter than the table.
    if (!manager.GetFeatureServices().IsFeatureSupported(path, true)) continue;
    int state = 0;
    std::unique_ptr<AttributeValue> value = manager.GetCurrentSettingsRef().GetAttributeValueCopy(path, state);
    out << PathText(path) << '\t' << ShownText(ValueText(path, value.get())) << '\n';
  }
  if (feature) out << "passcode-mode\t" << feature->GetPasscodeMode() << '\n';
}

}  // namespace

int RunModelPreferences(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model preferences", err, [&]() -> int {
    bool ok = false;
    Args rest;
    for (std::string const& arg : args) {
      // Just the first --ok is taken here; a repeat stays in rest and goes to the option parser.
      if (arg == "--ok" && !ok)
        ok = true;
      else
        rest.push_back(arg);
    }
    Options const options(rest, 0, {}, kUsage);
    if (options.positional.size() < 2) throw SpoolerUsage{kUsage};
    std::string const& action = options.positional[0];
    bool const set = action == "set";
    // list takes exactly the action and PRINTER, without --ok; set needs at least one assignment
    // after them, so `set P` alone is refused.
    if ((action != "list" && !set) || (action == "list" && (options.positional.size() != 2 || ok)) ||
        (set && options.positional.size() < 3))
      throw SpoolerUsage{kUsage};
    std::vector<Assignment> assignments;
    for (std::size_t i = 2; i < options.positional.size(); ++i) {
      std::string const& text = options.positional[i];
      // The first equals sign splits the word: a=b=c gives path a and value b=c, and a= gives an
      // empty value.
      std::size_t const equals = text.find('=');
      if (equals == std::string::npos || equals == 0) throw SpoolerUsage{kUsage, "'" + ShownText(text) + "' is no NAME=VALUE"};
      Assignment assignment{ParsePath(text.substr(0, equals), kUsage), text.substr(equals + 1)};
      if (!IsPreference(assignment.path))
        throw SpoolerUsage{kUsage, "'" + ShownText(text.substr(0, equals)) + "' is no preference"};
      assignments.push_back(std::move(assignment));
    }
    return WithPluginModel(options.positional[1], [&](PrinterModel&, HostWorkflowProvider& workflow, DataModelManager& manager) {
      try {
        // The checks all come before the first change, so a bad second assignment does not leave
        // the first applied. For list both loops are empty.
        for (Assignment const& assignment : assignments) Check(manager.GetCapabilitiesManager(), assignment);
        for (Assignment const& assignment : assignments) Apply(manager, assignment);
        // Sent after the assignments are in the model, since OK is what stores them.
        if (ok) manager.GetFeatureServices().ProcessEvent(EventNotification(EventId(static_cast<DataModelIds::EventEnum>(kEventOk))));
      } catch (TalmoException const& failure) {
        throw SpoolerFailure{"the preferences were not changed: " + Text(failure.GetExceptionMesage()), 0};
      }
      List(manager, workflow.GetUserPreferenceFeature(), out);
      return 0;
    }, [](PrinterModel& model, HostWorkflowProvider& workflow) {
      // The user interface's model has the user-preference feature among its sources, made for
      // the product's controller family as the plug-in makes it for a settings session.
      workflow.CreateUserPreferenceFeature(model.product->GetControllerFamily());
    });
  });
}

}  // namespace tlm::host

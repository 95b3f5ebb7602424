// Test helper: drives each constraint row of a set alone in a real data model of its own (the
// row's features offered with its values plus one more, the trigger set, the target checked), and
// names the rows it cannot drive so that each set's test can say which scenario covers them.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ConstraintMkIIDefinition.h"
#include "SharedPtr.h"

class SourceDataIntegratorInterfaces;

namespace rowacting {

using Definitions = std::vector<SharedPtr<ConstraintMkIIDefinition>>;

/// What driving each row gave, by origin ("set#label").
struct Report {
  /// Rows whose target held once the trigger was set, and not before.
  std::set<std::string> acted;
  /// Rows the harness cannot drive, with why (a context set, a size condition, a relation ...).
  std::map<std::string, std::string> notDriven;
  /// Rows it drove whose target did not follow, with what was seen.
  std::map<std::string, std::string> failed;
};

/// What a device declares in every row's model before the row's own features (its colour, its
/// defaults); empty for nothing.
using DeviceOffer = std::function<void(SourceDataIntegratorInterfaces&)>;

/// Drives every definition alone: for each whose trigger conditions are values, value sets,
/// integers or booleans of features at the job level, in collections or in the first context of
/// a predefined set, and whose target is such a value or value set, or disables a feature (its
/// control state) or some of its values, builds a data model that offers what `device` declares
/// and the row's features with the values the row names plus one more, checks that the target
/// does not hold, sets the trigger and checks that it does.
Report Drive(Definitions const& definitions, DeviceOffer const& device = {});

/// Every row of the named sets as a listing builds it: guards set aside, the per-call variables
/// bound as the row files declare them, table rows once per entry.
Definitions EveryRowOf(std::set<std::string_view> const& sets);

/// The origins of the rows not driven.
std::set<std::string> NotDrivenOrigins(Report const& report);

/// What a set's test has left unaccounted, as lines "origin: why": each row not driven or failed
/// that `named` (origin to the scenario covering it) leaves out, and each named row that acted
/// or that the report does not hold.
std::vector<std::string> Unaccounted(Report const& report, std::map<std::string, std::string> const& named);

/// The scenarios named for rows not driven ("Suite.Test", or "Suite.Test what it shows") that are
/// no test of this program; a scenario whose first word holds a ':' ("none: why") is not looked up.
std::set<std::string> UnknownScenarios(std::map<std::string, std::string> const& scenarios);

}  // namespace rowacting

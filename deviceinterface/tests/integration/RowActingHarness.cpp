// Test helper: each constraint row driven alone in a data model of its own. The row is read back
// from its definition's field texts (the form listings show), so the harness takes definitions
// from any source: the recording integrator, the device interface or the row files themselves.
#include "RowActingHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "BooleanFeatureRef.h"
#include "ConstraintDefinitionText.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ConstraintRows.h"
#include "CpssSyntax.h"
#include "DeviceRowGuards.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConditionMkII.h"
#include "IConstraintsIntegratorMkII.h"
#include "IStateInfoManager.h"
#include "IntegerFeatureRef.h"
#include "InterpretedState.h"
#include "ListOfFeaturesRef.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "PredefinedContextSets.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValueId.h"
#include "tlmwin/unicode.h"

namespace rowacting {
namespace {

using namespace DataModelIds;

// An operand equal to this number is taken only for option features; ReadCondition turns a row
// away when it compares a feature of another syntax with it.
constexpr LONG kUnspecified = ValueId::kWildcardValue;
/// The keyword of the one value a driven feature offers beyond those its row names.
constexpr char16_t kOtherKeyword[] = u"row-acting-other";

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
std::string Utf8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

/// What a condition compares or disables, as the harness can drive or check it.
enum class Kind { Value, ValueSet, Integer, IntegerRange, Boolean, Disable, DisableValues, DisableExcept };

/// One condition read back from its text: a feature path from the job (outermost first), the
/// comparison and the operand's numbers (values, integers, a range's ends, a boolean 0/1).
struct Condition {
  std::vector<LONG> path;
  // Syntax of the last feature on the path. It decides which typed feature reference reads and
  // sets the value, and which operands ReadCondition accepts.
  AttributeValue::AttributeValueEnum syntax = AttributeValue::AVTE_OPTION;
  // Stays empty for the three disable kinds, and PlanTarget has an entry for that empty text.
  std::string comparison;
  Kind kind = Kind::Value;
  // Holds one number for a value, integer or boolean, two for a range (low end, high end), and
  // none for a plain Disable, so code that takes front() must know the kind first.
  std::vector<LONG> operand;
  /// The value a target prefers where it leaves a choice; 0 for none.
  LONG preferred = 0;
};

/// A value read from the model in the form the harness compares: an option's value number, an
/// integer, or a boolean as 0/1.
using Reading = LONG;

// The path must not be empty: its first feature starts the context and the loop pushes the rest,
// so {210, 168} becomes feature 168 inside feature 210.
FeatureIdWithContext PathOf(std::vector<LONG> const& path) {
  FeatureIdWithContext context(F(path.front()));
  for (std::size_t i = 1; i < path.size(); ++i) context.PushFeature(F(path[i]));
  return context;
}

// Used for report messages only; the unique names are joined with a slash, outermost first.
std::string PathText(std::vector<LONG> const& path) {
  std::string text;
  for (LONG feature : path) text += (text.empty() ? "" : "/") + Utf8(F(feature).GetUniqueName());
  return text;
}

/// The value beyond the row's own that a driven feature offers: found or made by its keyword.
LONG OtherValue(LONG feature) {
  CXString const keyword(kOtherKeyword);
  // Looking the keyword up before creating it gives the same number on each call for a feature.
  // Holds depends on this when it asks again for the value that PlanTarget offered.
  if (ValueId::DoesValueIdExist(F(feature), keyword))
    return ValueId::GetValueIdForStringValue(F(feature), keyword).GetValueEnum();
  return ValueId::CreateNewValue(F(feature), keyword, static_cast<tagValueEnum>(ValueId::kWildcardValue))
      .GetValueEnum();
}

// std::stol throws on text that is no number or is out of range; inside DriveOne such an exception
// ends that row alone, since Drive catches it and lists the row as failed.
LONG ToLong(std::string const& text) { return static_cast<LONG>(std::stol(text)); }

// Splits at commas and keeps the order, so "5420,5421" gives {5420, 5421}. The order matters
// because the plans use the first entry as the value to start from or to set.
std::vector<LONG> Numbers(std::string const& list) {
  std::vector<LONG> numbers;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) numbers.push_back(ToLong(item));
  return numbers;
}

/// The first context of a predefined set (its features from the job, outermost first), or none
/// for a name the table lacks.
std::optional<std::vector<LONG>> FirstContextOf(std::string const& name) {
  PredefinedContextSets::Table const table = PredefinedContextSets::Generated();
  for (std::size_t i = 0; i < table.entryCount; ++i) {
    PredefinedContextSets::Entry const& entry = table.entries[i];
    // An entry without paths is passed over like one of another name, since it has no first
    // context to return.
    if (tlm::platform::Utf16ToUtf8(entry.name) != name || entry.pathCount == 0) continue;
    std::vector<LONG> context;
    for (int feature : table.paths[entry.firstPath]) {
      // A zero ends a context that is shorter than the table's fixed width.
      if (feature == 0) break;
      context.push_back(feature);
    }
    return context;
  }
  return std::nullopt;
}

/// The feature path of a condition's text, or why it cannot be driven. A feature over a set of
/// contexts is driven in the first context of the first set it names, whose constraint the
/// engine pairs with the first context of the other conditions' sets.
std::optional<std::vector<LONG>> ReadPath(std::string text, std::string& why) {
  std::vector<LONG> path;
  // For "sides@SetA|SetB" the contexts are "SetA|SetB", the text shrinks to "sides" and only SetA
  // is looked up. Without a bar, find returns npos and substr takes the whole name.
  if (std::size_t const at = text.find('@'); at != std::string::npos) {
    std::string const contexts = text.substr(at + 1);
    text.resize(at);
    std::string const first = contexts.substr(0, contexts.find('|'));
    std::optional<std::vector<LONG>> context = FirstContextOf(first);
    if (!context) {
      why = contexts.rfind('!', 0) == 0 ? "a feature outside a set of contexts" : "a feature in listed contexts";
      return std::nullopt;
    }
    // The context's features come first, so the names read below are appended inside it.
    path = *context;
  }
  std::stringstream in(text);
  for (std::string name; std::getline(in, name, '/');) {
    // A part made of digits only is taken as a feature number as it stands; any other part is
    // looked up as a unique name.
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      path.push_back(ToLong(name));
      continue;
    }
    CXString const unique(tlm::platform::Utf8ToUtf16(name).c_str());
    // Asking first turns an unknown name into a reason in the report, before a FeatureId is built
    // from it.
    if (!FeatureId::DoesFeatureIdExist(unique)) {
      why = "an unknown feature " + name;
      return std::nullopt;
    }
    path.push_back(FeatureId(unique).GetFeatureEnum());
  }
  return path;
}

/// One condition of a trigger or the target, or why it cannot be driven.
std::optional<Condition> ReadCondition(std::string const& text, std::string& why) {
  // Matches "path comparison operand [options]", for instance "sides = 5420 [-,-,-]".
  static std::regex const compare(R"(^(\S+) (=|!=|<|>|<=|>=) (\S+) \[([^\]]*)\]$)");
  // Three forms: "disable sides" gives Disable, "disable sides {5420}" gives DisableValues, and
  // "disable sides except {5420}" gives DisableExcept. The listed numbers are the third group, so
  // whether it matched separates the first form from the others.
  static std::regex const disable(R"(^disable (\S+)( except)?(?: \{([\d,]+)\})?$)");
  std::smatch match;
  Condition condition;
  std::string operand;
  if (std::regex_match(text, match, disable)) {
    condition.kind = match[3].matched ? (match[2].matched ? Kind::DisableExcept : Kind::DisableValues) : Kind::Disable;
    if (match[3].matched) condition.operand = Numbers(match[3].str());
  } else if (std::regex_match(text, match, compare)) {
    condition.comparison = match[2].str();
    operand = match[3].str();
    std::string const options = match[4].str();
    // The first two options must both be unset. A row that sets either is refused, because the
    // harness does not model their effect.
    if (options.rfind("-,-,", 0) != 0) {
      why = "a condition option on unspecified values";
      return std::nullopt;
    }
    // The preferred value is the third option, which starts at index 4, after "-,-,". In
    // "-,-,5421,-" the next comma is at 8, so four characters are taken: "5421". If no comma
    // follows, substr stops at the end of the text.
    std::string const preferred = options.substr(4, options.find(',', 4) - 4);
    if (preferred != "-") condition.preferred = ToLong(preferred);
  } else {
    why = text.rfind("size", 0) == 0 ? "a size condition" : "a condition of another kind";
    return std::nullopt;
  }
  // Both patterns capture the path as their first group, so one call serves either form. It has to
  // come before the operand is matched, since those calls overwrite match.
  std::optional<std::vector<LONG>> path = ReadPath(match[1].str(), why);
  if (!path) return std::nullopt;
  condition.path = *path;
  condition.syntax = F(path->back()).GetSyntax();
  // Disable conditions leave this function inside this block: they have no operand text to parse,
  // and their numbers were read above.
  if (condition.kind == Kind::Disable || condition.kind == Kind::DisableValues || condition.kind == Kind::DisableExcept) {
    // The control state of a member of a list of collections is kept per item, and a path
    // without items names none of them (its members' values the model reads and sets so).
    for (std::size_t i = 0; i + 1 < path->size(); ++i)
      if (F((*path)[i]).GetCpssSyntax().GetSyntaxEnum() == CpssSyntax::ECPSS_1SETOF_COLLECTION) {
        why = "a disabled member of a list of collections (" + Utf8(F((*path)[i]).GetUniqueName()) + ")";
        return std::nullopt;
      }
    // A disabled feature of another syntax (a text, a collection) is offered without a value:
    // only its control state is checked.
    if (condition.kind != Kind::Disable && condition.syntax != AttributeValue::AVTE_OPTION &&
        condition.syntax != AttributeValue::AVTE_INTEGER && condition.syntax != AttributeValue::AVTE_BOOLEAN) {
      why = "disabled values of a feature that is no option, integer or boolean";
      return std::nullopt;
    }
    return condition;
  }
  // Operand forms in order: "int:5", "int:1..10", "{5420,5421}", "5420" and "run-time:keyword".
  // The literals true and false are compared directly below.
  static std::regex const integer(R"(^int:(-?\d+)$)"), range(R"(^int:(-?\d+)\.\.(-?\d+)$)"),
      valueSet(R"(^\{([\d,]+)\}$)"), value(R"(^(\d+)$)"), runTime(R"(^run-time:(\S+)$)");
  // The orderings <, <=, > and >= make sense here for a single integer only; with any other
  // operand they fall through to the refusal at the end of the chain.
  bool const ordering = condition.comparison != "=" && condition.comparison != "!=";
  if (std::regex_match(operand, match, integer)) {
    condition.kind = Kind::Integer;
    condition.operand = {ToLong(match[1].str())};
  } else if (std::regex_match(operand, match, range) && !ordering) {
    condition.kind = Kind::IntegerRange;
    condition.operand = {ToLong(match[1].str()), ToLong(match[2].str())};
  } else if ((operand == "true" || operand == "false") && !ordering) {
    condition.kind = Kind::Boolean;
    condition.operand = {operand == "true"};
  } else if (std::regex_match(operand, match, valueSet) && !ordering) {
    condition.kind = Kind::ValueSet;
    condition.operand = Numbers(match[1].str());
  } else if (std::regex_match(operand, match, value) && !ordering) {
    condition.kind = Kind::Value;
    condition.operand = {ToLong(match[1].str())};
  } else if (std::regex_match(operand, match, runTime) && !ordering) {
    condition.kind = Kind::Value;
    // A run-time operand names its value by keyword, so it is resolved to a number for this
    // feature and from then on treated like a plain value.
    condition.operand = {ValueId::GetValueIdForStringValue(
                             F(path->back()), CXString(tlm::platform::Utf8ToUtf16(match[1].str()).c_str()))
                             .GetValueEnum()};
  } else {
    why = operand.rfind("feature:", 0) == 0 ? "a relation to another feature" : "an operand of another kind";
    return std::nullopt;
  }
  // Option numbers must exist in the dictionary before a plan offers them; numbers found through a
  // run-time keyword pass the same check.
  if (condition.kind == Kind::Value || condition.kind == Kind::ValueSet)
    for (LONG number : condition.operand)
      if (!ValueId::DoesValueIdExist(static_cast<tagValueEnum>(number))) {
        why = "a value the dictionary lacks (" + std::to_string(number) + ")";
        return std::nullopt;
      }
  // Tested before the general syntax check so that the report gives this more exact reason.
  if (condition.kind == Kind::Value && condition.operand.front() == kUnspecified &&
      condition.syntax != AttributeValue::AVTE_OPTION) {
    why = "unspecified of a feature that is no option (a collection, an integer, a text)";
    return std::nullopt;
  }
  // Values and value sets need an option feature, a boolean operand a boolean feature, and
  // integers and ranges an integer feature. The plans and Set rely on this pairing and do not
  // check it again.
  bool const fits = (condition.kind == Kind::Value || condition.kind == Kind::ValueSet)
                        ? condition.syntax == AttributeValue::AVTE_OPTION
                    : condition.kind == Kind::Boolean ? condition.syntax == AttributeValue::AVTE_BOOLEAN
                                                      : condition.syntax == AttributeValue::AVTE_INTEGER;
  if (!fits) {
    why = "an operand unfit for the feature's syntax";
    return std::nullopt;
  }
  return condition;
}

/// What the model offers of one feature path: the values (or the integer range) and a default.
struct Offer {
  std::vector<LONG> path;
  AttributeValue::AttributeValueEnum syntax = AttributeValue::AVTE_OPTION;
  // Filled for option features only; integers use low and high, and a boolean needs neither.
  std::set<LONG> values;
  int low = 0, high = 0;
  // Becomes the model's default setting. DriveOne checks that it reads back before it touches a
  // trigger.
  Reading initial = 0;
};

/// A trigger condition planned: its feature's offer and the value that makes it hold.
struct TriggerPlan {
  Offer offer;
  // Differs from the offer's initial value, so setting it is a real change in the model.
  Reading holding = 0;
};

/// A target planned: its feature's offer and the test of whether it holds.
struct TargetPlan {
  Offer offer;
  // Kept whole because Holds needs the kind, comparison and operand to judge the outcome.
  Condition condition;
};

// The set drops duplicates, so a row that lists a value twice still offers it once.
std::set<LONG> WithOther(std::vector<LONG> const& values, LONG other) {
  std::set<LONG> all(values.begin(), values.end());
  all.insert(other);
  return all;
}

/// The offer and the holding value of a trigger condition; the initial value fails it.
std::optional<TriggerPlan> PlanTrigger(Condition const& c, std::string& why) {
  TriggerPlan drive;
  drive.offer.path = c.path;
  drive.offer.syntax = c.syntax;
  bool const equal = c.comparison == "=";
  switch (c.kind) {
    case Kind::Value:
    case Kind::ValueSet: {
      // For "= 5420" the feature offers 5420 and the extra value, starts on the extra one and is
      // set to 5420. For "!= 5420" the two swap roles. A value set is driven through its first
      // member only.
      LONG const other = OtherValue(c.path.back());
      drive.offer.values = WithOther(c.operand, other);
      drive.offer.initial = equal ? other : c.operand.front();
      drive.holding = equal ? c.operand.front() : other;
      return drive;
    }
    case Kind::Integer: {
      LONG const n = c.operand.front();
      drive.offer.low = static_cast<int>(n - 10);
      drive.offer.high = static_cast<int>(n + 10);
      // Each pair is the failing start and the holding value. With n = 5 the offered range is -5
      // to 15; "=" goes from 12 to 5, "<" from 5 to 4 and "<=" from 6 to 5. The ordering pairs sit
      // right at the bound, so a mix-up of "<" and "<=" would show.
      std::map<std::string, std::pair<LONG, LONG>> const plans = {
          {"=", {n + 7, n}}, {"!=", {n, n + 1}}, {"<", {n, n - 1}}, {"<=", {n + 1, n}}, {">", {n, n + 1}}, {">=", {n - 1, n}}};
      drive.offer.initial = plans.at(c.comparison).first;
      drive.holding = plans.at(c.comparison).second;
      return drive;
    }
    // For "= 1..10" the offered range is -9 to 20, the start is 15, outside the range, and the
    // holding value is 1, its low end. For "!=" it starts at 1 and moves to 15.
    case Kind::IntegerRange:
      drive.offer.low = static_cast<int>(c.operand[0] - 10);
      drive.offer.high = static_cast<int>(c.operand[1] + 10);
      drive.offer.initial = equal ? c.operand[1] + 5 : c.operand[0];
      drive.holding = equal ? c.operand[0] : c.operand[1] + 5;
      return drive;
    case Kind::Boolean:
      // For "= true" the start is false and the holding value true; "!= true" runs the other way.
      drive.offer.initial = equal ? !c.operand.front() : c.operand.front();
      drive.holding = !drive.offer.initial;
      return drive;
    default:
      // A disable condition names no value that could be set to make it hold.
      why = "a disable condition in the trigger";
      return std::nullopt;
  }
}

/// The offer of a target's feature; its initial value fails the target.
TargetPlan PlanTarget(Condition const& c) {
  TargetPlan check;
  check.condition = c;
  check.offer.path = c.path;
  check.offer.syntax = c.syntax;
  bool const equal = c.comparison == "=";
  // The branches go by syntax and not by kind, because a disable target may sit on a feature of
  // any syntax.
  if (c.syntax == AttributeValue::AVTE_INTEGER) {
    // A plain disable has no operand, so 0 stands in and the offered range becomes -10 to 10.
    LONG const n = c.operand.empty() ? 0 : c.operand.front();
    LONG const top = c.kind == Kind::IntegerRange ? c.operand[1] : n;
    check.offer.low = static_cast<int>(n - 10);
    check.offer.high = static_cast<int>(top + 10);
    // Each start breaks its comparison: "= 1..10" starts at 15, ">= 5" at 4. The empty key serves
    // disable targets, where the control state decides and the start only has to lie in the range.
    std::map<std::string, LONG> const initial = {{"=", c.kind == Kind::IntegerRange ? top + 5 : n + 7},
                                                 {"!=", n}, {"<", n}, {"<=", n + 1}, {">", n}, {">=", n - 1}, {"", n + 5}};
    check.offer.initial = initial.at(c.comparison);
  } else if (c.syntax == AttributeValue::AVTE_BOOLEAN) {
    check.offer.initial = c.kind == Kind::Disable ? 0 : (equal ? !c.operand.front() : c.operand.front());
  } else if (c.syntax != AttributeValue::AVTE_OPTION) {
    check.offer.initial = 0;  // a disabled text or collection: offered without a value
  } else {
    LONG const other = OtherValue(c.path.back());
    check.offer.values = WithOther(c.operand, other);
    // The preferred value has to be offered too, or the model would have no such value to pick.
    if (c.preferred != 0) check.offer.values.insert(c.preferred);
    // "!=" must start on a listed value to be broken. An except-list starts on a listed value
    // because those are the ones it leaves enabled. The other cases start on the extra value,
    // which is outside the operand.
    bool const startsInside = c.comparison == "!=" || c.kind == Kind::DisableExcept;
    check.offer.initial = startsInside && !c.operand.empty() ? c.operand.front() : other;
  }
  return check;
}

/// One row in a model of its own that offers the row's features, their initial values the
/// defaults, and holds that row alone.
struct OneRowModel : ManagerFixture {
  OneRowModel(SharedPtr<ConstraintMkIIDefinition> const& definition, std::vector<Offer> const& offers,
              DeviceOffer const& device) {
    TracingDataSource source("device", trace);
    // The lambda captures by reference, which holds because PopulateFromSourceData runs before
    // this constructor returns.
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      // An empty function means the caller adds nothing of its own. Otherwise its offer goes in
      // before the row's features.
      if (device) device(integrator);
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
      for (Offer const& offer : offers) {
        FeatureIdWithContext context;
        for (std::size_t i = 0; i < offer.path.size(); ++i) {
          // Each level is declared under its parent: for A/B/C first A at the job, then B under A,
          // then C under A/B. The context grows only after the feature has been added.
          caps.AddSupportedFeature(context, F(offer.path[i]), true);
          if (i == 0) context = FeatureIdWithContext(F(offer.path[0]));
          else context.PushFeature(F(offer.path[i]));
        }
        FeatureIdWithContext const path = PathOf(offer.path);
        if (offer.syntax == AttributeValue::AVTE_OPTION) {
          std::vector<ValueId> values;
          for (LONG value : offer.values) values.push_back(V(value));
          caps.SetSupportedValues(path, values, false);
          defaults.GetOptionFeature(path).SetValue(V(offer.initial), true, false);
        } else if (offer.syntax == AttributeValue::AVTE_INTEGER) {
          caps.SetIntegerRange(path, offer.low, offer.high);
          defaults.GetIntegerFeature(path).SetValue(static_cast<int>(offer.initial));
        } else if (offer.syntax == AttributeValue::AVTE_BOOLEAN) {
          defaults.GetBooleanFeature(path).SetValue(offer.initial != 0);
        }
      }
      integrator.GetConstraintsIntegrator().AddConstraintDefinition(definition);
    };
    std::vector<DataSource*> sources{&source};
    manager->PopulateFromSourceData(sources, false);
  }

  Reading Read(Offer const& offer) {
    FeatureIdWithContext const path = PathOf(offer.path);
    if (offer.syntax == AttributeValue::AVTE_INTEGER) {
      int value = 0;
      manager->GetFeatures().GetIntegerFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      return value;
    }
    if (offer.syntax == AttributeValue::AVTE_BOOLEAN) {
      bool value = false;
      manager->GetFeatures().GetBooleanFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      return value;
    }
    // Such a feature can only be the target of a plain disable. Returning the initial value lets
    // it pass DriveOne's check of the defaults.
    if (offer.syntax != AttributeValue::AVTE_OPTION) return offer.initial;  // offered without a value
    return manager->GetFeatures().GetOptionFeature(path).GetValue().GetValueEnum();
  }
  // DriveOne passes trigger offers only, and those are always options, integers or booleans, so
  // the last branch handles options alone.
  void Set(Offer const& offer, Reading value) {
    FeatureIdWithContext const path = PathOf(offer.path);
    if (offer.syntax == AttributeValue::AVTE_INTEGER)
      manager->GetFeatures().GetIntegerFeature(path).SetValue(static_cast<int>(value));
    else if (offer.syntax == AttributeValue::AVTE_BOOLEAN)
      manager->GetFeatures().GetBooleanFeature(path).SetValue(value != 0);
    else
      manager->GetFeatures().GetOptionFeature(path).SetValue(V(value), true, false);
  }
  /// Whether the option value is among the capabilities the model answers now.
  bool Offered(Offer const& offer, LONG value) {
    // The unique_ptr takes over the returned capabilities; if there are none, the value counts as
    // not offered.
    std::unique_ptr<OptionCapability const> const caps =
        manager->GetFeatures().GetOptionFeature(PathOf(offer.path)).GetOptionCapabilities();
    return caps && caps->ValueIsSupported(V(value));
  }

  /// Whether the target holds now.
  bool Holds(TargetPlan const& check) {
    Condition const& c = check.condition;
    IStateInfoManager* states = manager->GetStateInfoManagerPtr();
    FeatureIdWithContext const path = PathOf(c.path);
    if (c.kind == Kind::Disable) {
      SharedPtr<InterpretedState> const state = states->GetInterpretedState(path);
      // A feature without a state counts as not disabled, so the target is then reported as not
      // holding.
      return state.Get() && state->IsDisabled();
    }
    if (c.kind == Kind::DisableValues || c.kind == Kind::DisableExcept) {
      std::vector<ValueId> candidates;
      if (c.kind == Kind::DisableValues)
        for (LONG value : c.operand) candidates.push_back(V(value));
      else
        candidates.push_back(V(OtherValue(c.path.back())));
      std::vector<InterpretedState> found;
      states->GetValueStates(path, candidates, found, false, nullptr, nullptr);
      // The sizes are compared first because all_of is true for an empty list, so missing states
      // would otherwise pass as disabled.
      return found.size() == candidates.size() &&
             std::all_of(found.begin(), found.end(), [](InterpretedState const& s) { return s.IsDisabled(); });
    }
    Reading const value = Read(check.offer);
    // Both ends of a range count as inside.
    bool const inside = c.kind == Kind::IntegerRange ? value >= c.operand[0] && value <= c.operand[1]
                                                     : std::find(c.operand.begin(), c.operand.end(), value) != c.operand.end();
    if (c.comparison == "=") return inside;
    if (c.comparison == "!=") return !inside;
    // Only the orderings get this far, and ReadCondition allows them a single integer, so front()
    // is the bound.
    LONG const n = c.operand.front();
    if (c.comparison == "<") return value < n;
    if (c.comparison == "<=") return value <= n;
    if (c.comparison == ">") return value > n;
    return value >= n;
  }

  /// The row's trigger as the engine sees it: its state and whether it is executable.
  std::string TriggerState(std::string const& origin) {
    ConstraintEngineMkII* engine = manager->GetConstraintEngineMkII();
    if (!engine) return "no engine";
    std::string text;
    // Constraints are matched by origin text. If a row produced several, the states of each are
    // appended.
    for (ConstraintMkII* constraint : engine->GetConstraints()) {
      if (Utf8(constraint->GetDebugOriginLocationString()) != origin) continue;
      IConditionMkII& trigger = constraint->GetTriggerCondition();
      text += " trigger state " + std::to_string(trigger.EvaluateCondition()) + ", executable state " +
              std::to_string(trigger.GetConditionExecutableState()) + ";";
    }
    return text.empty() ? "no constraint of the row" : text;
  }

  std::vector<std::string> trace;
};

// The separator must not be empty, or the search would match at start for ever. Text without a
// separator comes back as one part, so a trigger with a single condition needs no special case.
std::vector<std::string> Split(std::string const& text, std::string const& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

/// Keeps what it is given.
class Keeping : public IConstraintsIntegratorMkII {
 public:
  bool IsMkIIEngineInUse() override { return true; }
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    definitions.push_back(definition);
  }
  // Context sets are dropped; ReadPath takes contexts from the predefined table instead.
  void AddContextSet(SharedPtr<ContextSet>) override {}
  Definitions definitions;
};

/// Drives one row and writes what it gave into the report.
void DriveOne(SharedPtr<ConstraintMkIIDefinition> const& definition, DeviceOffer const& device, Report& report) {
  // A row ends in one of three places: notDriven when it cannot be read or set up, failed when it
  // was driven but did not behave, acted when the target followed the trigger.
  std::string const origin = Utf8(definition->GetDebugOriginLocationString());
  ConstraintDefinitionFieldTexts const fields = ConstraintDefinitionFields(*definition.Get());
  std::string why;
  std::vector<TriggerPlan> drives;
  std::set<std::vector<LONG>> paths;
  for (std::string const& part : Split(fields.trigger, " & ")) {
    std::optional<Condition> condition = ReadCondition(part, why);
    std::optional<TriggerPlan> drive = condition ? PlanTrigger(*condition, why) : std::nullopt;
    // Two conditions on one feature would each plan their own start and holding value, and the
    // feature can keep only one. The comma expression records the reason and clears the plan, so
    // the check below reports it.
    if (drive && !paths.insert(drive->offer.path).second) why = "a trigger over one feature twice", drive.reset();
    if (!drive) {
      report.notDriven[origin] = "trigger: " + why;
      return;
    }
    drives.push_back(*drive);
  }
  if (fields.target.find(" & ") != std::string::npos) {
    report.notDriven[origin] = "target: a conjunction";
    return;
  }
  std::optional<Condition> target = ReadCondition(fields.target, why);
  if (!target) {
    report.notDriven[origin] = "target: " + why;
    return;
  }
  // Setting the trigger would itself change the target's feature, so the outcome would show
  // nothing about the row.
  if (paths.count(target->path)) {
    report.notDriven[origin] = "target: the feature of a trigger";
    return;
  }
  TargetPlan const check = PlanTarget(*target);
  std::vector<Offer> offers;
  for (TriggerPlan const& drive : drives) offers.push_back(drive.offer);
  offers.push_back(check.offer);

  OneRowModel model(definition, offers, device);
  // The trigger's state is read at the moment of failure, which helps to tell a trigger that never
  // held from a target that was not enforced.
  auto fail = [&](std::string const& seen) { report.failed[origin] = seen + ";" + model.TriggerState(origin); };
  for (Offer const& offer : offers)
    if (model.Read(offer) != offer.initial) {
      report.notDriven[origin] = "the model keeps no value of " + PathText(offer.path) + " there (reads " +
                                 std::to_string(model.Read(offer)) + ", offered " + std::to_string(offer.initial) + ")";
      return;
    }
  // If the target already held, its holding later would prove nothing.
  if (model.Holds(check)) return fail("the target holds before the trigger is set");
  for (TriggerPlan const& drive : drives) {
    model.Set(drive.offer, drive.holding);
    // A wrong reading is tolerated for now unless the model no longer offers the option value; the
    // loop below judges the readings once every trigger is set.
    if (model.Read(drive.offer) != drive.holding && drive.offer.syntax == AttributeValue::AVTE_OPTION &&
        !model.Offered(drive.offer, drive.holding))
      return fail(PathText(drive.offer.path) + " " + std::to_string(drive.holding) + " is no supported value");
  }
  // All triggers are read again after the last one is set, because setting one may have changed
  // another.
  for (TriggerPlan const& drive : drives)
    if (model.Read(drive.offer) != drive.holding)
      return fail(PathText(drive.offer.path) + " reads " + std::to_string(model.Read(drive.offer)) + " once set to " +
                  std::to_string(drive.holding));
  // Nothing here sets the target's feature, and it failed its condition before, so holding now is
  // the effect of setting the triggers.
  if (!model.Holds(check))
    return fail("the target does not hold: " + PathText(check.offer.path) + " reads " +
                std::to_string(model.Read(check.offer)));
  report.acted.insert(origin);
}

}  // namespace

// Rows do not affect each other: each gets its own model, and one that throws is listed as failed
// while the rest go on. Null definitions are skipped and appear nowhere in the report. Results are
// keyed by origin, so definitions with the same origin share an entry.
Report Drive(Definitions const& definitions, DeviceOffer const& device) {
  Report report;
  for (SharedPtr<ConstraintMkIIDefinition> const& definition : definitions)
    if (definition.Get()) {
      try {
        DriveOne(definition, device, report);
      } catch (std::exception const& e) {
        report.failed[Utf8(definition->GetDebugOriginLocationString())] = std::string("threw: ") + e.what();
      }
    }
  return report;
}

// Collects definitions without driving them. A model populated from no sources supplies the
// interfaces the guards need, and each matching set passes its rows to the keeper.
Definitions EveryRowOf(std::set<std::string_view> const& sets) {
  ManagerFixture listing;
  std::vector<DataSource*> none;
  listing.manager->PopulateFromSourceData(none, false);
  Keeping keep;
  DeviceRowGuards guards(nullptr, 0, listing.manager.get(), &listing.manager->GetCapabilitiesIntegrator(), keep);
  for (constraintrows::RowSetEntry const& set : constraintrows::GeneratedRowSets())
    if (sets.count(set.set) || sets.count(set.family))
      constraintrows::AddRows(keep, set.rows, guards, constraintrows::DeclaredBindings(set),
                              constraintrows::Guards::SetAside);
  return keep.definitions;
}

// Drops the reasons, for callers that compare only which rows were left undriven.
std::set<std::string> NotDrivenOrigins(Report const& report) {
  std::set<std::string> origins;
  for (auto const& [origin, why] : report.notDriven) origins.insert(origin);
  return origins;
}

// Checks both ways: a row that was not driven or failed must be named, and a named row must exist
// and must not act. An empty result means the names fit the report exactly; a failed row is
// excused if it is named.
std::vector<std::string> Unaccounted(Report const& report, std::map<std::string, std::string> const& named) {
  std::vector<std::string> lines;
  for (auto const* rows : {&report.notDriven, &report.failed})
    for (auto const& [origin, why] : *rows)
      if (!named.count(origin)) lines.push_back(origin + ": " + why);
  for (auto const& [origin, scenario] : named) {
    // Catches a name that is out of date: once the row acts by itself, its entry has to go.
    if (report.acted.count(origin)) lines.push_back(origin + ": acts, yet is named (" + scenario + ")");
    else if (!report.notDriven.count(origin) && !report.failed.count(origin))
      lines.push_back(origin + ": named, but no such row was given");
  }
  return lines;
}

// Compares the scenario names with the tests registered in the running program, so a renamed or
// removed test shows up here.
std::set<std::string> UnknownScenarios(std::map<std::string, std::string> const& scenarios) {
  std::set<std::string> tests;
  ::testing::UnitTest const& unit = *::testing::UnitTest::GetInstance();
  // The total counts include tests that a filter leaves out, so a filtered run does not make a
  // scenario look unknown.
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    ::testing::TestSuite const& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j)
      tests.insert(std::string(suite.name()) + "." + suite.GetTestInfo(j)->name());
  }
  std::set<std::string> unknown;
  for (auto const& [origin, scenario] : scenarios)
    if (std::string const test = scenario.substr(0, scenario.find(' '));
        test.find(':') == std::string::npos && !tests.count(test))
      unknown.insert(test);
  return unknown;
}

}  // namespace rowacting

// CbrRestrictionList: the conditions of a restriction list's constraints, with the special
// cases for colour and trays.
#include "CbrRestrictionList.h"

#include <algorithm>

#include "BooleanValue.h"
#include "CbrConstraintServices.h"
#include "CbrRestriction.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "DataModelObserverInterfaces.h"
#include "DimensionValue.h"
#include "EventNotification.h"
#include "FeatureIdWithContext.h"
#include "IntegerValue.h"
#include "OptionValue.h"
#include "StringValue.h"

using namespace DataModelIds;

namespace {

constexpr LONG kSides = 46, kSaveDisposition = 63, kColorEffectsType = 115, kInputTray = 193, kCoverFront = 197,
               kCoverBack = 198, kJobSaveDisposition = 202, kSaveInfo = 203, kSeparatorCol = 420, kSaveContext = 635,
               kColorAdjustmentSet = 673, kPrivateUiTray = 2087;
constexpr LONG kColor = 5970, kMonochromeGrayscale = 6018, kUnspecified = 5001;
// The private user interface's tray values of each tray.
struct TrayValues {
  LONG tray;
  std::vector<LONG> privateValues;
};
// A list of trays becomes its rows laid end to end, in the order of the list: 7153 and 7154 give
// 20214, 20223, 20215, 20224. A tray that gains or loses private values only needs its row changed
// here.
const TrayValues kTrays[] = {
    {7151, {20232, 20233, 20234, 20235}}, {7153, {20214, 20223}}, {7154, {20215, 20224}}, {7155, {20216, 20225}},
    {7156, {20217, 20226}}, {7157, {20218, 20227}}, {7158, {20219, 20228}}, {7159, {20220, 20229}},
    {7160, {20221, 20230}}, {7161, {20222, 20231}}, {7162, {kUnspecified}},
};

FeatureId Feature(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId Value(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

// The features are pushed in the order given, so the outer one has to come first. A default-built
// path, as used for the plain cases, means no context.
FeatureIdWithContext Context(std::initializer_list<LONG> features) {
  FeatureIdWithContext path;
  for (LONG feature : features) path.PushSetting(Feature(feature));
  return path;
}

// Trays without a row are dropped silently, so the output can be shorter than the input or even
// empty. The output is cleared before the input is read, so the two must be different vectors.
void ConvertTrayValuesToPrivateUiTrayValues(std::vector<ValueId> const& trays, std::vector<ValueId>& out) {
  out.clear();
  for (ValueId const& tray : trays) {
    auto found = std::find_if(std::begin(kTrays), std::end(kTrays),
                              [&tray](TrayValues const& row) { return row.tray == tray.GetValueEnum(); });
    if (found == std::end(kTrays)) continue;
    for (LONG value : found->privateValues) out.push_back(Value(value));
  }
}

// The rollback of a restriction as condition options: what the engine rolls the feature back to.
ConditionOptions RollbackOptions(CbrRestriction const& restriction, bool privateTray) {
  AttributeValue const* rollback = restriction.GetRollbackAttributeValue();
  // A restriction without a rollback value still yields options, the default ones, so the caller
  // needs no null check.
  if (!rollback) return ConditionOptions();
  // The type tag is what makes the static_casts below valid; each case must cast to the class that
  // its tag denotes.
  switch (rollback->GetAttributeValueType()) {
    case AttributeValue::AVTE_OPTION: {
      ValueId const* value = restriction.GetRollbackValueId();
      if (!value) return ConditionOptions();
      if (!privateTray) return ConditionOptions(*value);
      std::vector<ValueId> converted;
      ConvertTrayValuesToPrivateUiTrayValues({*value}, converted);
      return converted.empty() ? ConditionOptions() : ConditionOptions(converted.front());
    }
    case AttributeValue::AVTE_INTEGER:
      return ConditionOptions(static_cast<int>(static_cast<IntegerValue const&>(*rollback).GetInteger()));
    case AttributeValue::AVTE_DIMENSION:
      return ConditionOptions(static_cast<DimensionValue const&>(*rollback).GetDimension());
    case AttributeValue::AVTE_STRING:
      return ConditionOptions(static_cast<StringValue const&>(*rollback).GetString());
    case AttributeValue::AVTE_BOOLEAN:
      return ConditionOptions(static_cast<BooleanValue const&>(*rollback).GetBoolean());
    default:
      return ConditionOptions();
  }
}

}  // namespace

// Index counts from 0, and a false result means that index + 1 has conditions as well.
// Restrictions can need different numbers of constraints, so the results are combined with and:
// the list is finished only when each restriction in it is. An empty list returns true and leaves
// both conditions as they were.
bool CbrRestrictionList::PopulateConstraintConditions(CbrConstraintServices& services,
                                                      DataModelObserverInterfaces& interfaces, unsigned int index,
                                                      SharedPtr<Condition>& trigger, SharedPtr<Condition>& target,
                                                      bool testOnly) const {
  bool last = true;
  for (std::size_t k = 0; k < m_restrictions.size(); ++k) {
    CbrRestriction const& restriction = *m_restrictions[k].Get();
    // With restrictions A = x and B = y the constraint reads: when A equals x, B must not equal y.
    // The order of the list therefore decides which feature is constrained.
    if (k + 1 < m_restrictions.size()) {
      last &= PopulateConstraintCondition(services, interfaces, index, restriction, trigger, EQUAL_TO, testOnly);
      continue;
    }
    // The extra trigger condition depends on sides being the last restriction; sides among the
    // earlier ones goes through the ordinary path alone.
    if (restriction.GetRestrictedFeature().GetFeatureEnum() == kSides)
      CbrConstraintServices::AddOrAssignCondition(trigger, services.BuildOneSidedMediaTypeCondition());
    last &= PopulateConstraintCondition(services, interfaces, index, restriction, target, NOT_EQUAL_TO, testOnly);
  }
  return last;
}

bool CbrRestrictionList::PopulateConstraintCondition(CbrConstraintServices& services,
                                                     DataModelObserverInterfaces& interfaces, unsigned int index,
                                                     CbrRestriction const& restriction,
                                                     SharedPtr<Condition>& condition, tagComparisonEnum comparison,
                                                     bool testOnly) const {
  const LONG restricted = restriction.GetRestrictedFeature().GetFeatureEnum();
  // From index 2 on, the tray cases below address the private tray feature, whose values differ
  // from those of the tray itself. This bound must stay in step with the switch.
  const bool privateTray = restricted == kInputTray && index >= 2;
  // Only the first constraint carries the rollback; later indexes get default options.
  ConditionOptions options = index == 0 ? RollbackOptions(restriction, false) : ConditionOptions();
  FeatureIdWithContext context;
  FeatureId feature = restriction.GetRestrictedFeature();
  std::vector<ValueId> values = restriction.GetRestrictionValues();
  // True when the values are the permitted ones, in which case the comparison has to be turned
  // round.
  bool invert = !restriction.AreRestrictionValuesNotAllowed();
  bool result = true;
  // Forbidding colour alone takes two constraints. Index 0 forbids the value on the feature
  // itself; index 1 works on the colour adjustment set instead.
  if (restricted == kColorEffectsType && restriction.AreRestrictionValuesNotAllowed() && values.size() == 1 &&
      values[0].GetValueEnum() == kColor) {
    if (index == 0) {
      result = false;
      // Sent from index 0 only, so a real run over the indexes reports it once for this
      // restriction, and a test run does not report it.
      if (!testOnly) interfaces.ProcessEvent(EventNotification(EventId(EVENT_COLOR_RESTRICTED)));
    } else {
      feature = Feature(kColorAdjustmentSet);
      values = {Value(kMonochromeGrayscale)};
      // The branch is entered with invert false, so it becomes true here: as a target, "not equal"
      // turns into the demand that the set be monochrome grayscale.
      invert = !invert;
    }
  } else if (restricted == kInputTray) {
    const bool privateUi = FeatureId::DoesFeatureIdExist(static_cast<tagFeatureEnum>(kPrivateUiTray));
    // Index 0 restricts the tray itself and 1 the tray within the separator context; 2 to 5 repeat
    // the restriction on the private tray feature, first without a context and then in the
    // separator, front cover and back cover contexts.
    switch (index) {
      case 0: result = false; break;
      // Without the private tray feature the sequence ends here after two constraints; with it
      // there are six.
      case 1: context = Context({kSeparatorCol}); result = !privateUi; break;
      case 2: feature = Feature(kPrivateUiTray); result = false; break;
      case 3: context = Context({kSeparatorCol}); feature = Feature(kPrivateUiTray); result = false; break;
      case 4: context = Context({kCoverFront}); feature = Feature(kPrivateUiTray); result = false; break;
      default: context = Context({kCoverBack}); feature = Feature(kPrivateUiTray); break;
    }
    if (privateTray) {
      std::vector<ValueId> converted;
      ConvertTrayValuesToPrivateUiTrayValues(values, converted);
      values = converted;
    }
  } else if (restricted == kSaveContext) {
    context = Context({kJobSaveDisposition, kSaveInfo});
  } else if (restricted == kSaveDisposition) {
    context = Context({kJobSaveDisposition});
  }
  // Reached for every index, including those that return false: the result speaks about further
  // constraints, not about whether this one was filled in. The condition is shared by the caller's
  // loop, so the parts of several restrictions gather in it.
  CbrConstraintServices::AddOrAssignCondition(
      condition, services.BuildCondition(context, feature, CbrConstraintServices::GetCbrComparisonEnum(comparison, invert),
                                         values, options));
  return result;
}

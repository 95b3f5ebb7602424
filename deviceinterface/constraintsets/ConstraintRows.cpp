// ConstraintRows: the interpreter of the device constraint rows: each row's guard decided, its
// conditions and options built with the constraint language, its definition handed over.
#include "ConstraintRows.h"

#include <string_view>

#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ContextSet.h"
#include "DisableCondition.h"
#include "Dimension.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "IConstraintsIntegratorMkII.h"
#include "MediaSizeRangeCondition.h"
#include "MediaSizeTypeCondition.h"
#include "RangeOfInteger.h"
#include "SharedPtr.h"
#include "ValSet.h"
#include "ValueId.h"

namespace constraintrows {
namespace {

using namespace DataModelIds;

FeatureId Feature(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }

/// A listed context: the path from the job (the empty path is the job).
FeatureIdWithContext MakeContext(std::span<LONG const> steps) {
  if (steps.empty()) return FeatureIdWithContext();
  FeatureIdWithContext path(Feature(steps[0]));
  for (LONG step : steps.subspan(1)) path.PushSetting(Feature(step));
  return path;
}

/// f: the feature at the job level; a/b/c: the path's deepest feature inside the rest; f@S|T|{..}:
/// the feature in every context of the union of the sets and the listed contexts (f@!..: outside).
ConstrainableFeature MakeFeature(RowFeature const& ref) {
  auto const include = ref.exclude ? SET_EXCLUDE : SET_INCLUDE;
  if (ref.sets.size() == 1 && ref.contexts.empty())
    return ConstrainableFeature(Feature(ref.path[0]), ref.sets[0](), include);
  if (!ref.sets.empty() || !ref.contexts.empty()) {
    ContextSet contexts;
    for (ContextSetGetter set : ref.sets) contexts = contexts | set();
    for (std::span<LONG const> const& listed : ref.contexts) contexts.Add(MakeContext(listed));
    return ConstrainableFeature(Feature(ref.path[0]), contexts, include);
  }
  if (ref.path.size() == 1) return ConstrainableFeature(static_cast<tagFeatureEnum>(ref.path[0]));
  FeatureIdWithContext path(Feature(ref.path[0]));
  for (LONG step : ref.path.subspan(1)) path.PushSetting(Feature(step));
  return ConstrainableFeature(path);
}

ValSet MakeValues(std::span<LONG const> values) {
  ValSet set;
  for (LONG value : values) set.Add(ValueId(static_cast<tagValueEnum>(value)));
  return set;
}

/// The bracket's options, several joined with ConditionOptions::operator| as written.
ConditionOptions MakeConditionOptions(std::span<ConditionOption const> options) {
  ConditionOptions joined;
  for (ConditionOption const& option : options) {
    switch (option.kind) {
      case ConditionOption::Unspecified:
        joined = joined | ConditionOptions(static_cast<ConditionOptions::TreatmentOfUnspecifiedEnum>(option.value));
        break;
      case ConditionOption::SpecialPages:
        joined = joined |
                 ConditionOptions(static_cast<ConditionOptions::TreatmentOfUnspecifiedInSpecialPagesEnum>(option.value));
        break;
      case ConditionOption::Preferred:
        joined = joined | ConditionOptions(static_cast<tagValueEnum>(option.value));
        break;
      case ConditionOption::Unsupported:
        joined = joined | ConditionOptions(static_cast<ConditionOptions::TreatmentOfUnsupportedFeatureEnum>(option.value));
        break;
    }
  }
  return joined;
}

Condition MakeComparison(ConditionRecord const& record, ConstrainableFeature const& feature,
                         ConditionOptions const& options) {
  auto const comparison = static_cast<tagComparisonEnum>(record.comparison);
  switch (record.operand) {
    case OperandKind::Value:
      return Condition(feature, comparison, static_cast<tagValueEnum>(record.values[0]), options);
    case OperandKind::ValueSet: return Condition(feature, comparison, MakeValues(record.values), options);
    case OperandKind::Integer: return Condition(feature, comparison, static_cast<int>(record.values[0]), options);
    case OperandKind::Boolean: return Condition(feature, comparison, record.values[0] != 0, options);
    case OperandKind::Text: return Condition(feature, comparison, CXString(record.text), options);
    case OperandKind::Feature: return Condition(feature, comparison, MakeFeature(record.other), options);
    case OperandKind::IntegerRange:
      return Condition(feature, comparison,
                       RangeOfInteger(static_cast<int>(record.values[0]), static_cast<int>(record.values[1])), options);
  }
  return Condition();
}

Condition MakeCondition(ConditionRecord const& record, GuardEnv& env) {
  ConstrainableFeature const feature = MakeFeature(record.feature);
  ConditionOptions const options = MakeConditionOptions(record.options);
  auto const comparison = static_cast<tagComparisonEnum>(record.comparison);
  switch (record.kind) {
    case ConditionKind::Compare: return MakeComparison(record, feature, options);
    case ConditionKind::Disable:
    case ConditionKind::DisableValues:
      return Condition(DisableCondition(feature, SET_INCLUDE, MakeValues(record.values)));
    case ConditionKind::DisableExcept:
      return Condition(DisableCondition(feature, SET_EXCLUDE, MakeValues(record.values)));
    case ConditionKind::SizeType: {
      MediaHandler& handler = env.GetMediaHandler();
      return Condition(MediaSizeTypeCondition(feature, comparison, static_cast<PageSizeTypeEnum>(record.values[0]),
                                              handler, options));
    }
    case ConditionKind::SizeRange: {
      auto const unit = static_cast<Dimension::UnitsEnum>(record.unit);
      Dimension const minProcess(Number(record.bounds[0]), unit), maxProcess(Number(record.bounds[1]), unit);
      Dimension const minCross(Number(record.bounds[2]), unit), maxCross(Number(record.bounds[3]), unit);
      MediaHandler& handler = env.GetMediaHandler();
      return Condition(
          MediaSizeRangeCondition(feature, comparison, minProcess, maxProcess, minCross, maxCross, handler, options));
    }
  }
  return Condition();
}

/// The parts of a trigger or target joined into one condition (a & b & c: one condition of three parts).
Condition MakeConditions(std::span<ConditionRecord const> records, GuardEnv& env) {
  Condition joined;
  for (ConditionRecord const& record : records) joined = std::move(joined) | MakeCondition(record, env);
  return joined;
}

ConstraintMkIIOptions MakeOption(OptionRecord const& option) {
  switch (option.kind) {
    case OptionRecord::Type: return ConstraintMkIIOptions(static_cast<ConstraintMkIIOptions::ConstraintType>(option.value));
    case OptionRecord::Disable:
      return ConstraintMkIIOptions(static_cast<ConstraintMkIIOptions::DisableBehaviorEnum>(option.value));
    case OptionRecord::Removal:
      return ConstraintMkIIOptions(static_cast<ConstraintMkIIOptions::AllowOrPreventCapabilityRemovalEnum>(option.value));
    case OptionRecord::Rollback:
      return ConstraintMkIIOptions(static_cast<ConstraintMkIIOptions::AllowOrPreventRollbackEnum>(option.value));
    case OptionRecord::Priority: return ConstraintMkIIOptions(static_cast<ObserverPriorityEnum>(option.value));
    case OptionRecord::Info: return ConstraintMkIIOptions(static_cast<std::uint32_t>(option.value));
  }
  return ConstraintMkIIOptions();
}

/// The names joined from left to right; none gives the default options.
ConstraintMkIIOptions MakeOptions(std::span<OptionRecord const> options) {
  if (options.empty()) return ConstraintMkIIOptions();
  ConstraintMkIIOptions joined = MakeOption(options[0]);
  for (OptionRecord const& option : options.subspan(1)) joined = joined | MakeOption(option);
  return joined;
}

/// One row: temporaries first, then the one definition, which only the integrator keeps.
void AddRow(IConstraintsIntegratorMkII& integrator, RowRecord const& row, GuardEnv& env) {
  Condition const trigger = MakeConditions(row.trigger, env);
  Condition const target = MakeConditions(row.target, env);
  ConstraintMkIIOptions const options = MakeOptions(row.options);
  SharedPtr<ConstraintMkIIDefinition> definition(new ConstraintMkIIDefinition(trigger, target, options));
  definition->SetDebugOriginLocationString(CXString(row.origin));
  integrator.AddConstraintDefinition(definition);
}

}  // namespace

std::span<RowRecord const> RowSet(std::string_view set) {
  for (RowSetEntry const& entry : GeneratedRowSets())
    if (set == entry.set) return entry.rows;
  return {};
}

bool GuardDecision::AtomHolds(GuardAtom const& atom) {
  switch (atom.kind) {
    case GuardAtom::All: return true;
    case GuardAtom::Ids:
      if (!m_haveId) m_productId = m_env.GetProductUniqueId(), m_haveId = true;
      for (char16_t const* id : atom.names)
        if (m_productId.Compare(id) == 0) return true;
      return false;
    case GuardAtom::Models:
      if (!m_haveModel) m_modelName = m_env.GetModelName(), m_haveModel = true;
      for (char16_t const* name : atom.names)
        if (m_modelName.Compare(name) == 0) return true;
      return false;
    case GuardAtom::Pdl: return (m_env.GetPdlBits() & static_cast<std::uint64_t>(atom.number)) != 0;
    case GuardAtom::Colour: return m_env.IsColorDevice();
    case GuardAtom::MkII: return m_env.IsMkIIEngineInUse();
    case GuardAtom::Supported: return m_env.IsFeatureSupported(static_cast<tagFeatureEnum>(atom.number));
  }
  return false;
}

bool GuardDecision::Holds(std::span<GuardAtom const> guard) {
  for (GuardAtom const& atom : guard)
    if (AtomHolds(atom) == atom.negated) return false;
  return true;
}

void AddRows(IConstraintsIntegratorMkII& integrator, std::span<RowRecord const> rows, GuardEnv& env, Guards guards) {
  GuardDecision decision(env);
  for (RowRecord const& row : rows)
    if (guards == Guards::SetAside || decision.Holds(row.guard)) AddRow(integrator, row, env);
}

}  // namespace constraintrows

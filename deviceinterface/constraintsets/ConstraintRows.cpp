// ConstraintRows: the interpreter of the device constraint rows: each row's guard decided, its
// conditions and options built with the constraint language, its definition handed over.
#include "ConstraintRows.h"

#include <map>
#include <stdexcept>
#include <string>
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
#include "tlmwin/unicode.h"

namespace constraintrows {
namespace {

using namespace DataModelIds;

// Rows store features as plain numbers. The cast does no range check, so a row's number must
// already be a feature number.
FeatureId Feature(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }

/// What one row is built with: the device facts, the bound variables, and the row for messages.
struct RowScope {
  // References only: AddRows makes one scope per row, and it must not outlive the environment, the
  // bindings or the row it points to.
  GuardEnv& env;
  RowBindings const& bindings;
  RowRecord const& row;

  // The message adds the $ itself, so the name is passed without it. For label 12 of the set
  // Common and variable S it reads "constraint row Common#12: the variable $S is not bound".
  [[noreturn]] void Unbound(char const* variable) const {
    throw std::logic_error(std::string("constraint row ") + row.set + "#" + row.label + ": the variable $" +
                           variable + " is not bound");
  }
  // Turns the null that a RowBindings lookup gives for an unbound name into the exception. The
  // reference returned points into the bindings, not to a copy.
  template <typename T>
  T const& Bound(T const* slot, char const* variable) const {
    if (!slot) Unbound(variable);
    return *slot;
  }
};

/// A listed context: the path from the job (the empty path is the job).
FeatureIdWithContext MakeContext(std::span<LONG const> steps) {
  // Needed before steps[0] and subspan(1), neither of which is defined on an empty span.
  if (steps.empty()) return FeatureIdWithContext();
  FeatureIdWithContext path(Feature(steps[0]));
  for (LONG step : steps.subspan(1)) path.PushSetting(Feature(step));
  return path;
}

/// f: the feature at the job level; a/b/c: the path's deepest feature inside the rest; f@S|T|{..}:
/// the feature in every context of the union of the sets and the listed contexts (f@!..: outside).
ConstrainableFeature MakeFeature(RowFeature const& ref, RowScope const& scope) {
  auto const include = ref.exclude ? SET_EXCLUDE : SET_INCLUDE;
  // The forms are tried in a fixed order, and a context variable wins over listed sets and
  // contexts. In each form with contexts only path[0] is read, so such a reference names a single
  // feature.
  if (ref.contextVariable)
    return ConstrainableFeature(Feature(ref.path[0]),
                                scope.Bound(scope.bindings.Contexts(ref.contextVariable), ref.contextVariable), include);
  // One predefined set with nothing listed is passed on as it is; a union has to be built only
  // when there is more to join.
  if (ref.sets.size() == 1 && ref.contexts.empty())
    return ConstrainableFeature(Feature(ref.path[0]), ref.sets[0](), include);
  if (!ref.sets.empty() || !ref.contexts.empty()) {
    ContextSet contexts;
    for (ContextSetGetter set : ref.sets) contexts = contexts | set();
    for (std::span<LONG const> const& listed : ref.contexts) contexts.Add(MakeContext(listed));
    return ConstrainableFeature(Feature(ref.path[0]), contexts, include);
  }
  // From here on there are no contexts, so the exclude flag has no effect. A path {210} gives
  // feature 210 at the job level, while {210, 174} gives feature 174 inside 210.
  if (ref.path.size() == 1) return ConstrainableFeature(static_cast<tagFeatureEnum>(ref.path[0]));
  FeatureIdWithContext path(Feature(ref.path[0]));
  for (LONG step : ref.path.subspan(1)) path.PushSetting(Feature(step));
  return ConstrainableFeature(path);
}

// Works for a record's span as well as for a bound vector. An empty source gives an empty set.
template <typename Values>
ValSet MakeValues(Values const& values) {
  ValSet set;
  for (LONG value : values) set.Add(ValueId(static_cast<tagValueEnum>(value)));
  return set;
}

/// The bracket's options, several joined with ConditionOptions::operator| as written.
ConditionOptions MakeConditionOptions(std::span<ConditionOption const> options, RowScope const& scope) {
  // With no options in the row the loop does not run and the default ConditionOptions are
  // returned.
  ConditionOptions joined;
  for (ConditionOption const& option : options) {
    switch (option.kind) {
      // The enum type of each cast picks the ConditionOptions constructor. The same number, say 1,
      // means something different under each kind, so a cast must match its case.
      case ConditionOption::Unspecified:
        joined = joined | ConditionOptions(static_cast<ConditionOptions::TreatmentOfUnspecifiedEnum>(option.value));
        break;
      case ConditionOption::SpecialPages:
        joined = joined |
                 ConditionOptions(static_cast<ConditionOptions::TreatmentOfUnspecifiedInSpecialPagesEnum>(option.value));
        break;
      case ConditionOption::Preferred: {
        // A named variable takes precedence over the number in the record. If it is unbound, the
        // row fails here, before any definition exists.
        LONG const value =
            option.variable ? scope.Bound(scope.bindings.Value(option.variable), option.variable) : option.value;
        joined = joined | ConditionOptions(static_cast<tagValueEnum>(value));
        break;
      }
        break;
      case ConditionOption::Unsupported:
        joined = joined | ConditionOptions(static_cast<ConditionOptions::TreatmentOfUnsupportedFeatureEnum>(option.value));
        break;
    }
  }
  return joined;
}

Condition MakeComparison(ConditionRecord const& record, ConstrainableFeature const& feature,
                         ConditionOptions const& options, RowScope const& scope) {
  auto const comparison = static_cast<tagComparisonEnum>(record.comparison);
  // A variable is looked up by the operand kind: Value reads a single bound number, and any other
  // kind reads a bound value set. Binding a name with BindValues does not satisfy a Value operand,
  // because the two live in separate maps.
  if (record.variable && record.operand == OperandKind::Value)
    return Condition(feature, comparison,
                     static_cast<tagValueEnum>(scope.Bound(scope.bindings.Value(record.variable), record.variable)),
                     options);
  if (record.variable)
    return Condition(feature, comparison,
                     MakeValues(scope.Bound(scope.bindings.Values(record.variable), record.variable)), options);
  // The operand comes from the record itself. The cast or conversion in each case selects the
  // Condition constructor: a stored 1 becomes an option value, the int 1 or the bool true
  // depending on the kind. The numeric cases index values directly, so the record needs at least
  // one number, and an integer range needs two.
  switch (record.operand) {
    case OperandKind::Value:
      return Condition(feature, comparison, static_cast<tagValueEnum>(record.values[0]), options);
    case OperandKind::ValueSet: return Condition(feature, comparison, MakeValues(record.values), options);
    case OperandKind::Integer: return Condition(feature, comparison, static_cast<int>(record.values[0]), options);
    case OperandKind::Boolean: return Condition(feature, comparison, record.values[0] != 0, options);
    case OperandKind::Text: return Condition(feature, comparison, CXString(record.text), options);
    case OperandKind::Feature: return Condition(feature, comparison, MakeFeature(record.other, scope), options);
    case OperandKind::IntegerRange:
      return Condition(feature, comparison,
                       RangeOfInteger(static_cast<int>(record.values[0]), static_cast<int>(record.values[1])), options);
  }
  return Condition();
}

Condition MakeCondition(ConditionRecord const& record, RowScope const& scope) {
  GuardEnv& env = scope.env;
  // Feature and options are built before the kind is looked at, so an unbound variable in either
  // one fails the row even for the disable kinds, which do not use the options.
  ConstrainableFeature const feature = MakeFeature(record.feature, scope);
  ConditionOptions const options = MakeConditionOptions(record.options, scope);
  auto const comparison = static_cast<tagComparisonEnum>(record.comparison);
  switch (record.kind) {
    case ConditionKind::Compare: return MakeComparison(record, feature, options, scope);
    // Both kinds are built alike: the record's values go into the set, which is empty when the
    // record lists none. DisableExcept differs only in passing SET_EXCLUDE, which turns the listed
    // values into the exceptions.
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
      // One unit applies to all four bounds of the record, so a range cannot mix units.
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
Condition MakeConditions(std::span<ConditionRecord const> records, RowScope const& scope) {
  // Starts from an empty condition and appends the parts in record order. A row with no records on
  // this side gets the default Condition.
  Condition joined;
  for (ConditionRecord const& record : records) joined = std::move(joined) | MakeCondition(record, scope);
  return joined;
}

// As with the condition options, the cast to the matching type chooses the constructor, and the
// numbers are meaningful only together with their kind. An Entry record contributes just default
// options here.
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
    case OptionRecord::Entry: break;  // made per entry by AddEntryRow
  }
  return ConstraintMkIIOptions();
}

/// The names joined from left to right; none gives the default options.
ConstraintMkIIOptions MakeOptions(std::span<OptionRecord const> options) {
  // Guards options[0] and subspan(1) below against an empty span.
  if (options.empty()) return ConstraintMkIIOptions();
  ConstraintMkIIOptions joined = MakeOption(options[0]);
  for (OptionRecord const& option : options.subspan(1)) joined = joined | MakeOption(option);
  return joined;
}

/// One row: temporaries first, then the one definition, which only the integrator keeps.
void AddRow(IConstraintsIntegratorMkII& integrator, RowRecord const& row, RowScope const& scope) {
  // Variables are resolved while these three are built. If one is unbound, the exception leaves
  // before the definition is allocated, and the integrator has received nothing for this row.
  Condition const trigger = MakeConditions(row.trigger, scope);
  Condition const target = MakeConditions(row.target, scope);
  ConstraintMkIIOptions const options = MakeOptions(row.options);
  SharedPtr<ConstraintMkIIDefinition> definition(new ConstraintMkIIDefinition(trigger, target, options));
  // The origin is set before the hand-over, so the integrator receives a definition that already
  // names its row.
  definition->SetDebugOriginLocationString(CXString(row.origin));
  integrator.AddConstraintDefinition(definition);
}

/// The entry's feature at the job level, or the row's path when the entry is for its last feature.
ConstrainableFeature EntryFeature(RowRecord const& row, TableEntry const& entry) {
  // With an entry path {210, 175}, an entry for feature 175 constrains 175 inside 210, while an
  // entry for 174 constrains 174 at the job level. An empty path must be ruled out first, since
  // back() needs an element.
  if (row.entryPath.empty() || row.entryPath.back() != entry.feature)
    return ConstrainableFeature(static_cast<tagFeatureEnum>(entry.feature));
  FeatureIdWithContext path(Feature(row.entryPath[0]));
  for (LONG step : row.entryPath.subspan(1)) path.PushSetting(Feature(step));
  return ConstrainableFeature(path);
}

/// "feature = value" by the entry's operand kind: an option value, an int or a bool.
Condition EntryTarget(RowRecord const& row, TableEntry const& entry) {
  ConstrainableFeature const feature = EntryFeature(row, entry);
  // A value of 1 becomes the int 1 for Integer, true for Boolean and option value 1 otherwise.
  // Operand kinds without a case of their own are also treated as option values.
  switch (entry.operand) {
    case OperandKind::Integer: return Condition(feature, EQUAL_TO, static_cast<int>(entry.value), ConditionOptions());
    case OperandKind::Boolean: return Condition(feature, EQUAL_TO, entry.value != 0, ConditionOptions());
    default: return Condition(feature, EQUAL_TO, static_cast<tagValueEnum>(entry.value), ConditionOptions());
  }
}

/// A restriction; a non-zero message joined in, then a set clear flag.
ConstraintMkIIOptions EntryOptions(TableEntry const& entry) {
  // An entry with message 0 and no clear flag keeps the restriction alone. The message is already
  // a std::uint32_t and so reaches the same constructor as an Info option in MakeOption.
  ConstraintMkIIOptions options(ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION);
  if (entry.message != 0) options = options | ConstraintMkIIOptions(entry.message);
  if (entry.clear) options = options | ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR);
  return options;
}

/// One entry of a table row, as one row: labelled "set#label.n", n counting the entries from 1.
void AddEntryRow(IConstraintsIntegratorMkII& integrator, RowRecord const& row, TableEntry const& entry,
                 std::size_t number, RowScope const& scope) {
  // The trigger comes from the row and is rebuilt for each entry; target and options come from the
  // entry. The row's own target and options are not read for a table row.
  Condition const trigger = MakeConditions(row.trigger, scope);
  Condition const target = EntryTarget(row, entry);
  ConstraintMkIIOptions const options = EntryOptions(entry);
  // For an origin "Common#12" and number 3 the text becomes "Common#12.3".
  std::u16string const origin = std::u16string(row.origin) + u"." + tlm::platform::Utf8ToUtf16(std::to_string(number));
  SharedPtr<ConstraintMkIIDefinition> definition(new ConstraintMkIIDefinition(trigger, target, options));
  definition->SetDebugOriginLocationString(CXString(origin.c_str()));
  integrator.AddConstraintDefinition(definition);
}

}  // namespace

// A linear search by number; the first match wins.
char const* PrivateFeatureNameOf(LONG feature) {
  for (PrivateFeatureName const& entry : GeneratedPrivateFeatures())
    if (entry.feature == feature) return entry.name;
  return nullptr;
}

// Compares by content and returns the first match. A misspelt name is not an error here: the empty
// span makes AddRows build nothing, so a caller that relies on its rows has to check the size, as
// the common set does.
std::span<RowRecord const> RowSet(std::string_view set) {
  for (RowSetEntry const& entry : GeneratedRowSets())
    if (set == entry.set) return entry.rows;
  return {};
}

// Decides one atom without its negation, which Holds applies. Product id and model name are kept
// after the first read; the other facts are asked again for each atom.
bool GuardDecision::AtomHolds(GuardAtom const& atom, TableEntry const* entry) {
  switch (atom.kind) {
    case GuardAtom::All: return true;
    case GuardAtom::Ids:
      // The flag is set after the read, so if the read throws, the next atom asks again. An atom
      // with an empty name list does not hold.
      if (!m_haveId) m_productId = m_env.GetProductUniqueId(), m_haveId = true;
      for (char16_t const* id : atom.names)
        if (m_productId.Compare(id) == 0) return true;
      return false;
    case GuardAtom::Models:
      if (!m_haveModel) m_modelName = m_env.GetModelName(), m_haveModel = true;
      for (char16_t const* name : atom.names)
        if (m_modelName.Compare(name) == 0) return true;
      return false;
    // One shared bit is enough: device bits 0xC0 and an atom of 0x40 leave 0x40, which holds,
    // while device bits 0x80 leave 0.
    case GuardAtom::Pdl: return (m_env.GetPdlBits() & static_cast<std::uint64_t>(atom.number)) != 0;
    case GuardAtom::Colour: return m_env.IsColorDevice();
    case GuardAtom::MkII: return m_env.IsMkIIEngineInUse();
    case GuardAtom::Supported: return m_env.IsFeatureSupported(static_cast<tagFeatureEnum>(atom.number));
    // Without an entry, as for a plain row, the answer is false. The question concerns the entry's
    // feature at the job level, even when the row's entry path makes the target a nested feature.
    case GuardAtom::EntrySupported:
      return entry && m_env.IsFeatureSupported(static_cast<tagFeatureEnum>(entry->feature));
  }
  return false;
}

bool GuardDecision::Holds(std::span<GuardAtom const> guard, TableEntry const* entry) {
  // An atom fails the guard when its answer equals its negated flag: true with negated, or false
  // without. The first failure stops the loop, so later atoms put no question to the device. An
  // empty guard holds.
  for (GuardAtom const& atom : guard)
    if (AtomHolds(atom, entry) == atom.negated) return false;
  return true;
}

void AddRows(IConstraintsIntegratorMkII& integrator, std::span<RowRecord const> rows, GuardEnv& env, Guards guards) {
  // The temporary bindings live until the inner call returns. With nothing bound, a row that
  // reaches a variable throws.
  AddRows(integrator, rows, env, RowBindings(), guards);
}

void AddRows(IConstraintsIntegratorMkII& integrator, std::span<RowRecord const> rows, GuardEnv& env,
             RowBindings const& bindings, Guards guards) {
  // One decision object serves the whole call, so the product id and model name are read at most
  // once for all its rows, unless a read throws.
  GuardDecision decision(env);
  for (RowRecord const& row : rows) {
    RowScope const scope{env, bindings, row};
    if (!row.entries) {
      // SetAside is tested first, so listings put no guard questions to the device. For a plain
      // row, variables are looked up only after the guard holds; a skipped row may therefore have
      // unbound ones. A table row's entries must be bound in any case, as they are fetched before
      // the guard is asked.
      if (guards == Guards::SetAside || decision.Holds(row.guard)) AddRow(integrator, row, scope);
      continue;
    }
    // A table row: each entry in order, its guard decided for that entry.
    std::vector<TableEntry> const& entries = scope.Bound(bindings.Entries(row.entries), row.entries);
    // The number passed on is the entry's position, not a count of definitions built. If the
    // second of three entries is skipped, the labels are .1 and .3, so a label keeps pointing to
    // the same entry.
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (guards == Guards::SetAside || decision.Holds(row.guard, &entries[i]))
        AddEntryRow(integrator, row, entries[i], i + 1, scope);
  }
}

// ---- Bindings ----------------------------------------------------------------------------------

struct RowBindings::Slots {
  // One map per kind of variable, so one name can be bound once in each. The transparent
  // std::less<> lets a std::string_view be looked up without making a std::string.
  std::map<std::string, LONG, std::less<>> values;
  std::map<std::string, std::vector<LONG>, std::less<>> valueSets;
  std::map<std::string, ContextSet, std::less<>> contexts;
  std::map<std::string, std::vector<TableEntry>, std::less<>> entries;
};

namespace {
// The pointer refers to the map's own element. Binding other names leaves it valid, since std::map
// does not move its nodes; binding the same name again changes what it points to.
template <typename Map>
auto const* Find(Map const& map, std::string_view name) {
  auto const found = map.find(name);
  return found == map.end() ? nullptr : &found->second;
}
}  // namespace

RowBindings::RowBindings() : m_slots(std::make_unique<Slots>()) {}
// Defined here, where Slots is complete; std::unique_ptr cannot delete the type that the header
// only declares.
RowBindings::~RowBindings() = default;
// A moved-from object has no slots left. Binding or looking up through it would dereference null,
// so assign to it before using it again.
RowBindings::RowBindings(RowBindings&&) noexcept = default;
RowBindings& RowBindings::operator=(RowBindings&&) noexcept = default;

RowBindings& RowBindings::BindValue(std::string_view name, LONG value) {
  // Binding a name again replaces its earlier value; the other Bind methods do the same within
  // their own map.
  m_slots->values[std::string(name)] = value;
  return *this;
}
RowBindings& RowBindings::BindValues(std::string_view name, std::vector<LONG> values) {
  m_slots->valueSets[std::string(name)] = std::move(values);
  return *this;
}
RowBindings& RowBindings::BindContexts(std::string_view name, ContextSet const& contexts) {
  // Stores a copy, so the caller's set need not outlive the bindings.
  m_slots->contexts.insert_or_assign(std::string(name), contexts);
  return *this;
}
RowBindings& RowBindings::BindEntries(std::string_view name, std::vector<TableEntry> entries) {
  m_slots->entries[std::string(name)] = std::move(entries);
  return *this;
}
LONG const* RowBindings::Value(std::string_view name) const { return Find(m_slots->values, name); }
std::vector<LONG> const* RowBindings::Values(std::string_view name) const { return Find(m_slots->valueSets, name); }
ContextSet const* RowBindings::Contexts(std::string_view name) const { return Find(m_slots->contexts, name); }
std::vector<TableEntry> const* RowBindings::Entries(std::string_view name) const {
  return Find(m_slots->entries, name);
}

// Kind and name must both match, so tables of different kinds may share a name. Unlike RowSet, an
// unknown table throws instead of giving an empty span.
std::span<TableEntry const> EntryTableOf(std::string_view kind, std::string_view name) {
  for (EntryTable const& table : GeneratedEntryTables())
    if (kind == table.kind && name == table.name) return table.entries;
  throw std::out_of_range("no " + std::string(kind) + " table " + std::string(name));
}

RowBindings DeclaredBindings(RowSetEntry const& set) {
  RowBindings bindings;
  for (RowVariable const& variable : set.variables) {
    switch (variable.kind) {
      case RowVariable::Value: {
        // A value without a run-time keyword is taken from the first declared number, so its
        // declaration must have one.
        if (!variable.runTimeKeyword) {
          bindings.BindValue(variable.name, variable.declared[0]);
          break;
        }
        FeatureId const feature(static_cast<tagFeatureEnum>(variable.feature));
        CXString const keyword(variable.runTimeKeyword);
        // The existence check comes first, so a keyword the feature already has keeps its value,
        // and a new one is created only when none is found. Rows then use the number that
        // GetValueEnum reports.
        ValueId const value = ValueId::DoesValueIdExist(feature, keyword)
                                  ? ValueId::GetValueIdForStringValue(feature, keyword)
                                  : ValueId::CreateNewValue(feature, keyword, static_cast<tagValueEnum>(ValueId::kWildcardValue));
        bindings.BindValue(variable.name, value.GetValueEnum());
        break;
      }
      case RowVariable::ValueSet:
        bindings.BindValues(variable.name, std::vector<LONG>(variable.declared.begin(), variable.declared.end()));
        break;
      case RowVariable::Contexts: {
        // The same union that MakeFeature builds for a direct reference. The declaration's exclude
        // flag is not read; the row that names the variable supplies its own.
        ContextSet contexts;
        for (ContextSetGetter get : variable.contexts.sets) contexts = contexts | get();
        for (std::span<LONG const> const& listed : variable.contexts.contexts) contexts.Add(MakeContext(listed));
        bindings.BindContexts(variable.name, contexts);
        break;
      }
      case RowVariable::Table: {
        // Tables are appended in declared order and the entry numbers run on across them: after a
        // first table of three entries, the second table's first entry is labelled .4.
        std::vector<TableEntry> entries;
        for (char const* table : variable.tables)
          for (TableEntry const& entry : EntryTableOf(variable.tableKind, table)) entries.push_back(entry);
        bindings.BindEntries(variable.name, std::move(entries));
        break;
      }
    }
  }
  return bindings;
}

}  // namespace constraintrows

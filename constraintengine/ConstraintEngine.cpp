// ConstraintEngine: registration and examination of first-generation constraints, the evaluation
// order and processing ranks, and the value services constraints use through it.
#include "ConstraintEngine.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include "BooleanValue.h"
#include "Constraint.h"
#include "ConstraintEngineHost.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintRecord.h"
#include "DimensionValue.h"
#include "DriverStateResult.h"
#include "FeatureId.h"
#include "IConstraintEngineHost.h"
#include "IntegerValue.h"
#include "ListOfValuesItemId.h"
#include "OptionValue.h"
#include "StateInfoManager.h"
#include "ValueId.h"

namespace {

// Owns the registered constraints, indexes them by priority, role and feature, and runs those that
// match the settings noted as changed. Processing sorts the noted settings by rank and examines
// them in two passes; a constraint that runs calls back into the engine, either to set a value
// through the host or to restrict the values a setting may take. Restrictions end up as records in
// the state info manager or, when nothing changeable caused them, as capabilities removed from the
// host. Constraints have to be added and changes noted before processing can find them.
constexpr LONG kUnspecifiedValue = 5001;
// A setting with this feature can match settings of other features, so a lookup by feature number
// would miss it; such settings are kept in a separate list that is searched in full.
constexpr LONG kRootFeature = FeatureId::kWildcardFeature;
// The distance between two nesting levels in a rank. Order numbers have to stay below it, or a
// setting would sort among those of the next level.
constexpr LONG kLevelSpan = 1000000;
/// The bias with which a dimension is rounded to a whole number.
constexpr double kRoundingBias = 0.499999;

LONG FeatureEnum(SettingIdWithContext const& setting) {
  return static_cast<LONG>(ToFeatureSetting(setting).GetFeatureId().GetValueForChecksum());
}

ValueId UnspecifiedValueId() { return ValueId(static_cast<DataModelIds::tagValueEnum>(kUnspecifiedValue)); }

}  // namespace

ConstraintEngine::ConstraintEngine(std::unique_ptr<IConstraintEngineHost> host, ConstraintEngineMkII* engineMkII)
    : m_pEngineMkII(engineMkII), m_host(std::move(host)) {
  // The two elements are the roles 0 and 1, used directly as indexes. Priorities 1 and 2 must both
  // exist from the start, because CollectIndexes reads them with at(), which throws for a missing
  // key.
  for (LONG priority : {1, 2}) m_constraintsByPriority[priority] = std::vector<FeatureMap>(2);
  m_rootFeatureConstraints.resize(2);
  // The user's setting is read when the first message is made: a registry read for every model
  // built, most of which never show one, would cost a good part of the model's population.
  auto const* dataModelHost = dynamic_cast<ConstraintEngineHost const*>(m_host.get());
  std::function<bool()> showFullMessages;
  // With any other kind of host the function stays empty. The lambda keeps a plain pointer to the
  // host this engine owns, so it must not be called once the host is gone.
  if (dataModelHost != nullptr)
    showFullMessages = [dataModelHost] { return dataModelHost->IsProgrammaticInfoButtonMessageOn(); };
  m_stateInfoManager = SharedPtr<StateInfoManager>(new StateInfoManager(this, std::move(showFullMessages)));
}

// The host is told while the engine's members still exist; they are destroyed after this body has
// run.
ConstraintEngine::~ConstraintEngine() {
  if (m_host) m_host->DetachEngine();
}

// ---- Adding ----

void ConstraintEngine::AddConstraint(std::unique_ptr<IConstraint>& added) {
  // Ownership moves only for a Constraint: anything else stays in the caller's pointer and is
  // ignored. After the release the engine owns the object.
  auto* constraint = dynamic_cast<Constraint*>(added.get());
  if (constraint == nullptr) return;
  added.release();
  m_constraints.emplace_back(constraint);
  m_runCounts.push_back(0);
  // The position in m_constraints is the constraint's identity: the index entries, m_runCounts and
  // the run limit report all use it. Both vectors therefore grow together, and removing or
  // reordering constraints would make stored indexes point at the wrong ones.
  LONG const index = static_cast<LONG>(m_constraints.size() - 1);
  constraint->index = index;
  for (LONG role : {0, 1}) {
    for (SettingIdWithContext const* setting : constraint->GetParticipatingSettings(role)) {
      FeatureIdWithContext const copy = ToFeatureSetting(*setting);
      LONG const feature = FeatureEnum(copy);
      // The priority is not checked for these entries when they are stored; CollectIndexes
      // compares it when it reads them.
      if (feature == kRootFeature) {
        m_rootFeatureConstraints[role].emplace_back(index, copy);
        continue;
      }
      auto byPriority = m_constraintsByPriority.find(constraint->GetPriority());
      if (byPriority == m_constraintsByPriority.end()) continue;  // only passes 1 and 2 exist
      byPriority->second[role].emplace(feature, IndexEntry(index, copy));
    }
  }
}

void ConstraintEngine::AddContextSet(SharedPtr<ContextSet> contexts) {
  if (m_pEngineMkII) m_pEngineMkII->AddContextSet(contexts);
}

void ConstraintEngine::AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator> generator) {
  if (!generator.Get()) return;
  m_msgGenerators.emplace(generator.Get()->GetConstraintMsgTypeEnum(), generator);
  if (m_pEngineMkII != nullptr) m_pEngineMkII->AddConstraintMsgGenerator(generator);
}

SharedPtr<IConstraintMsgGenerator> ConstraintEngine::GetConstraintMsgGenerator(
    IConstraintMsgGenerator::ConstraintMsgTypeEnum type) const {
  auto found = m_msgGenerators.find(type);
  return found != m_msgGenerators.end() ? found->second : SharedPtr<IConstraintMsgGenerator>();
}

void ConstraintEngine::SetStateInfoManager(SharedPtr<StateInfoManager> manager) {
  if (manager.Get() != m_stateInfoManager.Get()) m_stateInfoManager = manager;
}

void ConstraintEngine::AddOptionConstrAlias(FeatureIdWithContext const& feature, ValueId const& value,
                                            FeatureIdWithContext const& aliasFeature, ValueId const& aliasValue) {
  m_stateInfoManager.Get()->AddOptionConstrAlias(feature, value, aliasFeature, aliasValue);
}

// ---- Changes ----

void ConstraintEngine::NoteFeatureChange(SettingIdWithContext const& setting, bool userChange) {
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  m_changesToExamine.insert(feature);
  if (!userChange) return;
  m_userChanges.insert(feature);
  // The old entry has to go first, since emplace does not replace a value that is already there.
  // After two user changes to one setting the record holds the later value.
  m_recordedValues.erase(feature);
  std::unique_ptr<AttributeValue> value = m_host->GetCurrentValue(feature);
  // A setting without a current value goes on record as unspecified, so GetRecordedValue answers
  // null only where nothing was recorded.
  if (!value) value = std::make_unique<OptionValue>(UnspecifiedValueId());
  m_recordedValues.emplace(feature, SharedPtr<AttributeValue>(value.release()));
}

void ConstraintEngine::NoteFeatureChanges(std::vector<FeatureIdWithContext> const& settings, bool userChange) {
  for (FeatureIdWithContext const& setting : settings) NoteFeatureChange(setting, userChange);
}

// Finds candidates by exact feature number and then compares their contexts with wildcards. The
// result is a set, so a constraint that matches through several of its settings is listed once,
// and the ascending indexes make constraints run in the order they were added.
void ConstraintEngine::CollectIndexes(FeatureIdWithContext const& setting, LONG pass, LONG role,
                                      std::set<LONG>& indexes) const {
  auto matches = [&](IndexEntry const& entry) {
    return m_constraints[static_cast<std::size_t>(entry.first)]->GetPriority() == pass &&
           entry.second.IsEqualWithWildcards(setting);
  };
  FeatureMap const& map = m_constraintsByPriority.at(pass)[static_cast<std::size_t>(role)];
  auto const [first, last] = map.equal_range(FeatureEnum(setting));
  for (auto it = first; it != last; ++it) {
    if (matches(it->second)) indexes.insert(it->second.first);
  }
  for (IndexEntry const& entry : m_rootFeatureConstraints[static_cast<std::size_t>(role)]) {
    if (matches(entry)) indexes.insert(entry.first);
  }
}

void ConstraintEngine::ProcessFeatureChanges(bool hostInitialized, bool finalPass) {
  // What others changed since the last call is not in the host's generation: ranks start afresh.
  m_ranks.clear();
  m_bProcessing = true;
  // The destructor resets the flag and the cached ranks on every way out, including an exception
  // thrown by a constraint. A flag left on would let later calls use ranks from the cache outside
  // processing.
  struct Done {
    ConstraintEngine& engine;
    ~Done() {
      engine.m_bProcessing = false;
      engine.m_ranks.clear();
    }
  } const done{*this};
  std::multimap<LONG, FeatureIdWithContext> examination;
  // A copy, because constraints may note further changes while they run, and inserting into the
  // set must not affect this loop.
  std::set<FeatureIdWithContext> const pending = m_changesToExamine;
  // Lower ranks are examined first: immutable settings with rank 0, then fixed ones with rank 1,
  // then the others by nesting level and order number. Settings of equal rank keep the order of
  // the pending set.
  for (FeatureIdWithContext const& setting : pending) examination.emplace(GetChangeProcessingRank(setting), setting);
  for (LONG pass : {1, 2}) {
    for (auto const& [rank, setting] : examination) {
      bool settingDone = false;
      for (LONG role : {0, 1}) {
        if (settingDone) break;
        std::set<LONG> indexes;
        CollectIndexes(setting, pass, role, indexes);
        for (LONG index : indexes) {
          Constraint& constraint = *m_constraints[static_cast<std::size_t>(index)];
          // Constraints that trigger each other would change values for ever: past the limit a
          // constraint is not examined again in this change.
          std::uint32_t& runs = m_runCounts[static_cast<std::size_t>(index)];
          if (runs >= RunLimitReport::kMaxRunsPerChange) {
            // The count goes on rising past the limit, so only the first refused run is reported
            // and later ones are skipped silently until the counts are reset. If the limit were 3,
            // runs one to three would take place, the fourth would be reported and the fifth would
            // just be skipped.
            if (runs++ == RunLimitReport::kMaxRunsPerChange) {
              m_runLimitReport.Add(static_cast<std::uint32_t>(index));
              m_host->RunLimitReached(setting, static_cast<std::uint32_t>(index));
            }
            continue;
          }
          // A forward evaluation and the reverse one that may follow it count as one run.
          ++runs;
          // Remembered so that NoteUserValueOverride can tell which constraint replaced a user's
          // value.
          m_uiEvaluated = static_cast<std::uint32_t>(index);
          // The flag must describe this evaluation alone: the methods that apply values set it,
          // and ReportConstraint passes it on. It is cleared again before the reverse evaluation
          // for the same reason.
          m_bRuleApplied = false;
          // True means that nothing is left to do, so the next constraint follows. False asks for
          // the reverse evaluation; if that fails too, the loop still goes on to the next
          // constraint.
          if (constraint.Evaluate(setting, *this, hostInitialized, role, false)) continue;
          m_bRuleApplied = false;
          if (constraint.Evaluate(setting, *this, hostInitialized, role, true)) {
            // A successful reverse evaluation ends this setting's examination in this pass.
            settingDone = true;
            break;
          }
        }
      }
    }
  }
  m_changesToExamine.clear();
  // While values have changed, the user changes and the run counts are kept for the next call.
  // Resetting the counts earlier would let constraints that trigger each other across calls escape
  // the run limit.
  if (finalPass && !m_bValuesChanged) {
    // Nothing more of this engine's will come back: the user-initiated change is over.
    m_userChanges.clear();
    std::fill(m_runCounts.begin(), m_runCounts.end(), 0);
  }
}

// ---- Order and ranks ----

void ConstraintEngine::SetFeatureEvaluationOrder(std::vector<FeatureIdWithContext> const& settings) {
  // Has to be read before AddInOrder fills the order. The cached ranks are dropped because they
  // contain order numbers looked up before the addition.
  bool const fresh = m_evaluationOrder.IsEmpty();
  m_ranks.clear();
  m_evaluationOrder.AddInOrder(settings, m_lNextOrderNumber);
  if (m_pEngineMkII != nullptr) {
    // The second engine numbers the same paths in the same turn: from the order just built, when
    // this one had none before it.
    if (fresh) {
      m_pEngineMkII->AssignOrderNumbers(settings, m_evaluationOrder, m_lNextOrderNumber);
    } else {
      m_pEngineMkII->AssignOrderNumbers(settings);
    }
  }
  // Advanced only after both engines have used the old starting number. With the next number at
  // 101 and 40 settings, the following call starts at 141.
  m_lNextOrderNumber += static_cast<LONG>(settings.size());
}

// Answers from a cache only during processing and only while the host reports the same non-zero
// change generation. A new generation empties the cache, since a changed value can alter whether a
// setting is fixed or where it ranks; a generation of 0 means that every rank is computed anew.
LONG ConstraintEngine::GetChangeProcessingRank(SettingIdWithContext const& setting) {
  std::uint64_t const generation = m_bProcessing ? m_host->GetChangeGeneration() : 0;
  if (generation == 0) return ComputeChangeProcessingRank(setting);
  if (generation != m_uRankGeneration) {
    m_ranks.clear();
    m_uRankGeneration = generation;
  }
  FeatureIdWithContext key = ToFeatureSetting(setting);
  auto const found = m_ranks.find(key);
  if (found != m_ranks.end()) return found->second;
  LONG const rank = ComputeChangeProcessingRank(setting);
  // Computing the rank may have loaded the order or made the host change something.
  if (m_host->GetChangeGeneration() == m_uRankGeneration) m_ranks.emplace(std::move(key), rank);
  return rank;
}

// Rank 0 is immutable and 1 is fixed; otherwise the rank is made of the nesting level and the
// order number. Level 2 with order number 37 gives 2 * 1000000 + 37 = 2000037. Reasons passed to
// ApplyOptionValue are compared on this same scale, where 0 stands for something that cannot
// change.
LONG ConstraintEngine::ComputeChangeProcessingRank(SettingIdWithContext const& setting) {
  if (m_host->IsImmutable(setting)) return 0;
  if (m_host->IsFeatureFixed(setting)) return 1;
  int level = 0;
  m_host->GetContextRootFeature(setting, level);
  std::unique_ptr<FeatureIdWithContext> contextFree = m_host->MapFeatureToContext(FeatureIdWithContext(), setting);
  // The order is loaded on first need: the host is given this engine so that it can supply one. If
  // the order stays empty, the host is asked again for the next rank.
  if (m_evaluationOrder.IsEmpty()) m_host->ProvideFeatureOrder(*this);
  if (contextFree) {
    LONG const number = m_evaluationOrder.Find(*contextFree);
    if (number != 0) return level * kLevelSpan + number;
  }
  // Without an order number a setting comes after the numbered ones of its level: at level 2 it
  // gets 3000000, while numbered settings of level 3 begin at 3000001.
  return (level + 1) * kLevelSpan;
}

// Ranks the counterpart of a setting in the context of the reference. When there is none the
// answer is 0, the same as for an immutable setting, so callers cannot tell the two apart.
LONG ConstraintEngine::GetTranslatedSettingRank(SettingIdWithContext const& setting,
                                                 SettingIdWithContext const& reference) {
  bool skip = false;
  std::unique_ptr<FeatureIdWithContext> translated =
      m_host->FindFeatureInEnclosingContext(reference, setting, skip, false);
  return translated ? GetChangeProcessingRank(*translated) : 0;
}

// ---- Simple answers ----

void ConstraintEngine::GetConstrainedFeatures(std::set<FeatureIdWithContext>& settings) const {
  settings.clear();
  for (auto const& [priority, maps] : m_constraintsByPriority) {
    for (FeatureMap const& map : maps) {
      for (auto const& [feature, entry] : map) settings.insert(entry.second);
    }
  }
  for (auto const& entries : m_rootFeatureConstraints) {
    for (IndexEntry const& entry : entries) settings.insert(entry.second);
  }
}

void ConstraintEngine::SetRectifiableFeatures(std::set<FeatureIdWithContext> const& settings) {
  // The flag is separate from the set because an empty set is meaningful: once active, it makes no
  // setting rectifiable, so values are only probed and no option values are restricted.
  m_bRectifiableFeaturesActive = true;
  if (&settings != &m_rectifiableFeatures) m_rectifiableFeatures = settings;
}

bool ConstraintEngine::IsOptionValueChanged(SettingIdWithContext const& setting) const {
  return m_optionValueChanges.count(ToFeatureSetting(setting)) > 0;
}

// Removes one entry and answers true only when none is left for the setting afterwards. A setting
// without an entry gives false.
bool ConstraintEngine::ForgetOptionValueChange(SettingIdWithContext const& setting) {
  auto found = m_optionValueChanges.find(ToFeatureSetting(setting));
  if (found == m_optionValueChanges.end()) return false;
  m_optionValueChanges.erase(found);
  return m_optionValueChanges.count(ToFeatureSetting(setting)) == 0;
}

bool ConstraintEngine::AreFeatureRestrictionsActiveForConstraints() const {
  return m_host->AreFeatureRestrictionsActive();
}

void ConstraintEngine::SetFeatureRestrictionsForConstraints(std::vector<FeatureIdWithContext> const& features) {
  m_host->SetFeatureRestrictions(features);
}

void ConstraintEngine::RemoveFeatureRestrictionsForConstraints() { m_host->RemoveFeatureRestrictions(); }

bool ConstraintEngine::IsFeatureApplicable(SettingIdWithContext const& setting) const {
  return m_host->IsFeatureAllowedInDataModelMode(setting);
}

bool ConstraintEngine::IsFeatureDisabledByConstraint(SettingIdWithContext const& setting) const {
  return m_stateInfoManager.Get() != nullptr && !m_stateInfoManager.Get()->GetFeatureRecords(setting).empty();
}

SharedPtr<AttributeValue> ConstraintEngine::GetRecordedValue(SettingIdWithContext const& setting) const {
  auto found = m_recordedValues.find(ToFeatureSetting(setting));
  return found != m_recordedValues.end() ? found->second : SharedPtr<AttributeValue>();
}

bool ConstraintEngine::IsUserChange(SettingIdWithContext const& setting) const {
  return m_userChanges.count(ToFeatureSetting(setting)) > 0;
}

void ConstraintEngine::NoteUserValueOverride(SettingIdWithContext const& setting,
                                             SharedPtr<AttributeValue> const& userValue) {
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  m_userValueOverrides.Note(UserValueOverride{feature, userValue, m_uiEvaluated});
}

// Compares each noted override with the value the host holds at the time of the call, so the
// answer can change between calls without anything new being noted.
std::vector<UserValueOverride> ConstraintEngine::GetUserValueOverrides() {
  return m_userValueOverrides.Standing([this](UserValueOverride const& noted) {
    return noted.IsHeldBy(m_host->GetCurrentValue(noted.setting).get());
  });
}

// Until SetRectifiableFeatures is called, every setting counts as rectifiable.
bool ConstraintEngine::IsRectifiable(SettingIdWithContext const& setting) const {
  return !m_bRectifiableFeaturesActive || m_rectifiableFeatures.count(ToFeatureSetting(setting)) > 0;
}

void ConstraintEngine::ReportConstraint(Constraint& constraint, SettingIdWithContext const& setting) {
  // The null pointer says that no limit has been set; an empty set would say that nothing may be
  // rectified.
  m_stateInfoManager.Get()->UpdateForConstraint(constraint, setting,
                                                m_bRectifiableFeaturesActive ? &m_rectifiableFeatures : nullptr,
                                                m_bRuleApplied);
}

// ---- Comparisons ----

bool ConstraintEngine::ValueSatisfies(AttributeValue const* candidate, AttributeValue const* reference,
                                      LONG comparison) {
  // A missing value on either side fails every comparison, even "not equal", and so does an
  // unknown comparison number. For candidate 5 and reference 7, less is true and equal is false,
  // so 2, 3 and 4 hold while 1, 5 and 6 do not.
  if (reference == nullptr || candidate == nullptr) return false;
  bool const equal = candidate->IsEqual(*reference);
  bool const less = candidate->LessThan(*reference);
  switch (comparison) {
    case 1: return equal;
    case 2: return !equal;
    case 3: return less || equal;
    case 4: return less;
    case 5: return !less;
    case 6: return !less && !equal;
    default: return false;
  }
}

bool ConstraintEngine::OptionValueSatisfies(ValueId const& candidate, AttributeValue const* reference,
                                            LONG comparison) {
  // A reference that is not an option value satisfies nothing. Equality also needs both sides to
  // agree on being specified. The order is tested from the reference's side: for candidate 12 and
  // reference 10, referenceLess is true, so 5 and 6 hold while 3 and 4 fail.
  auto const* option = dynamic_cast<OptionValue const*>(reference);
  if (option == nullptr) return false;
  OptionValue const value(candidate);
  bool const equal = value.IsSpecified() == option->IsSpecified() &&
                     candidate == option->GetValueIdValue();
  bool const referenceLess = option->GetValueIdValue() < candidate;
  switch (comparison) {
    case 1: return equal;
    case 2: return !equal;
    case 3: return !referenceLess;
    case 4: return !referenceLess && !equal;
    case 5: return referenceLess || equal;
    case 6: return referenceLess;
    default: return false;
  }
}

// Gives the exact complement, so negating twice leads back to the start: 3, less or equal, becomes
// greater, and 6, greater, becomes less or equal.
IDriverStateResult::OperatorComparisonEnum ConstraintEngine::NegateComparison(LONG comparison) {
  switch (comparison) {
    case 1: return IDriverStateResult::OPERATOR_NOT_EQUAL;
    case 2: return IDriverStateResult::OPERATOR_EQUAL;
    case 3: return IDriverStateResult::OPERATOR_GREATER;
    case 4: return IDriverStateResult::OPERATOR_GREATER_OR_EQUAL;
    case 5: return IDriverStateResult::OPERATOR_LESS;
    case 6: return IDriverStateResult::OPERATOR_LESS_OR_EQUAL;
    default: return IDriverStateResult::OPERATOR_NOT_EQUAL;
  }
}

// ---- Applying values ----

bool ConstraintEngine::ApplyFeatureValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                                         OperatorComparisonEnum comparison, AttributeValue const* preferred) {
  // A single specified value applied to a list setting is applied to each item instead: a list of
  // three gets items 0, 1 and 2. The first refusal ends the loop, and items already changed stay
  // changed. An empty list counts as success. A null, unspecified or list reference goes to the
  // setting as a whole.
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  if (feature.GetFeatureId().GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES && reference != nullptr &&
      reference->IsSpecified() && reference->GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES) {
    LONG const count = m_host->GetListValueCount(feature);
    for (LONG index = 0; index < count; ++index) {
      FeatureIdWithContext item(feature);
      item.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(index)));
      if (!ApplySingleValue(item, reference, comparison, preferred)) return false;
    }
    return true;
  }
  return ApplySingleValue(feature, reference, comparison, preferred);
}

bool ConstraintEngine::ApplySingleValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                                        OperatorComparisonEnum comparison, AttributeValue const* preferred) {
  // For a setting that is not rectifiable the host is only asked whether it would accept the
  // value, and the answer is still returned to the constraint.
  bool const probeOnly = !IsRectifiable(setting);
  m_bRuleApplied = true;
  bool changed = false;
  bool accepted = false;
  // A setting the user changed keeps the value the user gave it on record before it changes.
  bool const userSetting = !probeOnly && IsUserChange(setting);
  SharedPtr<AttributeValue> const userValue = userSetting ? GetRecordedValue(setting) : SharedPtr<AttributeValue>();
  auto attempt = [&](AttributeValue const* value) {
    // Once a value has been accepted, further attempts do not reach the host and just answer true.
    // This lets the code below try candidates in order of preference without overwriting the one
    // that was taken.
    if (!accepted) accepted = m_host->SetValue(setting, value, changed, probeOnly, false);
    if (accepted && changed && userSetting) NoteUserValueOverride(setting, userValue);
    return accepted;
  };
  // Unspecified goes to the host as the option value 5001 with "specify only" off.
  OptionValue const unspecified(UnspecifiedValueId());
  auto attemptUnspecified = [&] { return attempt(&unspecified); };
  bool const specified = reference != nullptr && reference->IsSpecified();
  auto finish = [&] {
    // This flag keeps ProcessFeatureChanges from ending the user's change, since a changed value
    // may call for further constraints.
    if (changed) m_bValuesChanged = true;
    return accepted;
  };
  if (comparison == IDriverStateResult::OPERATOR_EQUAL) {
    // Equality leaves no choice of value, so a refusal is final and the preferred value is not
    // considered.
    attempt(reference);
    return finish();
  }
  // The preferred value is tried ahead of the default and of any derived value, but only if it
  // satisfies the comparison itself.
  if (preferred != nullptr && ValueSatisfies(preferred, reference, comparison) && attempt(preferred)) return finish();
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  switch (feature.GetFeatureId().GetSyntax()) {
    case AttributeValue::AVTE_OPTION: {
      std::vector<ValueId> candidates;
      m_host->GetAllowedValues(feature, candidates);
      std::vector<InterpretedState> states;
      // The states run parallel to the candidates and are read by the same position. The default
      // is favoured only when it is a candidate whose constraining priority equals the returned
      // least value; otherwise the loop below takes the first candidate, in the host's order, that
      // satisfies the comparison and is accepted.
      LONG const least = m_stateInfoManager.Get()->GetValueStates(feature, candidates, states, false, nullptr, nullptr);
      std::unique_ptr<AttributeValue> fallback = m_host->GetDefaultValue(feature);
      if (auto const* option = dynamic_cast<OptionValue const*>(fallback.get())) {
        ValueId const defaultId = option->GetValueIdValueIncludeUnspecified();
        for (std::size_t i = 0; i < candidates.size(); ++i) {
          if (candidates[i] == defaultId && states[i].GetMaxConstrainingFeatPriority() == least &&
              ValueSatisfies(option, reference, comparison) && attempt(option)) {
            return finish();
          }
        }
      }
      for (ValueId const& candidate : candidates) {
        OptionValue const value(candidate);
        if (ValueSatisfies(&value, reference, comparison) && attempt(&value)) return finish();
      }
      return finish();
    }
    case AttributeValue::AVTE_INTEGER: {
      if (!specified && attemptUnspecified()) return finish();
      std::unique_ptr<AttributeValue> fallback = m_host->GetDefaultValue(feature);
      if (ValueSatisfies(fallback.get(), reference, comparison) && attempt(fallback.get())) return finish();
      auto const* integer = dynamic_cast<IntegerValue const*>(reference);
      LONG const n = integer != nullptr ? integer->GetInteger() : 0;
      // A neighbour outside the integer range does not exist and is not tried.
      auto tryNeighbour = [&](bool above) {
        if (above ? n == std::numeric_limits<LONG>::max() : n == std::numeric_limits<LONG>::min()) return false;
        IntegerValue const value(above ? n + 1 : n - 1);
        return attempt(&value);
      };
      // Against a reference of 10, "not equal" tries 11 and, if that is refused, 9; "less" tries 9
      // and "greater" tries 11. The inclusive comparisons try 10 itself.
      switch (comparison) {
        case IDriverStateResult::OPERATOR_NOT_EQUAL:
          if (specified) {
            if (!tryNeighbour(true)) tryNeighbour(false);
          } else {
            IntegerValue const one(1);
            attempt(&one);
          }
          break;
        case IDriverStateResult::OPERATOR_LESS_OR_EQUAL:
        case IDriverStateResult::OPERATOR_GREATER_OR_EQUAL:
          attempt(reference);
          break;
        case IDriverStateResult::OPERATOR_LESS:
          if (specified) tryNeighbour(false);
          break;
        case IDriverStateResult::OPERATOR_GREATER:
          if (specified) tryNeighbour(true);
          break;
        default:
          break;
      }
      return finish();
    }
    case AttributeValue::AVTE_DIMENSION: {
      if (!specified && attemptUnspecified()) return finish();
      std::unique_ptr<AttributeValue> fallback = m_host->GetDefaultValue(feature);
      if (ValueSatisfies(fallback.get(), reference, comparison) && attempt(fallback.get())) return finish();
      auto const* dimension = dynamic_cast<DimensionValue const*>(reference);
      Dimension const length = dimension != nullptr ? dimension->GetDimension() : Dimension();
      // Neighbours are one whole unit away and keep the units of the reference: for a length of
      // 210 they are 211 and 209 in the same units.
      LONG const n = length.GetValue().GetLongValue(kRoundingBias);
      auto tryNeighbour = [&](bool above) {
        if (above ? n == std::numeric_limits<LONG>::max() : n == std::numeric_limits<LONG>::min()) return false;
        DimensionValue const value(Dimension(Number(above ? n + 1 : n - 1), length.GetUnits()));
        return attempt(&value);
      };
      switch (comparison) {
        case IDriverStateResult::OPERATOR_NOT_EQUAL:
          if (specified) {
            if (!tryNeighbour(true)) tryNeighbour(false);
          } else {
            DimensionValue const value{Dimension()};
            attempt(&value);
          }
          break;
        case IDriverStateResult::OPERATOR_LESS_OR_EQUAL:
        case IDriverStateResult::OPERATOR_GREATER_OR_EQUAL:
          attempt(reference);
          break;
        case IDriverStateResult::OPERATOR_LESS:
          if (specified) tryNeighbour(false);
          break;
        case IDriverStateResult::OPERATOR_GREATER:
          if (specified) tryNeighbour(true);
          break;
        default:
          break;
      }
      return finish();
    }
    case AttributeValue::AVTE_BOOLEAN: {
      // The inclusive comparisons are met by the reference itself. For "not equal" the opposite
      // value is tried, so true leads to false, and an unspecified reference leads to true.
      auto const* boolean = dynamic_cast<BooleanValue const*>(reference);
      bool const b = boolean != nullptr && boolean->GetBoolean();
      if (comparison == IDriverStateResult::OPERATOR_LESS_OR_EQUAL ||
          comparison == IDriverStateResult::OPERATOR_GREATER_OR_EQUAL) {
        attempt(reference);
      } else {
        BooleanValue const value(specified ? !b : true);
        attempt(&value);
      }
      return finish();
    }
    default:
      // No neighbouring value is derived for the remaining syntaxes. With a specified reference
      // nothing is tried here, and the answer is false.
      if (comparison == IDriverStateResult::OPERATOR_NOT_EQUAL && !specified) attemptUnspecified();
      return finish();
  }
}

void ConstraintEngine::ApplyOptionValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                                        OperatorComparisonEnum comparison, ReasonMap const& reasons,
                                        Constraint& constraint) {
  if (!IsRectifiable(setting)) return;
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  if (constraint.TracksOptionValueChanges()) {
    // Looked up before the insertion, so that the setting is noted for examination only when its
    // tracking begins and not at every repeated restriction.
    bool const known = m_optionValueChanges.count(feature) > 0;
    m_optionValueChanges.insert(feature);
    if (!known) NoteFeatureChange(feature, false);
  }
  if (RestrictOptionValuesDirectly(feature, reference, comparison, reasons, constraint)) return;
  // The record leaves out the reasons that only concern this setting itself.
  LONG const ownRank = GetChangeProcessingRank(feature);
  RectificationReasonMap kept;
  for (auto const& [rank, reason] : reasons) {
    DriverStateResult const* result = reason.GetResult();
    // Both tests are needed, because different settings can share a rank, for example those
    // without an order number at the same level. A reason of equal rank about another setting must
    // stay in the record.
    if (rank == ownRank && result != nullptr && result->InvolvesSetting(feature)) continue;
    kept.emplace(rank, reason);
  }
  SharedPtr<ConstraintRecord> record(new ConstraintRecord(&constraint, std::move(kept)));
  m_bRuleApplied = true;
  StateInfoManager& manager = *m_stateInfoManager.Get();
  // Equality restricts the setting as a whole, so one record on the feature replaces separate
  // records for its values.
  if (comparison == IDriverStateResult::OPERATOR_EQUAL) {
    manager.RecordFeatureState(feature, record);
    return;
  }
  // Unspecified is a possible value too unless the feature is required. It is handled apart from
  // the supported values so that it is covered for every syntax.
  if (!m_host->IsFeatureRequired(feature) && !OptionValueSatisfies(UnspecifiedValueId(), reference, comparison)) {
    manager.RecordValueState(feature, UnspecifiedValueId(), record);
  }
  AttributeValue::AttributeValueEnum const syntax = feature.GetFeatureId().GetSyntax();
  if (syntax == AttributeValue::AVTE_OPTION) {
    std::vector<ValueId> supported;
    m_host->GetSupportedValues(feature, supported);
    // Records the values that fail the comparison, all sharing one record. For "not equal 12" with
    // 10, 12 and 14 supported, only 12 is recorded.
    for (ValueId const& value : supported) {
      if (!OptionValueSatisfies(value, reference, comparison)) manager.RecordValueState(feature, value, record);
    }
  } else if (syntax == AttributeValue::AVTE_BOOLEAN) {
    BooleanValue const yes(true);
    BooleanValue const no(false);
    // A boolean has no records for its single values: if either of the two is ruled out, the whole
    // feature is recorded.
    if (!(ValueSatisfies(&yes, reference, comparison) && ValueSatisfies(&no, reference, comparison))) {
      manager.RecordFeatureState(feature, record);
    }
  }
}

bool ConstraintEngine::RestrictOptionValuesDirectly(SettingIdWithContext const& setting,
                                                    AttributeValue const* reference,
                                                    OperatorComparisonEnum comparison, ReasonMap const& reasons,
                                                    Constraint& constraint) {
  // Handles restrictions that no change of a setting could lift: there are reasons, and none has a
  // rank above 0. The capability is then removed from the host, and returning true tells
  // ApplyOptionValue to make no record. One reason with a higher rank, no reasons, a null
  // reference or a constraint that prevents removal leads to the usual record.
  if (constraint.preventsCapabilityRemoval || reasons.empty() || reference == nullptr) return false;
  for (auto const& [rank, reason] : reasons) {
    if (rank > 0) return false;
  }
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  // If unspecified is the only value left, the feature itself is taken out of its parent, and
  // there are no option values left to filter.
  if (comparison == IDriverStateResult::OPERATOR_EQUAL &&
      OptionValueSatisfies(UnspecifiedValueId(), reference, comparison)) {
    m_bRuleApplied = true;
    m_host->RemoveFeatureFromParent(feature);
    return true;
  }
  if (!OptionValueSatisfies(UnspecifiedValueId(), reference, comparison)) m_host->RefreshCapability(feature);
  if (feature.GetFeatureId().GetSyntax() == AttributeValue::AVTE_OPTION) {
    std::vector<ValueId> supported;
    m_host->GetSupportedValues(feature, supported);
    std::vector<ValueId> disabled;
    for (ValueId const& value : supported) {
      if (!OptionValueSatisfies(value, reference, comparison)) disabled.push_back(value);
    }
    // The rule counts as applied only if a value is really removed; a comparison that all
    // supported values satisfy leaves the flag as it was.
    if (!disabled.empty()) m_bRuleApplied = true;
    m_host->RemoveSupportedValues(feature, disabled);
  }
  return true;
}

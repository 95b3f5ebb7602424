// ConstraintEngine: creation and the registration of constraints: definitions forwarded to the
// MkII engine or converted into constraints of this engine, and the adding operations that build
// one constraint each from typed operands.
#include <utility>
#include <vector>

#include "AttributeValue.h"
#include "ConstraintDisableFeature.h"
#include "ConstraintEngine.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintForceSelection.h"
#include "ConstraintForceSelectionUsabilityUnidirection.h"
#include "ConstraintInvalidCombination.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "FeatureFactory.h"
#include "FeatureSelection.h"
#include "FeatureSelectionCombination.h"
#include "FeatureSelectionRelation.h"
#include "IConditionMkII.h"
#include "ValueFactory.h"

namespace {

using Result = std::unique_ptr<IDriverStateResult>;
using Owned = std::unique_ptr<IConstraint>;
using Comparison = IDriverStateResult::OperatorComparisonEnum;

/// A selection with its value taken from the factory now; preferred and except values when given.
Result Selection(FeatureFactory const& setting, Comparison comparison, ValueFactory const& value,
                 ValueFactory const* preferred, ValueFactory const* except, ULONG textId) {
  // The two optional operands arrive as pointers, so a caller can leave one out with nullptr and
  // the selection then gets a null value in that place. The pointers are read here and not kept,
  // which lets callers pass the address of their own by-value parameters.
  return std::make_unique<FeatureSelection>(setting.GetFeatureIdWithContext(), value.GetValue(), comparison, CXString(),
                                            preferred ? preferred->GetValue() : nullptr,
                                            except ? except->GetValue() : nullptr, textId);
}

/// A relation whose value is its preferred alternate value.
Result Relation(FeatureFactory const& setting, Comparison comparison, FeatureFactory const& other,
                ValueFactory const& value, ULONG textId, LONG valueRelation) {
  // Both sides of the comparison are features, each named by its id with context, so the one value
  // given here is not what the setting is compared with. valueRelation is passed on unchanged; the
  // adding operations supply either their own parameter or a fixed number.
  return std::make_unique<FeatureSelectionRelation>(setting.GetFeatureIdWithContext(), other.GetFeatureIdWithContext(),
                                                    comparison, CXString(), value.GetValue(), textId, valueRelation);
}

/// One part is itself; more are the AND of the first two with the others appended in order.
/// The invalid-combination constraint of every adding operation, over its AND of selections.
Owned InvalidCombination(Result& combination, bool disablesNothing, bool disablesRegardlessOfPriority,
                         bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId, bool preventsRollback) {
  // The combination goes in by reference, because a unique_ptr cannot be copied. No caller touches
  // its combination again after this call, and a new caller should keep to that. The four flags
  // around the message id are plain bools, so two of them swapped would still compile.
  return Owned(new ConstraintInvalidCombination(combination, CXString(), disablesNothing, disablesRegardlessOfPriority,
                                                preventsCapabilityRemoval, infoButtonMessageResourceId,
                                                preventsRollback));
}

// This overload ends the case of a single part: And(a) returns a itself, with no
// FeatureSelectionCombination around it. The template below needs at least two arguments, so the
// two never compete for a call.
Result And(Result first) {
  return first;
}
// Builds one flat combination and not a nest of pairs. And(a, b, c, d) makes the AND of a and b,
// then adds c, then d, to that same object. With exactly two arguments the pack is empty and the
// fold expression does nothing. The parts are taken by value, so temporaries from Selection or
// Relation move straight in.
template <class... Rest>
Result And(Result first, Result second, Rest... rest) {
  // first and second are named parameters and thus lvalues, which lets the constructor take them
  // by reference. The comma fold after this runs strictly left to right, and that keeps the
  // appended parts in argument order.
  Result combined = std::make_unique<FeatureSelectionCombination>(first, second, IDriverStateResult::LOGICAL_AND);
  (combined->AddDriverStateResult(rest), ...);
  return combined;
}

/// Whether every named setting is applicable, asked in order up to the first that is not.
template <class... Settings>
bool AreApplicable(ConstraintEngine const& engine, Settings const&... settings) {
  // The && fold stops at the first setting that is not applicable, so the later ones are not even
  // asked for their ids. An empty list would give true. The settings are read through const
  // references and stay usable for building the constraint afterwards.
  return (engine.IsFeatureApplicable(settings.GetFeatureIdWithContext()) && ...);
}

}  // namespace

// Takes the host out of the caller's pointer, which is null once this returns, and builds an
// engine that owns it. engineMkII may be null: the methods that use m_pEngineMkII test it first,
// and without it the definitions are converted for this engine.
std::unique_ptr<ConstraintEngine> ConstraintEngine::Create(std::unique_ptr<IConstraintEngineHost>& host,
                                                           ConstraintEngineMkII* engineMkII) {
  // The host leaves the caller before the engine is constructed. Should the construction throw,
  // the host is destroyed with this call and does not go back to the caller.
  std::unique_ptr<IConstraintEngineHost> taken = std::move(host);
  return std::make_unique<ConstraintEngine>(std::move(taken), engineMkII);
}

// Gives false when there is no MkII engine and otherwise passes the question on to it.
// AddConstraintDefinition does not consult this method: it routes by the pointer and the debug
// option alone, so a definition can be forwarded even while this answers false.
bool ConstraintEngine::IsMkIIEngineInUse() {
  return m_pEngineMkII != nullptr && m_pEngineMkII->IsMkIIEngineInUse();
}

// Common last step of the typed adding operations: it picks between the secondary and the ordinary
// registration by the caller's flag. The constraint comes by reference so that the chosen method
// can move it out. Definitions converted by AddConstraintDefinition do not pass through here.
void ConstraintEngine::Hand(bool secondary, std::unique_ptr<IConstraint>& constraint) {
  if (secondary) {
    AddSecondaryConstraint(constraint);
  } else {
    AddConstraint(constraint);
  }
  // If the constraint was moved out, the pointer is already null and this does nothing; if not,
  // the constraint is destroyed here. Either way the caller's pointer is null on return, so a
  // caller must read nothing from the constraint after handing it over.
  constraint.reset();  // whatever was not taken
}

// Sends a definition to exactly one place. With a MkII engine it is forwarded whole, unless its
// debug option asks for the first-generation engine. Otherwise it is converted here into one
// constraint for each pair of trigger result and target result. A definition that cannot be
// converted is dropped without a report, so the caller learns nothing from the return.
void ConstraintEngine::AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) {
  // A null definition is ignored before anything is routed, so the MkII engine is not given one
  // from here either.
  if (!definition.Get()) return;
  ConstraintMkIIDefinition const& mkII = *definition.Get();
  // The options are read only when the definition has conditions. One without conditions counts as
  // having no debug setting, so with a MkII engine present it is still forwarded; it is dropped
  // further down only when there is no such engine.
  ConstraintMkIIOptions::ConstraintDebugEnum const debug = mkII.HasConditions()
                                                               ? mkII.GetConstraintOptions().GetConstraintDebugEnum()
                                                               : ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE;
  // Two cases stay in this engine: there is no MkII engine at all, or the definition asks for the
  // first-generation engine by its debug option. The return after forwarding matters, since
  // falling through would register the same definition in both engines.
  if (m_pEngineMkII != nullptr && debug != ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE) {
    m_pEngineMkII->AddConstraintDefinition(definition);
    return;
  }
  // This must come before the trigger and target conditions are read below. It takes effect only
  // without a MkII engine, because a definition with no conditions has the debug value NONE and
  // would have been forwarded above.
  if (!mkII.HasConditions()) return;  // nothing to convert
  std::vector<FeatureId> features;
  mkII.GetParticipatingFeatureIds(features);
  // One participating feature that is not applicable drops the whole definition, not just the
  // pairs that mention it. With features A, B and C where only B is not applicable, nothing is
  // added and C is not asked. Each plain id is wrapped in a FeatureIdWithContext because that is
  // what the applicability test takes.
  for (FeatureId const& feature : features) {
    if (!IsFeatureApplicable(FeatureIdWithContext(feature))) return;
  }
  // Only the target's kind is tested. A complex target ends the conversion, while a complex
  // trigger goes on and is split into its results like any other trigger.
  if (mkII.GetTargetCondition().GetDerivedClassEnum() == IConditionMkII::DCE_COMPLEX_CONDITION) return;
  // Both lists are filled by the calls that follow. If either one stays empty, the nested loops
  // have no pair to work on and nothing is added.
  std::vector<SharedPtr<DriverStateResult>> triggers, targets;
  mkII.GetTriggerCondition().GetDriverStateResults(triggers);
  mkII.GetTargetCondition().GetDriverStateResults(targets);
  ConstraintMkIIOptions const& options = mkII.GetConstraintOptions();
  ConstraintMkIIOptions::ConstraintType const type = options.GetConstraintType();
  // Just the restriction and the preference go on from here. After this test anything that is not
  // a preference must be a restriction, and the else branch in the loop relies on that; a further
  // type let through here needs a branch of its own there.
  if (type != ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION &&
      type != ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE) {
    return;  // synchronisations have no first-generation form
  }
  // One setting feeds two separate flags of the restriction below. DBE_DISABLE_NOTHING sets the
  // disables-nothing flag, DBE_DISABLE_CONTROLS_AND_CLEAR sets the clearing flag, and any other
  // behaviour leaves both false. The two can therefore not be true together for a converted
  // definition.
  ConstraintMkIIOptions::DisableBehaviorEnum const behavior = options.GetDisableBehaviorEnum();
  // Each trigger is paired with each target. Two triggers and three targets give six constraints,
  // added in the order of the lists: the first trigger with its three targets, then the second
  // with the same three.
  for (SharedPtr<DriverStateResult> const& trigger : triggers) {
    for (SharedPtr<DriverStateResult> const& target : targets) {
      // Every constraint gets clones of its own. The same trigger is used again for the next
      // target and the same target for the next trigger, and the originals belong to the
      // definition, so handing over the originals would leave several constraints with one object.
      Result condition = trigger->Clone();
      Result selection = target->Clone();
      Owned constraint;
      // A preference takes over only its two results. None of the options reach the constraint, so
      // a disable behaviour or message id set on a preference has no effect on this path.
      if (type == ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE) {
        constraint.reset(new ConstraintForceSelectionUsabilityUnidirection(condition, selection));
      } else {
        // Each option enumerator is reduced to a bool by comparing it with one value, so every
        // other value of that option counts as false. The arguments are positional and many are
        // bools; their order is the one the adding operations use. Unlike those, this call also
        // passes on the message request, the IsCbr answer and the debug setting of the definition.
        constraint.reset(new ConstraintForceSelection(
            condition, selection, CXString(), behavior == ConstraintMkIIOptions::DBE_DISABLE_NOTHING,
            options.GetDisableBasedOnFeaturePriorityEnum() ==
                ConstraintMkIIOptions::DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY,
            options.GetAllowOrPreventCapabilityRemovalEnum() == ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL,
            options.GetInfoBtnMsgId(), behavior == ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR,
            options.GetAllowOrPreventRollbackEnum() == ConstraintMkIIOptions::RB_PREVENT_ROLLBACK,
            options.GetConstraintMsgRequest(), options.IsCbr(), debug));
      }
      // Registration goes straight to AddConstraint, so converted constraints are never secondary.
      // The pointer is declared inside the loop, and whatever it still holds is destroyed before
      // the next pair.
      AddConstraint(constraint);
    }
  }
}

// ---- The adding operations ----

void ConstraintEngine::AddConstraintForceSelection(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
    ULONG s3TextId, bool clearsSetting, bool preventsRollback) {
  // The test comes before anything is built: if one of the three settings is not applicable, the
  // constraint is left out silently and no factory is asked for its value. The target setting
  // counts just as much as the triggers.
  if (!AreApplicable(*this, s1Setting, s2Setting, s3Setting)) return;
  // The second value of a trigger selection goes in as its preferred value. The address of
  // s1Second is that of this call's own parameter, and Selection reads it at once. C++ leaves open
  // which of the two Selection calls runs first, but their places in the AND are fixed.
  Result condition = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                         Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId));
  // In the forced selection the second value changes its role: it is passed as the except value,
  // and the preferred value stays null. Swapping the two pointer arguments would compile and
  // change the constraint.
  Result selection = Selection(s3Setting, s3Comparison, s3Value, nullptr, &s3Second, s3TextId);
  // The caller decides the flags and the message id. The last three arguments are fixed for the
  // adding operations: an empty message request, false, and no debug setting. Only a converted
  // definition supplies other values for them.
  Owned constraint(new ConstraintForceSelection(
      condition, selection, CXString(), disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
      infoButtonMessageResourceId, clearsSetting, preventsRollback, SharedPtr<IConstraintMsgRequest>(), false,
      ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE));
  // The flag named secondary is not stored in the constraint by this code; it only chooses where
  // Hand registers it.
  Hand(secondary, constraint);
}

// With four selections the last is still the one that is forced, and the three before it must hold
// together as the condition.
void ConstraintEngine::AddConstraintForceSelection(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
    ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
    ValueFactory s4Second, ULONG s4TextId, bool clearsSetting, bool preventsRollback) {
  // s4Setting is the forced setting and is tested last, so it is asked only when the three trigger
  // settings are applicable.
  if (!AreApplicable(*this, s1Setting, s2Setting, s3Setting, s4Setting)) return;
  // And joins the first two selections and then appends the third to the same combination, so the
  // condition is one AND of three and not an AND inside another.
  Result condition = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                         Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId),
                         Selection(s3Setting, s3Comparison, s3Value, &s3Second, nullptr, s3TextId));
  // Only this last selection uses its second value as the except value; s1Second to s3Second above
  // are preferred values.
  Result selection = Selection(s4Setting, s4Comparison, s4Value, nullptr, &s4Second, s4TextId);
  Owned constraint(new ConstraintForceSelection(
      condition, selection, CXString(), disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
      infoButtonMessageResourceId, clearsSetting, preventsRollback, SharedPtr<IConstraintMsgRequest>(), false,
      ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE));
  Hand(secondary, constraint);
}

// Here selections one to four form the condition and the fifth is forced. The place in the
// parameter list alone decides the role, so a caller who puts the forced setting anywhere but last
// gets a different constraint.
void ConstraintEngine::AddConstraintForceSelection(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
    ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
    ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
    ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, bool clearsSetting, bool preventsRollback) {
  // All five settings must be applicable. A condition is never shortened to its applicable parts:
  // dropping one would let the remaining triggers force the selection in more situations than the
  // caller described.
  if (!AreApplicable(*this, s1Setting, s2Setting, s3Setting, s4Setting, s5Setting)) return;
  Result condition = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                         Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId),
                         Selection(s3Setting, s3Comparison, s3Value, &s3Second, nullptr, s3TextId),
                         Selection(s4Setting, s4Comparison, s4Value, &s4Second, nullptr, s4TextId));
  // The comparison of the forced setting is handed on as given, so the constraint can be built
  // with whichever operator the caller chose and not just with equality.
  Result selection = Selection(s5Setting, s5Comparison, s5Value, nullptr, &s5Second, s5TextId);
  Owned constraint(new ConstraintForceSelection(
      condition, selection, CXString(), disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
      infoButtonMessageResourceId, clearsSetting, preventsRollback, SharedPtr<IConstraintMsgRequest>(), false,
      ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE));
  Hand(secondary, constraint);
}

// Largest of the force-selection overloads: five selections are joined as the condition and the
// sixth is forced. A change to the fixed arguments or to the roles of the second values has to be
// made in each overload, as they share only the small helpers.
void ConstraintEngine::AddConstraintForceSelection(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
    ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
    ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
    ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, FeatureFactory s6Setting,
    OperatorComparisonEnum s6Comparison, ValueFactory s6Value, ValueFactory s6Second, ULONG s6TextId,
    bool clearsSetting, bool preventsRollback) {
  // s6Setting, the forced one, is part of the test, so a constraint is not built to force a
  // setting that is not applicable.
  if (!AreApplicable(*this, s1Setting, s2Setting, s3Setting, s4Setting, s5Setting, s6Setting)) return;
  Result condition = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                         Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId),
                         Selection(s3Setting, s3Comparison, s3Value, &s3Second, nullptr, s3TextId),
                         Selection(s4Setting, s4Comparison, s4Value, &s4Second, nullptr, s4TextId),
                         Selection(s5Setting, s5Comparison, s5Value, &s5Second, nullptr, s5TextId));
  // This selection stays outside the AND. Placed inside it, the forced setting would become one
  // more trigger.
  Result selection = Selection(s6Setting, s6Comparison, s6Value, nullptr, &s6Second, s6TextId);
  Owned constraint(new ConstraintForceSelection(
      condition, selection, CXString(), disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
      infoButtonMessageResourceId, clearsSetting, preventsRollback, SharedPtr<IConstraintMsgRequest>(), false,
      ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE));
  Hand(secondary, constraint);
}

// The smallest form has one trigger and one forced selection. Both flags at the end are bools next
// to each other, clearing first and rollback second, so a call with the two exchanged compiles
// without complaint.
void ConstraintEngine::AddConstraintForceSelection(bool secondary, bool disablesNothing,
                                                   bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
                                                   ULONG infoButtonMessageResourceId, FeatureFactory s1Setting,
                                                   OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value,
                                                   ValueFactory s2Second, ULONG s2TextId, bool clearsSetting,
                                                   bool preventsRollback) {
  if (!AreApplicable(*this, s1Setting, s2Setting)) return;
  // With one argument And returns the selection itself, so the condition is a plain
  // FeatureSelection and not a combination with a single member.
  Result condition = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId));
  Result selection = Selection(s2Setting, s2Comparison, s2Value, nullptr, &s2Second, s2TextId);
  Owned constraint(new ConstraintForceSelection(
      condition, selection, CXString(), disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
      infoButtonMessageResourceId, clearsSetting, preventsRollback, SharedPtr<IConstraintMsgRequest>(), false,
      ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE));
  Hand(secondary, constraint);
}

// Here the forced part relates two features to each other instead of tying one to a value. The
// overload is told from the two-selection one by its third operand for r1, which is a
// FeatureFactory where the other has a ValueFactory. It has no clearing flag among its parameters.
void ConstraintEngine::AddConstraintForceSelection(bool secondary, bool disablesNothing,
                                                   bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
                                                   ULONG infoButtonMessageResourceId, FeatureFactory s1Setting,
                                                   OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory r1Setting,
                                                   OperatorComparisonEnum r1Comparison, FeatureFactory r1Other,
                                                   ValueFactory r1Value, ULONG r1TextId, LONG r1ValueRelation,
                                                   bool preventsRollback) {
  // A relation involves two features, so r1Other is tested along with r1Setting; either one not
  // being applicable leaves the constraint out.
  if (!AreApplicable(*this, s1Setting, r1Setting, r1Other)) return;
  Result condition = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId));
  // r1Value is not an except value, unlike the second value of a forced selection: Relation passes
  // it as the preferred alternate. The caller's r1ValueRelation is handed through untouched.
  Result selection = Relation(r1Setting, r1Comparison, r1Other, r1Value, r1TextId, r1ValueRelation);
  // The false after the message id fills the place of the clearing flag, which the overloads that
  // force a relation do not offer. preventsRollback follows it, so leaving the false out would
  // shift the caller's flag into the wrong place.
  Owned constraint(new ConstraintForceSelection(
      condition, selection, CXString(), disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
      infoButtonMessageResourceId, false, preventsRollback, SharedPtr<IConstraintMsgRequest>(), false,
      ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE));
  Hand(secondary, constraint);
}

// Two triggers and a relation between r1Setting and r1Other. Four settings are tested although
// only three driver state results are built, because the relation names two of them.
void ConstraintEngine::AddConstraintForceSelection(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory r1Setting, OperatorComparisonEnum r1Comparison, FeatureFactory r1Other, ValueFactory r1Value,
    ULONG r1TextId, LONG r1ValueRelation, bool preventsRollback) {
  if (!AreApplicable(*this, s1Setting, s2Setting, r1Setting, r1Other)) return;
  // The relation is kept out of this AND, since it is what the constraint forces once both
  // selections hold.
  Result condition = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                         Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId));
  Result selection = Relation(r1Setting, r1Comparison, r1Other, r1Value, r1TextId, r1ValueRelation);
  // As in the other relation overloads, clearing is fixed to false and only the rollback flag
  // comes from the caller.
  Owned constraint(new ConstraintForceSelection(
      condition, selection, CXString(), disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
      infoButtonMessageResourceId, false, preventsRollback, SharedPtr<IConstraintMsgRequest>(), false,
      ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE));
  Hand(secondary, constraint);
}

// Three selections form the condition and the relation is forced, which makes five settings to
// test.
void ConstraintEngine::AddConstraintForceSelection(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
    ULONG s3TextId, FeatureFactory r1Setting, OperatorComparisonEnum r1Comparison, FeatureFactory r1Other,
    ValueFactory r1Value, ULONG r1TextId, LONG r1ValueRelation, bool preventsRollback) {
  if (!AreApplicable(*this, s1Setting, s2Setting, s3Setting, r1Setting, r1Other)) return;
  Result condition = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                         Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId),
                         Selection(s3Setting, s3Comparison, s3Value, &s3Second, nullptr, s3TextId));
  // The relation is built only after the applicability test, so both of its features are known to
  // be applicable when their ids are read here.
  Result selection = Relation(r1Setting, r1Comparison, r1Other, r1Value, r1TextId, r1ValueRelation);
  Owned constraint(new ConstraintForceSelection(
      condition, selection, CXString(), disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
      infoButtonMessageResourceId, false, preventsRollback, SharedPtr<IConstraintMsgRequest>(), false,
      ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE));
  Hand(secondary, constraint);
}

// This kind of constraint is made from the two results alone, so the operation takes no flags,
// message id or text ids. A preference definition converted by AddConstraintDefinition ends up as
// the same class.
void ConstraintEngine::AddConstraintForceSelectionUsabilityUnidirection(bool secondary, FeatureFactory p1Setting,
                                                                        OperatorComparisonEnum p1Comparison,
                                                                        ValueFactory p1Value, FeatureFactory p2Setting,
                                                                        OperatorComparisonEnum p2Comparison,
                                                                        ValueFactory p2Value) {
  if (!AreApplicable(*this, p1Setting, p2Setting)) return;
  // No preferred and no except value is given, so both are null in the selection, and its text id
  // is fixed to 0. The same holds for the selection that follows.
  Result condition = And(Selection(p1Setting, p1Comparison, p1Value, nullptr, nullptr, 0));
  Result selection = Selection(p2Setting, p2Comparison, p2Value, nullptr, nullptr, 0);
  Owned constraint(new ConstraintForceSelectionUsabilityUnidirection(condition, selection));
  Hand(secondary, constraint);
}

// The first two selections are joined as the condition and p3 is the selection applied. A further
// overload with four selections stands at the end of the code.
void ConstraintEngine::AddConstraintForceSelectionUsabilityUnidirection(
    bool secondary, FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
    FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison, ValueFactory p2Value, FeatureFactory p3Setting,
    OperatorComparisonEnum p3Comparison, ValueFactory p3Value) {
  if (!AreApplicable(*this, p1Setting, p2Setting, p3Setting)) return;
  Result condition = And(Selection(p1Setting, p1Comparison, p1Value, nullptr, nullptr, 0),
                         Selection(p2Setting, p2Comparison, p2Value, nullptr, nullptr, 0));
  // The last selection is built just like the triggers, with neither extra value. Only its being
  // passed as the second constructor argument makes it the target.
  Result selection = Selection(p3Setting, p3Comparison, p3Value, nullptr, nullptr, 0);
  Owned constraint(new ConstraintForceSelectionUsabilityUnidirection(condition, selection));
  Hand(secondary, constraint);
}

// The target is a feature alone, with no comparison or value, because the constraint acts on the
// feature and not on a selection of it. It is tested for applicability together with the trigger.
void ConstraintEngine::AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting,
                                                          OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                                          FeatureFactory target) {
  if (!AreApplicable(*this, p1Setting, target)) return;
  Result condition = And(Selection(p1Setting, p1Comparison, p1Value, nullptr, nullptr, 0));
  // The fourth argument is what tells the operations that build a ConstraintDisableFeature apart:
  // 0 for AddConstraintDisableFeature, 1 for the values form, 2 for the clearing form, 3 here and
  // 4 for AddConstraintRestrictFeature. The 0 after it stands where other operations pass their
  // resource number. The target is given as a list of one.
  Owned constraint(new ConstraintDisableFeature(condition, {target.GetFeatureIdWithContext()}, CXString(), 3, 0, false,
                                                SharedPtr<IConstraintMsgRequest>(), false));
  Hand(secondary, constraint);
}

// Both p1 and p2 must hold before the target is affected. To have either of them suffice, a caller
// needs two calls of the one-trigger overload, each adding its own constraint.
void ConstraintEngine::AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting,
                                                          OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                                          FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison,
                                                          ValueFactory p2Value, FeatureFactory target) {
  if (!AreApplicable(*this, p1Setting, p2Setting, target)) return;
  Result condition = And(Selection(p1Setting, p1Comparison, p1Value, nullptr, nullptr, 0),
                         Selection(p2Setting, p2Comparison, p2Value, nullptr, nullptr, 0));
  // The number 3 must stay the same in all overloads of this operation; otherwise the effect on
  // the target would depend on how many triggers a caller passes.
  Owned constraint(new ConstraintDisableFeature(condition, {target.GetFeatureIdWithContext()}, CXString(), 3, 0, false,
                                                SharedPtr<IConstraintMsgRequest>(), false));
  Hand(secondary, constraint);
}

// p1 to p3 are joined by one AND, and the feature named last is the target. The target never
// becomes part of the condition.
void ConstraintEngine::AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting,
                                                          OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                                          FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison,
                                                          ValueFactory p2Value, FeatureFactory p3Setting,
                                                          OperatorComparisonEnum p3Comparison, ValueFactory p3Value,
                                                          FeatureFactory target) {
  // Four settings are tested for three selections, the extra one being the target.
  if (!AreApplicable(*this, p1Setting, p2Setting, p3Setting, target)) return;
  Result condition = And(Selection(p1Setting, p1Comparison, p1Value, nullptr, nullptr, 0),
                         Selection(p2Setting, p2Comparison, p2Value, nullptr, nullptr, 0),
                         Selection(p3Setting, p3Comparison, p3Value, nullptr, nullptr, 0));
  Owned constraint(new ConstraintDisableFeature(condition, {target.GetFeatureIdWithContext()}, CXString(), 3, 0, false,
                                                SharedPtr<IConstraintMsgRequest>(), false));
  Hand(secondary, constraint);
}

// This form carries a resource number and a text id for the trigger, both of which the hiding
// operations fix to 0. The resource number goes to the constraint itself, the text id to the
// selection.
void ConstraintEngine::AddConstraintDisableFeatureValues(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                                         OperatorComparisonEnum n1Comparison, ValueFactory n1Value,
                                                         ULONG n1TextId, FeatureFactory target) {
  if (!AreApplicable(*this, n1Setting, target)) return;
  Result condition = And(Selection(n1Setting, n1Comparison, n1Value, nullptr, nullptr, n1TextId));
  // The 1 in the fourth place sets this operation apart from AddConstraintDisableFeature, which is
  // otherwise built from the same operands in the same way.
  Owned constraint(new ConstraintDisableFeature(condition, {target.GetFeatureIdWithContext()}, CXString(), 1,
                                                resourceNumber, false, SharedPtr<IConstraintMsgRequest>(), false));
  Hand(secondary, constraint);
}

// Takes the same parameter types as the values form and the clearing form. A call to the wrong one
// of the three therefore compiles, and the difference shows only in the number given to the
// constraint.
void ConstraintEngine::AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value,
                                                   ULONG n1TextId, FeatureFactory target) {
  if (!AreApplicable(*this, n1Setting, target)) return;
  Result condition = And(Selection(n1Setting, n1Comparison, n1Value, nullptr, nullptr, n1TextId));
  // The 0 in the fourth place chooses the plain form; resourceNumber after it is the caller's.
  // Both are numbers side by side, so exchanging them would not be caught by the compiler.
  Owned constraint(new ConstraintDisableFeature(condition, {target.GetFeatureIdWithContext()}, CXString(), 0,
                                                resourceNumber, false, SharedPtr<IConstraintMsgRequest>(), false));
  Hand(secondary, constraint);
}

// Differs from AddConstraintDisableFeature with one trigger only by the number 2 given to the
// constraint. Here clearing belongs to the kind of constraint and is not a flag the caller can
// set, as it is in several force-selection overloads.
void ConstraintEngine::AddConstraintDisableAndClearFeature(bool secondary, ULONG resourceNumber,
                                                           FeatureFactory n1Setting,
                                                           OperatorComparisonEnum n1Comparison, ValueFactory n1Value,
                                                           ULONG n1TextId, FeatureFactory target) {
  if (!AreApplicable(*this, n1Setting, target)) return;
  Result condition = And(Selection(n1Setting, n1Comparison, n1Value, nullptr, nullptr, n1TextId));
  Owned constraint(new ConstraintDisableFeature(condition, {target.GetFeatureIdWithContext()}, CXString(), 2,
                                                resourceNumber, false, SharedPtr<IConstraintMsgRequest>(), false));
  Hand(secondary, constraint);
}

// Each trigger brings its own text id, while there is one resource number for the whole
// constraint.
void ConstraintEngine::AddConstraintDisableAndClearFeature(bool secondary, ULONG resourceNumber,
                                                           FeatureFactory n1Setting,
                                                           OperatorComparisonEnum n1Comparison, ValueFactory n1Value,
                                                           ULONG n1TextId, FeatureFactory n2Setting,
                                                           OperatorComparisonEnum n2Comparison, ValueFactory n2Value,
                                                           ULONG n2TextId, FeatureFactory target) {
  if (!AreApplicable(*this, n1Setting, n2Setting, target)) return;
  Result condition = And(Selection(n1Setting, n1Comparison, n1Value, nullptr, nullptr, n1TextId),
                         Selection(n2Setting, n2Comparison, n2Value, nullptr, nullptr, n2TextId));
  // The same 2 as in the one-trigger overload, so a second trigger narrows when the constraint
  // applies and does not change its kind.
  Owned constraint(new ConstraintDisableFeature(condition, {target.GetFeatureIdWithContext()}, CXString(), 2,
                                                resourceNumber, false, SharedPtr<IConstraintMsgRequest>(), false));
  Hand(secondary, constraint);
}

// Two triggers joined by AND, with the target in the last place. If n2Setting is not applicable
// the constraint is dropped; it does not fall back to n1 alone.
void ConstraintEngine::AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value,
                                                   ULONG n1TextId, FeatureFactory n2Setting,
                                                   OperatorComparisonEnum n2Comparison, ValueFactory n2Value,
                                                   ULONG n2TextId, FeatureFactory target) {
  if (!AreApplicable(*this, n1Setting, n2Setting, target)) return;
  Result condition = And(Selection(n1Setting, n1Comparison, n1Value, nullptr, nullptr, n1TextId),
                         Selection(n2Setting, n2Comparison, n2Value, nullptr, nullptr, n2TextId));
  // Fourth argument 0, as in the one-trigger form; the two-trigger clearing operation is built the
  // same way but with 2.
  Owned constraint(new ConstraintDisableFeature(condition, {target.GetFeatureIdWithContext()}, CXString(), 0,
                                                resourceNumber, false, SharedPtr<IConstraintMsgRequest>(), false));
  Hand(secondary, constraint);
}

// Three triggers are the most this operation takes. The target has the same type as the trigger
// settings, and only the missing comparison and value after it mark it as the target.
void ConstraintEngine::AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value,
                                                   ULONG n1TextId, FeatureFactory n2Setting,
                                                   OperatorComparisonEnum n2Comparison, ValueFactory n2Value,
                                                   ULONG n2TextId, FeatureFactory n3Setting,
                                                   OperatorComparisonEnum n3Comparison, ValueFactory n3Value,
                                                   ULONG n3TextId, FeatureFactory target) {
  if (!AreApplicable(*this, n1Setting, n2Setting, n3Setting, target)) return;
  // The text ids stay with their own selections, so n3TextId describes only the third trigger even
  // though all three share one combination.
  Result condition = And(Selection(n1Setting, n1Comparison, n1Value, nullptr, nullptr, n1TextId),
                         Selection(n2Setting, n2Comparison, n2Value, nullptr, nullptr, n2TextId),
                         Selection(n3Setting, n3Comparison, n3Value, nullptr, nullptr, n3TextId));
  Owned constraint(new ConstraintDisableFeature(condition, {target.GetFeatureIdWithContext()}, CXString(), 0,
                                                resourceNumber, false, SharedPtr<IConstraintMsgRequest>(), false));
  Hand(secondary, constraint);
}

// No selection is singled out as the forced one here: all of them go into one AND, and the
// constraint is about that AND as a whole.
void ConstraintEngine::AddConstraintInvalidCombination(bool secondary, bool disablesNothing,
                                                       bool disablesRegardlessOfPriority,
                                                       bool preventsCapabilityRemoval,
                                                       ULONG infoButtonMessageResourceId, FeatureFactory s1Setting,
                                                       OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                                       ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                                       OperatorComparisonEnum s2Comparison, ValueFactory s2Value,
                                                       ValueFactory s2Second, ULONG s2TextId, bool preventsRollback) {
  if (!AreApplicable(*this, s1Setting, s2Setting)) return;
  // Both second values are preferred values, the last selection included. This differs from the
  // force-selection operations, where the last second value is the except value.
  Result combination = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                           Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId));
  Owned constraint = InvalidCombination(combination, disablesNothing, disablesRegardlessOfPriority,
                                        preventsCapabilityRemoval, infoButtonMessageResourceId, preventsRollback);
  Hand(secondary, constraint);
}

// Adding a third selection makes the combination more specific, as all three must now hold
// together. All three settings must be applicable, or nothing is added.
void ConstraintEngine::AddConstraintInvalidCombination(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
    ULONG s3TextId, bool preventsRollback) {
  if (!AreApplicable(*this, s1Setting, s2Setting, s3Setting)) return;
  Result combination = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                           Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId),
                           Selection(s3Setting, s3Comparison, s3Value, &s3Second, nullptr, s3TextId));
  Owned constraint = InvalidCombination(combination, disablesNothing, disablesRegardlessOfPriority,
                                        preventsCapabilityRemoval, infoButtonMessageResourceId, preventsRollback);
  Hand(secondary, constraint);
}

// The second name of the three-selection combination: the same constraint.
void ConstraintEngine::AddConstraintInvalidCombination2(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
    ULONG s3TextId, bool preventsRollback) {
  // Only forwards its arguments, in their order, to the overload with three selections, which does
  // the applicability test and the registration. The factories are by-value parameters that are
  // not used again here, so moving them spares a copy.
  AddConstraintInvalidCombination(secondary, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval,
                                  infoButtonMessageResourceId, std::move(s1Setting), s1Comparison, std::move(s1Value),
                                  std::move(s1Second), s1TextId, std::move(s2Setting), s2Comparison,
                                  std::move(s2Value), std::move(s2Second), s2TextId, std::move(s3Setting),
                                  s3Comparison, std::move(s3Value), std::move(s3Second), s3TextId, preventsRollback);
}

// Four selections are joined in parameter order, the first two by the combination's constructor
// and the other two appended one after the other.
void ConstraintEngine::AddConstraintInvalidCombination(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
    ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
    ValueFactory s4Second, ULONG s4TextId, bool preventsRollback) {
  if (!AreApplicable(*this, s1Setting, s2Setting, s3Setting, s4Setting)) return;
  Result combination = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                           Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId),
                           Selection(s3Setting, s3Comparison, s3Value, &s3Second, nullptr, s3TextId),
                           Selection(s4Setting, s4Comparison, s4Value, &s4Second, nullptr, s4TextId));
  // The helper fixes only the text argument to an empty CXString; the flags, the message id and
  // the rollback choice reach the constraint as the caller gave them.
  Owned constraint = InvalidCombination(combination, disablesNothing, disablesRegardlessOfPriority,
                                        preventsCapabilityRemoval, infoButtonMessageResourceId, preventsRollback);
  Hand(secondary, constraint);
}

// For five selections the fold in And appends three parts after the first pair. Nothing in And
// itself limits the number; a longer form needs only another overload.
void ConstraintEngine::AddConstraintInvalidCombination(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
    ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
    ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
    ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, bool preventsRollback) {
  // The order of the settings affects only how soon the test stops, not its outcome, as one that
  // is not applicable is enough to leave the constraint out.
  if (!AreApplicable(*this, s1Setting, s2Setting, s3Setting, s4Setting, s5Setting)) return;
  Result combination = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                           Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId),
                           Selection(s3Setting, s3Comparison, s3Value, &s3Second, nullptr, s3TextId),
                           Selection(s4Setting, s4Comparison, s4Value, &s4Second, nullptr, s4TextId),
                           Selection(s5Setting, s5Comparison, s5Value, &s5Second, nullptr, s5TextId));
  Owned constraint = InvalidCombination(combination, disablesNothing, disablesRegardlessOfPriority,
                                        preventsCapabilityRemoval, infoButtonMessageResourceId, preventsRollback);
  Hand(secondary, constraint);
}

// The longest combination, with six selections. It has the same six groups of operands as the
// largest force-selection overload, but the sixth is part of the combination here and takes its
// second value as preferred, and there is no clearing flag.
void ConstraintEngine::AddConstraintInvalidCombination(
    bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
    ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
    ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
    OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
    FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
    ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
    ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
    ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, FeatureFactory s6Setting,
    OperatorComparisonEnum s6Comparison, ValueFactory s6Value, ValueFactory s6Second, ULONG s6TextId,
    bool preventsRollback) {
  if (!AreApplicable(*this, s1Setting, s2Setting, s3Setting, s4Setting, s5Setting, s6Setting)) return;
  Result combination = And(Selection(s1Setting, s1Comparison, s1Value, &s1Second, nullptr, s1TextId),
                           Selection(s2Setting, s2Comparison, s2Value, &s2Second, nullptr, s2TextId),
                           Selection(s3Setting, s3Comparison, s3Value, &s3Second, nullptr, s3TextId),
                           Selection(s4Setting, s4Comparison, s4Value, &s4Second, nullptr, s4TextId),
                           Selection(s5Setting, s5Comparison, s5Value, &s5Second, nullptr, s5TextId),
                           Selection(s6Setting, s6Comparison, s6Value, &s6Second, nullptr, s6TextId));
  // combination was built as one object holding all six parts, so the constraint receives a single
  // result whatever the number of selections.
  Owned constraint = InvalidCombination(combination, disablesNothing, disablesRegardlessOfPriority,
                                        preventsCapabilityRemoval, infoButtonMessageResourceId, preventsRollback);
  Hand(secondary, constraint);
}

// The combination consists of one relation between two features instead of several selections.
// What is described as invalid is thus q1Setting standing in the given comparison to q1Other, with
// no fixed value on either side.
void ConstraintEngine::AddConstraintInvalidCombination(bool secondary, bool disablesNothing,
                                                       bool disablesRegardlessOfPriority,
                                                       bool preventsCapabilityRemoval,
                                                       ULONG infoButtonMessageResourceId, FeatureFactory q1Setting,
                                                       OperatorComparisonEnum q1Comparison, FeatureFactory q1Other,
                                                       ValueFactory q1Value, ULONG q1TextId, bool preventsRollback) {
  if (!AreApplicable(*this, q1Setting, q1Other)) return;
  // And returns the relation unwrapped, so the constraint gets a FeatureSelectionRelation
  // directly. The value relation is fixed to 1 because this operation has no parameter for it,
  // unlike the force-selection overloads with a relation.
  Result combination = And(Relation(q1Setting, q1Comparison, q1Other, q1Value, q1TextId, 1));
  Owned constraint = InvalidCombination(combination, disablesNothing, disablesRegardlessOfPriority,
                                        preventsCapabilityRemoval, infoButtonMessageResourceId, preventsRollback);
  Hand(secondary, constraint);
}

// The secondary flag comes last here, whereas the other adding operations take it first. Keep this
// in mind when turning a call to one of them into a call to this one.
void ConstraintEngine::AddConstraintRestrictFeature(FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison,
                                                    ValueFactory p1Value, FeatureFactory target, bool secondary) {
  if (!AreApplicable(*this, p1Setting, target)) return;
  Result condition = And(Selection(p1Setting, p1Comparison, p1Value, nullptr, nullptr, 0));
  // Built like the one-trigger hiding operation, with resource number 0 and no message request;
  // only the 4 in place of the 3 makes it a different kind of constraint.
  Owned constraint(new ConstraintDisableFeature(condition, {target.GetFeatureIdWithContext()}, CXString(), 4, 0, false,
                                                SharedPtr<IConstraintMsgRequest>(), false));
  Hand(secondary, constraint);
}

// Largest overload of this operation: p1 to p3 form the condition and p4 is the target selection.
// It follows the shorter overloads in leaving out preferred values, except values and text ids.
void ConstraintEngine::AddConstraintForceSelectionUsabilityUnidirection(
    bool secondary, FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
    FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison, ValueFactory p2Value, FeatureFactory p3Setting,
    OperatorComparisonEnum p3Comparison, ValueFactory p3Value, FeatureFactory p4Setting,
    OperatorComparisonEnum p4Comparison, ValueFactory p4Value) {
  if (!AreApplicable(*this, p1Setting, p2Setting, p3Setting, p4Setting)) return;
  Result condition = And(Selection(p1Setting, p1Comparison, p1Value, nullptr, nullptr, 0),
                         Selection(p2Setting, p2Comparison, p2Value, nullptr, nullptr, 0),
                         Selection(p3Setting, p3Comparison, p3Value, nullptr, nullptr, 0));
  // p4 is kept apart from the AND above, so the condition can hold whatever p4 is currently set
  // to, unless p4Setting also appears among the triggers.
  Result selection = Selection(p4Setting, p4Comparison, p4Value, nullptr, nullptr, 0);
  Owned constraint(new ConstraintForceSelectionUsabilityUnidirection(condition, selection));
  Hand(secondary, constraint);
}

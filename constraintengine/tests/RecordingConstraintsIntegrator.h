// A constraints integrator for tests, of both integrator interfaces: keeps every definition and
// message generator it is given (sharing them, as the engine does), writes definitions as
// one-line texts, and logs every call with its operands: definitions, generators, context sets,
// constraints handed over and the first-generation adding operations.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AttributeValue.h"
#include "BooleanValue.h"
#include "ConstraintDefinitionText.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "FeatureFactory.h"
#include "IConstraintMsgGenerator.h"
#include "IConstraintsIntegratorMkII.h"
#include "IntegerValue.h"
#include "ListOfValuesItemId.h"
#include "OptionValue.h"
#include "ValueFactory.h"
#include "tlmwin/unicode.h"

namespace recording_integrator {

/// Keeps what it is given, shared; `Lines` writes the definitions, `calls` every call.
class RecordingConstraintsIntegrator : public IConstraintsIntegratorMkII {
 public:
  /// The answer of IsMkIIEngineInUse.
  bool mkIIInUse = true;

  // The query is logged like an adding call, so a test that compares the whole of `calls` must
  // expect an entry for each time it is asked. The answer is read from the public field at the
  // moment of the call: a test that flips `mkIIInUse` between two calls gets two different
  // answers.
  bool IsMkIIEngineInUse() override {
    calls.push_back("IsMkIIEngineInUse");
    return mkIIInUse;
  }
  /// Logs the constraint and leaves it with the caller.
  void AddConstraint(std::unique_ptr<IConstraint>& constraint) override {
    // The pointer is tested for null but neither dereferenced nor moved from, so an empty one is
    // accepted and a full one still owns its constraint after the return. The entry is
    // "AddConstraint" in the one case and "AddConstraint (empty)" in the other; nothing about the
    // constraint's content is written.
    calls.push_back(std::string("AddConstraint") + (constraint ? "" : " (empty)"));
  }
  // Works as AddConstraint does, ownership included: the reference would allow a move, but the
  // caller finds its pointer unchanged. The separate name in the log is what shows a test which of
  // the two routes a constraint took.
  void AddSecondaryConstraint(std::unique_ptr<IConstraint>& constraint) override {
    calls.push_back(std::string("AddSecondaryConstraint") + (constraint ? "" : " (empty)"));
  }
  // Stores the shared pointer and logs the definition's text as it is at this moment. Since the
  // object stays shared, a later change to it can show up in `Lines`, which writes the text anew,
  // while the entry in `calls` keeps the old wording.
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    // An empty pointer leaves a trace in `calls` but stays out of `definitions`. `Lines`
    // dereferences the stored pointers without a test of its own, so this early return is what
    // makes that possible.
    if (!definition.Get()) {
      calls.push_back("AddConstraintDefinition (empty)");
      return;
    }
    definitions.push_back(definition);
    // The text sits behind the method name and one space, so the entry for a definition equals
    // "AddConstraintDefinition " plus the line `Lines` gives for it, as long as the definition has
    // not changed since.
    calls.push_back("AddConstraintDefinition " + ConstraintDefinitionText(*definition.Get()));
  }
  // Logs the number of contexts, not the contexts themselves; a test that cares about the content
  // has to look into `contextSets`.
  void AddContextSet(SharedPtr<ContextSet> contexts) override {
    // An empty pointer and a set of size 0 both give "AddContextSet 0". The log alone can't tell
    // them apart; `contextSets` can, because it grows for the set of size 0 and not for the empty
    // pointer.
    calls.push_back("AddContextSet " + std::to_string(contexts.Get() ? contexts->GetSize() : 0));
    if (contexts.Get()) contextSets.push_back(contexts);
  }
  // Follows the pattern of AddConstraintDefinition: null is logged and dropped, anything else is
  // kept and logged. The generator is asked for its message type only, so no message is produced
  // by recording it.
  void AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator> generator) override {
    if (!generator.Get()) {
      calls.push_back("AddConstraintMsgGenerator (empty)");
      return;
    }
    // Kept before the type is read, and shared rather than copied, so a test can later call the
    // very generator that was handed over.
    generators.push_back(generator);
    // The message type appears as its enum number. Two generators of the same type therefore give
    // equal entries, and telling them apart takes the objects in `generators`.
    calls.push_back("AddConstraintMsgGenerator " + std::to_string(generator->GetConstraintMsgTypeEnum()));
  }

  // ---- The first-generation adding operations, logged as "name: operand; operand; ..." ----

  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                   ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId, bool clearsSetting,
                                   bool preventsRollback) override {
    // With secondary false, the three switches false, true, false, info 7, and a first selection
    // of path [6], comparison number 0, integer 3, no second value and text 12, the entry begins
    // "AddConstraintForceSelection: 0; flags 010 info 7; S([6] 0 3 none #12); ". The other two
    // selections follow, then the clearing and rollback switches as two separate digits.
    Log("AddConstraintForceSelection",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "S(" + Part(s3Setting, s3Comparison, s3Value) + " " + Text(s3Second) + " #" + std::to_string(s3TextId) + ")",
         Flag(clearsSetting), Flag(preventsRollback)});
  }
  // The overloads of this operation share one logged name, so the number of "S(" groups is what
  // shows which was called; here there are four. As in the other overloads, the operands are
  // turned into text and then dropped: nothing is added to `definitions`, so `Lines` does not show
  // these constraints.
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                   ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                   FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
                                   ValueFactory s4Second, ULONG s4TextId, bool clearsSetting,
                                   bool preventsRollback) override {
    // The operands are listed in parameter order. Expected texts in tests depend on that order and
    // on the exact spacing, so a change to one of these lists has to be made in its sibling
    // overloads as well to keep the entries uniform.
    Log("AddConstraintForceSelection",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "S(" + Part(s3Setting, s3Comparison, s3Value) + " " + Text(s3Second) + " #" + std::to_string(s3TextId) + ")",
         "S(" + Part(s4Setting, s4Comparison, s4Value) + " " + Text(s4Second) + " #" + std::to_string(s4TextId) + ")",
         Flag(clearsSetting), Flag(preventsRollback)});
  }
  // Five selections, each made of the same five parameters: setting, comparison, value, second
  // value, text number. The groups are written out one by one because they arrive as separate
  // parameters, not as a list; a mistyped digit in a name would still compile and log the wrong
  // operand.
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                   ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                   FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
                                   ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting,
                                   OperatorComparisonEnum s5Comparison, ValueFactory s5Value, ValueFactory s5Second,
                                   ULONG s5TextId, bool clearsSetting, bool preventsRollback) override {
    // Nine operands reach `Log`: the secondary flag, the flags group, five selections and two
    // closing switches. The selections are numbered by position alone, so swapping two of them
    // changes the entry even if the constraint would mean the same.
    Log("AddConstraintForceSelection",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "S(" + Part(s3Setting, s3Comparison, s3Value) + " " + Text(s3Second) + " #" + std::to_string(s3TextId) + ")",
         "S(" + Part(s4Setting, s4Comparison, s4Value) + " " + Text(s4Second) + " #" + std::to_string(s4TextId) + ")",
         "S(" + Part(s5Setting, s5Comparison, s5Value) + " " + Text(s5Second) + " #" + std::to_string(s5TextId) + ")",
         Flag(clearsSetting), Flag(preventsRollback)});
  }
  // The longest form of this operation, with six selections. The factories come in by value, as
  // the interface prescribes, and live until the call returns; the strings made from them are what
  // outlasts it.
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                   ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                   FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
                                   ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting,
                                   OperatorComparisonEnum s5Comparison, ValueFactory s5Value, ValueFactory s5Second,
                                   ULONG s5TextId, FeatureFactory s6Setting, OperatorComparisonEnum s6Comparison,
                                   ValueFactory s6Value, ValueFactory s6Second, ULONG s6TextId, bool clearsSetting,
                                   bool preventsRollback) override {
    // An unused second value is not left out but written as "none" when its factory yields no
    // value. That keeps the number of fields in a selection constant, so a reader can count from
    // the left: path, comparison, value, second value, text number.
    Log("AddConstraintForceSelection",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "S(" + Part(s3Setting, s3Comparison, s3Value) + " " + Text(s3Second) + " #" + std::to_string(s3TextId) + ")",
         "S(" + Part(s4Setting, s4Comparison, s4Value) + " " + Text(s4Second) + " #" + std::to_string(s4TextId) + ")",
         "S(" + Part(s5Setting, s5Comparison, s5Value) + " " + Text(s5Second) + " #" + std::to_string(s5TextId) + ")",
         "S(" + Part(s6Setting, s6Comparison, s6Value) + " " + Text(s6Second) + " #" + std::to_string(s6TextId) + ")",
         Flag(clearsSetting), Flag(preventsRollback)});
  }
  // Two selections and two closing switches make 17 parameters, the same count as the overload
  // with one selection and one relation. The compiler tells them apart by type: the 13th parameter
  // is a ValueFactory here and a FeatureFactory there, the 16th a bool here and a LONG there. Take
  // care with arguments that convert implicitly.
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, bool clearsSetting, bool preventsRollback) override {
    // Both closing switches are logged in this form, clearing first and rollback second. An entry
    // ending in "; 1; 0" thus means that the setting is cleared and rollback is not prevented.
    Log("AddConstraintForceSelection",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         Flag(clearsSetting), Flag(preventsRollback)});
  }
  // One selection and one relation. A relation compares a setting with another setting, so it
  // carries two FeatureFactory operands, and a value relation number takes the place that the
  // clearing switch has in the overloads built from selections alone. Hence one closing switch,
  // not two.
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory r1Setting,
                                   OperatorComparisonEnum r1Comparison, FeatureFactory r1Other, ValueFactory r1Value,
                                   ULONG r1TextId, LONG r1ValueRelation, bool preventsRollback) override {
    // The relation is logged as "R(path comparison other-path value #text rel relation)". For
    // setting [6], comparison number 1, other setting [9], integer 2, text 30 and relation 0 that
    // gives "R([6] 1 [9] 2 #30 rel 0)". The relation is a signed LONG, so a negative number
    // appears with its minus sign.
    Log("AddConstraintForceSelection",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "R(" + Text(r1Setting) + " " + std::to_string(r1Comparison) + " " + Text(r1Other) + " " + Text(r1Value) +
             " #" + std::to_string(r1TextId) + " rel " + std::to_string(r1ValueRelation) + ")",
         Flag(preventsRollback)});
  }
  // Two selections and one relation, 22 parameters in all, as many as the form with three
  // selections. Again the third operand of the last group, a FeatureFactory instead of a
  // ValueFactory, decides between the two.
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory r1Setting, OperatorComparisonEnum r1Comparison,
                                   FeatureFactory r1Other, ValueFactory r1Value, ULONG r1TextId, LONG r1ValueRelation,
                                   bool preventsRollback) override {
    // This entry and that of the form with two plain selections both have six operands. Counting
    // them does not identify the overload; the prefix "R(" of the fifth operand does.
    Log("AddConstraintForceSelection",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "R(" + Text(r1Setting) + " " + std::to_string(r1Comparison) + " " + Text(r1Other) + " " + Text(r1Value) +
             " #" + std::to_string(r1TextId) + " rel " + std::to_string(r1ValueRelation) + ")",
         Flag(preventsRollback)});
  }
  // Three selections and one relation, with the same 27 parameters in number as the form with four
  // selections. When a selection is added to or removed from a caller, check that the call still
  // lands on the intended overload: the log shows it by "R(" or "S(" in the last group.
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                   ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                   FeatureFactory r1Setting, OperatorComparisonEnum r1Comparison,
                                   FeatureFactory r1Other, ValueFactory r1Value, ULONG r1TextId, LONG r1ValueRelation,
                                   bool preventsRollback) override {
    // The relation comes after the selections because the parameters do, and the rollback switch
    // closes the entry. There is no clearing digit here, so the last operand has to be read as
    // rollback alone.
    Log("AddConstraintForceSelection",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "S(" + Part(s3Setting, s3Comparison, s3Value) + " " + Text(s3Second) + " #" + std::to_string(s3TextId) + ")",
         "R(" + Text(r1Setting) + " " + std::to_string(r1Comparison) + " " + Text(r1Other) + " " + Text(r1Value) +
             " #" + std::to_string(r1TextId) + " rel " + std::to_string(r1ValueRelation) + ")",
         Flag(preventsRollback)});
  }
  // Takes no flags group, no text numbers and no second values, so its operands are written in the
  // shorter form "P(path comparison value)", for example "P([6] 0 3)". The letter before the
  // bracket tells a reader which fields to expect.
  void AddConstraintForceSelectionUsabilityUnidirection(bool secondary, FeatureFactory p1Setting,
                                                        OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                                        FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison,
                                                        ValueFactory p2Value) override {
    Log("AddConstraintForceSelectionUsabilityUnidirection",
        {Flag(secondary), "P(" + Part(p1Setting, p1Comparison, p1Value) + ")",
         "P(" + Part(p2Setting, p2Comparison, p2Value) + ")"});
  }
  // The form with three parts. The entry says nothing about a direction between the parts beyond
  // their order, so a test that checks the direction has to compare the positions of the "P("
  // groups.
  void AddConstraintForceSelectionUsabilityUnidirection(bool secondary, FeatureFactory p1Setting,
                                                        OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                                        FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison,
                                                        ValueFactory p2Value, FeatureFactory p3Setting,
                                                        OperatorComparisonEnum p3Comparison,
                                                        ValueFactory p3Value) override {
    Log("AddConstraintForceSelectionUsabilityUnidirection",
        {Flag(secondary), "P(" + Part(p1Setting, p1Comparison, p1Value) + ")",
         "P(" + Part(p2Setting, p2Comparison, p2Value) + ")", "P(" + Part(p3Setting, p3Comparison, p3Value) + ")"});
  }
  // The feature acted upon is logged last as "target " and its path. The word keeps it apart from
  // the condition: "P([6] 0 3); target [9]" reads as a condition on [6] and an effect on [9].
  void AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison,
                                          ValueFactory p1Value, FeatureFactory target) override {
    Log("AddConstraintDisableAndHideFeature",
        {Flag(secondary), "P(" + Part(p1Setting, p1Comparison, p1Value) + ")", "target " + Text(target)});
  }
  // Two conditions before the target. Each "P(" group adds three parameters, so the overloads of
  // this operation differ in length (5, 8 and 11 parameters) and can't be confused with one
  // another in a call.
  void AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison,
                                          ValueFactory p1Value, FeatureFactory p2Setting,
                                          OperatorComparisonEnum p2Comparison, ValueFactory p2Value,
                                          FeatureFactory target) override {
    Log("AddConstraintDisableAndHideFeature",
        {Flag(secondary), "P(" + Part(p1Setting, p1Comparison, p1Value) + ")",
         "P(" + Part(p2Setting, p2Comparison, p2Value) + ")", "target " + Text(target)});
  }
  // Three conditions, the target still last. Since the target follows the final condition
  // directly, a test can find it at the end of the entry whatever the number of conditions.
  void AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison,
                                          ValueFactory p1Value, FeatureFactory p2Setting,
                                          OperatorComparisonEnum p2Comparison, ValueFactory p2Value,
                                          FeatureFactory p3Setting, OperatorComparisonEnum p3Comparison,
                                          ValueFactory p3Value, FeatureFactory target) override {
    Log("AddConstraintDisableAndHideFeature",
        {Flag(secondary), "P(" + Part(p1Setting, p1Comparison, p1Value) + ")",
         "P(" + Part(p2Setting, p2Comparison, p2Value) + ")", "P(" + Part(p3Setting, p3Comparison, p3Value) + ")",
         "target " + Text(target)});
  }
  // The resource number is written as a bare decimal between the secondary flag and the first
  // condition, without a label. In "0; 15; N([6] 0 3 #12); target [9]" the 0 is the flag, 15 the
  // resource number and 12 the text number of the condition.
  void AddConstraintDisableFeatureValues(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                         OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                         FeatureFactory target) override {
    Log("AddConstraintDisableFeatureValues",
        {Flag(secondary), std::to_string(resourceNumber),
         "N(" + Part(n1Setting, n1Comparison, n1Value) + " #" + std::to_string(n1TextId) + ")",
         "target " + Text(target)});
  }
  // Has the same parameter types as AddConstraintDisableFeatureValues and
  // AddConstraintDisableAndClearFeature with one condition. A call to the wrong one of the three
  // would compile, and the name at the front of the entry is the one thing that differs in the
  // log.
  void AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                   FeatureFactory target) override {
    Log("AddConstraintDisableFeature",
        {Flag(secondary), std::to_string(resourceNumber),
         "N(" + Part(n1Setting, n1Comparison, n1Value) + " #" + std::to_string(n1TextId) + ")",
         "target " + Text(target)});
  }
  // A condition in the "N(" form has a text number but no second value, which places it between
  // "P(" and "S(": path, comparison, value, then "#" and the number.
  void AddConstraintDisableAndClearFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                           OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                           FeatureFactory target) override {
    Log("AddConstraintDisableAndClearFeature",
        {Flag(secondary), std::to_string(resourceNumber),
         "N(" + Part(n1Setting, n1Comparison, n1Value) + " #" + std::to_string(n1TextId) + ")",
         "target " + Text(target)});
  }
  // Two conditions, each with its own text number, while the resource number belongs to the call
  // as a whole and is logged once ahead of them.
  void AddConstraintDisableAndClearFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                           OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                           FeatureFactory n2Setting, OperatorComparisonEnum n2Comparison,
                                           ValueFactory n2Value, ULONG n2TextId, FeatureFactory target) override {
    Log("AddConstraintDisableAndClearFeature",
        {Flag(secondary), std::to_string(resourceNumber),
         "N(" + Part(n1Setting, n1Comparison, n1Value) + " #" + std::to_string(n1TextId) + ")",
         "N(" + Part(n2Setting, n2Comparison, n2Value) + " #" + std::to_string(n2TextId) + ")",
         "target " + Text(target)});
  }
  // Each further condition brings four parameters, so the forms of this operation take 7, 11 and
  // 15. The three entries share the name and are told apart by how many "N(" groups stand before
  // the target.
  void AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                   FeatureFactory n2Setting, OperatorComparisonEnum n2Comparison, ValueFactory n2Value,
                                   ULONG n2TextId, FeatureFactory target) override {
    Log("AddConstraintDisableFeature",
        {Flag(secondary), std::to_string(resourceNumber),
         "N(" + Part(n1Setting, n1Comparison, n1Value) + " #" + std::to_string(n1TextId) + ")",
         "N(" + Part(n2Setting, n2Comparison, n2Value) + " #" + std::to_string(n2TextId) + ")",
         "target " + Text(target)});
  }
  // Three conditions. The target stays the last parameter and the last operand, so an added
  // condition goes in front of it in both places.
  void AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                   FeatureFactory n2Setting, OperatorComparisonEnum n2Comparison, ValueFactory n2Value,
                                   ULONG n2TextId, FeatureFactory n3Setting, OperatorComparisonEnum n3Comparison,
                                   ValueFactory n3Value, ULONG n3TextId, FeatureFactory target) override {
    Log("AddConstraintDisableFeature",
        {Flag(secondary), std::to_string(resourceNumber),
         "N(" + Part(n1Setting, n1Comparison, n1Value) + " #" + std::to_string(n1TextId) + ")",
         "N(" + Part(n2Setting, n2Comparison, n2Value) + " #" + std::to_string(n2TextId) + ")",
         "N(" + Part(n3Setting, n3Comparison, n3Value) + " #" + std::to_string(n3TextId) + ")",
         "target " + Text(target)});
  }
  // Resembles the force selection with two selections, but there is one closing switch instead of
  // two: no clearing digit is logged, and the final 0 or 1 is the rollback switch.
  void AddConstraintInvalidCombination(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                       bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                       FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                       ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                       FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                       ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                       bool preventsRollback) override {
    Log("AddConstraintInvalidCombination",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         Flag(preventsRollback)});
  }
  // Three selections. The parameter list is identical to that of AddConstraintInvalidCombination2,
  // so the two differ by name alone, both at the call and in the log.
  void AddConstraintInvalidCombination(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                       bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                       FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                       ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                       FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                       ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                       FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                       ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                       bool preventsRollback) override {
    Log("AddConstraintInvalidCombination",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "S(" + Part(s3Setting, s3Comparison, s3Value) + " " + Text(s3Second) + " #" + std::to_string(s3TextId) + ")",
         Flag(preventsRollback)});
  }
  // Logs the same operands in the same order as AddConstraintInvalidCombination with three
  // selections. The literal passed to `Log` must keep its final 2, or a test could no longer see
  // which of the two operations was chosen.
  void AddConstraintInvalidCombination2(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                        bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                        FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                        ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                        FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                        ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                        FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                        ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                        bool preventsRollback) override {
    Log("AddConstraintInvalidCombination2",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "S(" + Part(s3Setting, s3Comparison, s3Value) + " " + Text(s3Second) + " #" + std::to_string(s3TextId) + ")",
         Flag(preventsRollback)});
  }
  // Four selections. Each one adds five parameters, so the forms built from selections take 16,
  // 21, 26, 31 and 36 parameters, and the compiler picks among them by count.
  void AddConstraintInvalidCombination(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, bool preventsRollback) override {
    Log("AddConstraintInvalidCombination",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "S(" + Part(s3Setting, s3Comparison, s3Value) + " " + Text(s3Second) + " #" + std::to_string(s3TextId) + ")",
         "S(" + Part(s4Setting, s4Comparison, s4Value) + " " + Text(s4Second) + " #" + std::to_string(s4TextId) + ")",
         Flag(preventsRollback)});
  }
  // Five selections, logged in the order given. No operand is checked, sorted or compared with
  // another, so a setting that occurs twice is written twice.
  void AddConstraintInvalidCombination(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
      ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, bool preventsRollback) override {
    Log("AddConstraintInvalidCombination",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "S(" + Part(s3Setting, s3Comparison, s3Value) + " " + Text(s3Second) + " #" + std::to_string(s3TextId) + ")",
         "S(" + Part(s4Setting, s4Comparison, s4Value) + " " + Text(s4Second) + " #" + std::to_string(s4TextId) + ")",
         "S(" + Part(s5Setting, s5Comparison, s5Value) + " " + Text(s5Second) + " #" + std::to_string(s5TextId) + ")",
         Flag(preventsRollback)});
  }
  // Six selections, the longest form of this operation. The entry has nine operands: the secondary
  // flag, the flags group, six selections and the rollback switch.
  void AddConstraintInvalidCombination(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
      ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, FeatureFactory s6Setting,
      OperatorComparisonEnum s6Comparison, ValueFactory s6Value, ValueFactory s6Second, ULONG s6TextId,
      bool preventsRollback) override {
    Log("AddConstraintInvalidCombination",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "S(" + Part(s1Setting, s1Comparison, s1Value) + " " + Text(s1Second) + " #" + std::to_string(s1TextId) + ")",
         "S(" + Part(s2Setting, s2Comparison, s2Value) + " " + Text(s2Second) + " #" + std::to_string(s2TextId) + ")",
         "S(" + Part(s3Setting, s3Comparison, s3Value) + " " + Text(s3Second) + " #" + std::to_string(s3TextId) + ")",
         "S(" + Part(s4Setting, s4Comparison, s4Value) + " " + Text(s4Second) + " #" + std::to_string(s4TextId) + ")",
         "S(" + Part(s5Setting, s5Comparison, s5Value) + " " + Text(s5Second) + " #" + std::to_string(s5TextId) + ")",
         "S(" + Part(s6Setting, s6Comparison, s6Value) + " " + Text(s6Second) + " #" + std::to_string(s6TextId) + ")",
         Flag(preventsRollback)});
  }
  // A single relation between two settings and no selections. It has 11 parameters, fewer than the
  // other forms of this operation, so the call is told apart by length alone.
  void AddConstraintInvalidCombination(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                       bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                       FeatureFactory q1Setting, OperatorComparisonEnum q1Comparison,
                                       FeatureFactory q1Other, ValueFactory q1Value, ULONG q1TextId,
                                       bool preventsRollback) override {
    // Written with the same "R(" prefix as the relations of the force selection, but without the "
    // rel " part, since this operation receives no value relation. With the operands [6], 1, [9],
    // 2 and text 30 the group is "R([6] 1 [9] 2 #30)".
    Log("AddConstraintInvalidCombination",
        {Flag(secondary),
         Flags(disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, infoButtonMessageResourceId),
         "R(" + Text(q1Setting) + " " + std::to_string(q1Comparison) + " " + Text(q1Other) + " " + Text(q1Value) +
             " #" + std::to_string(q1TextId) + ")",
         Flag(preventsRollback)});
  }
  // The secondary flag is the last parameter here and not the first, as in the other
  // first-generation operations. The entry follows the signature, so it starts with the condition
  // and ends with the flag: "P([6] 0 3); target [9]; 1".
  void AddConstraintRestrictFeature(FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                    FeatureFactory target, bool secondary) override {
    Log("AddConstraintRestrictFeature",
        {"P(" + Part(p1Setting, p1Comparison, p1Value) + ")", "target " + Text(target), Flag(secondary)});
  }

  // One text per stored definition, in the order of arrival and with repeats kept. The texts are
  // made at each call from the shared objects, so they show the present state; without definitions
  // the result is an empty vector. Empty pointers and first-generation calls leave no line here.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (auto const& definition : definitions) lines.push_back(ConstraintDefinitionText(*definition.Get()));
    return lines;
  }

  /// A path as numbers, items as "#index": "[61,#0,6]".
  static std::string Text(FeatureIdWithContext const& path) {
    // The path is first split into its components, so that the items belonging to each can be
    // placed right behind its feature number.
    std::vector<FeatureIdWithContext> components;
    path.GetComponents(components);
    std::string text = "[";
    for (FeatureIdWithContext const& component : components) {
      // The text starts as "[", so a length above 1 means that something has been written and a
      // comma is due. For a component 61 with item 0 followed by a component 6 without items, the
      // text grows from "[61" to "[61,#0" and then "[61,#0,6". A path without components gives
      // "[]".
      if (text.size() > 1) text += ",";
      text += std::to_string(component.GetFeatureId().GetFeatureEnum());
      // Declared inside the loop, so each component starts with an empty list and can't show items
      // of the one before.
      std::vector<ListOfValuesItemId> items;
      component.GetWithoutLeafListOfValuesItemIds(items);
      // No test for the first entry is needed here, because the component's feature number has
      // just been written and a comma always fits. The "#" keeps an item index from being read as
      // a feature number.
      for (ListOfValuesItemId const& item : items) text += ",#" + std::to_string(item.GetItemIndex());
    }
    return text + "]";
  }
  // Reduces a factory to its path, so a setting in the log of an adding call has the same notation
  // as a path that a test formats directly with the overload above.
  static std::string Text(FeatureFactory const& setting) { return Text(setting.GetFeatureIdWithContext()); }
  /// A value: an option's number, an integer, true/false, "none" for a factory without value,
  /// "unspecified", else its text.
  static std::string Text(ValueFactory const& factory) {
    // The value object is owned by this function and is destroyed on return. The casts below look
    // at it through raw pointers and copy what they need into the returned string.
    std::unique_ptr<AttributeValue> value = factory.GetValue();
    // Must come before the IsSpecified call, which would otherwise go through a null pointer.
    if (!value) return "none";
    // Options are tried before the specified test, so an option is written as its number and never
    // as "unspecified". The number carries no mark of its kind: an option with number 3 and an
    // integer 3 both give "3".
    if (auto const* option = dynamic_cast<OptionValue const*>(value.get()))
      return std::to_string(static_cast<LONG>(option->GetValueIdValue().GetValueForChecksum()));
    // Has to precede the integer and boolean branches; otherwise an unspecified integer or boolean
    // would be written as if it held a real number or truth value.
    if (!value->IsSpecified()) return "unspecified";
    if (auto const* integer = dynamic_cast<IntegerValue const*>(value.get()))
      return std::to_string(integer->GetInteger());
    // Booleans that are operand values appear as words, while the switches of a call appear as 1
    // or 0 through `Flag`, so the two can be told apart in an entry.
    if (auto const* flag = dynamic_cast<BooleanValue const*>(value.get())) return flag->GetBoolean() ? "true" : "false";
    // The fallback for the remaining kinds of value. The wide string is converted within the same
    // expression, so a temporary behind the pointer would still be alive while it is read.
    return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(value->GetAsCpssString()));
  }

  // Holds no empty pointers as long as it is filled by AddConstraintDefinition alone. It is
  // public, so a test that pushes entries itself must keep to that, because `Lines` dereferences
  // them unchecked.
  std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
  std::vector<SharedPtr<IConstraintMsgGenerator>> generators;
  // Non-empty pointers only, though a set in here may have size 0. Its length can be smaller than
  // the number of AddContextSet entries in `calls`.
  std::vector<SharedPtr<ContextSet>> contextSets;
  // One sequence for all the logging methods, so it also shows the order between different
  // operations, which the three object lists can't. No method here clears it; to look at a later
  // phase alone, a test clears it or remembers its size.
  std::vector<std::string> calls;

 private:
  static std::string Flag(bool flag) { return flag ? "1" : "0"; }
  // The three digits stand together without separators, in the order of the parameters. For false,
  // true, false and info 7 the result is "flags 010 info 7", which `Log` treats as a single
  // operand.
  static std::string Flags(bool nothing, bool regardless, bool preventsRemoval, ULONG infoButton) {
    return "flags " + Flag(nothing) + Flag(regardless) + Flag(preventsRemoval) + " info " + std::to_string(infoButton);
  }
  // The part shared by the "S(", "P(" and "N(" groups: path, comparison, value. The comparison is
  // written as its enum number, so renumbering that enum would change the expected texts of tests.
  // Relations don't use it, because a second path stands between their comparison and value.
  static std::string Part(FeatureFactory const& setting, OperatorComparisonEnum comparison, ValueFactory const& value) {
    return Text(setting) + " " + std::to_string(comparison) + " " + Text(value);
  }
  void Log(char const* name, std::vector<std::string> const& operands) {
    std::string line = std::string(name) + ":";
    // The first operand follows the colon after a space, the later ones after "; ". The operands
    // "1" and "target [6]" for a name X give "X: 1; target [6]", and an empty list would leave
    // just "X:".
    for (std::size_t i = 0; i < operands.size(); ++i) line += (i ? "; " : " ") + operands[i];
    calls.push_back(line);
  }
};

}  // namespace recording_integrator

// IConstraintsIntegrator: through it constraints of the first-generation language are added to
// the engine that implements them: whether the MkII engine is in use, the two constraint-taking
// operations and the 28 adding operations (the last of them on the engine itself), each building
// one constraint from typed operands. The MkII integrator's operations follow them.
//
// Operand groups, in order: a plain selection is setting, comparison, value; a numbered selection
// adds a message-text id; a full selection is setting, comparison, value, second value, text id
// (the second value is the preferred alternate value of a condition part and the except value of
// a forced selection); a relation is setting, comparison, other setting, value (the preferred
// alternate value), text id and value relation; a short relation has no value relation (1). The
// constraint flags are disables nothing, disables regardless of priority, prevents capability
// removal and the information-button message resource number.
#pragma once

#include <memory>

#include "IDriverStateResult.h"

// Declares the interface through which constraint definitions reach an engine, either as finished
// IConstraint objects in a unique_ptr or as flat lists of settings, comparisons, values and text
// ids. A caller chooses the kind of constraint by function name, and the overload by the number
// and kind of operand groups; virtual dispatch then leads to the implementing integrator. Apart
// from the engine query the operations return nothing, so a caller cannot learn from a result
// whether a constraint was kept. The factories are only declared here, which suffices for by-value
// parameters in a declaration; code that calls or overrides these operations needs their full
// definitions.
class FeatureFactory;
// A declaration is enough to pass a std::unique_ptr to this class by reference. Code that lets
// such a pointer delete its object needs the full class, because the default deleter does not
// compile with an incomplete type.
class IConstraint;
class ValueFactory;

// No function is pure, so the class can be instantiated as it stands, and a derived class that
// lacks an override still compiles. Overriding one overload hides the others of that name from
// calls made through the derived type, unless it adds a using-declaration; calls through this base
// see them all. Adding, removing or moving a virtual function can change the vtable layout, so all
// code that uses the class must be rebuilt together.
class IConstraintsIntegrator {
 public:
  using OperatorComparisonEnum = IDriverStateResult::OperatorComparisonEnum;

  // Has to be spelled out: once a class declares any constructor, here the copy constructor, the
  // compiler supplies no default one.
  IConstraintsIntegrator() = default;
  /// Copies nothing: an integrator has no state of its own.
  IConstraintsIntegrator(IConstraintsIntegrator const&) {}
  // Needs no self-assignment test, as nothing is copied. The implicit copy assignment of a derived
  // class calls this and then still assigns the derived members, so just the base part is inert.
  // Declaring the copy operations also suppresses the implicit moves, and moving the base part
  // falls back to copying.
  IConstraintsIntegrator& operator=(IConstraintsIntegrator const&) { return *this; }
  // Virtual so that deleting an integrator through a pointer to this base runs the derived
  // destructor too.
  virtual ~IConstraintsIntegrator() = default;

  // Every operation here does nothing (IsMkIIEngineInUse answers false) unless an integrator
  // implements it: a source of definitions that only collects them needs none of them.

  /// Whether the MkII engine rectifies the settings.
  virtual bool IsMkIIEngineInUse();
  /// Takes the constraint out of the pointer and registers it.
  virtual void AddConstraint(std::unique_ptr<IConstraint>& constraint);
  /// A secondary constraint: an integrator may leave it in the pointer.
  virtual void AddSecondaryConstraint(std::unique_ptr<IConstraint>& constraint);
  // The four leading flags are all bool, so swapping two of them still compiles and the order must
  // be checked at the call. Dropping one is caught: the overloads of this name take 17, 22, 27, 32
  // or 37 arguments, and 21 fits none.
  virtual void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                           bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                           FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                           ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                           FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                           ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                           FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                           ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                           bool clearsSetting, bool preventsRollback);
  // The groups fill arguments 6 to 25, five apiece, so s4Setting is number 5 + 3 x 5 + 1 = 21 and
  // the two closing flags are 26 and 27. This helps when a compiler message names an argument by
  // position.
  virtual void AddConstraintForceSelection(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, bool clearsSetting, bool preventsRollback);
  // There are no default arguments. A selection with nothing to say in its second value or text id
  // must still fill both places, or the operands after it move up by one and the call no longer
  // fits.
  virtual void AddConstraintForceSelection(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
      ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, bool clearsSetting, bool preventsRollback);
  // An override must repeat all 37 parameter types in this order. A single difference declares a
  // new function and leaves the empty base body in force; the override keyword turns that slip
  // into a compile error.
  virtual void AddConstraintForceSelection(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
      ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, FeatureFactory s6Setting,
      OperatorComparisonEnum s6Comparison, ValueFactory s6Value, ValueFactory s6Second, ULONG s6TextId,
      bool clearsSetting, bool preventsRollback);
  // The closing flags are both bool and easy to swap unnoticed: clearsSetting comes first and
  // preventsRollback last.
  virtual void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                           bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                           FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                           ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                           FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                           ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                           bool clearsSetting, bool preventsRollback);
  // r1ValueRelation is argument 16, the place clearsSetting has in the two-selection form, so a
  // caller of a relation form has no way to pass clearsSetting. Both forms take 17 arguments, and
  // r1Other, the 13th, must really be a FeatureFactory for this one to be chosen.
  virtual void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                           bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                           FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                           ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                           FeatureFactory r1Setting, OperatorComparisonEnum r1Comparison,
                                           FeatureFactory r1Other, ValueFactory r1Value, ULONG r1TextId,
                                           LONG r1ValueRelation, bool preventsRollback);
  // The selections come before the relation, and the relation is the last group. Counting 5 flags
  // and 10 selection operands, r1Setting is argument 16 and r1Other is 18, where the
  // three-selection form expects s3Value.
  virtual void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                           bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                           FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                           ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                           FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                           ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                           FeatureFactory r1Setting, OperatorComparisonEnum r1Comparison,
                                           FeatureFactory r1Other, ValueFactory r1Value, ULONG r1TextId,
                                           LONG r1ValueRelation, bool preventsRollback);
  // The longest relation form, with 27 arguments like the four-selection form. Here r1Other is
  // argument 23 and r1ValueRelation is 26; a bool given for the latter would convert to 0 or 1
  // without an error.
  virtual void AddConstraintForceSelection(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory r1Setting, OperatorComparisonEnum r1Comparison, FeatureFactory r1Other,
      ValueFactory r1Value, ULONG r1TextId, LONG r1ValueRelation, bool preventsRollback);
  // Takes none of the constraint flags but secondary, and no text ids. An integrator that needs
  // either for its constraint has to supply them itself.
  virtual void AddConstraintForceSelectionUsabilityUnidirection(bool secondary, FeatureFactory p1Setting,
                                                                OperatorComparisonEnum p1Comparison,
                                                                ValueFactory p1Value, FeatureFactory p2Setting,
                                                                OperatorComparisonEnum p2Comparison,
                                                                ValueFactory p2Value);
  // The third selection is added at the end, with no target or flag after it, so a call to the
  // shorter form is extended by simply appending three arguments.
  virtual void AddConstraintForceSelectionUsabilityUnidirection(
      bool secondary, FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
      FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison, ValueFactory p2Value, FeatureFactory p3Setting,
      OperatorComparisonEnum p3Comparison, ValueFactory p3Value);
  // The target is a bare setting without a comparison or value: the operation concerns the whole
  // setting, and the selection before it holds the condition values.
  virtual void AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting,
                                                  OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                                  FeatureFactory target);
  // The second selection is inserted before the target, not after it. A call extended from the
  // one-selection form must keep its old last argument last, giving 8 arguments in place of 5.
  virtual void AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting,
                                                  OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                                  FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison,
                                                  ValueFactory p2Value, FeatureFactory target);
  // With three selections, target is argument 11. The four FeatureFactory arguments have the same
  // type, so the compiler cannot tell a condition setting from the target if they are exchanged.
  virtual void AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting,
                                                  OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                                  FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison,
                                                  ValueFactory p2Value, FeatureFactory p3Setting,
                                                  OperatorComparisonEnum p3Comparison, ValueFactory p3Value,
                                                  FeatureFactory target);
  // Two ULONG numbers are passed, and they are not interchangeable: resourceNumber is argument 2
  // and belongs to the whole call, while n1TextId is argument 6 and belongs to the selection
  // before it. Swapping them compiles.
  virtual void AddConstraintDisableFeatureValues(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                                 OperatorComparisonEnum n1Comparison, ValueFactory n1Value,
                                                 ULONG n1TextId, FeatureFactory target);
  // Takes the same argument types as AddConstraintDisableFeatureValues, so changing one name to
  // the other at a call compiles and alters the constraint, not the operands.
  virtual void AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                           OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                           FeatureFactory target);
  // The third name with this same seven-argument list. Unlike AddConstraintDisableFeature, it
  // comes with one or two selections and has no three-selection form.
  virtual void AddConstraintDisableAndClearFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value,
                                                   ULONG n1TextId, FeatureFactory target);
  // Selections take four arguments apiece here, so n2Setting is argument 7 and target is 11. There
  // is no second value, unlike the five-argument groups of the combination and forced-selection
  // forms.
  virtual void AddConstraintDisableAndClearFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value,
                                                   ULONG n1TextId, FeatureFactory n2Setting,
                                                   OperatorComparisonEnum n2Comparison, ValueFactory n2Value,
                                                   ULONG n2TextId, FeatureFactory target);
  // The argument list equals that of the two-selection form of
  // AddConstraintDisableAndClearFeature, so the name alone decides whether the target is also to
  // be cleared.
  virtual void AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                           OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                           FeatureFactory n2Setting, OperatorComparisonEnum n2Comparison,
                                           ValueFactory n2Value, ULONG n2TextId, FeatureFactory target);
  // Three selections, 15 arguments. A text id left out would make 14, and as the forms of this
  // name take 7, 11 or 15 the call would be refused.
  virtual void AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                           OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                           FeatureFactory n2Setting, OperatorComparisonEnum n2Comparison,
                                           ValueFactory n2Value, ULONG n2TextId, FeatureFactory n3Setting,
                                           OperatorComparisonEnum n3Comparison, ValueFactory n3Value, ULONG n3TextId,
                                           FeatureFactory target);
  // No clearsSetting here: the single closing flag is preventsRollback. A call copied from
  // AddConstraintForceSelection with two selections has 17 arguments and must lose its 16th to fit
  // these 16.
  virtual void AddConstraintInvalidCombination(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                               bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                               FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                               ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                               FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                               ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                               bool preventsRollback);
  // The factories are passed by value, so an override owns its copies and may move from them, and
  // changes it makes to them do not reach the caller.
  virtual void AddConstraintInvalidCombination(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                               bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                               FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                               ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                               FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                               ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                               FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                               ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                               bool preventsRollback);
  // Argument for argument the same as the three-selection form above, so a call can be switched
  // between the two by name alone. No other number of selections is offered under this name.
  virtual void AddConstraintInvalidCombination2(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                                bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                                FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                                ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                                FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                                ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                                FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                                ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                                bool preventsRollback);
  // Each extra selection adds five arguments ahead of preventsRollback, which stays last: argument
  // 16 with two selections, 21 with three and 26 here.
  virtual void AddConstraintInvalidCombination(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, bool preventsRollback);
  // Five selections fill arguments 6 to 30. The comparison stands second in each group, so
  // s5Comparison is number 5 + 4 x 5 + 2 = 27.
  virtual void AddConstraintInvalidCombination(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
      ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, bool preventsRollback);
  // The upper limit of this family is six selections. A longer combination needs a new overload,
  // or a ready-made IConstraint passed to AddConstraint.
  virtual void AddConstraintInvalidCombination(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
      ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, FeatureFactory s6Setting,
      OperatorComparisonEnum s6Comparison, ValueFactory s6Value, ValueFactory s6Second, ULONG s6TextId,
      bool preventsRollback);
  // The only form of this name that compares two settings, and it takes no selections beside the
  // relation. With 11 arguments it cannot be confused with the others, which start at 16, so it
  // needs no distinguishing operand type.
  virtual void AddConstraintInvalidCombination(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                               bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                               FeatureFactory q1Setting, OperatorComparisonEnum q1Comparison,
                                               FeatureFactory q1Other, ValueFactory q1Value, ULONG q1TextId,
                                               bool preventsRollback);
  // Here secondary is the last parameter, not the first, so an argument list cannot be copied from
  // AddConstraintDisableAndHideFeature, which takes the same five types with the flag in front. No
  // text id or resource number is passed.
  virtual void AddConstraintRestrictFeature(FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison,
                                            ValueFactory p1Value, FeatureFactory target, bool secondary);
};

// IConstraintsIntegrator: the operations an integrator does not implement do nothing.
#include "IConstraintsIntegrator.h"

#include "FeatureFactory.h"
#include "IConstraint.h"
#include "ValueFactory.h"

// Supplies the fallback behaviour of an integrator: the engine query answers false and the adding
// operations have empty bodies, so a constraint given to a class that has not overridden the
// matching operation is dropped without a result or an error. Calls arrive by virtual dispatch,
// and an override replaces just the overload whose parameter list it repeats exactly; other
// overloads of that name keep the empty body. The bodies stand here rather than in the header
// because FeatureFactory and ValueFactory are passed by value, and defining such a function needs
// their complete types. No state is read or written.
bool IConstraintsIntegrator::IsMkIIEngineInUse() {
  // A fixed answer, not a stored flag: an integrator that drives the MkII engine has to override
  // this, or callers asking through the base are told it is not in use.
  return false;
}
// The reference is neither moved from nor reset, so after this default the caller still owns the
// constraint and its own unique_ptr deletes it. A caller that may meet this body must not assume
// the pointer is empty afterwards.
void IConstraintsIntegrator::AddConstraint(std::unique_ptr<IConstraint>&) {}
// Same ownership outcome as AddConstraint: the pointer comes back unchanged. An override that
// keeps the constraint has to move it out, because storing the raw pointer alone would leave the
// caller to delete an object still in use.
void IConstraintsIntegrator::AddSecondaryConstraint(std::unique_ptr<IConstraint>&) {}
// Three full selections: 5 leading parameters, 3 x 5 operands and 2 closing flags make 22. The
// form with two selections and a relation also takes 22, so operand types and not the count tell
// the two apart.
void IConstraintsIntegrator::AddConstraintForceSelection(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                         OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                         FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                         ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                         ValueFactory, ValueFactory, ULONG, bool, bool) {}
// The parameters are unnamed because nothing reads them, yet the by-value factories are still
// constructed for the call and destroyed after it: here four settings and eight values.
void IConstraintsIntegrator::AddConstraintForceSelection(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                         OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                         FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                         ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                         ValueFactory, ValueFactory, ULONG, FeatureFactory,
                                                         OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                         bool, bool) {}
// Five selections give 5 + 25 + 2 = 32 parameters, a count no other overload of this name shares,
// since the relation forms stop at 27.
void IConstraintsIntegrator::AddConstraintForceSelection(
    bool, bool, bool, bool, ULONG, FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
    FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
    ValueFactory, ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
    FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG, bool, bool) {}
// Six selections, 37 parameters, the longest form of this name. A seventh selection would need
// another overload, declared in the header and defined here with the same types.
void IConstraintsIntegrator::AddConstraintForceSelection(
    bool, bool, bool, bool, ULONG, FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
    FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
    ValueFactory, ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
    FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
    ValueFactory, ValueFactory, ULONG, bool, bool) {}
// The order of the definitions in this file has no effect on which overload is called, so the
// shortest all-selection form may stand after the longer ones.
void IConstraintsIntegrator::AddConstraintForceSelection(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                         OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                         FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                         ValueFactory, ULONG, bool, bool) {}
// The last group compares a setting with another setting. This form and the two-selection form
// both have 17 parameters; the 13th separates them, a FeatureFactory here and a ValueFactory
// there. The 16th, LONG against bool, is a weaker guard, as each converts implicitly to the other.
void IConstraintsIntegrator::AddConstraintForceSelection(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                         OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                         FeatureFactory, OperatorComparisonEnum, FeatureFactory,
                                                         ValueFactory, ULONG, LONG, bool) {}
// Two selections and a relation: 5 + 10 + 6 + 1 = 22 parameters. The 18th is the other setting,
// where the three-selection form has a value.
void IConstraintsIntegrator::AddConstraintForceSelection(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                         OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                         FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                         ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                         FeatureFactory, ValueFactory, ULONG, LONG, bool) {}
// Here the count is 27, shared with the four-selection form, and the 23rd parameter decides. A
// relation form with four selections would take 32 and meet the five-selection form in the same
// way.
void IConstraintsIntegrator::AddConstraintForceSelection(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                         OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                         FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                         ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                         ValueFactory, ValueFactory, ULONG, FeatureFactory,
                                                         OperatorComparisonEnum, FeatureFactory, ValueFactory, ULONG,
                                                         LONG, bool) {}
// Plain selections carry no second value and no text id, so the list is 1 + 2 x 3 = 7 parameters
// and an override receives no message text number.
void IConstraintsIntegrator::AddConstraintForceSelectionUsabilityUnidirection(bool, FeatureFactory,
                                                                              OperatorComparisonEnum, ValueFactory,
                                                                              FeatureFactory, OperatorComparisonEnum,
                                                                              ValueFactory) {}
// A third plain selection raises the count from 7 to 10, which is enough by itself to choose
// between the two forms.
void IConstraintsIntegrator::AddConstraintForceSelectionUsabilityUnidirection(bool, FeatureFactory,
                                                                              OperatorComparisonEnum, ValueFactory,
                                                                              FeatureFactory, OperatorComparisonEnum,
                                                                              ValueFactory, FeatureFactory,
                                                                              OperatorComparisonEnum, ValueFactory) {}
// The final FeatureFactory has no comparison after it, which makes it the target and not the start
// of another selection.
void IConstraintsIntegrator::AddConstraintDisableAndHideFeature(bool, FeatureFactory, OperatorComparisonEnum,
                                                                ValueFactory, FeatureFactory) {}
// Each further selection goes before the target and adds three parameters, so this form has 8
// where the first has 5.
void IConstraintsIntegrator::AddConstraintDisableAndHideFeature(bool, FeatureFactory, OperatorComparisonEnum,
                                                                ValueFactory, FeatureFactory, OperatorComparisonEnum,
                                                                ValueFactory, FeatureFactory) {}
// Three selections and the target give 1 + 9 + 1 = 11 parameters.
void IConstraintsIntegrator::AddConstraintDisableAndHideFeature(bool, FeatureFactory, OperatorComparisonEnum,
                                                                ValueFactory, FeatureFactory, OperatorComparisonEnum,
                                                                ValueFactory, FeatureFactory, OperatorComparisonEnum,
                                                                ValueFactory, FeatureFactory) {}
// The parameter types equal those of the one-selection forms of AddConstraintDisableFeature and
// AddConstraintDisableAndClearFeature. Only the function name separates them, so an override
// written under the wrong one of these names still compiles.
void IConstraintsIntegrator::AddConstraintDisableFeatureValues(bool, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                               ValueFactory, ULONG, FeatureFactory) {}
void IConstraintsIntegrator::AddConstraintDisableFeature(bool, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                         ValueFactory, ULONG, FeatureFactory) {}
void IConstraintsIntegrator::AddConstraintDisableAndClearFeature(bool, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                                 ValueFactory, ULONG, FeatureFactory) {}
// A second numbered selection adds four parameters, from 7 to 11, because each one carries its
// text id.
void IConstraintsIntegrator::AddConstraintDisableAndClearFeature(bool, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                                 ValueFactory, ULONG, FeatureFactory,
                                                                 OperatorComparisonEnum, ValueFactory, ULONG,
                                                                 FeatureFactory) {}
void IConstraintsIntegrator::AddConstraintDisableFeature(bool, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                         ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                         ValueFactory, ULONG, FeatureFactory) {}
// Three numbered selections: 2 + 3 x 4 + 1 = 15 parameters, against 11 and 7 for the shorter forms
// of this name.
void IConstraintsIntegrator::AddConstraintDisableFeature(bool, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                         ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                         ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
                                                         ValueFactory, ULONG, FeatureFactory) {}
// There is one closing flag here and not two as in the all-selection forms of
// AddConstraintForceSelection, so two selections make 5 + 10 + 1 = 16 parameters.
void IConstraintsIntegrator::AddConstraintInvalidCombination(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                             OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                             FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                             ValueFactory, ULONG, bool) {}
void IConstraintsIntegrator::AddConstraintInvalidCombination(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                             OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                             FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                             ValueFactory, ULONG, FeatureFactory,
                                                             OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                             bool) {}
// Has the same parameter list as the three-selection form of AddConstraintInvalidCombination. Two
// overloads cannot share a list, so the separate name is what lets both exist, and overriding one
// leaves the other empty.
void IConstraintsIntegrator::AddConstraintInvalidCombination2(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                              OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                              FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                              ValueFactory, ULONG, FeatureFactory,
                                                              OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                              bool) {}
void IConstraintsIntegrator::AddConstraintInvalidCombination(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                             OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                             FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                             ValueFactory, ULONG, FeatureFactory,
                                                             OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
                                                             FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                             ValueFactory, ULONG, bool) {}
void IConstraintsIntegrator::AddConstraintInvalidCombination(
    bool, bool, bool, bool, ULONG, FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
    FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
    ValueFactory, ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
    FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG, bool) {}
// Six selections and one flag make 36 parameters. The forms of this name take 11, 16, 21, 26, 31
// or 36, so here the count alone selects the overload.
void IConstraintsIntegrator::AddConstraintInvalidCombination(
    bool, bool, bool, bool, ULONG, FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
    FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
    ValueFactory, ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG,
    FeatureFactory, OperatorComparisonEnum, ValueFactory, ValueFactory, ULONG, FeatureFactory, OperatorComparisonEnum,
    ValueFactory, ValueFactory, ULONG, bool) {}
// A short relation in place of selections: no LONG follows the text id, and the total is 5 + 5 + 1
// = 11 parameters.
void IConstraintsIntegrator::AddConstraintInvalidCombination(bool, bool, bool, bool, ULONG, FeatureFactory,
                                                             OperatorComparisonEnum, FeatureFactory, ValueFactory,
                                                             ULONG, bool) {}
// The bool stands last here, while in the other adding operations that take typed operands a bool
// comes first.
void IConstraintsIntegrator::AddConstraintRestrictFeature(FeatureFactory, OperatorComparisonEnum, ValueFactory,
                                                          FeatureFactory, bool) {}

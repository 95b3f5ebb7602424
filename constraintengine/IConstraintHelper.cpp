// IConstraintHelper: the media-size range and vector builders, each reduced to a list of
// selections per constraint that one helper hands to the integrator's invalid combination of
// that many selections.
#include "IConstraintHelper.h"

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "IConstraintsIntegrator.h"
#include "ValueId.h"

namespace {

using OperatorComparisonEnum = IDriverStateResult::OperatorComparisonEnum;

// These ids are casts from plain numbers, so the compiler cannot tell whether a number names the
// intended member; a changed number still builds and quietly yields a different path. The first
// five are features that SizePath strings together, the last is a value.
constexpr DataModelIds::tagFeatureEnum kEffectiveCol = static_cast<DataModelIds::tagFeatureEnum>(477);
constexpr DataModelIds::tagFeatureEnum kMediaCol = static_cast<DataModelIds::tagFeatureEnum>(210);
constexpr DataModelIds::tagFeatureEnum kMediaSize = static_cast<DataModelIds::tagFeatureEnum>(164);
// Width and height are the only step in which the two size paths differ; SizePath takes one of
// them as its argument.
constexpr DataModelIds::tagFeatureEnum kWidth = static_cast<DataModelIds::tagFeatureEnum>(172);
constexpr DataModelIds::tagFeatureEnum kHeight = static_cast<DataModelIds::tagFeatureEnum>(173);
// Appears only as the compared value of a not-equal selection in the guarded forms. It reaches
// ValueFactory as an enum value, whereas the bounds reach it as a Dimension.
constexpr DataModelIds::tagValueEnum kUnspecified = static_cast<DataModelIds::tagValueEnum>(5001);

/// One selection: feature, comparison, compared value, replacement value, message id.
struct Selection {
  // Selections are built with positional braces in this field order, and Add hands the fields on
  // in the same order, so a field moved here has to move in each brace list too.
  FeatureFactory feature;
  OperatorComparisonEnum comparison;
  ValueFactory value;
  // Size selections and their guards all take the one replacement of the SizeRange; the fixed and
  // varying selections bring their own.
  ValueFactory replacement;
  // Independent of the message id in Header. For a size selection it is either M or 0, and Guard
  // decides which of them gets M.
  unsigned int messageId;
};

/// What every constraint of one call carries.
struct Header {
  // The four flags are filled by position from the public parameters. Being all bool, two swapped
  // ones would still compile and change every constraint of the call.
  bool registration;
  bool disablesNothing;
  bool disablesRegardlessOfPriority;
  bool preventsCapabilityRemoval;
  // The id of the constraint as a whole, repeated unchanged on each constraint, while the ids of
  // the single selections vary with their place.
  unsigned int messageId;
};

/// The bounds, the size selections' replacement value and the size message id M.
struct SizeRange {
  // The order is min width, max height, min height, max width, exactly as in the public parameter
  // lists. All four have the same type, so regrouping them as min/max pairs would silently
  // exchange bounds in the positional initializers of the callers.
  Dimension minWidth;
  Dimension maxHeight;
  Dimension minHeight;
  Dimension maxWidth;
  // Shared by all size selections, the "not unspecified" guards included, so width and height
  // cannot be given different replacements through this struct.
  ValueFactory replacement;
  // M does not go on every size selection: the ones that the Guard rule leaves out get 0.
  unsigned int messageId;
};

/// Which message-id rule of the guarded form applies.
enum class Guard { None, Vector, Single, Pair };

/// The effective media size's width or height: tlmd-effective-col / media-col / media-size / x or y.
FeatureFactory SizePath(DataModelIds::tagFeatureEnum dimension) {
  // The path is built from the outermost feature inwards. The constructor takes the root and each
  // push goes one level deeper, so the order of the pushes is the path itself and the dimension
  // has to come last.
  FeatureIdWithContext path{FeatureId(kEffectiveCol)};
  path.PushSetting(FeatureId(kMediaCol));
  path.PushSetting(FeatureId(kMediaSize));
  path.PushSetting(FeatureId(dimension));
  return FeatureFactory(path);
}

/// Hands one invalid combination of two to six selections to the integrator, trailing flag false.
void Add(IConstraintsIntegrator& to, Header const& h, std::vector<Selection> const& s) {
  // Both references are taken before the size is looked at, so a list must hold at least two
  // selections. The callers here keep to that: a size range supplies at least one size selection
  // plus the varying one, and AddByVector always passes a pair.
  auto const& a = s[0];
  auto const& b = s[1];
  // The integrator takes selections as one flat argument list, so a list whose length is known
  // only at run time has to be spelled out once per length. A new selection kind that makes a
  // longer list needs a new case as well.
  switch (s.size()) {
    // Two selections: an unguarded bound with its varying selection, or the pair from AddByVector.
    case 2:
      to.AddConstraintInvalidCombination(h.registration, h.disablesNothing, h.disablesRegardlessOfPriority,
                                         h.preventsCapabilityRemoval, h.messageId, a.feature, a.comparison, a.value,
                                         a.replacement, a.messageId, b.feature, b.comparison, b.value, b.replacement,
                                         b.messageId, false);
      return;
    // Three selections: a bound with either a guard or the fixed selection, or the unguarded fifth
    // constraint without a fixed selection.
    case 3:
      to.AddConstraintInvalidCombination(h.registration, h.disablesNothing, h.disablesRegardlessOfPriority,
                                         h.preventsCapabilityRemoval, h.messageId, a.feature, a.comparison, a.value,
                                         a.replacement, a.messageId, b.feature, b.comparison, b.value, b.replacement,
                                         b.messageId, s[2].feature, s[2].comparison, s[2].value, s[2].replacement,
                                         s[2].messageId, false);
      return;
    // Four selections: a guarded bound with a fixed selection, or the unguarded fifth constraint
    // with one.
    case 4:
      to.AddConstraintInvalidCombination(h.registration, h.disablesNothing, h.disablesRegardlessOfPriority,
                                         h.preventsCapabilityRemoval, h.messageId, a.feature, a.comparison, a.value,
                                         a.replacement, a.messageId, b.feature, b.comparison, b.value, b.replacement,
                                         b.messageId, s[2].feature, s[2].comparison, s[2].value, s[2].replacement,
                                         s[2].messageId, s[3].feature, s[3].comparison, s[3].value, s[3].replacement,
                                         s[3].messageId, false);
      return;
    // Five selections come from one place only, the guarded fifth constraint without a fixed
    // selection: two guards, two comparisons and the varying selection.
    case 5:
      to.AddConstraintInvalidCombination(h.registration, h.disablesNothing, h.disablesRegardlessOfPriority,
                                         h.preventsCapabilityRemoval, h.messageId, a.feature, a.comparison, a.value,
                                         a.replacement, a.messageId, b.feature, b.comparison, b.value, b.replacement,
                                         b.messageId, s[2].feature, s[2].comparison, s[2].value, s[2].replacement,
                                         s[2].messageId, s[3].feature, s[3].comparison, s[3].value, s[3].replacement,
                                         s[3].messageId, s[4].feature, s[4].comparison, s[4].value, s[4].replacement,
                                         s[4].messageId, false);
      return;
    // Six selections: the guarded fifth constraint with a fixed selection. As the default branch
    // it also receives every other length, and it reads s[5], so six is the most that a list may
    // hold; a seventh selection would not be passed on.
    default:
      to.AddConstraintInvalidCombination(h.registration, h.disablesNothing, h.disablesRegardlessOfPriority,
                                         h.preventsCapabilityRemoval, h.messageId, a.feature, a.comparison, a.value,
                                         a.replacement, a.messageId, b.feature, b.comparison, b.value, b.replacement,
                                         b.messageId, s[2].feature, s[2].comparison, s[2].value, s[2].replacement,
                                         s[2].messageId, s[3].feature, s[3].comparison, s[3].value, s[3].replacement,
                                         s[3].messageId, s[4].feature, s[4].comparison, s[4].value, s[4].replacement,
                                         s[4].messageId, s[5].feature, s[5].comparison, s[5].value, s[5].replacement,
                                         s[5].messageId, false);
      return;
  }
}

/// The five constraints of one varying selection: the size selections, then `fixed` (when given),
/// then the varying selection last.
void AddSizeRange(IConstraintsIntegrator& to, Header const& h, SizeRange const& r, Guard guard,
                  Selection const* fixed, Selection const& varying) {
  // Both paths stay alive for the whole call because the bounds table below refers to them instead
  // of copying them.
  FeatureFactory const width = SizePath(kWidth);
  FeatureFactory const height = SizePath(kHeight);
  unsigned int const m = r.messageId;
  // Wraps the bound as a value for the comparison. The id is a parameter because the same
  // comparison carries M in one rule and 0 in another.
  auto size = [&](FeatureFactory const& feature, OperatorComparisonEnum comparison, Dimension const& bound,
                  unsigned int id) { return Selection{feature, comparison, ValueFactory(bound), r.replacement, id}; };
  // Builds the guard: the combination then also requires that the dimension is something other
  // than the unspecified value.
  auto specified = [&](FeatureFactory const& feature, unsigned int id) {
    return Selection{feature, IDriverStateResult::OPERATOR_NOT_EQUAL, ValueFactory(kUnspecified), r.replacement, id};
  };
  // Every form except None adds guards; the three guarded forms differ only in where M goes, not
  // in which selections they add.
  bool const guarded = guard != Guard::None;
  // Constraints 1 to 4 carry M on the "not unspecified" guard for a guarded vector member, else on
  // the comparison.
  unsigned int const onGuard = guard == Guard::Vector ? m : 0;
  // Exactly one of the two ids is M, so a bound constraint carries M once. With M = 7, a guarded
  // vector member gives width guard 7 and width comparison 0; Single and Pair give 0 and 7.
  // Without guards the comparison is the only size selection and has to hold the 7.
  unsigned int const onComparison = guard == Guard::Vector ? 0 : m;
  // One row per bound. The rows hold references to the two local paths and to the caller's range,
  // so the table must not outlive this call.
  struct Bound {
    FeatureFactory const& feature;
    OperatorComparisonEnum comparison;
    Dimension const& bound;
  } const bounds[] = {
      {width, IDriverStateResult::OPERATOR_LESS, r.minWidth},
      {width, IDriverStateResult::OPERATOR_GREATER, r.maxWidth},
      {height, IDriverStateResult::OPERATOR_LESS, r.minHeight},
      {height, IDriverStateResult::OPERATOR_GREATER, r.maxHeight},
  };
  // Completes a list and sends it. It appends to the list it is given, so it must run once per
  // list and after all size selections are in; a second run would add the trailing selections
  // twice.
  auto finish = [&](std::vector<Selection>& selections) {
    // A null pointer means that there is no fixed selection, and the list is then one shorter. The
    // selection is copied, so the same one serves all five constraints.
    if (fixed != nullptr) selections.push_back(*fixed);
    selections.push_back(varying);
    Add(to, h, selections);
  };
  // Each bound becomes a constraint of its own because the selections of one constraint apply
  // together: width below the minimum and width above the maximum in one list could never both
  // hold.
  for (Bound const& b : bounds) {
    std::vector<Selection> selections;
    // The guard goes before its comparison and tests the same dimension, so a width bound says
    // nothing about an unspecified height.
    if (guarded) selections.push_back(specified(b.feature, onGuard));
    selections.push_back(size(b.feature, b.comparison, b.bound, onComparison));
    finish(selections);
  }
  // The fifth compares the width with the smallest height and the height with the largest width.
  std::vector<Selection> selections;
  // This constraint tests both dimensions, so the guarded forms need two guards here where the
  // single bounds need one.
  if (guarded) {
    selections.push_back(specified(width, 0));
    // Only Single puts M on the height guard, and it does so in addition to the M on the width
    // comparison below. With M = 7 the ids run 0, 7, 7, 0 for Single and 0, 0, 7, 0 for Vector and
    // Pair.
    selections.push_back(specified(height, guard == Guard::Single ? m : 0));
  }
  // Catches sizes that pass all four single bounds. Take widths 100 to 300 and heights 150 to 450:
  // a size of 140 by 320 is inside both ranges, yet 140 is below the smallest height 150 and 320
  // is above the largest width 300, so this constraint matches. At 140 by 290 it does not, since
  // 290 is not above 300.
  selections.push_back(size(width, IDriverStateResult::OPERATOR_LESS, r.minHeight, m));
  // The height comparison has id 0 in every form, so M is not repeated on the second half of the
  // pair.
  selections.push_back(size(height, IDriverStateResult::OPERATOR_GREATER, r.maxWidth, 0));
  finish(selections);
}

/// The varying selections of a vector of features (each by its enum alone) ...
std::vector<Selection> OfFeatures(std::vector<FeatureId> const& features, OperatorComparisonEnum comparison,
                                  ValueFactory const& value, ValueFactory const& replacement, unsigned int id) {
  // An empty vector gives an empty list, and the callers then add no constraint at all. A feature
  // listed twice gives two equal selections and so two sets of constraints; nothing here removes
  // duplicates.
  std::vector<Selection> selections;
  // The comparison, value, replacement and id are the same for every feature; only the feature
  // changes from one selection to the next.
  for (FeatureId const& feature : features)
    selections.push_back(Selection{FeatureFactory(feature.GetFeatureEnum()), comparison, value, replacement, id});
  return selections;
}

/// ... and of a vector of values on one feature.
std::vector<Selection> OfValues(FeatureFactory const& feature, OperatorComparisonEnum comparison,
                                std::vector<ValueId> const& values, ValueFactory const& replacement, unsigned int id) {
  // The mirror image of OfFeatures: the feature stays the same and the compared value changes.
  // Order and duplicates of the input are kept here too.
  std::vector<Selection> selections;
  for (ValueId const& value : values)
    selections.push_back(Selection{feature, comparison, ValueFactory(value.GetValueEnum()), replacement, id});
  return selections;
}

// The varying selections are alternatives, not a joint condition: each gets its own full set of
// five constraints. Three features therefore give 15 constraints, and all five of the first
// feature are added before the first of the second.
void AddSizeRanges(IConstraintsIntegrator& to, Header const& h, SizeRange const& r, Guard guard,
                   Selection const* fixed, std::vector<Selection> const& varying) {
  for (Selection const& selection : varying) AddSizeRange(to, h, r, guard, fixed, selection);
}

// Unlike the size ranges, this adds one constraint per varying selection, so four values give four
// constraints and an empty list gives none.
void AddByVector(IConstraintsIntegrator& to, Header const& h, Selection const& fixed,
                 std::vector<Selection> const& varying) {
  // The braces make a fresh two-element list each time, with the fixed selection first, so Add
  // always takes its two-selection case.
  for (Selection const& selection : varying) Add(to, h, {fixed, selection});
}

}  // namespace

// Features vary. The whole list of selections is built as an argument before AddSizeRanges starts,
// so an exception while building it leaves the integrator without any constraint from this call.
// The unnamed bool is accepted and ignored.
void IConstraintHelper::AddConstraintMediaSizeRangeInvalidCombination(
    IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
    bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
    Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
    std::vector<FeatureId> const& features, OperatorComparisonEnum comparison, ValueFactory value,
    ValueFactory replacement, unsigned int selectionMessageId, bool, bool guarded) {
  AddSizeRanges(integrator,
                {registration, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, messageId},
                {minWidth, maxHeight, minHeight, maxWidth, sizeReplacement, sizeMessageId},
                guarded ? Guard::Vector : Guard::None, nullptr,
                OfFeatures(features, comparison, value, replacement, selectionMessageId));
}

// Values vary on one feature. It shares the Vector rule with the overload for features, so in
// guarded form M sits on the guards of the four bounds.
void IConstraintHelper::AddConstraintMediaSizeRangeInvalidCombination(
    IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
    bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
    Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
    FeatureFactory feature, OperatorComparisonEnum comparison, std::vector<ValueId> const& values,
    ValueFactory replacement, unsigned int selectionMessageId, bool, bool guarded) {
  AddSizeRanges(integrator,
                {registration, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, messageId},
                {minWidth, maxHeight, minHeight, maxWidth, sizeReplacement, sizeMessageId},
                guarded ? Guard::Vector : Guard::None, nullptr,
                OfValues(feature, comparison, values, replacement, selectionMessageId));
}

// One selection, added without a loop, so there are always exactly five constraints. In guarded
// form this is not the same as passing a vector with one element: the Single rule puts M on the
// comparisons of the four bounds and on the height guard of the fifth, where Vector puts it on the
// guards of the four bounds.
void IConstraintHelper::AddConstraintMediaSizeRangeInvalidCombination(
    IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
    bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
    Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
    FeatureFactory feature, OperatorComparisonEnum comparison, ValueFactory value, ValueFactory replacement,
    unsigned int selectionMessageId, bool, bool guarded) {
  AddSizeRange(integrator,
               {registration, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, messageId},
               {minWidth, maxHeight, minHeight, maxWidth, sizeReplacement, sizeMessageId},
               guarded ? Guard::Single : Guard::None, nullptr,
               Selection{feature, comparison, value, replacement, selectionMessageId});
}

// With a fixed selection the guarded form follows the Pair rule even though a vector varies, so M
// stays on the comparisons. Switching to the form with a fixed selection therefore also moves the
// message id.
void IConstraintHelper::AddConstraintMediaSizeRangeInvalidCombination2(
    IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
    bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
    Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
    FeatureFactory aFeature, OperatorComparisonEnum aComparison, ValueFactory aValue, ValueFactory aReplacement,
    unsigned int aMessageId, std::vector<FeatureId> const& features, OperatorComparisonEnum comparison,
    ValueFactory value, ValueFactory replacement, unsigned int selectionMessageId, bool, bool guarded) {
  // A named local because AddSizeRanges takes its address; it is read during the call and copied
  // into each list.
  Selection const fixed{aFeature, aComparison, aValue, aReplacement, aMessageId};
  AddSizeRanges(integrator,
                {registration, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, messageId},
                {minWidth, maxHeight, minHeight, maxWidth, sizeReplacement, sizeMessageId},
                guarded ? Guard::Pair : Guard::None, &fixed,
                OfFeatures(features, comparison, value, replacement, selectionMessageId));
}

// Values vary on one feature next to the fixed selection A. An empty vector adds nothing, not even
// constraints on the size and A alone.
void IConstraintHelper::AddConstraintMediaSizeRangeInvalidCombination2(
    IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
    bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
    Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
    FeatureFactory aFeature, OperatorComparisonEnum aComparison, ValueFactory aValue, ValueFactory aReplacement,
    unsigned int aMessageId, FeatureFactory feature, OperatorComparisonEnum comparison,
    std::vector<ValueId> const& values, ValueFactory replacement, unsigned int selectionMessageId, bool,
    bool guarded) {
  Selection const fixed{aFeature, aComparison, aValue, aReplacement, aMessageId};
  AddSizeRanges(integrator,
                {registration, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, messageId},
                {minWidth, maxHeight, minHeight, maxWidth, sizeReplacement, sizeMessageId},
                guarded ? Guard::Pair : Guard::None, &fixed,
                OfValues(feature, comparison, values, replacement, selectionMessageId));
}

// Here B takes the place of the varying selection and ends each list, after A. Guarded, the four
// bounds have four selections each and the fifth constraint has six.
void IConstraintHelper::AddConstraintMediaSizeRangeInvalidCombination2(
    IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
    bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
    Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
    FeatureFactory aFeature, OperatorComparisonEnum aComparison, ValueFactory aValue, ValueFactory aReplacement,
    unsigned int aMessageId, FeatureFactory bFeature, OperatorComparisonEnum bComparison, ValueFactory bValue,
    ValueFactory bReplacement, unsigned int bMessageId, bool, bool guarded) {
  Selection const fixed{aFeature, aComparison, aValue, aReplacement, aMessageId};
  // Goes straight to AddSizeRange, as there is just one B and no list to walk.
  AddSizeRange(integrator,
               {registration, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, messageId},
               {minWidth, maxHeight, minHeight, maxWidth, sizeReplacement, sizeMessageId},
               guarded ? Guard::Pair : Guard::None, &fixed,
               Selection{bFeature, bComparison, bValue, bReplacement, bMessageId});
}

// Forwards to the overload that takes a vector of features, which the argument types select. The
// last argument, false, turns the guards off, so an unspecified width or height gets no selection
// of its own that excludes it.
void IConstraintHelper::AddConstraintMediaSizeRangeForceSelection(
    IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
    bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
    Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
    std::vector<FeatureId> const& features, OperatorComparisonEnum comparison, ValueFactory value,
    ValueFactory replacement, unsigned int selectionMessageId, bool noEffect) {
  AddConstraintMediaSizeRangeInvalidCombination(integrator, registration, disablesNothing,
                                                disablesRegardlessOfPriority, preventsCapabilityRemoval, messageId,
                                                minWidth, maxHeight, minHeight, maxWidth, sizeReplacement,
                                                sizeMessageId, features, comparison, value, replacement,
                                                selectionMessageId, noEffect, false);
}

// The same forwarding for values on one feature. noEffect is handed on only to fill its position,
// since the target ignores it; the false after it is the one that counts.
void IConstraintHelper::AddConstraintMediaSizeRangeForceSelection(
    IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
    bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
    Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
    FeatureFactory feature, OperatorComparisonEnum comparison, std::vector<ValueId> const& values,
    ValueFactory replacement, unsigned int selectionMessageId, bool noEffect) {
  AddConstraintMediaSizeRangeInvalidCombination(integrator, registration, disablesNothing,
                                                disablesRegardlessOfPriority, preventsCapabilityRemoval, messageId,
                                                minWidth, maxHeight, minHeight, maxWidth, sizeReplacement,
                                                sizeMessageId, feature, comparison, values, replacement,
                                                selectionMessageId, noEffect, false);
}

// Joins A with each feature in turn, with no size selections and no guards, so each selection
// keeps the message id its caller gave it.
void IConstraintHelper::AddConstraintInvalidCombinationByVector(
    IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
    bool preventsCapabilityRemoval, unsigned int messageId, FeatureFactory aFeature,
    OperatorComparisonEnum aComparison, ValueFactory aValue, ValueFactory aReplacement, unsigned int aMessageId,
    std::vector<FeatureId> const& features, OperatorComparisonEnum comparison, ValueFactory value,
    ValueFactory replacement, unsigned int selectionMessageId, bool) {
  AddByVector(integrator,
              {registration, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, messageId},
              Selection{aFeature, aComparison, aValue, aReplacement, aMessageId},
              OfFeatures(features, comparison, value, replacement, selectionMessageId));
}

// Joins A with each value of one feature. A value that occurs twice in the vector adds the same
// constraint twice.
void IConstraintHelper::AddConstraintInvalidCombinationByVector(
    IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
    bool preventsCapabilityRemoval, unsigned int messageId, FeatureFactory aFeature,
    OperatorComparisonEnum aComparison, ValueFactory aValue, ValueFactory aReplacement, unsigned int aMessageId,
    FeatureFactory feature, OperatorComparisonEnum comparison, std::vector<ValueId> const& values,
    ValueFactory replacement, unsigned int selectionMessageId, bool) {
  AddByVector(integrator,
              {registration, disablesNothing, disablesRegardlessOfPriority, preventsCapabilityRemoval, messageId},
              Selection{aFeature, aComparison, aValue, aReplacement, aMessageId},
              OfValues(feature, comparison, values, replacement, selectionMessageId));
}

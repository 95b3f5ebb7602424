// IntegerFeatureInfo: integer comparisons, the allowed ranges and their narrowing, and the integer
// hooks of the scalar procedure.
#include "IntegerFeatureInfo.h"

#include <algorithm>
#include <climits>

#include "ConditionOptions.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "IConditionMkII.h"
#include "IConstraintEngineMkIIHost.h"
#include "IntegerValue.h"
#include "OptionValue.h"
#include "RangeOfInteger.h"
#include "RangeOfIntegerValue.h"

namespace {

using namespace DataModelIds;
using O = ConstraintMkIIOptions;
// Answers what integers a feature may hold, whether a condition on it is met, and which value to
// choose when a constraint demands a change. The allowed ranges come from the host on first use
// and are cached until ResetCachedStates; the current value has its own cache and reset. Searching
// for a value copies the ranges, narrows the copy by the restrictions and the new operand, and
// picks from what remains. An empty list of allowed ranges mostly means "no limit", whereas an
// empty list after narrowing means "no value left", so WorkingRanges must translate between the
// two.
constexpr LONG kMin = INT_MIN;
constexpr LONG kMax = INT_MAX;
constexpr LONG kBoundStart = 1000000;

// The kind is checked before the static_cast, so an empty pointer or another kind gives null. The
// result is borrowed and lives only as long as the shared value does.
IntegerValue const* AsInteger(FeatureInfo::SharedValue const& value) {
  return value.Get() && value->GetAttributeValueType() == AttributeValue::AVTE_INTEGER
             ? static_cast<IntegerValue const*>(value.Get())
             : nullptr;
}

RangeOfIntegerValue const* AsRange(FeatureInfo::SharedValue const& value) {
  return value.Get() && value->GetAttributeValueType() == AttributeValue::AVTE_RANGEOFINTEGER
             ? static_cast<RangeOfIntegerValue const*>(value.Get())
             : nullptr;
}

bool Holds(RangeOfIntegerValue const& range, LONG v) { return range.GetLowerBound() <= v && v <= range.GetUpperBound(); }

// Whether v meets the comparison with a restriction's operand.
bool Meets(LONG v, tagComparisonEnum comparison, FeatureInfo::SharedValue const& operand) {
  // An option operand is never equal to an integer, so EQUAL_TO fails and every other comparison
  // counts as met.
  if (ScalarFeatureInfo::IsOption(operand)) return comparison != EQUAL_TO;
  if (RangeOfIntegerValue const* range = AsRange(operand)) {
    if (comparison == EQUAL_TO) return Holds(*range, v);
    if (comparison == NOT_EQUAL_TO) return !Holds(*range, v);
    return false;
  }
  IntegerValue const* integer = AsInteger(operand);
  return IntegerFeatureInfo::CompareIntegers(v, comparison, integer ? integer->GetInteger() : 0);
}

}  // namespace

IntegerFeatureInfo::IntegerFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine)
    : ScalarFeatureInfo(FIKE_INTEGER, address, engine) {}

IntegerFeatureInfo::~IntegerFeatureInfo() = default;

// ---- Values and ranges ----

IntegerFeatureInfo::Ranges const& IntegerFeatureInfo::GetAllowedRanges() {
  // An empty answer is cached too, because the optional then holds an empty list; the host is not
  // asked again until the reset. Callers hold a reference into this cache, which that reset
  // invalidates.
  if (!m_allowedRanges) {
    std::vector<RangeOfInteger> fetched;
    GetHost().GetIntegerRanges(GetFeatureIdWithContext(), fetched);
    Ranges ranges;
    // Bounds are put in order, since the overlap and clipping code relies on lo <= hi: a host
    // range of 10 to 1 is stored as {1, 10}.
    for (RangeOfInteger const& range : fetched) {
      ranges.push_back({std::min(range.GetLowerBound(), range.GetUpperBound()),
                        std::max(range.GetLowerBound(), range.GetUpperBound())});
    }
    m_allowedRanges = std::move(ranges);
  }
  return *m_allowedRanges;
}

// Returns a copy, so RestrictRanges can edit it without damaging the cache. A feature without
// ranges starts from the whole LONG range.
IntegerFeatureInfo::Ranges IntegerFeatureInfo::WorkingRanges() {
  Ranges ranges = GetAllowedRanges();
  if (ranges.empty()) ranges.push_back({kMin, kMax});
  return ranges;
}

// Reads as 0 when the current value is empty or not an integer, so a caller that must tell 0 from
// "no value" has to ask HasCurrentValue.
LONG IntegerFeatureInfo::GetCurrentIntegerValue() {
  if (!m_currentInteger) {
    IntegerValue const* integer = AsInteger(GetCurrentValue());
    m_currentInteger = integer ? integer->GetInteger() : 0;
  }
  return *m_currentInteger;
}

bool IntegerFeatureInfo::IsInAllowedRanges(LONG value) {
  Ranges const& ranges = GetAllowedRanges();
  if (ranges.empty()) return true;
  return std::any_of(ranges.begin(), ranges.end(), [value](Range const& r) { return r.lo <= value && value <= r.hi; });
}

// A fixed value counts as the only one whatever number is passed. Otherwise there must be exactly
// one range and it must hold just this number, such as {5, 5} for 5.
bool IntegerFeatureInfo::IsOnlyPossibleValue(LONG value) {
  if (IsValueFixed()) return true;
  Ranges const& ranges = GetAllowedRanges();
  return ranges.size() == 1 && ranges.front().lo == value && ranges.front().hi == value;
}

bool IntegerFeatureInfo::CompareIntegers(LONG a, tagComparisonEnum comparison, LONG b) {
  switch (comparison) {
    case EQUAL_TO: return a == b;
    case NOT_EQUAL_TO: return a != b;
    case LESS_THAN: return a < b;
    case GREATER_THAN: return a > b;
    case LESS_THAN_OR_EQUAL_TO: return a <= b;
    case GREATER_THAN_OR_EQUAL_TO: return a >= b;
    // Comparisons without a case here count as met, so callers handle the inverse comparisons
    // before they get this far.
    default: return true;
  }
}

// Looks at the restrictions only, not at the allowed ranges; TestCandidateValue checks those
// separately. Without restrictions the answer is true.
bool IntegerFeatureInfo::IsValueUnrestricted(LONG value) const {
  for (auto const& [constraint, entry] : GetRestrictions()) {
    if (!Meets(value, entry.first, entry.second)) return false;
  }
  return true;
}

void IntegerFeatureInfo::ResetCachedStates() {
  m_allowedRanges.reset();
  ScalarFeatureInfo::ResetCachedStates();
}

void IntegerFeatureInfo::ResetCurrentValueCache() {
  m_currentInteger.reset();
  FeatureInfo::ResetCurrentValueCache();
}

// ---- Questions ----

bool IntegerFeatureInfo::IsValueSupported(SharedValue const& value) {
  if (!value.Get() || IsUnspecifiedValue(value)) {
    // An empty or unspecified value is judged by whether the feature may go without one, provided
    // the value is of a kind this class handles.
    bool const ownKind = !value.Get() || IsOption(value) || AsInteger(value) || AsRange(value);
    return ownKind && !IsRequired();
  }
  if (IntegerValue const* integer = AsInteger(value)) {
    // At least one range is needed here, although IsInAllowedRanges alone accepts any number when
    // there are none.
    return !GetAllowedRanges().empty() && IsInAllowedRanges(integer->GetInteger());
  }
  if (RangeOfIntegerValue const* range = AsRange(value)) {
    Ranges const& ranges = GetAllowedRanges();
    // One shared number is enough: 8 to 20 is supported by an allowed range {1, 10}, because 8 <=
    // 10 and 1 <= 20.
    return std::any_of(ranges.begin(), ranges.end(), [range](Range const& r) {
      return range->GetLowerBound() <= r.hi && r.lo <= range->GetUpperBound();
    });
  }
  return false;
}

LONG IntegerFeatureInfo::EvaluateValueCondition(tagComparisonEnum comparison, SharedValue const& value,
                                                ConditionOptions const& options) {
  LONG const pre = PreEvaluateValueCondition(comparison, value, options);
  // Any other answer from the pre-check is final; 5 lets the integer comparison go ahead.
  if (pre != 5) return pre;
  // Keep this shared pointer for the whole method, since jobInteger is a raw pointer into it. The
  // cast gives null when the job-level feature is missing or not an integer, and the feature's own
  // value is then used.
  SharedPtr<FeatureInfo> jobLevel = GetJobLevelFeatureInfo();
  auto* jobInteger = dynamic_cast<IntegerFeatureInfo*>(jobLevel.Get());
  bool const throughJob = jobInteger && !HasCurrentValue() &&
                          options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() ==
                              ConditionOptions::USE_JOB_LEVEL_VALUE;
  LONG const v = throughJob ? jobInteger->GetCurrentIntegerValue() : GetCurrentIntegerValue();
  // A met equality or inequality answers 4 through the job level, 2 when no other value is
  // possible and 1 otherwise. With current value 5 and EQUAL_TO 5, the range {5, 5} gives 2 and
  // {1, 10} gives 1, unless the value is fixed.
  LONG const met = throughJob ? 4 : IsOnlyPossibleValue(v) ? 2 : 1;
  if (RangeOfIntegerValue const* range = AsRange(value)) {
    if (comparison == EQUAL_TO) return Holds(*range, v) ? met : 0;
    if (comparison == NOT_EQUAL_TO) return Holds(*range, v) ? 0 : met;
    return 1;
  }
  IntegerValue const* integer = AsInteger(value);
  LONG const c = integer ? integer->GetInteger() : 0;
  switch (comparison) {
    case EQUAL_TO:
    case NOT_EQUAL_TO:
      return CompareIntegers(v, comparison, c) ? met : 0;
    case LESS_THAN:
    case GREATER_THAN:
    case LESS_THAN_OR_EQUAL_TO:
    case GREATER_THAN_OR_EQUAL_TO:
      // Orderings answer only 2 or 1 when met, even if v came from the job level.
      return CompareIntegers(v, comparison, c) ? (IsOnlyPossibleValue(v) ? 2 : 1) : 0;
    case EQUAL_TO_INVERSE_OF:
      // Widened before negating, because -INT_MIN does not fit in a LONG. For c = 3 only v = -3 is
      // the inverse.
      return static_cast<long long>(v) == -static_cast<long long>(c) ? 1 : 0;
    case NOT_EQUAL_TO_INVERSE_OF:
      return static_cast<long long>(v) != -static_cast<long long>(c) ? 1 : 0;
    default:
      return 1;
  }
}

bool IntegerFeatureInfo::IsConditionSatisfiable(tagComparisonEnum comparison, SharedValue const& value,
                                                ConditionOptions const&) {
  Ranges const& ranges = GetAllowedRanges();
  if (ranges.empty()) return true;
  // An option operand is taken as "unspecified", which a required feature can never be.
  if (IsOption(value)) {
    if (comparison == EQUAL_TO) return !IsRequired();
    return comparison == NOT_EQUAL_TO;
  }
  if (RangeOfIntegerValue const* range = AsRange(value)) {
    if (comparison == EQUAL_TO) return true;
    if (comparison != NOT_EQUAL_TO) return false;
    LONG lo = range->GetLowerBound(), hi = range->GetUpperBound();
    for (Range const& allowed : ranges) {
      lo = std::max(lo, allowed.lo);
      hi = std::min(hi, allowed.hi);
      if (lo > hi) return false;
    }
    return true;
  }
  IntegerValue const* integer = AsInteger(value);
  LONG const c = integer ? integer->GetInteger() : 0;
  LONG smallestLow = kBoundStart, largestHigh = -kBoundStart;
  // Orderings need only the outermost bounds, so gaps do not matter: {1, 5} and {10, 20} give 1
  // and 20, which makes LESS_THAN 1 unsatisfiable and GREATER_THAN 19 satisfiable.
  for (Range const& allowed : ranges) {
    smallestLow = std::min(smallestLow, allowed.lo);
    largestHigh = std::max(largestHigh, allowed.hi);
  }
  switch (comparison) {
    case EQUAL_TO:
      return IsInAllowedRanges(c);
    case NOT_EQUAL_TO:
      // An optional feature can differ by being unspecified, and if c is not allowed, every
      // allowed value differs from it. What remains fails only when all ranges are exactly {c, c}.
      if (!IsRequired() || !IsInAllowedRanges(c)) return true;
      return !std::all_of(ranges.begin(), ranges.end(), [c](Range const& r) { return r.lo == c && r.hi == c; });
    case LESS_THAN: return smallestLow < c;
    case GREATER_THAN: return largestHigh > c;
    case LESS_THAN_OR_EQUAL_TO: return c >= smallestLow;
    case GREATER_THAN_OR_EQUAL_TO: return largestHigh >= c;
    default: return true;
  }
}

// ---- Ranges ----

void IntegerFeatureInfo::RestrictRanges(Ranges& ranges, tagComparisonEnum comparison, SharedValue const& operand) {
  // No integer equals "unspecified", so EQUAL_TO empties the list, while other comparisons leave
  // it alone.
  if (!operand.Get() || IsOption(operand) || !operand->IsSpecified()) {
    if (comparison == EQUAL_TO) ranges.clear();
    return;
  }
  Ranges kept;
  Ranges front;  // ranges inserted at the front of the list
  if (RangeOfIntegerValue const* range = AsRange(operand)) {
    LONG const b = range->GetLowerBound(), c = range->GetUpperBound();
    if (comparison != EQUAL_TO && comparison != NOT_EQUAL_TO) return;
    for (Range const& r : ranges) {
      bool const overlaps = r.lo <= c && b <= r.hi;
      if (comparison == EQUAL_TO) {
        if (overlaps) kept.push_back({std::max(r.lo, b), std::min(r.hi, c)});
        continue;
      }
      // Cuts the operand out of the range. {1, 10} without 4 to 6 becomes {7, 10} and then {1, 3};
      // a range fully covered by the operand matches no branch and disappears. The branch
      // conditions also keep c + 1 and b - 1 from overflowing.
      if (!overlaps) {
        kept.push_back(r);
      } else if (r.lo < b && c < r.hi) {
        kept.push_back({c + 1, r.hi});  // inserted just before the range
        kept.push_back({r.lo, b - 1});
      } else if (r.lo < b) {
        kept.push_back({r.lo, b - 1});
      } else if (c < r.hi) {
        kept.push_back({c + 1, r.hi});
      }
    }
    ranges = std::move(kept);
    return;
  }
  IntegerValue const* integer = AsInteger(operand);
  if (!integer) return;
  LONG const b = integer->GetInteger();
  for (Range const& r : ranges) {
    switch (comparison) {
      case EQUAL_TO:
        if (b >= r.lo && b <= r.hi) kept.push_back({b, b});
        break;
      case NOT_EQUAL_TO:
        // Must come before the b == r.lo test, which would turn {5, 5} into the inverted range {6,
        // 5}.
        if (r.lo == b && r.hi == b) break;
        if (b < r.lo || b > r.hi) {
          kept.push_back(r);
        } else if (b == r.lo) {
          kept.push_back({b + 1, r.hi});
        } else if (b == r.hi) {
          kept.push_back({r.lo, b - 1});
        } else {
          kept.push_back({r.lo, b - 1});
          // The upper part goes ahead of all kept ranges, and PickValueFromRanges looks only at
          // the first one. {1, 10} without 5 becomes {6, 10}, {1, 4}, so 6 is picked and not 1.
          front.insert(front.begin(), {b + 1, r.hi});
        }
        break;
      case LESS_THAN:
        // Dropping ranges that start at or above b also guarantees that b - 1 below neither
        // underflows nor falls under r.lo.
        if (r.lo >= b) break;
        kept.push_back(r.hi < b ? r : Range{r.lo, b - 1});
        break;
      case GREATER_THAN:
        if (r.hi <= b) break;
        kept.push_back(r.lo > b ? r : Range{b + 1, r.hi});
        break;
      case LESS_THAN_OR_EQUAL_TO:
        if (r.lo > b) break;
        kept.push_back(r.hi <= b ? r : Range{r.lo, b});
        break;
      case GREATER_THAN_OR_EQUAL_TO:
        if (r.hi < b) break;
        kept.push_back(r.lo >= b ? r : Range{b, r.hi});
        break;
      default:
        kept.push_back(r);
        break;
    }
  }
  front.insert(front.end(), kept.begin(), kept.end());
  ranges = std::move(front);
}

// The list must not be empty. Only the first range counts: {-5, 5} gives 0, {3, 9} gives 3, and a
// range open at the bottom such as {INT_MIN, -4} gives its upper end, -4.
LONG IntegerFeatureInfo::PickValueFromRanges(Ranges const& ranges) {
  Range const& first = ranges.front();
  if (first.lo <= 0 && 0 <= first.hi) return 0;
  return first.lo == kMin ? first.hi : first.lo;
}

LONG IntegerFeatureInfo::FindValueInAllowedRanges(SharedValue const& operand, tagComparisonEnum comparison,
                                                  LONG& value) {
  // First tries to satisfy the operand together with all restrictions. With {1, 10}, a restriction
  // LESS_THAN 5 and the operand GREATER_THAN 7, nothing is left.
  Ranges ranges = WorkingRanges();
  for (auto const& [constraint, entry] : GetRestrictions()) RestrictRanges(ranges, entry.first, entry.second);
  RestrictRanges(ranges, comparison, operand);
  if (!ranges.empty()) {
    value = PickValueFromRanges(ranges);
    return 1;
  }
  // Starts again from fresh ranges and ignores the restrictions; the example now leaves {8, 10},
  // so value is 8 and the verdict 2. When the verdict is 0, value is not written.
  ranges = WorkingRanges();
  RestrictRanges(ranges, comparison, operand);
  if (ranges.empty()) return 0;
  value = PickValueFromRanges(ranges);
  return 2;
}

// ---- Hooks ----

bool IntegerFeatureInfo::IsCurrentPreferredByOtherConstraint(ConstraintMkII const& constraint) {
  LONG const v = GetCurrentIntegerValue();
  for (auto const& [owner, entry] : GetPreferences()) {
    if (owner == &constraint || !entry.second.Get()) continue;
    if (IntegerValue const* integer = AsInteger(entry.second)) {
      // The enumerator check matters because CompareIntegers answers true for comparisons it does
      // not know, which would count as a preference.
      if (entry.first >= EQUAL_TO && entry.first <= GREATER_THAN_OR_EQUAL_TO &&
          CompareIntegers(v, entry.first, integer->GetInteger()))
        return true;
    } else if (RangeOfIntegerValue const* range = AsRange(entry.second)) {
      if ((entry.first == EQUAL_TO && Holds(*range, v)) || (entry.first == NOT_EQUAL_TO && !Holds(*range, v)))
        return true;
    }
  }
  return false;
}

LONG IntegerFeatureInfo::TestCandidateValue(SharedValue const& candidate, SharedValue const& operand,
                                            tagComparisonEnum comparison, LONG treatment) {
  SharedValue const tested = SubstituteJobLevel(candidate, treatment);
  IntegerValue const* integer = AsInteger(tested);
  if (integer && integer->IsSpecified()) {
    LONG const v = integer->GetInteger();
    bool met;
    if (IsOption(operand)) {
      met = comparison != EQUAL_TO;
    } else if (RangeOfIntegerValue const* range = AsRange(operand)) {
      met = (comparison == EQUAL_TO && Holds(*range, v)) || (comparison == NOT_EQUAL_TO && !Holds(*range, v));
    } else {
      IntegerValue const* c = AsInteger(operand);
      met = CompareIntegers(v, comparison, c ? c->GetInteger() : 0);
    }
    // Allowed ranges are a hard limit and give 0, whereas a conflict with a restriction only
    // lowers the verdict to 2. For 7 in {1, 10}, a met operand and a restriction LESS_THAN 6 give
    // 2.
    if (!met || !IsInAllowedRanges(v)) return 0;
    return IsValueUnrestricted(v) ? 1 : 2;
  }
  return TestUnspecifiedCandidate(operand, comparison, treatment);
}

FeaturePriority IntegerFeatureInfo::GetCandidatePriority(SharedValue const& candidate) {
  IntegerValue const* integer = AsInteger(candidate);
  if (!integer) return FeaturePriority();
  LONG const v = integer->GetInteger();
  // The lambda answers whether an entry is violated, so each comparison is negated in comparison
  // with Meets.
  return HighestViolatedPriority([v](Entry const& entry) {
    if (IntegerValue const* c = AsInteger(entry.second)) return !CompareIntegers(v, entry.first, c->GetInteger());
    if (RangeOfIntegerValue const* range = AsRange(entry.second)) {
      return (entry.first == EQUAL_TO && !Holds(*range, v)) || (entry.first == NOT_EQUAL_TO && Holds(*range, v));
    }
    return IsOption(entry.second) && entry.first == EQUAL_TO;
  });
}

std::vector<ScalarFeatureInfo::Candidate> IntegerFeatureInfo::GetLastResortCandidates(SharedValue const& operand,
                                                                                      tagComparisonEnum comparison) {
  LONG value = 0;
  LONG const verdict = FindValueInAllowedRanges(operand, comparison, value);
  // Offers at most one candidate and passes the verdict along, so the receiver can tell a value
  // that fits all restrictions (1) from one that ignores them (2).
  if (verdict == 0) return {};
  return {Candidate(SharedValue(new IntegerValue(value)), verdict)};
}

FeatureInfo::SharedValue IntegerFeatureInfo::ConvertAppliedValue(SharedValue const& chosen) {
  // A range cannot be set as a number, so its lower bound is applied: 5 to 9 becomes 5.
  if (RangeOfIntegerValue const* range = AsRange(chosen)) return SharedValue(new IntegerValue(range->GetLowerBound()));
  return chosen;
}

FeatureInfo::SharedValue IntegerFeatureInfo::GetUnspecifiedPlaceholder() const { return SharedValue(new IntegerValue()); }

// ---- Capability removal ----

void IntegerFeatureInfo::ApplyCapabilityRemoval(tagComparisonEnum comparison, SharedValue const& value,
                                                ConditionOptions const&, ConstraintMkII& constraint) {
  if (constraint.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() != O::CRE_ALLOW_CAPABILITY_REMOVAL)
    return;
  Ranges const& ranges = GetAllowedRanges();
  // Only a single capability range (or none: the whole range) is narrowed.
  if (ranges.size() > 1) return;
  // Copied by value, so it does not depend on the cached list that ranges refers to.
  Range const capability = ranges.empty() ? Range{kMin, kMax} : ranges.front();
  FeatureIdWithContext const& address = GetFeatureIdWithContext();
  if (comparison == EQUAL_TO) {
    if (IsOption(value)) {
      if (IsUnspecifiedValue(value) && IsSupported()) {
        GetHost().RemoveFeatureFromParent(address);
        ResetCachedStatesAndPriority();
      }
    } else if (IntegerValue const* integer = AsInteger(value)) {
      LONG const v = integer->GetInteger();
      // Narrows the capability to the single number; a number outside it changes nothing.
      if (capability.lo <= v && v <= capability.hi) GetHost().SetIntegerRangeCapability(address, v, v);
    } else if (RangeOfIntegerValue const* range = AsRange(value)) {
      Range const operand{range->GetLowerBound(), range->GetUpperBound()};
      if (operand == capability) return;
      // Intersects both ranges: capability {1, 10} and operand 5 to 20 give {5, 10}.
      Range const clipped{std::max(capability.lo, operand.lo), std::min(capability.hi, operand.hi)};
      // Ranges that share no value leave the capability as it is rather than store an empty range.
      if (clipped.lo <= clipped.hi && !(clipped == capability)) GetHost().SetIntegerRangeCapability(address, clipped.lo, clipped.hi);
    }
  } else if (comparison == NOT_EQUAL_TO && IsOption(value) && IsUnspecifiedValue(value)) {
    // Forbidding "unspecified" amounts to making the feature required, so the host is called only
    // if it is not required yet.
    if (!IsRequired()) GetHost().MakeFeatureRequired(address);
  }
}

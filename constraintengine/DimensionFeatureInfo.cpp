// DimensionFeatureInfo: tolerant length comparisons, narrowing and picking in the allowed range,
// the length hooks of the scalar procedure and the narrowing of the range capability.
#include "DimensionFeatureInfo.h"

#include <algorithm>
#include <cmath>

#include "ConditionOptions.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "DimensionValue.h"
#include "IConditionMkII.h"
#include "IConstraintEngineMkIIHost.h"
#include "RangeOfDimension.h"
#include "RangeOfDimensionValue.h"

namespace {

using namespace DataModelIds;
using O = ConstraintMkIIOptions;
using Span = DimensionFeatureInfo::Span;
// Equivalent passes this on together with a unit, so its callers share one tolerance and differ
// only in the unit they choose.
constexpr double kTolerance = 0.499999;

// The kind tag is checked before the static cast, so a null value or another kind gives null.
// AsRange follows the same pattern, and callers use the null result to tell lengths, ranges and
// options apart.
DimensionValue const* AsLength(FeatureInfo::SharedValue const& value) {
  return value.Get() && value->GetAttributeValueType() == AttributeValue::AVTE_DIMENSION
             ? static_cast<DimensionValue const*>(value.Get())
             : nullptr;
}

RangeOfDimensionValue const* AsRange(FeatureInfo::SharedValue const& value) {
  return value.Get() && value->GetAttributeValueType() == AttributeValue::AVTE_RANGEOFDIMENSION
             ? static_cast<RangeOfDimensionValue const*>(value.Get())
             : nullptr;
}

Dimension Zero() { return Dimension(Number(0), Dimension::Inches); }

Dimension Millimetres(double mm) { return Dimension(Number(mm), Dimension::MMs); }

// The operand's length: a range gives its lower bound; 0 in inches when it holds none.
Dimension OperandLength(FeatureInfo::SharedValue const& operand) {
  if (DimensionValue const* length = AsLength(operand)) return length->GetDimension();
  if (RangeOfDimensionValue const* range = AsRange(operand)) return range->GetLowerBound();
  return Zero();
}

bool Equivalent(Dimension const& a, Dimension const& b, Dimension::UnitsEnum units) {
  return Dimension::IsEquivalent(a, b, units, 0, kTolerance);
}

// The length rounded to a whole unit and moved one unit up or down.
Dimension Step(Dimension const& d, Dimension::UnitsEnum units, int by) {
  // Rounding comes before the step: 7.3 moved up by 1 becomes 8, and 7.6 becomes 9. The result is
  // a whole number in the given unit, so that unit also sets the size of the step.
  return Dimension(Number(std::round(d.GetDoubleValue(units)) + by), units);
}

Span SpanOf(RangeOfDimensionValue const& range) { return Span{range.GetLowerBound(), range.GetUpperBound()}; }

// Whether the value meets one restriction's (comparison, operand).
bool Meets(Dimension const& v, tagComparisonEnum comparison, FeatureInfo::SharedValue const& operand) {
  // A length is never an option, so an option operand is failed by EQUAL_TO and met by the other
  // comparisons.
  if (ScalarFeatureInfo::IsOption(operand)) return comparison != EQUAL_TO;
  if (RangeOfDimensionValue const* range = AsRange(operand)) {
    if (comparison == EQUAL_TO) return SpanOf(*range).Holds(v);
    if (comparison == NOT_EQUAL_TO) return !SpanOf(*range).Holds(v);
    return false;
  }
  Dimension const c = OperandLength(operand);
  // The comparison uses the operand's own unit, which decides how the tolerance applies.
  return DimensionFeatureInfo::CompareDimensions(v, comparison, c, c.GetUnits());
}

}  // namespace

DimensionFeatureInfo::DimensionFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine)
    : ScalarFeatureInfo(FIKE_DIMENSION, address, engine) {}

DimensionFeatureInfo::~DimensionFeatureInfo() = default;

bool DimensionFeatureInfo::CompareDimensions(Dimension const& a, tagComparisonEnum comparison, Dimension const& b,
                                             Dimension::UnitsEnum units) {
  // Equivalence is settled first so that the strict and inclusive comparisons agree. If a is
  // slightly below b but equivalent to it, LESS_THAN is false while EQUAL_TO,
  // LESS_THAN_OR_EQUAL_TO and GREATER_THAN_OR_EQUAL_TO are all true.
  bool const eq = Equivalent(a, b, units);
  switch (comparison) {
    case EQUAL_TO: return eq;
    case NOT_EQUAL_TO: return !eq;
    case LESS_THAN: return !eq && a < b;
    case GREATER_THAN: return !eq && a > b;
    case LESS_THAN_OR_EQUAL_TO: return eq || a < b;
    case GREATER_THAN_OR_EQUAL_TO: return eq || a > b;
    default: return false;
  }
}

// ---- Values and the allowed range ----

DimensionFeatureInfo::Span DimensionFeatureInfo::ReadLimits() {
  Dimension minimum, maximum;
  GetHost().GetDimensionRange(GetFeatureIdWithContext(), minimum, maximum);
  // A range of zero to zero is taken as no stated limit and widened to -1000 to 1000 mm. Both
  // bounds must be zero for this: a range of 0 to 300 mm is kept as it is.
  if (Equivalent(minimum, Millimetres(0), Dimension::MMs) && Equivalent(maximum, Millimetres(0), Dimension::MMs)) {
    return Span{Millimetres(-1000), Millimetres(1000)};
  }
  return Span{minimum, maximum};
}

DimensionFeatureInfo::Span const& DimensionFeatureInfo::GetAllowedRange() {
  // The limits are read from the host once and kept until ResetCachedStates. The returned
  // reference points into that cache, so it must not be used after a reset.
  if (!m_allowedRange) m_allowedRange = ReadLimits();
  return *m_allowedRange;
}

Dimension DimensionFeatureInfo::GetCurrentDimensionValue() {
  if (!m_currentDimension) {
    DimensionValue const* length = AsLength(GetCurrentValue());
    // A feature that holds no length reads as 0 inches, so callers that care about the difference
    // have to ask HasCurrentValue as well.
    m_currentDimension = length ? length->GetDimension() : Zero();
  }
  return *m_currentDimension;
}

bool DimensionFeatureInfo::IsOnlyPossibleValue(Dimension const& value) {
  if (IsValueFixed()) return true;
  Span const& range = GetAllowedRange();
  // Besides a fixed feature, this covers limits that have closed to one length, as when a
  // capability removal stores the same value as minimum and maximum.
  return range.lo == value && range.hi == value;
}

bool DimensionFeatureInfo::IsValueUnrestricted(Dimension const& value) const {
  for (auto const& [constraint, entry] : GetRestrictions()) {
    // One unmet restriction is enough to fail; with no restrictions the value is unrestricted.
    if (!Meets(value, entry.first, entry.second)) return false;
  }
  return true;
}

void DimensionFeatureInfo::ResetCachedStates() {
  // The limits and the current length are cached apart. This drops the limits only, while
  // ResetCurrentValueCache drops the length and leaves the limits in place.
  m_allowedRange.reset();
  ScalarFeatureInfo::ResetCachedStates();
}

void DimensionFeatureInfo::ResetCurrentValueCache() {
  m_currentDimension.reset();
  FeatureInfo::ResetCurrentValueCache();
}

// ---- Questions ----

bool DimensionFeatureInfo::IsValueSupported(SharedValue const& value) {
  if (!value.Get() || IsUnspecifiedValue(value)) {
    // An unspecified value is accepted only as an option, a length or a range; an unspecified
    // value of another kind is refused even when the feature is optional.
    bool const ownKind = !value.Get() || IsOption(value) || AsLength(value) || AsRange(value);
    return ownKind && !IsRequired();
  }
  if (DimensionValue const* length = AsLength(value)) return GetAllowedRange().Holds(length->GetDimension());
  if (RangeOfDimensionValue const* range = AsRange(value)) {
    // Both ends have to lie in the allowed range; a partial overlap is not enough.
    return GetAllowedRange().Holds(range->GetLowerBound()) && GetAllowedRange().Holds(range->GetUpperBound());
  }
  return false;
}

LONG DimensionFeatureInfo::EvaluateValueCondition(tagComparisonEnum comparison, SharedValue const& value,
                                                  ConditionOptions const& options) {
  LONG const pre = PreEvaluateValueCondition(comparison, value, options);
  // A result of 5 leaves the decision to the length comparison below; other results are final.
  if (pre != 5) return pre;
  SharedPtr<FeatureInfo> jobLevel = GetJobLevelFeatureInfo();
  auto* jobLength = dynamic_cast<DimensionFeatureInfo*>(jobLevel.Get());
  // The job's length stands in only when this feature has no value of its own, the condition asks
  // for the job-level value and the job-level record is also a length record.
  bool const throughJob = jobLength && !HasCurrentValue() &&
                          options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() ==
                              ConditionOptions::USE_JOB_LEVEL_VALUE;
  Dimension const v = throughJob ? jobLength->GetCurrentDimensionValue() : GetCurrentDimensionValue();
  if (comparison < EQUAL_TO || comparison > GREATER_THAN_OR_EQUAL_TO) return 1;
  Dimension const c = OperandLength(value);
  if (!CompareDimensions(v, comparison, c, c.GetUnits())) return 0;
  // A match through the job returns 4 before IsOnlyPossibleValue is asked, because that question
  // concerns this feature's own limits and not a borrowed length. Otherwise a match gives 2 when
  // no other length is possible and 1 when one is.
  if (throughJob) return 4;
  return IsOnlyPossibleValue(v) ? 2 : 1;
}

bool DimensionFeatureInfo::IsConditionSatisfiable(tagComparisonEnum comparison, SharedValue const& value,
                                                  ConditionOptions const&) {
  Span const& range = GetAllowedRange();
  if (comparison == EQUAL_TO) {
    if (IsOption(value)) return !IsRequired();
    return range.Holds(OperandLength(value));
  }
  // A required feature fails NOT_EQUAL_TO only when the operand is allowed and is the sole length
  // left. With limits of 5 to 5 mm, "not 5 mm" cannot be met; with 5 to 20 mm it can. A feature
  // that is not required can stay unspecified instead.
  if (comparison == NOT_EQUAL_TO && !IsOption(value) && IsRequired()) {
    if (!range.Holds(OperandLength(value))) return true;
    return !Equivalent(range.lo, range.hi, Dimension::MMs);
  }
  return true;
}

// ---- Narrowing and picking ----

bool DimensionFeatureInfo::NarrowRange(tagComparisonEnum comparison, SharedValue const& operand, Dimension& lo,
                                       Dimension& hi, std::vector<Span>& excluded) {
  // No length satisfies "equal to unspecified", while every length satisfies "not equal to
  // unspecified", so in that case the bounds stay untouched. The function narrows lo and hi in
  // place and adds holes to excluded. After a false result these may already be changed, so the
  // caller must set them again before reusing them.
  if (!operand.Get() || IsOption(operand) || !operand->IsSpecified()) return comparison == NOT_EQUAL_TO;
  if (RangeOfDimensionValue const* range = AsRange(operand)) {
    Span const other = SpanOf(*range);
    if (comparison == EQUAL_TO) {
      // Ranges that share no value leave none (their "intersection" would be the gap between them).
      if (other.hi < lo || hi < other.lo) return false;
      Span const common{std::max(lo, other.lo), std::min(hi, other.hi)};
      if (RangeOfDimension(other.lo, other.hi).Compare(RangeOfDimension(lo, hi)) == RANGE_COMPARE_NOT_ORDERED) {
        excluded.push_back(common);
        return false;
      }
      lo = common.lo;
      hi = common.hi;
      return true;
    }
    if (comparison == NOT_EQUAL_TO) {
      if (RangeOfDimension(other.lo, other.hi).Compare(RangeOfDimension(lo, hi)) != RANGE_COMPARE_NOT_ORDERED) {
        excluded.push_back(other);
        return false;
      }
      return true;
    }
    return true;
  }
  if (!AsLength(operand)) return false;
  Dimension const c = OperandLength(operand);
  Dimension::UnitsEnum const u = c.GetUnits();
  switch (comparison) {
    case EQUAL_TO:
      // The bounds are tested with tolerance in the operand's unit, and then both become the
      // operand itself, so a length just outside a bound but equivalent to it is taken as given.
      if (!CompareDimensions(c, GREATER_THAN_OR_EQUAL_TO, lo, u) || !CompareDimensions(c, LESS_THAN_OR_EQUAL_TO, hi, u))
        return false;
      lo = hi = c;
      return true;
    case NOT_EQUAL_TO:
      // A hole inside the range cannot be expressed by moving a bound, so it is recorded for
      // PickValueFromRange to step over. An operand outside the range needs no entry.
      if (lo <= c && c <= hi) excluded.push_back(Span{c, c});
      break;
    case LESS_THAN:
      if (lo >= c) return false;
      // The bounds are inclusive, so a strict comparison has to move the bound off the operand.
      // With 10 to 100 mm and "less than 50 mm", hi becomes 49 mm; GREATER_THAN mirrors this and
      // sets lo to 51 mm.
      if (hi >= c) hi = Step(c, u, -1);
      break;
    case GREATER_THAN:
      if (hi <= c) return false;
      if (lo <= c) lo = Step(c, u, 1);
      break;
    case LESS_THAN_OR_EQUAL_TO:
      if (lo > c) return false;
      // An inclusive comparison can use the operand itself as the new bound, with no step and no
      // rounding.
      if (hi > c) hi = c;
      break;
    case GREATER_THAN_OR_EQUAL_TO:
      if (hi < c) return false;
      if (lo < c) lo = c;
      break;
    default:
      return false;  // no length meets another comparison
  }
  // A step past the other bound leaves nothing.
  if (hi < lo) return false;
  return !(Equivalent(c, lo, u) && Equivalent(c, hi, u));
}

FeatureInfo::SharedValue DimensionFeatureInfo::PickValueFromRange(Dimension const& lo, Dimension const& hi,
                                                                   std::vector<Span> const& excluded,
                                                                   Dimension::UnitsEnum units) {
  Dimension d = lo;
  // The pick must lie strictly below hi, here and after each step, so hi itself is never returned.
  // A null result means that no value was found.
  if (!(d < hi)) return SharedValue();
  // Each step leaves the excluded range that holds d behind, so the walk takes at most one step
  // per excluded range (a single excluded length is stepped past by one unit).
  for (std::size_t step = 0; step <= excluded.size(); ++step) {
    auto held = std::find_if(excluded.begin(), excluded.end(), [&d](Span const& s) { return s.Holds(d); });
    if (held == excluded.end()) return SharedValue(new DimensionValue(d));
    // Moves past the end of the hole by one whole unit. With 0 to 100 mm and a hole from 0 to 20,
    // the walk goes from 0 to 21 and returns 21; a further hole at 21 alone would lead to 22.
    // Taking the larger of d and the hole's end keeps the walk from going backwards.
    d = Step(std::max(d, held->hi), units, 1);
    if (!(d < hi)) return SharedValue();
  }
  return SharedValue();
}

LONG DimensionFeatureInfo::FindValueInAllowedRange(SharedValue const& operand, tagComparisonEnum comparison,
                                                   SharedValue& candidate) {
  // The unit sets the step size of the pick: an operand in inches steps by an inch, one in
  // millimetres by a millimetre. Without a length or range operand the unit of the lower limit is
  // used.
  Dimension::UnitsEnum const units =
      AsLength(operand) || AsRange(operand) ? OperandLength(operand).GetUnits() : GetAllowedRange().lo.GetUnits();
  Dimension lo = GetAllowedRange().lo, hi = GetAllowedRange().hi;
  std::vector<Span> excluded;
  bool remain = true;
  // The first pass applies all restrictions and then the condition. A value found this way gets
  // verdict 1, as it breaks none of them.
  for (auto const& [constraint, entry] : GetRestrictions()) {
    if (!NarrowRange(entry.first, entry.second, lo, hi, excluded)) {
      remain = false;
      break;
    }
  }
  if (remain && NarrowRange(comparison, operand, lo, hi, excluded)) {
    candidate = PickValueFromRange(lo, hi, excluded, units);
    return candidate.Get() ? 1 : 0;
  }
  // NarrowRange has changed the bounds and holes, so the second pass starts again from the allowed
  // range. It leaves the restrictions out and applies the condition alone, which is why its value
  // gets the weaker verdict 2.
  lo = GetAllowedRange().lo;
  hi = GetAllowedRange().hi;
  excluded.clear();
  if (!NarrowRange(comparison, operand, lo, hi, excluded)) return 0;
  candidate = PickValueFromRange(lo, hi, excluded, units);
  return candidate.Get() ? 2 : 0;
}

// ---- Hooks ----

bool DimensionFeatureInfo::IsCurrentPreferredByOtherConstraint(ConstraintMkII const& constraint) {
  Dimension const v = GetCurrentDimensionValue();
  for (auto const& [owner, entry] : GetPreferences()) {
    // The asking constraint's own preference does not count, and neither does an entry without an
    // operand.
    if (owner == &constraint || !entry.second.Get()) continue;
    if (DimensionValue const* length = AsLength(entry.second)) {
      if (entry.first >= EQUAL_TO && entry.first <= GREATER_THAN_OR_EQUAL_TO &&
          CompareDimensions(v, entry.first, length->GetDimension(), Dimension::MMs))
        return true;
    } else if (RangeOfDimensionValue const* range = AsRange(entry.second)) {
      // Both ends count as inside, with tolerance in millimetres, so a length equivalent to a
      // bound meets an EQUAL_TO preference and not a NOT_EQUAL_TO one.
      bool const inside = (range->GetLowerBound() < v || Equivalent(v, range->GetLowerBound(), Dimension::MMs)) &&
                          (v < range->GetUpperBound() || Equivalent(v, range->GetUpperBound(), Dimension::MMs));
      if ((entry.first == EQUAL_TO && inside) || (entry.first == NOT_EQUAL_TO && !inside)) return true;
    }
  }
  return false;
}

LONG DimensionFeatureInfo::TestCandidateValue(SharedValue const& candidate, SharedValue const& operand,
                                              tagComparisonEnum comparison, LONG treatment) {
  // An unspecified candidate may be judged by the job's length, depending on the treatment. If no
  // specified length comes out of this, the unspecified test at the end decides.
  SharedValue const tested = SubstituteJobLevel(candidate, treatment);
  DimensionValue const* length = AsLength(tested);
  if (length && length->IsSpecified()) {
    Dimension const v = length->GetDimension();
    bool met;
    if (IsOption(operand)) {
      met = comparison != EQUAL_TO;
    } else {
      Dimension const c = OperandLength(operand);
      met = CompareDimensions(v, comparison, c, c.GetUnits());
    }
    // The verdicts match those of FindValueInAllowedRange: 0 for a length that misses the
    // condition or the limits, 1 for one that also meets all restrictions, and 2 for one that is
    // allowed but breaks at least one restriction.
    if (!met || !GetAllowedRange().Holds(v)) return 0;
    return IsValueUnrestricted(v) ? 1 : 2;
  }
  return TestUnspecifiedCandidate(operand, comparison, treatment);
}

FeaturePriority DimensionFeatureInfo::GetCandidatePriority(SharedValue const& candidate) {
  DimensionValue const* length = AsLength(candidate);
  if (!length) return FeaturePriority();
  Dimension const v = length->GetDimension();
  // The predicate returns true for a restriction the candidate breaks, so it is the negation of
  // Meets for the operands it handles. Operands that are not an option, a length or a range count
  // as not broken.
  return HighestViolatedPriority([&v](Entry const& entry) {
    if (IsOption(entry.second)) return entry.first == EQUAL_TO;
    if (AsLength(entry.second)) return !Meets(v, entry.first, entry.second);
    // Meets answers false for an ordering comparison with a range. Without the test of the
    // comparison, such an entry would be counted as a violation.
    if (AsRange(entry.second)) return (entry.first == EQUAL_TO || entry.first == NOT_EQUAL_TO) && !Meets(v, entry.first, entry.second);
    return false;
  });
}

std::vector<ScalarFeatureInfo::Candidate> DimensionFeatureInfo::GetLastResortCandidates(SharedValue const& operand,
                                                                                        tagComparisonEnum comparison) {
  SharedValue candidate;
  // Offers at most one candidate, paired with the verdict from the search, so the caller can tell
  // a value that respects the restrictions from one that only fits the limits.
  LONG const verdict = FindValueInAllowedRange(operand, comparison, candidate);
  if (verdict == 0) return {};
  return {Candidate(candidate, verdict)};
}

FeatureInfo::SharedValue DimensionFeatureInfo::ConvertAppliedValue(SharedValue const& chosen) {
  // The feature holds a single length, so a chosen range of 50 to 80 mm is applied as 50 mm. This
  // is the same bound OperandLength uses when it compares with a range.
  if (RangeOfDimensionValue const* range = AsRange(chosen)) return SharedValue(new DimensionValue(range->GetLowerBound()));
  return chosen;
}

FeatureInfo::SharedValue DimensionFeatureInfo::GetUnspecifiedPlaceholder() const {
  return SharedValue(new DimensionValue());
}

// ---- Capability removal ----

void DimensionFeatureInfo::ApplyCapabilityRemoval(tagComparisonEnum comparison, SharedValue const& value,
                                                  ConditionOptions const&, ConstraintMkII& constraint) {
  if (constraint.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() != O::CRE_ALLOW_CAPABILITY_REMOVAL)
    return;
  // The limits are read from the host again rather than taken from the cache, so that a range
  // stored by an earlier removal is taken into account.
  Span const limits = ReadLimits();
  FeatureIdWithContext const& address = GetFeatureIdWithContext();
  if (comparison == EQUAL_TO) {
    if (IsOption(value)) {
      if (IsUnspecifiedValue(value) && IsSupported()) {
        GetHost().RemoveFeatureFromParent(address);
        ResetCachedStatesAndPriority();
      }
    } else if (DimensionValue const* length = AsLength(value)) {
      Dimension const v = length->GetDimension();
      // A length within the limits becomes both minimum and maximum, leaving one possible value. A
      // length outside them changes nothing.
      if (CompareDimensions(v, GREATER_THAN_OR_EQUAL_TO, limits.lo, Dimension::MMs) &&
          CompareDimensions(v, LESS_THAN_OR_EQUAL_TO, limits.hi, Dimension::MMs)) {
        GetHost().SetDimensionRangeCapability(address, v, v);
      }
    } else if (RangeOfDimensionValue const* range = AsRange(value)) {
      Span const operand = SpanOf(*range);
      // Ranges that already agree within the tolerance need no host call.
      if (Equivalent(operand.lo, limits.lo, Dimension::MMs) && Equivalent(operand.hi, limits.hi, Dimension::MMs)) return;
      // Keeps the overlap of the two ranges: limits of 10 to 100 mm and an operand of 50 to 200 mm
      // give 50 to 100 mm. An operand of 200 to 300 mm gives a minimum of 200 above a maximum of
      // 100, which the test below rejects.
      Dimension const minimum = limits.lo < operand.lo ? operand.lo : limits.lo;
      Dimension const maximum = limits.hi > operand.hi ? operand.hi : limits.hi;
      // Ranges that share no value leave the capability as it is rather than store an empty range.
      if (minimum <= maximum && (minimum != limits.lo || maximum != limits.hi))
        GetHost().SetDimensionRangeCapability(address, minimum, maximum);
    }
  } else if (comparison == NOT_EQUAL_TO && IsOption(value) && IsUnspecifiedValue(value)) {
    // Forbidding the unspecified state makes the feature required. NOT_EQUAL_TO with a length or a
    // range does not reach this point and leaves the capability unchanged, as do the ordering
    // comparisons.
    if (!IsRequired()) GetHost().MakeFeatureRequired(address);
  }
}

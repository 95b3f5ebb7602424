// IntegerFeatureRef: reads, defaults and writes of an integer setting.
#include "IntegerFeatureRef.h"

#include "FeatureRefDefaults.h"
#include "IntegerValue.h"
#include "RangeCapability.h"
#include "RangeOfInteger.h"
#include "Settings.h"

namespace {

// Half a unit less a little: Number's rounding then takes halves away from zero.
constexpr double kRoundingThreshold = 0.499999;

// Both dimension reads pass through here, so the unit of the stored integer is fixed in one place:
// 210000 reads as 210 mm. SetDimensionValue must use the same unit, or a written dimension would
// read back changed.
Dimension Thousandths(int value) { return Dimension(Number(value), Dimension::ThousandthsOfMMs); }

}  // namespace

IntegerFeatureRef::IntegerFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_INTEGER_FEATURE) {}

std::unique_ptr<CapabilitiesNode const> IntegerFeatureRef::GetCapabilities() const { return GetRangeCapabilities(); }

std::unique_ptr<RangeCapability const> IntegerFeatureRef::GetRangeCapabilities() const {
  return MakeCapabilities<RangeCapability>();
}

std::unique_ptr<AttributeValue> IntegerFeatureRef::GetDefaultAttributeValue() const {
  return FeatureRefDefaults::AsAttributeValue<IntegerValue>(*this, 0);
}

std::unique_ptr<FeatureRef> IntegerFeatureRef::Clone() const { return std::make_unique<IntegerFeatureRef>(*this); }

bool IntegerFeatureRef::GetValue(int& value, UnsupportedFeatureAssertEnum assert) const {
  // The returned state tells whether the settings held a value. StoredOrDefault takes it together
  // with the number just read, so an absent value ends up as the default's.
  const int state = GetCurrentSettingsRef().GetIntegerValue(GetFeatureIdWithContextRef(), value);
  return FeatureRefDefaults::StoredOrDefault(state, *this, assert, value);
}

bool IntegerFeatureRef::GetDimensionValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const {
  int number = 0;
  const bool specified = GetValue(number, assert);
  // The dimension is filled even when the result is false, since the number may then come from the
  // default.
  value = Thousandths(number);
  return specified;
}

// Three sources are tried in order: an integer default, the first item of a list default, then the
// capability ranges. The assert mode is ignored, and a missing default gives a null pointer that
// the dynamic_cast turns into a miss.
bool IntegerFeatureRef::GetDefaultValue(int& value, UnsupportedFeatureAssertEnum) const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  if (auto const* typed = dynamic_cast<IntegerValue const*>(found.get())) {
    value = typed->GetInteger();
    return typed->IsSpecified();
  }
  bool specified = false;
  // Asking for AVTE_INTEGER items is what makes the static_cast below valid; both must change
  // together.
  if (auto const* item = FeatureRefDefaults::FirstListItem(found.get(), AttributeValue::AVTE_INTEGER, specified)) {
    value = static_cast<IntegerValue const*>(item)->GetInteger();
    return specified;
  }
  value = 0;
  if (IsFeatureSupportedForDefault()) {
    const RangeOfInteger span =
        RangeCapability::GetLargestAndSmallestRangeValues(GetFeatureIdWithContextRef(), GetCapabilitiesRef());
    // Zero wins when it lies between the overall bounds, otherwise the lower bound does: -10 to 10
    // gives 0, 5 to 100 gives 5, -20 to -5 gives -20.
    const bool spansZero = span.GetLowerBound() <= 0 && span.GetUpperBound() >= 0;
    value = spansZero ? 0 : span.GetLowerBound();
  }
  return false;
}

bool IntegerFeatureRef::GetDefaultDimensionValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const {
  int number = 0;
  const bool specified = GetDefaultValue(number, assert);
  value = Thousandths(number);
  return specified;
}

void IntegerFeatureRef::SetValue(int value) {
  Change([&](Settings& settings) { settings.SetIntegerValue(GetFeatureIdWithContextRef(), value); });
}

void IntegerFeatureRef::SetDimensionValue(Dimension const& value) {
  // At this unit 2.5 thousandths is stored as 3 and -2.5 as -3.
  SetValue(value.GetValue(Dimension::ThousandthsOfMMs).GetIntValue(kRoundingThreshold));
}

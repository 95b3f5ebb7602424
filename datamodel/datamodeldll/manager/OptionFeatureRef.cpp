// OptionFeatureRef: reads, defaults and writes of an option setting.
#include "OptionFeatureRef.h"

#include "CapabilitiesManager.h"
#include "FeatureRefDefaults.h"
#include "IStateInfoManager.h"
#include "OptionCapability.h"
#include "OptionValue.h"
#include "Settings.h"

namespace {

/// The option of an option default or of the first item of a list-of-options default; null for
/// any other default. `specified` receives the default's flag.
OptionValue const* OptionOfDefault(AttributeValue const* found, bool& specified) {
  if (auto const* typed = dynamic_cast<OptionValue const*>(found)) {
    specified = typed->IsSpecified();
    return typed;
  }
  return static_cast<OptionValue const*>(FeatureRefDefaults::FirstListItem(found, AttributeValue::AVTE_OPTION, specified));
}

}  // namespace

OptionFeatureRef::OptionFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_OPTION_FEATURE) {}

std::unique_ptr<CapabilitiesNode const> OptionFeatureRef::GetCapabilities() const { return GetOptionCapabilities(); }

std::unique_ptr<OptionCapability const> OptionFeatureRef::GetOptionCapabilities() const {
  return MakeCapabilities<OptionCapability>();
}

std::unique_ptr<AttributeValue> OptionFeatureRef::GetDefaultAttributeValue() const {
  return FeatureRefDefaults::AsAttributeValue<OptionValue>(*this, ValueId());
}

std::unique_ptr<FeatureRef> OptionFeatureRef::Clone() const { return std::make_unique<OptionFeatureRef>(*this); }

bool OptionFeatureRef::GetValue(ValueId& value, UnsupportedFeatureAssertEnum assert) const {
  const int state = GetCurrentSettingsRef().GetOptionValue(GetFeatureIdWithContextRef(), value);
  return FeatureRefDefaults::StoredOrDefault(state, *this, assert, value);
}

ValueId OptionFeatureRef::GetValue() const {
  ValueId value;
  if (GetCurrentSettingsRef().GetOptionValue(GetFeatureIdWithContextRef(), value) != Settings::SETTING_SPECIFIED) {
    return ValueId();
  }
  return value;
}

bool OptionFeatureRef::GetDefaultValue(ValueId& value, UnsupportedFeatureAssertEnum) const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  bool specified = false;
  if (OptionValue const* option = OptionOfDefault(found.get(), specified)) {
    value = option->GetValueIdValue();
    return specified;
  }
  value = ValueId();
  if (IsFeatureSupportedForDefault()) value = FirstSupportedOption();
  return false;
}

// The first option of the capability view, without building the view: its single-choice,
// user-definable and per-value state parts cost far more than this read, on every default
// read of an unset option.
ValueId OptionFeatureRef::FirstSupportedOption() const {
  FeatureIdWithContext const& path = GetFeatureIdWithContextRef();
  std::vector<ValueId> values;
  GetCapabilitiesRef().GetSupportedValues(path, values);
  if (values.empty()) return ValueId();
  IStateInfoManager const* stateInfo = GetStateInfoManager();
  if (stateInfo && path.GetFeatureId().GetUniqueSyntax() == AttributeValue::AVTE_OPTION) {
    // The view pairs values with states; a state manager that gives none leaves it empty.
    std::vector<ValueId> const first{values.front()};
    std::vector<InterpretedState> states;
    stateInfo->GetValueStates(path, first, states, false, nullptr, nullptr);
    if (states.empty()) return ValueId();
  }
  return values.front();
}

ValueId OptionFeatureRef::GetDefaultValue() const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  bool specified = false;
  OptionValue const* option = OptionOfDefault(found.get(), specified);
  return option ? option->GetValueIdValue() : ValueId();
}

void OptionFeatureRef::SetValue(ValueId value, bool specified, bool) {
  Change([&](Settings& settings) { settings.SetOptionValue(GetFeatureIdWithContextRef(), value, specified); });
}

ValueId OptionFeatureRef::SetValue(CXString const& keyword, bool specified) {
  // The keyword form: a display text handed on would rename a value the dictionary already has.
  ValueId const value = ValueId::GetValueIdForStringValue(GetFeatureIdRef(), keyword);
  SetValue(value, specified, false);
  return value;
}

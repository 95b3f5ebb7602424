// ValueCapabilitiesHelpers: each evaluation is one typed read of the capability settings.
#include "ValueCapabilitiesHelpers.h"

#include "ListOfValuesSettingsReference.h"
#include "RangeOfInteger.h"
#include "Resolution.h"
#include "Settings.h"

// Each Evaluate hands the capability's path to the settings tree's reader for its value type, has
// the result written through the pointers given at construction, and returns the reader's state
// unchanged. The helpers keep no copy of the value, so the caller finds it in its own variable.
int ListOfValuesCapabilitiesHelper::Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) {
  // This reader returns its result and reports the state by reference, the reverse of the others.
  // The caller's reference is assigned whatever the state says.
  int state = Settings::SETTING_NOT_FOUND;
  *m_pResult = capabilitySettings.GetListOfValuesSettingsReference(capability, state);
  return state;
}

int RangeValuesCapabilitiesHelper::Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) {
  return capabilitySettings.GetRangeValue(capability, *m_pMin, *m_pMax);
}

int RangeOfDimensionValuesCapabilitiesHelper::Evaluate(Settings& capabilitySettings,
                                                       SettingIdWithContext const& capability) {
  return capabilitySettings.GetRangeOfDimensionValue(capability, *m_pMin, *m_pMax);
}

int ResolutionValuesCapabilitiesHelper::Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) {
  return capabilitySettings.GetResolutionList(capability, *m_pResult);
}

int RangeOfIntegerValuesCapabilitiesHelper::Evaluate(Settings& capabilitySettings,
                                                     SettingIdWithContext const& capability) {
  return capabilitySettings.GetRangeOfIntegerList(capability, *m_pResult);
}

// The allowed characters are stored as one string, so the ordinary string reader serves.
int CharactersCapabilitiesHelper::Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) {
  return capabilitySettings.GetStringValue(capability, *m_pResult);
}

// A stored false is still a found value; the state tells it from an absent flag.
int IsSupportedCapabilitiesHelper::Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) {
  return capabilitySettings.GetBooleanValue(capability, *m_pResult);
}

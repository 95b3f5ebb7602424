// ResolutionHandler: the capability synchronisation of the resolution and its option during
// population, the value ids made from resolutions, and the two features kept in step in the
// default and current settings.
#include "ResolutionHandler.h"

#include <vector>

#include "DataModelObserverInterfaces.h"
#include "FeatureChangeId.h"
#include "FeatureChangeNotification.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "ListOfFeaturesSettingsReference.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "RegistrationSuspension.h"
#include "ResolutionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TalmoUtilities.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;

constexpr LONG kJob = 2, kPrinterResolution = 94, kResolutionOption = 470;
// Registering, suspending and unregistering an observer all use the same one of these numbers:
// 26002 for the job's feature lists, 26003 for supported values, 26007 for the default and current
// settings.
constexpr unsigned int kPrioritySupportedSync = 26002;
constexpr unsigned int kPriorityValuesSync = 26003;
constexpr unsigned int kPriorityFeatureSync = 26007;

}  // namespace

// The path is borrowed, not copied. It points to one of the handler's own path members, so a
// registration is valid only as long as the handler.
struct ResolutionHandler::Registration {
  SettingsEnum settings;
  FeatureIdWithContext const* path;
  FeatureChangeEnum change;
  unsigned int priority;
};

// Two resolutions are the same map key only if all three numbers agree. 600 x 1200 sorts before
// 1200 x 600 on the first number, and 600 x 600 in units 3 and in units 4 are two keys, because
// nothing is converted between units.
bool ResolutionOrder::operator()(Resolution const& a, Resolution const& b) const {
  if (a.GetCrossFeedValue() != b.GetCrossFeedValue()) return a.GetCrossFeedValue() < b.GetCrossFeedValue();
  if (a.GetFeedValue() != b.GetFeedValue()) return a.GetFeedValue() < b.GetFeedValue();
  return a.GetUnits() < b.GetUnits();
}

// The paths are built from the two feature members, which works because the class declares the
// features before the paths and members are initialised in declaration order.
ResolutionHandler::ResolutionHandler()
    : m_resolutionFeature(F(kPrinterResolution)),
      m_optionFeature(F(kResolutionOption)),
      m_resolutionPath(m_resolutionFeature),
      m_optionPath(m_optionFeature),
      m_jobPath(F(kJob)) {}

ResolutionHandler::~ResolutionHandler() = default;

// Adds or removes one registration with the same four values, so that a removal names exactly what
// was added. It does nothing until RegisterForIntegrateSourceDataChanges has supplied the observer
// interfaces.
void ResolutionHandler::Register(Registration const& r, bool registering) {
  if (!m_pObserverInterfaces) return;
  if (registering)
    m_pObserverInterfaces->RegisterObserver(*this, SettingsInstanceId(r.settings), *r.path, FeatureChangeId(r.change),
                                            r.priority);
  else
    m_pObserverInterfaces->UnregisterObserver(*this, SettingsInstanceId(r.settings), *r.path,
                                              FeatureChangeId(r.change), r.priority);
}

// ---- Population ---------------------------------------------------------------------------------

void ResolutionHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  // Has to come before the loop, since Register returns at once while this pointer is null. It is
  // kept because the later suspensions go through Register as well.
  m_pObserverInterfaces = &interfaces;
  Registration const registrations[] = {
      {SETTINGS_CAPABILITIES, &m_jobPath, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, kPrioritySupportedSync},
      {SETTINGS_CAPABILITIES, &m_jobPath, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED, kPrioritySupportedSync},
      {SETTINGS_CAPABILITIES, &m_resolutionPath, FEAT_CHANGE_VALUE_CHANGED, kPriorityValuesSync},
      {SETTINGS_CAPABILITIES, &m_optionPath, FEAT_CHANGE_VALUE_CHANGED, kPriorityValuesSync},
      {SETTINGS_DEFAULT, &m_resolutionPath, FEAT_CHANGE_VALUE_CHANGED, kPriorityFeatureSync},
      {SETTINGS_DEFAULT, &m_optionPath, FEAT_CHANGE_VALUE_CHANGED, kPriorityFeatureSync},
  };
  for (Registration const& r : registrations) Register(r, true);
  // The flags tell each suspension whether there is a registration to take out and put back.
  m_bRegisteredForCapabilities = true;
  m_bRegisteredForDefaults = true;
}

// Until this pointer is set, ProcessNotification drops capability changes and leaves changed
// defaults waiting in their set.
void ResolutionHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  m_pIntegratorInterfaces = &integrator;
}

void ResolutionHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  for (FeatureIdWithContext const* path : {&m_resolutionPath, &m_optionPath})
    interfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), *path,
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kPriorityFeatureSync);
  m_bRegisteredForCurrent = true;
}

void ResolutionHandler::UpdateCurrentSettings(FeatureServices& services) { m_pServices = &services; }

// Only the four capability registrations are taken back. Those on the default and current settings
// stay, so the two features are still kept in step there afterwards. A second call returns at once
// because the flag is cleared.
void ResolutionHandler::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  if (!m_bRegisteredForCapabilities) return;
  // These rows have to match the four capability rows of RegisterForIntegrateSourceDataChanges in
  // path, change and priority.
  Registration const registrations[] = {
      {SETTINGS_CAPABILITIES, &m_jobPath, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, kPrioritySupportedSync},
      {SETTINGS_CAPABILITIES, &m_jobPath, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED, kPrioritySupportedSync},
      {SETTINGS_CAPABILITIES, &m_resolutionPath, FEAT_CHANGE_VALUE_CHANGED, kPriorityValuesSync},
      {SETTINGS_CAPABILITIES, &m_optionPath, FEAT_CHANGE_VALUE_CHANGED, kPriorityValuesSync},
  };
  for (Registration const& r : registrations)
    interfaces.UnregisterObserver(*this, SettingsInstanceId(r.settings), *r.path, FeatureChangeId(r.change),
                                  r.priority);
  m_bRegisteredForCapabilities = false;
}

// ---- Notifications ------------------------------------------------------------------------------

void ResolutionHandler::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  // The bundle is read to its end before anything is acted on, so each step below runs at most
  // once per bundle. Ten value changes of the resolution still cause one synchronisation.
  bool supported = false, required = false, primary = false, secondary = false, settingsChanged = false;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (!change) continue;
    SettingIdWithContext const& path = change->GetSettingIdWithContext();
    switch (change->GetSettingsInstanceId().GetSettingsEnum()) {
      case SETTINGS_CAPABILITIES: {
        // The kind of change matters only for the job path, which is observed for two kinds. The
        // two feature paths are observed here for value changes alone.
        FeatureChangeEnum kind = change->GetFeatureChangeId().GetFeatureChangeEnum();
        if (path.IsEqual(m_jobPath) && kind == FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED)
          supported = true;
        else if (path.IsEqual(m_jobPath) && kind == FEAT_CHANGE_REQUIRED_FEATURES_CHANGED)
          required = true;
        else if (path.IsEqual(m_resolutionPath))
          primary = true;
        else if (path.IsEqual(m_optionPath))
          secondary = true;
        break;
      }
      case SETTINGS_DEFAULT:
        // Only the path is recorded. The value is read later from the settings, so several changes
        // of one feature in a bundle come down to its final value.
        m_changedDefaults.InsertSetting(path);
        settingsChanged = true;
        break;
      case SETTINGS_CURRENT:
        m_changedCurrent.InsertSetting(path);
        settingsChanged = true;
        break;
      default:
        break;
    }
  }
  // Capability changes that arrive without an integrator are forgotten, as the flags are local.
  // Changed settings are kept in their member sets instead.
  if (!m_pIntegratorInterfaces) supported = required = primary = secondary = false;
  if (supported) ProcessJobLevelSupportedChanges();
  if (required) ProcessJobLevelRequiredChanges();
  // The resolution goes first. It fills the maps that the option's step searches, so when both
  // changed, the option's step already finds the values just made from the resolutions.
  if (primary) ProcessPrimarySupportedValueChanges();
  if (secondary) ProcessSecondarySupportedValueChanges();
  if (settingsChanged) ProcessAllFeatureChanges();
}

// ---- Capabilities -------------------------------------------------------------------------------

void ResolutionHandler::ProcessJobLevelSupportedChanges() {
  ICapabilitiesIntegrator& capabilities = m_pIntegratorInterfaces->GetCapabilitiesIntegrator();
  bool resolution = capabilities.IsFeatureSupported(m_resolutionPath, true, true);
  bool option = capabilities.IsFeatureSupported(m_optionPath, true, true);
  // Equal support needs no work, whether both are supported or neither is. Otherwise the
  // resolution decides: supported alone, it brings the option in; an option supported alone is
  // taken out.
  if (resolution == option) return;
  // Its own change of the job's supported features must not come back to it.
  RegistrationSuspension suspended(m_bRegisteredForCapabilities, [this](bool registering) {
    Register({SETTINGS_CAPABILITIES, &m_jobPath, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, kPrioritySupportedSync},
             registering);
  });
  if (resolution)
    capabilities.AddSupportedFeatures(FeatureIdWithContext(), {m_optionFeature}, true);
  else
    capabilities.RemoveSupportedFeature(m_optionPath);
}

void ResolutionHandler::ProcessJobLevelRequiredChanges() {
  ICapabilitiesIntegrator& capabilities = m_pIntegratorInterfaces->GetCapabilitiesIntegrator();
  std::vector<FeatureId> features;
  capabilities.GetRequiredFeatures(FeatureIdWithContext()).GetVectorOfFeatures(features);
  auto listed = [&features](FeatureId const& feature) {
    for (FeatureId const& f : features)
      if (f == feature) return true;
    return false;
  };
  bool resolution = listed(m_resolutionFeature);
  bool option = listed(m_optionFeature);
  // As with support, the resolution leads: the option becomes required when only the resolution
  // is, and stops being required when only the option is.
  if (resolution == option) return;
  RegistrationSuspension suspended(m_bRegisteredForCapabilities, [this](bool registering) {
    Register({SETTINGS_CAPABILITIES, &m_jobPath, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED, kPrioritySupportedSync},
             registering);
  });
  if (resolution) {
    capabilities.SetRequiredFeatures(FeatureIdWithContext(), {m_optionFeature}, true);
    return;
  }
  // The list handed over with false is everything the job requires except the option, so the other
  // required features have to be carried along in it.
  std::vector<FeatureId> rest;
  for (FeatureId const& f : features)
    if (!(f == m_optionFeature)) rest.push_back(f);
  capabilities.SetRequiredFeatures(FeatureIdWithContext(), rest, false);
}

// Rewrites the option's supported values from the supported resolutions, one value for each. The
// option's own observation is suspended during the write, otherwise
// ProcessSecondarySupportedValueChanges would answer it by writing the resolutions again.
void ResolutionHandler::ProcessPrimarySupportedValueChanges() {
  ICapabilitiesIntegrator& capabilities = m_pIntegratorInterfaces->GetCapabilitiesIntegrator();
  std::vector<Resolution> resolutions;
  capabilities.GetSupportedResolutions(m_resolutionPath, resolutions);
  std::vector<ValueId> values;
  for (Resolution const& resolution : resolutions)
    values.push_back(GetOrCreateValueIdFromResolution(capabilities, resolution));
  RegistrationSuspension suspended(m_bRegisteredForCapabilities, [this](bool registering) {
    Register({SETTINGS_CAPABILITIES, &m_optionPath, FEAT_CHANGE_VALUE_CHANGED, kPriorityValuesSync}, registering);
  });
  if (!values.empty()) {
    capabilities.SetSupportedValues(m_optionPath, values, false);
    return;
  }
  // With no resolution left there is nothing to set, so the option's present values are read and
  // removed, and an option that has none is not touched.
  std::vector<ValueId> supported;
  capabilities.GetSupportedValues(m_optionPath, supported);
  if (!supported.empty()) capabilities.RemoveSupportedValues(m_optionPath, supported);
}

void ResolutionHandler::ProcessSecondarySupportedValueChanges() {
  ICapabilitiesIntegrator& capabilities = m_pIntegratorInterfaces->GetCapabilitiesIntegrator();
  std::vector<ValueId> values;
  capabilities.GetSupportedValues(m_optionPath, values);
  std::vector<Resolution> resolutions;
  // The way back works only for values that GetOrCreateValueIdFromResolution has recorded. A value
  // without an entry is skipped: of three option values with two known, two resolutions are set.
  // If none is known, the supported resolutions are removed below.
  for (ValueId const& value : values) {
    auto found = m_resolutions.find(value.GetValueEnum());
    if (found != m_resolutions.end()) resolutions.push_back(found->second);
  }
  RegistrationSuspension suspended(m_bRegisteredForCapabilities, [this](bool registering) {
    Register({SETTINGS_CAPABILITIES, &m_resolutionPath, FEAT_CHANGE_VALUE_CHANGED, kPriorityValuesSync}, registering);
  });
  if (!resolutions.empty()) {
    capabilities.SetSupportedResolutions(m_resolutionPath, resolutions, false);
    return;
  }
  std::vector<Resolution> supported;
  capabilities.GetSupportedResolutions(m_resolutionPath, supported);
  if (!supported.empty()) capabilities.RemoveSupportedResolutions(m_resolutionPath, supported);
}

// Fills both maps together, so that a resolution found by its value leads back to the same value.
// Later calls for an equal resolution are answered from the map without asking the capabilities.
ValueId ResolutionHandler::GetOrCreateValueIdFromResolution(ICapabilitiesIntegrator& capabilities,
                                                            Resolution const& resolution) {
  auto found = m_valueIds.find(resolution);
  if (found != m_valueIds.end()) return found->second;
  ValueId value = ConvertResolutionToValueId(capabilities, resolution);
  m_valueIds.emplace(resolution, value);
  m_resolutions.emplace(value.GetValueEnum(), resolution);
  return value;
}

ValueId ResolutionHandler::ConvertResolutionToValueId(ICapabilitiesIntegrator& capabilities,
                                                      Resolution const& resolution) {
  long crossFeed = resolution.GetCrossFeedValue(), feed = resolution.GetFeedValue(), units = resolution.GetUnits();
  // The units belong to the name but not to the display text. 600 by 1200 in units 3 is named "600
  // x 1200 x 3" and shown as "600 x 1200"; without the units in the name, two resolutions
  // differing only there would share one value.
  CXString name = TalmoUtilities::SafeFormatString(u"%ld x %ld x %ld", crossFeed, feed, units);
  // A value already known under this name is reused; the capabilities are asked for one only when
  // there is none.
  if (ValueId::DoesValueIdExist(m_optionFeature, name)) return ValueId(m_optionFeature, name);
  CXString display = TalmoUtilities::SafeFormatString(u"%ld x %ld", crossFeed, feed);
  return capabilities.GetValueIdForStringValue(m_optionFeature, name, display);
}

// ---- Settings -----------------------------------------------------------------------------------

void ResolutionHandler::ProcessAllFeatureChanges() {
  // Each set is handled only once its settings can be reached, the defaults through the integrator
  // and the current ones through the feature services. Until then it keeps its paths for a later
  // settings change.
  if (!m_changedDefaults.IsEmpty() && m_pIntegratorInterfaces)
    DealWithSettingChanges(m_bRegisteredForDefaults, SettingsInstanceId(SETTINGS_DEFAULT),
                           m_pIntegratorInterfaces->GetDefaultSettings(), m_changedDefaults);
  if (!m_changedCurrent.IsEmpty() && m_pServices)
    DealWithSettingChanges(m_bRegisteredForCurrent, SettingsInstanceId(SETTINGS_CURRENT), m_pServices->GetFeatures(),
                           m_changedCurrent);
}

void ResolutionHandler::DealWithSettingChanges(bool registered, SettingsInstanceId settings, ListOfFeaturesRef features,
                                               SetOfSettingIds& changed) {
  // The set is emptied however this ends, so that a failure is not replayed with the next change.
  struct Empty {
    SetOfSettingIds& set;
    // Declared before the suspensions, this object is destroyed after them, so a path added while
    // they end is dropped too.
    ~Empty() { set = SetOfSettingIds(); }
  } empty{changed};
  bool defaults = settings.GetSettingsEnum() == SETTINGS_DEFAULT;
  SettingsEnum instance = settings.GetSettingsEnum();
  // When both features changed, the resolution wins: the option is overwritten from it and the
  // function returns without looking at the option's own change.
  if (changed.Contains(m_resolutionPath)) {
    ResolutionFeatureRef resolutionRef = features.GetResolutionFeature(m_resolutionPath);
    Resolution resolution;
    bool read = defaults ? resolutionRef.GetDefaultValue(resolution, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                         : resolutionRef.GetValue(resolution, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    // Only the other feature's registration in the same settings instance is suspended, as that is
    // the one written here. The instance is captured by value.
    RegistrationSuspension suspended(registered, [this, instance](bool registering) {
      Register({instance, &m_optionPath, FEAT_CHANGE_VALUE_CHANGED, kPriorityFeatureSync}, registering);
    });
    OptionFeatureRef option = features.GetOptionFeature(m_optionPath);
    // A resolution that cannot be read leaves no value to carry over, so the option becomes
    // unspecified as well.
    if (!read) {
      option.SetIsSpecified(false);
      return;
    }
    // A known resolution needs no integrator. A new one needs it to make its value, and without it
    // the option stays as it was.
    auto found = m_valueIds.find(resolution);
    if (found != m_valueIds.end())
      option.SetValue(found->second, true, false);
    else if (m_pIntegratorInterfaces)
      option.SetValue(GetOrCreateValueIdFromResolution(m_pIntegratorInterfaces->GetCapabilitiesIntegrator(), resolution),
                      true, false);
    return;
  }
  if (!changed.Contains(m_optionPath)) return;
  OptionFeatureRef option = features.GetOptionFeature(m_optionPath);
  ValueId value;
  bool read = defaults ? option.GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                       : option.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  RegistrationSuspension suspended(registered, [this, instance](bool registering) {
    Register({instance, &m_resolutionPath, FEAT_CHANGE_VALUE_CHANGED, kPriorityFeatureSync}, registering);
  });
  ResolutionFeatureRef resolution = features.GetResolutionFeature(m_resolutionPath);
  if (read) {
    // An option value with no recorded resolution leaves the resolution unchanged, as there is
    // nothing to translate it to.
    auto found = m_resolutions.find(value.GetValueEnum());
    if (found != m_resolutions.end()) resolution.SetValue(found->second);
    return;
  }
  // An unreadable option clears the resolution, but only if it is specified, which spares a
  // needless change.
  if (resolution.IsSpecified()) resolution.SetIsSpecified(false);
}

// CbrDataSource: the restriction switch features and "operations" in the capabilities, the
// defaults and the current settings; the calling application; the web link of user restrictions.
#include "CbrDataSource.h"

#include "Application.h"
#include "BooleanFeatureRef.h"
#include "DataModelObserverInterfaces.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"

using namespace DataModelIds;

namespace {

constexpr LONG kJob = 2;                 // "tlmd-job"
constexpr LONG kOperations = 619;        // "operations"
constexpr LONG kUserRestricted = 625;    // "tlmd-cbr-user-restricted"
constexpr LONG kTimeRestricted = 626;    // "tlmd-cbr-time-restricted"
constexpr LONG kCreatorNamePdl = 628;    // "creator-name-pdl"
constexpr LONG kWebLink = 915;           // "web-link-user-restrictions"
constexpr LONG kOperationsTwo = 8745;    // "operations" value "2"
constexpr LONG kUnknownApplication = 8835;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
FeatureIdWithContext TopLevel(LONG feature) { return FeatureIdWithContext(F(feature)); }

}  // namespace

CbrDataSource::~CbrDataSource() = default;

// The integrator's address is kept for GetCurrentApplication, so the integrator must stay alive
// for as long as that may be called.
void CbrDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  m_pIntegratorInterfaces = &integrator;
  ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
  const FeatureIdWithContext job = TopLevel(kJob);
  capabilities.AddSupportedFeatures(job, {F(kOperations), F(kUserRestricted), F(kTimeRestricted)}, true);
  // Only the two switches are required; "operations" is supported but not required, and it gets a
  // single supported value, the same one that is written as its default and current setting.
  capabilities.SetRequiredFeatures(job, {F(kUserRestricted), F(kTimeRestricted)}, true);
  capabilities.SetSupportedValues(TopLevel(kOperations), {V(kOperationsTwo)}, false);
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  defaults.GetOptionFeature(F(kOperations)).SetValue(V(kOperationsTwo), true, false);
  defaults.GetBooleanFeature(F(kUserRestricted)).SetValue(true);
  defaults.GetBooleanFeature(F(kTimeRestricted)).SetValue(true);
}

void CbrDataSource::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  m_pObserverInterfaces = &interfaces;
  // Only the user restriction is observed. Changes of the time restriction or of "operations" do
  // not by themselves cause the link to be written.
  interfaces.RegisterObserver(*this, SETTINGS_CURRENT, TopLevel(kUserRestricted), FEAT_CHANGE_VALUE_CHANGED,
                              kPriority);
}

void CbrDataSource::UpdateCurrentSettings(FeatureServices& services) {
  // The services are stored before the first write, so a notification caused by the writes below
  // already finds them. They are used again by later notifications and link updates and must
  // outlive those. The three values repeat the defaults set during integration.
  m_pFeatureServices = &services;
  services.GetOptionFeature(TopLevel(kOperations)).SetValue(V(kOperationsTwo), true, false);
  services.GetBooleanFeature(TopLevel(kUserRestricted)).SetValue(true);
  services.GetBooleanFeature(TopLevel(kTimeRestricted)).SetValue(true);
}

void CbrDataSource::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  // Anything but a bundle is ignored, and so are bundles that arrive before UpdateCurrentSettings
  // has supplied the services.
  if (!bundle || !m_pFeatureServices) return;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    // Fetching the next notification is what advances the loop, so it happens before any test can
    // skip the entry. Other kinds of notification, other settings instances and other paths are
    // passed over.
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT) continue;
    if (!change->GetSettingIdWithContext().IsEqual(TopLevel(kUserRestricted))) continue;
    WriteWebLink();
  }
}

void CbrDataSource::SetUserRestrictionsWebLink(CXString const& link, bool specified) {
  // Both parts are stored before the check, so a link that arrives early is kept;
  // UpdateCurrentSettings does not write it directly, a later change notification does.
  m_webLink = link;
  m_bWebLinkSpecified = specified;
  if (m_pFeatureServices) WriteWebLink();
}

// Needs the feature services; both callers check for them first. The specified flag is set after
// the value, so the stored flag is what stands at the end.
void CbrDataSource::WriteWebLink() {
  StringFeatureRef link = m_pFeatureServices->GetStringFeature(TopLevel(kWebLink));
  link.SetValue(m_webLink);
  link.SetIsSpecified(m_bWebLinkSpecified);
}

ValueId CbrDataSource::GetCurrentApplication() {
  if (!m_pIntegratorInterfaces) return V(kUnknownApplication);
  const CXString name = Application().GetCallingApplicationFilenameWithoutExtensionOrSpaces();
  // An empty program name gives the same answer as a missing integrator. The name is fetched on
  // each call and not cached.
  if (name.IsEmpty()) return V(kUnknownApplication);
  return m_pIntegratorInterfaces->GetCapabilitiesIntegrator().GetValueIdForStringValue(F(kCreatorNamePdl), name);
}

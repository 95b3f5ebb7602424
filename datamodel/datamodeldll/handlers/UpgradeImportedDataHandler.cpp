// UpgradeImportedDataHandler: the registrations for imported settings and the six upgrades of
// deprecated features into their successors.
#include "UpgradeImportedDataHandler.h"

#include "DataModelObserverInterfaces.h"
#include "DriverVersion.h"
#include "DriverVersionAttributes.h"
#include "FeatureChangeNotification.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "UpgradeServices.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

// The features and values of the upgrades.
constexpr LONG kWildcard = 1, kJob = 2, kColorMode = 9, kPersonalSavedAndPrint = 37, kBannerSheet = 47,
               kDraftMode = 54, kSaveDisposition = 63, kColorEffects = 115, kTrapping = 117,
               kColorOutputCorrection = 143, kTonerSaver = 150, kInputTray = 193, kJobSaveDisposition = 202,
               kSaveInfo = 203, kMediaCol = 210, kSaveContext = 635, kColorAdjustmentSet = 673,
               kColorTrapping = 691, kJobSheets = 706, kTrayNoParent = 803;
constexpr LONG kUnspecified = 5001, kColor = 5970, kGrayscale = 5971, kGrayscaleCorrection = 6018,
               kAutomaticCorrection = 6019, kSavedJob = 8070, kVondar = 8432;
constexpr unsigned int kPriorityFeatureSync = 26007;

/// One value upgrade: the deprecated value and what its successor becomes.
struct ValueRow {
  LONG deprecated;
  LONG value;
  // An initializer_list refers to its array without owning it. The arrays here live as long as the
  // static table kValueRows; a row copied out of a shorter-lived table would be left with a
  // dangling path.
  std::initializer_list<LONG> successor;  // the successor's path from the job level
  LONG successorValue;
};
// "saved-job" of the personal saved-and-print feature depends on the device and is told apart.
const ValueRow kValueRows[] = {
    {kDraftMode, 8391, {kTonerSaver}, 7060},
    {kDraftMode, 8390, {kTonerSaver}, 7061},
    {kBannerSheet, 5431, {kJobSheets}, 9587},
    {kBannerSheet, 5430, {kJobSheets}, 9585},
    {kColorTrapping, 9560, {kTrapping}, 6000},
    {kPersonalSavedAndPrint, 8071, {kJobSaveDisposition, kSaveInfo, kSaveContext}, 8786},
    {kPersonalSavedAndPrint, 8072, {kJobSaveDisposition, kSaveDisposition}, 5532},
};

// The colour upgrade applies to data older than 5.92.
const DriverVersion kFirstVersionWithColorAdjustment(5092, 0, 0, 0);

// Gate in front of kValueRows: a feature added to the table must be listed here too, or
// ProcessNotification passes over it before the table is searched.
bool IsValueUpgrade(LONG feature) {
  return feature == kDraftMode || feature == kBannerSheet || feature == kPersonalSavedAndPrint ||
         feature == kColorTrapping;
}

// These features are only gathered while the bundle is read, because UpgradeColor depends on which
// of them arrived together.
bool IsColorFeature(LONG feature) {
  return feature == kColorMode || feature == kColorEffects || feature == kColorOutputCorrection ||
         feature == kColorAdjustmentSet;
}

/// Whether the path names its feature at the job level (directly, or under "tlmd-job").
bool IsJobLevel(FeatureIdWithContext const& path) {
  std::unique_ptr<FeatureIdWithContext> context = path.GetContext();
  // A colour feature under any other context never enters the sets, since UpgradeColor reads and
  // writes only the job-level features.
  return context->IsFeatJob() || *context == FeatureIdWithContext(F(kJob));
}

/// The job-level value of a deprecated feature and whether it is specified.
ValueId ReadDeprecated(ListOfFeaturesRef& settings, LONG feature, bool& specified) {
  ValueId value;
  // GetValue answers twice: the value through its argument, the specified flag as its result.
  // Callers hand the flag on to SetValue, so a successor is marked specified just when the
  // deprecated feature was.
  specified = settings.GetOptionFeature(F(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  return value;
}

/// The value upgrades of one deprecated feature but "saved-job": false when nothing matched.
bool UpgradeValue(ListOfFeaturesRef& settings, LONG feature, LONG value, bool specified) {
  // Both columns must match. For example, kDraftMode holding 8391 sets kTonerSaver to 7060 and
  // 8390 sets it to 7061, while any other draft value finds no row and writes nothing.
  for (ValueRow const& row : kValueRows) {
    if (row.deprecated != feature || row.value != value) continue;
    settings.GetOptionFeature(Path(row.successor)).SetValue(V(row.successorValue), specified, false);
    return true;
  }
  return false;
}

}  // namespace

UpgradeImportedDataHandler::~UpgradeImportedDataHandler() = default;

void UpgradeImportedDataHandler::RegisterUpgradePaths(DataModelObserverInterfaces& interfaces, SettingsInstanceId settings) {
  // A feature that ProcessNotification handles must have its path here, or no report of it
  // arrives. The tray paths start with kWildcard because a tray can sit under different parents;
  // the others name job-level features.
  FeatureIdWithContext const paths[] = {
      Path({kWildcard, kTrayNoParent}),
      Path({kWildcard, kMediaCol, kInputTray}),
      Path({kColorMode}),
      Path({kColorEffects}),
      Path({kColorOutputCorrection}),
      Path({kColorAdjustmentSet}),
      Path({kBannerSheet}),
      Path({kDraftMode}),
      Path({kPersonalSavedAndPrint}),
      Path({kColorTrapping}),
  };
  for (FeatureIdWithContext const& path : paths)
    interfaces.RegisterUpgradeObserver(*this, settings, path, kPriorityFeatureSync);
}

void UpgradeImportedDataHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  RegisterUpgradePaths(interfaces, SettingsInstanceId(SETTINGS_DEFAULT));
}

void UpgradeImportedDataHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  RegisterUpgradePaths(interfaces, SettingsInstanceId(SETTINGS_CURRENT));
}

void UpgradeImportedDataHandler::SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    SourceDataIntegratorInterfaces& integrator) {
  // Kept as a plain pointer without ownership, so the integrator must outlive the notifications.
  // While it is null, changes of the default settings are skipped and "saved-job" is not upgraded
  // in either instance.
  m_pIntegratorInterfaces = &integrator;
}

void UpgradeImportedDataHandler::SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& services) {
  // Also not owned. While it is null, changes of the current settings are skipped.
  m_pServices = &services;
}

void UpgradeImportedDataHandler::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  // One set of colour features and one list of trays per instance: [0] current, [1] defaults.
  FeatureSet colors[2];
  // The paths are copied, as they are used after the iteration ends. Each is kept whole because
  // its context names the parent that UpgradeInputTrays needs.
  PathList trays[2];
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (!change) continue;
    auto const* path = dynamic_cast<FeatureIdWithContext const*>(&change->GetSettingIdWithContext());
    if (!path) continue;
    SettingsEnum instance = change->GetSettingsInstanceId().GetSettingsEnum();
    if (instance != SETTINGS_CURRENT && instance != SETTINGS_DEFAULT) continue;
    bool current = instance == SETTINGS_CURRENT;
    // Each instance has its own source: the feature services for the current settings, the
    // integrator for the defaults. Skipping a change whose source is null is what allows the
    // dereferences further down the loop.
    if (current ? !m_pServices : !m_pIntegratorInterfaces) continue;
    LONG feature = path->GetFeatureId().GetFeatureEnum();
    if (IsColorFeature(feature)) {
      if (IsJobLevel(*path)) colors[current ? 0 : 1].insert(feature);
      continue;
    }
    if (feature == kTrayNoParent) {
      trays[current ? 0 : 1].push_back(*path);
      continue;
    }
    if (!IsValueUpgrade(feature)) continue;
    ListOfFeaturesRef settings = current ? m_pServices->GetFeatures() : m_pIntegratorInterfaces->GetDefaultSettings();
    bool specified = false;
    ValueId value = ReadDeprecated(settings, feature, specified);
    // kSavedJob has no row in kValueRows, so without this branch the value would match nothing and
    // the setting would get no successor.
    if (feature == kPersonalSavedAndPrint && value.GetValueEnum() == kSavedJob) {
      UpgradePersonalSavedJob(settings);
      continue;
    }
    UpgradeValue(settings, feature, value.GetValueEnum(), specified);
  }

  // The colour upgrade waits for the end of the bundle because the order of reports is open. If
  // kColorEffects came first and were upgraded at once, a kColorAdjustmentSet reported later in
  // the same bundle would be noticed too late.
  if (!colors[0].empty() && m_pServices) {
    ListOfFeaturesRef settings = m_pServices->GetFeatures();
    UpgradeColor(settings, m_pServices->GetUpgradeServicesRef(), colors[0]);
  }
  if (!colors[1].empty() && m_pIntegratorInterfaces) {
    ListOfFeaturesRef settings = m_pIntegratorInterfaces->GetDefaultSettings();
    UpgradeColor(settings, m_pIntegratorInterfaces->GetUpgradeServices(), colors[1]);
  }
  if (!trays[0].empty() && m_pServices) {
    ListOfFeaturesRef settings = m_pServices->GetFeatures();
    UpgradeInputTrays(settings, trays[0]);
  }
  if (!trays[1].empty() && m_pIntegratorInterfaces) {
    ListOfFeaturesRef settings = m_pIntegratorInterfaces->GetDefaultSettings();
    UpgradeInputTrays(settings, trays[1]);
  }
}

// "saved-job" becomes what the device supports: a public save context, a save-only disposition,
// or both. The device's capabilities decide, whichever settings are upgraded.
void UpgradeImportedDataHandler::UpgradePersonalSavedJob(ListOfFeaturesRef& settings) {
  if (!m_pIntegratorInterfaces) return;
  bool specified = false;
  // Only the flag is needed here; the caller has already found the value to be kSavedJob.
  ReadDeprecated(settings, kPersonalSavedAndPrint, specified);
  ICapabilitiesIntegrator& capabilities = m_pIntegratorInterfaces->GetCapabilitiesIntegrator();
  FeatureIdWithContext context = Path({kJobSaveDisposition, kSaveInfo, kSaveContext});
  // The two support checks are independent, so a device with neither feature gets no successor at
  // all.
  if (capabilities.IsFeatureSupported(context, true, true))
    settings.GetOptionFeature(context).SetValue(V(8785), specified, false);
  FeatureIdWithContext disposition = Path({kJobSaveDisposition, kSaveDisposition});
  if (capabilities.IsFeatureSupported(disposition, true, true))
    settings.GetOptionFeature(disposition).SetValue(V(5531), specified, false);
}

// Data of drivers before 5.92 that chose a colour effect without an adjustment set: the
// correction follows the effect, into both correction features.
void UpgradeImportedDataHandler::UpgradeColor(ListOfFeaturesRef& settings, UpgradeServices& upgrades,
                                              FeatureSet const& imported) {
  // The local shared pointer keeps the attributes alive through the reads below, even if their
  // holder lets go of them.
  UpgradeServices::SharedDriverVersionAttributes attributes = upgrades.GetImportedDataDriverVersionAttributes();
  if (!attributes.Get()) return;
  bool present = false;
  DriverVersion version = attributes.Get()->GetDriverVersion(present);
  // Data without a known version is left alone, as is the kVondar family whatever its version. The
  // comparison is strict: a version equal to 5092, 0, 0, 0 is not upgraded.
  if (attributes.Get()->GetPrinterControllerFamily().GetValueEnum() == kVondar || !present ||
      !(version < kFirstVersionWithColorAdjustment))
    return;
  // The set tells what this import brought. The settings alone cannot, since they also hold values
  // that were there before.
  if (!imported.count(kColorEffects) || imported.count(kColorAdjustmentSet)) return;
  LONG effects = settings.GetOptionFeature(F(kColorEffects)).GetValue().GetValueEnum();
  LONG mode = settings.GetOptionFeature(F(kColorMode)).GetValue().GetValueEnum();
  LONG correction = settings.GetOptionFeature(F(kColorOutputCorrection)).GetValue().GetValueEnum();
  // Any other correction counts as a deliberate choice and blocks the upgrade.
  bool correctionOpen = correction == kAutomaticCorrection || correction == kUnspecified;
  // Zero means no upgrade. With mode kUnspecified, effects kGrayscale and correction
  // kAutomaticCorrection the target is kGrayscaleCorrection. Mode kColor with effects kGrayscale
  // contradicts itself, fits neither branch and changes nothing.
  LONG target = 0;
  if ((mode == kGrayscale || mode == kUnspecified) && effects == kGrayscale && correctionOpen)
    target = kGrayscaleCorrection;
  else if ((mode == kColor || mode == kUnspecified) && effects == kColor && correctionOpen)
    target = kAutomaticCorrection;
  if (!target) return;
  // Both features are written as specified, whatever the flag of the effect; the value upgrades
  // carry the deprecated flag over instead.
  settings.GetOptionFeature(F(kColorOutputCorrection)).SetValue(V(target), true, false);
  settings.GetOptionFeature(F(kColorAdjustmentSet)).SetValue(V(target), true, false);
}

// Each deprecated tray moves into the media collection of its own parent; the deprecated
// setting stays as it is.
void UpgradeImportedDataHandler::UpgradeInputTrays(ListOfFeaturesRef& settings, PathList const& trays) {
  for (FeatureIdWithContext const& tray : trays) {
    if (tray.GetFeatureId().GetFeatureEnum() != kTrayNoParent) continue;
    ValueId value;
    // Read through the full path rather than with ReadDeprecated, which looks only at the job
    // level and would miss a tray under another parent.
    bool specified = settings.GetOptionFeature(tray).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    // The successor is built from the tray's own context: parent/kTrayNoParent becomes
    // parent/kMediaCol/kInputTray. The collection has to come first, as PushFeature then adds the
    // tray beneath it.
    FeatureIdWithContext successor(*tray.GetContext(), F(kMediaCol));
    successor.PushFeature(F(kInputTray));
    // The tray value is carried over unchanged, with no table of replacements.
    settings.GetOptionFeature(successor).SetValue(value, specified, false);
  }
}

// ImageOverlayHandler: the supported overlay names from the defaults' database, the pick that
// fills the overlay and resets the job's tray and media type, the name kept in line with the
// overlay, and the pick dropped by a chosen tray or media type.
#include "ImageOverlayHandler.h"

#include <vector>

#include "DataModelObserverInterfaces.h"
#include "FeatureChangeNotification.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

// Paths that begin with kWildcard serve only to register and unregister observers. Reads and
// writes use paths without it, or paths built from the context of the change.
constexpr LONG kWildcard = 1, kJob = 2, kMediaType = 175, kInputTray = 193, kMediaCol = 210, kImageOverlay = 446,
               kSaveName = 448, kSaveType = 449, kMergeMethod = 450, kDatabase = 451, kPickedName = 452,
               kEffectiveCol = 477;
constexpr LONG kUnspecified = 5001, kAutomatic = 7165, kBlend = 8190;
constexpr unsigned int kPriorityFeatureSync = 26007;

// Works on a copy, so the caller can build several paths from one context.
FeatureIdWithContext Below(FeatureIdWithContext const& context, std::initializer_list<LONG> features) {
  FeatureIdWithContext path(context);
  for (LONG feature : features) path.PushFeature(F(feature));
  return path;
}

// Gives 0 for the job level, which equals none of the feature numbers it is compared with.
LONG LastFeature(FeatureIdWithContext const& path) {
  return path.IsFeatJob() ? 0 : path.GetFeatureId().GetFeatureEnum();
}

/// `path` without the trailing features given, when it ends in them; nothing otherwise.
bool StripTail(FeatureIdWithContext const& path, std::initializer_list<LONG> tail, FeatureIdWithContext& context) {
  // Compares from the last feature backwards. A path ending in 210, 193 with the tail {210, 193}
  // loses 193, then 210, and what is left becomes the context. `context` is written only after a
  // full match, so a failed try leaves the caller's value as it was.
  FeatureIdWithContext walk(path);
  for (auto it = std::rbegin(tail); it != std::rend(tail); ++it) {
    if (walk.IsFeatJob() || walk.GetFeatureId().GetFeatureEnum() != *it) return false;
    walk = *walk.GetContext();
  }
  context = walk;
  return true;
}

// ProcessNotification names only the picked name and the save name; a change of any other feature
// registered here ends in clearOverlaySelection. A path added to this list therefore needs a
// branch of its own unless it should drop the pick as well.
void RegisterOnCurrentSettings(DataModelObserverInterfaces& interfaces, IObserver& observer) {
  FeatureIdWithContext const paths[] = {
      Path({kWildcard, kImageOverlay, kSaveName}),
      Path({kWildcard, kPickedName}),
      Path({kWildcard, kMediaCol, kInputTray}),
      Path({kWildcard, kEffectiveCol, kMediaCol, kMediaType}),
  };
  for (FeatureIdWithContext const& path : paths)
    interfaces.RegisterObserver(observer, SettingsInstanceId(SETTINGS_CURRENT), path,
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kPriorityFeatureSync);
}

}  // namespace

ImageOverlayHandler::~ImageOverlayHandler() = default;

// ---- Population ---------------------------------------------------------------------------------

void ImageOverlayHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  interfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), Path({kWildcard, kDatabase}),
                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kPriorityFeatureSync);
}

// Only the address is kept, and it is used later, when the database changes, so the interfaces
// must outlive those notifications.
void ImageOverlayHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  m_pIntegratorInterfaces = &integrator;
}

void ImageOverlayHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  // The arguments repeat those of the registration for the defaults, priority included, and the
  // two calls have to be kept alike.
  interfaces.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), Path({kWildcard, kDatabase}),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kPriorityFeatureSync);
  RegisterOnCurrentSettings(interfaces, *this);
}

// Until this has run, changes of the current settings are skipped in ProcessNotification, as the
// handler has nothing to read or write them through.
void ImageOverlayHandler::UpdateCurrentSettings(FeatureServices& services) { m_pServices = &services; }

// ---- Notifications ------------------------------------------------------------------------------

void ImageOverlayHandler::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (!change) continue;
    SettingIdWithContext const& subject = change->GetSettingIdWithContext();
    auto const* path = dynamic_cast<FeatureIdWithContext const*>(&subject);
    // The job level and subjects that are not feature paths get 0, which matches neither of the
    // names tested below.
    LONG feature = path && !path->IsFeatJob() ? path->GetFeatureId().GetFeatureEnum() : 0;
    SettingsEnum instance = change->GetSettingsInstanceId().GetSettingsEnum();
    // Handled ahead of the check for m_pServices, because filling the supported names needs only
    // the integrator interfaces.
    if (instance == SETTINGS_DEFAULT) {
      if (feature == kDatabase) setImageOverlayCapabilities();
      continue;
    }
    if (instance != SETTINGS_CURRENT || !m_pServices) continue;
    if (feature == kPickedName) {
      processOverlaySelection(getContext(subject));
    } else if (feature == kSaveName) {
      // For a save name, getContext takes off just the last feature, so what is passed on is the
      // path of the overlay and not the level above it.
      processOverlayChange(getContext(subject));
    } else if (m_pServices->IsFeatureSupported(Path({kImageOverlay}), true)) {
      // The context that holds the overlay features: the changed path without the tray's or the
      // effective media type's own features.
      FeatureIdWithContext context = getContext(subject);
      // The tray's tail is tried first, and the media type's only if that fails. If neither fits,
      // the context stays the direct parent set above.
      if (path && !StripTail(*path, {kMediaCol, kInputTray}, context))
        StripTail(*path, {kEffectiveCol, kMediaCol, kMediaType}, context);
      clearOverlaySelection(context);
    }
  }
}

FeatureIdWithContext ImageOverlayHandler::getContext(SettingIdWithContext const& path) {
  if (auto const* feature = dynamic_cast<FeatureIdWithContext const*>(&path)) return *feature->GetContext();
  return Path({kJob});
}

// ---- Supported names ----------------------------------------------------------------------------

// Runs once: the first change of the database that finds the source-data interfaces saved. The
// flag is set only once the names were added, so that an earlier change, or a failure on the way,
// leaves the work to the next change.
void ImageOverlayHandler::setImageOverlayCapabilities() {
  if (m_bCapabilitiesSet || !m_pIntegratorInterfaces) return;
  // The names come from the default settings, whereas populateOverlay reads the database through
  // the services.
  ListOfValuesRef database = m_pIntegratorInterfaces->GetDefaultSettings().GetListOfValues(F(kDatabase));
  std::vector<ValueId> names;
  for (std::uint32_t k = 0; k < database.GetNumItems(); ++k)
    names.push_back(database.GetListOfFeatures(k).GetOptionFeature(Path({kImageOverlay, kSaveName})).GetDefaultValue());
  m_pIntegratorInterfaces->GetCapabilitiesIntegrator().SetSupportedValues(Path({kPickedName}), names, true);
  m_bCapabilitiesSet = true;
}

// ---- The pick and the overlay -------------------------------------------------------------------

void ImageOverlayHandler::processOverlaySelection(FeatureIdWithContext context) {
  ValueId name = m_pServices->GetOptionFeature(Below(context, {kPickedName})).GetValue();
  // This also ends the round that clearOverlaySelection starts by setting the name to unspecified.
  // Going on would fill the overlay again and reset the tray or media type that had just been
  // chosen.
  if (name.GetValueEnum() == kUnspecified) return;
  populateOverlay(context, name.GetValueEnum());
  // The overlay prints on whatever paper the printer takes: the job's tray and media type are reset.
  m_pServices->GetOptionFeature(Path({kMediaCol, kInputTray})).SetValue(V(kAutomatic), true, false);
  // An automatic tray and an unspecified media type are exactly what clearOverlaySelection takes
  // as not chosen, so once both are set, their change notifications leave the pick alone. Other
  // values here would make a pick cancel itself.
  m_pServices->GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaType})).SetValue(V(kUnspecified), true, false);
}

void ImageOverlayHandler::populateOverlay(FeatureIdWithContext context, DataModelIds::tagValueEnum name) {
  FeatureIdWithContext overlay = Below(context, {kImageOverlay});
  m_pServices->GetListOfFeatures(overlay).SetIsSpecified(true);
  // This write can come back as a save name change. processOverlayChange then finds the picked
  // name already equal and writes nothing.
  m_pServices->GetOptionFeature(Below(overlay, {kSaveName})).SetValue(ValueId(name), true, false);
  m_pServices->GetOptionFeature(Below(overlay, {kMergeMethod})).SetValue(V(kBlend), true, false);
  ListOfValuesRef database = m_pServices->GetListOfValues(Path({kDatabase}));
  for (std::uint32_t k = 0; k < database.GetNumItems(); ++k) {
    ListOfFeaturesRef entry = database.GetListOfFeatures(k);
    // Entries are matched by the enum of their save name, and the first match supplies the save
    // type and ends the search. Without a match the save type is not written.
    if (entry.GetOptionFeature(Path({kImageOverlay, kSaveName})).GetValue().GetValueEnum() != name) continue;
    ValueId type = entry.GetOptionFeature(Path({kImageOverlay, kSaveType})).GetValue();
    m_pServices->GetOptionFeature(Below(overlay, {kSaveType})).SetValue(type, true, false);
    return;
  }
}

void ImageOverlayHandler::processOverlayChange(FeatureIdWithContext overlay) {
  ValueId name = m_pServices->GetOptionFeature(Below(overlay, {kSaveName})).GetValue();
  // One level above the overlay, where the picked name sits beside it: a save name changed at
  // 2/446/448 arrives as 2/446, and the name to update is 2/452.
  FeatureIdWithContext context = *overlay.GetContext();
  OptionFeatureRef picked = m_pServices->GetOptionFeature(Below(context, {kPickedName}));
  // Writing only on a difference keeps the two names from setting each other in turn.
  if (picked.GetValue().GetValueEnum() != name.GetValueEnum()) picked.SetValue(name, true, false);
}

// Called for a change of either the tray or the media type, so both are read again: one still at
// its reset value must not hide that the other was chosen.
void ImageOverlayHandler::clearOverlaySelection(FeatureIdWithContext context) {
  FeatureIdWithContext tray =
      LastFeature(context) == kInputTray ? context : Below(context, {kMediaCol, kInputTray});
  // A context that already ends in kEffectiveCol is extended by the remaining features only,
  // giving 477/210/175 and not 477/477/210/175. The tray above is treated in the same way.
  FeatureIdWithContext mediaType = LastFeature(context) == kEffectiveCol ? Below(context, {kMediaCol, kMediaType})
                                                                         : Below(context, {kEffectiveCol, kMediaCol, kMediaType});
  bool trayChosen = m_pServices->GetOptionFeature(tray).GetValue().GetValueEnum() != kAutomatic;
  bool typeChosen = m_pServices->GetOptionFeature(mediaType).GetValue().GetValueEnum() != kUnspecified;
  // Reached after the resets made by a pick too; with both values back at their defaults, the pick
  // stays.
  if (!trayChosen && !typeChosen) return;
  m_pServices->GetOptionFeature(Below(context, {kPickedName})).SetValue(V(kUnspecified), true, false);
  // Only the overlay's specified mark is taken back; its save name, save type and merge method are
  // not written here.
  m_pServices->GetListOfFeatures(Below(context, {kImageOverlay})).SetIsSpecified(false);
}

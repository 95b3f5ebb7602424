// Covers: the two directions of the cover option's synchronisation, the removal of covers and
// their paper size.
#include "Covers.h"

#include "CoverSummaryItem.h"
#include "FeatureChangeNotification.h"
#include "FeatureServices.h"
#include "MassSetScope.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "SetOfSettingIds.h"
#include "Settings.h"
#include "SpecialPageFeatures.h"
#include "SpecialPagesSummaryItemList.h"
#include "ValueId.h"

using namespace special_pages;

namespace {

/// A one-feature path. (The thread's constant paths hold no run-time-only feature such as the
/// cover option: those come back as the job.)
FeatureIdWithContext Constant(LONG feature) { return PathOf(feature); }

/// The path of every change below a cover collection.
FeatureIdWithContext BelowCover(LONG cover) { return Below(PathOf(cover), {kWildcard}); }

// With `belowCover` set, the observer listens to the wildcard path under the feature; without it,
// to the feature itself.
struct Registration {
  LONG feature;
  bool belowCover;
};
// The option is watched itself, but a cover is watched through the settings below it, since a
// change to a cover shows up there.
constexpr Registration kValueRegistrations[] = {{kCoverOptions, false}, {kCoverFront, true}, {kCoverBack, true}};
constexpr LONG kSupportRegistrations[] = {kCoverFront, kCoverBack, kCoverOptions};

// Registering and unregistering both build their paths here, so the two always name the same ones.
FeatureIdWithContext RegisteredPath(Registration const& registration) {
  return registration.belowCover ? BelowCover(registration.feature) : PathOf(registration.feature);
}

/// The option's value when it is specified; no value (0) otherwise.
LONG CoverOption(Settings const& settings, bool evenUnspecified) {
  ValueId value = Value(kUnspecifiedValue);
  int const state = settings.GetOptionValue(Constant(kCoverOptions), value);
  if (state == Settings::SETTING_NOT_FOUND) return 0;
  // With `evenUnspecified` a value that is present but not marked as specified is returned too.
  // The synchronisation passes false and acts on specified values only; IsAFrontCover and
  // IsABackCover pass true.
  if (state != Settings::SETTING_SPECIFIED && !evenUnspecified) return 0;
  return value.GetValueEnum();
}

}  // namespace

// The initial copies are made from the two live items, so those must be declared before them in
// the class: members are initialised in order of declaration.
Covers::Covers(FeatureServices& featureServices, Settings& settings)
    : m_featureServices(featureServices),
      m_settings(settings),
      m_frontCover(settings, PathOf(kCoverFront), CoverItem::WCE_FRONT_COVER),
      m_backCover(settings, PathOf(kCoverBack), CoverItem::WCE_BACK_COVER),
      m_initialFrontCover(m_frontCover),
      m_initialBackCover(m_backCover) {
  // The support flags are filled before any registration, so a notification finds them set.
  ReadSupport();
  RegisterForFeatureSupportChangeNotifications();
  RegisterForChangeNotifications();
}

// m_registered is left out and starts as false. Copying it as true would make
// RegisterForChangeNotifications return at once, and the new object would get no value changes.
Covers::Covers(Covers const& other)
    : IObserver(other),
      m_featureServices(other.m_featureServices),
      m_settings(other.m_settings),
      m_coverOptionsSupported(other.m_coverOptionsSupported),
      m_frontCoverSupported(other.m_frontCoverSupported),
      m_backCoverSupported(other.m_backCoverSupported),
      m_optionsChangePending(other.m_optionsChangePending),
      m_frontCover(other.m_frontCover),
      m_backCover(other.m_backCover),
      m_initialFrontCover(other.m_initialFrontCover),
      m_initialBackCover(other.m_initialBackCover) {
  RegisterForFeatureSupportChangeNotifications();
  RegisterForChangeNotifications();
}

Covers::~Covers() = default;

// The target stays bound to its own services and settings, which are references, and keeps its own
// registration state. Only what describes the covers is taken over.
Covers& Covers::operator=(Covers const& other) {
  if (this == &other) return *this;
  m_coverOptionsSupported = other.m_coverOptionsSupported;
  m_frontCoverSupported = other.m_frontCoverSupported;
  m_backCoverSupported = other.m_backCoverSupported;
  m_optionsChangePending = other.m_optionsChangePending;
  m_frontCover = other.m_frontCover;
  m_backCover = other.m_backCover;
  m_initialFrontCover = other.m_initialFrontCover;
  m_initialBackCover = other.m_initialBackCover;
  return *this;
}

void Covers::ReadSupport() {
  m_coverOptionsSupported = m_featureServices.IsFeatureSupported(Constant(kCoverOptions), true);
  m_frontCoverSupported = m_featureServices.IsFeatureSupported(Constant(kCoverFront), true);
  m_backCoverSupported = m_featureServices.IsFeatureSupported(Constant(kCoverBack), true);
}

void Covers::RegisterForChangeNotifications() {
  // The flag makes a second call do nothing, so the same paths are not registered twice.
  if (m_registered) return;
  for (Registration const& registration : kValueRegistrations)
    m_featureServices.RegisterObserver(*this, m_settings.GetSettingsInstanceId(), RegisteredPath(registration),
                                       FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                       DataModelIds::OBSERVER_PRIORITY_PRIVILEGED);
  m_registered = true;
}

// Ends the value registrations only. The support registrations stay, so the support flags still
// follow changes while the covers and the option are no longer synchronised by notifications.
void Covers::UnregisterForChangeNotifications() {
  if (!m_registered) return;
  for (Registration const& registration : kValueRegistrations)
    m_featureServices.UnregisterObserver(*this, m_settings.GetSettingsInstanceId(), RegisteredPath(registration),
                                         FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                         DataModelIds::OBSERVER_PRIORITY_PRIVILEGED);
  m_registered = false;
}

// Support changes are registered under the capabilities instance, not under this settings tree.
// ProcessNotification uses that difference to tell them from value changes.
void Covers::RegisterForFeatureSupportChangeNotifications() {
  for (LONG feature : kSupportRegistrations)
    m_featureServices.RegisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES), PathOf(feature),
                                       FeatureChangeId(DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED),
                                       DataModelIds::OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

// Works in two passes: the loop only notes what changed, then the code after it acts once. A
// bundle with ten changes below the front cover therefore leads to one update of the option, not
// ten.
void Covers::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (bundle == nullptr) return;
  bool optionsChanged = false, frontChanged = false, backChanged = false;
  bool optionsSupportChanged = false, frontSupportChanged = false, backSupportChanged = false;
  FeatureIdWithContext const frontPath = BelowCover(kCoverFront);
  FeatureIdWithContext const backPath = BelowCover(kCoverBack);
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (change == nullptr) continue;
    // The path the observer registered for: a change below a cover arrives under its wildcard.
    SettingIdWithContext const* registered = change->GetOriginallyRegisteredSetting();
    SettingIdWithContext const& path = registered != nullptr ? *registered : change->GetSettingIdWithContext();
    // A change from a settings instance that is neither this tree nor the capabilities sets no
    // flag and is ignored.
    if (change->GetSettingsInstanceId() == m_settings.GetSettingsInstanceId()) {
      if (path.IsEqual(Constant(kCoverOptions))) optionsChanged = true;
      else if (path.IsEqual(frontPath)) frontChanged = true;
      else if (path.IsEqual(backPath)) backChanged = true;
    } else if (change->GetSettingsInstanceId().GetSettingsEnum() == DataModelIds::SETTINGS_CAPABILITIES) {
      if (path.IsEqual(Constant(kCoverOptions))) optionsSupportChanged = true;
      else if (path.IsEqual(Constant(kCoverFront))) frontSupportChanged = true;
      else if (path.IsEqual(Constant(kCoverBack))) backSupportChanged = true;
    }
  }
  bool reread = false;
  if (optionsSupportChanged) m_coverOptionsSupported = m_featureServices.IsFeatureSupported(Constant(kCoverOptions), true);
  if (frontSupportChanged) m_frontCoverSupported = m_featureServices.IsFeatureSupported(Constant(kCoverFront), true);
  if (backSupportChanged) m_backCoverSupported = m_featureServices.IsFeatureSupported(Constant(kCoverBack), true);
  reread = optionsSupportChanged || frontSupportChanged || backSupportChanged;
  // Catches up on an option change that came while a feature was unsupported. For example, the
  // option changes while the back cover is unsupported and is only marked as pending; when the
  // back cover becomes supported, the change is applied here.
  if (reread && AllSupported() && m_optionsChangePending) optionsChanged = true;
  // The option wins when it and a cover change in the same bundle: the covers are then set from
  // the option, and the option is not worked out from the covers.
  if (optionsChanged) {
    // Set before the support test, so the change stays pending if it cannot be applied yet.
    // ApplyCoverOption clears it.
    m_optionsChangePending = true;
    if (AllSupported()) ApplyCoverOption();
  } else if (frontChanged || backChanged) {
    // A later change to a cover replaces an option change that is still waiting. Otherwise the old
    // option would overwrite the covers once support arrives.
    m_optionsChangePending = false;
    if (AllSupported()) ApplyCoverCollections(frontChanged, backChanged);
  }
}

void Covers::ApplyCoverOption() {
  bool front = false, back = false;
  // An option that is not specified, or a value without a case, leaves both flags false, so both
  // collections end up marked unspecified.
  switch (CoverOption(m_settings, false)) {
    case kCoverFrontOnly: front = true; break;
    case kCoverBackOnly: back = true; break;
    case kCoverBothDifferent: front = back = true; break;
    case kCoverBothSame: {
      front = back = true;
      FeatureIdWithContext const& frontPath = Constant(kCoverFront);
      FeatureIdWithContext const& backPath = Constant(kCoverBack);
      // Equal covers need no copy, which spares a write to the settings.
      if (m_settings.AreSettingValuesEqual(frontPath, backPath, {})) break;
      // The front cover is the source unless only the back is specified. With front unspecified
      // and back specified, the back is copied to the front; with both or neither specified, the
      // front is copied to the back. This must run before the SetIsSpecified calls below, which
      // would mark both and make the front win every time.
      if (m_settings.IsSettingSpecified(frontPath) || !m_settings.IsSettingSpecified(backPath)) {
        m_settings.CopySettingValue(frontPath, backPath);
      } else {
        m_settings.CopySettingValue(backPath, frontPath);
      }
      break;
    }
    default: break;
  }
  m_settings.SetIsSpecified(Constant(kCoverFront), front);
  m_settings.SetIsSpecified(Constant(kCoverBack), back);
  m_optionsChangePending = false;
}

void Covers::ApplyCoverCollections(bool frontChanged, bool backChanged) {
  // Constant returns by value; binding the result to a const reference keeps the path alive to the
  // end of the method.
  FeatureIdWithContext const& frontPath = Constant(kCoverFront);
  FeatureIdWithContext const& backPath = Constant(kCoverBack);
  bool const front = m_settings.IsSettingSpecified(frontPath);
  bool const back = m_settings.IsSettingSpecified(backPath);
  LONG const current = CoverOption(m_settings, false);
  LONG value = kCoverNone;
  if (front && back) {
    bool const equal = m_settings.AreSettingValuesEqual(frontPath, backPath, {});
    // Two specified covers become `kCoverBothSame` only if the option already says so. Equal
    // contents alone do not turn different covers into the same cover.
    if (current != kCoverBothSame) {
      value = kCoverBothDifferent;
    } else {
      value = kCoverBothSame;
      // While the option asks for the same cover twice, an edit to one side is carried to the
      // other. The side that changed is the source, so an edit to the back is not overwritten by
      // the old front.
      if (!equal && backChanged && !frontChanged) m_settings.CopySettingValue(backPath, frontPath);
      if (!equal && frontChanged && !backChanged) m_settings.CopySettingValue(frontPath, backPath);
    }
  } else if (front) {
    value = kCoverFrontOnly;
  } else if (back) {
    value = kCoverBackOnly;
  }
  StoreCoverOption(value);
}

void Covers::StoreCoverOption(LONG value) { m_settings.SetOptionValue(Constant(kCoverOptions), Value(value), true); }

// Needs support for both covers, even though only the front is asked about. Without the cache it
// also refreshes the stored flags, which later calls with `useCachedSupport` then use.
bool Covers::IsAFrontCover(bool useCachedSupport) {
  if (!useCachedSupport) {
    m_frontCoverSupported = m_featureServices.IsFeatureSupported(Constant(kCoverFront), true);
    m_backCoverSupported = m_featureServices.IsFeatureSupported(Constant(kCoverBack), true);
  }
  if (!m_frontCoverSupported || !m_backCoverSupported) return false;
  LONG const option = CoverOption(m_settings, true);
  return option == kCoverFrontOnly || option == kCoverBothSame || option == kCoverBothDifferent;
}

bool Covers::IsABackCover(bool useCachedSupport) {
  if (!useCachedSupport) {
    m_frontCoverSupported = m_featureServices.IsFeatureSupported(Constant(kCoverFront), true);
    m_backCoverSupported = m_featureServices.IsFeatureSupported(Constant(kCoverBack), true);
  }
  if (!m_frontCoverSupported || !m_backCoverSupported) return false;
  // The value counts even when it is not marked as specified. `kCoverBackOnly` gives true here and
  // false in IsAFrontCover; either of the two values for both covers gives true in both.
  LONG const option = CoverOption(m_settings, true);
  return option == kCoverBackOnly || option == kCoverBothSame || option == kCoverBothDifferent;
}

// An item that is not a cover is ignored.
void Covers::DeleteItem(SpecialPageItem const& item) {
  auto const* cover = dynamic_cast<CoverItem const*>(&item);
  if (cover == nullptr) return;
  if (cover->GetWhichCover() == CoverItem::WCE_FRONT_COVER) {
    RemoveCoverAndSetToDefaults(Constant(kCoverFront));
    // Whether the other cover remains is judged by the option, not by the mark on its collection.
    // Deleting the front under `kCoverBothDifferent` leaves `kCoverBackOnly`; deleting it under
    // `kCoverFrontOnly` leaves `kCoverNone`.
    if (IsABackCover(true)) {
      StoreCoverOption(kCoverBackOnly);
      m_frontCover = m_initialFrontCover;
    } else {
      StoreCoverOption(kCoverNone);
    }
    return;
  }
  RemoveCoverAndSetToDefaults(Constant(kCoverBack));
  // The mirror case: the back cover is gone, and the option decides whether a front cover is left.
  if (IsAFrontCover(true)) {
    StoreCoverOption(kCoverFrontOnly);
    m_backCover = m_initialBackCover;
  } else {
    StoreCoverOption(kCoverNone);
  }
}

bool Covers::DeleteItems(std::vector<CoverSummaryItem const*> const& lines) {
  // Null entries are skipped, and the result is true even for an empty list. Lines are handled one
  // by one, each seeing the option left by the one before: deleting front and then back under
  // `kCoverBothDifferent` goes through `kCoverBackOnly` to `kCoverNone`.
  for (CoverSummaryItem const* line : lines)
    if (line != nullptr) DeleteItem(line->GetCoverItem());
  return true;
}

void Covers::DeleteAllItems() {
  *this = Covers(m_featureServices, m_settings);
  RemoveCoverAndSetToDefaults(Constant(kCoverFront));
  RemoveCoverAndSetToDefaults(Constant(kCoverBack));
  // Stored directly, without asking which cover remains as DeleteItem does, since both have just
  // been removed.
  StoreCoverOption(kCoverNone);
}

void Covers::RemoveCoverAndSetToDefaults(FeatureIdWithContext const& path) {
  // The scope lasts to the end of the method, so it spans both the reset and the change of the
  // mark.
  MassSetScope mass(m_featureServices);
  SetOfSettingIds paths;
  paths.InsertSetting(path);
  m_featureServices.SetToDefaultValues(paths, DataModelIds::FPE_DRIVER_DEFAULTS_FEATURES,
                                       DataModelIds::IOECONTEXT_EXCLUSIVE, DataModelIds::IOEFE_INCLUSIVE);
  // Comes after the reset, so the collection ends up unspecified whatever mark the defaults gave
  // it.
  m_settings.SetIsSpecified(path, false);
}

void Covers::EnsurePaperSizeIsSpecified(Dimension const& width, Dimension const& height, bool onlyBlankCovers) {
  // Support is read once here, so the two queries below can use the cached flags. If either cover
  // is unsupported, neither gets a paper size.
  m_frontCoverSupported = m_featureServices.IsFeatureSupported(Constant(kCoverFront), true);
  m_backCoverSupported = m_featureServices.IsFeatureSupported(Constant(kCoverBack), true);
  if (!m_frontCoverSupported || !m_backCoverSupported) return;
  // The blank test counts only with `onlyBlankCovers`. A front cover with a printed type is then
  // skipped, but gets the size when the flag is false.
  if (IsAFrontCover(true) && (!onlyBlankCovers || m_frontCover.IsCoverBlank()))
    m_frontCover.EnsurePaperSizeIsSpecified(width, height);
  if (IsABackCover(true) && (!onlyBlankCovers || m_backCover.IsCoverBlank()))
    m_backCover.EnsurePaperSizeIsSpecified(width, height);
}

void Covers::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) {
  // Goes by the mark on the collection, not by the option. The line keeps a reference to this
  // object's own item, so the list must not be used after this object is gone.
  if (m_settings.IsSettingSpecified(Constant(kCoverFront)))
    list.AddSummaryItem(std::make_unique<CoverSummaryItem>(m_frontCover));
  if (m_settings.IsSettingSpecified(Constant(kCoverBack)))
    list.AddSummaryItem(std::make_unique<CoverSummaryItem>(m_backCover));
}

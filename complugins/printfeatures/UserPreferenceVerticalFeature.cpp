// UserPreferenceVerticalFeature: the user's preferences in the data model (capabilities, defaults
// and current settings), their storage on OK and Apply, and the remembered passcodes it feeds in.
#include "UserPreferenceVerticalFeature.h"

#include <initializer_list>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "BooleanFeatureRef.h"
#include "BytesFeatureRef.h"
#include "DataEncrypter.h"
#include "EventNotification.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OperatingSystem.h"
#include "OptionFeatureRef.h"
#include "SavedStateSecrets.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TalmoException.h"
#include "User.h"
#include "ValueId.h"

namespace {

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

// Loads the user's driver preferences from the registry, offers them as features of the data
// model, copies them into the current settings and stores them again on the OK and Apply events.
// IntegrateSourceData declares the features and their defaults; UpdateCurrentSettings then
// overlays the remembered values and keeps the FeatureServices pointer, which the observer and
// saving methods depend on. Change notifications arrive at ProcessNotification and end in
// OnFeatureChanged, which puts remembered passcodes and names back.
// ApplyPreferencesToAttributeBytes takes a separate path: it edits a DEVMODE's attribute list
// directly and needs no FeatureServices.
constexpr WCHAR kSubKey[] = u"UserPreferenceVerticalFeature";

// Features.
constexpr LONG kPsPassThrough = 50, kJobName = 78, kSenderName = 82, kRecipientName = 83, kMedia = 162,
               kJobSaveDisposition = 202, kSaveInfo = 203, kMediaCol = 210, kUnits = 237, kMediaSizeUnits = 238,
               kControllerFamily = 285, kDocNameAsJobName = 438, kLoginAsSender = 439, kLoginAsRecipient = 440,
               kLoginName = 441, kDocName = 442, kRecipientPreference = 471, kSenderPreference = 472,
               kJobNamePreference = 473, kRefreshRate = 571, kActiveNamedPaperList = 575, kFirstColumn = 580,
               kLastColumn = 590, kNamedPaperListPreference = 591, kJobPassword = 638, kSavePassword = 640;
// Values.
constexpr int kUnitsSystemDefault = 7490, kMillimetres = 7491, kInches = 7492, kPassThroughDisabled = 8120,
              kPassThroughEnabled = 8121, kPrinterPapers = 8710, kUserPapers = 8711, kUnspecified = 5001;
// The one controller family for which the constructors enable the job, sender and recipient name
// preferences.
constexpr int kMorvane = 8432;
// Used when the registry has no value or cannot be read, and as the data model default; it lies
// within the range 1 to 1200 that IntegrateSourceData sets.
constexpr int kDefaultRefreshRate = 5;
// The sum of all eleven bits in kColumnBits (0x7FF), so a user without a stored value sees every
// column.
constexpr long kAllColumns = 2047;
// Observer priorities and events.
constexpr unsigned int kFeaturePriority = 26017, kEventPriority = 26022;
constexpr LONG kEventOk = 21002, kEventApply = 21004;

// The named-paper column of each feature 580 to 590 in "NamedPaperColumns".
constexpr long kColumnBits[] = {0x1, 0x4, 0x2, 0x10, 0x8, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400};

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(int value) { return ValueId(static_cast<tagValueEnum>(value)); }

FeatureIdWithContext Top(LONG feature) { return FeatureIdWithContext(F(feature)); }

// Paper sizes have a unit of their own, 238 inside 210, stored as "PaperUnit" apart from the
// general unit 237.
FeatureIdWithContext PaperUnitPath() {
  FeatureIdWithContext path(F(kMediaCol));
  path.PushFeature(F(kMediaSizeUnits));
  return path;
}

// 640 in the first item of 203 in 202.
FeatureIdWithContext SavePasswordPath() {
  FeatureIdWithContext path(F(kJobSaveDisposition));
  path.PushFeature(F(kSaveInfo), ListOfValuesItemId(0));
  path.PushFeature(F(kSavePassword));
  return path;
}

// Names the list 203 itself, without an item, so observers hear of a change to the list as well as
// to the 640 inside its first item.
FeatureIdWithContext SaveInfoPath() {
  FeatureIdWithContext path(F(kJobSaveDisposition));
  path.PushFeature(F(kSaveInfo));
  return path;
}

std::vector<FeatureId> Features(std::initializer_list<LONG> numbers) {
  std::vector<FeatureId> features;
  for (LONG number : numbers) features.push_back(F(number));
  return features;
}

// Runs one past the last column on purpose: 580 to 590 are the Boolean columns and 591 is the
// named-paper list choice, twelve features in all. Loops that read or write the columns as
// Booleans must stop at 590, because 591 is an option feature.
std::vector<FeatureId> Columns() {
  std::vector<FeatureId> features;
  for (LONG feature = kFirstColumn; feature <= kLastColumn + 1; ++feature) features.push_back(F(feature));
  return features;
}

// Reading and storing both go through this one user, so a value saved on OK is found again by the
// next ReadPreferences.
User PreferencesUser() { return User(u"PrinterDriver"); }

// The leaf feature of a notification's setting, or 0.
LONG ChangedFeature(FeatureChangeNotification const& change) {
  // Only the last feature of the path counts: a change of 640 inside 202 and 203 yields 640, the
  // number OnFeatureChanged compares with. The 0 for other setting ids matches none of its
  // branches.
  auto const* path = dynamic_cast<FeatureIdWithContext const*>(&change.GetSettingIdWithContext());
  return path ? static_cast<LONG>(path->GetFeatureId().GetFeatureEnum()) : 0;
}

}  // namespace

// Each row of m_names ties together the name feature, the feature that says to use the login or
// document name instead, the feature that switches the preference on, and the two registry values
// that hold mode and text. Whether name preferences are enabled is settled here; a later change of
// 285 updates only m_controllerFamily.
UserPreferenceVerticalFeature::UserPreferenceVerticalFeature(int controllerFamily)
    : m_controllerFamily(controllerFamily),
      m_names{{kJobName, kDocNameAsJobName, kJobNamePreference, u"JobNameFlag", u"JobName"},
              {kSenderName, kLoginAsSender, kSenderPreference, u"SenderNameFlag", u"SenderName"},
              {kRecipientName, kLoginAsRecipient, kRecipientPreference, u"RecipientNameFlag", u"RecipientName"}},
      m_documentNamePlaceholder(u"<Name of document>"),
      m_namePreferencesEnabled(controllerFamily == kMorvane) {
  ReadPreferences();
  m_userName = User::GetUserNameW();
}

// The job ticket variant calls no ReadPreferences. With m_readsRegistry false, ReadNamePreferences
// returns at once and an OK or Apply event stores nothing; with m_wantsUiEvents false,
// UpdateCurrentSettings does not even register for those events. The provider argument is not
// used.
UserPreferenceVerticalFeature::UserPreferenceVerticalFeature(int controllerFamily, DataSourceProvider*,
                                                             CXString const& documentName)
    : m_controllerFamily(controllerFamily),
      m_names{{kJobName, kDocNameAsJobName, kJobNamePreference, u"JobNameFlag", u"JobName"},
              {kSenderName, kLoginAsSender, kSenderPreference, u"SenderNameFlag", u"SenderName"},
              {kRecipientName, kLoginAsRecipient, kRecipientPreference, u"RecipientNameFlag", u"RecipientName"}},
      m_documentNamePlaceholder(documentName),
      m_jobTicketMode(true),
      m_wantsUiEvents(false),
      m_namePreferencesEnabled(controllerFamily == kMorvane),
      m_readsRegistry(false) {}

UserPreferenceVerticalFeature::~UserPreferenceVerticalFeature() = default;

void UserPreferenceVerticalFeature::ReadPreferences() {
  // One failure anywhere in the block puts all six option, rate and paper values back to their
  // defaults, including those already read, so the object never mixes half a registry read with
  // defaults.
  try {
    User user = PreferencesUser();
    m_unit = static_cast<int>(user.GetUserDataLongFromRegistry(kSubKey, u"Unit", kUnitsSystemDefault, true));
    m_paperUnit = static_cast<int>(user.GetUserDataLongFromRegistry(kSubKey, u"PaperUnit", kUnitsSystemDefault, true));
    m_psPassThrough =
        static_cast<int>(user.GetUserDataLongFromRegistry(kSubKey, u"PSPassThrough", kPassThroughEnabled, true));
    m_refreshRate =
        static_cast<int>(user.GetUserDataLongFromRegistry(kSubKey, u"RefreshRate", kDefaultRefreshRate, true));
    ReadNamePreferences();
    m_namedPaperColumns = user.GetUserDataLongFromRegistry(kSubKey, u"NamedPaperColumns", kAllColumns, true);
    m_namedPaperList = static_cast<int>(user.GetUserDataLongFromRegistry(kSubKey, u"NamedPaperList", kPrinterPapers, true));
  } catch (TalmoException const&) {
    m_unit = m_paperUnit = kUnitsSystemDefault;
    m_psPassThrough = kPassThroughEnabled;
    m_refreshRate = kDefaultRefreshRate;
    m_namedPaperColumns = kAllColumns;
    m_namedPaperList = kPrinterPapers;
  }
}

// The stored mode has three values: 0 means the preference is off, 1 means the login or document
// name is used, and 2 means the user's own text is used. A missing flag reads as 0 and a missing
// text as empty.
void UserPreferenceVerticalFeature::ReadNamePreferences() {
  if (!m_readsRegistry) return;
  User user = PreferencesUser();
  for (NamePreference& name : m_names) {
    name.mode = static_cast<int>(user.GetUserDataLongFromRegistry(kSubKey, name.flagValue, 0, true));
    name.name = user.GetUserDataStringFromRegistry(kSubKey, name.nameValue, CXString(), true);
  }
}

// ---- Passcodes ------------------------------------------------------------------------------

PasscodeManager& UserPreferenceVerticalFeature::StoreFor(PasscodeSource const& source) {
  // The first source creates the manager, and later calls reuse it whatever source they pass.
  // UpdateCurrentSettings drops it so that the next one is built from the current services.
  if (!m_pPasscodes) m_pPasscodes = std::make_unique<PasscodeManager>(source);
  return *m_pPasscodes;
}

CXString UserPreferenceVerticalFeature::GetSecurePrintPasscode(PasscodeSource const& source) {
  m_securePrintPasscode = StoreFor(source).GetSecurePrintPasscode(m_controllerFamily);
  return m_securePrintPasscode;
}

CXString UserPreferenceVerticalFeature::GetSavedJobPasscode(PasscodeSource const& source) {
  m_savedJobPasscode = StoreFor(source).GetSavedJobPasscode(m_controllerFamily);
  return m_savedJobPasscode;
}

std::uint64_t UserPreferenceVerticalFeature::GetPasscodeTime(PasscodeSource const& source) {
  return StoreFor(source).GetPasscodeTime();
}

void UserPreferenceVerticalFeature::SaveSecurePrintPasscode(CXString const& passcode, PasscodeSource const& source) {
  // The manager is created before the test for an empty passcode, so even a call that stores
  // nothing leaves one behind. An empty passcode does not overwrite the one already remembered.
  PasscodeManager& store = StoreFor(source);
  if (passcode.IsEmpty()) return;
  try {
    // The text is encrypted before StorePasscode sees it. If encryption throws, the store call is
    // never reached.
    store.StorePasscode(CXString(), DataEncrypter::EncryptString(passcode), 0, kJobPassword, true);
  } catch (TalmoException const&) {
    // Sealing refused: nothing is remembered rather than the passcode in the clear.
  }
}

// Returns null when there is neither a manager nor a services pointer. The callers here use the
// result without a test, so they may run only after UpdateCurrentSettings has set m_pServices.
PasscodeManager* UserPreferenceVerticalFeature::GetPasscodeManager() {
  if (!m_pPasscodes && m_pServices) m_pPasscodes = std::make_unique<PasscodeManager>(*m_pServices);
  return m_pPasscodes.get();
}

// The passcode features hold bytes, not text, so the passcode is converted to single-byte
// characters first. It needs m_pServices to be set.
void UserPreferenceVerticalFeature::SetPasscodeFeature(FeatureIdWithContext const& path, CXString const& passcode) {
  ByteBuffer bytes;
  bytes.appendAscii(passcode);
  m_pServices->GetBytesFeature(path).SetValue(bytes);
}

// Sorts the printer into five modes: 1 takes no passcode, 2 only the secure print one (638), 3
// only the saved job one (640), 4 both under the same rules, 5 both under different rules.
// UpdateCurrentSettings chooses what to load from this number.
void UserPreferenceVerticalFeature::DeterminePasscodeMode() {
  bool const securePrint = m_pServices->IsFeatureSupported(Top(kJobPassword), true);
  bool const savedJob = m_pServices->IsFeatureSupported(SavePasswordPath(), true);
  if (!securePrint) {
    m_passcodeMode = savedJob ? 3 : 1;
    return;
  }
  if (!savedJob) {
    m_passcodeMode = 2;
    return;
  }
  PasscodeSource const source(m_pServices);
  bool applies = false;
  // The two passcodes can share one value only if minimum length, maximum length and permitted
  // characters all agree. For example, 4 to 8 digits for both gives mode 4, while 4 to 8 against 4
  // to 4 gives mode 5, since a passcode of six digits would fit only one of them.
  bool const same = source.GetMinimumLength(kJobPassword, applies) == source.GetMinimumLength(kSavePassword, applies) &&
                    source.GetMaximumLength(kJobPassword, applies) == source.GetMaximumLength(kSavePassword, applies) &&
                    source.GetSupportedCharacters(kJobPassword, applies)
                            .Compare(source.GetSupportedCharacters(kSavePassword, applies)) == 0;
  m_passcodeMode = same ? 4 : 5;
}

// ---- Data source ----------------------------------------------------------------------------

void UserPreferenceVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  FeatureIdWithContext const job;
  std::vector<FeatureId> supported = Features({kUnits, kPsPassThrough, kDocNameAsJobName, kLoginAsSender, kLoginAsRecipient});
  std::vector<FeatureId> const names = Features({kJobNamePreference, kSenderPreference, kRecipientPreference});
  // The three name preference features are added to the supported and required lists, and given
  // defaults below, under the same condition, so that a family without them gets none of the three
  // steps.
  if (m_namePreferencesEnabled) supported.insert(supported.end(), names.begin(), names.end());
  for (FeatureId const& feature : Features({kLoginName, kDocName, kRefreshRate})) supported.push_back(feature);
  for (FeatureId const& feature : Columns()) supported.push_back(feature);
  caps.AddSupportedFeatures(job, supported, true);

  std::vector<FeatureId> required = Features({kUnits});
  for (FeatureId const& feature : Columns()) required.push_back(feature);
  if (m_namePreferencesEnabled) required.insert(required.end(), names.begin(), names.end());
  caps.SetRequiredFeatures(job, required, true);

  caps.SetSupportedValues(Top(kUnits), {V(kMillimetres), V(kInches)}, true);
  caps.SetSupportedValues(Top(kNamedPaperListPreference), {V(kPrinterPapers), V(kUserPapers)}, true);
  caps.SetSupportedValues(Top(kPsPassThrough), {V(kPassThroughDisabled), V(kPassThroughEnabled)}, true);
  caps.SetIntegerRange(Top(kRefreshRate), 1, 1200);

  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  OperatingSystem system;
  // The country decides the default for both the general and the paper unit: millimetres where the
  // metric system is used, inches elsewhere. These defaults stay in force while the stored unit is
  // the system default.
  ValueId const units = V(system.IsMetricCountry() ? kMillimetres : kInches);
  defaults.GetOptionFeature(Top(kUnits)).SetValue(units, true, false);
  defaults.GetOptionFeature(PaperUnitPath()).SetValue(units, true, false);
  defaults.GetOptionFeature(Top(kPsPassThrough)).SetValue(V(kPassThroughEnabled), true, false);
  for (LONG feature : {kDocNameAsJobName, kLoginAsSender, kLoginAsRecipient})
    defaults.GetBooleanFeature(Top(feature)).SetValue(true);
  defaults.GetStringFeature(Top(kLoginName)).SetValue(m_userName);
  if (m_namePreferencesEnabled)
    for (LONG feature : {kJobNamePreference, kSenderPreference, kRecipientPreference})
      defaults.GetBooleanFeature(Top(feature)).SetValue(false);
  // Stops at 590, unlike Columns(), because 591 gets its default as an option on the next line.
  for (LONG feature = kFirstColumn; feature <= kLastColumn; ++feature) defaults.GetBooleanFeature(Top(feature)).SetValue(true);
  defaults.GetOptionFeature(Top(kNamedPaperListPreference)).SetValue(V(kPrinterPapers), true, false);
  defaults.GetIntegerFeature(Top(kRefreshRate)).SetValue(kDefaultRefreshRate);
}

// These four paths are the ones OnFeatureChanged needs for passcodes and the controller family.
// The three name features are registered separately at the end of UpdateCurrentSettings.
void UserPreferenceVerticalFeature::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  SettingsInstanceId const current(DataModelIds::SETTINGS_CURRENT);
  FeatureChangeId const changed(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
  for (FeatureIdWithContext const& path : {Top(kJobPassword), SavePasswordPath(), SaveInfoPath(), Top(kControllerFamily)})
    interfaces.RegisterObserver(*this, current, path, changed, kFeaturePriority);
}

void UserPreferenceVerticalFeature::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  SettingsInstanceId const current(DataModelIds::SETTINGS_CURRENT);
  FeatureChangeId const changed(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
  for (FeatureIdWithContext const& path : {Top(kJobPassword), SavePasswordPath(), SaveInfoPath(), Top(kControllerFamily)})
    interfaces.UnregisterObserver(*this, current, path, changed, kFeaturePriority);
  for (LONG feature : {kJobNamePreference, kSenderPreference, kRecipientPreference})
    interfaces.RegisterObserver(*this, current, Top(feature), changed, kFeaturePriority);
}

void UserPreferenceVerticalFeature::UpdateCurrentSettings(FeatureServices& services) {
  // Must come first: the passcode and name helpers called below reach the data model through this
  // pointer. It is not owned, so the services have to outlive every later notification that uses
  // it.
  m_pServices = &services;
  // The system default and unspecified values are not written, which leaves the unit chosen from
  // the country in place. A stored 7491 or 7492 overrides it.
  if (m_unit != kUnitsSystemDefault && m_unit != kUnspecified)
    services.GetOptionFeature(Top(kUnits)).SetValue(V(m_unit), true, false);
  if (m_paperUnit != kUnitsSystemDefault && m_paperUnit != kUnspecified)
    services.GetOptionFeature(PaperUnitPath()).SetValue(V(m_paperUnit), true, false);
  services.GetOptionFeature(Top(kPsPassThrough)).SetValue(V(m_psPassThrough), true, false);
  services.GetIntegerFeature(Top(kRefreshRate)).SetValue(m_refreshRate);
  if (!m_jobTicketMode) services.GetStringFeature(Top(kDocName)).SetValue(m_documentNamePlaceholder);
  services.GetStringFeature(Top(kLoginName)).SetValue(m_userName);

  // A manager made earlier may come from another source, so it is dropped before any passcode is
  // fetched for these services.
  m_pPasscodes.reset();
  DeterminePasscodeMode();
  // Modes 2, 4 and 5 all have a secure print passcode. In mode 4 that same passcode is also
  // written to 640, and the saved job one is never asked for; in mode 5 the next block loads 640
  // separately.
  if (m_passcodeMode == 2 || m_passcodeMode == 4 || m_passcodeMode == 5) {
    m_securePrintPasscode = GetPasscodeManager()->GetSecurePrintPasscode(m_controllerFamily);
    SetPasscodeFeature(Top(kJobPassword), m_securePrintPasscode);
    if (m_passcodeMode == 4) {
      SetPasscodeFeature(SavePasswordPath(), m_securePrintPasscode);
      m_savedJobPasscode = m_securePrintPasscode;
    }
  }
  if (m_passcodeMode == 3 || m_passcodeMode == 5) {
    m_savedJobPasscode = GetPasscodeManager()->GetSavedJobPasscode(m_controllerFamily);
    SetPasscodeFeature(SavePasswordPath(), m_savedJobPasscode);
  }

  ApplyNamedPaperPreferences();
  if (m_namePreferencesEnabled && !m_jobTicketMode) ApplyNamePreferences();
  if (m_wantsUiEvents)
    for (LONG event : {kEventOk, kEventApply})
      services.RegisterObserver(*this, EventId(static_cast<DataModelIds::EventEnum>(event)), kEventPriority);
  // The name observers are registered after the names have been written, so these registrations do
  // not report the initial values as changes made by the user.
  if (!m_jobTicketMode) {
    SettingsInstanceId const current(DataModelIds::SETTINGS_CURRENT);
    FeatureChangeId const changed(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
    for (LONG feature : {kJobName, kSenderName, kRecipientName})
      services.RegisterObserver(*this, current, Top(feature), changed, kFeaturePriority);
  }
}

void UserPreferenceVerticalFeature::ApplyNamePreferences() {
  FeatureServices& services = *m_pServices;
  for (NamePreference& name : m_names) {
    bool const recipient = name.nameFeature == kRecipientName;
    bool const sender = name.nameFeature == kSenderName;
    // Job and recipient write their stored text in mode 2; the sender's stored name waits for a
    // change of 82 (the name it shows until then is the application's).
    if (name.mode == 1 && !recipient && !sender) services.GetStringFeature(Top(kJobName)).SetValue(name.name);
    // In mode 2 with the stored text "Reception", the recipient 83 becomes "Reception", 440
    // becomes false and 471 true. In mode 0 the recipient gets the login name instead, 440 becomes
    // true and 471 false.
    if (name.mode == 2 && !sender) services.GetStringFeature(Top(name.nameFeature)).SetValue(name.name);
    if (name.mode == 1 && sender) services.GetStringFeature(Top(kSenderName)).SetValue(m_userName);
    if (recipient && name.mode != 2) services.GetStringFeature(Top(kRecipientName)).SetValue(m_userName);
    services.GetBooleanFeature(Top(name.asFeature)).SetValue(name.mode != 2);
    // This flag, not the mode, is what OnNameFeatureChanged tests before it puts a name back, so
    // it has to follow the preference feature written next.
    name.on = name.mode != 0;
    services.GetBooleanFeature(Top(name.preferenceFeature)).SetValue(name.on);
  }
}

void UserPreferenceVerticalFeature::ApplyNamedPaperPreferences() {
  FeatureServices& services = *m_pServices;
  if (!services.IsFeatureSupported(Top(kMedia), true)) return;
  // Bits do not follow feature order, so the table must be used for both loading and saving. A
  // stored value of 0x5 shows 580 (0x1) and 581 (0x4) but hides 582, whose bit is 0x2.
  for (LONG feature = kFirstColumn; feature <= kLastColumn; ++feature)
    services.GetBooleanFeature(Top(feature)).SetValue((m_namedPaperColumns & kColumnBits[feature - kFirstColumn]) != 0);
  services.GetOptionFeature(Top(kNamedPaperListPreference)).SetValue(V(m_namedPaperList), true, false);
  services.GetOptionFeature(Top(kActiveNamedPaperList)).SetValue(V(m_namedPaperList), true, false);
}

// ---- Observer -------------------------------------------------------------------------------

void UserPreferenceVerticalFeature::ProcessNotification(INotification const& notification, unsigned int) {
  // Handles three shapes of notification: an event, a bundle of changes and a single change. Only
  // OK and Apply lead to saving; any other event is ignored.
  if (auto const* event = dynamic_cast<EventNotification const*>(&notification)) {
    LONG const id = static_cast<LONG>(event->GetEventId().GetEventEnum());
    if ((id != kEventOk && id != kEventApply) || !m_pServices || !m_readsRegistry) return;
    User user = PreferencesUser();
    SaveOptionPreference(user, m_unit, u"Unit", Top(kUnits));
    SaveOptionPreference(user, m_paperUnit, u"PaperUnit", PaperUnitPath());
    SaveOptionPreference(user, m_psPassThrough, u"PSPassThrough", Top(kPsPassThrough));
    SaveRefreshRatePreference(user);
    SaveNamedPaperPreferences(user);
    if (m_namePreferencesEnabled) SaveNamePreferences(user);
    return;
  }
  // Lets through only changes to the current settings, so changes to defaults or other instances
  // cannot trigger a passcode or name being written.
  auto take = [this](INotification const& single) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&single);
    if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != DataModelIds::SETTINGS_CURRENT) return;
    OnFeatureChanged(ChangedFeature(*change));
  };
  if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) take(it.GetNext());
  } else {
    take(notification);
  }
}

void UserPreferenceVerticalFeature::OnFeatureChanged(LONG feature) {
  if (!m_pServices) return;
  // An unchanged family ends the call. A new one is only recorded here; it takes effect the next
  // time a passcode is requested, since the later branches do not match 285.
  if (feature == kControllerFamily) {
    int const family = static_cast<int>(m_pServices->GetOptionFeature(Top(kControllerFamily)).GetValue().GetValueEnum());
    if (family == m_controllerFamily) return;
    m_controllerFamily = family;
  }
  // The first change of 638 is answered with the remembered passcode. Once the flag is set, later
  // changes stand, so what the user then types is not overwritten.
  if (feature == kJobPassword && !m_securePrintPasscodeLoaded) {
    m_securePrintPasscode = GetPasscodeManager()->GetSecurePrintPasscode(m_controllerFamily);
    SetPasscodeFeature(Top(kJobPassword), m_securePrintPasscode);
    m_securePrintPasscodeLoaded = true;
  }
  // Either the list 203 or the passcode inside it can change first, so both numbers lead here, and
  // the shared flag makes the remembered value go in only once.
  if ((feature == kSaveInfo || feature == kSavePassword) && !m_savedJobPasscodeLoaded) {
    m_savedJobPasscode = GetPasscodeManager()->GetSavedJobPasscode(m_controllerFamily);
    SetPasscodeFeature(SavePasswordPath(), m_savedJobPasscode);
    m_savedJobPasscodeLoaded = true;
  }
  OnNameFeatureChanged(feature);
}

// A change of a preference feature only updates the on flag. A change of a name while its flag is
// on puts the stored text back: in mode 2 with "Reception" stored, an 83 changed to "Lab" becomes
// "Reception" again, with 440 false and 471 true.
void UserPreferenceVerticalFeature::OnNameFeatureChanged(LONG feature) {
  if (!m_namePreferencesEnabled) return;
  for (NamePreference& name : m_names) {
    if (feature == name.preferenceFeature) {
      bool on = false;
      // When the value cannot be read, the flag keeps its earlier state rather than falling to
      // off.
      if (m_pServices->GetBooleanFeature(Top(feature)).GetValue(on, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) name.on = on;
      return;
    }
    if (feature != name.nameFeature || !name.on) continue;
    // Our own write of the name announces a change of the same value again; it finds the
    // stored name already there and stops.
    CXString current;
    m_pServices->GetStringFeature(Top(feature)).GetValue(current, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    if (current.Compare(name.name) != 0) m_pServices->GetStringFeature(Top(feature)).SetValue(name.name);
    m_pServices->GetBooleanFeature(Top(name.asFeature)).SetValue(name.mode != 2);
    m_pServices->GetBooleanFeature(Top(name.preferenceFeature)).SetValue(true);
    return;
  }
}

// ---- Storing the preferences ----------------------------------------------------------------

void UserPreferenceVerticalFeature::StorePreference(User& user, WCHAR const* valueName, long value) {
  // A failed store is swallowed here so that the remaining preferences of the same OK or Apply are
  // still saved.
  try {
    user.StoreUserDataLongInRegistry(kSubKey, valueName, false, value, true);
  } catch (TalmoException const&) {
  }
}

// Stores a value only when it differs from the remembered member, which it updates through the
// reference. With "Unit" never stored, m_unit is 7490; if the model shows 7491 on OK, 7491 is
// stored, and from then on it takes precedence over the country default.
void UserPreferenceVerticalFeature::SaveOptionPreference(User& user, int& remembered, WCHAR const* valueName,
                                                         FeatureIdWithContext const& path) {
  try {
    if (!m_pServices->IsFeatureSupported(path, true)) return;
    int const current = static_cast<int>(m_pServices->GetOptionFeature(path).GetValue().GetValueEnum());
    if (current == remembered) return;
    remembered = current;
    StorePreference(user, valueName, current);
  } catch (TalmoException const&) {
  }
}

void UserPreferenceVerticalFeature::SaveRefreshRatePreference(User& user) {
  try {
    // Starts from the remembered rate, and a failed read returns before anything is stored.
    int rate = m_refreshRate;
    if (!m_pServices->GetIntegerFeature(Top(kRefreshRate)).GetValue(rate, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) return;
    if (rate == m_refreshRate) return;
    m_refreshRate = rate;
    StorePreference(user, u"RefreshRate", rate);
  } catch (TalmoException const&) {
  }
}

void UserPreferenceVerticalFeature::SaveNamedPaperPreferences(User& user) {
  try {
    if (!m_pServices->IsFeatureSupported(Top(kActiveNamedPaperList), true)) return;
    // The mask is rebuilt from zero, so a column that is unsupported or unreadable counts as
    // hidden. With only 580 and 583 shown, it becomes 0x1 | 0x10 = 0x11. Mask and list choice are
    // stored each time, without comparing them with the old values.
    long columns = 0;
    for (LONG feature = kFirstColumn; feature <= kLastColumn; ++feature) {
      bool shown = false;
      if (m_pServices->GetBooleanFeature(Top(feature)).GetValue(shown, FeatureRef::UFAE_IGNORE_UNSUPPORTED) && shown)
        columns |= kColumnBits[feature - kFirstColumn];
    }
    m_namedPaperColumns = columns;
    StorePreference(user, u"NamedPaperColumns", columns);
    m_namedPaperList = static_cast<int>(m_pServices->GetOptionFeature(Top(kNamedPaperListPreference)).GetValue().GetValueEnum());
    StorePreference(user, u"NamedPaperList", m_namedPaperList);
  } catch (TalmoException const&) {
  }
}

void UserPreferenceVerticalFeature::SaveNamePreferences(User& user) {
  for (NamePreference& name : m_names) {
    // The try block sits inside the loop, so a failure with one name does not keep the others from
    // being saved.
    try {
      // The job name's remembered text and mode are cleared before the support test, those of
      // sender and recipient after it. If a preference feature is unsupported, the job therefore
      // falls to mode 0 in memory while the other two keep their state; the registry is left alone
      // in either case.
      bool const job = name.nameFeature == kJobName;
      if (job) {
        name.name.Empty();
        name.mode = 0;
      }
      if (!m_pServices->IsFeatureSupported(Top(name.preferenceFeature), true)) continue;
      if (!job) {
        name.name.Empty();
        name.mode = 0;
      }
      bool on = false;
      m_pServices->GetBooleanFeature(Top(name.preferenceFeature)).GetValue(on, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      if (on) {
        bool as = false;
        m_pServices->GetBooleanFeature(Top(name.asFeature)).GetValue(as, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
        // With the preference on, a true "as" feature gives mode 1 and leaves the text empty; a
        // false one gives mode 2 and reads the text from the name feature. Both flag and text are
        // stored, so an old text does not survive a switch to mode 1.
        name.mode = as ? 1 : 2;
        if (!as) m_pServices->GetStringFeature(Top(name.nameFeature)).GetValue(name.name, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
        user.StoreUserDataLongInRegistry(kSubKey, name.flagValue, false, name.mode, true);
        user.StoreUserDataStringInRegistry(kSubKey, name.nameValue, false, name.name, true);
      } else {
        // Off is stored as an explicit 0, and the text is deleted so that no old name remains in
        // the registry.
        user.StoreUserDataLongInRegistry(kSubKey, name.flagValue, false, 0, true);
        user.DeleteUserDataInRegistry(kSubKey, name.nameValue, true);
      }
    } catch (TalmoException const&) {
    }
  }
}

// ---- A DEVMODE's attribute list ---------------------------------------------------------------

namespace {

constexpr LONG kJobType = 36;
// The first job type uses the secure print passcode 638; the other three share the saved job
// passcode 640.
constexpr LONG kSecurePrintJob = 7891, kSaveJob = 7895, kPersonalSavedJob = 7898, kSavedPrintJob = 7900;

// The raw records of an indexed list, for a list value.
AttributeBytesRawList RawOf(AttributeBytesIndexedList const& list) {
  ByteBuffer state;
  list.GetAttributeBytesIndexedListState(state);  // "ABIL", then the raw-list state
  return AttributeBytesRawList(ByteBuffer(state.begin() + 4, state.end()));
}

// The passcode's single-byte text as a blob sealed for this user.
std::unique_ptr<AttributeBytesValue> SealedPasscode(CXString const& passcode) {
  ByteBuffer bytes;
  bytes.appendAscii(passcode);
  return SavedStateSecrets::SealValue(AttributeBytesDataBlobValue(bytes));
}

// The kind of list of a list value in `list`, or 0.
unsigned char KindOfList(AttributeBytesIndexedList const& list, AttributeBytesId const& id) {
  AttributeBytesValue const* value = list.GetAttributeBytesValue(id, AttributeBytesValue::ABVTE_LIST, nullptr);
  return value ? value->GetListValue().GetKindOfList() : 0;
}

// Replaces 640 in the first item of 203 in 202 and writes the changed collections back.
void ReplaceSavePassword(AttributeBytesIndexedList& list, AttributeBytesValue const& sealed) {
  // Each level is fetched into a list of its own, so a change to the item reaches the caller's
  // list only by being written outwards: item into 203, 203 into 202, 202 into the list. If a
  // level is missing, or the item has no 640, it returns before the first write and the list stays
  // as it was.
  AttributeBytesFeatureId const disposition(kJobSaveDisposition), info(kSaveInfo), password(kSavePassword);
  AttributeBytesListOfValuesItemId const first(0);
  AttributeBytesIndexedList dispositionList, infoList, item;
  if (!list.GetCollection(disposition, dispositionList) || !dispositionList.GetCollection(info, infoList) ||
      !infoList.GetCollection(first, item) || !item.GetAttributeBytesPtr(password))
    return;
  item.SetAttributeBytes(password, sealed);
  // The kind of list is read from the existing value before that value is replaced, so the rebuilt
  // list keeps its kind.
  infoList.SetAttributeBytes(first, AttributeBytesListValue(KindOfList(infoList, first), RawOf(item)));
  dispositionList.SetAttributeBytes(info, AttributeBytesListValue(KindOfList(dispositionList, info), RawOf(infoList)));
  list.SetAttributeBytes(disposition, AttributeBytesListValue(KindOfList(list, disposition), RawOf(dispositionList)));
}

}  // namespace

// Returns true only if at least one login or document name flag was written. Replacing a passcode
// or a name text alone does not count, and without name preferences the result is false even when
// a passcode was replaced.
bool UserPreferenceVerticalFeature::ApplyPreferencesToAttributeBytes(AttributeBytesIndexedList& list,
                                                                     WorkflowBase* workflow, HANDLE printer) {
  // Names are read again on each call, so preferences stored since construction are picked up.
  ReadNamePreferences();
  PasscodeSource const source(workflow, printer);
  LONG const jobType = list.GetOptionValue(AttributeBytesFeatureId(kJobType), nullptr);
  try {
    if (jobType == kSecurePrintJob) {
      CXString const passcode = GetSecurePrintPasscode(source);
      AttributeBytesFeatureId const id(kJobPassword);
      // Replaces an entry that is already present and never adds one; the name entries below
      // follow the same rule.
      if (list.GetAttributeBytesPtr(id)) list.SetAttributeBytes(id, *SealedPasscode(passcode));
    } else if (jobType == kSaveJob || jobType == kPersonalSavedJob || jobType == kSavedPrintJob) {
      ReplaceSavePassword(list, *SealedPasscode(GetSavedJobPasscode(source)));
    }
  } catch (TalmoException const&) {
    // Sealing refused: the list keeps what it had rather than the passcode in the clear.
  }
  if (!m_namePreferencesEnabled) return false;
  bool written = false;
  // With the job name in mode 2 and both entries present, 78 gets the stored text, 438 becomes
  // false and the method returns true. If 438 is absent, 78 is still written but does not affect
  // the result. Mode 0 leaves both entries as they are.
  for (NamePreference const& name : m_names) {
    if (name.mode == 0) continue;
    AttributeBytesFeatureId const nameId(name.nameFeature), asId(name.asFeature);
    if (list.GetAttributeBytesPtr(nameId)) list.SetAttributeBytes(nameId, AttributeBytesStringValue(name.name));
    if (list.GetAttributeBytesPtr(asId)) {
      list.SetAttributeBytes(asId, AttributeBytesBooleanValue(name.mode == 1));
      written = true;
    }
  }
  return written;
}

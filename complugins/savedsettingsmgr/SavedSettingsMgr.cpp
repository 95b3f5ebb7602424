// SavedSettingsMgr: construction from what is stored per printer and user, the saved-settings
// features declared in the data model, and the data model's events that drive the manager.
#include "SavedSettingsMgr.h"

#include "Application.h"
#include "AttributeBytesListTranslator.h"
#include "CapabilitiesManager.h"
#include "DataCache.h"
#include "DataModelObserverInterfaces.h"
#include "DriverLoadedContext.h"
#include "EventNotification.h"
#include "EventWithFeatureNotification.h"
#include "ExceptionClasses.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IDefaultSettings.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OperatingSystem.h"
#include "OptionFeatureRef.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "ProductData.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "TransactionRef.h"
#include "User.h"
#include "tlmwin/registry.h"

using namespace DataModelIds;

namespace {

constexpr int kInstallationComplete = 32;
constexpr int kWorkflowTraditional = 1;
// With this workflow type the constructor reads neither stored defaults buffer, and
// EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED is passed over.
constexpr int kWorkflowWithoutStoredDefaults = 2;
constexpr tagFeatureEnum kSides = static_cast<tagFeatureEnum>(46);
constexpr tagFeatureEnum kPersonal = static_cast<tagFeatureEnum>(220);
constexpr tagFeatureEnum kApplicationName = static_cast<tagFeatureEnum>(221);
constexpr tagFeatureEnum kApplicationSavedSettingsAllowed = static_cast<tagFeatureEnum>(254);
constexpr tagFeatureEnum kShared = static_cast<tagFeatureEnum>(565);
constexpr tagFeatureEnum kPermissions = static_cast<tagFeatureEnum>(566);
constexpr tagFeatureEnum kJobSheets = static_cast<tagFeatureEnum>(706);
constexpr tagFeatureEnum kSettingsMode = static_cast<tagFeatureEnum>(797);
constexpr tagFeatureEnum kShareCommands = static_cast<tagFeatureEnum>(2232);
constexpr tagValueEnum kDefaultSettings = static_cast<tagValueEnum>(7280);
constexpr tagValueEnum kApplicationSettings = static_cast<tagValueEnum>(7283);
constexpr tagValueEnum kPermissionsFull = static_cast<tagValueEnum>(8705);
constexpr tagValueEnum kPermissionsNone = static_cast<tagValueEnum>(8706);
constexpr tagValueEnum kTwoSidedLongEdge = static_cast<tagValueEnum>(5421);
constexpr tagValueEnum kSheetsNone = static_cast<tagValueEnum>(9585);
// Indexed directly by the defaults context in UpdateCurrentSettings, so the order must follow the
// context enumeration and the last entry must belong to kExplorerApplication.
constexpr tagValueEnum kSettingsModes[] = {static_cast<tagValueEnum>(9775), static_cast<tagValueEnum>(9776),
                                           static_cast<tagValueEnum>(9777), static_cast<tagValueEnum>(9778)};
constexpr ULONGLONG kEcoPresetNameText = 42146;
constexpr WCHAR kAdminDefaultsValue[] = u"AdminDocDefaults";
constexpr WCHAR kUserDefaultsValue[] = u"UserDefaults";
constexpr WCHAR kSupportedMarker[] = u"NamedSettingsSupported";
constexpr WCHAR kEcoPresetKey[] = u"Ecolet";
// UpdateCurrentSettings registers the manager for these events. A new case in ProcessEvent or
// ProcessFeatureEvent needs its event listed here as well, or that registration will not deliver
// it.
constexpr EventEnum kRegisteredEvents[] = {
    EVENT_DRIVER_UI_ADD,          EVENT_DRIVER_UI_MODIFY,
    EVENT_DRIVER_UI_REMOVE,       EVENT_DRIVER_UI_LOAD,
    EVENT_SAVE_AS_APPLICATION_SETTINGS, EVENT_DRIVER_UI_MAIN_OK,
    EVENT_DRIVER_UI_MAIN_APPLY,   EVENT_DRIVER_UI_DEFAULT_ALL,
    EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT, EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED,
    EVENT_SHARE_SAVED_SETTING,    EVENT_UNSHARE_SAVED_SETTING};

FeatureId F(tagFeatureEnum feature) { return FeatureId(feature); }
FeatureIdWithContext Path(tagFeatureEnum feature) { return FeatureIdWithContext(FeatureId(feature)); }

/// The job's root, where the saved-settings features live.
FeatureIdWithContext const& JobRoot() {
  static FeatureIdWithContext const root;
  return root;
}

/// The setting name an event carries, empty when none.
CXString NameParameter(EventNotification const& event) {
  // The parameter is an untyped pointer, so this may be used just for events that carry a
  // CXString. EVENT_DRIVER_UI_LOAD carries a tagValueEnum and is read separately in
  // ProcessFeatureEvent.
  auto const* name = static_cast<CXString const*>(event.GetParam());
  return name ? *name : CXString();
}

/// Access for the user's keys: read only where the user may not write below "Software\Talmo".
REGSAM KeyAccess() { return OperatingSystem::IsThreadWithLowPermissions() ? KEY_READ : KEY_ALL_ACCESS; }

/// The bytes of a printer-data value read last through `printer`.
ByteBuffer LastRead(Printer& printer, BYTE const* data) {
  if (data == nullptr) return ByteBuffer();
  // The size belongs to the latest read of this same Printer object. Callers do the read in the
  // argument list, so it is complete before the size is asked for here.
  return ByteBuffer(data, printer.GetPrinterDataSize());
}

/// Closes the transaction with its changes kept when the work ends, also by an exception.
struct ClosedTransaction {
  explicit ClosedTransaction(FeatureServices& services) : transaction(services.GetOpenTransactionRef()) {}
  // A null transaction, or one the work has already closed, is left alone, so a block may close
  // its transaction early.
  ~ClosedTransaction() {
    if (transaction && !transaction->IsClosed()) transaction->Close(true);
  }
  std::unique_ptr<TransactionRef> transaction;
};

}  // namespace

// Collects what later calls depend on: names, product id, defaults context, registry keys and the
// two stored defaults buffers. The keys start on a null handle and the buffers empty, so an early
// return or a caught failure leaves the unread ones in that state.
SavedSettingsMgr::SavedSettingsMgr(CXString const& applicationName, HANDLE printer, int workflowType,
                                   bool createEcoPreset)
    : m_applicationName(applicationName),
      m_workflowType(workflowType),
      m_personalKey(nullptr, false),
      m_applicationKey(nullptr, false),
      m_printer(printer),
      m_createEcoPreset(createEcoPreset) {
  m_installationState = PrintDriver().GetInstallationStateFromHandle(printer);
  if (m_installationState != kInstallationComplete) {
    // An installation still under way is set up by the administrator: nothing per user exists yet.
    m_defaultsContext = kAdministrator;
    // Leaving here keeps both registry keys on their null handle and the product id empty.
    // IntegrateSourceData and MakeEcoPreset test the personal key before they use it.
    return;
  }
  try {
    Printer borrowed(printer);
    borrowed.GetPrinterName(printer, m_printerName);
    borrowed.GetPrintDriverName(printer, m_driverName);
    ProductData product(printer, CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
    product.GetInfo(ProductData::INFO_PRODUCT_UNIQUE_ID, m_productId);
    // These two hosts open the driver's pages from the shell rather than from a printing
    // application, so the context has to be asked for. It decides later whether OK stores
    // administrator defaults, user defaults or neither.
    if (m_applicationName == CXString(u"explorer.exe") || m_applicationName == CXString(u"printui.exe")) {
      m_defaultsContext = Application::GetExplorerDefaultsContext();
    } else {
      m_defaultsContext = kApplication;
    }
    if (!borrowed.IsRemotePrinterConnection(printer)) {
      DWORD const one = 1;
      // The write doubles as the permission test: its result becomes m_sharedSettingsAllowed, from
      // which UpdateCurrentSettings chooses full or no permissions. For a remote connection it is
      // not tried and the member keeps its initial value.
      m_sharedSettingsAllowed = borrowed.SetPrinterDataW(printer, kSupportedMarker, REG_DWORD,
                                                         reinterpret_cast<BYTE const*>(&one), sizeof(one));
    }
    CXString const base = User::GetUserBasePathFromRegistry(true);
    RegistryKey user(HKEY_CURRENT_USER, false);
    REGSAM const access = KeyAccess();
    // ProductKey reads m_productId, so both keys must be opened after product.GetInfo has filled
    // it; opened earlier, they would point at the level above the product's own.
    m_personalKey = RegistryKey::CreateRegistryKey(user, ProductKey(base + u"NamedSettings"), access, false);
    m_applicationKey = RegistryKey::CreateRegistryKey(user, ProductKey(base + u"ApplicationDefaults"), access, false);
    if (m_workflowType != kWorkflowWithoutStoredDefaults) {
      m_adminDefaults = LastRead(borrowed, borrowed.GetPrinterDataW(printer, kAdminDefaultsValue));
      // User defaults are kept per printer, under a key made from the printer's name, unlike the
      // named settings above, which are kept per product.
      RegistryKey printerKey = RegistryKey::CreateRegistryKey(
          user, base + TalmoUtilities::ConvertPrinterNameToRegistryKey(m_printerName, printer), KEY_READ, false);
      if (printerKey.DoesValueExist(kUserDefaultsValue))
        m_userDefaults = printerKey.GetBytesValue(kUserDefaultsValue, ByteBuffer());
      UpdateStoredDefaultsState();
    }
  } catch (ExceptionUserFailure const&) {
    // A failure may come after some members are filled. Those keep their values, and the manager
    // goes on as if opened from an application, a context in which OK and Apply store no defaults.
    m_defaultsContext = kApplication;
  } catch (ExceptionRegistryRequest const&) {
    m_defaultsContext = kApplication;
  }
}

SavedSettingsMgr::~SavedSettingsMgr() = default;

// With product id "P1", the key "NamedSettings" becomes "NamedSettings\P1", so printers of one
// product share their settings and other products do not see them.
CXString SavedSettingsMgr::ProductKey(CXString const& key) const {
  // Without a product id (product data that names none) the key itself holds the settings.
  return m_productId.IsEmpty() ? key : key + u"\\" + m_productId;
}

// The pointer is set by UpdateCurrentSettings. Handlers reach the model through this method, so an
// event handled before that call ends in an exception rather than a null dereference.
FeatureServices& SavedSettingsMgr::Services() {
  if (!m_pServices)
    TLM_THROW_EXCEPTION(ExceptionUserFailure, u"SavedSettingsMgr::Services", u"%s", u"No current settings yet");
  return *m_pServices;
}

// Set by IntegrateSourceData, which has to run before an event that changes the active defaults.
SourceDataIntegratorInterfaces& SavedSettingsMgr::Integrator() {
  if (!m_pIntegrator)
    TLM_THROW_EXCEPTION(ExceptionUserFailure, u"SavedSettingsMgr::Integrator", u"%s", u"No integration yet");
  return *m_pIntegrator;
}

// Must run again after either buffer changes, since the state is not computed on demand. For
// example, a filled administrator buffer and an empty user buffer give kAdministratorOnly.
void SavedSettingsMgr::UpdateStoredDefaultsState() {
  bool const admin = !m_adminDefaults.empty(), user = !m_userDefaults.empty();
  m_storedDefaults = admin && user ? kBoth : admin ? kAdministratorOnly : user ? kUserOnly : kNone;
}

// ---- Declarations ----

void SavedSettingsMgr::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  // The address is kept beyond this call because the event handlers use the integrator later; it
  // must live as long as events can arrive.
  m_pIntegrator = &integrator;
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  std::vector<FeatureId> required{F(kApplicationName), F(kPermissions), F(kSettingsMode)};
  if (m_defaultsContext == kApplication) required.push_back(F(kApplicationSavedSettingsAllowed));
  // The supported list starts as a copy of the required one, so a required feature is supported
  // too. The personal and shared lists are added as supported without being required.
  std::vector<FeatureId> supported = required;
  supported.push_back(F(kPersonal));
  supported.push_back(F(kShared));
  caps.SetRequiredFeatures(JobRoot(), required, true);
  caps.AddSupportedFeatures(JobRoot(), supported, true);
  // Setting names are made up by users, so these two features need values beyond a fixed
  // enumeration.
  caps.SetUserDefinableFeatures(JobRoot(), {F(kPersonal), F(kShared)}, true);

  // The default entry is listed even when the key is invalid or holds no values, so the personal
  // list is never empty.
  std::vector<ValueId> personal{ValueId(kDefaultSettings)};
  if (m_personalKey.IsKeyValid()) {
    std::vector<CXString> names;
    m_personalKey.EnumValueNames(names);
    for (CXString const& name : names) {
      ValueId const value = ValueFor(kPersonal, name);
      personal.push_back(value);
      // The map leads from a value back to its name. If two names gave the same value, emplace
      // would keep the first.
      m_personalNames.emplace(value, name);
    }
  }
  caps.SetSupportedValues(Path(kPersonal), personal, false);
  // Shared settings live in the printer's data, not in the user's registry. Before installation is
  // complete they are not enumerated, and an empty list is declared.
  std::vector<ValueId> shared;
  if (m_installationState == kInstallationComplete) {
    std::vector<CXString> names;
    Printer(m_printer).EnumPrinterDataExW(m_printer, SharedKey(), names);
    for (CXString const& name : names) {
      ValueId const value = ValueFor(kShared, name);
      shared.push_back(value);
      m_sharedNames.emplace(value, name);
    }
  }
  caps.SetSupportedValues(Path(kShared), shared, false);
  caps.SetSupportedValues(Path(kPermissions), {ValueId(kPermissionsFull), ValueId(kPermissionsNone)}, false);
  caps.SetSupportedValues(Path(kSettingsMode), std::vector<ValueId>(std::begin(kSettingsModes), std::end(kSettingsModes)),
                          false);

  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  // The order of the tests matters: the key is queried only once it is known to be valid and the
  // name is not empty. kExplorerApplication does not qualify, although ProcessEvent treats it like
  // kApplication.
  bool const applicationDefaults = m_defaultsContext == kApplication && m_applicationKey.IsKeyValid() &&
                                   !m_applicationName.IsEmpty() && m_applicationKey.DoesValueExist(m_applicationName);
  // The value is declared as supported before the next statement makes it the default.
  if (applicationDefaults) caps.SetSupportedValues(Path(kPersonal), {ValueId(kApplicationSettings)}, true);
  defaults.GetOptionFeature(F(kPersonal))
      .SetValue(ValueId(applicationDefaults ? kApplicationSettings : kDefaultSettings), true, false);
  CXString description;
  // In the spooler's context the description is not looked up. There, and when the lookup fails,
  // the description stays empty and the plain application name is used instead.
  if (!m_applicationName.IsEmpty() && !DriverLoadedContext().IsSpoolerContext()) {
    try {
      description = Application().GetCallingApplicationDescription(m_applicationName);
    } catch (ExceptionOperatingSystemFailure const&) {
    } catch (ExceptionApplicationFailure const&) {
    }
  }
  defaults.GetStringFeature(F(kApplicationName)).SetValue(description.IsEmpty() ? m_applicationName : description);

  if (DefaultsAdmitRecords()) {
    for (EnforcedFeatureRecord const& record : m_policyRecords)
      if (record.context == 1) ApplyPolicyRecordToDefaults(defaults, record);
  }
  // Constraints are added whether or not the defaults admitted the policy records.
  AddPolicyConstraints(integrator);
}

void SavedSettingsMgr::UpdateCurrentSettings(FeatureServices& services) {
  // Stored first, because Services() throws until it is set and a registered observer may be
  // called from here on.
  m_pServices = &services;
  for (EventEnum event : kRegisteredEvents) services.RegisterObserver(*this, EventId(event), OBSERVER_PRIORITY_EVENTS);
  services.GetOptionFeature(Path(kPermissions))
      .SetValue(ValueId(m_sharedSettingsAllowed ? kPermissionsFull : kPermissionsNone), true, false);
  // A context outside the known range falls back to kApplication, which keeps the index into
  // kSettingsModes within its four entries.
  int const context = m_defaultsContext >= kAdministrator && m_defaultsContext <= kExplorerApplication ? m_defaultsContext
                                                                                                       : kApplication;
  services.GetOptionFeature(Path(kSettingsMode)).SetValue(ValueId(kSettingsModes[context]), true, false);
}

// ---- Events ----

void SavedSettingsMgr::ProcessNotification(INotification const& notification, unsigned int) {
  // A bundle is handled as policy drift and goes no further; it neither clears nor reports a
  // refused write.
  if (dynamic_cast<NotificationBundle const*>(&notification)) {
    ProcessPolicyDrift(notification);
    return;
  }
  auto const* event = dynamic_cast<EventNotification const*>(&notification);
  if (!event) return;
  // Cleared before the work so that ReportRefusedWrite speaks of this event and not of an earlier
  // one.
  m_refusedWrite = CXString();
  m_refusedError = 0;
  // An event with a feature passes through both handlers. Their switches share no event, so
  // nothing is done twice.
  ProcessEvent(*event);
  if (auto const* withFeature = dynamic_cast<EventWithFeatureNotification const*>(event))
    ProcessFeatureEvent(*event, withFeature->GetFeatureEnum());
  // Reported last, so a refused write does not cut the rest of the event's handling short.
  ReportRefusedWrite();
}

void SavedSettingsMgr::ProcessEvent(EventNotification const& event) {
  bool const ownDefaults = m_defaultsContext == kAdministrator || m_defaultsContext == kUser;
  bool const applicationContext = m_defaultsContext == kApplication || m_defaultsContext == kExplorerApplication;
  switch (event.GetEventId().GetEventEnum()) {
    case EVENT_DRIVER_UI_MAIN_OK:
      if (m_defaultsContext == kAdministrator) SaveAdminDefaults();
      if (m_defaultsContext == kUser) SaveUserDefaultsByPrinter();
      break;
    case EVENT_DRIVER_UI_MAIN_APPLY:
      // Apply leaves the dialog open, so besides saving as OK does, it makes the saved settings
      // the active defaults. A later reset in the same dialog then returns to them.
      if (m_defaultsContext == kAdministrator) SaveAdminDefaults();
      if (m_defaultsContext == kUser) SaveUserDefaultsByPrinter();
      if (ownDefaults)
        Integrator().GetAdvancedDefaultSettingsInterface().MakeCurrentSettingsTheActiveDefaults(
            FPE_DEFAULT_SETTINGS_FEATURES);
      SendSavedSettingsLoaded();
      break;
    case EVENT_DRIVER_UI_DEFAULT_ALL: {
      // The reset runs inside one transaction, which closes with its changes kept when this case
      // is left.
      ClosedTransaction transaction(Services());
      if (m_defaultsContext == kAdministrator) {
        SendDefaultAllFromStandardDefaults();
      } else if (applicationContext) {
        // An application resets to whichever defaults are active, while an administrator resets to
        // the standard ones. A user gets the administrator's stored defaults if there are some,
        // else the standard ones.
        SendDefaultAll();
      } else if (!m_adminDefaults.empty()) {
        LoadRequestedSetting(FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES, m_adminDefaults);
      } else {
        SendDefaultAllFromStandardDefaults();
      }
      break;
    }
    case EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT:
      // Comes first because it replaces the current settings for a while and then loads them back;
      // policy and application defaults are applied to the restored settings.
      MakeEcoPreset();
      // Policy is applied here for the traditional workflow during installation and for other
      // workflows after it. A traditional workflow on an installed printer gets it at
      // EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED, if the context is administrator or user.
      if ((m_installationState != kInstallationComplete && m_workflowType == kWorkflowTraditional) ||
          (m_installationState == kInstallationComplete && m_workflowType != kWorkflowTraditional))
        ApplyPolicyToCurrentSettings(false);
      if (applicationContext && !m_applicationDefaultsApplied && !m_applicationName.IsEmpty()) LoadApplicationDefaults();
      break;
    case EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED:
      if (m_workflowType == kWorkflowWithoutStoredDefaults) break;
      if (ownDefaults) {
        // Policy goes first so that the active defaults taken from the current settings already
        // contain it.
        ApplyPolicyToCurrentSettings(false);
        Integrator().GetAdvancedDefaultSettingsInterface().MakeCurrentSettingsTheActiveDefaults(
            FPE_DEFAULT_SETTINGS_FEATURES);
      } else {
        // The user's own defaults win over the administrator's. With neither stored, an empty
        // buffer is passed on.
        SetDataModelOverriddenDefaultsFromByteBuffer(!m_userDefaults.empty() ? m_userDefaults : m_adminDefaults);
      }
      break;
    default:
      break;
  }
}

void SavedSettingsMgr::ProcessFeatureEvent(EventNotification const& event, tagFeatureEnum feature) {
  EventEnum const id = event.GetEventId().GetEventEnum();
  if (feature == kShareCommands) {
    // Other events of this feature leave before a transaction is opened.
    if (id != EVENT_SHARE_SAVED_SETTING && id != EVENT_UNSHARE_SAVED_SETTING) return;
    ClosedTransaction transaction(Services());
    if (id == EVENT_SHARE_SAVED_SETTING) ShareSavedSetting(NameParameter(event));
    if (id == EVENT_UNSHARE_SAVED_SETTING) UnshareSavedSetting(NameParameter(event));
    return;
  }
  if (feature != kPersonal && feature != kShared) return;
  bool const applicationContext = m_defaultsContext == kApplication || m_defaultsContext == kExplorerApplication;
  switch (id) {
    case EVENT_DRIVER_UI_ADD:
      SaveNamedSetting(NameParameter(event), feature, true);
      SendSavedSettingsLoaded();
      break;
    case EVENT_DRIVER_UI_REMOVE: {
      CXString const name = NameParameter(event);
      // Without a name the currently selected setting is the one deleted.
      ValueId const value = name.IsEmpty() ? GetSelectedSetting(feature) : ValueFor(feature, name);
      DeleteSavedSetting(value, feature);
      Services().ProcessEvent(EventNotification(EventId(EVENT_USER_CHANGED_DATA_MODEL)));
      break;
    }
    case EVENT_DRIVER_UI_MODIFY:
      RenameSavedSetting(NameParameter(event), feature);
      break;
    case EVENT_DRIVER_UI_LOAD: {
      auto const* chosen = static_cast<tagValueEnum const*>(event.GetParam());
      if (!chosen) break;
      ValueId const value(*chosen);
      if (feature == kPersonal) {
        if (*chosen == kDefaultSettings) {
          SendDefaultAll();
          // A reset in an application applies policy again only when neither administrator nor
          // user defaults are stored.
          if (applicationContext && m_storedDefaults == kNone) ApplyPolicyToCurrentSettings(true);
        } else if (*chosen == kApplicationSettings) {
          LoadApplicationDefaults();
        } else {
          LoadNamedSetting(GetSettingName(value, kPersonal), kPersonal);
        }
        // Choosing from one list clears the choice in the other, so a personal and a shared
        // setting do not both appear loaded.
        UnspecifySavedSetting(kShared);
      } else {
        LoadNamedSetting(GetSettingName(value, kShared), kShared);
        UnspecifySavedSetting(kPersonal);
      }
      SendSavedSettingsLoaded();
      break;
    }
    case EVENT_SAVE_AS_APPLICATION_SETTINGS:
      if (feature != kPersonal) break;
      SaveAsApplicationDefaults();
      SendSavedSettingsLoaded();
      break;
    default:
      break;
  }
}

void SavedSettingsMgr::ReportRefusedWrite() {
  if (m_refusedWrite.IsEmpty()) return;
  // Name and error are copied and the members cleared before the throw, so the same refusal is not
  // reported a second time.
  CXString const what = m_refusedWrite;
  DWORD const error = m_refusedError;
  m_refusedWrite = CXString();
  m_refusedError = 0;
  TLM_THROW_EXCEPTION(ExceptionPrinterFailure, u"SavedSettingsMgr::ProcessNotification",
                      u"The printer refused to store \"%s\" (error %u)", static_cast<LPCWSTR>(what),
                      static_cast<unsigned>(error));
}

// This is a different event from EVENT_DRIVER_UI_DEFAULT_ALL, which the manager itself handles. It
// is not among kRegisteredEvents, so sending it does not lead back into ProcessEvent.
void SavedSettingsMgr::SendDefaultAll() { Services().ProcessEvent(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL))); }

void SavedSettingsMgr::SendSavedSettingsLoaded() {
  Services().ProcessEvent(EventNotification(EventId(EVENT_SAVED_SETTINGS_LOADED)));
}

void SavedSettingsMgr::SendDefaultAllFromStandardDefaults() {
  IDefaultSettings& defaults = Integrator().GetAdvancedDefaultSettingsInterface();
  // SendDefaultAll resets to the active defaults, so the standard set is made active just for that
  // call and the former one put back afterwards.
  DefaultSettingsEnum const active = defaults.GetActiveDefaults();
  defaults.SetActiveDefaults(DEFAULT_SETTINGS_STANDARD, true);
  SendDefaultAll();
  defaults.SetActiveDefaults(active, true);
}

// Builds the preset by changing the live settings, saving them under a name and restoring what was
// there. The subkey kEcoPresetKey marks it as done, so a preset the user deletes is not made
// again.
void SavedSettingsMgr::MakeEcoPreset() {
  if (!m_personalKey.IsKeyValid() || !m_createEcoPreset) return;
  try {
    // A key that cannot be opened counts as absent, whether the call returns false or throws.
    if (RegistryKey::OpenRegistryKey(m_personalKey, kEcoPresetKey, KEY_ALL_ACCESS)) return;
  } catch (ExceptionRegistryRequest const&) {
  }
  ByteBuffer const kept = ExportStateBytes(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES);
  {
    // The inner block closes the transaction before the individual features are set, so they are
    // changed on top of the finished reset.
    ClosedTransaction transaction(Services());
    SendDefaultAllFromStandardDefaults();
  }
  if (Services().IsFeatureSupported(Path(kSides), true))
    Services().GetOptionFeature(Path(kSides)).SetValue(ValueId(kTwoSidedLongEdge), true, false);
  if (Services().IsFeatureSupported(Path(kJobSheets), true))
    Services().GetOptionFeature(Path(kJobSheets)).SetValue(ValueId(kSheetsNone), true, false);
  if (!OperatingSystem::IsThreadWithLowPermissions()) {
    CXString const name = TextResourceLoader::LoadStringW(kEcoPresetNameText);
    if (!name.IsEmpty()) {
      SaveNamedSetting(name, kPersonal, false);
      // The marker is written after the preset is saved, so a missing name text leaves the work to
      // a later start. Being a subkey and not a value, it does not show up among the names
      // IntegrateSourceData enumerates.
      RegistryKey::CreateRegistryKey(m_personalKey, kEcoPresetKey, KEY_ALL_ACCESS, false);
    }
  }
  // Reached even when nothing could be saved, since the settings were changed above in either
  // case. The feature set must be the one used for the export.
  LoadRequestedSetting(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, kept);
}

void SavedSettingsMgr::DeleteApplicationDataCacheEntry() {
  // The entry is keyed by application name in a cache opened for the printer, so without either
  // there is nothing to look up.
  if (m_applicationName.IsEmpty() || m_printer == nullptr) return;
  try {
    DataCache cache(m_printer, HKEY_CURRENT_USER, 0xFFFFFFFFu, false);
    if (cache.DoesCacheExist(m_applicationName)) cache.DeleteCache(m_applicationName, false);
  } catch (TalmoException const&) {
    // A cache that cannot be opened holds no entry to delete.
  }
}

// SavedSettingsMgr: the settings that outlive a document (named settings of the user and of the
// printer, application, user and administrator defaults) and the common-feature policy it enforces.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "CommonFeatureConfigMgr.h"
#include "DataModelIds.h"
#include "DataSource.h"
#include "IObserver.h"
#include "RegistryKey.h"
#include "ValueId.h"
#include "tlmwin/spooler.h"

class DataModelObserverInterfaces;
class EventNotification;
class FeatureServices;
class ListOfFeaturesRef;
class SourceDataIntegratorInterfaces;

/// One manager per data model; the plug-in host creates it before the population. It observes the
/// data model's events, stores through the registry and the printer data, and is used only on the
/// thread of its data model.
class SavedSettingsMgr : public IObserver, public DataSource {
 public:
  /// The defaults context: whose defaults OK and Apply keep (the values of "tlmd-settings-mode").
  enum DefaultsContext : int { kAdministrator = 0, kUser = 1, kApplication = 2, kExplorerApplication = 3 };
  /// The stored defaults: none, administrator only, user only, both.
  enum StoredDefaults : int { kNone = 0, kAdministratorOnly = 1, kUserOnly = 2, kBoth = 3 };

  /// Reads what is stored per printer and per user; see the class comment for the context.
  SavedSettingsMgr(CXString const& applicationName, HANDLE printer, int workflowType, bool createEcoPreset);
  ~SavedSettingsMgr() override;
  SavedSettingsMgr(SavedSettingsMgr const&) = delete;
  SavedSettingsMgr& operator=(SavedSettingsMgr const&) = delete;

  // ---- DataSource ----
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
  bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
  void Dump() const override {}

  // ---- IObserver ----
  void ProcessNotification(INotification const& notification, unsigned int priority) override;
  CXString GetDumpDisplayString(bool) override { return CXString(u"SavedSettingsMgr"); }
  void Dump(bool) const override {}

  // ---- Named settings and defaults ----
  void SaveNamedSetting(CXString const& name, DataModelIds::tagFeatureEnum feature, bool select);
  void LoadNamedSetting(CXString const& name, DataModelIds::tagFeatureEnum feature);
  /// Why the last LoadNamedSetting loaded nothing (no settings stored under the name, or stored
  /// bytes that do not read as settings); empty when it loaded them.
  CXString const& GetLoadFault() const { return m_loadFault; }
  /// Imports state bytes of that format into the current settings; empty or damaged bytes load nothing.
  void LoadRequestedSetting(DataModelIds::FeaturesParticipatingInFormatEnum format, ByteBuffer const& stateBytes);
  void SaveAsApplicationDefaults();
  void SaveUserDefaultsByPrinter();
  void SaveAdminDefaults();
  void SetDataModelOverriddenDefaultsFromByteBuffer(ByteBuffer const& stateBytes);
  void DeleteSavedSetting(ValueId const& value, DataModelIds::tagFeatureEnum feature);
  void RenameSavedSetting(CXString const& newName, DataModelIds::tagFeatureEnum feature);
  void ShareSavedSetting(CXString const& name);
  void UnshareSavedSetting(CXString const& name);
  void LoadApplicationDefaults();
  /// The current settings as state bytes of that format (name space 1 of persistent attributes).
  ByteBuffer ExportStateBytes(DataModelIds::FeaturesParticipatingInFormatEnum format);

  // ---- Common-feature policy ----
  void ApplyPolicyRecordToDefaults(ListOfFeaturesRef& defaults, EnforcedFeatureRecord const& record);
  void ApplyPolicyToCurrentSettings(bool loadingDefaults);
  /// The policy's records, as the manager read them at registration.
  std::vector<EnforcedFeatureRecord> const& GetPolicyRecords() const { return m_policyRecords; }

  // ---- Members the plug-in host reads or writes ----
  int GetDefaultsContext() const { return m_defaultsContext; }
  void SetDefaultsContext(int context) { m_defaultsContext = context; }
  bool GetApplicationDefaultsApplied() const { return m_applicationDefaultsApplied; }
  void SetApplicationDefaultsApplied(bool applied) { m_applicationDefaultsApplied = applied; }
  RegistryKey& GetApplicationKey() { return m_applicationKey; }
  CXString const& GetApplicationName() const { return m_applicationName; }
  int GetStoredDefaults() const { return m_storedDefaults; }
  int GetInstallationState() const { return m_installationState; }
  bool AreSharedSettingsAllowed() const { return m_sharedSettingsAllowed; }
  CXString const& GetProductId() const { return m_productId; }
  /// The name a run-time value of one of the two saved-settings features is stored under; empty
  /// when none.
  CXString GetSettingName(ValueId const& value, DataModelIds::tagFeatureEnum feature);
  /// The stored settings' names of one of the two features by value, in value order.
  std::map<ValueId, CXString> const& GetValueNames(DataModelIds::tagFeatureEnum feature) const;

 private:
  void SelectSavedSetting(ValueId const& value, DataModelIds::tagFeatureEnum feature);
  void UnspecifySavedSetting(DataModelIds::tagFeatureEnum feature);
  ValueId GetSelectedSetting(DataModelIds::tagFeatureEnum feature);
  void AddSupportedSetting(ValueId const& value, DataModelIds::tagFeatureEnum feature);
  void RemoveSupportedSetting(ValueId const& value, DataModelIds::tagFeatureEnum feature);
  std::vector<ValueId> SupportedSettings(DataModelIds::tagFeatureEnum feature);
  ValueId ValueFor(DataModelIds::tagFeatureEnum feature, CXString const& name);
  /// The setting of `feature` whose name equals `name` but for case, when there is one.
  std::optional<ValueId> SameNameInOtherCase(CXString const& name, DataModelIds::tagFeatureEnum feature);
  void SendDefaultAll();
  void SendSavedSettingsLoaded();
  void SendDefaultAllFromStandardDefaults();
  void UpdateStoredDefaultsState();
  void DeleteApplicationDataCacheEntry();
  void MakeEcoPreset();

  void ProcessEvent(EventNotification const& event);
  void ProcessFeatureEvent(EventNotification const& event, DataModelIds::tagFeatureEnum feature);

  /// `key` followed by the product id, the key of this product's stored settings.
  CXString ProductKey(CXString const& key) const;
  /// The shared setting's printer-data key.
  CXString SharedKey() const;
  ByteBuffer ReadShared(CXString const& name);
  /// Writes a binary printer-data value; false, with the failure kept for the event's caller, when refused.
  bool WriteShared(CXString const& name, ByteBuffer const& bytes);
  /// Writes a personal setting; raises ExceptionRegistryRequest naming it when the key refuses it.
  void WritePersonal(CXString const& name, ByteBuffer const& bytes);
  bool WritePrinterData(LPCWSTR key, CXString const& name, ByteBuffer const& bytes);
  /// Raises the first refused printer-data write of the event being handled, then forgets it.
  void ReportRefusedWrite();

  // Policy helpers.
  bool DefaultsAdmitRecords();
  bool UserDefaultsStored() const { return m_storedDefaults == kUserOnly || m_storedDefaults == kBoth; }
  bool ConstraintsAdmit(EnforcedFeatureRecord const& record) const;
  bool CurrentSettingsAdmit(EnforcedFeatureRecord const& record, bool loadingDefaults) const;
  void AddPolicyConstraints(SourceDataIntegratorInterfaces& integrator);
  void ProcessPolicyDrift(INotification const& notification);

  FeatureServices& Services();
  SourceDataIntegratorInterfaces& Integrator();

  CXString m_productId;
  FeatureServices* m_pServices = nullptr;
  SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
  DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
  int m_defaultsContext = kUser;
  CXString m_printerName;
  CXString m_driverName;
  CXString m_applicationName;
  int m_workflowType;
  RegistryKey m_personalKey;
  RegistryKey m_applicationKey;
  HANDLE m_printer;
  bool m_applicationDefaultsApplied = false;
  bool m_sharedSettingsAllowed = false;
  bool m_createEcoPreset;
  int m_installationState = 1;
  int m_storedDefaults = kNone;
  ByteBuffer m_adminDefaults;
  ByteBuffer m_userDefaults;
  /// The names by value of each feature: one name gives both features a value of the same
  /// number, so the two are kept apart.
  std::map<ValueId, CXString> m_personalNames;
  std::map<ValueId, CXString> m_sharedNames;
  std::map<ValueId, CXString>& Names(DataModelIds::tagFeatureEnum feature);
  std::unique_ptr<CommonFeatureConfigMgr> m_pPolicyManager;
  std::vector<EnforcedFeatureRecord> m_policyRecords;
  /// The first printer-data write refused while one event was handled (its name and error).
  CXString m_refusedWrite;
  CXString m_loadFault;
  DWORD m_refusedError = 0;
};

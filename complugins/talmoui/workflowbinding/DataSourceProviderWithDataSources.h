// DataSourceProviderWithDataSources: the data-source provider with the plug-in's print-feature
// objects: it creates them on first use, lists them for the data model and prepares them for a
// printer.
#pragma once

#include <memory>

#include "CXString.h"
#include "DataSourceProvider.h"

class AdvSecurePrintVerticalFeature;
class ApplicationFeatureServices;
class FinishingVerticalFeature;
class JobAccountingVerticalFeature;
class LanFaxVerticalFeature;
class LayoutFeatureManager;
class MSDeviceCapabilities;
class MsDevmodeBase;
class MsFeatureManager;
class PrintWarningVerticalFeature;
class SavedSettingsMgr;
class UserPreferenceVerticalFeature;
class WatermarkVerticalFeature;
class WorkflowObjectWithReusableDataModel;
class XDevmode;

class DataSourceProviderWithDataSources : public DataSourceProvider {
 public:
  /// The kinds of the listed data sources.
  enum DataSourceKind : std::uint32_t {
    kWatermark = 0,
    kFeatureManager = 1,
    kLayout = 2,
    kJobAccounting = 3,
    kDeviceCapabilities = 4,
    kUserPreference = 5,
    kLanFax = 6,
    kSavedSettings = 7,
    kFinishing = 9,
    kSecurePrint = 10,
  };

  DataSourceProviderWithDataSources();
  ~DataSourceProviderWithDataSources() override;

  /// Appends, in the data model's order, the device capabilities, the feature manager (when
  /// present), layout, accounting, secure print, user preference (when present), finishing, the
  /// saved-settings manager (when present), watermark and LAN fax.
  void GetDataSources(std::vector<DataSourceListEntry>& list) override;

  // Accessors that create on first use.
  XDevmode* GetXDevmode();
  MSDeviceCapabilities* GetDeviceCapabilities();
  LayoutFeatureManager* GetLayoutFeatureManager();
  JobAccountingVerticalFeature* GetJobAccountingFeature();
  AdvSecurePrintVerticalFeature* GetSecurePrintFeature();
  FinishingVerticalFeature* GetFinishingFeature();
  PrintWarningVerticalFeature* GetPrintWarningFeature();
  WatermarkVerticalFeature* GetWatermarkFeature();
  LanFaxVerticalFeature* GetLanFaxFeature();
  /// Whether the watermark and LAN-fax features were made (they outlive the data model).
  bool HasWatermarkFeature() const { return m_pWatermark != nullptr; }
  bool HasLanFaxFeature() const { return m_pLanFax != nullptr; }
  // Accessors of what the owner sets; null when unset.
  MsFeatureManager* GetMsFeatureManager() const { return m_pMsFeatureManager.get(); }
  MsDevmodeBase* GetMsDevmode() const { return m_pMsDevmode.get(); }
  ApplicationFeatureServices* GetApplicationFeatureServicesPtr() const { return m_pApplicationFeatureServices.get(); }
  UserPreferenceVerticalFeature* GetUserPreferenceFeature() const { return m_pUserPreference.get(); }
  SavedSettingsMgr* GetSavedSettingsMgr() const { return m_pSavedSettingsMgr.get(); }

  /// Puts a feature object of the caller's in place of the one made on first use (a test's
  /// feature that answers as the test wants); it goes with the data model like the others.
  void UseJobAccountingFeature(std::unique_ptr<JobAccountingVerticalFeature> feature);
  void UseSecurePrintFeature(std::unique_ptr<AdvSecurePrintVerticalFeature> feature);
  void UsePrintWarningFeature(std::unique_ptr<PrintWarningVerticalFeature> feature);

  /// Replaces the user-preference feature by one for the controller family.
  UserPreferenceVerticalFeature* CreateUserPreferenceFeature(int controllerFamily);
  /// Replaces the saved-settings manager by one made with these arguments.
  SavedSettingsMgr* CreateSavedSettingsMgr(CXString const& text, HANDLE printer, int workflowType, bool ecoPreset);

  /// Loads the workflow for the printer and prepares every feature object for it, then lets the
  /// workflow load the settings, initialise the data model and write the DEVMODE.
  void PrepDataSources(WorkflowObjectWithReusableDataModel& workflow, HANDLE printer, int loadMode,
                       int capabilitiesArgument, ApplicationFeatureServices* services);
  /// PrepDataSources with load mode 2, then the DEVMODE written from the data model; false (the
  /// failure shown unless the thread runs with low permissions) when a step raised.
  bool PrepDataSourcesInstantiateDataModelAndUpdateDevmode(WorkflowObjectWithReusableDataModel& workflow,
                                                           HANDLE printer, int capabilitiesArgument,
                                                           ApplicationFeatureServices* services);

 protected:
  void SetMsFeatureManager(std::unique_ptr<MsFeatureManager> manager);
  void SetMsDevmode(std::unique_ptr<MsDevmodeBase> access);
  void SetApplicationFeatureServices(std::unique_ptr<ApplicationFeatureServices> services);
  /// Deletes every object but the watermark and LAN-fax features, in the release order.
  void ReleaseFeatureObjects();

 private:
  // In this order; destroyed in the reverse one.
  std::unique_ptr<WatermarkVerticalFeature> m_pWatermark;
  std::unique_ptr<LanFaxVerticalFeature> m_pLanFax;
  std::unique_ptr<MsFeatureManager> m_pMsFeatureManager;
  std::unique_ptr<XDevmode> m_pXDevmode;
  std::unique_ptr<MsDevmodeBase> m_pMsDevmode;
  std::unique_ptr<ApplicationFeatureServices> m_pApplicationFeatureServices;
  std::unique_ptr<MSDeviceCapabilities> m_pDeviceCapabilities;
  std::unique_ptr<LayoutFeatureManager> m_pLayout;
  std::unique_ptr<SavedSettingsMgr> m_pSavedSettingsMgr;
  std::unique_ptr<UserPreferenceVerticalFeature> m_pUserPreference;
  std::unique_ptr<JobAccountingVerticalFeature> m_pJobAccounting;
  std::unique_ptr<AdvSecurePrintVerticalFeature> m_pSecurePrint;
  std::unique_ptr<FinishingVerticalFeature> m_pFinishing;
  std::unique_ptr<PrintWarningVerticalFeature> m_pPrintWarning;
};

// DataSourceProviderWithDataSources: the print-feature objects, created on first use, listed in
// the data model's order and prepared for a printer.
#include "DataSourceProviderWithDataSources.h"

#include "AdvSecurePrintVerticalFeature.h"
#include "ApplicationFeatureServices.h"
#include "ExceptionClasses.h"
#include "FinishingVerticalFeature.h"
#include "JobAccountingVerticalFeature.h"
#include "LanFaxVerticalFeature.h"
#include "LayoutFeatureManager.h"
#include "MSDeviceCapabilities.h"
#include "MsDevmodeBase.h"
#include "MsFeatureManager.h"
#include "OperatingSystem.h"
#include "PrintWarningVerticalFeature.h"
#include "SavedSettingsMgr.h"
#include "TalmoException.h"
#include "UserPreferenceVerticalFeature.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "WatermarkVerticalFeature.h"
#include "WorkflowBase.h"
#include "WorkflowObjectWithReusableDataModel.h"
#include "XDevmode.h"

namespace {

/// The base-driver access object's flag that PrepDataSources hands on.
constexpr int kPreparationFlagProperty = 23;

// The arguments count only when the object is made; an existing object is returned as it is. The
// caller borrows the pointer, and the unique_ptr member keeps ownership.
template <class T, class... Args>
T* CreatedOnFirstUse(std::unique_ptr<T>& object, Args&&... args) {
  if (!object) object = std::make_unique<T>(std::forward<Args>(args)...);
  return object.get();
}

}  // namespace

DataSourceProviderWithDataSources::DataSourceProviderWithDataSources() = default;

// Members go in the reverse of their order: print warning first, watermark last.
DataSourceProviderWithDataSources::~DataSourceProviderWithDataSources() = default;

// Listing creates whichever of the on-demand features are still missing, while the three optional
// objects are left out when unset. The list is appended to, not cleared, so a second call with the
// same list doubles the entries. The entries hold borrowed pointers that dangle once
// ReleaseFeatureObjects or a replacement destroys the object.
void DataSourceProviderWithDataSources::GetDataSources(std::vector<DataSourceListEntry>& list) {
  list.push_back({kDeviceCapabilities, GetDeviceCapabilities()});
  if (m_pMsFeatureManager) list.push_back({kFeatureManager, m_pMsFeatureManager.get()});
  list.push_back({kLayout, GetLayoutFeatureManager()});
  list.push_back({kJobAccounting, GetJobAccountingFeature()});
  list.push_back({kSecurePrint, GetSecurePrintFeature()});
  if (m_pUserPreference) list.push_back({kUserPreference, m_pUserPreference.get()});
  list.push_back({kFinishing, GetFinishingFeature()});
  if (m_pSavedSettingsMgr) list.push_back({kSavedSettings, m_pSavedSettingsMgr.get()});
  list.push_back({kWatermark, GetWatermarkFeature()});
  list.push_back({kLanFax, GetLanFaxFeature()});
}

XDevmode* DataSourceProviderWithDataSources::GetXDevmode() { return CreatedOnFirstUse(m_pXDevmode); }
MSDeviceCapabilities* DataSourceProviderWithDataSources::GetDeviceCapabilities() {
  return CreatedOnFirstUse(m_pDeviceCapabilities);
}
LayoutFeatureManager* DataSourceProviderWithDataSources::GetLayoutFeatureManager() { return CreatedOnFirstUse(m_pLayout); }
JobAccountingVerticalFeature* DataSourceProviderWithDataSources::GetJobAccountingFeature() {
  return CreatedOnFirstUse(m_pJobAccounting);
}
AdvSecurePrintVerticalFeature* DataSourceProviderWithDataSources::GetSecurePrintFeature() {
  return CreatedOnFirstUse(m_pSecurePrint);
}
FinishingVerticalFeature* DataSourceProviderWithDataSources::GetFinishingFeature() {
  return CreatedOnFirstUse(m_pFinishing);
}
// This feature is not among the entries of GetDataSources; callers reach it only through this
// accessor.
PrintWarningVerticalFeature* DataSourceProviderWithDataSources::GetPrintWarningFeature() {
  return CreatedOnFirstUse(m_pPrintWarning);
}
WatermarkVerticalFeature* DataSourceProviderWithDataSources::GetWatermarkFeature() { return CreatedOnFirstUse(m_pWatermark); }
LanFaxVerticalFeature* DataSourceProviderWithDataSources::GetLanFaxFeature() { return CreatedOnFirstUse(m_pLanFax); }

// The previous feature is destroyed here, so pointers obtained earlier from the accessor or the
// list become invalid. Passing null makes the next accessor call create the default feature again.
void DataSourceProviderWithDataSources::UseJobAccountingFeature(std::unique_ptr<JobAccountingVerticalFeature> feature) {
  m_pJobAccounting = std::move(feature);
}
void DataSourceProviderWithDataSources::UseSecurePrintFeature(std::unique_ptr<AdvSecurePrintVerticalFeature> feature) {
  m_pSecurePrint = std::move(feature);
}
void DataSourceProviderWithDataSources::UsePrintWarningFeature(std::unique_ptr<PrintWarningVerticalFeature> feature) {
  m_pPrintWarning = std::move(feature);
}

// Unlike the on-demand accessors, this makes a new object on each call. It is built before the old
// one is destroyed, so if the constructor throws, the old one stays in place.
UserPreferenceVerticalFeature* DataSourceProviderWithDataSources::CreateUserPreferenceFeature(int controllerFamily) {
  m_pUserPreference = std::make_unique<UserPreferenceVerticalFeature>(controllerFamily);
  return m_pUserPreference.get();
}

SavedSettingsMgr* DataSourceProviderWithDataSources::CreateSavedSettingsMgr(CXString const& text, HANDLE printer,
                                                                          int workflowType, bool ecoPreset) {
  m_pSavedSettingsMgr = std::make_unique<SavedSettingsMgr>(text, printer, workflowType, ecoPreset);
  return m_pSavedSettingsMgr.get();
}

// Takes ownership and destroys the manager held before. A null manager drops the entry from
// GetDataSources and makes PrepDataSources run without one.
void DataSourceProviderWithDataSources::SetMsFeatureManager(std::unique_ptr<MsFeatureManager> manager) {
  m_pMsFeatureManager = std::move(manager);
}
void DataSourceProviderWithDataSources::SetMsDevmode(std::unique_ptr<MsDevmodeBase> access) {
  m_pMsDevmode = std::move(access);
}
void DataSourceProviderWithDataSources::SetApplicationFeatureServices(
    std::unique_ptr<ApplicationFeatureServices> services) {
  m_pApplicationFeatureServices = std::move(services);
}

// This order differs from the destructor's: the feature manager goes first here, while by member
// order it would go after the objects declared below it. Resetting an empty pointer does nothing,
// so a repeated call is harmless, and the on-demand accessors build fresh objects afterwards.
void DataSourceProviderWithDataSources::ReleaseFeatureObjects() {
  m_pMsFeatureManager.reset();
  m_pXDevmode.reset();
  m_pMsDevmode.reset();
  m_pDeviceCapabilities.reset();
  m_pLayout.reset();
  m_pSavedSettingsMgr.reset();
  m_pUserPreference.reset();
  m_pJobAccounting.reset();
  m_pSecurePrint.reset();
  m_pFinishing.reset();
  m_pPrintWarning.reset();
  m_pApplicationFeatureServices.reset();
}

// The order matters: the workflow is loaded first because its type, product data and string loader
// feed the later steps, and the settings are loaded last, once capabilities, services and workflow
// have been prepared.
void DataSourceProviderWithDataSources::PrepDataSources(WorkflowObjectWithReusableDataModel& workflow, HANDLE printer,
                                                        int loadMode, int capabilitiesArgument,
                                                        ApplicationFeatureServices* services) {
  // When the workflow does not load, the method returns normally before any feature object is
  // touched, so the caller sees no difference.
  if (!workflow.LoadWorkflow(printer)) return;
  // An existing manager is kept, even if it was made for other arguments. Only a missing one is
  // created, with the text property when the feature manager has an XDevmode and with an empty
  // text otherwise.
  if (!m_pSavedSettingsMgr) {
    // A user failure is swallowed and preparation goes on. The member is assigned only after
    // construction succeeds, so it stays null and GetDataSources leaves the manager out. Other
    // exception types pass through to the caller.
    try {
      CXString text;
      if (m_pMsFeatureManager && m_pMsFeatureManager->GetXDevmode())
        m_pMsFeatureManager->GetXDevmode()->GetStringPropertyValue(XDevmode::kPropertyDataSourceText, text);
      CreateSavedSettingsMgr(text, printer, workflow.GetWorkFlowType(), false);
    } catch (ExceptionUserFailure const&) {
    }
  }
  ProductData* const product = workflow.GetProductDataObj();
  GetDeviceCapabilities()->PrepareForPrinter(printer, nullptr, false, false, capabilitiesArgument,
                                             workflow.GetWorkFlowType(), product, false);
  // The flag stays false without a feature manager or without its devmode access.
  bool flag = false;
  if (m_pMsFeatureManager) {
    if (MsDevmodeBase* access = m_pMsFeatureManager->GetMsDevmode()) flag = access->GetBoolProperty(kPreparationFlagProperty);
    // The pointer is handed on even when null, which replaces whatever services the manager was
    // given before.
    m_pMsFeatureManager->SetApplicationFeatureServices(services);
  }
  if (services) {
    // A workflow that is not open has no string loader to offer, so null is compared and, if
    // different, set.
    ProductStringLoader* loader = workflow.IsWorkflowOpen() ? workflow.GetWorkflowPtr()->GetProductStringLoader() : nullptr;
    // The services are refreshed only when the loader changes; their devmode and printer are
    // passed back unchanged. This comes before the workflow receives the services below, so it
    // gets them with the current loader.
    if (loader != services->GetStringLoader()) {
      services->SetSources(loader, services->GetDevmode(), services->GetPrinter());
      services->Refresh();
    }
  }
  workflow.PrepareForPrinter(printer, services, flag);
  // The feature manager may be null here, since it is optional throughout this method.
  workflow.LoadSettingsInitializeDataModelAndWriteDevmode(m_pMsFeatureManager.get(), loadMode, 1);
}

bool DataSourceProviderWithDataSources::PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
    WorkflowObjectWithReusableDataModel& workflow, HANDLE printer, int capabilitiesArgument,
    ApplicationFeatureServices* services) {
  // The result is false both when a TalmoException is caught and when the update itself returns
  // FALSE; only the first can show a message. Exceptions not derived from TalmoException leave the
  // method.
  try {
    PrepDataSources(workflow, printer, 2, capabilitiesArgument, services);
    return workflow.UpdatePublicAndPrivateDevmodeWithDataModelData() != FALSE;
  } catch (TalmoException const& failure) {
    // On a low-permission thread the message is skipped and the false result is the only sign of
    // the failure.
    if (!OperatingSystem::IsThreadWithLowPermissions())
      TalmoException::DisplayExceptionMessage(
          false, false, &failure, CXString(u"complugins\\datasourceproviderwithdatasources"), 177,
          CXString(u"DataSourceProviderWithDataSources::PrepDataSourcesInstantiateDataModelAndUpdateDevmode"),
          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CXString(),
          CXString(u"Exception thrown while instantiating a DataModel and updating devmode."));
    return false;
  }
}

// WorkflowBase: the interface of the workflow engine's object, shared by the engine and the
// plug-in, with the fields the plug-in writes directly.
#pragma once

#include "tlmwin/printoem.h"
#include "tlmwin/types.h"

class ApplicationFeatureServicesBase;
class DataModelManager;
class DataSourceProvider;
class MsFeatureManager;
class ProductData;
class ProductStringLoader;
class SavedSettingsMgr;

/// The workflow object the engine's "GetWorkflowObject" makes and "ReleaseWorkflowObject" frees.
/// Everything stored in the fields below stays the plug-in's; the workflow only uses it.
class WorkflowBase {
 public:
  virtual ~WorkflowBase() = default;

  /// The property sheets of the document and the device settings; the answer goes to the base driver.
  virtual LONG DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) = 0;
  virtual LONG DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) = 0;
  /// A document-event step that needs no work of the workflow: answers 0.
  virtual INT DoNothing(HANDLE printer, ULONG_PTR first, ULONG_PTR second) = 0;
  /// The workflow's part in a document event of a device context (CREATEDCPRE to DELETEDC but
  /// STARTDOCPOST, which is RunSettingsUI): `first` is the event's DEVMODE where it has one (the
  /// new DEVMODE of create-DC and reset-DC, the job's at STARTDOC) or its input, `second` its
  /// output. The answer is not used.
  virtual INT DocumentEventOperation(INT event, HANDLE printer, ULONG_PTR first, ULONG_PTR second) = 0;
  /// Shows the settings UI at a document event and answers whether it succeeded.
  virtual BOOL RunSettingsUI(HANDLE printer, PVOID devmodeData, ApplicationFeatureServicesBase* services,
                             PVOID buffers) = 0;
  /// Creates the UI manager for a settings session.
  virtual BOOL CreateUIManager(INT kind) = 0;
  virtual void SetUIMode(INT mode) = 0;
  /// Stores the printer handle and reads the printer's name.
  virtual void SetPrinterHandle(HANDLE printer) = 0;
  virtual INT GetWorkFlowType() = 0;
  /// The product string loader, made on first use from the product data.
  virtual ProductStringLoader* GetProductStringLoader() = 0;
  /// The product data, initialised for the printer handle on first use.
  virtual ProductData* GetProductDataObj() = 0;
  /// Reads an item of a DEVMODE; false when the DEVMODE holds none.
  virtual BOOL GetIntegerValueFromDevmode(DEVMODEW const* devmode, INT item, LONG& value) = 0;
  virtual BOOL GetStringValueFromDevmode(DEVMODEW const* devmode, INT item, LPWSTR text, DWORD count) = 0;
  virtual HRESULT NotImplemented(PVOID data) = 0;
  /// Builds the data model (mode 1 or 2, type 1 or 3) from the provider's data sources and the
  /// printer's device interface; nothing when one exists.
  virtual void InstantiateDatamodel(INT mode, INT type) = 0;
  /// Stores the manager, populates the data model's settings and writes the DEVMODE through it.
  virtual void LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* manager, INT mode, INT flags) = 0;
  /// Writes the data model into the DEVMODE through the attached feature manager.
  virtual BOOL UpdatePublicAndPrivateDevmodeWithDataModelData() = 0;
  /// Writes the data model to the registry unless the no-permission flag is set.
  virtual BOOL UpdateRegistryWithDataModelData(PVOID first, PVOID second, PVOID third) = 0;
  virtual void SetDevmode(DEVMODEW* devmode) = 0;
  virtual BOOL LoadCommonlyUsedFeaturesFromXmlConfigFile() = 0;
  /// The data-source provider the plug-in gave the object.
  virtual DataSourceProvider* GetDevmodeReader() = 0;
  /// The data model built by InstantiateDatamodel; null before.
  virtual DataModelManager* GetDataModelManager() = 0;

  // Fields the plug-in writes directly.
  MsFeatureManager* m_pMsFeatureManager = nullptr;
  DataSourceProvider* m_pDataSourceProvider = nullptr;
  ApplicationFeatureServicesBase* m_pApplicationFeatureServices = nullptr;
  bool m_bNoPermission = false;
  SavedSettingsMgr* m_pSavedSettingsMgr = nullptr;
  /// Set to 1 before a printer is initialised.
  INT m_iInitializingPrinter = 0;
};

/// The engine's exports, looked up by name.
using GetWorkflowObjectFunction = WorkflowBase* (*)(DataSourceProvider* provider);
using ReleaseWorkflowObjectFunction = void (*)(WorkflowBase* object);

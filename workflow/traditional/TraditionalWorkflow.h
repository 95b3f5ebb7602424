// TraditionalWorkflow: the workflow engine's object. A stand-in for what the plug-in calls: it
// builds the printer's data model from the provider's data sources and the printer's device
// interface (with the printer's stored device settings) and writes the DEVMODE through the plug-in's
// feature manager, and the model's device settings into the printer's; it shows no settings UI
// and adds no property-sheet page.
#pragma once

#include <memory>
#include <vector>

#include "CXString.h"
#include "WorkflowBase.h"

class DataSource;
class DeviceInterface;
class StringCapability;
class PrinterNameSource;
class ProductSettingsSource;
class StoredDeviceSettingsSource;

class TraditionalWorkflow : public WorkflowBase {
 public:
  explicit TraditionalWorkflow(DataSourceProvider* provider);
  ~TraditionalWorkflow() override;
  TraditionalWorkflow(TraditionalWorkflow const&) = delete;
  TraditionalWorkflow& operator=(TraditionalWorkflow const&) = delete;

  LONG DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) override;
  LONG DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) override;
  INT DoNothing(HANDLE, ULONG_PTR, ULONG_PTR) override { return 0; }
  INT DocumentEventOperation(INT, HANDLE printer, ULONG_PTR first, ULONG_PTR second) override {
    return DoNothing(printer, first, second);
  }
  BOOL RunSettingsUI(HANDLE, PVOID, ApplicationFeatureServicesBase*, PVOID) override { return TRUE; }
  BOOL CreateUIManager(INT) override { return TRUE; }
  void SetUIMode(INT mode) override { m_uiMode = mode; }
  void SetPrinterHandle(HANDLE printer) override;
  INT GetWorkFlowType() override { return 1; }
  ProductStringLoader* GetProductStringLoader() override;
  ProductData* GetProductDataObj() override;
  /// Items 2 and 3 (the secure-print passcode's shortest and longest length) and 5 and 6 (the
  /// saved job's), from the printer's data model; FALSE for another item or a passcode the
  /// printer does not take.
  BOOL GetIntegerValueFromDevmode(DEVMODEW const*, INT item, LONG& value) override;
  /// Items 4 and 7: the characters of the secure-print and of the saved job's passcode; FALSE
  /// also when they do not fit `count` units with their end.
  BOOL GetStringValueFromDevmode(DEVMODEW const*, INT item, LPWSTR text, DWORD count) override;
  HRESULT NotImplemented(PVOID) override { return E_NOTIMPL; }
  void InstantiateDatamodel(INT mode, INT type) override;
  void LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* manager, INT mode, INT flags) override;
  BOOL UpdatePublicAndPrivateDevmodeWithDataModelData() override;
  BOOL UpdateRegistryWithDataModelData(PVOID, PVOID, PVOID) override;
  void SetDevmode(DEVMODEW* devmode) override { m_devmode = devmode; }
  BOOL LoadCommonlyUsedFeaturesFromXmlConfigFile() override { return TRUE; }
  DataSourceProvider* GetDevmodeReader() override { return m_pDataSourceProvider; }
  DataModelManager* GetDataModelManager() override { return m_manager.get(); }

 private:
  /// The string capabilities of the secure-print (or the saved job's) passcode in the printer's
  /// data model, made and populated when there is none yet (no DEVMODE is written); null when
  /// the printer does not take the passcode or its model cannot be made.
  std::unique_ptr<StringCapability const> PasscodeCapability(bool savedJob);

  HANDLE m_printer = nullptr;
  CXString m_printerName;
  INT m_uiMode = 0;
  INT m_type = 0;
  DEVMODEW* m_devmode = nullptr;
  bool m_populated = false;
  std::unique_ptr<ProductData> m_product;
  std::unique_ptr<ProductStringLoader> m_loader;
  std::vector<DataSource*> m_sources;
  // Destroyed first: the model keeps pointers to the device interface, the printer's name, the
  // settings table and the strings.
  std::unique_ptr<DeviceInterface> m_device;
  std::unique_ptr<PrinterNameSource> m_printerNameSource;
  std::unique_ptr<StoredDeviceSettingsSource> m_storedSettings;
  std::unique_ptr<ProductSettingsSource> m_settingsTable;
  std::unique_ptr<DataModelManager> m_manager;
};

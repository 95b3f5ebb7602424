// WorkflowObject: the plug-in's holder of one workflow object: it chooses the printer's workflow
// library, loads it from the plug-in's own folder, creates and releases its object, and forwards
// the operations the plug-in calls.
#pragma once

#include "tlmwin/types.h"

class ApplicationFeatureServicesBase;
class DataSourceProvider;
class MsFeatureManager;
class ProductData;
class WorkflowBase;

/// The choice of workflow library for the printer (1 "tlmflow.dll", 2 "tlmwfwuKq.dll", 3
/// "tlmwfuvKq.dll", 0 none) from the driver's workflow file; a choice is kept as "XWorkflowDLL".
int DetermineWorkflowDllType(HANDLE printer);
/// Loads the chosen library (only by absolute path from the plug-in's folder) and creates its
/// workflow object, given the printer handle; nothing when an object is present already.
void LoadWorkflowDllAndCreateWorkflowObject(HANDLE printer, HMODULE& library, WorkflowBase*& object);
/// The library loaded within the plug-in's activation context; null when it cannot be loaded.
HMODULE LoadLibraryInOwnActivationContext(LPCWSTR path);
/// The file name of a workflow library choice; null outside 1 to 3.
LPCWSTR WorkflowLibraryName(int choice);

class WorkflowObject {
 public:
  WorkflowObject() = default;
  virtual ~WorkflowObject();
  WorkflowObject(WorkflowObject const&) = delete;
  WorkflowObject& operator=(WorkflowObject const&) = delete;

  virtual BOOL UpdateRegistryWithDataModelData(PVOID first, PVOID second, PVOID third);
  virtual BOOL UpdatePublicAndPrivateDevmodeWithDataModelData();
  /// True at once when open; else binds the library and object and answers whether one exists.
  virtual bool LoadWorkflow(HANDLE printer);
  /// Releases the object through its library and frees the library.
  void UnloadWorkflow();

  bool IsWorkflowOpen() const { return m_open; }
  WorkflowBase* GetWorkflowPtr();
  HMODULE GetLibrary() const { return m_library; }

  // Forwarding operations: ExceptionWorkflowObjectNotInitialized while no object exists.
  ProductData* GetProductDataObj();
  void SetMsFeatureManager(MsFeatureManager* manager);
  void SetApplicationFeatureServicesBase(ApplicationFeatureServicesBase* services);
  void SetDataSourceProviderPtr(DataSourceProvider* provider);
  void SetUserPrivileges(bool noPermission);
  void InstantiateDatamodel(int mode, int type);
  void LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* manager, int mode, int flags);
  bool LoadCommonlyUsedFeaturesFromXmlConfigFile();
  int GetWorkFlowType();

 private:
  WorkflowBase& Object(int line);

  bool m_open = false;
  HANDLE m_printer = nullptr;
  HMODULE m_library = nullptr;
  WorkflowBase* m_object = nullptr;
};

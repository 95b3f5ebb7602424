// WorkflowObjectWithReusableDataModel: a workflow holder that is also the data-source provider
// of its workflow, with the feature manager that ties the workflow to a DEVMODE and the use count
// that decides when the data model is released; and its scope lock.
#pragma once

#include <memory>

#include "ByteBuffer.h"
#include "DataSourceProviderWithDataSources.h"
#include "WorkflowObject.h"
#include "tlmwin/printoem.h"

class ApplicationFeatureServices;
class IPrintCoreHelperManager;
class MSDeviceCapabilities;
class XDevmode;

class WorkflowObjectWithReusableDataModel : public WorkflowObject, public DataSourceProviderWithDataSources {
 public:
  WorkflowObjectWithReusableDataModel();
  ~WorkflowObjectWithReusableDataModel() override;

  /// The base operation; once open the workflow's provider is this object.
  bool LoadWorkflow(HANDLE printer) override;
  /// The services for the printer and DEVMODE, made on first use, refreshed when they change.
  ApplicationFeatureServices* GetApplicationFeatureServices(HANDLE printer, DEVMODEW const* devmode,
                                                            MSDeviceCapabilities* capabilities);
  /// Prepares every feature object for the printer; true.
  bool PrepareForPrinter(HANDLE printer, ApplicationFeatureServices* services, bool metafile);
  /// PrepareForPrinter for a session of that kind over the DEVMODE; true.
  bool PrepareForPrinterWithDevmode(unsigned kind, HANDLE printer, DEVMODEW* devmode, IPrintCoreHelper* helper);
  /// Builds the feature manager over the DEVMODE; true when the DEVMODE carried the private part.
  /// A DEVMODE without the part, before any other was attached, gives way to the printer's user
  /// default DEVMODE (a copy kept by the object until the data model is released).
  bool CreateMsFeatureManagerFromDevmode(HANDLE printer, DEVMODEW* devmode, IPrintCoreHelper* helper,
                                         ApplicationFeatureServices* services);
  /// A copy of the DEVMODE (public and private part) kept by the object; its bytes.
  BYTE* KeepDevmodeCopy(DEVMODEW const* devmode);
  /// Unloads the workflow and deletes the data model's objects (not watermark and LAN fax).
  void ReleaseDataModel();

  unsigned GetSessionKind() const { return m_sessionKind; }
  int GetUseCount() const { return m_useCount; }
  /// Owners that keep the data model between calls set 1 right after construction.
  void SetUseCount(int count) { m_useCount = count; }

 private:
  friend class WorkflowObjectWithReusableDataModelLock;
  /// Attaches `xdevmode` to a copy of the printer's user default DEVMODE; raises the creation
  /// failure when there is none with the private part.
  void AttachUserDefaultDevmode(HANDLE printer, XDevmode& xdevmode);

  unsigned m_sessionKind = 0;
  int m_useCount = 0;
  /// What found the core helper of the feature manager when the caller gave none: it holds the
  /// helper and the base driver's code behind it, so it lives as long as the feature manager.
  std::unique_ptr<IPrintCoreHelperManager> m_pHelperManager;
  std::unique_ptr<ByteBuffer> m_pDevmodeCopy;
  ByteBuffer m_oUserDefaultDevmode;
};

/// Holds a wrapper for a scope: the data model is released when the lock that found the count
/// at 1 ends.
class WorkflowObjectWithReusableDataModelLock {
 public:
  explicit WorkflowObjectWithReusableDataModelLock(WorkflowObjectWithReusableDataModel& object);
  virtual ~WorkflowObjectWithReusableDataModelLock();
  WorkflowObjectWithReusableDataModelLock(WorkflowObjectWithReusableDataModelLock const&) = delete;
  WorkflowObjectWithReusableDataModelLock& operator=(WorkflowObjectWithReusableDataModelLock const&) = delete;

 private:
  WorkflowObjectWithReusableDataModel* m_object;
};

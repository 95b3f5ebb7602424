// MsFeatureManager: the data source that ties a DEVMODE to the data model. A stand-in: it keeps
// its printer, private DEVMODE, base-driver access and services and counts the DEVMODE writes;
// the mapping of the DEVMODE's values is not built yet.
#pragma once

#include "DataSource.h"
#include "tlmwin/types.h"

class ApplicationFeatureServicesBase;
class FeatureServices;
class MsDevmode;
class XDevmode;

class MsFeatureManager : public DataSource {
 public:
  MsFeatureManager(HANDLE printer, MsDevmode* access, XDevmode* devmode, ApplicationFeatureServicesBase* services)
      : m_printer(printer), m_access(access), m_devmode(devmode), m_services(services) {}

  void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
  void UpdateCurrentSettings(FeatureServices&) override {}

  /// Writes the data model's settings into the DEVMODE; here only counted.
  virtual void WriteDevmode(FeatureServices& /*services*/) { ++m_devmodeWrites; }
  int GetDevmodeWrites() const { return m_devmodeWrites; }

  HANDLE GetPrinter() const { return m_printer; }
  XDevmode* GetXDevmode() const { return m_devmode; }
  /// The base-driver DEVMODE access object; may be null.
  MsDevmode* GetMsDevmode() const { return m_access; }
  void SetApplicationFeatureServices(ApplicationFeatureServicesBase* services) { m_services = services; }
  ApplicationFeatureServicesBase* GetApplicationFeatureServices() const { return m_services; }

 private:
  HANDLE m_printer;
  MsDevmode* m_access;
  XDevmode* m_devmode;
  ApplicationFeatureServicesBase* m_services;
  int m_devmodeWrites = 0;
};

// The tests' way to the device interface's private steps: the family dispatch, the device state
// that the constructor settles and the status object it made.
#pragma once

#include <memory>
#include <tuple>
#include <utility>

#include "DeviceInterface.h"
#include "SourceDataIntegratorInterfaces.h"

struct DeviceInterfaceTestAccess {
  using Integration = DeviceInterface::FamilyIntegration;
  static Integration Select(int family) { return DeviceInterface::SelectFamilyIntegration(family); }
  static Integration Pendra() { return &DeviceInterface::IntegrateSourceDataPendra; }
  static Integration Cavrel() { return &DeviceInterface::IntegrateSourceDataCavrel; }
  static Integration Morvane() { return &DeviceInterface::IntegrateSourceDataMorvane; }
  static Integration Olvarin() { return &DeviceInterface::AddOlvarinConstraints; }
  static Integration Sorvik() { return &DeviceInterface::IntegrateSourceDataSorvik; }
  static Integration Quellis() { return &DeviceInterface::IntegrateSourceDataQuellis; }
  static void WriteLanFax(CXString const& printer, CXString const& port, DeviceStatus::_LDAPServerData const& data) {
    DeviceInterface::WriteLANFaxRegistryValues(printer, port, nullptr, data);
  }
  static void SetDeviceState(DeviceInterface& device, DeviceInterface::DeviceState state) {
    device.m_deviceState = state;
  }
  /// The constraint sets the common set and the families call.
  using RowSetMember = void (DeviceInterface::*)(IConstraintsIntegratorMkII&);
  static RowSetMember Zvtk() { return &DeviceInterface::AddCommonZVTKConstraints; }
  static RowSetMember Xps() { return &DeviceInterface::AddXpsDriverConstraints; }
  static RowSetMember EnvelopeBidirectional() { return &DeviceInterface::AddEnvelopeSizeTypeConstraintsBidirectional; }
  static RowSetMember EnvelopeUnidirectional() {
    return &DeviceInterface::AddEnvelopeSizeTypeConstraintsUnidirectionalUsability;
  }
  static RowSetMember OlvarinInstallableOpt() { return &DeviceInterface::AddOlvarinConstraintsInstallableOpt; }
  static RowSetMember OlvarinOutputDestination() { return &DeviceInterface::AddOlvarinConstraintsOutputDestination; }
  static RowSetMember OlvarinFinishing() { return &DeviceInterface::AddOlvarinConstraintsFinishing; }
  /// The identity the Cavrel entry recorded: product id, model name, colour flag.
  static std::tuple<CXString, CXString, bool> CavrelIdentity(DeviceInterface const& device) {
    return {device.m_productUniqueId, device.m_productModelName, device.m_colorDevice};
  }
  /// What the integration's first step records: the model's integrator interfaces.
  static void BeginIntegration(DeviceInterface& device, SourceDataIntegratorInterfaces& integrator) {
    device.m_pIntegratorInterfaces = &integrator;
    device.m_pCapabilitiesIntegrator = &integrator.GetCapabilitiesIntegrator();
  }
  /// Puts `status` in the place of the status object the constructor made (or did not make).
  static void SetStatus(DeviceInterface& device, std::unique_ptr<DeviceStatus> status) {
    device.m_pStatus = std::move(status);
  }
};

// DeviceInterface: the data model's view of one physical printer: a data source that adds the
// device's capabilities and constraints, and an observer of the model's events. Each group of its
// operations lives in a source file of its own (DeviceInterface*.cpp); the device constraint sets
// it hands over to are in constraintsets/.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "CriticalResource.h"
#include "DataModelIds.h"
#include "DataSource.h"
#include "IObserver.h"
#include "tlmwin/types.h"

class ByteBuffer;
class FeatureServices;
class ICapabilitiesIntegrator;
class IConstraintsIntegratorMkII;
class ListOfFeaturesRef;
class ProductData;
class SourceDataIntegratorInterfaces;

class DeviceInterface : public IObserver, public DataSource {
 public:
  /// How much the driver talks to the device.
  enum _BidiFlag : std::int32_t {
    BIDI_NONE = 0,
    BIDI_FULL = 1,
    BIDI_REDUCED = 2,
  };
  /// What the constructor settled about the device.
  enum DeviceState : std::int32_t {
    DEVICE_STATE_IDENTIFIED = 0,
    DEVICE_STATE_NOT_IDENTIFIED = 1,
    DEVICE_STATE_NOT_DETERMINED = 2,
  };

  /// Keeps the printer's name, port, handle, bidi flag, option bits and product data (not owned;
  /// null when there is none) and reads the driver's page-description-language bits. The
  /// device-capability bytes are accepted and not used. The communities are secrets: they are
  /// never logged.
  DeviceInterface(CXString const& printerName, CXString const& port, HANDLE printer, _BidiFlag bidiFlag,
                  std::uint64_t flags, ProductData* productData, ByteBuffer const* deviceCapabilities,
                  CXString readCommunity, CXString writeCommunity);
  ~DeviceInterface() override;
  DeviceInterface(DeviceInterface const&) = delete;
  DeviceInterface& operator=(DeviceInterface const&) = delete;

  /// Acts on event 21115 (the printer papers' stock library): its parameter is the destination
  /// path, a CXString.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  /// Adds the common device capabilities and constraints and hands over to the constraint set of
  /// the device's controller family.
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// Keeps the services as the current-settings services, registers for the device events and
  /// sets the device links, the connection state, the print rate, the separator and colour-change
  /// flags in the current settings.
  void UpdateCurrentSettings(FeatureServices& services) override;

  /// Moves the value and specified state of an installable-option feature to its member of the
  /// installable-options collection 926 in `settings`.
  void ProcessInstallableOptionsUpgradeInParticularSettings(ListOfFeaturesRef& settings,
                                                            DataModelIds::tagFeatureEnum feature);

  /// The default of boolean feature 247 "color-supported" in the interfaces' default settings.
  bool IsColorDevice(SourceDataIntegratorInterfaces& integrator);

  /// Fetches the device's stock library into `destination` through the outside stock-library
  /// client; true when the destination now holds the client's complete output. The destination
  /// is deleted first; it is replaced only by a complete file.
  bool GetStockLibraryDataFromDevice(CXString const& destination);

  /// The device constraint sets: the common one, the Quellis one, the colour-option one and one
  /// per controller family.
  void AddCommonConstraints(IConstraintsIntegratorMkII& constraints);
  void AddQuellisConstraints(IConstraintsIntegratorMkII& constraints);
  void AddNewColorUIConstraints(IConstraintsIntegratorMkII& constraints);
  void AddSorvikConstraints(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints);
  void AddMorvaneConstraints(IConstraintsIntegratorMkII& constraints);
  void AddCavrelConstraints(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints);
  void AddOlvarinConstraints(SourceDataIntegratorInterfaces& integrator);
  void AddPendraConstraints(SourceDataIntegratorInterfaces& integrator);

  /// Where the stock-library client is found (machine-wide, below the driver's key): the value
  /// "JavaExecutable" names the Java program by an absolute path, "ClientMainClass" the client's
  /// main class.
  static constexpr WCHAR kStockLibrarySettingsKey[] = u"StockLibraryClient";
  /// The priority with which the device objects register for events.
  static constexpr unsigned int kDeviceEventPriority = 26022;

  /// An IPv6 literal in square brackets, as a URL's host; any other address as it is.
  static CXString WrapIPv6Address(CXString const& address);

 private:
  friend struct DeviceInterfaceTestAccess;

  /// One family's constraint integration.
  using FamilyIntegration = void (DeviceInterface::*)(SourceDataIntegratorInterfaces&);

  /// Features 487, 488 and 776 and the colour-consistency constraints that the device's facts select.
  void IntegrateSourceDataCommon(SourceDataIntegratorInterfaces& integrator);
  /// The family integration for the controller family and product unique id; null for none.
  static FamilyIntegration SelectFamilyIntegration(int family, CXString const& productUniqueId);
  void IntegrateSourceDataPendra(SourceDataIntegratorInterfaces& integrator);
  void IntegrateSourceDataCavrel(SourceDataIntegratorInterfaces& integrator);
  void IntegrateSourceDataMorvane(SourceDataIntegratorInterfaces& integrator);
  void IntegrateSourceDataOlvarin(SourceDataIntegratorInterfaces& integrator);
  void IntegrateSourceDataSorvik(SourceDataIntegratorInterfaces& integrator);
  void IntegrateSourceDataQuellis(SourceDataIntegratorInterfaces& integrator);
  /// The device's web-page links in the current settings.
  void UpdateDeviceLinks(FeatureServices& services);

  CXString m_port;
  _BidiFlag m_bidiFlag;
  std::uint64_t m_flags;
  HANDLE m_hPrinter;
  std::uint64_t m_pdlBits = 0;
  CXString m_printerName;
  std::int32_t m_deviceState = DEVICE_STATE_NOT_DETERMINED;
  FeatureServices* m_pCurrentSettingsServices = nullptr;
  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  ICapabilitiesIntegrator* m_pCapabilitiesIntegrator = nullptr;
  ProductData* m_pProductData;
  CriticalResource m_lock{u"DeviceInterfaceResource"};
  /// How long the stock-library client may run before it is ended with its children.
  DWORD m_stockLibraryClientLimitMs = 45000;
};

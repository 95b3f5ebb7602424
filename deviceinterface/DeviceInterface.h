// DeviceInterface: the data model's view of one physical printer: a data source that adds the
// device's capabilities and constraints, and an observer of the model's events. Each group of its
// operations lives in a source file of its own (DeviceInterface*.cpp); the device constraint sets
// it hands over to are in constraintsets/.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "AutoConfig.h"
#include "BasicDeviceDetection.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "CriticalResource.h"
#include "DataModelIds.h"
#include "DataSource.h"
#include "DevCapInterface.h"
#include "DeviceStatus.h"
#include "FeatureIdWithContext.h"
#include "IObserver.h"
#include "JobStatus.h"
#include "K47ColorPin.h"
#include "K47CustomType.h"
#include "ThreadedWsd.h"
#include "VelmoorVCDs.h"
#include "tlmwin/types.h"

class DataModelObserverInterfaces;
class FeatureServices;
class ICapabilitiesIntegrator;
class IConstraintsIntegratorMkII;
class ListOfFeaturesRef;
class ProductData;
class SourceDataIntegratorInterfaces;
struct DeviceRowFacts;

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

  /// What kind of status object the device got.
  enum StatusKind : std::int32_t { STATUS_NONE = 0, STATUS_SNMP = 1, STATUS_VONT = 2 };

  /// Keeps the printer's name, port, handle, bidi flag, option bits and product data (not owned;
  /// null when there is none) and reads the driver's page-description-language bits. With bidi
  /// and a port it identifies the device (on this thread, bounded by the SNMP time limits),
  /// re-initialises the product data from the device's identity, creates the status object and
  /// starts the download objects; otherwise, or when the device does not answer, only the
  /// capabilities file and the auto-configuration are read from their caches and files. The
  /// device-capability bytes are accepted and not used. The communities are secrets: they are
  /// never logged.
  DeviceInterface(CXString const& printerName, CXString const& port, HANDLE printer, _BidiFlag bidiFlag,
                  std::uint64_t flags, ProductData* productData, ByteBuffer const* deviceCapabilities,
                  CXString readCommunity, CXString writeCommunity);
  /// Deletes the status object first (it stops its thread), then the download objects stop
  /// theirs in reverse order of declaration.
  ~DeviceInterface() override;
  DeviceInterface(DeviceInterface const&) = delete;
  DeviceInterface& operator=(DeviceInterface const&) = delete;

  /// Feature changes: 625 in the defaults imports the device's restrictions once; the first
  /// change of 168 in the current settings hands the device status to the model once; 658 sets
  /// 660 by the colour permission; an installable option moves into its collection member.
  /// Events: 21049 writes the LAN-fax registry values, 21115 fetches the stock library into the
  /// path its parameter (a CXString) names.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  /// The job-status object, then the status object when there is one.
  void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& sources) override;
  /// Registers for the first change of 625 in the defaults and for the installable options.
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  /// Registers for 658 and 168 in the current settings and the installable options, and, for an
  /// identified device, lets the colour-permission, auto-configuration, paper-type and colour-mode
  /// objects register.
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;

  // ---- Queries ------------------------------------------------------------------------------
  /// False unless the device was identified and its job-status object tracks jobs.
  bool DoesPrinterTrackJobs();
  /// -1 unless the device was identified; else the cancel's result, after which the job list is
  /// refreshed.
  int DeleteActivePrintJob(int jobId);
  bool FindCompletedVelmoorJob(JobStatus::_CompletedJob const& job);
  /// The auto-configuration's installable options into the current settings.
  void UpdateDataModelWithAutoConfigInfo();
  /// Refreshes the status object (when there is one), then the job list.
  void ForcedRefreshDeviceStatus();
  /// Answers the previous refresh interval; the new one goes to the status object, the job refresh
  /// rate to the job-status object.
  int SetRefreshInterval(int interval, int jobRefreshRate);
  CXString const& GetPort();
  CXString const& GetName();
  CXString const& GetModelName();
  /// Whether the device was identified and its product data initialised.
  bool IsValid();
  /// The device state the constructor settled, and the kind of status object it made.
  DeviceState GetDeviceState() const { return static_cast<DeviceState>(m_deviceState); }
  StatusKind GetStatusKind() const { return m_statusKind; }
  /// One download object, for the report of what the constructor started.
  struct HelperReport {
    char const* name;
    ThreadedBidi const* helper;
  };
  /// Every download object in the order of initialisation, the status object (when there is one)
  /// before the job-status object; the colour-mode object last.
  std::vector<HelperReport> GetHelpers() const;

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

  /// The device's LAN-fax and directory-server settings (from the status object) into the user's
  /// registry below the printer's and port's key; nothing without a status object or its data.
  /// The texts are device answers: each is bounded and stored as a plain string.
  void UpdateLANFaxRegistryInfo();

  /// Fetches the device's stock library into `destination` through the outside stock-library
  /// client; true when the destination now holds the client's complete output. The destination
  /// is deleted first; it is replaced only by a complete file.
  bool GetStockLibraryDataFromDevice(CXString const& destination);

  /// The device constraint sets: the common one, the Quellis one, the colour-option one and one
  /// per controller family.
  void AddCommonConstraints(IConstraintsIntegratorMkII& constraints);
  /// Keeps the driver's collation selection and the sheet collation in step; the common set's first rows.
  void AddCollationFeatureSyncConstraints(IConstraintsIntegratorMkII& constraints);
  /// The job-ticket rules of a device whose product information enables the PJL comment job
  /// ticket at level 0.9 or higher; nothing for any other device or without product data.
  void AddCommonZVTKConstraints(IConstraintsIntegratorMkII& constraints);
  /// What the XPS driver does not offer, chosen by controller family and product id; the common
  /// set calls it for an XPS driver only.
  void AddXpsDriverConstraints(IConstraintsIntegratorMkII& constraints);
  void AddQuellisConstraints(IConstraintsIntegratorMkII& constraints);
  void AddNewColorUIConstraints(IConstraintsIntegratorMkII& constraints);
  void AddSorvikConstraints(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints);
  void AddMorvaneConstraints(IConstraintsIntegratorMkII& constraints);
  void AddCavrelConstraints(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints);
  void AddOlvarinConstraints(SourceDataIntegratorInterfaces& integrator);
  void AddPendraConstraints(SourceDataIntegratorInterfaces& integrator);
  /// Facts that replace the device's own answers where the constraint sets ask them (product id,
  /// model name, driver language, colour, engine, supported features, controller family), for
  /// listings of the rows another device would get; set before the model is populated.
  void SetConstraintRowFacts(DeviceRowFacts const& facts);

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

  /// The one restriction of the media type to the device's envelope types while an envelope
  /// size is chosen, chosen by controller family and product id.
  void AddEnvelopeSizeTypeConstraintsBidirectional(IConstraintsIntegratorMkII& constraints);
  /// The Morvane family's halftone and output-bin rules, which its set calls at their places.
  void AddMorvaneConstraintsHalftone(IConstraintsIntegratorMkII& constraints);
  void AddMorvaneConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  /// The preference of the envelope media type while an envelope size is chosen.
  void AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(IConstraintsIntegratorMkII& constraints);
  /// The Sorvik models QKAT and QKAU's rows of one area, which the family's dispatch chose.
  void AddQKATConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
  void AddQKATConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKATConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  void AddQKATConstraintsFinishing(IConstraintsIntegratorMkII& constraints);
  void AddQKAUConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
  void AddQKAUConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKAUConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  void AddQKAUConstraintsFinishing(IConstraintsIntegratorMkII& constraints);

  /// The Cavrel family's sets: its three common blocks, its installable options and its two
  /// platforms' rows, read the identity AddCavrelConstraints recorded.
  void AddCommonCavrelConstraints(IConstraintsIntegratorMkII& constraints);
  void AddCommonCavrelConstraints2(IConstraintsIntegratorMkII& constraints);
  void AddCommonCavrelConstraints3(IConstraintsIntegratorMkII& constraints);
  void AddCavrelConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
  void AddOrdalinBasedConstraints(IConstraintsIntegratorMkII& constraints);
  void AddLustrinBasedConstraints(IConstraintsIntegratorMkII& constraints);
  /// The sets of single Cavrel models the entry and the third common block call.
  void AddQKACConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
  void AddQKABConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
  void AddQKAFConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
  void AddZ104ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
  void AddZ105ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
  void AddQKALConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
  void AddQKALConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKAGConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKAMConstriants(IConstraintsIntegratorMkII& constraints);
  void AddZ105ConstraintsMedia(IConstraintsIntegratorMkII& constraints);
  void AddZ104ConstraintsMedia(IConstraintsIntegratorMkII& constraints);
  void AddQKACConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKAEConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKAEConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  void AddQKABConstraintsPageDelivery(IConstraintsIntegratorMkII& constraints);
  void AddQKABConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKADConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  void AddQKADConstraints(IConstraintsIntegratorMkII& constraints);
  void AddQKALConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  void AddQKAOConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  void AddQKACConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  void AddQKACConstraintsOutputDestination2(IConstraintsIntegratorMkII& constraints);
  void AddQKACConstraintsOutputDestination3(IConstraintsIntegratorMkII& constraints);
  void AddQKABConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  /// One of the family's own sets by its cavrelconstraints::Member number.
  void AddCavrelFamilySet(int member, IConstraintsIntegratorMkII& constraints);
  /// Every set the Cavrel frame calls, in the order of cavrelconstraints::Member.
  using CavrelSet = void (DeviceInterface::*)(IConstraintsIntegratorMkII&);
  static std::span<CavrelSet const> CavrelSets();

  /// The Olvarin family's sub-sets, called by AddOlvarinConstraints at their places: installed
  /// options, output destinations, trays with the six models' own tray sets, the bypass tray's
  /// feed edge, finishing, and the job-ticket row (which asks the interfaces for the integrator).
  void AddOlvarinConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
  void AddOlvarinConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  void AddOlvarinConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddOlvarinConstraintsBypassTrayFeedEdge(IConstraintsIntegratorMkII& constraints);
  void AddOlvarinConstraintsFinishing(IConstraintsIntegratorMkII& constraints);
  void AddOlvaJOTFConstraints(SourceDataIntegratorInterfaces& integrator);
  void AddQKBDConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddZ113ConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKBGConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKBFConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKAXConstraintsTray(IConstraintsIntegratorMkII& constraints);
  void AddQKAYConstraintsTray(IConstraintsIntegratorMkII& constraints);

  /// The Pendra family's sub-sets, called by AddPendraConstraints at their places: the colour
  /// options, the output destination and the job-ticket rows (which ask the interfaces for the
  /// integrator).
  void AddColorOptionsConstraints(IConstraintsIntegratorMkII& constraints);
  void AddPendraConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
  void AddPendraJOTFConstraints(SourceDataIntegratorInterfaces& integrator);

  /// Features 487, 488 and 776 and the colour-consistency constraints that the device's facts select.
  void IntegrateSourceDataCommon(SourceDataIntegratorInterfaces& integrator);
  /// The family integration for the controller family; null for none.
  static FamilyIntegration SelectFamilyIntegration(int family);
  void IntegrateSourceDataPendra(SourceDataIntegratorInterfaces& integrator);
  void IntegrateSourceDataCavrel(SourceDataIntegratorInterfaces& integrator);
  void IntegrateSourceDataMorvane(SourceDataIntegratorInterfaces& integrator);
  void IntegrateSourceDataOlvarin(SourceDataIntegratorInterfaces& integrator);
  void IntegrateSourceDataSorvik(SourceDataIntegratorInterfaces& integrator);
  void IntegrateSourceDataQuellis(SourceDataIntegratorInterfaces& integrator);
  /// In the Libera distribution: the support site's address (with the language) into the links
  /// 829, 832 and 833 that are supported, and 831 no longer supported; answers the links it set.
  std::vector<LONG> UpdateLiberaLinks(FeatureServices& services);
  /// The device's web-page links in the current settings; those of `liberaLinks` get no second
  /// language suffix.
  void UpdateDeviceLinks(FeatureServices& services, std::vector<LONG> const& liberaLinks);

  /// The construction's steps: identification and status object, then the download objects.
  void ConnectToDevice(CXString const& deviceIdentity);
  void InitializeDownloadObjects();
  /// The registry values of UpdateLANFaxRegistryInfo.
  static void WriteLANFaxRegistryValues(CXString const& printerName, CXString const& portName, HANDLE printer,
                                        DeviceStatus::_LDAPServerData const& data);
  /// The colour permission of 658 into 660.
  void UpdatePrivilegedColorPrint();

  CXString m_port;
  CXString m_readCommunity;
  _BidiFlag m_bidiFlag;
  std::uint64_t m_flags;
  HANDLE m_hPrinter;
  std::uint64_t m_pdlBits = 0;
  CXString m_printerName;
  CXString m_modelName;
  /// The media type and the media size option at any level, kept by integration.
  FeatureIdWithContext m_mediaTypeContext;
  FeatureIdWithContext m_mediaSizeContext;
  std::int32_t m_refreshInterval = 3000;
  std::int32_t m_deviceState = DEVICE_STATE_NOT_DETERMINED;
  FeatureServices* m_pCurrentSettingsServices = nullptr;
  DataModelObserverInterfaces* m_pIntegrateObserverInterfaces = nullptr;
  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  ICapabilitiesIntegrator* m_pCapabilitiesIntegrator = nullptr;
  std::unique_ptr<DeviceStatus> m_pStatus;
  StatusKind m_statusKind = STATUS_NONE;
  bool m_statusHandedOver = false;  // the first change of 168 handed the status to the model
  ByteBuffer m_deviceCapabilitiesDocument;
  AutoConfig m_autoConfig;
  K47CustomType m_customType;
  K47ColorPin m_colorPin;
  VelmoorVCDs m_colorModes;
  JobStatus m_jobStatus;
  DevCapInterface m_devCap;
  ThreadedWsd m_wsd;
  BasicDeviceDetection m_detection;
  ProductData* m_pProductData;
  std::unique_ptr<DeviceRowFacts> m_pRowFacts;
  /// The Cavrel family's identity of the device: set by AddCavrelConstraints on every call, kept after it.
  CXString m_productUniqueId;
  CXString m_productModelName;
  bool m_colorDevice = false;
  DWORD m_creationTick;
  CriticalResource m_lock{u"DeviceInterfaceResource"};
  /// How long the stock-library client may run before it is ended with its children.
  DWORD m_stockLibraryClientLimitMs = 45000;
};

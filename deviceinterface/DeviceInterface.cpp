// DeviceInterface: construction (identification, status object, download objects), destruction,
// the observer registrations, the notifications it acts on and its small queries.
#include "DeviceInterface.h"

#include "BasicExecutionContext.h"
#include "CActiveDirectoryGroup.h"
#include "DataModelObserverInterfaces.h"
#include "DeviceRowGuards.h"
#include "DeviceStatusSNMP.h"
#include "DeviceStatusVONT.h"
#include "EventNotification.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "INotification.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "ProductData.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "tlmwin/kernel.h"

namespace {

using namespace DataModelIds;
using handler_ids::Path;
using Mode = ThreadedBidi::_TerminationMode;

/// The group of the driver's page-description-language bits.
constexpr std::uint64_t kPdlMask = 0x7C0;
constexpr LONG kCbrUserRestricted = 625;  // "tlmd-cbr-user-restricted"
constexpr LONG kJob = 1, kColorAccessControl = 658, kColorGroupList = 659, kPrivilegedColorPrint = 660;
// Together these form one path, 477 then 210 then 168. Registering and unregistering both build it
// from these constants, so the two calls name the same observer entry.
constexpr LONG kEffectiveCol = 477, kMediaCol = 210, kMediaSizeOption = 168;
constexpr LONG kEnabled = 9466, kYes = 9468, kNo = 9469;
// An observer is withdrawn with the same priority it was registered with, so a change to either
// constant reaches both calls.
constexpr unsigned int kPriorityFeatureSync = 26007, kPriorityDelayed = 26018;
/// The product without a status object.
constexpr WCHAR kNoStatusProduct[] = u"QKAZ";
/// The model whose auto-configuration reads its file by the port even without bidi.
constexpr WCHAR kUniversalModel[] = u"tlmd-upd-family_m";
/// Flags bit 0: track jobs on the device.
constexpr std::uint64_t kTrackJobs = 1;

/// The installable-option features, in registration order.
constexpr LONG kInstallableOptions[] = {546, 814, 265, 756, 271, 493, 933, 489, 270, 653, 264, 262, 458,
                                        593, 239, 267, 266, 268, 826, 263, 269, 492, 494, 757, 651};

// The table searched here also drives both registration loops, so an option added to it is
// registered for and acted on without further edits.
bool IsInstallableOption(LONG feature) {
  for (LONG option : kInstallableOptions)
    if (option == feature) return true;
  return false;
}

SettingsInstanceId Defaults() { return SettingsInstanceId(SETTINGS_DEFAULT); }
SettingsInstanceId Current() { return SettingsInstanceId(SETTINGS_CURRENT); }
FeatureChangeId ValueChanged() { return FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED); }

/// A product-data value that is absent or blank.
bool IsBlankInfo(ProductData& product, WCHAR const* key) {
  CXString value = product.GetInfo(CXString(key));
  return value.IsEmpty() || value.IsBlank();
}

/// One download object's termination mode for bidi flag 1 and 2.
struct ModePair {
  Mode full;
  Mode reduced;
};
constexpr ModePair kDevCapModes{ThreadedBidi::TERMINATION_MODE_4, ThreadedBidi::TERMINATION_MODE_4};
constexpr ModePair kAutoConfigModes{ThreadedBidi::TERMINATION_MODE_4, ThreadedBidi::TERMINATION_MODE_2};
constexpr ModePair kWsdModes{ThreadedBidi::TERMINATION_MODE_3, ThreadedBidi::TERMINATION_MODE_1};
constexpr ModePair kCustomTypeModes{ThreadedBidi::TERMINATION_MODE_3, ThreadedBidi::TERMINATION_MODE_2};
constexpr ModePair kColorPinModes{ThreadedBidi::TERMINATION_MODE_5, ThreadedBidi::TERMINATION_MODE_2};
/// The status and job-status objects run with full bidi only.
constexpr Mode kFullOnlyMode = ThreadedBidi::TERMINATION_MODE_5;

}  // namespace

DeviceInterface::DeviceInterface(CXString const& printerName, CXString const& port, HANDLE printer,
                                 _BidiFlag bidiFlag, std::uint64_t flags, ProductData* productData,
                                 ByteBuffer const*, CXString readCommunity, CXString writeCommunity)
    : m_readCommunity(readCommunity),
      m_bidiFlag(bidiFlag),
      m_flags(flags),
      m_hPrinter(printer),
      m_autoConfig(readCommunity),
      m_jobStatus(readCommunity, writeCommunity),
      m_wsd(port, productData),
      m_detection(readCommunity),
      m_pProductData(productData),
      m_creationTick(GetTickCount()) {
  // The object is named so that it lasts until the constructor returns; as an unnamed temporary it
  // would end with this statement, before the device is contacted.
  ExecutionContextLifetime const context(std::make_unique<BasicExecutionContext>(
      ECIE_DEVICE_INTERFACE_CTOR, CXString(u"DeviceInterface.cpp"), CXString(u"DeviceInterface::DeviceInterface"),
      __LINE__, false, CXString()));
  m_printerName = printerName;
  m_port = port;
  // A job-ticket generator without a printer has no driver to ask: its PDL bits stay clear.
  if (Printer::IsValidHandle(printer)) m_pdlBits = PrintDriver().GetDriverCapability(printer, kPdlMask);

  if (m_bidiFlag != BIDI_NONE && !m_port.IsEmpty()) {
    m_detection.Initialize(ThreadedBidi::TERMINATION_MODE_4, m_port, m_pProductData);
    if (m_detection.IsConnectionLive()) {
      m_modelName = m_detection.GetModelString();
      ConnectToDevice(m_detection.GetDeviceString());
      // ConnectToDevice settles m_deviceState. A live device that matches no known product stays
      // unidentified and takes the branch below instead.
      if (m_deviceState == DEVICE_STATE_IDENTIFIED) InitializeDownloadObjects();
    }
  }
  // Three cases arrive here: bidi off or no port, and no live connection, which both leave the
  // state NOT_DETERMINED, and a failed identification, which leaves NOT_IDENTIFIED.
  if (m_deviceState != DEVICE_STATE_IDENTIFIED) {
    // Cached or file data only: no device answers here.
    m_devCap.Initialize(ThreadedBidi::TERMINATION_MODE_2, CXString(), m_pProductData);
    // Without product data this is false, so the auto-configuration then gets an empty port, as it
    // does for every model but the universal one.
    bool universal = m_pProductData && m_pProductData->GetModelName().Compare(kUniversalModel) == 0;
    m_autoConfig.Initialize(ThreadedBidi::TERMINATION_MODE_2, universal ? m_port : CXString(), m_pProductData);
  }
}

void DeviceInterface::ConnectToDevice(CXString const& deviceIdentity) {
  // The identity is tried on a local object first, so the caller's product data keeps its contents
  // when the device is not recognised.
  ProductData device;
  bool identified = device.Initialize(m_hPrinter, deviceIdentity, ProductData::MODEL_TYPE_SYSOBJECTID_ONLY, CXString());
  m_deviceState = identified ? DEVICE_STATE_IDENTIFIED : DEVICE_STATE_NOT_IDENTIFIED;
  if (!identified) return;
  // A QKAZ device still counts as identified, but m_pStatus stays null and the kind STATUS_NONE.
  // That is why every use of m_pStatus tests it first.
  if (device.GetPrinterProductUniqueId().Compare(kNoStatusProduct) != 0) {
    // Only presence counts, not the content: an absent or blank VONT_SUPPORT selects SNMP, while
    // any other text, even "0", selects VONT.
    if (IsBlankInfo(device, u"VONT_SUPPORT")) {
      m_pStatus = std::make_unique<DeviceStatusSNMP>(m_hPrinter, deviceIdentity, m_readCommunity, m_flags);
      m_statusKind = STATUS_SNMP;
    } else {
      m_pStatus = std::make_unique<DeviceStatusVONT>(m_hPrinter, m_flags);
      m_statusKind = STATUS_VONT;
    }
    // The status object starts with the initial 3000 here; later changes reach it through
    // SetRefreshInterval.
    m_pStatus->SetRefreshRate(m_refreshInterval);
  }
  // This comes before InitializeDownloadObjects, so the helpers receive product data that already
  // describes the device found rather than the one the caller assumed.
  if (m_pProductData)
    m_pProductData->Initialize(m_hPrinter, deviceIdentity, ProductData::MODEL_TYPE_SYSOBJECTID, CXString());
}

void DeviceInterface::InitializeDownloadObjects() {
  bool const full = m_bidiFlag == BIDI_FULL;
  // The constructor gets here only with a bidi flag other than none, so "not full" means reduced.
  // The auto-configuration, for example, runs in mode 4 with BIDI_FULL and in mode 2 with
  // BIDI_REDUCED.
  auto mode = [full](ModePair const& modes) { return full ? modes.full : modes.reduced; };
  m_devCap.Initialize(mode(kDevCapModes), m_port, m_pProductData);
  m_autoConfig.Initialize(mode(kAutoConfigModes), m_port, m_pProductData);
  m_wsd.Initialize(mode(kWsdModes), m_port, m_pProductData);
  m_customType.Initialize(mode(kCustomTypeModes), m_port, m_pProductData);
  m_colorPin.Initialize(mode(kColorPinModes), m_port, m_pProductData);
  // With reduced bidi the status object may exist and is still offered as a data source, but
  // neither it nor the job-status object is initialised.
  if (!full) return;
  if (m_pStatus) m_pStatus->Initialize(kFullOnlyMode, m_port, m_pProductData);
  // Only bit 0 is tested: flags of 3 start job tracking, flags of 2 do not.
  if (m_flags & kTrackJobs) m_jobStatus.Initialize(kFullOnlyMode, m_port, m_pProductData);
}

// Members are destroyed in reverse order of declaration, and m_pStatus is declared before the
// helpers, so without this reset it would go after them instead of first.
DeviceInterface::~DeviceInterface() { m_pStatus.reset(); }

// The pointers refer to members of this object, which keeps ownership; the receiver must not
// delete them or use them after this object is gone.
void DeviceInterface::ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& sources) {
  sources.push_back(&m_jobStatus);
  if (m_pStatus) sources.push_back(m_pStatus.get());
}

void DeviceInterface::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  // Kept so that ProcessNotification can withdraw the observer of 625 later; the interfaces must
  // therefore live until that first change has arrived.
  m_pIntegrateObserverInterfaces = &interfaces;
  interfaces.RegisterObserver(*this, Defaults(), Path({kCbrUserRestricted}), ValueChanged(), kPriorityDelayed);
  for (LONG option : kInstallableOptions)
    interfaces.RegisterUpgradeObserver(*this, Defaults(), Path({option}), kPriorityFeatureSync);
}

void DeviceInterface::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  interfaces.RegisterObserver(*this, Current(), Path({kJob, kColorAccessControl}), ValueChanged(),
                              kPriorityFeatureSync);
  interfaces.RegisterObserver(*this, Current(), Path({kEffectiveCol, kMediaCol, kMediaSizeOption}), ValueChanged(),
                              kPriorityDelayed);
  // The colour-permission and paper-type helpers are initialised only for an identified device.
  // The registrations before and after this block are made in any case.
  if (m_deviceState == DEVICE_STATE_IDENTIFIED) {
    m_colorPin.RegisterForCurrentSettingsChanges(interfaces);
    m_autoConfig.RegisterForCurrentSettingsChanges(interfaces);
    m_customType.RegisterForCurrentSettingsChanges(interfaces);
    m_colorModes.RegisterForCurrentSettingsChanges(interfaces);
  }
  for (LONG option : kInstallableOptions)
    interfaces.RegisterUpgradeObserver(*this, Current(), Path({option}), kPriorityFeatureSync);
}

void DeviceInterface::ProcessNotification(INotification const& notification, unsigned int) {
  // Handles one feature change. Its returns leave only the lambda, so an entry of another kind in
  // a bundle is skipped and the following entries are still handled.
  auto take = [this](INotification const& single) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&single);
    if (!change) return;
    auto const* path = dynamic_cast<FeatureIdWithContext const*>(&change->GetSettingIdWithContext());
    if (!path) return;
    LONG const feature = path->GetFeatureId().GetFeatureEnum();
    SettingsEnum const settings = change->GetSettingsInstanceId().GetSettingsEnum();
    if (settings == SETTINGS_DEFAULT) {
      if (path->IsEqual(Path({kCbrUserRestricted}))) {
        // The pointer doubles as the "already imported" mark: it is null after the first change,
        // so a second change of 625 in the same bundle ends here.
        if (!m_pIntegrateObserverInterfaces) return;
        // Once: the restrictions are imported on the first change only.
        m_pIntegrateObserverInterfaces->UnregisterObserver(*this, Defaults(), Path({kCbrUserRestricted}),
                                                           ValueChanged(), kPriorityDelayed);
        // Cleared before the fetch, so there is one attempt whether or not the device delivers its
        // restrictions.
        m_pIntegrateObserverInterfaces = nullptr;
        ByteBuffer document;
        int clockDifference = 0;
        if (m_wsd.GetCBRs(document, clockDifference) && m_pIntegratorInterfaces)
          m_pIntegratorInterfaces->ImportCBRs(document, clockDifference);
      } else if (IsInstallableOption(feature) && m_pIntegratorInterfaces) {
        // The upgrade takes a non-const reference, so the returned list needs a named variable.
        ListOfFeaturesRef defaults = m_pIntegratorInterfaces->GetDefaultSettings();
        ProcessInstallableOptionsUpgradeInParticularSettings(defaults, static_cast<tagFeatureEnum>(feature));
      }
    } else if (settings == SETTINGS_CURRENT && m_pCurrentSettingsServices) {
      if (feature == kMediaSizeOption) {
        // Once, even when one bundle carries several changes of 168.
        if (m_statusHandedOver) return;
        // Set before the observer is withdrawn and the model updated, so a change of 168 raised
        // during that update returns at once instead of handing the status over again. It is set
        // even when there is no status object.
        m_statusHandedOver = true;
        m_pCurrentSettingsServices->UnregisterObserver(*this, Current(),
                                                       Path({kEffectiveCol, kMediaCol, kMediaSizeOption}),
                                                       ValueChanged(), kPriorityDelayed);
        if (m_pStatus) m_pStatus->UpdateDataModel(m_pCurrentSettingsServices, m_pCapabilitiesIntegrator);
      } else if (IsInstallableOption(feature)) {
        ListOfFeaturesRef current = m_pCurrentSettingsServices->GetFeatures();
        ProcessInstallableOptionsUpgradeInParticularSettings(current, static_cast<tagFeatureEnum>(feature));
      } else if (feature == kColorAccessControl) {
        UpdatePrivilegedColorPrint();
      }
    }
  };
  if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) take(it.GetNext());
  } else {
    take(notification);
  }

  // The event test looks at the notification as it was passed in, after any feature changes in it
  // have been handled.
  auto const* event = dynamic_cast<EventNotification const*>(&notification);
  if (!event) return;
  EventEnum const id = event->GetEventId().GetEventEnum();
  if (id == EVENT_OBTAIN_LANFAX_REGISTRY_VALUES) UpdateLANFaxRegistryInfo();
  // The parameter is untyped and the cast is not checked at run time, so whoever raises this event
  // must pass a CXString. A null parameter skips the fetch.
  if (id == EVENT_LOAD_NAMED_PAPER_FROM_DEVICE && event->GetParam())
    GetStockLibraryDataFromDevice(*static_cast<CXString const*>(event->GetParam()));
}

void DeviceInterface::UpdatePrivilegedColorPrint() {
  FeatureServices& services = *m_pCurrentSettingsServices;
  ValueId access;
  services.GetOptionFeature(Path({kColorAccessControl})).GetValue(access, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  // Colour is allowed unless everything speaks against it: 658 is 9466, the group list is not
  // empty and the user is reported as not authorised. With 9466 and an empty list the result stays
  // 9468; with a list that excludes the user it becomes 9469.
  LONG result = kYes;
  if (access.GetValueEnum() == kEnabled) {
    CXString groups;
    services.GetStringFeature(Path({kColorGroupList})).GetValue(groups, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    // The empty test comes first, so the group membership is looked up only when there are groups
    // to check.
    if (!groups.IsEmpty() &&
        IsLoggedInUserAuthorizedToPrintColor(static_cast<LPCWSTR>(groups)) == TCA_COLOR_NOT_AUTHORIZED)
      result = kNo;
  }
  // Written on every call, also when the answer is yes, so switching the access control off turns
  // an earlier 9469 back into 9468.
  services.GetOptionFeature(Path({kPrivilegedColorPrint}))
      .SetValue(ValueId(static_cast<tagValueEnum>(result)), true, false);
}

bool DeviceInterface::DoesPrinterTrackJobs() {
  // The job-status object is initialised only for an identified device, so it is not asked
  // otherwise.
  if (m_deviceState != DEVICE_STATE_IDENTIFIED) return false;
  return m_jobStatus.DoesPrinterTrackJobs();
}

int DeviceInterface::DeleteActivePrintJob(int jobId) {
  if (m_deviceState != DEVICE_STATE_IDENTIFIED) return -1;
  int result = m_jobStatus.TerminateJob(jobId);
  // The list is refreshed whatever the cancel answered, and the result was taken beforehand, so
  // the refresh does not alter it.
  m_jobStatus.UpdateImmediately();
  return result;
}

bool DeviceInterface::FindCompletedVelmoorJob(JobStatus::_CompletedJob const& job) {
  if (m_deviceState != DEVICE_STATE_IDENTIFIED) return false;
  return m_jobStatus.FindVelmoorCompletedJob(job);
}

void DeviceInterface::UpdateDataModelWithAutoConfigInfo() {
  // No test of the device state is needed: the constructor initialises the auto-configuration on
  // both of its branches, from the device or from cache and files.
  m_autoConfig.UpdateDataModel(m_pCurrentSettingsServices, m_pCapabilitiesIntegrator);
}

void DeviceInterface::ForcedRefreshDeviceStatus() {
  if (m_pStatus) m_pStatus->UpdateImmediately();
  m_jobStatus.UpdateImmediately();
}

int DeviceInterface::SetRefreshInterval(int interval, int jobRefreshRate) {
  // Held over the exchange and the forwarding, so two callers cannot mix their values. A first
  // call with 5000 answers 3000, and the next call answers 5000.
  OwnedCriticalResource lock(m_lock, __FILE__, __LINE__);
  int previous = m_refreshInterval;
  m_refreshInterval = interval;
  if (m_pStatus) m_pStatus->SetRefreshRate(interval);
  m_jobStatus.SetRefreshRate(jobRefreshRate);
  return previous;
}

CXString const& DeviceInterface::GetPort() {
  // The lock ends on return, while the caller goes on reading the member itself through the
  // reference, which is valid only as long as this object.
  OwnedCriticalResource lock(m_lock, __FILE__, __LINE__);
  return m_port;
}

CXString const& DeviceInterface::GetName() {
  OwnedCriticalResource lock(m_lock, __FILE__, __LINE__);
  return m_printerName;
}

CXString const& DeviceInterface::GetModelName() {
  OwnedCriticalResource lock(m_lock, __FILE__, __LINE__);
  return m_modelName;
}

bool DeviceInterface::IsValid() {
  OwnedCriticalResource lock(m_lock, __FILE__, __LINE__);
  // Both other states, not identified and not determined, answer false.
  return m_deviceState == DEVICE_STATE_IDENTIFIED;
}

std::vector<DeviceInterface::HelperReport> DeviceInterface::GetHelpers() const {
  // The entries point to members and stay owned here. The list has seven entries without a status
  // object and eight with one, so its positions after the fifth are not fixed.
  std::vector<HelperReport> helpers{{"DevCapInterface", &m_devCap},   {"AutoConfig", &m_autoConfig},
                                    {"ThreadedWsd", &m_wsd},          {"K47CustomType", &m_customType},
                                    {"K47ColorPin", &m_colorPin}};
  if (m_pStatus) helpers.push_back({m_statusKind == STATUS_VONT ? "DeviceStatusVONT" : "DeviceStatusSNMP", m_pStatus.get()});
  helpers.push_back({"JobStatus", &m_jobStatus});
  helpers.push_back({"VelmoorVCDs", &m_colorModes});
  return helpers;
}

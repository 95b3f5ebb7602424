// K47ColorPin: the colour-permission download with the user's PIN, its cache bytes, and feature
// 485 as the answer, the cache or the bidi switch leaves it.
#include "K47ColorPin.h"

#include <memory>

#include "CriticalResource.h"
#include "DeviceCacheBytes.h"
#include "DeviceCredentialDefaults.h"
#include "DeviceXmlDocument.h"
#include "EventNotification.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "NetworkLibrary.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "ProductData.h"
#include "StringFeatureRef.h"
#include "XmlDomNode.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"

namespace {

using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

constexpr int kPendraFamily = 8430;
constexpr double kFirstPlatform = 3.5, kLastPlatform = 3.6;
constexpr char16_t kPath[] = u"permissions.xml";
constexpr char kMarker[] = "<permissionSupport>";
constexpr LONG kJob = 2, kColorAccess = 55, kColorEffects = 115, kCorrection = 143, kBidi = 256, kAddress = 257,
               kLoginName = 441, kShowPin = 485, kBlackAndWhiteOnly = 652;
constexpr LONG kColor = 5970, kAutomatic = 6019, kBidiOff = 7751, kNoPermission = 8600, kHasPermission = 8601,
               kShowUi = 8602, kBlackAndWhiteEnabled = 9430;
constexpr unsigned int kPriorityFeatureSync = 26007;
// 100,000,000 ms is 27 hours, 46 minutes and 40 seconds between refreshes.
constexpr int kRefreshMs = 100000000;
constexpr int kMaximumCacheAge = 600;
constexpr int kPinLength = 4;
constexpr DWORD kNoTimeLimit = 0xFFFFFFFF;

}  // namespace

// The wake event is created manual-reset and unsignalled. Once set it stays set, so the first
// download waits for a usable PIN while later runs of the download thread pass the wait at once.
K47ColorPin::K47ColorPin()
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_K47_COLOR_PIN_DATA, DATA_MODEL_MODE_NEVER_BLOCK,
                   CXString(u"XK47ColorPin"), kCommonCacheSeed, kMaximumCacheAge),
      m_hWakeEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  SetRefreshRate(kRefreshMs);
}

K47ColorPin::~K47ColorPin() {
  // The download thread waits on the wake event, so it has to end before the handle is closed.
  ShutDownThreads();
  if (m_hWakeEvent) CloseHandle(m_hWakeEvent);
}

bool K47ColorPin::IsColorPinDevice(int controllerFamily, double platformVersion) {
  return controllerFamily == kPendraFamily && platformVersion >= kFirstPlatform && platformVersion <= kLastPlatform;
}

bool K47ColorPin::ProceedWithBidi() {
  ProductData& product = GetProductData();
  // The result is kept because RegisterForCurrentSettingsChanges reads it: without a yes from
  // here, no observer is registered and no setting reaches HandleChange.
  m_active = IsColorPinDevice(product.GetControllerFamily(), product.GetPlatformVersion());
  return m_active;
}

void K47ColorPin::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) {
  if (!m_active) return;
  for (LONG feature : {kLoginName, kAddress, kColorAccess})
    observers.RegisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), Path({feature}),
                               kPriorityFeatureSync);
}

// The zero timeout polls without blocking. Because the event is manual-reset, the poll does not
// use up the signal the download thread waits for.
bool K47ColorPin::IsWakeSignalled() const { return m_hWakeEvent && WaitForSingleObject(m_hWakeEvent, 0) == WAIT_OBJECT_0; }

void K47ColorPin::ProcessNotification(INotification const& notification, unsigned int priority) {
  // Only feature changes in the current settings pass; other kinds of notification and other
  // settings instances are dropped here. They still reach the base class at the end.
  auto take = [this](INotification const& single) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&single);
    if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != DataModelIds::SETTINGS_CURRENT) return;
    auto const* path = dynamic_cast<FeatureIdWithContext const*>(&change->GetSettingIdWithContext());
    if (path) HandleChange(path->GetFeatureId().GetFeatureEnum());
  };
  if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) take(it.GetNext());
  } else {
    take(notification);
  }
  ThreadedBidi::ProcessNotification(notification, priority);
}

// Stores the changed value first and decides afterwards what to do, so a value that arrives while
// another is still missing is not lost. The value is read from the model, not from the
// notification.
void K47ColorPin::HandleChange(LONG feature) {
  FeatureServices* services = GetFeatureServices();
  if (!services || (feature != kLoginName && feature != kAddress && feature != kColorAccess)) return;
  CXString value;
  services->GetStringFeature(Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  CXString login, address, pin;
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    if (feature == kLoginName) m_loginName = value;
    if (feature == kAddress) m_deviceAddress = value;
    // An emptied PIN is stored as the cleared-PIN default, and the length test further down then
    // applies to that default.
    if (feature == kColorAccess) m_pin = value.IsEmpty() ? device_credential_defaults::ClearedColorPin() : value;
    // The copies form one consistent set, and the model calls below run without the lock.
    login = m_loginName;
    address = m_deviceAddress;
    pin = m_pin;
  }
  if (login.IsEmpty() || address.IsEmpty()) return;
  // With bidi off nothing is asked of the device; feature 485 shows no permission for
  // black-and-white-only printing and the PIN dialog's state otherwise.
  if (OptionIs(kBidi, kBidiOff)) {
    ShowColorAccess(IsBlackAndWhiteOnly() ? kNoPermission : kShowUi);
    return;
  }
  if (!services->IsFeatureSupported(Path({kColorAccess}), true)) {
    ShutDownThreads();
    return;
  }
  // A PIN of another length, such as "123", is already stored but starts no request.
  if (pin.GetLength() != kPinLength) return;
  // The first complete set only wakes the waiting download thread. Example: "1234" sets the event
  // and returns; a later "5678" finds it set and goes on to the immediate update.
  if (!IsWakeSignalled()) {
    SetEvent(m_hWakeEvent);  // the first download starts
    return;
  }
  if (GetCompletionPolicy() != 2) return;
  // Set before the update because UpdateDataModelWithBidiInfo reads and clears it. A changed login
  // name or address that gets this far sets it too, not just a PIN.
  m_pinJustEntered = true;
  UpdateImmediately();
  bool permitted;
  {
    // The flag is copied out so that the event is raised with the lock released. A failed download
    // leaves the flag at its earlier value.
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    permitted = m_colorPermitted;
  }
  if (!permitted) services->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_INVALID_COLOR_PIN)));
}

// The return value says whether the answer counts, not whether colour is allowed. With a PIN set
// on the device, "userColorPermissions" decides: "Yes" allows and other text denies, while a
// missing element leaves `permitted` alone. Without a PIN set, everyone is allowed.
bool K47ColorPin::ReadPermissions(ByteBuffer const& answer, bool& permitted) {
  if (answer.empty() || !DeviceXmlDocument::Contains(answer, kMarker)) return false;
  DeviceXmlDocument document(answer);
  XmlDomNode& root = document.Root();
  std::unique_ptr<XmlDomNode> version = DeviceXmlDocument::Find(root, u"version");
  if (!version || version->GetTextValue().Compare(u"0.1") != 0) return true;
  std::unique_ptr<XmlDomNode> printer = DeviceXmlDocument::Find(root, u"printer");
  if (!printer) return true;
  std::unique_ptr<XmlDomNode> pinSet = printer->FindNamedChildElementNode(CXString(u"colorAccessPinSet"));
  if (!pinSet || !*pinSet) return true;
  if (pinSet->GetTextValue().Compare(u"Yes") != 0) {
    permitted = true;
    return true;
  }
  std::unique_ptr<XmlDomNode> user = printer->FindNamedChildElementNode(CXString(u"userColorPermissions"));
  if (user && *user) permitted = user->GetTextValue().Compare(u"Yes") == 0;
  return true;
}

HANDLE K47ColorPin::RunDownloadThread() {
  return StartDownloadThread(CXString(u"RunK47ColorPinDownload"), [this] { return DownloadPermissions(); });
}

// `permitted` goes in as well as out: the caller's value survives an answer that says nothing
// about permission. There is no time limit, so `stopEvent` is the caller's means of ending a slow
// request.
bool K47ColorPin::RequestPermission(CXString const& address, CXString const& login, CXString const& pin,
                                    HANDLE stopEvent, bool& permitted) {
  NetlinkEntries const* network = NetworkLibrary::Entries();
  if (!network) return false;
  ByteBuffer answer;
  if (!network->downloadHttpContentAs(address, CXString(kPath), stopEvent, kNoTimeLimit, login, pin, answer))
    return false;
  try {
    return ReadPermissions(answer, permitted);
  } catch (...) {
    return false;  // a document that does not parse is no answer
  }
}

bool K47ColorPin::DownloadPermissions() {
  HANDLE const events[] = {m_hWakeEvent, GetStopEvent()};
  // The order of the handles matters: only index 0, the wake event, lets the download go on.
  if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) return false;
  // When both events are set, the wait above reports the lower index and hides the stop request,
  // so it is tested again here. If no stop comes, this holds the run for 100 ms before the
  // settings are copied.
  if (WaitForSingleObject(GetStopEvent(), 100) == WAIT_OBJECT_0) return false;
  CXString address, login, pin;
  bool permitted;
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    address = m_deviceAddress;
    login = m_loginName;
    pin = m_pin;
    // Starts from the present permission, so an answer of another version, for example, keeps it.
    permitted = m_colorPermitted;
  }
  // The request runs without the lock, so HandleChange can store new settings meanwhile. On
  // failure the previous answer stays in force.
  if (!RequestPermission(address, login, pin, GetStopEvent(), permitted)) return false;
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_colorPermitted = permitted;
  m_answerAvailable = true;
  return true;
}

// False also covers a feature that is unsupported or cannot be read. An unsupported bidi switch
// therefore counts as not off.
bool K47ColorPin::OptionIs(LONG feature, LONG value) {
  FeatureServices* services = GetFeatureServices();
  if (!services || !services->IsFeatureSupported(Path({feature}), true)) return false;
  ValueId current;
  return services->GetOptionFeature(Path({feature})).GetValue(current, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
         current == V(value);
}

bool K47ColorPin::IsBlackAndWhiteOnly() { return OptionIs(kBlackAndWhiteOnly, kBlackAndWhiteEnabled); }

// Runs on each model update but declares just once; while feature 55 is unsupported it returns
// false and the next update tries again.
bool K47ColorPin::DeclareFeatures() {
  if (m_featuresAdded) return true;
  FeatureServices* services = GetFeatureServices();
  ICapabilitiesIntegrator* integrator = GetCapabilitiesIntegrator();
  if (!services || !integrator || !services->IsFeatureSupported(Path({kColorAccess}), true)) return false;
  integrator->AddSupportedFeatures(Path({kJob}), {F(kShowPin)}, true);
  integrator->SetRequiredFeatures(Path({kJob}), {F(kShowPin)}, true);
  integrator->SetSupportedValues(Path({kShowPin}), {V(kNoPermission), V(kHasPermission), V(kShowUi)}, false);
  m_featuresAdded = true;
  return true;
}

void K47ColorPin::ShowColorAccess(LONG value) {
  FeatureServices* services = GetFeatureServices();
  // The bidi-off path in HandleChange can get here before DeclareFeatures has run; feature 485 is
  // then written only if it is supported already.
  if (!services || !(m_featuresAdded || services->IsFeatureSupported(Path({kShowPin}), true))) return;
  services->GetOptionFeature(Path({kShowPin})).SetValue(V(value), true, false);
}

bool K47ColorPin::UpdateDataModelWithBidiInfo() {
  bool available, permitted;
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    available = m_answerAvailable;
  }
  // Until a first download succeeds, the cached state is shown instead.
  if (!available) return UpdateDataModelWithCachedBidiInfo();
  DeclareFeatures();
  bool const blackAndWhite = IsBlackAndWhiteOnly();
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    // The denial is stored, not just shown: ProvideCacheDataBytes writes it, and it lasts until a
    // later answer grants colour.
    if (blackAndWhite) m_colorPermitted = false;
    permitted = m_colorPermitted;
  }
  ShowColorAccess(permitted ? kHasPermission : kNoPermission);
  FeatureServices* services = GetFeatureServices();
  // Colour is switched on only after fresh input, so a periodic refresh does not overwrite the
  // user's choice. Feature 143 takes precedence, and 115 is set only where 143 is unsupported.
  if (permitted && m_pinJustEntered && services) {
    if (services->IsFeatureSupported(Path({kCorrection}), true))
      services->GetOptionFeature(Path({kCorrection})).SetValue(V(kAutomatic), true, false);
    else if (services->IsFeatureSupported(Path({kColorEffects}), true))
      services->GetOptionFeature(Path({kColorEffects})).SetValue(V(kColor), true, false);
  }
  // Cleared after a denial too, so a grant in a later refresh does not change the colour settings.
  m_pinJustEntered = false;
  return true;
}

bool K47ColorPin::UpdateDataModelWithCachedBidiInfo() {
  DeclareFeatures();
  bool const blackAndWhite = IsBlackAndWhiteOnly();
  // Done before the validity test, so the denial remains in the cached flag even if printing is no
  // longer black-and-white only.
  if (blackAndWhite) m_cachedColorPermitted = false;
  if (!m_cacheValid) {
    ShowColorAccess(blackAndWhite ? kNoPermission : kShowUi);
    return true;
  }
  ShowColorAccess(m_cachedColorPermitted ? kHasPermission : kNoPermission);
  return true;
}

bool K47ColorPin::ProvideCacheDataBytes(ByteBuffer& bytes) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  // Only a downloaded answer is written; a permission that came from the cache is not stored again
  // as new.
  if (!m_answerAvailable) return false;
  device_cache_bytes::AppendNumber(bytes, m_colorPermitted ? 1 : 0);
  return true;
}

bool K47ColorPin::UnpackCachedDataBytes(ByteBuffer& bytes) {
  device_cache_bytes::Reader reader(bytes);
  std::uint32_t number = 0;
  if (!reader.Number(number)) return false;
  // Matches the 1 or 0 of ProvideCacheDataBytes; any number but 1 means no permission. An
  // unreadable record returns earlier and changes nothing.
  m_cachedColorPermitted = number == 1;
  m_cacheValid = true;
  return true;
}

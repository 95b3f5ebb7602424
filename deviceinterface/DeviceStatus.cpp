// DeviceStatus: the status helper's download thread and the writing of its records into the data
// model on the model's thread.
#include "DeviceStatus.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "CriticalResource.h"
#include "Dimension.h"
#include "DimensionFeatureRef.h"
#include "EventNotification.h"
#include "FeatureServices.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "MassSetScope.h"
#include "MediaHandler.h"
#include "Number.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "PageSize.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TransactionRef.h"

namespace {

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

// Runs a subclass's Update on a download thread and copies the records it leaves into the data
// model's features. The two sides meet in the member records, guarded by m_criticalResource. The
// download stores its outcome in m_updateSucceeded; UpdateDataModelWithBidiInfo reads that flag
// and m_updatePending to choose between marking the device disconnected, importing a status
// document, writing the records and doing nothing. A write that throws leaves m_updatePending set,
// so the next call tries again.
constexpr char16_t kVontSupport[] = u"VONT_SUPPORT";
constexpr std::uint32_t kMaximumCacheAgeSeconds = 600;

// The features the status is written into.
constexpr LONG kMediaSize = 164, kSizeOption = 168, kXDimension = 172, kYDimension = 173, kMediaColor = 174,
               kMediaType = 175, kMediaWeight = 179, kTraysCol = 192, kTrayLevel = 195, kTrayStatus = 196,
               kMediaCol = 210, kSavedJobDisk = 274, kConnection = 421, kEffectiveCol = 477, kTrayName = 710,
               kAlertsCol = 879, kAlertText = 882, kAlertSeverity = 883, kAlertUri = 884, kColorantsCol = 887,
               kColorant = 889, kColorantLevel = 891;
// 5001 is also what a tray's status, media type and colour start with, so a field the download
// left alone counts as unspecified here.
constexpr LONG kConnectedWithData = 8202, kDisconnected = 8203, kUnspecified = 5001;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
FeatureIdWithContext Path(LONG feature) { return FeatureIdWithContext(F(feature)); }

// Throws when the model refuses the feature, so each caller in this file reaches it from inside a
// try block.
void SetConnection(FeatureServices& services, LONG value) {
  services.GetOptionFeature(Path(kConnection)).SetValue(V(value), true, false);
}

// An option value, unspecified when the device did not give one.
void SetOption(OptionFeatureRef option, LONG value) { option.SetValue(V(value), value != kUnspecified, false); }

// The colorant values with their levels, in the order their items are added.
std::vector<std::pair<LONG, std::int32_t>> Colorants(std::int32_t black, std::int32_t yellow, std::int32_t cyan,
                                                     std::int32_t magenta) {
  // The returned order differs from the parameter order: an empty list gets its items as cyan,
  // magenta, yellow, black.
  return {{DeviceStatus::kCyan, cyan},
          {DeviceStatus::kMagenta, magenta},
          {DeviceStatus::kYellow, yellow},
          {DeviceStatus::kBlack, black}};
}

}  // namespace

DeviceStatus::DeviceStatus(std::uint64_t ownerArgument)
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_DATA_MODEL_WITH_STATUS, DATA_MODEL_MODE_WAIT, CXString(u"XDeviceStatus"),
                   kCommonCacheSeed, static_cast<int>(kMaximumCacheAgeSeconds)),
      m_ownerArgument(ownerArgument) {}

DeviceStatus::~DeviceStatus() = default;

void DeviceStatus::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  // Only the pointer is kept, so the integrator has to stay alive for as long as updates can
  // import a document through it.
  m_pSourceIntegrator = &integrator;
}

void DeviceStatus::UpdateCurrentSettings(FeatureServices&) {}

void DeviceStatus::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces&) {}

bool DeviceStatus::ProceedWithBidi() { return true; }

CXString DeviceStatus::GetProductInfo(CXString const& key) { return GetProductData().GetInfo(key); }
int DeviceStatus::GetProductControllerFamily() { return GetProductData().GetControllerFamily(); }
CXString DeviceStatus::GetProductUniqueId() { return GetProductData().GetPrinterProductUniqueId(); }
double DeviceStatus::GetProductPlatformVersion() { return GetProductData().GetPlatformVersion(); }

HANDLE DeviceStatus::RunDownloadThread() {
  // The thread's function captures this, so a subclass has to end its threads before its own
  // members go.
  return StartDownloadThread(CXString(u"RunUpdate"), [this] {
    // Update runs without the lock here, so the getters and the model's thread are not held up for
    // the length of the whole download; only storing the outcome takes it.
    bool const succeeded = Update();
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    m_updateSucceeded = succeeded;
    return succeeded;
  });
}

// Takes no lock itself, and the pointer leads into m_trays: it is valid only while the caller
// holds the lock and the vector is unchanged.
DeviceStatus::_TrayState const* DeviceStatus::GetTrayById(tagValueEnum trayId) const {
  auto found = std::find_if(m_trays.begin(), m_trays.end(), [&](_TrayState const& t) { return t.trayId == trayId; });
  return found == m_trays.end() ? nullptr : &*found;
}

std::vector<DeviceStatus::_AlertInfo> DeviceStatus::GetAlerts() {
  // The returned copy is complete before the lock's destructor runs, here and in the getters
  // below.
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_alerts;
}

std::vector<std::int32_t> DeviceStatus::GetColorantLevels() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return {m_black, m_yellow, m_cyan, m_magenta};
}

std::vector<DeviceStatus::_TrayState> DeviceStatus::GetTrays() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_trays;
}

tagValueEnum DeviceStatus::GetSavedJobDiskValue() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_savedJobDiskValue;
}

DeviceStatus::_LDAPServerData DeviceStatus::GetLDAPServerRecord() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_ldap;
}

bool DeviceStatus::IsDirectoryDataFetched() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_directoryDataFetched;
}

bool DeviceStatus::GetUpdateSucceeded() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_updateSucceeded;
}

bool DeviceStatus::UpdateDataModelWithBidiInfo() {
  FeatureServices* services = GetFeatureServices();
  if (!services) return false;
  // Held to the end of the method, so WriteRecords, WriteTrays and GetTrayById can read the
  // records without locking, and the download thread cannot swap them halfway through a write.
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  if (!m_updateSucceeded) {
    try {
      SetConnection(*services, kDisconnected);
    } catch (...) {
      return false;  // a model without the connection feature
    }
    // The model now says disconnected, so the next successful update has to write even if its
    // readings equal the old ones; otherwise the connection would never be set back.
    m_updatePending = true;
    return true;
  }
  // The device answered and nothing changed since the last write: the model is left as it is.
  if (!m_updatePending) return true;
  // The document route needs both a product entry under this key and a fetched document; if either
  // is missing, the separate records are written instead.
  if (!GetProductInfo(CXString(kVontSupport)).IsEmpty() && !m_statusDocument.empty()) {
    try {
      SetConnection(*services, kConnectedWithData);
      if (m_pSourceIntegrator)
        m_pSourceIntegrator->ImportQnmfDocument(m_statusDocument, {}, V(kUnspecified),
                                                AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                                AttributeTranslator::E_ACTION_REPLACE);
    } catch (...) {
      return false;  // a document the translator refuses leaves the update pending
    }
    m_updatePending = false;
    return true;
  }
  try {
    WriteRecords(*services);
  } catch (...) {
    // A model that refuses a value (a feature it does not have) keeps the update pending; the
    // failure stays on the model's thread, where the posted event is being delivered.
    return false;
  }
  // Sent only after WriteRecords has closed its transaction, so a receiver finds the finished
  // values.
  services->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DEVICE_DATA_MODEL_UPDATE_COMPLETE)));
  m_updatePending = false;
  return true;
}

// All writes share one transaction, closed with true only after the last of them; an exception
// closes it with false and goes on to the caller. The caller must hold the lock on the records.
void DeviceStatus::WriteRecords(FeatureServices& services) {
  std::unique_ptr<TransactionRef> transaction = services.GetOpenTransactionRef();
  try {
    // Declared inside the try block so that, on an exception, its destructor runs before the
    // handler closes the transaction.
    MassSetScope mass(services);
    SetConnection(services, kConnectedWithData);

    ListOfValuesRef alerts = services.GetListOfValues(Path(kAlertsCol));
    // Alerts have no key to match them by, so the list is rebuilt from nothing, while colorant and
    // tray items are found again and reused.
    alerts.DeleteAllItems();
    for (_AlertInfo const& alert : m_alerts) {
      ListOfFeaturesRef item = alerts.CreateListOfFeatures();
      item.GetOptionFeature(F(kAlertSeverity)).SetValue(ValueId(alert.alertValue), true, false);
      item.GetStringFeature(F(kAlertText)).SetValue(alert.detailedText);
      item.GetStringFeature(F(kAlertUri)).SetValue(alert.uri);
    }

    // Every known level is written on every update, into its colorant's item (a new one when the
    // device reports a colorant the list does not hold yet).
    ListOfValuesRef colorants = services.GetListOfValues(Path(kColorantsCol));
    for (auto const& [colorant, level] : Colorants(m_black, m_yellow, m_cyan, m_magenta)) {
      // -1 means the level was never read; an existing item then keeps its old level. Other
      // special values, such as -3, are written as they are.
      if (level == -1) continue;
      std::uint32_t const count = colorants.GetNumItems();
      std::uint32_t index = 0;
      // The search stops at count when no item matches. With cyan and black in the list, magenta
      // ends at index 2 of 2 and gets a new item.
      while (index < count && colorants.GetListOfFeatures(index).GetOptionFeature(F(kColorant)).GetValue() != V(colorant))
        ++index;
      ListOfFeaturesRef item = index < count ? colorants.GetListOfFeatures(index) : colorants.CreateListOfFeatures();
      // A new item must be given its colorant, or the next update would not find it and would add
      // another.
      if (index == count) item.GetOptionFeature(F(kColorant)).SetValue(V(colorant), true, false);
      item.GetIntegerFeature(F(kColorantLevel)).SetValue(level);
    }

    WriteTrays(services);

    // Asked first because an exception here would give up the alerts, colorants and trays already
    // written in this transaction.
    if (services.IsFeatureSupported(Path(kSavedJobDisk), false))
      services.GetOptionFeature(Path(kSavedJobDisk)).SetValue(ValueId(m_savedJobDiskValue), true, false);
    mass.End();
  } catch (...) {
    transaction->Close(false);
    throw;
  }
  transaction->Close(true);
}

void DeviceStatus::WriteTrays(FeatureServices& services) {
  ListOfValuesRef items = services.GetListOfValues(Path(kTraysCol));
  // Reads the item at the moment of the call, so an index is good only until items are deleted.
  auto trayOf = [&](std::uint32_t index) {
    return items.GetListOfFeatures(index).GetOptionFeature(F(kTrayName)).GetValue().GetValueEnum();
  };
  // The items follow the device's trays: an item whose tray the device no longer reports goes,
  // a tray without an item gets one (into an empty list every tray). The lists are compared by
  // tray, not by their lengths: a tray replaced by another leaves the count as it was.
  std::vector<std::uint32_t> gone;
  // Indexes are collected first and deleted in one call, since deleting inside the loop would
  // shift the items still to be checked. If the second of three trays is gone, the list is {1}.
  for (std::uint32_t i = 0; i < items.GetNumItems(); ++i)
    if (!GetTrayById(trayOf(i))) gone.push_back(i);
  if (!gone.empty()) items.DeleteSpecificItems(gone);
  for (_TrayState const& tray : m_trays) {
    bool present = false;
    // The count is read afresh for each tray, so a tray id that occurs twice in m_trays finds the
    // item just made for it and gets no second one.
    for (std::uint32_t i = 0; i < items.GetNumItems() && !present; ++i) present = trayOf(i) == tray.trayId;
    if (!present) items.CreateListOfFeatures().GetOptionFeature(F(kTrayName)).SetValue(ValueId(tray.trayId), true, false);
  }

  MediaHandler& media = services.GetMediaHandlerRef();
  for (std::uint32_t i = 0; i < items.GetNumItems(); ++i) {
    ListOfFeaturesRef item = items.GetListOfFeatures(i);
    _TrayState const* tray = GetTrayById(trayOf(i));
    if (!tray) continue;
    SetOption(item.GetOptionFeature(F(kTrayStatus)), tray->status);
    item.GetIntegerFeature(F(kTrayLevel)).SetValue(tray->level);
    ListOfFeaturesRef loaded = item.GetListOfFeatures(F(kMediaCol));
    SetOption(loaded.GetOptionFeature(F(kMediaColor)), tray->color);
    OptionFeatureRef type = loaded.GetOptionFeature(F(kMediaType));
    std::unique_ptr<OptionCapability const> types = type.GetOptionCapabilities();
    // A media type the feature does not list is skipped, and the feature keeps its present value.
    if (types && types->ValueIsSupported(V(tray->mediaType))) type.SetValue(V(tray->mediaType), true, false);
    // A width of 85000 with flag 1 is 8.5 inches; 215900 with flag 0 is 215.9 mm.
    Dimension::UnitsEnum const units = tray->unitFlag == 1 ? Dimension::TenThousandthsOfInches : Dimension::ThousandthsOfMMs;
    Dimension const x(Number(tray->xDimension), units), y(Number(tray->yDimension), units);
    ListOfFeaturesRef size = loaded.GetListOfFeatures(F(kMediaSize));
    size.GetDimensionFeature(F(kXDimension)).SetValue(x);
    size.GetDimensionFeature(F(kYDimension)).SetValue(y);
    if (tray->weight != 0) loaded.GetIntegerFeature(F(kMediaWeight)).SetValue(tray->weight);
    ValueId option = V(kUnspecified);
    // mediaSize only tells whether the dimensions are known; its value is not written. The option
    // comes from the best match for the dimensions and media type, and stays unspecified when
    // there is no valid match.
    if (tray->mediaSize != kUnspecified) {
      PageSize best = media.GetBestMatchPageSize(x, y, V(tray->mediaType), true, nullptr);
      if (best.IsValid()) option = best.GetValueId();
    }
    item.GetListOfFeatures(F(kEffectiveCol)).GetOptionFeature(F(kSizeOption)).SetValue(option, true, false);
  }
}

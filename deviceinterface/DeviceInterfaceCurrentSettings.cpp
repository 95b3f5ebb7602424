// DeviceInterface: the current settings that come from the device and the printer: what the
// download objects learned, the device's web-page links (the support site's in the Libera
// distribution), the announcement of failed bidirectional attempts, the device connection state,
// the print rate, the separator-page flag and the colour-change flag; and the move of an
// installable option's value into the installable-options collection.
#include <algorithm>
#include <vector>

#include "BooleanFeatureRef.h"
#include "DeviceInterface.h"
#include "EventNotification.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "ProductData.h"
#include "StringFeatureRef.h"
#include "TextResourceLoader.h"
#include "User.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

using namespace DataModelIds;

constexpr LONG kPrintRate = 249, kPrintRatePpm = 250, kPrintRateUnit = 251;
constexpr LONG kDeviceConnection = 421;  // "tlmd-device-connection"
constexpr LONG kSeparator = 490;         // "tlmd-ms-separator"
constexpr LONG kChangeColorOnDoc = 776;  // "tlmd-unidrv-changecolormodeondoc"
constexpr LONG kLinkSystem = 828, kLinkSupport = 829, kLinkSupportBranding = 830, kLinkRegister = 831,
               kLinkSupplies = 832, kLinkDocumentation = 833, kLinkSavedJobs = 835;
constexpr LONG kPagesPerMinute = 7700;
constexpr LONG kConnected = 8201, kConnectedWithData = 8202, kDisconnected = 8203;
constexpr LONG kPendraSmart = 9830, kKeenEServices = 9831;
constexpr LONG kInstalledOptions = 926;  // "installable-options-actual-col"
constexpr LONG kOptionalMemory = 268, kInstalledMemory = 928, kOutputDeliveryUnit = 263;
constexpr LONG kStandardFinisherMain = 7814, kMainTray = 8894;
/// The product whose standard finisher's main tray is its main tray.
constexpr WCHAR kMainTrayProduct[] = u"QKAM";
/// The text of the driver's language code, appended to the maker's links.
constexpr ULONGLONG kLanguageSuffixText = 10476;
/// The driver's distribution-mode bits, and the bit of the Libera distribution.
constexpr std::uint64_t kDistributionMask = 0x60000, kLiberaMode = 0x40000;
/// The support site of the Libera distribution (machine-wide, below the driver's key).
constexpr WCHAR kLiberaSettingsKey[] = u"LiberaSupport";
constexpr WCHAR kLiberaSiteValue[] = u"SupportSite";
constexpr WCHAR kDefaultLiberaSite[] = u"http://support.talmo.com";

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

bool Supported(FeatureServices& services, LONG feature) {
  return services.IsFeatureSupported(FeatureIdWithContext(F(feature)), true);
}

CXString Text(ListOfFeaturesRef const& features, LONG feature) {
  CXString text;
  features.GetStringFeature(F(feature)).GetValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  return text;
}

LONG Option(ListOfFeaturesRef const& features, LONG feature) {
  ValueId value;
  features.GetOptionFeature(F(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  return value.GetValueEnum();
}

/// Whether the printer's level-2 information names a separator file.
bool HasSeparatorFile(HANDLE printer) {
  if (!Printer::IsValidHandle(printer)) return false;
  try {
    Printer reader;
    auto const* info = reinterpret_cast<PRINTER_INFO_2W const*>(reader.GetPrinterInfo(printer, 2));
    return info && info->pSepFile && *info->pSepFile;
  } catch (ExceptionPrinterFailure const&) {
    return false;  // a printer that cannot be asked names none
  }
}

}  // namespace

CXString DeviceInterface::WrapIPv6Address(CXString const& address) {
  if (address.Find(u':') < 0 || (address.GetLength() > 0 && address[0] == u'[')) return address;
  return CXString(u"[") + address + u"]";
}

void DeviceInterface::UpdateCurrentSettings(FeatureServices& services) {
  m_pCurrentSettingsServices = &services;
  for (EventEnum event :
       {EVENT_UPDATE_DATA_MODEL_WITH_STATUS, EVENT_OBTAIN_LANFAX_REGISTRY_VALUES, EVENT_LOAD_NAMED_PAPER_FROM_DEVICE})
    services.RegisterObserver(*this, EventId(event), kDeviceEventPriority);

  // What the download objects learned; one never initialised has nothing to write. The status
  // object and the job list reach the model at moments of their own.
  // Each wait ends by its download's deadline; the downloads began together, so a device that
  // falls silent costs that time once, and the model goes on with what it had.
  bool outOfTime = false;
  for (ThreadedBidi* helper : std::initializer_list<ThreadedBidi*>{&m_wsd, &m_autoConfig, &m_customType,
                                                                   &m_colorModes, &m_colorPin}) {
    helper->UpdateDataModel(&services, m_pCapabilitiesIntegrator);
    outOfTime = outOfTime || helper->DidDownloadRunOutOfTime();
  }

  UpdateDeviceLinks(services, UpdateLiberaLinks(services));

  if (m_deviceState != DEVICE_STATE_IDENTIFIED || outOfTime) {
    EventEnum failedEvent = EVENT_UPDATE_DATA_MODEL_WITH_STATUS;
    services.ProcessEvent(EventNotification(EVENT_BIDI_ATTEMPTS_FAILED, &failedEvent));
  }

  ListOfFeaturesRef features = services.GetFeatures();
  LONG const connection = Option(features, kDeviceConnection);
  if (m_deviceState == DEVICE_STATE_IDENTIFIED && connection != kConnectedWithData)
    features.GetOptionFeature(F(kDeviceConnection)).SetValue(V(kConnected), true, false);
  if (m_deviceState != DEVICE_STATE_IDENTIFIED && connection == kConnectedWithData)
    features.GetOptionFeature(F(kDeviceConnection)).SetValue(V(kDisconnected), true, false);

  if (m_pProductData) {
    int const speed = m_pProductData->GetRatedSpeed();
    features.GetIntegerFeature(F(kPrintRate)).SetValue(speed);
    features.GetIntegerFeature(F(kPrintRatePpm)).SetValue(speed);
    features.GetOptionFeature(F(kPrintRateUnit)).SetValue(V(kPagesPerMinute), true, false);
  }
  features.GetBooleanFeature(F(kSeparator)).SetValue(HasSeparatorFile(m_hPrinter));
  // Without product data the colour change counts as allowed, as in integration.
  features.GetBooleanFeature(F(kChangeColorOnDoc)).SetValue(!m_pProductData || m_pProductData->AllowColorChangeOnDoc());
}

std::vector<LONG> DeviceInterface::UpdateLiberaLinks(FeatureServices& services) {
  std::vector<LONG> links;
  if (!Printer::IsValidHandle(m_hPrinter) ||
      (PrintDriver().GetDriverCapability(m_hPrinter, kDistributionMask) & kLiberaMode) == 0)
    return links;
  User machine(HKEY_LOCAL_MACHINE, CXString(u"PrinterDriver"));
  CXString const site = machine.GetDataStringFromHklmRegistry(CXString(kLiberaSettingsKey), CXString(kLiberaSiteValue),
                                                              CXString(kDefaultLiberaSite), false);
  CXString const address = site + u"/Language=" + TextResourceLoader::LoadStringW(kLanguageSuffixText);
  ListOfFeaturesRef features = services.GetFeatures();
  for (LONG feature : {kLinkSupport, kLinkSupplies, kLinkDocumentation}) {
    if (!Supported(services, feature)) continue;
    features.GetStringFeature(F(feature)).SetValue(address);
    links.push_back(feature);
  }
  // The distribution has no product registration.
  if (Supported(services, kLinkRegister) && m_pCapabilitiesIntegrator)
    m_pCapabilitiesIntegrator->RemoveSupportedFeature(FeatureIdWithContext(F(kLinkRegister)));
  return links;
}

void DeviceInterface::UpdateDeviceLinks(FeatureServices& services, std::vector<LONG> const& liberaLinks) {
  ListOfFeaturesRef features = services.GetFeatures();
  CXString const suffix = TextResourceLoader::LoadStringW(kLanguageSuffixText);
  bool const vont = m_pProductData && !m_pProductData->GetInfo(CXString(u"VONT_SUPPORT")).IsBlank();
  CXString const host = CXString(u"http://") + WrapIPv6Address(m_port);

  if (m_deviceState == DEVICE_STATE_IDENTIFIED && Supported(services, kLinkSystem))
    features.GetStringFeature(F(kLinkSystem)).SetValue(host);

  auto appendSuffix = [&](LONG feature) {
    // A support-site link carries the language already.
    if (!Supported(services, feature) ||
        std::find(liberaLinks.begin(), liberaLinks.end(), feature) != liberaLinks.end())
      return;
    CXString text = Text(features, feature);
    if (!text.IsEmpty()) features.GetStringFeature(F(feature)).SetValue(text + suffix);
  };
  if (m_deviceState != DEVICE_STATE_IDENTIFIED || vont) {
    for (LONG feature : {kLinkSupport, kLinkRegister, kLinkSupplies, kLinkDocumentation}) appendSuffix(feature);
    return;
  }
  auto set = [&](LONG feature, CXString const& value) {
    if (Supported(services, feature)) features.GetStringFeature(F(feature)).SetValue(value);
  };
  set(kLinkSystem, host);
  LONG const branding = Option(features, kLinkSupportBranding);
  set(kLinkSupport, branding == kPendraSmart     ? host + u"/talmo_upr_tech_post"
                    : branding == kKeenEServices ? host + u"/support/ma"
                                                 : CXString());
  appendSuffix(kLinkRegister);
  set(kLinkSupplies, host + u"/ordersuppliesfromuser");
  appendSuffix(kLinkDocumentation);
  set(kLinkSavedJobs, host + u"/sharedsavedjobs.html");
}

void DeviceInterface::ProcessInstallableOptionsUpgradeInParticularSettings(ListOfFeaturesRef& settings,
                                                                          tagFeatureEnum feature) {
  ValueId value;
  bool const specified =
      settings.GetOptionFeature(FeatureId(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  LONG member = feature;
  if (feature == kOptionalMemory) {
    member = kInstalledMemory;
  } else if (feature == kOutputDeliveryUnit && m_pProductData &&
             m_pProductData->GetPrinterProductUniqueId().Compare(kMainTrayProduct) == 0 &&
             value.GetValueEnum() == kStandardFinisherMain) {
    value = V(kMainTray);
  }
  FeatureIdWithContext path(F(kInstalledOptions));
  path.PushFeature(F(member));
  settings.GetOptionFeature(path).SetValue(value, specified, false);
}

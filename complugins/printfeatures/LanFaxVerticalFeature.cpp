// LanFaxVerticalFeature: the feature's life in a data model (the capability change that tells
// whether the device takes fax jobs, the fax settings it follows, the driver events it answers),
// its printer events and its job-start hook.
#include "LanFaxVerticalFeature.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "Crc32.h"
#include "DataModelObserverInterfaces.h"
#include "DeviceRowGuards.h"
#include "DriverLoadedContext.h"
#include "EventId.h"
#include "EventNotification.h"
#include "EventWithFeatureNotification.h"
#include "ExceptionClasses.h"
#include "FaxDataFile.h"
#include "FeatureChangeId.h"
#include "FeatureChangeNotification.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "NotificationBundle.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "PhonebookFileType.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "ProductData.h"
#include "SettingsInstanceId.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "User.h"
#include "ValueId.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "tlmwin/files.h"
#include "tlmwin/paths.h"

namespace {

using namespace DataModelIds;

constexpr LONG kJobType = 36;              // tlmd-job-type
constexpr LONG kFax = 7894;                // fax, a value of tlmd-job-type
constexpr LONG kHelpPath = 696;            // tlmd-help-path
constexpr LONG kFaxOut = 332;              // fax-out-col
constexpr LONG kCoversheetCol = 363;       // tlmd-lanfax-coversheet-col
constexpr LONG kCoversheetWatermark = 365;
constexpr LONG kCoversheetMediaSize = 374;
/// The buttons the dialogs' OK, Cancel and remove events stand for.
constexpr int kOkButton = 0, kCancelButton = 2, kRemoveWatermarkButton = 5;
constexpr LONG kPersonalPhonebook = 2301, kSharedPhonebook = 2302, kDefaultPhonebookOptions = 2304;
constexpr LONG kAddDuplicatePrompt = 351, kRemoveRecipientPrompt = 352, kPersistRecipients = 353,
               kPersistNotes = 354, kFirstTime = 333;
/// The capability change is asked for before the other sources' features settle; the settings
/// changes come with the features that keep settings in step.
constexpr unsigned int kCapabilityPriority = 26017, kSettingsPriority = 26007;
/// The PDL-type group of the driver's capabilities.
/// Per-job item 1: the job's DEVMODE.
constexpr std::int32_t kJobDevmodeItem = 1;

constexpr INT kDeleteConnection = 2, kInitialize = 3, kDelete = 4, kCacheRefresh = 5, kUpgradePrinter = 10500,
              kForceInstall = 10501;

constexpr WCHAR kApplicationName[] = u"PrinterDriver";

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }

FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  FeatureIdWithContext path;
  for (LONG feature : features) path.PushSetting(F(feature));
  return path;
}

/// The settings the feature follows, in the order it registers for them.
std::vector<FeatureIdWithContext> FollowedSettings() {
  return {Path({kJobType}),
          Path({kHelpPath}),
          Path({kFaxOut, kCoversheetCol, kCoversheetWatermark}),
          Path({kFaxOut, kCoversheetCol, kCoversheetMediaSize}),
          Path({kPersonalPhonebook}),
          Path({kSharedPhonebook}),
          Path({kDefaultPhonebookOptions}),
          Path({kAddDuplicatePrompt}),
          Path({kRemoveRecipientPrompt}),
          Path({kPersistRecipients}),
          Path({kPersistNotes}),
          Path({kFaxOut, kFirstTime})};
}

bool InSpooler() { return DriverLoadedContext().IsSpoolerContext(); }

}  // namespace

LanFaxVerticalFeature::LanFaxVerticalFeature() = default;
LanFaxVerticalFeature::~LanFaxVerticalFeature() = default;

void LanFaxVerticalFeature::Initialize(HANDLE printer, ProductData* product, bool advancedPrinting) {
  m_printer = printer;
  m_product = product;
  m_advancedPrinting = advancedPrinting;
  if (product) {
    m_controllerFamily = product->GetControllerFamily();
    m_productId = product->GetPrinterProductUniqueId();
  }
  // Without a printer there is no driver to ask; the feature then has no names and no PDL flag.
  if (!printer) return;
  Printer reader(printer);
  reader.GetPrinterName(printer, m_printerName);
  reader.GetPrinterPort(printer, m_portName);
  m_faxPreferencesKey = TalmoUtilities::ConvertPrinterNameToRegistryKey(m_printerName, printer) + u"\\FaxPreferences";
  m_pdlType = PrintDriver().GetDriverCapability(printer, PrintDriver::kPdlGroup);
  m_driverName = PrintDriver().GetDriverName(printer);
  SetFaxDataFilePath(m_printerName);
}

void LanFaxVerticalFeature::SetFaxDataFilePath(CXString const& printerName) {
  auto const* bytes = reinterpret_cast<unsigned char const*>(static_cast<LPCWSTR>(printerName));
  unsigned const crc = Crc32::GetCrc(bytes, static_cast<std::uint32_t>(printerName.GetLength() * 2));
  try {
    m_faxDataFilePath = TalmoUtilities::SafeFormatString(
        u"%s\\Talmo\\tfd%u.fax", static_cast<LPCWSTR>(User::GetUserApplicationDirectory()), crc);
    return;
  } catch (TalmoException const&) {
  }
  try {
    m_faxDataFilePath =
        TalmoUtilities::SafeFormatString(u"%s\\tfd%u.fax", static_cast<LPCWSTR>(User::GetUserProfileDirectory()), crc);
  } catch (TalmoException const&) {
    m_faxDataFilePath = CXString();
  }
}

void LanFaxVerticalFeature::DeleteFaxDataFile() {
  if (m_faxDataFilePath.IsEmpty()) return;
  // The file is written read-only, which a deletion refuses: the attribute goes first (of the
  // file itself only: a link in its place is deleted as it stands, its target left alone).
  DWORD const attributes = ::GetFileAttributesW(m_faxDataFilePath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    ::SetFileAttributesW(m_faxDataFilePath, attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  ::DeleteFileW(m_faxDataFilePath);
}

CXString const& LanFaxVerticalFeature::GetFaxWatermarkIniPath() {
  if (m_faxWatermarkIniPath.IsEmpty()) ComputeFaxWatermarkIniPath();
  return m_faxWatermarkIniPath;
}

void LanFaxVerticalFeature::ComputeFaxWatermarkIniPath() {
  try {
    User const user{CXString(kApplicationName)};
    m_faxWatermarkIniPath = TalmoUtilities::SafeFormatString(
        u"%s\\Talmo\\TlmFaxWmV5.ini", static_cast<LPCWSTR>(User::GetUserApplicationDirectory()));
  } catch (ExceptionUserFailure const&) {
    m_faxWatermarkIniPath = CXString();
  }
}

// ---- Data source -------------------------------------------------------------------------------

void LanFaxVerticalFeature::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  if (m_product) {
    m_controllerFamily = m_product->GetControllerFamily();
    m_productId = m_product->GetPrinterProductUniqueId();
  }
  m_faxSupported = false;
  interfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({kJobType}),
                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kCapabilityPriority);
}

void LanFaxVerticalFeature::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  interfaces.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({kJobType}),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kCapabilityPriority);
  if (!m_faxSupported) return;
  for (FeatureIdWithContext const& path : FollowedSettings())
    interfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), path, kSettingsPriority);
}

// ---- Notifications -----------------------------------------------------------------------------

void LanFaxVerticalFeature::ProcessNotification(INotification const& notification, unsigned int) {
  if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();)
      if (auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext())) ProcessFeatureChange(*change);
    return;
  }
  if (auto const* change = dynamic_cast<FeatureChangeNotification const*>(&notification)) {
    ProcessFeatureChange(*change);
    return;
  }
  if (auto const* event = dynamic_cast<EventNotification const*>(&notification)) ProcessDriverEvent(*event);
}

void LanFaxVerticalFeature::ProcessFeatureChange(FeatureChangeNotification const& change) {
  SettingsEnum const settings = change.GetSettingsInstanceId().GetSettingsEnum();
  if (settings == SETTINGS_CAPABILITIES) {
    if (change.GetSettingIdWithContext().IsEqual(Path({kJobType}))) ProcessCapabilityChange();
    return;
  }
  if (settings == SETTINGS_CURRENT && change.GetFeatureChangeId().GetFeatureChangeEnum() == FEAT_CHANGE_VALUE_CHANGED)
    ProcessSettingsChange(change);
}

void LanFaxVerticalFeature::ProcessCapabilityChange() {
  if (!m_pIntegratorInterfaces) return;
  std::vector<ValueId> values;
  try {
    m_pIntegratorInterfaces->GetCapabilitiesIntegrator().GetSupportedValues(Path({kJobType}), values);
  } catch (TalmoException const&) {
    values.clear();
  }
  m_faxSupported = std::any_of(values.begin(), values.end(), [](ValueId const& v) { return v.GetValueEnum() == kFax; });
  // Each notification with fax supported asks again; what exists already is found, not doubled.
  if (m_faxSupported) AddPrivateFeatures();
}

void LanFaxVerticalFeature::ProcessSettingsChange(FeatureChangeNotification const& change) {
  if (!m_pServices) return;
  SettingIdWithContext const& setting = change.GetSettingIdWithContext();
  try {
    if (setting.IsEqual(Path({kJobType}))) {
      ReadJobType();
      if (m_jobType == kFax) {
        if (ImportDataFile(true, false)) ApplyImportedRecipients(*m_pServices);
        UpdateLDAPSettings(kLdapStatusDisabled);
      }
    } else if (setting.IsEqual(Path({kHelpPath}))) {
      CXString help;
      if (m_pServices->GetStringFeature(Path({kHelpPath})).GetValue(help, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
        m_helpPath = help;
    } else if (setting.IsEqual(Path({kFaxOut, kCoversheetCol, kCoversheetWatermark}))) {
      CoversheetWatermarkChanged();
    } else if (setting.IsEqual(Path({kFaxOut, kCoversheetCol, kCoversheetMediaSize}))) {
      CoversheetMediaSizeChanged();
    } else {
      // The preferences kept per user, each stored with its kind.
      struct Preference {
        FeatureIdWithContext path;
        int kind;
      } const preferences[] = {{Path({kSharedPhonebook}), kPreferenceText},
                               {Path({kDefaultPhonebookOptions}), kPreferenceOption},
                               {Path({kFaxOut, kFirstTime}), kPreferenceBoolean},
                               {Path({kAddDuplicatePrompt}), kPreferenceBoolean},
                               {Path({kRemoveRecipientPrompt}), kPreferenceBoolean},
                               {Path({kPersistRecipients}), kPreferenceBoolean},
                               {Path({kPersistNotes}), kPreferenceBoolean}};
      for (Preference const& p : preferences)
        if (setting.IsEqual(p.path)) StorePreference(p.path, p.kind);
    }
  } catch (TalmoException const&) {
    // A setting that cannot be read leaves the feature's copy as it was.
  }
}

void LanFaxVerticalFeature::ReadJobType() {
  OptionFeatureRef const jobType = m_pServices->GetOptionFeature(Path({kJobType}));
  std::unique_ptr<OptionCapability const> const capability = jobType.GetOptionCapabilities();
  if (!capability || !capability->ValueIsSupported(ValueId(static_cast<tagValueEnum>(kFax)))) return;
  ValueId value;
  if (jobType.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) m_jobType = value.GetValueEnum();
}

void LanFaxVerticalFeature::ProcessDriverEvent(EventNotification const& event) {
  switch (event.GetEventId().GetEventEnum()) {
    case EVENT_DRIVER_UI_MAIN_OK:
    case EVENT_DRIVER_UI_RUN_AS_DIALOG_OK:
      OnUiButton(kOkButton);
      break;
    case EVENT_DRIVER_UI_MAIN_CANCEL:
    case EVENT_DRIVER_UI_RUN_AS_DIALOG_CANCEL:
      OnUiButton(kCancelButton);
      break;
    case EVENT_DRIVER_UI_TAB_ACTIVATED:
      m_ownerWindow = static_cast<HWND>(event.GetParam());
      break;
    case EVENT_ENABLE_LANFAX_LDAP_COLLECTION:
      UpdateLDAPSettings(kLdapStatusEnabled);
      break;
    case EVENT_DISABLE_LANFAX_LDAP_COLLECTION:
      UpdateLDAPSettings(kLdapStatusDisabled);
      break;
    case EVENT_DRIVER_UI_REQUEST_DRAW_COVERSHEET_WATERMARK:
      DrawCoversheetWatermarkPreview(event.GetParam());
      break;
    case EVENT_UPDATE_LANFAX_WATERMARK_LIST_NEW:
      UpdateCoversheetWatermarkList(false, event.GetParam());
      break;
    case EVENT_UPDATE_LANFAX_WATERMARK_LIST_UPDATE:
      UpdateCoversheetWatermarkList(true, event.GetParam());
      break;
    case EVENT_DRIVER_UI_REMOVE:
      if (auto const* withFeature = dynamic_cast<EventWithFeatureNotification const*>(&event))
        if (withFeature->GetFeatureEnum() == kCoversheetWatermark) OnUiButton(kRemoveWatermarkButton);
      break;
    default:
      break;
  }
}

// ---- Printer events and the job ----------------------------------------------------------------

void LanFaxVerticalFeature::ProcessPrinterEvent(INT event) {
  switch (event) {
    case kDeleteConnection:
    case kDelete:
      SetKeepFileFlags(false, false);
      DeleteFaxDataFile();
      return;
    case kInitialize:
    case kCacheRefresh:
    case kUpgradePrinter:
    case kForceInstall:
      break;
    default:
      return;
  }
  try {
    User const user{CXString(kApplicationName)};
    CXString const folder =
        TalmoUtilities::SafeFormatString(u"%s\\Talmo", static_cast<LPCWSTR>(User::GetUserApplicationDirectory()));
    // The folder keeps the user's fax recipients and notes: private to the user.
    FaxDataFile::MakePrivateFolder(
        tlm::platform::MapPath(std::u16string_view(folder, static_cast<std::size_t>(folder.GetLength()))));
    SetKeepFileFlags(false, false);
    DeleteFaxDataFile();
    PhonebookFileType::Register(m_printer);
  } catch (ExceptionUserFailure const&) {
    // Without the user's folders the rest of this step is skipped; the directory values still come.
  }
  if (m_pServices) m_pServices->ProcessEvent(EventNotification(EventId(EVENT_OBTAIN_LANFAX_REGISTRY_VALUES)));
}

int LanFaxVerticalFeature::StartFaxJob(void*, HDC dc, DWORD) {
  if (InSpooler()) return 0;
  ByteBuffer devmode;
  if (!VirtualizedPDevJobDataMgr(dc, m_printer).GetJobDataBytes(kJobDevmodeItem, devmode) ||
      devmode.size() < sizeof(DEVMODEW))
    return 0;
  // The item comes from the job's channel: its DEVMODE is read only within the bytes it holds.
  auto const* job = reinterpret_cast<DEVMODEW const*>(devmode.data());
  if (std::size_t{job->dmSize} + job->dmDriverExtra > devmode.size()) return 0;
  TextResourceLoader::Initialize(m_printer, false);
  FaxJob(dc, reinterpret_cast<DEVMODEW const*>(devmode.data()), nullptr, nullptr);
  return 0;
}

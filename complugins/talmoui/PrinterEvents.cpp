// The printer events of the UI plug-in: installation (the INI defaults, the model identity, the
// install time and base-driver facts, the product cabinets, the administrator's defaults, the
// printer's DEVMODE written by its data model, and the installation states), upgrade, cache
// refresh, connections and deletion of a printer's keys.
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "ApplicationFeatureServices.h"
#include "AttributeBytesNameSpaces.h"
#include "BasicExecutionContext.h"
#include "DataModelManager.h"
#include "DefaultsConfigurationManager.h"
#include "DevmodeMergeCache.h"
#include "DriverLoadedContext.h"
#include "ExceptionClasses.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "LanFaxVerticalFeature.h"
#include "MSDeviceCapabilities.h"
#include "MsFeatureManager.h"
#include "OperatingSystem.h"
#include "PersistentAttributes.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "ProductData.h"
#include "ProductDataCleanup.h"
#include "RegistryKey.h"
#include "RevertToPrinterSelfWrapper.h"
#include "SavedSettingsMgr.h"
#include "SimpleFile.h"
#include "TalmoException.h"
#include "TalmoThrow.h"
#include "TalmoUI.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "TransactionRef.h"
#include "User.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "WatermarkVerticalFeature.h"
#include "WorkflowBase.h"
#include "WorkflowObject.h"
#include "XDevmode.h"
#include "tlmwin/profile.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/system.h"
#include "tlmwin/ui.h"

namespace {

constexpr WCHAR kSourceFile[] = u"complugins\\talmoui\\printerevents";
// The values 1 to 6 are the spooler's own PRINTER_EVENT codes. Those from 10500 on are extra
// callbacks, which EventName lists with an X_ prefix.
constexpr INT kAddConnection = 1;
constexpr INT kDeleteConnection = 2;
constexpr INT kInitialize = 3;
constexpr INT kDelete = 4;
constexpr INT kCacheRefresh = 5;
constexpr INT kCacheDelete = 6;
constexpr INT kUpgradePrinter = 10500;
constexpr INT kForceInstall = 10501;
constexpr INT kTerminalServerUserInstall = 10504;
/// Buffer sizes of the INI reads, in characters.
constexpr DWORD kSectionCharacters = 1024;
constexpr DWORD kModelNameCharacters = 50;
// Highest number tried for the xModelName entries of the INI file; the search ends earlier at the
// first number that is missing.
constexpr unsigned kLastModelNumber = 99;
/// The PDL-type capability group and its XPS bit.
/// Administrator defaults shorter than this carry no settings.
constexpr std::size_t kLeastDefaultsSize = 101;

// Each state is a bit of its own. Phase 1 records 2 and 4, and WritePrinterDefaultDevmode records
// 8, 16 and 32 in that order, so the marks show how far an installation came.
enum InstallationState : WORD { Phase1Started = 2, Phase1Done = 4, Phase2ADone = 8, Phase2BDone = 16, Installed = 32 };

// The names serve the messages only. A code not listed gives an empty string, never null, so it
// can go straight into a %s.
WCHAR const* EventName(INT event) {
  switch (event) {
    case kAddConnection: return u"PRINTER_EVENT_ADD_CONNECTION";
    case kDeleteConnection: return u"PRINTER_EVENT_DELETE_CONNECTION";
    case kInitialize: return u"PRINTER_EVENT_INITIALIZE";
    case kDelete: return u"PRINTER_EVENT_DELETE";
    case kCacheRefresh: return u"PRINTER_EVENT_CACHE_REFRESH";
    case kCacheDelete: return u"PRINTER_EVENT_CACHE_DELETE";
    case 7: return u"PRINTER_EVENT_ATTRIBUTES_CHANGED";
    case kUpgradePrinter: return u"X_UPGRADE_PRINTER_CALLBACK";
    case kForceInstall: return u"X_FORCEINSTALL_PRINTER_CALLBACK";
    case 10502: return u"X_NOREGMAPPING_PRINTER_CALLBACK";
    case 10503: return u"X_REGMAPPING_PRINTER_CALLBACK";
    case kTerminalServerUserInstall: return u"X_NOVELL_IPRINT_TERMSERV_USERPRINTER_INSTALL_CALLBACK";
    default: return u"";
  }
}

bool InSpooler() { return DriverLoadedContext().IsSpoolerContext(); }

// Shows the failure and returns; whether it goes on is the caller's choice. The phases rethrow
// after it, while CheckPrintProcessor and PublishDevmode end there. `line` has to come from the
// call site, since __LINE__ in here would be the same for all callers.
void Show(std::exception const* failure, WCHAR const* function, int line, CXString const& note = CXString()) {
  TalmoException::DisplayExceptionMessage(false, InSpooler(), failure, CXString(kSourceFile), line, CXString(function),
                                          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                          CXString(), note);
}

/// A printer handle of the event, closed with the object.
class EventPrinterHandle {
 public:
  EventPrinterHandle() = default;
  // Closing in the destructor covers the early returns of the event handler and the exceptions the
  // phases pass on.
  ~EventPrinterHandle() {
    if (handle_) ::ClosePrinter(handle_);
  }
  EventPrinterHandle(EventPrinterHandle const&) = delete;
  EventPrinterHandle& operator=(EventPrinterHandle const&) = delete;
  // Without `allAccess` no defaults are passed, and the spooler then opens the printer with its
  // default access, which a user without administrative rights can get too.
  bool Open(LPCWSTR printer, bool allAccess) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    return ::OpenPrinterW(const_cast<LPWSTR>(printer), &handle_, allAccess ? &defaults : nullptr) != FALSE;
  }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// The casts only satisfy the spooler's signature, which takes non-const pointers for data it
// reads.
bool SetData(HANDLE printer, LPCWSTR name, DWORD type, void const* bytes, DWORD size) {
  return ::SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, static_cast<LPBYTE>(const_cast<void*>(bytes)), size) ==
         ERROR_SUCCESS;
}

// The size is in bytes and includes the terminator, as REG_SZ wants it: "abc" gives (3 + 1) * 2 =
// 8.
bool SetText(HANDLE printer, LPCWSTR name, CXString const& text) {
  return SetData(printer, name, REG_SZ, static_cast<LPCWSTR>(text), static_cast<DWORD>((text.GetLength() + 1) * 2));
}

bool SetDword(HANDLE printer, LPCWSTR name, DWORD value) { return SetData(printer, name, REG_DWORD, &value, 4); }

CXString IniFileOf(HANDLE printer) { return PrintDriver().GetDriverFiles(printer, 23, CXString()); }

// The state holding only name space `id` of `state`; empty when it has none.
ByteBuffer OnlyNameSpace(PersistentAttributes const& state, AttributeBytesNameSpacesId const& id) {
  // The attributes are put into a fresh set and serialised again, so the bytes hold nothing of the
  // other name spaces. Phase 2 uses this to split one block of defaults into its document and
  // device halves.
  AttributeBytesRawList list;
  state.GetAttributeBytesListForNameSpace(id, list);
  if (list.IsEmpty()) return ByteBuffer();
  AttributeBytesNameSpaces only;
  only.SetNameSpaceAttributes(id, list);
  return PersistentAttributes(only).GetPersistentAttributesState();
}

// The printer's name as its keys name it: without the "\\computer\" of a local connection.
CXString RelativePrinterKey(CXString const& printerName) {
  CXString prefix = CXString(u"\\\\") + User::GetFullComputerName() + u"\\";
  CXString name = printerName;
  // On the computer PC1, "\\PC1\Office" becomes "Office", while "\\SRV\Office" belongs to another
  // computer and stays whole. The comparison ignores case, and the name must be longer than the
  // prefix so that the cut never leaves it empty.
  if (name.GetLength() > prefix.GetLength() && name.Left(prefix.GetLength()).CompareNoCase(prefix) == 0)
    name = name.Mid(prefix.GetLength());
  // No handle is passed, because the delete events that need this key open none.
  return TalmoUtilities::ConvertPrinterNameToRegistryKey(name, nullptr);
}

// Deletes the per-printer key below `root` with its subkeys; answers the "TPath" it held.
CXString DeletePerPrinterKey(HKEY rootKey, CXString const& path) {
  RegistryKey root(rootKey, false);
  CXString recorded;
  // The value is read before the key is deleted, since it is gone afterwards and the caller needs
  // it to find the printer's slot file. A missing key or value gives an empty string.
  if (std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(root, path, KEY_READ))
    recorded = key->GetStringValue(u"TPath", CXString());
  // The key is deleted through its parent: for "A\B\C" the parent is "A\B" and the key deleted in
  // it is "C". When the parent cannot be opened, nothing is deleted and no error is raised.
  int slash = path.ReverseFind(u'\\');
  std::unique_ptr<RegistryKey> parent = RegistryKey::OpenRegistryKey(root, path.Left(slash), KEY_ALL_ACCESS);
  if (parent) parent->DeleteKeyAndSubkeys(path.Mid(slash + 1));
  return recorded;
}

// The printer's global DEVMODE, public and private part; empty when it has none of more than the
// oldest public part, or none that carries the driver's private part (as the spooler keeps the
// one a printer was added with).
ByteBuffer GlobalDevmodeOf(HANDLE printer) {
  ByteBuffer devmode;
  // A failed read counts as having no DEVMODE. WritePrinterDefaultDevmode then starts from the
  // driver's default, and WriteUserDefaultsOfUserInstall stops.
  try {
    devmode = Printer::GetRawSystemDefaultDevmode(printer);
  } catch (TalmoException const&) {
    return ByteBuffer();
  }
  constexpr WORD kOldestPublicSize = 219;
  // The buffer must hold a whole DEVMODEW before its fields are read through the cast.
  if (devmode.size() < sizeof(DEVMODEW)) return ByteBuffer();
  auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
  // The two sizes come from the stored bytes and must fit into what was really read: a public part
  // of 220 and a private part of 1000 need at least 1220 bytes. The sum is made in size_t, so it
  // cannot wrap at 16 bits.
  if (dm->dmSize <= kOldestPublicSize || std::size_t{dm->dmSize} + dm->dmDriverExtra > devmode.size()) return ByteBuffer();
  if (!XDevmode::GetOemDevmodeFromDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()))) return ByteBuffer();
  return devmode;
}

// The driver's default DEVMODE of the printer, as the base driver makes it; raises the printer
// failure when it makes none.
ByteBuffer DriverDefaultDevmode(HANDLE printer, CXString const& printerName) {
  LPWSTR const device = const_cast<LPWSTR>(static_cast<LPCWSTR>(printerName));
  // The first call, with mode 0, only asks for the size; the second fills the buffer. A zero or
  // negative answer leaves the buffer empty and fails the size test first, so the second call is
  // not made with it.
  LONG const size = ::DocumentPropertiesW(nullptr, printer, device, nullptr, nullptr, 0);
  ByteBuffer devmode(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW)) ||
      ::DocumentPropertiesW(nullptr, printer, device, reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                            DM_OUT_BUFFER) != IDOK)
    TLM_THROW_EXCEPTION(ExceptionPrinterFailure, u"DriverDefaultDevmode", u"");
  return devmode;
}

// In the spooler the current user's hive is the default user's: the per-user "Hive" value says so
// to every later reader of the hive (written as the spooler itself).
void MarkUserHiveAsDefault() {
  RevertToPrinterSelfWrapper spoolerSelf;
  spoolerSelf.RemoveImpersonationToken();
  User user(HKEY_CURRENT_USER, CXString(u"PrinterDriver"));
  CXString const current = user.GetUserDataStringFromRegistry(CXString(), u"Hive", CXString(), true);
  // Written only when the value differs, so repeated events do not touch the registry again.
  if (current != CXString(u".default")) user.StoreUserDataStringInRegistry(CXString(), u"Hive", false, u".default", true);
}

// An XPS driver's printer prints through the system's XPS print processor; another printer of a
// driver that brings the maker's own processor is switched to it once it is installed. Failures
// are shown and leave the printer as it is.
void CheckPrintProcessor(HANDLE handle, INT event, CXString const& printerName) {
  constexpr std::uint64_t kOwnPrintProcessor = 0x10000;
  constexpr WCHAR kXpsProcessor[] = u"MS_XPS";
  constexpr WCHAR kOwnProcessor[] = u"TalmoV5Print";
  try {
    // Version 6.0 is Windows Vista; on anything older the print processor is left alone.
    if (!OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0)) return;
    Printer printer(handle);
    PrintDriver driver;
    // The page description language decides the branch, so an XPS printer never gets the maker's
    // processor. Each branch first asks which processor is in use and sets a name only when it has
    // to change.
    if (driver.GetDriverCapability(handle, PrintDriver::kPdlGroup) & PrintDriver::kPdlXps) {
      if (!printer.IsUsingMs_XpsPrintProcessor(handle)) printer.SetPrintProcessorName(handle, CXString(kXpsProcessor));
    } else if ((driver.GetPrintProcessorInstalledFromHandle(handle) & kOwnPrintProcessor) &&
               Printer::IsPrintProcessorInstalled(CXString(kOwnProcessor)) &&
               !printer.IsUsingTalmoOrlenthPrintProcessor(handle)) {
      printer.SetPrintProcessorName(handle, CXString(kOwnProcessor));
    }
  } catch (std::exception const& failure) {
    Show(&failure, u"CheckPrintProcessor", __LINE__,
         TalmoUtilities::SafeFormatString(u"Exception thrown during print processor check. Event=(%u) %s, Printer=%s",
                                          static_cast<unsigned>(event), EventName(event),
                                          static_cast<LPCWSTR>(printerName)));
  }
}

}  // namespace

bool CopyIniDefsSectionToPrinterData(HANDLE printer, CXString const& iniPath) {
  std::vector<WCHAR> section(kSectionCharacters, 0);
  // The section arrives as "key=value" strings, each with its own terminator, and one more null at
  // the end, which `length` does not count. At most 1024 characters are taken.
  DWORD length = ::GetPrivateProfileSectionW(u"Defs", section.data(), kSectionCharacters, iniPath);
  // A missing or empty section is no failure; in that case the "Defs" value is not written either.
  if (length == 0) return true;
  bool whole = true;
  std::u16string names;
  for (DWORD at = 0; at < length && section[at];) {
    CXString line(section.data() + at);
    // Steps over the string and its terminator: with "A=1" and "B=2" in the buffer, `at` goes 0,
    // 4, 8. The loop ends at `length` or at an empty string.
    at += static_cast<DWORD>(line.GetLength()) + 1;
    int equals = line.Find(u'=');
    // A line without an equals sign makes the result false, but the lines after it are still
    // copied.
    if (equals < 0) {
      whole = false;
      continue;
    }
    CXString key = line.Left(equals);
    // The first equals sign ends the key: "Tray=2=x" gives the key "Tray" and, after the cut
    // below, the value "2".
    CXString value = line.Mid(equals + 1);
    // A second equals sign ends the value.
    if (int second = value.Find(u'='); second >= 0) value = value.Left(second);
    // The write stands left of `&&` so that it also runs after an earlier failure. With the
    // operands swapped, one failed line would stop all later writes.
    whole = SetText(printer, key, value) && whole;
    // The name list is kept below 1024 characters, terminators counted. A key that no longer fits
    // is left out of the list, though its own value has been written.
    if (names.size() + static_cast<std::size_t>(key.GetLength()) + 1 < kSectionCharacters) {
      names.append(static_cast<LPCWSTR>(key));
      names.push_back(0);
    }
  }
  // REG_MULTI_SZ needs an empty string at its end: the names A and B become "A\0B\0" plus one
  // null, 5 characters or 10 bytes.
  names.push_back(0);
  return SetData(printer, u"Defs", REG_MULTI_SZ, names.data(), static_cast<DWORD>(names.size() * 2)) && whole;
}

void TalmoUI::Generate_xModelIdRegEntry(HANDLE printer) {
  CXString driver = PrintDriver().GetDriverName(printer);
  CXString ini = IniFileOf(printer);
  for (unsigned n = 1; n <= kLastModelNumber; ++n) {
    WCHAR name[kModelNameCharacters] = {};
    CXString keyName = TalmoUtilities::SafeFormatString(u"xModelName%u", n);
    ::GetPrivateProfileStringW(u"ModelNames", keyName, u"/", name, kModelNameCharacters, ini);
    // The slash is the default handed back for a missing entry, so the first gap ends the search:
    // with xModelName1, 2 and 4 present, 4 is never looked at.
    if (CXString(name).Compare(u"/") == 0) break;
    // The name must match the driver's exactly, case included. The number then ties the sections
    // together: a match at xModelName7 takes xModelId7 and xModelVersion7, or "Unknown" and "0"
    // where those are missing.
    if (CXString(name).Compare(driver) != 0) continue;
    WCHAR id[kModelNameCharacters] = {};
    WCHAR version[kModelNameCharacters] = {};
    ::GetPrivateProfileStringW(u"ModelIds", TalmoUtilities::SafeFormatString(u"xModelId%u", n), u"Unknown", id,
                               kModelNameCharacters, ini);
    ::GetPrivateProfileStringW(u"ModelIds", TalmoUtilities::SafeFormatString(u"xModelVersion%u", n), u"0", version,
                               kModelNameCharacters, ini);
    SetText(printer, u"xModelId", CXString(id));
    SetText(printer, u"xModelVersion", CXString(version));
    return;
  }
  // Reached when no entry carries the driver's name. Phase 1 shows this failure and passes it on,
  // so the installation goes no further.
  TLM_THROW_EXCEPTION(ExceptionMapInfModelNameToIniModelIdStringFailure, u"TalmoUI::Generate_xModelIdRegEntry", u"");
}

// Answers true or throws; it never returns false. A failure is shown here and then goes on to
// phase 1.
bool TalmoUI::UnpackProductCabAndWriteProductMappings(HANDLE printer, INT event) {
  try {
    Printer reader(printer);
    ProductData product(printer, reader.GetPrinterProductUniqueIdFromIniFile(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID,
                        CXString());
    TextResourceLoader::UnpackLanguagesCabFile(printer);
    product.UnpackProductCabFile(event);
    product.UnpackDtdCabFile(event);
    product.UnpackJarCabFile(event);
    return true;
  } catch (std::exception const& failure) {
    Show(&failure, u"TalmoUI::UnpackProductCabAndWriteProductMappings", __LINE__);
    throw;
  }
}

void TalmoUI::PrinterEvent_Phase1Initialization(CXString const& printerName, Printer& printer, INT event) {
  HANDLE handle = printer.GetPrinterHandle();
  (void)printerName;
  try {
    // The start mark is recorded for initialize, upgrade and forced install only, the events that
    // use the all-access handle first.
    bool counted = event != kAddConnection && event != kCacheRefresh && event != kTerminalServerUserInstall;
    if (counted) PrintDriver::SetInstallationState(handle, Phase1Started);
    // Connections, cache refreshes and forced installs skip this block: they keep the printer's
    // stored identity and install time and go on with the cabinets.
    if (event == kInitialize || event == kUpgradePrinter || event == kTerminalServerUserInstall) {
      CXString ini = IniFileOf(handle);
      if (!ini.IsEmpty() && SimpleFile::DoesFileExist(ini)) CopyIniDefsSectionToPrinterData(handle, ini);
      // Comes after the copy of the Defs section, so an xModelId or xModelVersion line there is
      // replaced by the matched entry.
      Generate_xModelIdRegEntry(handle);
      DetermineWorkflowDllType(handle);
      FILETIME now{};
      ::GetSystemTimeAsFileTime(&now);
      // A FILETIME is one 64-bit count of 100 ns steps in UTC. It is stored as two DWORDs, which a
      // reader has to join again as high * 2^32 + low.
      SetDword(handle, u"txInstallTimeHi", now.dwHighDateTime);
      SetDword(handle, u"txInstallTimeLo", now.dwLowDateTime);
      PrintDriver driver;
      std::uint32_t base = static_cast<std::uint32_t>(driver.GetBaseDriverTypeFromDriverInfo2(handle));
      unsigned char caps[8] = {};
      // The type goes in low byte first and the last four bytes stay zero: 0x00010203 is stored as
      // 03 02 01 00 00 00 00 00.
      for (int i = 0; i < 4; ++i) caps[i] = static_cast<unsigned char>(base >> (8 * i));
      SetData(handle, u"xBaseDriverCaps", REG_BINARY, caps, sizeof caps);
      SetDword(handle, u"SinglePageKeepCollate", 1);
      OSVERSIONINFOW version{};
      version.dwOSVersionInfoSize = sizeof version;
      ::GetVersionExW(&version);
      // The major version goes into the high word and the minor into the low one: 6.1 becomes
      // 0x00060001.
      SetDword(handle, u"xServerOsVersion", ((version.dwMajorVersion & 0xFFFF) << 16) | (version.dwMinorVersion & 0xFFFF));
      if (PrintDriver().GetDriverCapability(handle, PrintDriver::kPdlGroup) & PrintDriver::kPdlXps)
        SetDword(handle, u"ForceClientSideRendering", 1);
    }
    // Outside the spooler only an administrator unpacks the cabinets; for other users the step is
    // left out without a message.
    if (InSpooler() || User::IsUserAdmin()) UnpackProductCabAndWriteProductMappings(handle, event);
    if (event == kInitialize || event == kUpgradePrinter) {
      // Loaded only after the cabinets are unpacked. A workflow that does not open is no error
      // here; the product's values are then simply not written.
      devmodeWorkflow_.LoadWorkflow(handle);
      if (devmodeWorkflow_.IsWorkflowOpen())
        if (ProductData* product = devmodeWorkflow_.GetProductDataObj()) product->UpdateRegistryWithProductDataValues();
    }
    // Any throw above skips this, so a failed first phase never records Phase1Done.
    if (event != kAddConnection && event != kCacheRefresh) PrintDriver::SetInstallationState(handle, Phase1Done);
  } catch (std::exception const& failure) {
    Show(&failure, u"TalmoUI::PrinterEvent_Phase1Initialization", __LINE__);
    throw;
  }
}

void TalmoUI::PrinterEvent_Phase2Initialization(CXString const& printerName, Printer& printer, INT event) {
  HANDLE handle = printer.GetPrinterHandle();
  try {
    devmodeWorkflow_.LoadWorkflow(handle);
    // Without an open workflow the type is still determined, because the administrator's defaults
    // below are stored in that case too.
    int type = devmodeWorkflow_.IsWorkflowOpen() ? devmodeWorkflow_.GetWorkFlowType() : DetermineWorkflowDllType(handle);
    // Type 2 is the one WriteUserDefaultsOfUserInstall names as having no stored defaults, so none
    // are looked up for it here.
    if ((event == kInitialize || event == kUpgradePrinter) && type != 2) {
      ByteBuffer defaults;
      CXString driver = PrintDriver().GetDriverName(handle);
      // The configured defaults win; the driver's own file is read only when the lookup fails.
      // When neither is there, the buffer stays empty and the size test below skips the writes.
      if (!DefaultsConfigurationManager().GetFullFeatureSetDefaults(CXString(), driver, printerName, defaults)) {
        CXString cfg = PrintDriver().GetDriverFiles(handle, 24, CXString());
        if (!cfg.IsEmpty() && SimpleFile::DoesFileExist(cfg))
          SimpleFile(cfg, SimpleFile::ENCODING_AS_STORED).ReadTheFile(defaults);
      }
      if (defaults.size() >= kLeastDefaultsSize) {
        PersistentAttributes state(defaults, false, nullptr);
        ByteBuffer document = OnlyNameSpace(state, PersistentAttributes::GetDataModelDocPropNameSpaceId());
        ByteBuffer device = OnlyNameSpace(state, PersistentAttributes::GetDataModelDevicePropNameSpaceId());
        // Only a half that has content is written. A value from an earlier installation therefore
        // stays when the new defaults lack that name space.
        if (!document.empty())
          SetData(handle, u"AdminDocDefaults", REG_BINARY, document.data(), static_cast<DWORD>(document.size()));
        if (!device.empty())
          SetData(handle, u"AdminDevDefaults", REG_BINARY, device.data(), static_cast<DWORD>(device.size()));
      }
    }
    // Without a workflow there is no data model to write a DEVMODE with. The phase ends quietly:
    // the administrator's defaults are stored, but none of the phase 2 states is recorded.
    if (!devmodeWorkflow_.IsWorkflowOpen()) return;
    if (event == kTerminalServerUserInstall)
      WriteUserDefaultsOfUserInstall(printerName, printer, type);
    else
      WritePrinterDefaultDevmode(printerName, printer, event);
  } catch (std::exception const& failure) {
    Show(&failure, u"TalmoUI::PrinterEvent_Phase2Initialization", __LINE__);
    throw;
  }
}

// The printer's default DEVMODE written by a data model built over it, and the capabilities
// published; the installation states record each stage.
void TalmoUI::WritePrinterDefaultDevmode(CXString const& printerName, Printer& printer, INT event) {
  HANDLE const handle = printer.GetPrinterHandle();
  WorkflowObjectWithReusableDataModel& wrapper = devmodeWorkflow_;
  ByteBuffer devmode = GlobalDevmodeOf(handle);
  // Remembered now because the buffer is filled next; the later load of the settings is told
  // whether it starts from the driver's default.
  bool const fromDriverDefault = devmode.empty();
  if (fromDriverDefault) {
    devmode = DriverDefaultDevmode(handle, printerName);
    // The driver's default carries no settings yet: its private part starts empty.
    if (void* part = XDevmode::GetOemDevmodeFromDevmode(reinterpret_cast<DEVMODEW*>(devmode.data())))
      XDevmode::ClearOemDevmode(part);
  }
  // From here on `kept` is the DEVMODE that counts. The attached part, the data model and
  // PublishDevmode all get this pointer; passing the local buffer to one of them would separate
  // what is published from what the model wrote.
  auto* kept = reinterpret_cast<DEVMODEW*>(wrapper.KeepDevmodeCopy(reinterpret_cast<DEVMODEW const*>(devmode.data())));
  wrapper.GetXDevmode()->AttachDevmode(kept);
  MSDeviceCapabilities* capabilities = wrapper.GetDeviceCapabilities();
  // The cached capabilities are dropped before PrepareForPrinter runs, so an installation, upgrade
  // or forced install does not start from those of an earlier one. Other events keep the cache.
  if (event == kInitialize || event == kUpgradePrinter || event == kForceInstall)
    capabilities->DeleteCachedDeviceCapabilities();
  capabilities->PrepareForPrinter(handle, nullptr, false, false, 0, wrapper.GetWorkFlowType(),
                                  wrapper.GetProductDataObj(), false);
  // An existing manager is used again. When a new one cannot be made because of a user failure,
  // the work goes on without it; any other exception ends the phase.
  if (!wrapper.GetSavedSettingsMgr()) {
    try {
      wrapper.CreateSavedSettingsMgr(CXString(u"spoolsv.exe"), handle, wrapper.GetWorkFlowType(), false);
    } catch (ExceptionUserFailure const&) {
    }
  }
  constexpr unsigned kPrinterDefaultsSession = 3;
  wrapper.PrepareForPrinterWithDevmode(kPrinterDefaultsSession, handle, kept, coreHelper_);
  // Recorded between preparing and writing: a printer with this mark but without Phase2BDone
  // stopped while its settings were loaded, its DEVMODE written or its capabilities published.
  PrintDriver::SetInstallationState(handle, Phase2ADone);
  wrapper.LoadSettingsInitializeDataModelAndWriteDevmode(wrapper.GetMsFeatureManager(), event == kInitialize ? 3 : 2,
                                                         fromDriverDefault ? 1 : 0);
  capabilities->PublishCapabilities();
  PrintDriver::SetInstallationState(handle, Phase2BDone);
  wrapper.GetWatermarkFeature()->ProcessPrinterEvent(handle, event);
  wrapper.GetLanFaxFeature()->ProcessPrinterEvent(event);
  wrapper.UpdateRegistryWithDataModelData(nullptr, nullptr, nullptr);
  // PublishDevmode shows its own failures and returns, so it does not stop the steps below.
  PublishDevmode(printerName, kept, event);
  // A remote connection's printer information belongs to its server, so only a local printer is
  // republished.
  if (!printer.IsRemotePrinterConnection(handle)) {
    RevertToPrinterSelfWrapper revert;
    revert.RemoveImpersonationTokenOnlyIfInSpooler();
    printer.RepublishInformation(handle);
  }
  PrintDriver::SetInstallationState(handle, Installed);
}

// The printer's own DEVMODE and defaults stay as they are: only the user's defaults change.
void TalmoUI::WriteUserDefaultsOfUserInstall(CXString const& printerName, Printer& printer, int workflowType) {
  constexpr int kTraditionalWorkflow = 1;
  constexpr int kWorkflowWithoutStoredDefaults = 2;
  constexpr int kLoadSettings = 2;
  HANDLE const handle = printer.GetPrinterHandle();
  WorkflowObjectWithReusableDataModel& wrapper = devmodeWorkflow_;
  ByteBuffer const global = GlobalDevmodeOf(handle);
  // Unlike WritePrinterDefaultDevmode, this does not fall back on the driver's default: without a
  // usable global DEVMODE nothing is written for the user.
  if (global.empty()) return;
  auto* kept = reinterpret_cast<DEVMODEW*>(wrapper.KeepDevmodeCopy(reinterpret_cast<DEVMODEW const*>(global.data())));
  ApplicationFeatureServices* services =
      wrapper.GetApplicationFeatureServices(handle, kept, wrapper.GetDeviceCapabilities());
  wrapper.CreateMsFeatureManagerFromDevmode(handle, kept, coreHelper_, services);
  wrapper.PrepDataSources(wrapper, handle, kLoadSettings, 0, services);
  DataModelManager* model = wrapper.GetWorkflowPtr()->GetDataModelManager();
  SavedSettingsMgr* saved = wrapper.GetSavedSettingsMgr();
  // Both are needed below: the model gives the transaction, and the manager loads the defaults and
  // exports the result.
  if (!model || !saved)
    TLM_THROW_EXCEPTION(ExceptionWorkflowObjectNotInitialized, u"TalmoUI::WriteUserDefaultsOfUserInstall", u"");
  if (workflowType != kWorkflowWithoutStoredDefaults) {
    ByteBuffer defaults;
    CXString const driver = PrintDriver().GetDriverName(handle);
    // The traditional workflow's product is the driver's model: its family's defaults come last.
    CXString family;
    // Only workflow type 1 looks up a family; the other types pass an empty one to the defaults
    // lookup.
    if (workflowType == kTraditionalWorkflow)
      ProductData(handle, driver, ProductData::MODEL_TYPE_MODEL_NAME, CXString())
          .GetInfo(ProductData::INFO_PRODUCT_UNIQUE_ID, family);
    if (DefaultsConfigurationManager().GetFullFeatureSetDefaults(family, driver, printerName, defaults) &&
        !defaults.empty()) {
      // Only the document half of the defaults is taken, because user defaults hold document
      // features and no device settings.
      ByteBuffer const document = OnlyNameSpace(PersistentAttributes(defaults, false, nullptr),
                                                PersistentAttributes::GetDataModelDocPropNameSpaceId());
      // The load runs inside one transaction, closed with true only after it has returned and with
      // false when it throws. One that is missing or already closed is left alone.
      std::unique_ptr<TransactionRef> transaction = model->GetFeatureServices().GetOpenTransactionRef();
      try {
        saved->LoadRequestedSetting(DataModelIds::FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES, document);
      } catch (...) {
        if (transaction && !transaction->IsClosed()) transaction->Close(false);
        throw;
      }
      if (transaction && !transaction->IsClosed()) transaction->Close(true);
    }
  }
  // Runs whether or not stored defaults were found, so the DEVMODE and the exported state are
  // brought up to date in either case.
  wrapper.LoadCommonlyUsedFeaturesFromXmlConfigFile();
  wrapper.UpdatePublicAndPrivateDevmodeWithDataModelData();
  wrapper.GetDeviceCapabilities()->PublishCapabilities();
  // For this event PublishDevmode only updates the private part of `kept`; it hands nothing to the
  // spooler, so the printer's own DEVMODE is not changed.
  PublishDevmode(printerName, kept, kTerminalServerUserInstall);
  ByteBuffer const current = saved->ExportStateBytes(DataModelIds::FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES);
  RegistryKey user(HKEY_CURRENT_USER, false);
  CXString const path =
      User::GetUserBasePathFromRegistry(true) + TalmoUtilities::ConvertPrinterNameToRegistryKey(printerName, handle);
  // The user's key is created when it is missing. An invalid key raises, since the value written
  // to it is what this method is for.
  RegistryKey key = RegistryKey::CreateRegistryKey(user, path, KEY_ALL_ACCESS, false);
  if (!key.IsKeyValid())
    TLM_THROW_EXCEPTION(ExceptionRegistryRequest, u"TalmoUI::WriteUserDefaultsOfUserInstall", u"");
  key.SetBytesValue(u"UserDefaults", current);
}

void TalmoUI::PublishDevmode(CXString const& printerName, DEVMODEW* devmode, INT event) {
  ExecutionContextLifetime const traced(std::make_unique<BasicExecutionContext>(
      ECIE_PUBLISH_DEVMODE, CXString(u"PrinterEvents.cpp"), CXString(u"TalmoUI::PublishDevmode"), __LINE__, false,
      CXString()));
  if (!devmode) return;
  try {
    XDevmode part;
    part.AttachDevmode(devmode);
    std::uint32_t const icm = devmode->dmICMMethod;
    // The colour-matching method is stored low byte first: 2 becomes 02 00 00 00. The bag must be
    // written back before the spooler gets the DEVMODE, or the bytes handed over would lack the
    // value.
    ByteBuffer value(4, 0);
    for (int i = 0; i < 4; ++i) value[i] = static_cast<BYTE>(icm >> (8 * i));
    part.SetPropertyBagValue(XDevmode::kPropertyIcmMethod, value);
    part.WritePropertyBag();
    // Level 9 sets the current user's default DEVMODE and level 8 the printer's global one. A
    // connection thus changes only the user's settings, an installation or upgrade those for
    // everyone. For other events the DEVMODE is not handed to the spooler.
    if (event == kAddConnection) {
      Printer owner;
      HANDLE const handle = owner.CreateHandle(printerName);
      PRINTER_INFO_9W info{devmode};
      owner.SetPrinterInfo(handle, 9, reinterpret_cast<BYTE*>(&info), 0);
    } else if (event == kInitialize || event == kUpgradePrinter) {
      // Writing the global DEVMODE needs administrative access to the printer, so in the spooler
      // the caller's impersonation is dropped before the all-access handle is opened.
      RevertToPrinterSelfWrapper revert;
      revert.RemoveImpersonationTokenOnlyIfInSpooler();
      Printer owner;
      HANDLE const handle = owner.CreateAllAccessHandle(printerName);
      PRINTER_INFO_8W info{devmode};
      owner.SetPrinterInfo(handle, 8, reinterpret_cast<BYTE*>(&info), 0);
    }
  } catch (std::exception const& failure) {
    // Not rethrown: the installation carries on even when the spooler refuses the DEVMODE.
    Show(&failure, u"TalmoUI::PublishDevmode", __LINE__);
  }
}

void TalmoUI::PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(LPCWSTR printerName, INT event) {
  // The phases share `devmodeWorkflow_`, so it is held for the whole event. Declared before the
  // printer handle, the lock is released only after that handle is closed.
  WorkflowObjectWithReusableDataModelLock use(devmodeWorkflow_);
  if (!printerName || Printer::IsHiddenGuidPrinter(printerName)) return;
  CXString name(printerName);
  EventPrinterHandle handle;
  try {
    switch (event) {
      case kAddConnection:
      case kTerminalServerUserInstall:
        // A printer that cannot be opened gets a message, not an exception. With no handle both
        // phases are skipped, and the handler goes on to the cleanup at its end.
        if (!handle.Open(printerName, false))
          Show(nullptr, u"TalmoUI::PrinterEventInitalizeDeleteAndPrinterUpgradeHandler", __LINE__,
               TalmoUtilities::SafeFormatString(
                   u"An exception caught during event, %s, while attempting to open a normal handle to %s.",
                   EventName(event), printerName));
        break;
      case kInitialize:
      case kUpgradePrinter:
      case kForceInstall:
        // All access is tried first and a normal handle second; the message appears only when both
        // fail.
        if (!handle.Open(printerName, true) && !handle.Open(printerName, false))
          Show(nullptr, u"TalmoUI::PrinterEventInitalizeDeleteAndPrinterUpgradeHandler", __LINE__,
               TalmoUtilities::SafeFormatString(u"An exception caught during event, %s, while falling back and "
                                                u"attempting to open a normal handle to %s.",
                                                EventName(event), printerName));
        break;
      case kCacheRefresh: {
        CXString details;
        // A refresh gives up without a message when the printer cannot be opened or its handle
        // does not pass the test.
        if (!handle.Open(printerName, false) || !Printer::TestPrinterHandle(handle.Get(), details)) return;
        break;
      }
      // The delete events open no handle: the printer may already be gone, and its keys are found
      // by name alone.
      case kDeleteConnection:
      case kDelete:
      case kCacheDelete:
        break;
      // The remaining codes that EventName knows, such as 7 and 10502, need no work and end here.
      default:
        return;
    }
  } catch (std::exception const& failure) {
    Show(&failure, u"TalmoUI::PrinterEventInitalizeDeleteAndPrinterUpgradeHandler", __LINE__,
         TalmoUtilities::SafeFormatString(u"Exception thrown while preparing printer handle, etc. Event=(%u) %s, Printer=%s",
                                          static_cast<unsigned>(event), EventName(event), printerName));
    throw;
  }

  if (handle.Get()) {
    Printer printer(handle.Get());
    // A refresh has work to do only while the product cabinet is not yet extracted; later
    // refreshes return at once.
    if (event == kCacheRefresh && PrintDriver().HasProductCabBeenExtracted(handle.Get())) return;
    // Done before the phases, because they read the per-user settings.
    if ((event == kInitialize || event == kCacheRefresh || event == kUpgradePrinter) && InSpooler())
      MarkUserHiveAsDefault();
    bool phase1 = event == kAddConnection || event == kInitialize || event == kCacheRefresh || event == kUpgradePrinter ||
                  event == kForceInstall || event == kTerminalServerUserInstall;
    // The order matters: phase 2 builds on the identity values, cabinets and workflow of phase 1.
    // A throw from either leaves the handler, so the print processor check and the cleanup do not
    // run.
    if (phase1) PrinterEvent_Phase1Initialization(name, printer, event);
    if (phase1) PrinterEvent_Phase2Initialization(name, printer, event);
    if (event == kInitialize || event == kUpgradePrinter) CheckPrintProcessor(handle.Get(), event, name);
  }

  if (event == kDeleteConnection || event == kDelete || event == kCacheDelete) {
    try {
      CXString key = RelativePrinterKey(name);
      // The same relative path is used below HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
      CXString path = User::GetUserBasePathFromRegistry(true) + key;
      CXString recorded = DeletePerPrinterKey(HKEY_LOCAL_MACHINE, path);
      if (!recorded.IsEmpty()) DevmodeMergeCache::DeleteOwnSlotFile(key, recorded);
      // A removed connection loses only the machine's key here; a deleted printer or cache loses
      // the user's key as well.
      if (event != kDeleteConnection) DeletePerPrinterKey(HKEY_CURRENT_USER, path);
    } catch (ExceptionRegistryRequest const&) {
    }
  }

  using Cleanup = ProductDataCleanup;
  if (event == kInitialize || event == kDelete || event == kCacheDelete) {
    for (Cleanup::CleanupTarget target :
         {Cleanup::CLEANUP_DEFAULT_USER, Cleanup::CLEANUP_LOCAL_MACHINE, Cleanup::CLEANUP_TERMINAL_SERVER_INSTALL})
      Cleanup::DeleteOrphanedPerPrinterRegKeys(target);
    // When the current user's hive is the default user's, the default-user pass above has already
    // covered it.
    if (!RegistryKey::IsHkcuRegistryHiveHkuDotDefault()) Cleanup::DeleteOrphanedPerPrinterRegKeys(Cleanup::CLEANUP_CURRENT_USER);
  } else if (event == kAddConnection || event == kDeleteConnection) {
    Cleanup::DeleteOrphanedPerPrinterRegKeys(Cleanup::CLEANUP_CURRENT_USER);
    // The default user's and the machine's keys are cleaned only for an administrator. Upgrade,
    // refresh, forced install and terminal-server install run no cleanup.
    if (User::IsUserAdmin()) {
      Cleanup::DeleteOrphanedPerPrinterRegKeys(Cleanup::CLEANUP_DEFAULT_USER);
      Cleanup::DeleteOrphanedPerPrinterRegKeys(Cleanup::CLEANUP_LOCAL_MACHINE);
    }
  }
}

// ---- The settings step of a merge through the data model ----------------------------------------

ByteBuffer ApplicationDefaultsOf(SavedSettingsMgr& manager) {
  RegistryKey& key = manager.GetApplicationKey();
  CXString const& name = manager.GetApplicationName();
  // An unknown application, an invalid key and a missing value all give an empty buffer, which the
  // merge reads as "no defaults stored".
  if (name.IsEmpty() || !key.IsKeyValid() || !key.DoesValueExist(name)) return ByteBuffer();
  return key.GetBytesValue(name, ByteBuffer());
}

// A second-level hit stands for a merge of the same settings: the merged DEVMODE's driver settings
// (the public fields and the base driver's features the feature manager maps) and its data-model
// state are taken into the caller's DEVMODE, the rest of the plug-in's part (the application's
// name, what the base driver keeps there) stays the caller's. False when the entry cannot be taken.
// The public fields the feature manager maps, and the form name that goes with the paper.
constexpr DWORD kMappedPublicFields = DM_ORIENTATION | DM_SCALE | DM_COPIES | DM_COLLATE | DM_DEFAULTSOURCE |
                                      DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR | DM_DUPLEX | DM_TTOPTION |
                                      DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME | DM_ICMMETHOD |
                                      DM_ICMINTENT | DM_MEDIATYPE | DM_DITHERTYPE;

bool TalmoUI::TakeCachedMerge(WorkflowObjectWithReusableDataModel& wrapper, HANDLE printer, DEVMODEW* out,
                              DEVMODEW* cached) {
  XDevmode source;
  source.AttachDevmode(cached);
  SharedPtr<ByteBuffer> const state = source.GetPropertyBagValue(XDevmode::kPropertyAttributeState);
  MsFeatureManager* mapper = wrapper.GetMsFeatureManager();
  // Tested before `out` is touched, so a cached entry without a state, or a wrapper without a
  // feature manager, leaves the caller's DEVMODE as it was.
  if (!state.Get() || state->empty() || !mapper) return false;
  XDevmode* part = wrapper.GetXDevmode();
  part->AttachDevmode(out);
  // Makes sure the part really works on `out`; otherwise the state would be written into some
  // other DEVMODE.
  if (!part->IsAttached() || part->GetDevmode() != out) return false;
  part->SetPropertyBagValue(XDevmode::kPropertyAttributeState, *state.Get());
  if (!part->WritePropertyBag()) return false;
  // A part that took the state takes the settings too; one that fails half-way is put back whole.
  auto* bytes = reinterpret_cast<BYTE*>(out);
  std::vector<BYTE> const before(bytes, bytes + out->dmSize + out->dmDriverExtra);
  try {
    std::unique_ptr<MsFeatureManager> merged =
        MsFeatureManager::Create(printer, &source, coreHelper_, wrapper.GetApplicationFeatureServicesPtr());
    mapper->SetDevmode(out, 0, 0);
    if (merged) mapper->CopyMsDmSettingsFrom(*merged, wrapper.GetProductDataObj());
  } catch (TalmoException const&) {
    std::memcpy(bytes, before.data(), before.size());
    part->AttachDevmode(out);
    mapper->SetDevmode(out, 0, 0);
    return false;
  }
  // Which of the mapped fields the merge marked as set (the colour-matching method it keeps in
  // its own part, the paper by id, by dimensions or by form) is the merge's too.
  out->dmFields = (out->dmFields & ~kMappedPublicFields) | (cached->dmFields & kMappedPublicFields);
  // The form name is taken along with the DM_FORMNAME bit, so the flag and the text come from the
  // same DEVMODE.
  std::memcpy(out->dmFormName, cached->dmFormName, sizeof out->dmFormName);
  // The feature manager reads the DEVMODE as it now stands.
  mapper->SetDevmode(out, 0, 0);
  return true;
}

bool TalmoUI::ProcessAttributeBytesForDevmodeMerge(WorkflowObjectWithReusableDataModel& wrapper, HANDLE printer,
                                                   DevmodeMergeCache& cache, OEMDMPARAM* param, std::uint32_t before,
                                                   bool& asksForWrite) {
  // Set first, so every return leaves the caller a defined answer.
  asksForWrite = false;
  {
    XDevmode* part = wrapper.GetXDevmode();
    CXString application;
    SavedSettingsMgr* manager = wrapper.GetSavedSettingsMgr();
    // True only when the DEVMODE names an application, carries no saved-settings mark, and a
    // manager holds defaults for that application. It is worked out before the cache or the data
    // model changes the part, so it describes the DEVMODE as it came in.
    asksForWrite = part->GetStringPropertyValue(XDevmode::kPropertyDataSourceText, application) &&
                   !application.IsEmpty() && !part->HasProperty(XDevmode::kPropertySavedSettingsPresent) && manager &&
                   !ApplicationDefaultsOf(*manager).empty();
  }
  DEVMODEW* out = param->pPublicDMOut;
  DWORD const size = static_cast<DWORD>(out->dmSize) + out->dmDriverExtra;
  ByteBuffer cached;
  // The entry must have exactly the size of the caller's DEVMODE. A miss, a different size or a
  // refusal by TakeCachedMerge leads to the full merge below.
  if (cache.TryToGetAppIndependentMergedDevmodeFromCache(size, before, cached) && cached.size() == size &&
      TakeCachedMerge(wrapper, printer, out, reinterpret_cast<DEVMODEW*>(cached.data())))
    return true;
  CXString details;
  // The handle is tested only when the full merge is needed; a taken cache entry returns before
  // this.
  if (!Printer::TestPrinterHandle(printer, details)) return false;
  return wrapper.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(wrapper, printer, 0,
                                                                     wrapper.GetApplicationFeatureServicesPtr());
}

// ---- Filling the caches after an installation --------------------------------------------------

void TalmoUI::PrepopulateCaches(HANDLE printer, WorkflowObjectWithReusableDataModel& wrapper, DevmodeMergeCache& cache) {
  Printer owner(printer);
  if (owner.IsRemotePrinterConnection(printer)) return;
  CXString name;
  if (!owner.GetPrinterName(printer, name)) return;
  CXString const key = User::GetUserBasePathFromRegistry(true) + TalmoUtilities::ConvertPrinterNameToRegistryKey(name, printer);
  HKEY user = nullptr, machine = nullptr;
  // The user's settings are copied into the machine's key of the same path. A missing user key
  // skips the copy, and the cache is still filled.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &user) == ERROR_SUCCESS) {
    // Only where the user may write the machine's key; a failure leaves it as it was.
    constexpr REGSAM kMachineKeyAccess = 0x20006;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, kMachineKeyAccess, nullptr, &machine, nullptr) ==
        ERROR_SUCCESS) {
      ::SHCopyKeyW(user, nullptr, machine, 0);
      ::RegCloseKey(machine);
    }
    ::RegCloseKey(user);
  }
  ByteBuffer devmode;
  try {
    // Without a user DEVMODE there is nothing to cache, and the registry copy made above stays.
    devmode = Printer::GetRawUserDefaultDevmode(printer);
  } catch (TalmoException const&) {
    return;
  }
  if (devmode.size() < sizeof(DEVMODEW)) return;
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  // Both parts together must lie within the bytes read, since the whole DEVMODE is used from here
  // on.
  if (std::size_t{dm->dmSize} + dm->dmDriverExtra > devmode.size()) return;
  XDevmode part;
  part.AttachDevmode(dm);
  // A DEVMODE without the attribute state would make a useless entry, because TakeCachedMerge
  // refuses one that lacks it.
  if (!part.IsAttached() || !part.HasAttributeStateProperty()) return;
  part.SetPropertyBagValue(XDevmode::kPropertySavedSettingsHash, ByteBuffer(4, 0));
  part.WritePropertyBag();
  std::unique_ptr<MsFeatureManager> mapper = MsFeatureManager::Create(printer, &part, coreHelper_, nullptr);
  if (!mapper) return;
  ProductData* product = wrapper.GetProductDataObj();
  // Taken before the merge, because a lookup has only the hash of the unmerged settings to go by.
  // The hash after the merge is stored beside it; taking both afterwards would file the entry
  // under its result, where that lookup would miss it.
  std::uint32_t const before = mapper->GetMsDmSettingsHash(product);
  mapper->MergePublicDmIntoPrivateDm();
  cache.WriteDevmodeToCache(before, mapper->GetMsDmSettingsHash(product), dm);
}

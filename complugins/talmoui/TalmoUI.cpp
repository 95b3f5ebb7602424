// The UI plug-in object: identity and counts, GetInfo, the private-DEVMODE requests, the option
// items it hides, the standard UI, and the calls it hands to the workflow and the event handlers.
#include "TalmoUI.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "Devmode1stLevelCache.h"
#include "DevmodeMergeCache.h"
#include "DriverLoadedContext.h"
#include "DllManagerThread.h"
#include "BasicExecutionContext.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "ExceptionClasses.h"
#include "Hash32.h"
#include "IPrintCoreHelperManager.h"
#include "MergedDevmodeHelpers.h"
#include "SavedSettingsMgr.h"
#include "MSDeviceCapabilities.h"
#include "LayoutFeatureManager.h"
#include "MsFeatureManager.h"
#include "OperatingSystem.h"
#include "PluginServer.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "ProductDataCleanup.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "XDevmode.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/text.h"

namespace {

constexpr DWORD kPluginVersion = 1;
/// GetInfo mode 5: the plug-in asks for the core-helper interface.
constexpr DWORD kRequestedHelperInterfaces = 1;
/// Windows 2000 in the operating-system types.
constexpr int kWindows2000 = 3;
/// The base driver's string resources whose items Windows 2000's document properties hide.
constexpr WORD kHiddenResourceIds[] = {419, 454, 459, 471, 450, 423};
/// The item name that hides the whole device-settings page in printer properties.
constexpr WCHAR kHideDeviceSettingsTab[] = u"#HIDE_DEV_SET_TAB#";
/// Installation states up to this one stop the merge after the private part is copied.
constexpr WORD kMergeNeedsInstallationAbove = 3;
/// Installation states up to this one answer only the capabilities of every state.
constexpr WORD kCapabilitiesNeedInstallationAbove = 15;
/// An input DEVMODE with this media type was merged by the spooler already.
constexpr DWORD kSpoolerMergeMarker = 0xBAADF00D;
/// An input DEVMODE with this display frequency asks for the private merge only.
constexpr DWORD kMergeMarkerFrequency = 4321;
/// The private capability of the driver's own DEVMODE size, answered in every state.
constexpr WORD kPrivateDevmodeSizeCapability = 0xFFEE;

/// The capabilities the plug-in answers through its device capabilities; every other one keeps
/// the base driver's answer.
bool AnsweredByPlugin(WORD capability) {
  if ((capability >= 1 && capability <= 7) || (capability >= 12 && capability <= 14) || capability == 16 ||
      capability == 18 || capability == 22 || (capability >= 26 && capability <= 32) || capability == 34 ||
      capability == 35)
    return true;
  return capability == 0xFFED || capability == 0xFFF0 || capability == 0xFFF1 ||
         (capability >= kFormsInfoCapability && capability <= 0xFFFD);
}

HANDLE const kInvalidPrinter = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

bool IsUsablePrinter(HANDLE printer) { return printer && printer != kInvalidPrinter; }

// The fields, collation and the private DEVMODE size are answered in every state; every other
// capability only once the driver is installed, for a printer that is one of the driver's.
bool CapabilityAnswerable(HANDLE printer, WORD capability) {
  if (capability == DC_FIELDS || capability == DC_COLLATE || capability == kPrivateDevmodeSizeCapability) return true;
  if (PrintDriver().GetInstallationStateFromHandle(printer) <= kCapabilitiesNeedInstallationAbove) return false;
  CXString details;
  return Printer::TestPrinterHandle(printer, details);
}

/// The traced context of an operation: on the thread's stack until the scope ends, so that a
/// failure shown on the way out still names the operation it came from.
ExecutionContextLifetime Traced(ExecutionContextIdEnum id, WCHAR const* function, int line,
                                CXString const& text = CXString()) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(id, CXString(u"TalmoUI.cpp"),
                                                                          CXString(function), line, false, text));
}

/// The trace text of a property-sheet call's reason; a call without its information is an init.
CXString ReasonText(PPROPSHEETUI_INFO info) {
  LONG const reason = info ? static_cast<LONG>(info->Reason) : PROPSHEETUI_REASON_INIT;
  switch (reason) {
    case PROPSHEETUI_REASON_INIT: return CXString(u"PROPSHEETUI_REASON_INIT");
    case PROPSHEETUI_REASON_DESTROY: return CXString(u"PROPSHEETUI_REASON_DESTROY");
    case PROPSHEETUI_REASON_SET_RESULT: return CXString(u"PROPSHEETUI_REASON_SET_RESULT");
    default:
      return TalmoUtilities::SafeFormatString(u"Reason=%d (0x%lx)", static_cast<int>(reason),
                                              static_cast<unsigned long>(reason));
  }
}

void Show(bool force, bool suppress, std::exception const* exception, WCHAR const* function) {
  TalmoException::DisplayExceptionMessage(force, suppress, exception, CXString(u"" __FILE__), __LINE__,
                                          CXString(function), &UtilitiesDllPerThreadStorage::GetExecutionContextStack(),
                                          nullptr, 0u, CXString());
}

// Runs `body` inside the COM boundary: an exception is shown as asked and answers E_FAIL.
template <class Body>
HRESULT Guarded(WCHAR const* function, bool force, bool suppress, Body body) {
  try {
    return body();
  } catch (std::exception const& exception) {
    bool outOfMemory = dynamic_cast<std::bad_alloc const*>(&exception) != nullptr;
    Show(force, suppress && !outOfMemory, &exception, function);
  } catch (...) {
    Show(force, suppress, nullptr, function);
  }
  return E_FAIL;
}

bool EqualsNoCase(WCHAR const* a, WCHAR const* b) {
  for (; *a && *b; ++a, ++b) {
    WCHAR x = (*a >= u'a' && *a <= u'z') ? static_cast<WCHAR>(*a - 32) : *a;
    WCHAR y = (*b >= u'a' && *b <= u'z') ? static_cast<WCHAR>(*b - 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

bool HasHiddenResourceName(OPTITEM const& item) {
  if (!IS_INTRESOURCE(item.pName)) return false;
  WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(item.pName) & 0xFFFF);
  for (WORD hidden : kHiddenResourceIds)
    if (id == hidden) return true;
  return false;
}

DWORD FullSize(DEVMODEW const* devmode) {
  return devmode && devmode->dmSize ? static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra : 0;
}

void TerminateNames(DEVMODEW* devmode) {
  if (!devmode || devmode->dmSize <= 219) return;
  devmode->dmDeviceName[CCHDEVICENAME - 1] = 0;
  devmode->dmFormName[CCHFORMNAME - 1] = 0;
}

// Keeps the hash of the application defaults that the saved-settings manager holds for the
// DEVMODE's application as property 12 (0 when there are none, or the DEVMODE carries saved
// settings of its own); `last` gets the hash the property held before. Answers the new hash.
std::uint32_t RecordSavedSettingsHash(XDevmode& part, SavedSettingsMgr* manager, std::uint32_t& last) {
  LONG stored = 0;
  last = part.GetLongPropertyValue(XDevmode::kPropertySavedSettingsHash, stored) ? static_cast<std::uint32_t>(stored) : 0;
  std::uint32_t hash = 0;
  if (!part.HasProperty(XDevmode::kPropertySavedSettingsPresent) && manager) {
    ByteBuffer const saved = ApplicationDefaultsOf(*manager);
    if (!saved.empty()) hash = Hash32::GetHash32(saved);
  }
  ByteBuffer value(4, 0);
  for (int i = 0; i < 4; ++i) value[i] = static_cast<BYTE>(hash >> (8 * i));
  part.SetPropertyBagValue(XDevmode::kPropertySavedSettingsHash, value);
  part.WritePropertyBag();
  return hash;
}

}  // namespace

TalmoUI::TalmoUI() {
  ++PluginServer::Get().uiReferences;
  DllManagerThread::Get().UiCreated();
}

TalmoUI::~TalmoUI() {
  DllManagerThread::Get().UiDestroyed();
  // The helper's code belongs to the base driver, which may unload once its plug-in object is
  // gone: no mapping of the process keeps reaching it by the printer.
  IPrintCoreHelperManager::UnregisterIPrintCoreHelper(coreHelper_);
  if (coreHelper_) coreHelper_->Release();
  if (driverUi_) driverUi_->Release();
}

HRESULT TalmoUI::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintOemUI2 || riid == IID_IPrintOemUI) {
    *ppv = static_cast<IPrintOemUI2*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG TalmoUI::AddRef() {
  ++PluginServer::Get().uiReferences;
  return ++references_;
}

// The server's count drops last: until the destructor's work is done, the plug-in's code runs.
ULONG TalmoUI::Release() {
  ULONG left = --references_;
  if (left == 0) {
    try {
      delete this;
    } catch (...) {
    }
  }
  --PluginServer::Get().uiReferences;
  return left;
}

HRESULT TalmoUI::GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) {
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  DWORD value = 0;
  switch (mode) {
    case OEMGI_GETSIGNATURE:
      value = XDevmode::kSignature;
      break;
    case OEMGI_GETVERSION:
      value = kPluginVersion;
      break;
    case OEMGI_GETREQUESTEDHELPERINTERFACES:
      value = kRequestedHelperInterfaces;
      break;
    case OEMGI_GETPUBLISHERINFO:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return E_FAIL;
  }
  *needed = sizeof(DWORD);
  if (!buffer || size < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return E_FAIL;
  }
  if (mode == OEMGI_GETPUBLISHERINFO) {
    *needed = 0;
    SetLastError(ERROR_NOT_SUPPORTED);
    return E_FAIL;
  }
  std::memcpy(buffer, &value, sizeof value);
  return S_OK;
}

// Every request answers S_OK, messages suppressed: the base driver goes on with what it has.
HRESULT TalmoUI::DevMode(DWORD mode, POEMDMPARAM param) {
  WorkflowObjectWithReusableDataModelLock use(devmodeWorkflow_);
  Guarded(u"TalmoUI::DevMode", false, true, [&]() -> HRESULT {
    if (!param) return S_OK;
    if (mode == OEMDM_SIZE || mode == OEMDM_DEFAULT) return XDevmode::SizeOrDefaultOemDevmode(mode, param);
    if (!IsUsablePrinter(param->hPrinter)) return S_OK;
    if (mode == OEMDM_MERGE) return MergeOemDevmode(param);
    return XDevmode::ConvertOrMergeOemDevmode(mode, param);
  });
  return S_OK;
}

// The merge of the private parts; the spooler merge and the merge through the caches and the data
// model follow with the DEVMODE caches and the value mapping, once the driver is installed.
HRESULT TalmoUI::MergeOemDevmode(OEMDMPARAM* param) {
  TerminateNames(param->pPublicDMIn);
  TerminateNames(param->pPublicDMOut);
  bool installed = PrintDriver().GetInstallationStateFromHandle(param->hPrinter) > kMergeNeedsInstallationAbove;
  DEVMODEW const* input = param->pPublicDMIn;
  DWORD inputSize = FullSize(input);
  std::uint32_t inputHash = Hash32::GetHash32(input);
  // A repeated request is answered from the first cache level before anything is built.
  if (installed && input && param->pPublicDMOut && FullSize(param->pPublicDMOut) == inputSize) {
    ByteBuffer cached;
    Devmode1stLevelCache(param->hPrinter).TryToGetMergedDevmodeFrom1stLevelCache(inputHash, cached);
    if (!cached.empty() && cached.size() == inputSize) {
      std::memcpy(param->pPublicDMOut, cached.data(), cached.size());
      return S_OK;
    }
  }
  HRESULT result = XDevmode::ConvertOrMergeOemDevmode(OEMDM_MERGE, param);
  if (!installed) return result;
  DEVMODEW const* in = param->pPublicDMIn;
  DEVMODEW* out = param->pPublicDMOut;
  bool const marked = in && in->dmSize > 219 && (in->dmMediaType == kSpoolerMergeMarker ||
                                                 in->dmDisplayFrequency == kMergeMarkerFrequency);
  bool const spooler = DriverLoadedContext().IsSpoolerContext();
  if (spooler && out && !(in && in->dmSize > 219 && in->dmMediaType == kSpoolerMergeMarker)) SpoolerMerge(param);
  if (in && out && in->dmSize > 219 && out->dmSize > 219 && in->dmDisplayFrequency == kMergeMarkerFrequency)
    out->dmDisplayFrequency = kMergeMarkerFrequency;
  if (!SUCCEEDED(result) || !input || FullSize(out) != inputSize) return result;
  if (!marked && !spooler) {
    MergeThroughDataModel(param, inputHash);
    return result;
  }
  Devmode1stLevelCache(param->hPrinter).WriteDevmodeToCache(inputHash, out);
  return result;
}

void TalmoUI::SpoolerMerge(OEMDMPARAM* param) {
  HANDLE const printer = param->hPrinter;
  DEVMODEW* out = param->pPublicDMOut;
  WorkflowObjectWithReusableDataModel& wrapper = devmodeWorkflow_;
  if (!wrapper.IsWorkflowOpen()) wrapper.LoadWorkflow(printer);
  XDevmode* part = wrapper.GetXDevmode();
  part->AttachDevmode(out);
  bool const attached = part->IsAttached() && part->GetDevmode() == out;
  if (attached) part->MoveIcmMethodToPublicDevmode();
  ApplicationFeatureServices* services = wrapper.GetApplicationFeatureServices(printer, out, wrapper.GetDeviceCapabilities());
  XDevmode::ResolvePaperSize(printer, out, services);
  // The paper as the spooler left it, for the application's side to tell what it changed.
  constexpr DWORD kSpoolerMergeOrigin = 3;
  if (attached) {
    part->SavePaperSizeSnapshot(out, kSpoolerMergeOrigin);
    part->WritePropertyBag();
  }
}

void TalmoUI::MergeThroughDataModel(OEMDMPARAM* param, std::uint32_t inputHash) {
  HANDLE const printer = param->hPrinter;
  DEVMODEW* out = param->pPublicDMOut;
  WorkflowObjectWithReusableDataModel& wrapper = devmodeWorkflow_;
  wrapper.LoadWorkflow(printer);
  XDevmode* part = wrapper.GetXDevmode();
  part->AttachDevmode(out);
  part->MoveIcmMethodToPublicDevmode();
  // The merged DEVMODE is the calling application's: the first level answers it only to it.
  if (StampApplicationIntoPrivateDevmode(*part)) part->WritePropertyBag();
  // Without the workflow engine the merged private parts are the answer, remembered as it is.
  if (!wrapper.IsWorkflowOpen()) {
    Devmode1stLevelCache(printer).WriteDevmodeToCache(inputHash, out);
    return;
  }
  if (!wrapper.GetSavedSettingsMgr()) {
    try {
      CXString application;
      part->GetStringPropertyValue(XDevmode::kPropertyDataSourceText, application);
      wrapper.CreateSavedSettingsMgr(application, printer, wrapper.GetWorkFlowType(), false);
    } catch (ExceptionUserFailure const&) {
    }
  }
  std::uint32_t lastApplied = 0;
  std::uint32_t const appliedHash = RecordSavedSettingsHash(*part, wrapper.GetSavedSettingsMgr(), lastApplied);
  ApplicationFeatureServices* services = wrapper.GetApplicationFeatureServices(printer, out, wrapper.GetDeviceCapabilities());
  wrapper.CreateMsFeatureManagerFromDevmode(printer, out, coreHelper_, services);
  // Settings this DEVMODE has taken in already are not applied to it a second time.
  if (appliedHash != 0 && appliedHash == lastApplied && wrapper.GetSavedSettingsMgr())
    wrapper.GetSavedSettingsMgr()->SetApplicationDefaultsApplied(true);
  MsFeatureManager* mapper = wrapper.GetMsFeatureManager();
  ProductData* product = wrapper.GetProductDataObj();
  std::uint32_t const before = mapper->GetMsDmSettingsHash(product);
  DevmodeMergeCache cache(printer);
  // A driver installed anew finds its caches cleared: the user's default settings go in first.
  if (cache.IsDriverInstallTimeChanged()) {
    PrepopulateCaches(printer, wrapper, cache);
    if (StampApplicationIntoPrivateDevmode(*part)) part->WritePropertyBag();
  }
  bool asksForWrite = false;
  if (!ProcessAttributeBytesForDevmodeMerge(wrapper, printer, cache, param, before, asksForWrite)) return;
  std::uint32_t const after = mapper->GetMsDmSettingsHash(product);
  if (before != after || asksForWrite) cache.WriteDevmodeToCache(before, after, out);
  Devmode1stLevelCache(printer).WriteDevmodeToCache(inputHash, out);
}

HRESULT TalmoUI::PublishDriverInterface(IUnknown* helper) {
  return Guarded(u"TalmoUI::PublishDriverInterface", false, false, [&]() -> HRESULT {
    publishState_ = 1;
    if (!helper) return E_FAIL;
    if (!coreHelper_) {
      void* found = nullptr;
      if (SUCCEEDED(helper->QueryInterface(IID_IPrintCoreHelper, &found)) && found) {
        coreHelper_ = static_cast<IPrintCoreHelper*>(found);
        publishState_ = 2;
        return S_OK;
      }
    }
    if (!driverUi_) {
      void* found = nullptr;
      if (SUCCEEDED(helper->QueryInterface(IID_IPrintOemDriverUI, &found)) && found) {
        driverUi_ = static_cast<IPrintOemDriverUI*>(found);
        return S_OK;
      }
    }
    return E_FAIL;
  });
}

HRESULT TalmoUI::CommonUIProp(DWORD mode, POEMCUIPPARAM param) {
  auto const traced = Traced(ECIE_COMMON_UI_PROP, u"TalmoUI::CommonUIProp", __LINE__);
  return Guarded(u"TalmoUI::CommonUIProp", false, false, [&]() -> HRESULT {
    if (!param) return E_FAIL;
    if (!param->pOEMOptItems) {
      param->cOEMOptItems = 0;
      return S_OK;
    }
    OPTITEM* items = param->pDrvOptItems;
    DWORD count = items ? param->cDrvOptItems : 0;
    if (mode == OEMCUIP_DOCPROP) {
      bool windows2000 = static_cast<int>(OperatingSystem::GetCurrentOS()) == kWindows2000;
      for (DWORD i = 0; i < count; ++i) {
        OPTITEM& item = items[i];
        if (windows2000) {
          if (item.DMPubID != DMPUB_NONE || HasHiddenResourceName(item)) item.Flags = OPTIF_HIDE;
        } else if (item.DMPubID != DMPUB_FORMNAME) {
          item.Flags |= OPTIF_HIDE;
        }
      }
      return S_OK;
    }
    bool hideAll = false;
    for (DWORD i = 0; i < count && !hideAll; ++i)
      hideAll = !IS_INTRESOURCE(items[i].pName) && EqualsNoCase(items[i].pName, kHideDeviceSettingsTab);
    if (hideAll)
      for (DWORD i = 0; i < count; ++i) items[i].Flags = OPTIF_HIDE;
    return S_OK;
  });
}

HRESULT TalmoUI::DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  return PropertySheets(info, lParam, false);
}

HRESULT TalmoUI::DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  return PropertySheets(info, lParam, true);
}

// The pages themselves come from the workflow component; until it is bound the workflow never
// opens and the init reason fails as a missing workflow does.
HRESULT TalmoUI::PropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam, bool device) {
  WCHAR const* function = device ? u"TalmoUI::DevicePropertySheets" : u"TalmoUI::DocumentPropertySheets";
  auto const traced = Traced(device ? ECIE_DEVICE_PROPERTY_SHEETS : ECIE_DOCUMENT_PROPERTY_SHEETS, function, __LINE__,
                             ReasonText(info));
  return Guarded(function, false, false, [&]() -> HRESULT {
    if (!info || info->Version != PROPSHEETUI_INFO_VERSION) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return E_FAIL;
    }
    auto const* param = reinterpret_cast<OEMUIPSPARAM const*>(info->lParamInit);
    WorkflowObjectWithReusableDataModel& workflow = device ? sheetsWorkflow_ : devmodeWorkflow_;
    ULONG_PTR result = 0;
    switch (info->Reason) {
      case PROPSHEETUI_REASON_INIT:
        workflow.LoadWorkflow(param ? param->hPrinter : nullptr);
        if (!workflow.IsWorkflowOpen()) return E_FAIL;
        break;
      case PROPSHEETUI_REASON_SET_RESULT:
        if (lParam) result = static_cast<ULONG_PTR>(reinterpret_cast<SETRESULT_INFO const*>(lParam)->Result);
        break;
      default:
        break;
    }
    info->Result = result;
    return S_OK;
  });
}

HRESULT TalmoUI::DeviceCapabilitiesW(POEMUIOBJ, HANDLE printer, PWSTR, WORD capability, PVOID output,
                                     PDEVMODEW devmode, PVOID, DWORD old, DWORD* result) {
  WorkflowObjectWithReusableDataModelLock use(devmodeWorkflow_);
  return Guarded(u"TalmoUI::DeviceCapabilitiesW", false, false, [&]() -> HRESULT {
    TerminateNames(devmode);
    if (result) *result = old;
    if (!result || !IsUsablePrinter(printer) || !AnsweredByPlugin(capability) ||
        !CapabilityAnswerable(printer, capability))
      return S_OK;
    SetupForDeviceCapabilitiesCollection(printer, capability, devmode);
    DWORD answer = old;
    if (devmodeWorkflow_.GetDeviceCapabilities()->GetDeviceCapability(capability, output, answer)) *result = answer;
    return S_OK;
  });
}

void TalmoUI::WaitOutInstallation(HANDLE printer) {
  // A driver still being installed (state 2) is waited for, a second at a time, at most 31 times.
  constexpr WORD kInstalling = 2;
  constexpr int kWaits = 31;
  constexpr DWORD kWaitMs = 1000;
  for (int wait = 0; wait < kWaits && PrintDriver().GetInstallationStateFromHandle(printer) == kInstalling; ++wait)
    ::Sleep(kWaitMs);
}

HRESULT TalmoUI::SetupForDeviceCapabilitiesCollection(HANDLE printer, WORD capability, DEVMODEW* devmode) {
  WorkflowObjectWithReusableDataModel& wrapper = devmodeWorkflow_;
  MSDeviceCapabilities& capabilities = *wrapper.GetDeviceCapabilities();
  if (!capabilities.IsPrepared() || capabilities.GetPrinter() != printer)
    capabilities.PrepareForPrinter(printer, nullptr, false, false, 0, 0, nullptr, false);
  constexpr std::uint8_t kNoCachedData = 255;
  bool cached = false;
  if (capability != DC_FIELDS && capability != DC_COLLATE) {
    cached = wrapper.CheckDataModelInfoNuggets(printer) != kNoCachedData;
    if (!wrapper.IsWorkflowOpen()) wrapper.LoadWorkflow(printer);
  }
  // Asked without an output: whether the capabilities answer this index themselves.
  DWORD probe = 0;
  HRESULT const answer = capabilities.GetDeviceCapability(capability, nullptr, probe) ? S_OK : E_NOTIMPL;
  if (answer == S_OK || !cached) return answer;
  // A data model described in the cache answers what the capabilities alone do not.
  WaitOutInstallation(printer);
  if (!wrapper.LoadWorkflow(printer)) return E_FAIL;
  capabilities.PrepareForPrinter(printer, nullptr, false, false, 0, wrapper.GetWorkFlowType(),
                                 wrapper.GetProductDataObj(), false);
  ApplicationFeatureServices* services = wrapper.GetApplicationFeatureServices(printer, devmode, &capabilities);
  if (devmode) wrapper.CreateMsFeatureManagerFromDevmode(printer, devmode, coreHelper_, services);
  wrapper.PrepareForPrinter(printer, services, false);
  wrapper.InstantiateDatamodel(1, 1);
  capabilities.PublishCapabilities();
  return S_OK;
}

HRESULT TalmoUI::UpgradePrinter(DWORD level, PBYTE info) {
  auto const traced = Traced(ECIE_UPGRADE_PRINTER, u"TalmoUI::UpgradePrinter", __LINE__);
  return Guarded(u"TalmoUI::UpgradePrinter", false, false, [&]() -> HRESULT {
    if (level > 2 || !info) return E_FAIL;
    LPCWSTR printer = *reinterpret_cast<LPWSTR const*>(info);
    constexpr INT kUpgradePrinterCallback = 10500;
    PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(printer, kUpgradePrinterCallback);
    return S_OK;
  });
}

HRESULT TalmoUI::PrinterEvent(PWSTR printer, INT event, DWORD flags, LPARAM) {
  bool force = event == PRINTER_EVENT_INITIALIZE;
  bool suppress = !force && (flags & PRINTER_EVENT_FLAG_NO_UI);
  auto const traced = Traced(ECIE_PRINTER_EVENT, u"TalmoUI::PrinterEvent", __LINE__);
  return Guarded(u"TalmoUI::PrinterEvent", force, suppress, [&]() -> HRESULT {
    PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(printer, event);
    return S_OK;
  });
}

HRESULT TalmoUI::DriverEvent(DWORD, DWORD, LPBYTE, LPARAM) {
  try {
    ProductDataCleanup::DeleteOrphanedProductDataFolders();
  } catch (...) {
  }
  return S_OK;
}

// The layout feature fills the attributes from the DEVMODE and its private part.
HRESULT TalmoUI::QueryJobAttributes(HANDLE printer, PDEVMODEW devmode, DWORD level, LPBYTE attributes) {
  WorkflowObjectWithReusableDataModelLock use(devmodeWorkflow_);
  return Guarded(u"TalmoUI::QueryJobAttributes", false, false, [&]() -> HRESULT {
    XDevmode part;
    if (devmode) part.AttachDevmode(devmode);
    WorkflowObjectWithReusableDataModel& wrapper = devmodeWorkflow_;
    return wrapper.GetLayoutFeatureManager()->QueryJobAttributes(printer, level, attributes, devmode, &part,
                                                                 wrapper.GetDeviceCapabilities(), coreHelper_);
  });
}

HRESULT TalmoUI::HideStandardUI(DWORD mode) {
  auto const traced = Traced(ECIE_HIDE_STANDARD_UI, u"TalmoUI::HideStandardUI", __LINE__);
  constexpr DWORD kDocumentProperties = 1;
  return mode == kDocumentProperties && coreHelper_ ? S_OK : E_NOTIMPL;
}

HRESULT TalmoUI::DocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                               INT* result) {
  INT answer = result ? *result : DOCUMENTEVENT_UNSUPPORTED;
  // The events of DC creation and the start of a document come before the application can show
  // anything of its own; their messages are not shown.
  bool const quiet = (event >= DOCUMENTEVENT_CREATEDCPRE && event <= DOCUMENTEVENT_STARTDOC) ||
                     event == DOCUMENTEVENT_STARTDOCPOST;
  HRESULT const hr = Guarded(u"TalmoUI::DocumentEvent", false, quiet, [&]() -> HRESULT {
    return DispatchDocumentEvent(printer, dc, event, inSize, in, outSize, out, answer);
  });
  if (FAILED(hr)) {
    answer = DOCUMENTEVENT_FAILURE;
    // A DEVMODE made before the failure never reaches the caller.
    if (docEventDevmode_) LocalFree(docEventDevmode_);
  }
  docEventDevmode_ = nullptr;
  if (result) *result = answer;
  return hr;
}

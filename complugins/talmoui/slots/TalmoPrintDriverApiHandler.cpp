// The settings-interface object: its identity and references, the sessions on a printer opened
// with the applications' scope codes, applying a session to the printer's stored DEVMODE, and
// the checks every value operation makes first.
#include "TalmoPrintDriverApiHandler.h"

#include <cstdio>
#include <exception>

#include "PluginServer.h"
#include "Printer.h"
#include "TalmoException.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "WorkflowObjectWithReusableDataModel.h"
#include "XDevmode.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace {

constexpr WCHAR kSourceFile[] = u"complugins\\talmoui\\slots\\settingshelper";
constexpr WCHAR kScopeKey[] = u"SOFTWARE\\Talmo\\PrinterDriver\\ApplicationSettings";
constexpr char kVersionText[] = "5.173.11.0N 2010.06.07";

HANDLE const kNoPrinter = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

void Show(std::exception const* failure, WCHAR const* function) {
  TalmoException::DisplayExceptionMessage(false, false, failure, CXString(kSourceFile), __LINE__, CXString(function),
                                          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                          CXString(), CXString());
}

// Runs `body` inside the COM boundary: every exception is shown and answers 0x80580004.
template <class Body>
HRESULT Guarded(WCHAR const* function, Body body) {
  try {
    return body();
  } catch (std::exception const& failure) {
    Show(&failure, function);
  } catch (...) {
    Show(nullptr, function);
  }
  return SettingsHelperResult::kException;
}

LONG ReadScope(HKEY key, LPCWSTR name, LONG fallback) {
  DWORD value = 0, size = sizeof value, type = 0;
  if (!key || ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return fallback;
  return static_cast<LONG>(value);
}

// The answer for a spooler call that failed: access refused, else the error itself.
HRESULT FromLastError() {
  DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED) return E_ACCESSDENIED;
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(static_cast<long>(error));
}

}  // namespace

SettingsScopeCodes SettingsScopeCodes::Read() {
  SettingsScopeCodes codes;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kScopeKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return codes;
  codes.writable1 = ReadScope(key, u"WritableScope1", codes.writable1);
  codes.writable2 = ReadScope(key, u"WritableScope2", codes.writable2);
  codes.readOnly = ReadScope(key, u"ReadOnlyScope", codes.readOnly);
  ::RegCloseKey(key);
  return codes;
}

TalmoPrintDriverApiHandler::TalmoPrintDriverApiHandler() {
  ++PluginServer::Get().settingsReferences;
  unsigned n[7] = {};
  int read = std::sscanf(kVersionText, "%u.%u.%u.%u.%u.%u.%u", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6]);
  for (int i = 0; i < read && i < 7; ++i) version_.numbers[i] = n[i];
}

TalmoPrintDriverApiHandler::~TalmoPrintDriverApiHandler() { CloseSession(); }

HRESULT TalmoPrintDriverApiHandler::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ITalmoDriverSettingsHelper) {
    *ppv = static_cast<ITalmoDriverSettingsHelper*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG TalmoPrintDriverApiHandler::AddRef() {
  ++PluginServer::Get().settingsReferences;
  return ++references_;
}

ULONG TalmoPrintDriverApiHandler::Release() {
  --PluginServer::Get().settingsReferences;
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// Releases what the open session holds: its printer, its DEVMODE and the data model built for it.
void TalmoPrintDriverApiHandler::CloseSession() {
  workflow_.reset();
  dataModelReady_ = false;
  xdevmode_.reset();
  devmode_.clear();
  if (printer_ && printer_ != kNoPrinter) ::ClosePrinter(printer_);
  printer_ = nullptr;
  kind_ = kNone;
  readOnly_ = false;
  sessionOpen_ = false;
}

HRESULT TalmoPrintDriverApiHandler::OpenSession(SessionKind kind, LONG scope, LPCWSTR printer) {
  return Guarded(u"TalmoPrintDriverApiHandler::CreateSessionObject", [&]() -> HRESULT {
    if (!printer) return E_POINTER;
    SettingsScopeCodes codes = SettingsScopeCodes::Read();
    bool readOnly = scope == codes.readOnly;
    if (!readOnly && scope != codes.writable1 && scope != codes.writable2) return SettingsHelperResult::kUnknownScope;
    // A new session starts from nothing: the previous one's printer and data model go first.
    CloseSession();
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // A user may store a printing preference without administrator rights: default access then.
    if ((readOnly || !::OpenPrinterW(const_cast<LPWSTR>(printer), &handle, &all)) &&
        !::OpenPrinterW(const_cast<LPWSTR>(printer), &handle, nullptr))
      return ::GetLastError() == ERROR_ACCESS_DENIED ? E_ACCESSDENIED : E_FAIL;
    printer_ = handle;
    try {
      if (kind != kPrinterProperties) {
        devmode_ = kind == kPrintingPreferences ? Printer::GetRawUserDefaultDevmode(handle)
                                                : Printer::GetRawSystemDefaultDevmode(handle);
        xdevmode_ = std::make_unique<XDevmode>();
        xdevmode_->AttachDevmode(reinterpret_cast<DEVMODEW*>(devmode_.data()));
        if (!xdevmode_->IsAttached()) {
          CloseSession();
          return E_FAIL;
        }
      }
    } catch (...) {
      CloseSession();
      throw;
    }
    workflow_ = std::make_unique<WorkflowObjectWithReusableDataModel>();
    workflow_->SetUseCount(1);
    kind_ = kind;
    readOnly_ = readOnly;
    sessionOpen_ = true;
    return S_OK;
  });
}

HRESULT TalmoPrintDriverApiHandler::CreatePrintingPreferencesSessionObject(LONG scope, LPCWSTR printer) {
  return OpenSession(kPrintingPreferences, scope, printer);
}

HRESULT TalmoPrintDriverApiHandler::CreatePrintingDefaultsSessionObject(LONG scope, LPCWSTR printer) {
  return OpenSession(kPrintingDefaults, scope, printer);
}

HRESULT TalmoPrintDriverApiHandler::CreatePrinterPropertiesSessionObject(LONG scope, LPCWSTR printer) {
  return OpenSession(kPrinterProperties, scope, printer);
}

// The session's data model, built on first use from the printer's workflow.
HRESULT TalmoPrintDriverApiHandler::GetDataModelForSession() {
  if (!sessionOpen_) return SettingsHelperResult::kNoSession;
  if (dataModelReady_) return S_OK;
  try {
    workflow_->LoadWorkflow(printer_);
    if (!workflow_->IsWorkflowOpen()) return E_FAIL;
    unsigned prepareKind = kind_ == kPrinterProperties ? 1 : 2;
    DEVMODEW* devmode = devmode_.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode_.data());
    workflow_->PrepareForPrinterWithDevmode(prepareKind, printer_, devmode, nullptr);
    workflow_->InstantiateDatamodel(kind_ == kPrinterProperties ? 2 : 1, 3);
    dataModelReady_ = true;
    return S_OK;
  } catch (TalmoException const&) {
    return SettingsHelperResult::kDataModelFailed;
  }
}

// The checks every value operation makes; the values themselves come with the data model's
// feature services, which this object does not reach yet.
HRESULT TalmoPrintDriverApiHandler::ValueOperation(LPCWSTR name, bool setter, bool pointersGiven, bool text) {
  if (!name || !pointersGiven) return text ? E_POINTER : E_FAIL;
  if (!sessionOpen_) return SettingsHelperResult::kNoSession;
  if (setter && readOnly_) return SettingsHelperResult::kReadOnly;
  HRESULT model = GetDataModelForSession();
  if (FAILED(model)) return model;
  return E_NOTIMPL;
}

HRESULT TalmoPrintDriverApiHandler::GetStringOrKeywordValue(LPCWSTR name, LPCWSTR* text, BOOL* specified) {
  return Guarded(u"TalmoPrintDriverApiHandler::GetStringOrKeywordValue",
                 [&] { return ValueOperation(name, false, text && specified, true); });
}

HRESULT TalmoPrintDriverApiHandler::SetStringOrKeywordValue(LPCWSTR name, LPCWSTR text) {
  return Guarded(u"TalmoPrintDriverApiHandler::SetStringOrKeywordValue",
                 [&] { return ValueOperation(name, true, text != nullptr, true); });
}

HRESULT TalmoPrintDriverApiHandler::GetIntValue(LPCWSTR name, LONG* value, BOOL* specified) {
  return Guarded(u"TalmoPrintDriverApiHandler::GetIntValue",
                 [&] { return ValueOperation(name, false, value && specified, false); });
}

HRESULT TalmoPrintDriverApiHandler::SetIntValue(LPCWSTR name, LONG) {
  return Guarded(u"TalmoPrintDriverApiHandler::SetIntValue", [&] { return ValueOperation(name, true, true, false); });
}

HRESULT TalmoPrintDriverApiHandler::GetBooleanValue(LPCWSTR name, BOOL* value, BOOL* specified) {
  return Guarded(u"TalmoPrintDriverApiHandler::GetBooleanValue",
                 [&] { return ValueOperation(name, false, value && specified, false); });
}

HRESULT TalmoPrintDriverApiHandler::SetBooleanValue(LPCWSTR name, BOOL) {
  return Guarded(u"TalmoPrintDriverApiHandler::SetBooleanValue", [&] { return ValueOperation(name, true, true, false); });
}

HRESULT TalmoPrintDriverApiHandler::UnsupportedSessionRequest() {
  return sessionOpen_ && readOnly_ ? SettingsHelperResult::kReadOnly : E_FAIL;
}

HRESULT TalmoPrintDriverApiHandler::Apply(PVOID first, PVOID second, PVOID third) {
  return Guarded(u"TalmoPrintDriverApiHandler::Apply", [&]() -> HRESULT {
    if (!sessionOpen_) return SettingsHelperResult::kNoSession;
    if (readOnly_) return SettingsHelperResult::kReadOnly;
    if (kind_ == kPrinterProperties) {
      if (!dataModelReady_) return S_OK;  // nothing was changed
      return workflow_->UpdateRegistryWithDataModelData(first, second, third) ? S_OK : E_FAIL;
    }
    if (dataModelReady_) workflow_->UpdatePublicAndPrivateDevmodeWithDataModelData();
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode_.data())};
    DWORD level = kind_ == kPrintingPreferences ? 9 : 8;
    // Settings the spooler did not store are not applied: the caller hears why.
    if (!::SetPrinterW(printer_, level, reinterpret_cast<LPBYTE>(&info), 0)) return FromLastError();
    return S_OK;
  });
}

HRESULT TalmoPrintDriverApiHandler::BeginMassSet() { return sessionOpen_ ? S_OK : SettingsHelperResult::kNoSession; }

HRESULT TalmoPrintDriverApiHandler::EndMassSet() { return sessionOpen_ ? S_OK : SettingsHelperResult::kNoSession; }

HRESULT TalmoPrintDriverApiHandler::RestoreDefaults() {
  if (!sessionOpen_) return SettingsHelperResult::kNoSession;
  if (readOnly_) return SettingsHelperResult::kReadOnly;
  return Guarded(u"TalmoPrintDriverApiHandler::RestoreDefaults", [&] { return GetDataModelForSession(); });
}

HRESULT TalmoPrintDriverApiHandler::GetVersionRecord(PVOID* record) {
  if (!record) return E_POINTER;
  *record = &version_;
  return S_OK;
}

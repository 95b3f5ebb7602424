// The settings-interface object: its identity and references, the sessions on a printer opened
// with the applications' scope codes, the session's data model built on first use, values got
// and set by attribute name, restoring defaults, and applying a session to the printer.
#include "TalmoPrintDriverApiHandler.h"

#include <cstdio>
#include <exception>

#include "AttributeStringConverter.h"
#include "BooleanFeatureRef.h"
#include "DataModelManager.h"
#include "EventNotification.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "IPrintCoreHelperManager.h"
#include "IntegerFeatureRef.h"
#include "MSDeviceCapabilities.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "PluginServer.h"
#include "Printer.h"
#include "RangeCapability.h"
#include "RangeOfInteger.h"
#include "SavedSettingsMgr.h"
#include "SettingsHelperAttributes.h"
#include "StringFeatureRef.h"
#include "TalmoException.h"
#include "TextResourceLoader.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "ValueId.h"
#include "WorkflowBase.h"
#include "WorkflowObjectWithReusableDataModel.h"
#include "XDevmode.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace {

// Serves a COM client that works on one printer at a time through a session. One of the three
// Create calls opens it through OpenSession, which drops the previous session; the first call that
// needs values then builds the data model in GetDataModelForSession. Value calls pass
// CheckValueOperation and, except for the helper attributes, SupportedFeature before they touch
// services_, which is non-null only while a model exists. Set values stay in the model until Apply
// writes them to the DEVMODE and the spooler, or to the registry for printer properties. Methods
// that can throw run inside Guarded.
constexpr WCHAR kSourceFile[] = u"complugins\\talmoui\\slots\\settingshelper";
constexpr WCHAR kScopeKey[] = u"SOFTWARE\\Talmo\\PrinterDriver\\ApplicationSettings";
constexpr char kVersionText[] = "5.173.11.0N 2010.06.07";

// CloseSession treats this handle value like null and does not pass it to ClosePrinter.
HANDLE const kNoPrinter = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// Events of the data model the sessions send.
constexpr LONG kEventOk = 21002;
constexpr LONG kEventDefaultAllOfUi = 21006;
constexpr LONG kEventDriverDefaultAll = 21016;
// The workflow's UI modes, and the data model's modes and type for a session.
constexpr INT kUiModeDocument = 1, kUiModeDevice = 2;
constexpr int kModelModeDocument = 1, kModelModeDevice = 2, kModelTypeSession = 3;
// PrepareForPrinterWithDevmode's kinds.
constexpr unsigned kPrepareProperties = 1, kPrepareDocument = 2;

// A null failure stands for an exception not derived from std::exception. The line number passed
// on is that of this function, so the function name is what tells one failure from another.
void Show(std::exception const* failure, WCHAR const* function) {
  TalmoException::DisplayExceptionMessage(false, false, failure, CXString(kSourceFile), __LINE__, CXString(function),
                                          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                          CXString(), CXString());
}

// Runs `body` inside the COM boundary: every exception is shown and answers 0x80580004.
template <class Body>
HRESULT Guarded(WCHAR const* function, Body body) {
  // Both handlers fall through to the common return below, while a result returned by the body
  // passes unchanged.
  try {
    return body();
  } catch (std::exception const& failure) {
    Show(&failure, function);
  } catch (...) {
    Show(nullptr, function);
  }
  return SettingsHelperResult::kException;
}

// The fallback is returned for a null key, a missing value, a type other than REG_DWORD or a wrong
// size. A scope stored as a string is therefore ignored, not converted.
LONG ReadScope(HKEY key, LPCWSTR name, LONG fallback) {
  DWORD value = 0, size = sizeof value, type = 0;
  if (!key || ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return fallback;
  return static_cast<LONG>(value);
}

// The answer for a spooler call that failed: access refused, else the error itself.
HRESULT FromLastError() {
  // This must run directly after the failed call, before another call can replace the thread's
  // last error.
  DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED) return E_ACCESSDENIED;
  // Error 0 needs its own answer, because HRESULT_FROM_WIN32(0) is S_OK and would report the
  // failure as success. Error 1801, for example, becomes 0x80070709.
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(static_cast<long>(error));
}

}  // namespace

using namespace SettingsHelperResult;

// Each code keeps its built-in default unless the registry holds a usable value for it, so a key
// with only one value overrides just that one. OpenSession reads the codes anew each time, so a
// change counts from the next session on.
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
  // The server's count goes up here without an AddRef call. Since AddRef adds one and Release
  // takes one away, the count is level again after one more Release than AddRef.
  ++PluginServer::Get().settingsReferences;
  unsigned n[7] = {};
  // Reading stops at the first character that does not fit the pattern. The text above gives 5,
  // 173, 11 and 0, then the N ends the scan, so read is 4 and only the first four numbers of the
  // record are written.
  int read = std::sscanf(kVersionText, "%u.%u.%u.%u.%u.%u.%u", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6]);
  for (int i = 0; i < read && i < 7; ++i) version_.numbers[i] = n[i];
}

TalmoPrintDriverApiHandler::~TalmoPrintDriverApiHandler() { CloseSession(); }

HRESULT TalmoPrintDriverApiHandler::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Both identifiers get the same pointer, as COM identity requires of IUnknown. Any other
  // identifier clears the caller's pointer before the refusal.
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

// The server's count drops last: until the destructor has closed the session, the plug-in's code runs.
ULONG TalmoPrintDriverApiHandler::Release() {
  ULONG left = --references_;
  // After the delete no member may be touched, so the result is kept in a local and the line below
  // uses only the server object.
  if (left == 0) delete this;
  --PluginServer::Get().settingsReferences;
  return left;
}

// Releases what the open session holds: its printer, its DEVMODE and the data model built for it.
void TalmoPrintDriverApiHandler::CloseSession() {
  // services_ points into the data model that the workflow owns, so it is cleared before the
  // workflow goes. The core helpers follow the workflow that was given their helper.
  services_ = nullptr;
  workflow_.reset();
  coreHelpers_.reset();
  // The XDevmode was attached to the buffer in devmode_, so it goes before the buffer is emptied.
  xdevmode_.reset();
  devmode_.clear();
  // The handle is closed after the objects that were given it. Setting it to null makes a second
  // CloseSession harmless, as when the destructor runs after a failed open.
  if (printer_ && printer_ != kNoPrinter) ::ClosePrinter(printer_);
  printer_ = nullptr;
  kind_ = kNone;
  readOnly_ = false;
  sessionOpen_ = false;
}

HRESULT TalmoPrintDriverApiHandler::OpenSession(SessionKind kind, LONG scope, LPCWSTR printer) {
  return Guarded(u"TalmoPrintDriverApiHandler::CreateSessionObject", [&]() -> HRESULT {
    // The name and scope are checked before CloseSession, so a bad argument leaves an open session
    // untouched. A failure after that point leaves no session open.
    if (!printer) return E_POINTER;
    SettingsScopeCodes codes = SettingsScopeCodes::Read();
    // The read-only code is compared first, so it wins if the registry gives it the same number as
    // a writable scope.
    bool readOnly = scope == codes.readOnly;
    if (!readOnly && scope != codes.writable1 && scope != codes.writable2) return SettingsHelperResult::kUnknownScope;
    // A new session starts from nothing: the previous one's printer and data model go first.
    CloseSession();
    HANDLE handle = nullptr;
    // A read-only session skips the attempt with full access and opens the printer with default
    // access at once. A writable one tries full access first, and the error reported is that of
    // the second attempt.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // A user may store a printing preference without administrator rights: default access then.
    if ((readOnly || !::OpenPrinterW(const_cast<LPWSTR>(printer), &handle, &all)) &&
        !::OpenPrinterW(const_cast<LPWSTR>(printer), &handle, nullptr))
      return ::GetLastError() == ERROR_ACCESS_DENIED ? E_ACCESSDENIED : E_FAIL;
    // The handle is stored before anything below can fail, so that CloseSession can close it.
    printer_ = handle;
    try {
      // A printer-properties session has no DEVMODE, so devmode_ stays empty and xdevmode_ null.
      if (kind != kPrinterProperties) {
        devmode_ = kind == kPrintingPreferences ? Printer::GetRawUserDefaultDevmode(handle)
                                                : Printer::GetRawSystemDefaultDevmode(handle);
        xdevmode_ = std::make_unique<XDevmode>();
        // The attached pointer leads into the storage of devmode_, so the vector must not be
        // resized while the session lasts.
        xdevmode_->AttachDevmode(reinterpret_cast<DEVMODEW*>(devmode_.data()));
        if (!xdevmode_->IsAttached()) {
          CloseSession();
          return E_FAIL;
        }
      }
    } catch (...) {
      // The half-opened session is cleaned up here, then the exception goes on to Guarded, which
      // turns it into the COM answer.
      CloseSession();
      throw;
    }
    if (!workflow_) {
      workflow_ = std::make_unique<WorkflowObjectWithReusableDataModel>();
      workflow_->SetUseCount(1);
    }
    kind_ = kind;
    readOnly_ = readOnly;
    // This is set last, so the other calls never see a session whose printer or DEVMODE is
    // missing. The data model does not exist yet.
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

// The session's data model, built and populated on first use from the printer's workflow.
HRESULT TalmoPrintDriverApiHandler::GetDataModelForSession() {
  if (!sessionOpen_) return kNoSession;
  // A non-null services_ means that the model is already built, so later calls cost nothing.
  if (services_) return S_OK;
  try {
    // The workflow has to be loaded first, because PrepareDataModel works on the pointer it
    // provides, and the preparation has to precede the model's creation.
    if (!workflow_->LoadWorkflow(printer_)) return E_FAIL;
    PrepareDataModel();
    workflow_->InstantiateDatamodel(kind_ == kPrinterProperties ? kModelModeDevice : kModelModeDocument,
                                    kModelTypeSession);
    // The model takes the session's settings from its sources (the DEVMODE among them).
    workflow_->LoadSettingsInitializeDataModelAndWriteDevmode(workflow_->GetMsFeatureManager(), kModelTypeSession, 1);
    DataModelManager* manager = workflow_->GetWorkflowPtr()->GetDataModelManager();
    if (!manager) return kDataModelFailed;
    // This is assigned only when all steps have succeeded. After a failure it stays null and the
    // next value call tries the build again. A TalmoException is answered as kDataModelFailed;
    // other exceptions go on to Guarded.
    services_ = &manager->GetFeatureServices();
    return S_OK;
  } catch (TalmoException const&) {
    return kDataModelFailed;
  }
}

// The workflow made ready for the session's kind: its UI mode, the session's DEVMODE, the
// saved settings in the context of the kind, the device capabilities and the plug-in's features.
void TalmoPrintDriverApiHandler::PrepareDataModel() {
  bool const properties = kind_ == kPrinterProperties;
  // The printer's own texts, or the maker's English ones when it has none: a failed reload
  // leaves the thread without texts, and the model's features and messages need them.
  if (!TextResourceLoader::Initialize(printer_, true)) TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  WorkflowBase* workflow = workflow_->GetWorkflowPtr();
  workflow->SetUIMode(properties ? kUiModeDevice : kUiModeDocument);
  // The null DEVMODE of a printer-properties session also skips the saved settings below, which
  // belong to the two DEVMODE kinds.
  DEVMODEW* devmode = properties ? nullptr : reinterpret_cast<DEVMODEW*>(devmode_.data());
  if (devmode) {
    workflow->SetDevmode(devmode);
    try {
      CXString application;
      xdevmode_->GetStringPropertyValue(XDevmode::kPropertyDataSourceText, application);
      SavedSettingsMgr* saved =
          workflow_->CreateSavedSettingsMgr(application, printer_, workflow_->GetWorkFlowType(), false);
      // Printing preferences are the user's own defaults, printing defaults the administrator's.
      saved->SetDefaultsContext(kind_ == kPrintingPreferences ? SavedSettingsMgr::kUser
                                                              : SavedSettingsMgr::kAdministrator);
      // The manager is handed over only after its context is set. An ExceptionUserFailure in the
      // steps before leaves the workflow's pointer as it was, and the preparation goes on.
      workflow->m_pSavedSettingsMgr = saved;
    } catch (ExceptionUserFailure const&) {
    }
  }
  workflow_->GetDeviceCapabilities()->PrepareForPrinter(printer_, nullptr, properties, false, 0,
                                                        workflow_->GetWorkFlowType(), workflow_->GetProductDataObj(),
                                                        false);
  // The manager is a member and not a local, because the helper that the workflow receives below
  // has to last as long as the session.
  coreHelpers_ = std::make_unique<IPrintCoreHelperManager>();
  // The helper can be null, for instance when the code runs outside an application, and is passed
  // on as it is.
  IPrintCoreHelper* helper = coreHelpers_->GetIPrintCoreHelper(printer_);
  workflow_->PrepareForPrinterWithDevmode(properties ? kPrepareProperties : kPrepareDocument, printer_, devmode, helper);
  workflow->CreateUIManager(kind_);
}

// The checks run from cheap to costly: arguments, open session, write permission, then the data
// model. A setter on a read-only session is thus refused without building a model. The text flag
// only selects the answer for a missing argument, E_POINTER for the string calls and E_FAIL for
// the integer and boolean ones. After success services_ can be used.
HRESULT TalmoPrintDriverApiHandler::CheckValueOperation(LPCWSTR name, bool setter, bool argumentsGiven, bool text) {
  if (!name || !argumentsGiven) return text ? E_POINTER : E_FAIL;
  if (!sessionOpen_) return kNoSession;
  if (setter && readOnly_) return kReadOnly;
  return GetDataModelForSession();
}

// Call this only after CheckValueOperation has succeeded, since it uses services_. Helper
// attributes are refused as unknown names here; the string calls deal with those they serve before
// they get this far.
HRESULT TalmoPrintDriverApiHandler::SupportedFeature(LPCWSTR name, FeatureIdWithContext& path) {
  AttributeStringConverter converter;
  CXString const text(name);
  if (converter.IsHelperAttribute(text) || !converter.CreateFeatureIdWithContextFromAttributeString(text, path))
    return kUnknownName;
  return services_->IsFeatureSupported(path, true) ? S_OK : kUnsupportedFeature;
}

// The caller receives a bare pointer and owns nothing, so the text is stored here and equal texts
// share one copy. CloseSession does not empty the store, so a pointer handed out earlier outlives
// its session.
LPCWSTR TalmoPrintDriverApiHandler::Keep(std::u16string text) {
  auto found = answeredTexts_.find(text);
  if (found == answeredTexts_.end())
    found = answeredTexts_.emplace(text, std::make_shared<std::u16string const>(text)).first;
  return found->second->c_str();
}

// The model must exist: Apply tests services_ first, and RestoreDefaults builds the model before
// it sends.
void TalmoPrintDriverApiHandler::SendEvent(LONG event) {
  services_->ProcessEvent(EventNotification(EventId(static_cast<DataModelIds::EventEnum>(event))));
}

HRESULT TalmoPrintDriverApiHandler::GetText(LPCWSTR name, LPCWSTR* text, BOOL* specified) {
  HRESULT checked = CheckValueOperation(name, false, text && specified, true);
  if (FAILED(checked)) return checked;
  CXString answer;
  // Helper attributes have no specified state of their own, so this stays true for them. The
  // caller's two outputs are written only at the end, so a refusal leaves them unchanged.
  bool isSpecified = true;
  if (SettingsHelperAttributes::IsServed(CXString(name))) {
    HRESULT read = SettingsHelperAttributes(*services_).Get(CXString(name), answer);
    if (FAILED(read)) return read;
  } else {
    FeatureIdWithContext path;
    HRESULT found = SupportedFeature(name, path);
    if (FAILED(found)) return found;
    // An option answers with its keyword and a string with its text. Features of other syntaxes,
    // such as integers, are refused.
    switch (path.GetFeatureId().GetSyntax()) {
      case AttributeValue::AVTE_OPTION: {
        ValueId value;
        // The result says only whether the value is specified; the text is returned in either
        // case.
        isSpecified = services_->GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
        answer = value.GetAsCpssString();
        break;
      }
      case AttributeValue::AVTE_STRING:
        isSpecified = services_->GetStringFeature(path).GetValue(answer, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
        break;
      default:
        return kNotOptionOrString;
    }
  }
  *text = Keep(std::u16string(static_cast<LPCWSTR>(answer), static_cast<std::size_t>(answer.GetLength())));
  *specified = isSpecified ? TRUE : FALSE;
  return S_OK;
}

HRESULT TalmoPrintDriverApiHandler::SetText(LPCWSTR name, LPCWSTR text) {
  HRESULT checked = CheckValueOperation(name, true, text != nullptr, true);
  if (FAILED(checked)) return checked;
  if (SettingsHelperAttributes::IsServed(CXString(name)))
    return SettingsHelperAttributes(*services_).Set(CXString(name), CXString(text));
  FeatureIdWithContext path;
  HRESULT found = SupportedFeature(name, path);
  if (FAILED(found)) return found;
  FeatureId const& feature = path.GetFeatureId();
  switch (feature.GetSyntax()) {
    case AttributeValue::AVTE_OPTION: {
      OptionFeatureRef option = services_->GetOptionFeature(path);
      std::unique_ptr<OptionCapability const> capability = option.GetOptionCapabilities();
      CXString const keyword(text);
      // A keyword known for the feature must also be supported by the printer, and is refused if
      // not, even where user-defined values are allowed. Only an unknown keyword can be stored as
      // a user-defined text.
      if (ValueId::DoesValueIdExist(feature, keyword)) {
        ValueId const value(feature, keyword);
        if (!capability->ValueIsSupported(value)) return kUnsupportedValue;
        option.SetValue(value, true, false);
        return S_OK;
      }
      if (!capability->SupportsUserDefinedValues()) return kUnknownKeyword;
      option.SetValue(keyword, true);
      return S_OK;
    }
    case AttributeValue::AVTE_STRING:
      services_->GetStringFeature(path).SetValue(CXString(text));
      return S_OK;
    default:
      return kNotOptionOrString;
  }
}

HRESULT TalmoPrintDriverApiHandler::GetStringOrKeywordValue(LPCWSTR name, LPCWSTR* text, BOOL* specified) {
  return Guarded(u"TalmoPrintDriverApiHandler::GetStringOrKeywordValue", [&] { return GetText(name, text, specified); });
}

HRESULT TalmoPrintDriverApiHandler::SetStringOrKeywordValue(LPCWSTR name, LPCWSTR text) {
  return Guarded(u"TalmoPrintDriverApiHandler::SetStringOrKeywordValue", [&] { return SetText(name, text); });
}

HRESULT TalmoPrintDriverApiHandler::GetIntValue(LPCWSTR name, LONG* value, BOOL* specified) {
  return Guarded(u"TalmoPrintDriverApiHandler::GetIntValue", [&]() -> HRESULT {
    HRESULT checked = CheckValueOperation(name, false, value && specified, false);
    if (FAILED(checked)) return checked;
    FeatureIdWithContext path;
    HRESULT found = SupportedFeature(name, path);
    if (FAILED(found)) return found;
    // The feature fills an int and not a LONG, hence the local. Both outputs are written even when
    // the value is not specified.
    int number = 0;
    *specified = services_->GetIntegerFeature(path).GetValue(number, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ? TRUE : FALSE;
    *value = number;
    return S_OK;
  });
}

HRESULT TalmoPrintDriverApiHandler::SetIntValue(LPCWSTR name, LONG value) {
  return Guarded(u"TalmoPrintDriverApiHandler::SetIntValue", [&]() -> HRESULT {
    HRESULT checked = CheckValueOperation(name, true, true, false);
    if (FAILED(checked)) return checked;
    FeatureIdWithContext path;
    HRESULT found = SupportedFeature(name, path);
    if (FAILED(found)) return found;
    IntegerFeatureRef integer = services_->GetIntegerFeature(path);
    std::unique_ptr<RangeCapability const> range = integer.GetRangeCapabilities();
    // A feature that reports no ranges takes any integer here. Otherwise the value is tested
    // against the single span from the smallest to the largest limit.
    if (range->GetNumberOfValues() > 0 && !range->GetLargestAndSmallestRangeValues().IsInRange(value))
      return kOutOfRange;
    integer.SetValue(value);
    return S_OK;
  });
}

HRESULT TalmoPrintDriverApiHandler::GetBooleanValue(LPCWSTR name, BOOL* value, BOOL* specified) {
  return Guarded(u"TalmoPrintDriverApiHandler::GetBooleanValue", [&]() -> HRESULT {
    HRESULT checked = CheckValueOperation(name, false, value && specified, false);
    if (FAILED(checked)) return checked;
    FeatureIdWithContext path;
    HRESULT found = SupportedFeature(name, path);
    if (FAILED(found)) return found;
    bool flag = false;
    *specified = services_->GetBooleanFeature(path).GetValue(flag, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ? TRUE : FALSE;
    *value = flag ? TRUE : FALSE;
    return S_OK;
  });
}

HRESULT TalmoPrintDriverApiHandler::SetBooleanValue(LPCWSTR name, BOOL value) {
  return Guarded(u"TalmoPrintDriverApiHandler::SetBooleanValue", [&]() -> HRESULT {
    HRESULT checked = CheckValueOperation(name, true, true, false);
    if (FAILED(checked)) return checked;
    FeatureIdWithContext path;
    HRESULT found = SupportedFeature(name, path);
    if (FAILED(found)) return found;
    // Any nonzero BOOL counts as true, so 1 and -1 set the same value.
    services_->GetBooleanFeature(path).SetValue(value != FALSE);
    return S_OK;
  });
}

HRESULT TalmoPrintDriverApiHandler::UnsupportedSessionRequest() {
  // This request never succeeds. A read-only session answers as it does to a setter, and every
  // other state, no session included, gives E_FAIL.
  return sessionOpen_ && readOnly_ ? SettingsHelperResult::kReadOnly : E_FAIL;
}

HRESULT TalmoPrintDriverApiHandler::Apply(PVOID first, PVOID second, PVOID third) {
  return Guarded(u"TalmoPrintDriverApiHandler::Apply", [&]() -> HRESULT {
    // The model is not built just to apply. Without one, a DEVMODE session stores its DEVMODE as
    // it was read, and a printer-properties session writes nothing and succeeds.
    if (!sessionOpen_) return kNoSession;
    if (readOnly_) return kReadOnly;
    if (kind_ == kPrinterProperties) {
      // The three arguments are passed on only here; the DEVMODE kinds ignore them.
      if (services_ && !workflow_->UpdateRegistryWithDataModelData(first, second, third)) return E_FAIL;
    } else {
      // The model's values must reach the DEVMODE buffer before SetPrinterW is given a pointer to
      // it.
      if (services_) workflow_->UpdatePublicAndPrivateDevmodeWithDataModelData();
      PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode_.data())};
      // Level 9 stores the current user's default and level 8 the printer's default for all users.
      // Both structures hold just one DEVMODE pointer, so a single variable serves either level.
      DWORD level = kind_ == kPrintingPreferences ? 9 : 8;
      // Settings the spooler did not store are not applied: the caller hears why, and the
      // saved settings are not told to keep them either.
      if (!::SetPrinterW(printer_, level, reinterpret_cast<LPBYTE>(&info), 0)) return FromLastError();
    }
    // The saved settings keep the applied settings as the session's defaults.
    if (services_) SendEvent(kEventOk);
    return S_OK;
  });
}

HRESULT TalmoPrintDriverApiHandler::BeginMassSet() {
  return Guarded(u"TalmoPrintDriverApiHandler::BeginMassSet", [&]() -> HRESULT {
    // A mass set may be the first call of a session, so the model is built here if needed; without
    // a session the answer is kNoSession.
    HRESULT model = GetDataModelForSession();
    if (FAILED(model)) return model;
    services_->BeginMassSet();
    return S_OK;
  });
}

HRESULT TalmoPrintDriverApiHandler::EndMassSet() {
  return Guarded(u"TalmoPrintDriverApiHandler::EndMassSet", [&]() -> HRESULT {
    HRESULT model = GetDataModelForSession();
    if (FAILED(model)) return model;
    services_->EndMassSet();
    return S_OK;
  });
}

HRESULT TalmoPrintDriverApiHandler::RestoreDefaults() {
  return Guarded(u"TalmoPrintDriverApiHandler::RestoreDefaults", [&]() -> HRESULT {
    if (!sessionOpen_) return kNoSession;
    if (readOnly_) return kReadOnly;
    HRESULT model = GetDataModelForSession();
    if (FAILED(model)) return model;
    // The event changes the model. SetPrinterW is called only in Apply, so for the DEVMODE kinds
    // the restored values reach the spooler with the next Apply.
    SendEvent(kind_ == kPrinterProperties ? kEventDriverDefaultAll : kEventDefaultAllOfUi);
    return S_OK;
  });
}

// The record is a member of this object, so the caller must not free it or use it after the last
// Release. No session is needed.
HRESULT TalmoPrintDriverApiHandler::GetVersionRecord(PVOID* record) {
  if (!record) return E_POINTER;
  *record = &version_;
  return S_OK;
}

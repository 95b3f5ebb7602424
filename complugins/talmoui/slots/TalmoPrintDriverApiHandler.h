// TalmoPrintDriverApiHandler: the object of the settings interface for applications: one session
// a time on a printer (printing preferences, printing defaults or printer properties), opened
// with a scope code, applied to the printer's stored DEVMODE, released with the object.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "ByteBuffer.h"
#include "CXString.h"
#include "ITalmoDriverSettingsHelper.h"
#include "tlmwin/spooler.h"

class FeatureIdWithContext;
class FeatureServices;
class IPrintCoreHelperManager;
class WorkflowObjectWithReusableDataModel;
class XDevmode;

/// The scope codes the maker's applications pass: two writable and one read-only. A setting of
/// the machine (HKEY_LOCAL_MACHINE\SOFTWARE\Talmo\PrinterDriver\ApplicationSettings, REG_DWORD
/// values "WritableScope1", "WritableScope2" and "ReadOnlyScope"); a missing value gives the
/// built-in code.
struct SettingsScopeCodes {
  LONG writable1 = 3694;
  LONG writable2 = 7635;
  LONG readOnly = -4729;
  static SettingsScopeCodes Read();
};

class TalmoPrintDriverApiHandler final : public ITalmoDriverSettingsHelper {
 public:
  /// The session kinds.
  enum SessionKind : LONG { kNone = 0, kPrintingPreferences = 1, kPrintingDefaults = 2, kPrinterProperties = 3 };

  TalmoPrintDriverApiHandler();
  TalmoPrintDriverApiHandler(TalmoPrintDriverApiHandler const&) = delete;
  TalmoPrintDriverApiHandler& operator=(TalmoPrintDriverApiHandler const&) = delete;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(CreatePrintingPreferencesSessionObject)(LONG scope, LPCWSTR printer) override;
  STDMETHOD(CreatePrintingDefaultsSessionObject)(LONG scope, LPCWSTR printer) override;
  STDMETHOD(CreatePrinterPropertiesSessionObject)(LONG scope, LPCWSTR printer) override;
  STDMETHOD(UnsupportedRequest)() override { return E_FAIL; }
  STDMETHOD(GetStringOrKeywordValue)(LPCWSTR name, LPCWSTR* text, BOOL* specified) override;
  STDMETHOD(SetStringOrKeywordValue)(LPCWSTR name, LPCWSTR text) override;
  STDMETHOD(GetIntValue)(LPCWSTR name, LONG* value, BOOL* specified) override;
  STDMETHOD(SetIntValue)(LPCWSTR name, LONG value) override;
  STDMETHOD(GetBooleanValue)(LPCWSTR name, BOOL* value, BOOL* specified) override;
  STDMETHOD(SetBooleanValue)(LPCWSTR name, BOOL value) override;
  STDMETHOD(UnsupportedSessionRequest)() override;
  STDMETHOD(Apply)(PVOID first, PVOID second, PVOID third) override;
  STDMETHOD(BeginMassSet)() override;
  STDMETHOD(EndMassSet)() override;
  STDMETHOD(RestoreDefaults)() override;
  STDMETHOD(GetVersionRecord)(PVOID* record) override;

  /// The version record: the driver version's four numbers first.
  struct VersionRecord {
    DWORD numbers[7] = {};
  };

 private:
  ~TalmoPrintDriverApiHandler();
  HRESULT OpenSession(SessionKind kind, LONG scope, LPCWSTR printer);
  void CloseSession();
  HRESULT GetDataModelForSession();
  void PrepareDataModel();
  /// The checks every value operation makes first: arguments, session, access, data model.
  HRESULT CheckValueOperation(LPCWSTR name, bool setter, bool argumentsGiven, bool textOperation);
  /// The feature path of an attribute string into `path`; S_OK or the interface's refusal.
  HRESULT SupportedFeature(LPCWSTR name, FeatureIdWithContext& path);
  HRESULT GetText(LPCWSTR name, LPCWSTR* text, BOOL* specified);
  HRESULT SetText(LPCWSTR name, LPCWSTR text);
  /// A text answered to the caller, kept alive until the object goes.
  LPCWSTR Keep(std::u16string text);
  /// Sends an event of the data model to its observers.
  void SendEvent(LONG event);

  VersionRecord version_{};
  std::atomic<ULONG> references_{1};
  LONG kind_ = kNone;
  HANDLE printer_ = nullptr;
  bool readOnly_ = false;
  ByteBuffer devmode_;
  std::unique_ptr<XDevmode> xdevmode_;
  std::map<std::u16string, std::shared_ptr<std::u16string const>> answeredTexts_;
  std::unique_ptr<WorkflowObjectWithReusableDataModel> workflow_;
  std::unique_ptr<IPrintCoreHelperManager> coreHelpers_;
  FeatureServices* services_ = nullptr;
  bool sessionOpen_ = false;
};

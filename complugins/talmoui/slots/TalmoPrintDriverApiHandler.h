// TalmoPrintDriverApiHandler: the object of the settings interface for applications: one session
// a time on a printer (printing preferences, printing defaults or printer properties), opened
// with a scope code, applied to the printer's stored DEVMODE, released with the object.
#pragma once

#include <atomic>
#include <memory>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/com.h"
#include "tlmwin/spooler.h"

class WorkflowObjectWithReusableDataModel;
class XDevmode;

/// {BEE17DE8-5059-47CA-AD0C-B9A0372F0ED9}
inline constexpr IID IID_ITalmoDriverSettingsHelper = {0xBEE17DE8, 0x5059, 0x47CA,
                                                       {0xAD, 0x0C, 0xB9, 0xA0, 0x37, 0x2F, 0x0E, 0xD9}};

/// The interface applications of the maker call, in slot order.
class ITalmoDriverSettingsHelper : public IUnknown {
 public:
  STDMETHOD(CreatePrintingPreferencesSessionObject)(LONG scope, LPCWSTR printer) = 0;
  STDMETHOD(CreatePrintingDefaultsSessionObject)(LONG scope, LPCWSTR printer) = 0;
  STDMETHOD(CreatePrinterPropertiesSessionObject)(LONG scope, LPCWSTR printer) = 0;
  STDMETHOD(UnsupportedRequest)() = 0;
  STDMETHOD(GetStringOrKeywordValue)(LPCWSTR name, LPCWSTR* text, BOOL* specified) = 0;
  STDMETHOD(SetStringOrKeywordValue)(LPCWSTR name, LPCWSTR text) = 0;
  STDMETHOD(GetIntValue)(LPCWSTR name, LONG* value, BOOL* specified) = 0;
  STDMETHOD(SetIntValue)(LPCWSTR name, LONG value) = 0;
  STDMETHOD(GetBooleanValue)(LPCWSTR name, BOOL* value, BOOL* specified) = 0;
  STDMETHOD(SetBooleanValue)(LPCWSTR name, BOOL value) = 0;
  STDMETHOD(UnsupportedSessionRequest)() = 0;
  STDMETHOD(Apply)(PVOID first, PVOID second, PVOID third) = 0;
  STDMETHOD(BeginMassSet)() = 0;
  STDMETHOD(EndMassSet)() = 0;
  STDMETHOD(RestoreDefaults)() = 0;
  STDMETHOD(GetVersionRecord)(PVOID* record) = 0;
};

/// HRESULTs of the interface.
namespace SettingsHelperResult {
inline constexpr HRESULT kUnknownScope = static_cast<HRESULT>(0x80580003);
inline constexpr HRESULT kException = static_cast<HRESULT>(0x80580004);
inline constexpr HRESULT kNoSession = static_cast<HRESULT>(0x80580005);
inline constexpr HRESULT kReadOnly = static_cast<HRESULT>(0x80580006);
inline constexpr HRESULT kDataModelFailed = static_cast<HRESULT>(0x80580007);
}  // namespace SettingsHelperResult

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
  HRESULT ValueOperation(LPCWSTR name, bool setter, bool pointerArgumentsGiven, bool textOperation);

  VersionRecord version_{};
  std::atomic<ULONG> references_{1};
  LONG kind_ = kNone;
  HANDLE printer_ = nullptr;
  bool readOnly_ = false;
  ByteBuffer devmode_;
  std::unique_ptr<XDevmode> xdevmode_;
  std::unique_ptr<WorkflowObjectWithReusableDataModel> workflow_;
  bool dataModelReady_ = false;
  bool sessionOpen_ = false;
};

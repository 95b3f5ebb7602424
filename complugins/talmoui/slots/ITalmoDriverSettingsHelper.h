// ITalmoDriverSettingsHelper: the settings interface the maker's applications call on the
// plug-in's object (made by its class factory), and the answers particular to it.
#pragma once

#include "tlmwin/com.h"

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
/// The name is no feature name of the data model.
inline constexpr HRESULT kUnknownName = static_cast<HRESULT>(0x80580008);
/// The printer does not support the feature.
inline constexpr HRESULT kUnsupportedFeature = static_cast<HRESULT>(0x80580009);
/// The keyword is no value of the feature, which takes no user-defined values.
inline constexpr HRESULT kUnknownKeyword = static_cast<HRESULT>(0x8058000a);
/// The printer does not support the option value.
inline constexpr HRESULT kUnsupportedValue = static_cast<HRESULT>(0x8058000b);
/// The integer is outside the feature's range.
inline constexpr HRESULT kOutOfRange = static_cast<HRESULT>(0x8058000c);
/// A custom colour output is no setting one can choose.
inline constexpr HRESULT kCustomColourOutput = static_cast<HRESULT>(0x8058000d);
/// The feature is neither an option nor a string.
inline constexpr HRESULT kNotOptionOrString = static_cast<HRESULT>(0x8058000e);
}  // namespace SettingsHelperResult


// The checks around calls into the system DOM: failed results and missing interfaces become
// _com_error, and the creation of system objects.
#pragma once

#include "CXString.h"
#include "tlmwin/com.h"

namespace ComCall {

/// Raises the COM error of a failed result.
inline void Check(HRESULT hr) {
  if (FAILED(hr)) throw _com_error(hr);
}

/// Raises the null-pointer COM error when the handle holds no interface.
template <class Interface>
Interface* Require(Interface* p) {
  if (!p) throw _com_error(E_POINTER);
  return p;
}

/// Creates a system object: the class in any server context asking for IUnknown, put into the
/// running state, queried for `iid`. A query that answers E_NOINTERFACE leaves *out null;
/// any other failure raises its COM error.
inline void CreateSystemObject(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  IUnknown* unknown = nullptr;
  Check(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown)));
  HRESULT hr = OleRun(unknown);
  if (SUCCEEDED(hr)) hr = unknown->QueryInterface(iid, out);
  unknown->Release();
  if (hr == E_NOINTERFACE) {
    *out = nullptr;
    return;
  }
  Check(hr);
}

/// The text of a BSTR (empty for null).
inline CXString TextOf(BSTR b) { return CXString(b ? b : u"", static_cast<int>(SysStringLen(b))); }

/// The text of a BSTR result, freed afterwards.
class BstrResult {
 public:
  BstrResult() = default;
  ~BstrResult() { SysFreeString(m_b); }
  BstrResult(BstrResult const&) = delete;
  BstrResult& operator=(BstrResult const&) = delete;
  BSTR* Receive() { return &m_b; }
  BSTR Get() const { return m_b; }

 private:
  BSTR m_b = nullptr;
};

/// A BSTR argument made from a text, freed afterwards; raises E_OUTOFMEMORY when it cannot be made.
class BstrArgument {
 public:
  BstrArgument(WCHAR const* text, UINT length) : m_b(SysAllocStringLen(text, length)) {
    if (!m_b) throw _com_error(E_OUTOFMEMORY);
  }
  ~BstrArgument() { SysFreeString(m_b); }
  BstrArgument(BstrArgument const&) = delete;
  BstrArgument& operator=(BstrArgument const&) = delete;
  BSTR Get() const { return m_b; }
  /// A VT_BSTR variant that lends the string (the variant must not be cleared).
  VARIANT AsVariant() const {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = m_b;
    return v;
  }

 private:
  BSTR m_b;
};

/// A variant cleared at scope end.
class VariantResult {
 public:
  VariantResult() { VariantInit(&m_v); }
  ~VariantResult() { VariantClear(&m_v); }
  VariantResult(VariantResult const&) = delete;
  VariantResult& operator=(VariantResult const&) = delete;
  VARIANT* Receive() {
    VariantClear(&m_v);
    return &m_v;
  }
  VARIANT const& Get() const { return m_v; }

 private:
  VARIANT m_v;
};

}  // namespace ComCall

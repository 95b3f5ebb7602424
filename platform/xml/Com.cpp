// COM basics: BSTR, the VARIANT subset, per-thread apartments, creation of the layer's classes.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ComObject.h"
#include "XmlClasses.h"
#include "tlmwin/com.h"
#include "tlmwin/functiondiscovery.h"
#include "tlmwin/kernel.h"
#include "tlmwin/msxml.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

// Strings, variants and object creation share a few ownership rules here. All string allocation
// ends in SysAllocStringLen, whose hidden length prefix SysStringLen and SysFreeString read back,
// so a BSTR must come from it. Variant conversions and copies are built aside and handed to the
// destination only once they have succeeded, so a failure leaves the destination as it was.
// CoCreateInstance works only between CoInitializeEx and the balancing CoUninitialize on the same
// thread.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};

namespace {

// A BSTR's block: the byte count sits in the four bytes before the text.
constexpr std::size_t kBstrHeader = 8;

// The apartment of the calling thread: its kind and how many initialisations it balances.
struct Apartment {
  // -1 means no apartment; otherwise 2 for apartment-threaded and 0 for the other kind.
  int kind = -1;
  unsigned count = 0;
};
thread_local Apartment t_apartment;

std::u16string NumberText(long long value) {
  // Only digits and a minus sign occur, so widening char by char is enough.
  std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

// Overwrites `out` without clearing it, so `out` must own nothing on entry. An empty variant
// becomes an empty string.
HRESULT ToBstr(const VARIANT& src, VARIANT& out) {
  std::u16string text;
  switch (src.vt) {
    case VT_EMPTY: break;
    case VT_BSTR: text = tlm::platform::xml::BstrView(src.bstrVal); break;
    case VT_I2: text = NumberText(src.iVal); break;
    case VT_I4: text = NumberText(src.lVal); break;
    case VT_UI4: text = NumberText(src.ulVal); break;
    case VT_BOOL: text = src.boolVal ? u"True" : u"False"; break;
    default: return DISP_E_TYPEMISMATCH;
  }
  BSTR b = tlm::platform::xml::AllocBstr(text);
  if (!b) return E_OUTOFMEMORY;
  out.vt = VT_BSTR;
  out.bstrVal = b;
  return S_OK;
}

HRESULT ToInteger(const VARIANT& src, long long& value) {
  switch (src.vt) {
    case VT_EMPTY: value = 0; return S_OK;
    case VT_I2: value = src.iVal; return S_OK;
    case VT_I4: value = src.lVal; return S_OK;
    case VT_UI4: value = src.ulVal; return S_OK;
    // True becomes -1, the integer form of VARIANT_TRUE, not 1.
    case VT_BOOL: value = src.boolVal ? -1 : 0; return S_OK;
    case VT_BSTR: {
      std::string s = tlm::platform::Utf16ToUtf8(tlm::platform::xml::BstrView(src.bstrVal));
      char* end = nullptr;
      errno = 0;
      value = std::strtoll(s.c_str(), &end, 10);
      // The whole string must be a number: "12" gives 12, while "12x" is a mismatch. The empty
      // test is separate because there `end` already points at the terminator.
      if (s.empty() || *end != '\0') return DISP_E_TYPEMISMATCH;
      if (errno == ERANGE) return DISP_E_OVERFLOW;
      return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

namespace tlm::platform::xml {

// An empty view may carry a null pointer; the result is still a real, zero-length BSTR, so null
// means failure only.
BSTR AllocBstr(std::u16string_view text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

std::u16string_view BstrView(BSTR b) { return b ? std::u16string_view(b, SysStringLen(b)) : std::u16string_view(); }

HRESULT StoreBstrVariant(VARIANT* out, std::u16string_view text) {
  out->bstrVal = AllocBstr(text);
  if (!out->bstrVal) return E_OUTOFMEMORY;
  // The type is set last, so a failed allocation never leaves a variant marked VT_BSTR.
  out->vt = VT_BSTR;
  return S_OK;
}

}  // namespace tlm::platform::xml

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  return SysAllocStringLen(psz, static_cast<UINT>(tlm::platform::StrLen16(psz)));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  // Keeps `ui * 2` within 32 bits: the largest accepted length gives 0x7FFFFFE0 bytes.
  if (ui > 0x3FFFFFF0u) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(kBstrHeader + (static_cast<std::size_t>(ui) + 1) * 2));
  if (!block) return nullptr;
  std::uint32_t bytes = ui * 2;
  std::memcpy(block + kBstrHeader - 4, &bytes, 4);
  auto* text = reinterpret_cast<OLECHAR*>(block + kBstrHeader);
  if (strIn) std::memcpy(text, strIn, bytes);
  else std::memset(text, 0, bytes);
  // The terminator is not counted. Three characters take 8 + 4 * 2 = 16 bytes, store 6 as the
  // count, and SysStringLen answers 3.
  text[ui] = 0;
  return text;
}

void SysFreeString(BSTR bstrString) {
  if (bstrString) std::free(reinterpret_cast<unsigned char*>(bstrString) - kBstrHeader);
}

UINT SysStringLen(BSTR pbstr) {
  if (!pbstr) return 0;
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<unsigned char*>(pbstr) - 4, 4);
  return bytes / 2;
}

HRESULT VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags) {
  static const WCHAR kEmpty[] = u"";
  // Null compares equal to an empty string; lengths are passed explicitly, so the comparison
  // doesn't rely on terminators.
  const int order = CompareStringW(lcid, dwFlags, bstrLeft ? bstrLeft : kEmpty, static_cast<int>(SysStringLen(bstrLeft)),
                                   bstrRight ? bstrRight : kEmpty, static_cast<int>(SysStringLen(bstrRight)));
  if (order == 0) return E_INVALIDARG;
  return order == CSTR_LESS_THAN ? VARCMP_LT : order == CSTR_EQUAL ? VARCMP_EQ : VARCMP_GT;
}

void VariantInit(VARIANTARG* pvarg) {
  if (!pvarg) return;
  std::memset(pvarg, 0, sizeof(*pvarg));
  pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  switch (pvarg->vt) {
    case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
    case VT_UNKNOWN:
      if (pvarg->punkVal) pvarg->punkVal->Release();
      break;
    case VT_DISPATCH:
      if (pvarg->pdispVal) pvarg->pdispVal->Release();
      break;
    default: break;
  }
  VariantInit(pvarg);
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  // This bitwise copy still shares the source's string or interface until the switch gives it its
  // own.
  VARIANT copy = *pvargSrc;
  switch (copy.vt) {
    case VT_BSTR:
      if (pvargSrc->bstrVal) {
        copy.bstrVal = tlm::platform::xml::AllocBstr(tlm::platform::xml::BstrView(pvargSrc->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
      }
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (copy.punkVal) copy.punkVal->AddRef();
      break;
    default: break;
  }
  // Cleared only after the copy holds its own string or reference, so copying a variant onto
  // itself works.
  VariantClear(pvargDest);
  *pvargDest = copy;
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT, VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = S_OK;
  if (vt == pvarSrc->vt) {
    hr = VariantCopy(&result, pvarSrc);
  } else if (vt == VT_BSTR) {
    hr = ToBstr(*pvarSrc, result);
  } else if (vt == VT_I4 || vt == VT_BOOL) {
    long long value = 0;
    hr = ToInteger(*pvarSrc, value);
    // An unsigned 3000000000 overflows as VT_I4, yet converts to VT_BOOL as true.
    if (SUCCEEDED(hr) && vt == VT_I4 && (value < INT32_MIN || value > INT32_MAX)) hr = DISP_E_OVERFLOW;
    if (SUCCEEDED(hr)) {
      result.vt = vt;
      if (vt == VT_I4) result.lVal = static_cast<LONG>(value);
      else result.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
  } else {
    hr = DISP_E_TYPEMISMATCH;
  }
  if (FAILED(hr)) return hr;
  // Source and destination may be the same variant, since the source is no longer needed here.
  // Ownership then passes to the destination, so `result` is not cleared.
  VariantClear(pvargDest);
  *pvargDest = result;
  return S_OK;
}

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
  int kind = (dwCoInit & COINIT_APARTMENTTHREADED) ? 2 : 0;
  Apartment& a = t_apartment;
  if (a.count == 0) {
    a.kind = kind;
    a.count = 1;
    return S_OK;
  }
  // A refused call is not counted, so it must not be balanced by CoUninitialize.
  if (a.kind != kind) return RPC_E_CHANGED_MODE;
  ++a.count;
  // S_FALSE is still a success that was counted and needs its own CoUninitialize.
  return S_FALSE;
}

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  Apartment& a = t_apartment;
  // Surplus calls are ignored, which keeps the unsigned count from wrapping.
  if (a.count == 0) return;
  if (--a.count == 0) a.kind = -1;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (t_apartment.count == 0) return CO_E_NOTINITIALIZED;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  IUnknown* object = nullptr;
  HRESULT hr = REGDB_E_CLASSNOTREG;
  if (rclsid == CLSID_DOMDocument) hr = tlm::platform::xml::CreateDomDocumentObject(&object);
  else if (rclsid == CLSID_MXXMLWriter) hr = tlm::platform::xml::CreateMxWriterObject(&object);
  else if (rclsid == CLSID_SAXXMLReader) hr = tlm::platform::xml::CreateSaxReaderObject(&object);
  else if (rclsid == CLSID_FunctionDiscovery) hr = tlm::platform::CreateFunctionDiscoveryObject(&object);
  if (FAILED(hr)) return hr;
  hr = object->QueryInterface(riid, ppv);
  // Gives back the creation reference. The caller keeps the one from QueryInterface; if that
  // failed, this release drops the object.
  object->Release();
  return hr;
}

// Starts nothing; only the pointer is checked.
HRESULT OleRun(LPUNKNOWN pUnknown) { return pUnknown ? S_OK : E_INVALIDARG; }

// Zero bytes are requested as one, so null means failure only.
LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }

void CoTaskMemFree(LPVOID pv) { std::free(pv); }

HRESULT CoFileTimeNow(FILETIME* lpFileTime) {
  if (!lpFileTime) return E_INVALIDARG;
  GetSystemTimeAsFileTime(lpFileTime);
  return S_OK;
}

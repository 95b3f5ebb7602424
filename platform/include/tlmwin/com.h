// COM basics of the Win32 interface: IUnknown, IDispatch, BSTR, the VARIANT subset, apartments,
// object creation and the HGLOBAL-backed stream.
#pragma once

#include <string>
#include <utility>

#include "tlmwin/errors.h"
#include "tlmwin/text.h"
#include "tlmwin/types.h"

#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method

/// The root interface: identity and reference counting.
struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) = 0;
  STDMETHOD_(ULONG, AddRef)() = 0;
  STDMETHOD_(ULONG, Release)() = 0;

 protected:
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

/// Automation objects; only their identity is used here.
struct IDispatch : IUnknown {
 protected:
  ~IDispatch() = default;
};

/// Length-prefixed UTF-16 string owned through SysAllocString/SysFreeString.
using OLECHAR = WCHAR;
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

using VARIANT_BOOL = SHORT;
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

using VARTYPE = USHORT;
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_UI4 = 19,
  VT_I8 = 20,
};

/// The VARIANT subset: empty, null, integers, strings, Booleans and interface pointers.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    SHORT iVal;
    ULONG ulVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    LONGLONG llVal;
  };
};
using VARIANTARG = VARIANT;
#define V_VT(v) ((v)->vt)
#define V_BSTR(v) ((v)->bstrVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_I4(v) ((v)->lVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)

#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u
#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_REMOTE_SERVER 0x10u
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define RPC_E_CHANGED_MODE TLM_HR(0x80010106)
#define STG_E_INVALIDPOINTER TLM_HR(0x80030009)
#define STG_E_MEDIUMFULL TLM_HR(0x80030070)
#define STG_E_INVALIDFUNCTION TLM_HR(0x80030001)

extern const IID IID_IUnknown;    // {00000000-0000-0000-C000-000000000046}
extern const IID IID_IDispatch;   // {00020400-0000-0000-C000-000000000046}
extern const IID IID_IStream;     // {0000000C-0000-0000-C000-000000000046}
extern const IID IID_ISequentialStream;  // {0C733A30-2A1C-11CE-ADE5-00AA0044773D}

#define STREAM_SEEK_SET 0u
#define STREAM_SEEK_CUR 1u
#define STREAM_SEEK_END 2u

/// Sequential reads and writes.
struct ISequentialStream : IUnknown {
  STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

 protected:
  ~ISequentialStream() = default;
};

#define STGTY_STREAM 2
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1
#define STGM_SHARE_DENY_WRITE 0x20

/// What Stat tells of a stream.
struct STATSTG {
  LPWSTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

/// A byte stream: sequential reads and writes with a seek position.
struct IStream : ISequentialStream {
  STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
  STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) = 0;
  STDMETHOD(CopyTo)(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) = 0;
  STDMETHOD(Commit)(DWORD grfCommitFlags) = 0;
  STDMETHOD(Revert)() = 0;
  STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  /// The name (unless STATFLAG_NONAME) is the caller's to free with CoTaskMemFree.
  STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
  STDMETHOD(Clone)(IStream** ppstm) = 0;

 protected:
  ~IStream() = default;
};
using LPSTREAM = IStream*;

TLM_API BSTR SysAllocString(const OLECHAR* psz);
TLM_API BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
TLM_API void SysFreeString(BSTR bstrString);
TLM_API UINT SysStringLen(BSTR pbstr);

#define VARCMP_LT 0
#define VARCMP_EQ 1
#define VARCMP_GT 2
#define VARCMP_NULL 3
/// Compares two strings under the locale's collation (CompareStringW with the flags); a null
/// string compares as an empty one. VARCMP_LT, VARCMP_EQ or VARCMP_GT.
TLM_API HRESULT VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags);

TLM_API void VariantInit(VARIANTARG* pvarg);
TLM_API HRESULT VariantClear(VARIANTARG* pvarg);
TLM_API HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
/// Converts to VT_BSTR, VT_I4 or VT_BOOL from the supported kinds; DISP_E_TYPEMISMATCH otherwise.
TLM_API HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);

/// Enters the calling thread into an apartment; S_FALSE when it already was in that kind,
/// RPC_E_CHANGED_MODE when it is in the other kind. Each success is balanced by CoUninitialize.
TLM_API HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
TLM_API HRESULT CoInitialize(LPVOID pvReserved);
TLM_API void CoUninitialize();
/// Creates an object of a class the layer provides (the XML classes of msxml.h); needs an
/// initialised apartment (CO_E_NOTINITIALIZED), REGDB_E_CLASSNOTREG for an unknown class.
TLM_API HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
/// Puts an object into the running state; in-process objects always are.
TLM_API HRESULT OleRun(LPUNKNOWN pUnknown);

/// Memory that COM callers hand to each other; null when it cannot be had.
TLM_API LPVOID CoTaskMemAlloc(SIZE_T cb);
TLM_API void CoTaskMemFree(LPVOID pv);
/// The current time as a file time.
TLM_API HRESULT CoFileTimeNow(FILETIME* lpFileTime);

/// A stream over a global memory block (a new growable one when hGlobal is null).
TLM_API HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
/// The memory block behind a stream made by CreateStreamOnHGlobal.
TLM_API HRESULT GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal);

/// The error of a failed COM call as the compiler's COM support carries it: the result code,
/// and the source and description of the component's error information (empty when none).
class _com_error {
 public:
  explicit _com_error(HRESULT hr, std::u16string source = {}, std::u16string description = {})
      : hr_(hr), source_(std::move(source)), description_(std::move(description)) {}
  HRESULT Error() const noexcept { return hr_; }
  /// The system's text for the result code, without its final line break.
  const WCHAR* ErrorMessage() const {
    if (message_.empty()) {
      WCHAR buffer[512] = {};
      DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               static_cast<DWORD>(hr_), 0, buffer, 512, nullptr);
      message_.assign(buffer, n);
      while (!message_.empty() && (message_.back() == u'\n' || message_.back() == u'\r')) message_.pop_back();
      if (message_.empty()) {
        static const char16_t kDigits[] = u"0123456789ABCDEF";
        message_ = u"Unknown error 0x";
        for (int shift = 28; shift >= 0; shift -= 4) message_ += kDigits[(static_cast<DWORD>(hr_) >> shift) & 0xF];
      }
    }
    return message_.c_str();
  }
  const WCHAR* Source() const noexcept { return source_.c_str(); }
  const WCHAR* Description() const noexcept { return description_.c_str(); }

 private:
  HRESULT hr_;
  std::u16string source_;
  std::u16string description_;
  mutable std::u16string message_;
};

// Office automation of the Win32 interface: the dispatch calls of automation objects, the lookup
// of an application's running instance by program id, and the hook that supplies one.
#pragma once

#include "tlmwin/com.h"
#include "tlmwin/errors.h"
#include "tlmwin/types.h"

using DISPID = LONG;
using LPCLSID = CLSID*;

#define DISPID_UNKNOWN (-1)
#define DISPID_PROPERTYPUT (-3)
#define DISPATCH_METHOD 0x1u
#define DISPATCH_PROPERTYGET 0x2u
#define DISPATCH_PROPERTYPUT 0x4u
#define DISPATCH_PROPERTYPUTREF 0x8u

#ifndef DISP_E_MEMBERNOTFOUND
#define DISP_E_MEMBERNOTFOUND TLM_HR(0x80020003)
#endif
#ifndef DISP_E_UNKNOWNNAME
#define DISP_E_UNKNOWNNAME TLM_HR(0x80020006)
#endif
#ifndef MK_E_UNAVAILABLE
#define MK_E_UNAVAILABLE TLM_HR(0x800401E3)
#endif
#ifndef CO_E_CLASSSTRING
#define CO_E_CLASSSTRING TLM_HR(0x800401F3)
#endif

// The activation messages sent around an automation call.
#ifndef WM_ACTIVATE
#define WM_ACTIVATE 0x0006u
#endif
#ifndef WM_ACTIVATEAPP
#define WM_ACTIVATEAPP 0x001Cu
#endif

/// The variant type of a 4-byte float, held in the first four bytes of the variant's value.
inline constexpr VARTYPE VT_R4 = 4;

/// The arguments of one dispatch call: positional arguments last to first, then named ones.
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

/// Exception information and type information of a dispatch call; only passed as pointers here.
struct EXCEPINFO;
struct ITypeInfo;

extern const IID IID_NULL;  // {00000000-0000-0000-0000-000000000000}

/// The automation members of an object reached through IDispatch. The layer's IDispatch carries
/// identity only; an automation object answers IID_IDispatch with this fuller interface.
struct IAutomationDispatch : IDispatch {
  STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) = 0;
  STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
  STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                    VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

 protected:
  ~IAutomationDispatch() = default;
};

/// The class id of an application's program id; CO_E_CLASSSTRING for a program id that no
/// application of this machine has (see SetOfficeAutomation).
TLM_API HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
/// The running instance of a class, with a reference for the caller; MK_E_UNAVAILABLE when it
/// is not running.
TLM_API HRESULT GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk);

namespace tlm::platform {

/// Makes `application` the running instance of the program id (compared without case), or with
/// null ends it; the layer holds a reference while it is set. Without one, CLSIDFromProgID does
/// not know the program id and nothing is running: no office application exists on this platform.
void SetOfficeAutomation(const WCHAR* progId, IUnknown* application);

}  // namespace tlm::platform

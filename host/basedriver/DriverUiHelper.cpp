// The base driver's older helper interface: its settings by feature keyword.
#include "DriverUiHelper.h"

#include <cstring>

#include "PrivatePart.h"
#include "tlmwin/errors.h"

// Answers a plug-in's questions about the base driver's current settings by looking up the feature
// in the driver kind and the selected option in the DEVMODE's private part. The plug-in must pass
// back the same BaseDriverUiObject this helper was built with, compared by address. The helper is
// reference counted from one and deletes itself on the last Release.
DriverUiHelper::DriverUiHelper(BaseDriverKind const& kind, BaseDriverUiObject const& uiObject)
    : kind_(kind), uiObject_(uiObject) {}

HRESULT DriverUiHelper::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintOemDriverUI) {
    *ppv = static_cast<IPrintOemDriverUI*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG DriverUiHelper::AddRef() { return ++references_; }

ULONG DriverUiHelper::Release() {
  // The count is kept in a local because the member is gone after the delete.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT DriverUiHelper::DrvGetDriverSetting(PVOID pci, PCSTR feature, PVOID output, DWORD size, PDWORD needed,
                                            PDWORD returned) {
  if (pci != &uiObject_ || !feature || !needed) return E_INVALIDARG;
  BaseDriverFeature const* f = kind_.Feature(feature);
  BYTE const* part = FindPrivatePart(kind_, uiObject_.devmode, uiObject_.size);
  if (!f || !part) return E_INVALIDARG;
  char const* option = f->options[SelectedOption(kind_, part, kind_.IndexOf(f))];
  DWORD length = static_cast<DWORD>(std::strlen(option));
  *needed = length + 2;
  // The needed size is already set here, so a caller can ask with a null output first: a
  // four-character option needs 6 bytes, its text and two NULs.
  if (!output || size < length + 2) return E_OUTOFMEMORY;
  std::memcpy(output, option, length);
  static_cast<char*>(output)[length] = 0;
  static_cast<char*>(output)[length + 1] = 0;
  if (returned) *returned = 1;
  return S_OK;
}

HRESULT DriverUiHelper::DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) { return S_OK; }

HRESULT DriverUiHelper::DrvUpdateUISetting(PVOID pci, PVOID, DWORD, DWORD) {
  return pci == &uiObject_ ? S_OK : E_INVALIDARG;
}

// The base driver's core helper: options by keyword over the private part of a DEVMODE.
#include "CoreHelper.h"

#include <cstring>

#include "PrivatePart.h"
#include "TableFeatures.h"
#include "tlmwin/errors.h"

// Answers option queries and changes by keyword against the private part of a DEVMODE that the
// caller passes in on each call. Reads and writes first locate that part, then try the shared
// table features, and only then the kind's own features, whose choices are stored as one index
// byte each. The enumeration methods use the kind's tables alone and hand out pointers the caller
// must not free. The object keeps no DEVMODE between calls and lives by its reference count.
CoreHelper::CoreHelper(BaseDriverKind const& kind) : kind_(kind) {
  std::size_t i = 0;
  for (BaseDriverFeature const& feature : kind.features)
    if (i < std::size(featureList_)) featureList_[i++] = feature.keyword;
}

HRESULT CoreHelper::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintCoreHelper) {
    *ppv = static_cast<IPrintCoreHelper*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG CoreHelper::AddRef() { return ++references_; }

ULONG CoreHelper::Release() {
  // The count is kept in a local because the member is gone once the object deletes itself.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT CoreHelper::GetOption(const DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR* option) {
  if (!feature || !option) return E_INVALIDARG;
  *option = nullptr;
  BYTE const* part = FindPrivatePart(kind_, devmode, size);
  // The features of the shared tables first: the plug-in reads the same words of the DEVMODE.
  if (part && TableFeatures::Knows(kind_, feature)) {
    auto selected = TableFeatures::Get(kind_, devmode, part, feature);
    // The feature is known but no selection could be read, which is kept apart from the
    // E_INVALIDARG of an unknown keyword.
    if (!selected) return E_FAIL;
    *option = *selected;
    return S_OK;
  }
  BaseDriverFeature const* f = kind_.Feature(feature);
  // Without a private part the table branch above is skipped, so table features end here too.
  if (!f || !part) return E_INVALIDARG;
  *option = f->options[SelectedOption(kind_, part, kind_.IndexOf(f))];
  return S_OK;
}

HRESULT CoreHelper::SetOptions(DEVMODEW* devmode, DWORD size, BOOL, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                               DWORD* written, DWORD* result) {
  if (written) *written = 0;
  BYTE* part = FindPrivatePart(kind_, devmode, size);
  // Null pairs are accepted with a count of zero; that call succeeds and writes nothing.
  if (!part || (!pairs && count)) return E_INVALIDARG;
  // Every pair is checked before any is written: a refused call changes nothing.
  for (DWORD i = 0; i < count; ++i) {
    if (pairs[i].pszFeature && TableFeatures::Knows(kind_, pairs[i].pszFeature)) {
      if (!TableFeatures::HasOption(kind_, pairs[i].pszFeature, pairs[i].pszOption)) return E_INVALIDARG;
      continue;
    }
    BaseDriverFeature const* f = pairs[i].pszFeature ? kind_.Feature(pairs[i].pszFeature) : nullptr;
    bool known = false;
    for (std::size_t o = 0; f && pairs[i].pszOption && o < f->options.size(); ++o)
      known = known || std::strcmp(f->options[o], pairs[i].pszOption) == 0;
    if (!known) return E_INVALIDARG;
  }
  // Pairs are applied in order, so when a feature is named twice the later pair wins.
  for (DWORD i = 0; i < count; ++i) {
    if (TableFeatures::Knows(kind_, pairs[i].pszFeature)) {
      TableFeatures::Set(kind_, devmode, part, pairs[i].pszFeature, pairs[i].pszOption);
      continue;
    }
    // Cannot be null here, as the first loop refused unknown keywords. For PCL, Stapling with
    // TwoLeft stores 2 at byte 12 + 0, and OutputBin with Lower stores 2 at byte 12 + 1.
    BaseDriverFeature const* f = kind_.Feature(pairs[i].pszFeature);
    for (std::size_t o = 0; o < f->options.size(); ++o)
      if (std::strcmp(f->options[o], pairs[i].pszOption) == 0)
        part[kind_.optionsOffset + kind_.IndexOf(f)] = static_cast<BYTE>(o);
  }
  if (written) *written = count;
  constexpr DWORD kSetOptionsNoConflict = 0;
  if (result) *result = kSetOptionsNoConflict;
  return S_OK;
}

HRESULT CoreHelper::EnumConstrainedOptions(const DEVMODEW*, DWORD, PCSTR feature, PCSTR** list, DWORD* count) {
  if (!list || !count) return E_INVALIDARG;
  *list = nullptr;
  *count = 0;
  // A known feature succeeds with the null list and zero count set above.
  return feature && kind_.Feature(feature) ? S_OK : E_INVALIDARG;
}

HRESULT CoreHelper::WhyConstrained(const DEVMODEW*, DWORD, PCSTR feature, PCSTR, const PRINT_FEATURE_OPTION** pairs,
                                   DWORD* count) {
  if (!pairs || !count) return E_INVALIDARG;
  *pairs = nullptr;
  *count = 0;
  return feature && kind_.Feature(feature) ? S_OK : E_INVALIDARG;
}

// The list is the member array, valid only while this helper lives. The count comes from the
// kind's table, so a table must not outgrow the array's eight slots; both have three.
HRESULT CoreHelper::EnumFeatures(PCSTR** list, DWORD* count) {
  if (!list || !count) return E_INVALIDARG;
  *list = featureList_;
  *count = static_cast<DWORD>(kind_.features.size());
  return S_OK;
}

HRESULT CoreHelper::EnumOptions(PCSTR feature, PCSTR** list, DWORD* count) {
  if (!list || !count) return E_INVALIDARG;
  BaseDriverFeature const* f = feature ? kind_.Feature(feature) : nullptr;
  if (!f) return E_INVALIDARG;
  *list = const_cast<PCSTR*>(f->options.data());
  *count = static_cast<DWORD>(f->options.size());
  return S_OK;
}

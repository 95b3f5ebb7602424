// CoreHelper: the base driver's IPrintCoreHelper: its features and options by keyword, read from
// and written into the private part of the DEVMODE the plug-in hands it.
#pragma once

#include <atomic>

#include "BaseDriverKind.h"
#include "tlmwin/printoem.h"

class CoreHelper final : public IPrintCoreHelper {
 public:
  /// A new helper with one reference, the caller's.
  explicit CoreHelper(BaseDriverKind const& kind);
  CoreHelper(CoreHelper const&) = delete;
  CoreHelper& operator=(CoreHelper const&) = delete;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  /// The selected option's keyword; E_INVALIDARG for a DEVMODE without the private part or an
  /// unknown feature.
  STDMETHOD(GetOption)(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureRequested, PCSTR* ppszOption) override;
  /// Selects options by keyword; E_INVALIDARG (nothing changed) when a pair names an unknown
  /// feature or option.
  STDMETHOD(SetOptions)(DEVMODEW* pDevmode, DWORD cbSize, BOOL bResolveConflicts, const PRINT_FEATURE_OPTION* pFOPairs,
                        DWORD cPairs, DWORD* pcPairsWritten, DWORD* pdwResult) override;
  /// These drivers constrain nothing: no options.
  STDMETHOD(EnumConstrainedOptions)(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureKeyword,
                                    PCSTR** pConstrainedOptionList, DWORD* pdwNumOptions) override;
  STDMETHOD(WhyConstrained)(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword,
                            const PRINT_FEATURE_OPTION** ppFOConstraints, DWORD* pdwNumOptions) override;
  STDMETHOD(EnumFeatures)(PCSTR** pFeatureList, DWORD* pdwNumFeatures) override;
  STDMETHOD(EnumOptions)(PCSTR pszFeatureKeyword, PCSTR** pOptionList, DWORD* pdwNumOptions) override;

 private:
  ~CoreHelper() = default;

  BaseDriverKind const& kind_;
  std::atomic<ULONG> references_{1};
  PCSTR featureList_[8] = {};
};

// IOemCF: the plug-in's one class factory; the interface asked of it decides what it makes.
#pragma once

#include <atomic>

#include "tlmwin/printoem.h"

class IOemCF final : public IClassFactory {
 public:
  IOemCF() = default;
  IOemCF(IOemCF const&) = delete;
  IOemCF& operator=(IOemCF const&) = delete;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
  STDMETHOD(LockServer)(BOOL fLock) override;

 private:
  ~IOemCF() = default;
  HRESULT CreateProvider(REFIID riid, void** ppv);

  std::atomic<ULONG> references_{1};
};

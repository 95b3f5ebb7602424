// XpsPdevAdjustmentInterface: the plug-in of the XPS document converter; adjusts the imageable area
// by the layout's margins for the pages whose layout asks for it.
#pragma once

#include <atomic>

#include "WorkflowObject.h"
#include "tlmwin/printoem.h"

class XpsPdevAdjustmentInterface final : public IPrintOemUIMXDC {
 public:
  XpsPdevAdjustmentInterface();
  XpsPdevAdjustmentInterface(XpsPdevAdjustmentInterface const&) = delete;
  XpsPdevAdjustmentInterface& operator=(XpsPdevAdjustmentInterface const&) = delete;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(AdjustImageableArea)(HANDLE hPrinter, ULONG cbDevMode, const DEVMODEW* pDevMode, ULONG cbOEMDM,
                                 const void* pOEMDM, RECTL* prclImageableArea) override;
  STDMETHOD(AdjustImageCompression)(HANDLE, ULONG, const DEVMODEW*, ULONG, const void*, LONG*) override {
    return E_NOTIMPL;
  }
  STDMETHOD(AdjustDPI)(HANDLE, ULONG, const DEVMODEW*, ULONG, const void*, LONG*) override { return E_NOTIMPL; }

 private:
  ~XpsPdevAdjustmentInterface();

  std::atomic<ULONG> references_{1};
  WorkflowObject workflow_;
};

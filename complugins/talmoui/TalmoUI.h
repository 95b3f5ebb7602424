// TalmoUI: the UI plug-in object the base drivers talk to through IPrintOemUI2: its information,
// the private-DEVMODE requests, the option items it hides, and the property-sheet, capability and
// event calls it hands to the workflow and event handlers.
#pragma once

#include <atomic>

#include "WorkflowObjectWithReusableDataModel.h"
#include "tlmwin/printoem.h"

class TalmoUI final : public IPrintOemUI2 {
 public:
  TalmoUI();
  TalmoUI(TalmoUI const&) = delete;
  TalmoUI& operator=(TalmoUI const&) = delete;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetInfo)(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) override;
  STDMETHOD(DevMode)(DWORD dwMode, POEMDMPARAM pOemDMParam) override;
  STDMETHOD(PublishDriverInterface)(IUnknown* pIUnknown) override;
  STDMETHOD(CommonUIProp)(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) override;
  STDMETHOD(DocumentPropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) override;
  STDMETHOD(DevicePropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) override;
  STDMETHOD(DevQueryPrintEx)(POEMUIOBJ, DEVQUERYPRINT_INFO*, PDEVMODEW, PVOID) override { return E_NOTIMPL; }
  STDMETHOD(DeviceCapabilitiesW)(POEMUIOBJ poemuiobj, HANDLE hPrinter, PWSTR pDeviceName, WORD wCapability,
                                 PVOID pOutput, PDEVMODEW pPublicDM, PVOID pOEMDM, DWORD dwOld,
                                 DWORD* dwResult) override;
  STDMETHOD(UpgradePrinter)(DWORD dwLevel, PBYTE pDriverUpgradeInfo) override;
  STDMETHOD(PrinterEvent)(PWSTR pPrinterName, INT iDriverEvent, DWORD dwFlags, LPARAM lParam) override;
  STDMETHOD(DriverEvent)(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo, LPARAM lParam) override;
  STDMETHOD(QueryColorProfile)(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG, VOID*, ULONG*, ULONG*) override {
    return E_NOTIMPL;
  }
  STDMETHOD(FontInstallerDlgProc)(HWND, UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHOD(UpdateExternalFonts)(HANDLE, HANDLE, PWSTR) override { return E_NOTIMPL; }
  STDMETHOD(QueryJobAttributes)(HANDLE hPrinter, PDEVMODEW pDevmode, DWORD dwLevel, LPBYTE lpAttributeInfo) override;
  STDMETHOD(HideStandardUI)(DWORD dwMode) override;
  STDMETHOD(DocumentEvent)(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut,
                           INT* piResult) override;

  /// The printer-event handler of installation, deletion and upgrade; its phases come with the
  /// printer events.
  void PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(LPCWSTR /*printer*/, INT /*event*/) {}

 private:
  ~TalmoUI();
  HRESULT MergeOemDevmode(OEMDMPARAM* param);
  HRESULT PropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam, bool device);

  std::atomic<ULONG> references_{1};
  IPrintOemDriverUI* driverUi_ = nullptr;
  IPrintCoreHelper* coreHelper_ = nullptr;
  int publishState_ = 0;
  WorkflowObjectWithReusableDataModel devmodeWorkflow_;
  WorkflowObjectWithReusableDataModel sheetsWorkflow_;
};

// TalmoUI: the UI plug-in object the base drivers talk to through IPrintOemUI2: its information,
// the private-DEVMODE requests, the option items it hides, and the property-sheet, capability and
// event calls it hands to the workflow and event handlers.
#pragma once

#include <atomic>
#include <cstdint>

#include "CXString.h"
#include "WorkflowObjectWithReusableDataModel.h"
#include "tlmwin/printoem.h"

class DevmodeMergeCache;
class Printer;
class SavedSettingsMgr;

/// Copies the INI section "Defs" into the printer data and lists its keys as "Defs"; true when
/// every value was written (also for an empty section).
bool CopyIniDefsSectionToPrinterData(HANDLE printer, CXString const& iniPath);

/// The application defaults the saved-settings manager keeps for its application (by the name it
/// was made with); empty when none are stored.
ByteBuffer ApplicationDefaultsOf(SavedSettingsMgr& manager);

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

  /// The printer-event handler of installation, deletion and upgrade: prepares the printer's
  /// data or removes the printer's keys. Failures of the phases reach the caller.
  void PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(LPCWSTR printer, INT event);
  void PrinterEvent_Phase1Initialization(CXString const& printerName, Printer& printer, INT event);
  void PrinterEvent_Phase2Initialization(CXString const& printerName, Printer& printer, INT event);
  bool UnpackProductCabAndWriteProductMappings(HANDLE printer, INT event);
  /// Stores the ICM method of the DEVMODE in its private part; for a new connection (event 1)
  /// the DEVMODE becomes the user's own, at installation and upgrade (3, 10500) the printer's.
  void PublishDevmode(CXString const& printerName, DEVMODEW* devmode, INT event);
  /// Readies the device capabilities for one capability query: prepared for the printer, and
  /// (except for the fields and collation) the workflow loaded. Their own answer, or a miss
  /// where no data model was ever cached, is answered as it is (S_OK, E_NOTIMPL); otherwise,
  /// after the installation has left state 2, a data model is built for the printer and the
  /// capabilities published (S_OK; E_FAIL when the workflow cannot be loaded).
  HRESULT SetupForDeviceCapabilitiesCollection(HANDLE printer, WORD capability, DEVMODEW* devmode);
  /// Waits while the printer's driver is still being installed (installation state 2), at most
  /// about half a minute.
  static void WaitOutInstallation(HANDLE printer);
  /// Writes "xModelId" and "xModelVersion" of the model the INI file maps the driver name to;
  /// raises ExceptionMapInfModelNameToIniModelIdStringFailure when it names none.
  void Generate_xModelIdRegEntry(HANDLE printer);
  /// Fills the caches after the driver was installed anew: the user's per-printer key copied
  /// into the machine's key of the same name (where the user may write it), and the printer's
  /// user default DEVMODE (when it carries settings) kept in the second level under its settings
  /// hash. Nothing for a connection to a remote printer; failures leave the caches as they are.
  void PrepopulateCaches(HANDLE printer, WorkflowObjectWithReusableDataModel& wrapper, DevmodeMergeCache& cache);
  /// The settings step of a merge through the data model: a merged DEVMODE of the same size
  /// that the second cache level keeps for the settings hash `before` gives its private part
  /// (the application's name kept); else the data model is built over the output DEVMODE and
  /// writes it. False when the printer handle is not usable or the model could not be built.
  /// `asksForWrite` is set when the application has stored defaults that the DEVMODE does not
  /// carry as saved settings of its own: the result then goes to the second level even when the
  /// settings hash did not change.
  bool ProcessAttributeBytesForDevmodeMerge(WorkflowObjectWithReusableDataModel& wrapper, HANDLE printer,
                                            DevmodeMergeCache& cache, OEMDMPARAM* param, std::uint32_t before,
                                            bool& asksForWrite);

 private:
  bool TakeCachedMerge(WorkflowObjectWithReusableDataModel& wrapper, HANDLE printer, DEVMODEW* out, DEVMODEW* cached);
  ~TalmoUI();
  HRESULT MergeOemDevmode(OEMDMPARAM* param);
  /// The installation's second stage once the workflow is open: the printer's DEVMODE (else the
  /// driver's default) written by a data model over it and published, the states 8, 16 and 32.
  void WritePrinterDefaultDevmode(CXString const& printerName, Printer& printer, INT event);
  /// A user's own install of the printer: the user's settings built over the printer's DEVMODE
  /// with the administrator's document defaults, and kept as the user's defaults of the printer.
  void WriteUserDefaultsOfUserInstall(CXString const& printerName, Printer& printer, int workflowType);
  /// The spooler's merge once the private parts are merged: the output DEVMODE's ICM method back
  /// in its public field, its paper resolved against the printer's page sizes and the result
  /// kept as the paper-size snapshot of the spooler.
  void SpoolerMerge(OEMDMPARAM* param);
  /// The merge outside the spooler once the private parts are merged: the output DEVMODE goes
  /// through the data model (or the second cache level) and is written to both cache levels.
  void MergeThroughDataModel(OEMDMPARAM* param, std::uint32_t inputHash);
  HRESULT PropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam, bool device);
  /// The document event of a checked printer through the dispatcher of its driver kind.
  HRESULT DispatchDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                                INT& result);
  INT DcDocumentEvent(HANDLE printer, HDC dc, bool xpsDriver, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                      INT result);
  INT XpsPathDocumentEvent(HANDLE printer, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  /// Loads the workflow for the printer when it is not loaded and prepares the LAN-fax and
  /// watermark features and the device capabilities for it; nothing when the workflow does not load.
  void PrepareReusableModel(HANDLE printer);
  /// The create-DC (or, `reset`, reset-DC) work: the job's DEVMODE made from the record's and
  /// handed out through `out` (null when none was made).
  INT CreateOrResetDcWork(HANDLE printer, HDC dc, bool reset, bool xpsDriver, ULONG inSize, PVOID in, ULONG outSize,
                          PVOID out);
  /// The start-document work (STARTDOC; `in` points to the DOCINFO's pointer): the job's
  /// DEVMODE taken back, print to file and the watermark and LAN-fax markers noted.
  INT StartDocumentWork(HANDLE printer, HDC dc, ULONG inSize, PVOID in);
  /// The start-of-job work (STARTDOCPOST; `in` holds the job id): client job data, the print
  /// features' checks (a refusal cancels the job), the job tracker.
  INT StartOfJobWork(HANDLE printer, HDC dc, bool xpsDriver, ULONG inSize, PVOID in);
  /// The job information an XPS driver's rendering side reads (the watermark and fax items),
  /// written as client job data; nothing for another driver or a DEVMODE without settings.
  void WriteJobInformation(HANDLE printer, HDC dc, DWORD jobId, DEVMODEW* devmode);
  /// Starts the job tracker for the job when the job, the user and the process want one.
  void StartJobTracker(HANDLE printer, HDC dc, DWORD jobId, CXString const& applicationName, ByteBuffer& devmode);
  /// Puts the job's identification line and its measurement into the client job data when the
  /// job's DEVMODE asks for the line.
  void WriteIdentificationText(HANDLE printer, HDC dc, DWORD jobId, ByteBuffer& devmode);
  /// The end marker of item 12 (ENDDOC) or, `fax`, item 19 (ENDDOCPOST) when the feature exists.
  INT EndDocumentMarker(HANDLE printer, HDC dc, bool fax);
  /// RESETDCPOST: the watermark made again for the device context from the DEVMODE the reset
  /// handed back (one with a private part, outside the spooler); the DEVMODE is released.
  INT ResetDcWatermarkWork(HANDLE printer, HDC dc, ULONG inSize, PVOID in);
  /// The workflow's operation for a device context's document event, when the workflow is loaded.
  void WorkflowOperation(INT event, HANDLE printer, void const* first, void* second);
  /// Cancels the job a feature refused and remembers that it did.
  void CancelJob(HANDLE printer, HDC dc, DWORD jobId, bool xpsDriver);
  /// Makes the job's DEVMODE for a document event from `given` (null: none): a zeroed LocalAlloc
  /// block, remembered until it is handed out. Raises ExceptionInvalidArgument for a DEVMODE too
  /// small to carry the private part; false when the feature manager could not be made over it.
  bool AllocateNewDevmodeConvertAndMergeForDocEvent(WorkflowObjectWithReusableDataModel& model, HANDLE printer,
                                                    bool defaultWanted, DEVMODEW const* given);

  std::atomic<ULONG> references_{1};
  IPrintOemDriverUI* driverUi_ = nullptr;
  IPrintCoreHelper* coreHelper_ = nullptr;
  int publishState_ = 0;
  WorkflowObjectWithReusableDataModel devmodeWorkflow_;
  WorkflowObjectWithReusableDataModel sheetsWorkflow_;
  /// The DEVMODE made for a document event until it is handed out; freed when the event fails.
  PDEVMODEW docEventDevmode_ = nullptr;
  /// Set when a print feature cancelled the job of this object's document.
  bool jobCancelled_ = false;
};

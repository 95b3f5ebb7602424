// The printing system's plug-in interfaces of the base printer drivers: the UI plug-in
// (IPrintOemUI2), the XPS converter's plug-in, the print-ticket provider, the class factory, the
// base driver's helpers, the private-DEVMODE requests and the common property-sheet option items.
#pragma once

#include "tlmwin/com.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

struct IXMLDOMDocument2;

/// The object maker of an in-process server.
struct IClassFactory : IUnknown {
  STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  STDMETHOD(LockServer)(BOOL fLock) = 0;

 protected:
  ~IClassFactory() = default;
};

// ---------------------------------------------------------------------------------------------
// Private DEVMODE requests
#define OEMDM_SIZE 1
#define OEMDM_DEFAULT 2
#define OEMDM_CONVERT 3
#define OEMDM_MERGE 4

/// What the base driver hands the plug-in with a private-DEVMODE request.
struct OEMDMPARAM {
  DWORD cbSize;
  PVOID pdriverobj;
  HANDLE hPrinter;
  HANDLE hModule;
  PDEVMODEW pPublicDMIn;
  PDEVMODEW pPublicDMOut;
  PVOID pOEMDMIn;
  PVOID pOEMDMOut;
  DWORD cbBufSize;
};
using POEMDMPARAM = OEMDMPARAM*;

// Modes of IPrintOemCommon::GetInfo.
#define OEMGI_GETSIGNATURE 1
#define OEMGI_GETINTERFACEVERSION 2
#define OEMGI_GETVERSION 3
#define OEMGI_GETPUBLISHERINFO 4
#define OEMGI_GETREQUESTEDHELPERINTERFACES 5

// ---------------------------------------------------------------------------------------------
// Common property-sheet option items
#define OPTIF_COLLAPSE 0x00000001u
#define OPTIF_HIDE 0x00000002u
#define OPTIF_CHANGED 0x00000100u

#define DMPUB_NONE 0
#define DMPUB_FIRST 1
#define DMPUB_ORIENTATION 1
#define DMPUB_SCALE 2
#define DMPUB_COPIES_COLLATE 3
#define DMPUB_DEFSOURCE 4
#define DMPUB_PRINTQUALITY 5
#define DMPUB_COLOR 6
#define DMPUB_DUPLEX 7
#define DMPUB_TTOPTION 8
#define DMPUB_FORMNAME 9

/// One item of a common property sheet: a name (a text, or a resource id in its low 16 bits) and flags.
struct OPTITEM {
  WORD cbSize;
  BYTE Level;
  BYTE DlgPageIdx;
  DWORD Flags;
  ULONG_PTR UserData;
  LPWSTR pName;
  union {
    LONG Sel;
    LPWSTR pSel;
  };
  PVOID pExtChkBox;
  PVOID pOptType;
  DWORD HelpIndex;
  BYTE DMPubID;
  BYTE UserItemID;
  WORD wReserved;
  PVOID pOIExt;
  ULONG_PTR dwReserved[3];
};
using POPTITEM = OPTITEM*;

/// The base driver's user-interface object, opaque to plug-ins.
struct OEMUIOBJ {
  DWORD cbSize;
  PVOID pOemUIProcs;
};
using POEMUIOBJ = OEMUIOBJ*;

using OEMCUIPCALLBACK = LONG (*)(PVOID pCPSUICBParam, struct OEMCUIPPARAM* pOEMUIParam);

/// What the base driver hands CommonUIProp: its own option items and room for the plug-in's.
struct OEMCUIPPARAM {
  DWORD cbSize;
  POEMUIOBJ poemuiobj;
  HANDLE hPrinter;
  LPWSTR pPrinterName;
  HANDLE hModule;
  HANDLE hOEMHeap;
  PDEVMODEW pPublicDM;
  PVOID pOEMDM;
  DWORD dwFlags;
  POPTITEM pDrvOptItems;
  DWORD cDrvOptItems;
  POPTITEM pOEMOptItems;
  DWORD cOEMOptItems;
  PVOID pOEMUserData;
  OEMCUIPCALLBACK OEMCUIPCallback;
};
using POEMCUIPPARAM = OEMCUIPPARAM*;

/// The job attributes QueryJobAttributes fills, by level; each level begins with the one before.
struct ATTRIBUTE_INFO_1 {
  DWORD dwJobNumberOfPagesPerSide;
  DWORD dwDrvNumberOfPagesPerSide;
  DWORD dwNupBorderFlags;
  DWORD dwJobPageOrderFlags;
  DWORD dwDrvPageOrderFlags;
  DWORD dwJobNumberOfCopies;
  DWORD dwDrvNumberOfCopies;
};
struct ATTRIBUTE_INFO_2 {
  DWORD dwJobNumberOfPagesPerSide;
  DWORD dwDrvNumberOfPagesPerSide;
  DWORD dwNupBorderFlags;
  DWORD dwJobPageOrderFlags;
  DWORD dwDrvPageOrderFlags;
  DWORD dwJobNumberOfCopies;
  DWORD dwDrvNumberOfCopies;
  DWORD dwColorOptimization;
};
struct ATTRIBUTE_INFO_3 {
  DWORD dwJobNumberOfPagesPerSide;
  DWORD dwDrvNumberOfPagesPerSide;
  DWORD dwNupBorderFlags;
  DWORD dwJobPageOrderFlags;
  DWORD dwDrvPageOrderFlags;
  DWORD dwJobNumberOfCopies;
  DWORD dwDrvNumberOfCopies;
  DWORD dwColorOptimization;
  short dmPrintQuality;
  short dmYResolution;
};
struct ATTRIBUTE_INFO_4 {
  DWORD dwJobNumberOfPagesPerSide;
  DWORD dwDrvNumberOfPagesPerSide;
  DWORD dwNupBorderFlags;
  DWORD dwJobPageOrderFlags;
  DWORD dwDrvPageOrderFlags;
  DWORD dwJobNumberOfCopies;
  DWORD dwDrvNumberOfCopies;
  DWORD dwColorOptimization;
  short dmPrintQuality;
  short dmYResolution;
  DWORD dwDuplexFlags;
  DWORD dwNupDirection;
  DWORD dwBookletFlags;
  DWORD dwScalingPercentX;
  DWORD dwScalingPercentY;
};

// Modes of CommonUIProp.
#define OEMCUIP_DOCPROP 1
#define OEMCUIP_PRNPROP 2

/// What the base driver hands the plug-in's property-sheet calls in PROPSHEETUI_INFO::lParamInit.
struct OEMUIPSPARAM {
  DWORD cbSize;
  POEMUIOBJ poemuiobj;
  HANDLE hPrinter;
  LPWSTR pPrinterName;
  HANDLE hModule;
  HANDLE hOEMHeap;
  PDEVMODEW pPublicDM;
  PVOID pOEMDM;
  PVOID pOEMUserData;
  DWORD dwFlags;
  PVOID pOemEntry;
};
using POEMUIPSPARAM = OEMUIPSPARAM*;

#define DM_NOPERMISSION 0x0020u
#define DPS_NOPERMISSION 0x0001u

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

#define PROPSHEETUI_INFO_VERSION 0x0100
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3

#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_DELETE_HCOMPROPSHEET 6

/// A property-sheet call of the common property-sheet UI.
struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;

/// The result a SET_RESULT reason carries in its lParam.
struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};

struct DEVQUERYPRINT_INFO;

// Printer events of PrinterEvent.
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7
#define PRINTER_EVENT_FLAG_NO_UI 0x00000001u

// ---------------------------------------------------------------------------------------------
// Interfaces

/// What every plug-in answers: its information and the private-DEVMODE requests.
struct IPrintOemCommon : IUnknown {
  STDMETHOD(GetInfo)(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) = 0;
  STDMETHOD(DevMode)(DWORD dwMode, POEMDMPARAM pOemDMParam) = 0;

 protected:
  ~IPrintOemCommon() = default;
};

/// The UI plug-in of the base drivers.
struct IPrintOemUI : IPrintOemCommon {
  STDMETHOD(PublishDriverInterface)(IUnknown* pIUnknown) = 0;
  STDMETHOD(CommonUIProp)(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) = 0;
  STDMETHOD(DocumentPropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) = 0;
  STDMETHOD(DevicePropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) = 0;
  STDMETHOD(DevQueryPrintEx)(POEMUIOBJ poemuiobj, DEVQUERYPRINT_INFO* pDQPInfo, PDEVMODEW pPublicDM,
                             PVOID pOEMDM) = 0;
  STDMETHOD(DeviceCapabilitiesW)(POEMUIOBJ poemuiobj, HANDLE hPrinter, PWSTR pDeviceName, WORD wCapability,
                                 PVOID pOutput, PDEVMODEW pPublicDM, PVOID pOEMDM, DWORD dwOld,
                                 DWORD* dwResult) = 0;
  STDMETHOD(UpgradePrinter)(DWORD dwLevel, PBYTE pDriverUpgradeInfo) = 0;
  STDMETHOD(PrinterEvent)(PWSTR pPrinterName, INT iDriverEvent, DWORD dwFlags, LPARAM lParam) = 0;
  STDMETHOD(DriverEvent)(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo, LPARAM lParam) = 0;
  STDMETHOD(QueryColorProfile)(HANDLE hPrinter, POEMUIOBJ poemuiobj, PDEVMODEW pPublicDM, PVOID pOEMDM,
                               ULONG ulQueryMode, VOID* pvProfileData, ULONG* pcbProfileData,
                               ULONG* pflProfileData) = 0;
  STDMETHOD(FontInstallerDlgProc)(HWND hWnd, UINT usMsg, WPARAM wParam, LPARAM lParam) = 0;
  STDMETHOD(UpdateExternalFonts)(HANDLE hPrinter, HANDLE hHeap, PWSTR pwstrCartridges) = 0;

 protected:
  ~IPrintOemUI() = default;
};

/// The newer UI plug-in: job attributes, the standard UI and document events.
struct IPrintOemUI2 : IPrintOemUI {
  STDMETHOD(QueryJobAttributes)(HANDLE hPrinter, PDEVMODEW pDevmode, DWORD dwLevel, LPBYTE lpAttributeInfo) = 0;
  STDMETHOD(HideStandardUI)(DWORD dwMode) = 0;
  STDMETHOD(DocumentEvent)(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut,
                           INT* piResult) = 0;

 protected:
  ~IPrintOemUI2() = default;
};

/// The plug-in of the XPS document converter.
struct IPrintOemUIMXDC : IUnknown {
  STDMETHOD(AdjustImageableArea)(HANDLE hPrinter, ULONG cbDevMode, const DEVMODEW* pDevMode, ULONG cbOEMDM,
                                 const void* pOEMDM, RECTL* prclImageableArea) = 0;
  STDMETHOD(AdjustImageCompression)(HANDLE hPrinter, ULONG cbDevMode, const DEVMODEW* pDevMode, ULONG cbOEMDM,
                                    const void* pOEMDM, LONG* pCompressionMode) = 0;
  STDMETHOD(AdjustDPI)(HANDLE hPrinter, ULONG cbDevMode, const DEVMODEW* pDevMode, ULONG cbOEMDM, const void* pOEMDM,
                       LONG* pDPI) = 0;

 protected:
  ~IPrintOemUIMXDC() = default;
};

/// The older base driver's helper: its settings by feature keyword.
struct IPrintOemDriverUI : IUnknown {
  STDMETHOD(DrvGetDriverSetting)(PVOID pci, PCSTR Feature, PVOID pOutput, DWORD cbSize, PDWORD pcbNeeded,
                                 PDWORD pdwOptionsReturned) = 0;
  STDMETHOD(DrvUpgradeRegistrySetting)(HANDLE hPrinter, PCSTR pFeature, PCSTR pOption) = 0;
  STDMETHOD(DrvUpdateUISetting)(PVOID pci, PVOID pOptItem, DWORD dwPreviousSelection, DWORD dwMode) = 0;

 protected:
  ~IPrintOemDriverUI() = default;
};

/// One feature and its option, by keyword.
struct PRINT_FEATURE_OPTION {
  PCSTR pszFeature;
  PCSTR pszOption;
};

/// The newer base driver's helper: options by feature keyword.
struct IPrintCoreHelper : IUnknown {
  STDMETHOD(GetOption)(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureRequested, PCSTR* ppszOption) = 0;
  STDMETHOD(SetOptions)(DEVMODEW* pDevmode, DWORD cbSize, BOOL bResolveConflicts, const PRINT_FEATURE_OPTION* pFOPairs,
                        DWORD cPairs, DWORD* pcPairsWritten, DWORD* pdwResult) = 0;
  STDMETHOD(EnumConstrainedOptions)(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureKeyword,
                                    PCSTR** pConstrainedOptionList, DWORD* pdwNumOptions) = 0;
  STDMETHOD(WhyConstrained)(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword,
                            const PRINT_FEATURE_OPTION** ppFOConstraints, DWORD* pdwNumOptions) = 0;
  STDMETHOD(EnumFeatures)(PCSTR** pFeatureList, DWORD* pdwNumFeatures) = 0;
  STDMETHOD(EnumOptions)(PCSTR pszFeatureKeyword, PCSTR** pOptionList, DWORD* pdwNumOptions) = 0;

 protected:
  ~IPrintCoreHelper() = default;
};

/// The print-ticket provider plug-in.
struct IPrintOemPrintTicketProvider : IUnknown {
  STDMETHOD(GetSupportedVersions)(HANDLE hPrinter, INT** ppVersions, INT* cVersions) = 0;
  STDMETHOD(BindPrinter)(HANDLE hPrinter, INT version, PVOID pOptions, INT* pDevModeFlags, INT* cNamespaces,
                         BSTR** ppNamespaces) = 0;
  STDMETHOD(PublishPrintCapabilities)(IXMLDOMDocument2* pCapabilities) = 0;
  STDMETHOD(ConvertPrintTicketToDevMode)(IXMLDOMDocument2* pPrintTicket, ULONG cbDevmode, PDEVMODEW pDevmode,
                                         ULONG cbDrvPrivateSize, PVOID pPrivateDevmode) = 0;
  STDMETHOD(ConvertDevModeToPrintTicket)(ULONG cbDevmode, PDEVMODEW pDevmode, ULONG cbDrvPrivateSize,
                                         PVOID pPrivateDevmode, IXMLDOMDocument2* pPrintTicket) = 0;
  STDMETHOD(CompletePrintCapabilities)(IXMLDOMDocument2* pPrintTicket, IXMLDOMDocument2* pCapabilities) = 0;
  STDMETHOD(ExpertConvertPrintTicketToDevMode)(IXMLDOMDocument2* pPrintTicket, ULONG cbDevmode, PDEVMODEW pDevmode,
                                               ULONG cbDrvPrivateSize, PVOID pPrivateDevmode) = 0;

 protected:
  ~IPrintOemPrintTicketProvider() = default;
};

/// How a print-ticket provider is bound: with or without a settings snapshot.
enum SHIMOPTS : INT { PTSHIM_DEFAULT = 0, PTSHIM_NOSNAPSHOT = 1 };

/// A base driver's own print-ticket provider, the slots up to binding it to a printer. Binding
/// loads the driver's plug-ins for the printer, as its user-interface module does.
struct IPrintTicketProvider : IUnknown {
  STDMETHOD(GetSupportedVersions)(HANDLE hPrinter, INT** ppVersions, INT* cVersions) = 0;
  /// The namespaces answered are the caller's: each with SysFreeString, the array with CoTaskMemFree.
  STDMETHOD(BindPrinter)(HANDLE hPrinter, INT version, SHIMOPTS* pOptions, DWORD* pDevModeFlags, INT* cNamespaces,
                         BSTR** ppNamespaces) = 0;

 protected:
  ~IPrintTicketProvider() = default;
};

// ---------------------------------------------------------------------------------------------
// Identifiers
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IPrintOemUI = {0xC6A7A9D0, 0x774C, 0x11D1, {0x94, 0x7F, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8}};
inline constexpr IID IID_IPrintOemUI2 = {0x292515F9, 0xB54B, 0x489B, {0x92, 0x75, 0xBA, 0xB5, 0x68, 0x21, 0x39, 0x5E}};
inline constexpr IID IID_IPrintOemDriverUI = {0x92B05D50, 0x78BC, 0x11D1,
                                              {0x94, 0x80, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8}};
inline constexpr IID IID_IPrintCoreHelper = {0xA89EC53E, 0x3905, 0x49C6,
                                             {0x9C, 0x1A, 0xC0, 0xA8, 0x81, 0x17, 0xFD, 0xB6}};
inline constexpr IID IID_IPrintOemUIMXDC = {0x7349D725, 0xE2C1, 0x4DCA,
                                            {0xAF, 0xB5, 0xC1, 0x3E, 0x91, 0xBC, 0x93, 0x06}};
inline constexpr IID IID_IPrintTicketProvider = {0xBB5116DB, 0x0A23, 0x4C3A,
                                                 {0xA6, 0xB6, 0x89, 0xE5, 0x55, 0x8D, 0xFB, 0x5D}};
/// The class of the base drivers' print-ticket provider, served by their user-interface module.
inline constexpr CLSID CLSID_BaseDriverPrintTicketProvider = {0x46AC151B, 0x8490, 0x4531,
                                                              {0x96, 0xCC, 0x55, 0xBF, 0x2B, 0xF1, 0x9E, 0x11}};
inline constexpr IID IID_IPrintOemPrintTicketProvider = {0xBCF5E011, 0xF60A, 0x49FF,
                                                         {0xAB, 0x2F, 0xE0, 0x6F, 0x4A, 0xBD, 0xF2, 0x81}};

// ---------------------------------------------------------------------------------------------
// Entries of a driver's user-interface module (its configuration file), as the spooler calls them

/// What DocumentPropertiesW hands the driver's module when it asks for no dialog (a null
/// PROPSHEETUI_INFO): the printer, the input and output DEVMODEs, the output's room and the modes.
struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
using PDOCUMENTPROPERTYHEADER = DOCUMENTPROPERTYHEADER*;

/// DrvDocumentPropertySheets: with a null info, the DEVMODE size (fMode 0 or no output) or IDOK;
/// a negative answer on failure with the last error set.
using PFN_DrvDocumentPropertySheets = LONG (*)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
/// The document events a printer device context raises in its driver's user-interface module.
using PFN_DrvDocumentEvent = INT (*)(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                     PVOID pvOut);
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_QUERYFILTER 14
/// The input of CREATEDCPRE (and, with bIC unused, RESETDCPRE's DEVMODE).
struct DOCEVENT_CREATEDCPRE {
  PWSTR pszDriver;
  PWSTR pszDevice;
  PDEVMODEW pdm;
  BOOL bIC;
};
/// The input of ESCAPE: the escape an application sent to the device context.
struct DOCEVENT_ESCAPE {
  int iEscape;
  int cjInput;
  LPCVOID pvInData;
};
/// The events a driver wants to see, filled in at QUERYFILTER: the caller allocates the list.
struct DOCEVENT_FILTER {
  UINT cbSize;
  UINT cElementsAllocated;
  UINT cElementsNeeded;
  UINT cElementsReturned;
  DWORD aDocEventCall[1];
};
using PDOCEVENT_FILTER = DOCEVENT_FILTER*;
/// The value kinds of a print property of the XPS path's events.
enum EPrintPropertyType {
  kPropertyTypeString = 1,
  kPropertyTypeInt32,
  kPropertyTypeInt64,
  kPropertyTypeByte,
  kPropertyTypeTime,
  kPropertyTypeDevMode,
  kPropertyTypeSD,
  kPropertyTypeNotificationReply,
  kPropertyTypeNotificationOptions,
  kPropertyTypeBuffer,
};
struct PrintPropertyValue {
  EPrintPropertyType ePropertyType;
  union {
    BYTE propertyByte;
    PWSTR propertyString;
    LONG propertyInt32;
    LONGLONG propertyInt64;
    struct {
      DWORD cbBuf;
      LPVOID pBuf;
    } propertyBlob;
  } value;
};
struct PRINT_NAMED_PROPERTY {
  WCHAR* propertyName;
  PrintPropertyValue propertyValue;
};
/// The named properties an XPS-path event carries (the device context is -1).
struct PRINT_PROPERTIES_COLLECTION {
  ULONG numberOfProperties;
  PRINT_NAMED_PROPERTY* propertiesCollection;
};
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)
/// DrvPrinterEvent: a printer event the spooler sends the driver's user-interface module; TRUE
/// when it was handled, FALSE with the last error set.
using PFN_DrvPrinterEvent = BOOL (*)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
/// The first level of DrvUpgradePrinter's information: the printer whose driver was upgraded.
struct DRIVER_UPGRADE_INFO_1 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
};
/// DrvUpgradePrinter: the driver of the printer the information names was upgraded; TRUE when it
/// was handled, FALSE with the last error set.
using PFN_DrvUpgradePrinter = BOOL (*)(DWORD Level, LPBYTE pDriverUpgradeInfo);
/// DrvDeviceCapabilities: the capability's answer, or 0xFFFFFFFF (GDI_ERROR) with the last error set.
using PFN_DrvDeviceCapabilities = DWORD (*)(HANDLE hPrinter, PWSTR pDeviceName, WORD wCapability, PVOID pOutput,
                                            PDEVMODEW pDevmode);

// The cabinet library (FCI compression, FDI decompression) and the setup library's
// SetupIterateCabinetW, over our own cabinet format code and an MSZIP codec on zlib.
#pragma once

#include "tlmwin/types.h"

// ---- Shared ----------------------------------------------------------------------------------

/// The library's error record: operation error code, C run-time error, and whether it is set.
struct ERF {
  int erfOper;
  int erfType;
  BOOL fError;
};
using PERF = ERF*;

using TCOMP = USHORT;
#define tcompTYPE_NONE 0x0000
#define tcompTYPE_MSZIP 0x0001
#define tcompMASK_TYPE 0x000F

#define CB_MAX_DISK_NAME 256
#define CB_MAX_CABINET_NAME 256
#define CB_MAX_CAB_PATH 256
#define CB_MAX_FILENAME 256

/// Attribute bit of a stored name that is UTF-8.
#define _A_NAME_IS_UTF 0x80
#define _A_EXEC 0x40

// ---- FCI --------------------------------------------------------------------------------------

#define FCIERR_NONE 0
#define FCIERR_OPEN_SRC 1
#define FCIERR_READ_SRC 2
#define FCIERR_ALLOC_FAIL 3
#define FCIERR_TEMP_FILE 4
#define FCIERR_BAD_COMPR_TYPE 5
#define FCIERR_CAB_FILE 6
#define FCIERR_USER_ABORT 7
#define FCIERR_MCI_FAIL 8
#define FCIERR_CAB_FORMAT_LIMIT 9

#define statusFile 0
#define statusFolder 1
#define statusCabinet 2

/// The parameters of the cabinet being built.
struct CCAB {
  ULONG cb;
  ULONG cbFolderThresh;
  UINT cbReserveCFHeader;
  UINT cbReserveCFFolder;
  UINT cbReserveCFData;
  int iCab;
  int iDisk;
  int fFailOnIncompressible;
  USHORT setID;
  char szDisk[CB_MAX_DISK_NAME];
  char szCab[CB_MAX_CABINET_NAME];
  char szCabPath[CB_MAX_CAB_PATH];
};
using PCCAB = CCAB*;

using HFCI = void*;

using PFNFCIFILEPLACED = int (*)(PCCAB pccab, char* pszFile, LONG cbFile, BOOL fContinuation, void* pv);
using PFNFCIALLOC = void* (*)(ULONG cb);
using PFNFCIFREE = void (*)(void* memory);
using PFNFCIOPEN = INT_PTR (*)(char* pszFile, int oflag, int pmode, int* err, void* pv);
using PFNFCIREAD = UINT (*)(INT_PTR hf, void* memory, UINT cb, int* err, void* pv);
using PFNFCIWRITE = UINT (*)(INT_PTR hf, void* memory, UINT cb, int* err, void* pv);
using PFNFCICLOSE = int (*)(INT_PTR hf, int* err, void* pv);
using PFNFCISEEK = LONG (*)(INT_PTR hf, LONG dist, int seektype, int* err, void* pv);
using PFNFCIDELETE = int (*)(char* pszFile, int* err, void* pv);
using PFNFCIGETTEMPFILE = BOOL (*)(char* pszTempName, int cbTempName, void* pv);
using PFNFCIGETNEXTCABINET = BOOL (*)(PCCAB pccab, ULONG cbPrevCab, void* pv);
using PFNFCISTATUS = LONG (*)(UINT typeStatus, ULONG cb1, ULONG cb2, void* pv);
using PFNFCIGETOPENINFO = INT_PTR (*)(char* pszName, USHORT* pdate, USHORT* ptime, USHORT* pattribs, int* err,
                                      void* pv);

/// Starts a cabinet; null (and `perf` set) on failure.
TLM_API HFCI FCICreate(PERF perf, PFNFCIFILEPLACED pfnfcifp, PFNFCIALLOC pfna, PFNFCIFREE pfnf, PFNFCIOPEN pfnopen,
                       PFNFCIREAD pfnread, PFNFCIWRITE pfnwrite, PFNFCICLOSE pfnclose, PFNFCISEEK pfnseek,
                       PFNFCIDELETE pfndelete, PFNFCIGETTEMPFILE pfnfcigtf, PCCAB pccab, void* pv);
/// Reads the source through the open-info, read and close callbacks and stores it as `pszFileName`.
TLM_API BOOL FCIAddFile(HFCI hfci, char* pszSourceFile, char* pszFileName, BOOL fExecute,
                        PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis, PFNFCIGETOPENINFO pfnfcigoi,
                        TCOMP typeCompress);
/// Ends the current folder: its last data block is written.
TLM_API BOOL FCIFlushFolder(HFCI hfci, PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis);
/// Writes the cabinet file (szCabPath + szCab) through the open, write and close callbacks.
TLM_API BOOL FCIFlushCabinet(HFCI hfci, BOOL fGetNextCab, PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis);
/// Frees the context.
TLM_API BOOL FCIDestroy(HFCI hfci);

// ---- FDI --------------------------------------------------------------------------------------

enum FDIERROR {
  FDIERROR_NONE = 0,
  FDIERROR_CABINET_NOT_FOUND = 1,
  FDIERROR_NOT_A_CABINET = 2,
  FDIERROR_UNKNOWN_CABINET_VERSION = 3,
  FDIERROR_CORRUPT_CABINET = 4,
  FDIERROR_ALLOC_FAIL = 5,
  FDIERROR_BAD_COMPR_TYPE = 6,
  FDIERROR_MDI_FAIL = 7,
  FDIERROR_TARGET_FILE = 8,
  FDIERROR_RESERVE_MISMATCH = 9,
  FDIERROR_WRONG_CABINET = 10,
  FDIERROR_USER_ABORT = 11,
};

#define cpuUNKNOWN (-1)
#define cpu80286 0
#define cpu80386 1

using HFDI = void*;

using PFNALLOC = void* (*)(ULONG cb);
using PFNFREE = void (*)(void* pv);
using PFNOPEN = INT_PTR (*)(char* pszFile, int oflag, int pmode);
using PFNREAD = UINT (*)(INT_PTR hf, void* pv, UINT cb);
using PFNWRITE = UINT (*)(INT_PTR hf, void* pv, UINT cb);
using PFNCLOSE = int (*)(INT_PTR hf);
using PFNSEEK = LONG (*)(INT_PTR hf, LONG dist, int seektype);

/// What FDIIsCabinet learns from a cabinet's header.
struct FDICABINETINFO {
  LONG cbCabinet;
  USHORT cFolders;
  USHORT cFiles;
  USHORT setID;
  USHORT iCabinet;
  BOOL fReserve;
  BOOL hasprev;
  BOOL hasnext;
};
using PFDICABINETINFO = FDICABINETINFO*;

enum FDINOTIFICATIONTYPE {
  fdintCABINET_INFO = 0,
  fdintPARTIAL_FILE = 1,
  fdintCOPY_FILE = 2,
  fdintCLOSE_FILE_INFO = 3,
  fdintNEXT_CABINET = 4,
  fdintENUMERATE = 5,
};

/// One notification of FDICopy.
struct FDINOTIFICATION {
  LONG cb;
  char* psz1;
  char* psz2;
  char* psz3;
  void* pv;
  INT_PTR hf;
  USHORT date;
  USHORT time;
  USHORT attribs;
  USHORT setID;
  USHORT iCabinet;
  USHORT iFolder;
  FDIERROR fdie;
};
using PFDINOTIFICATION = FDINOTIFICATION*;

using PFNFDINOTIFY = INT_PTR (*)(FDINOTIFICATIONTYPE fdint, PFDINOTIFICATION pfdin);
using PFNFDIDECRYPT = int (*)(void* pfdid);

/// Creates a decompression context; null (and `perf` set) on failure.
TLM_API HFDI FDICreate(PFNALLOC pfnalloc, PFNFREE pfnfree, PFNOPEN pfnopen, PFNREAD pfnread, PFNWRITE pfnwrite,
                       PFNCLOSE pfnclose, PFNSEEK pfnseek, int cpuType, PERF perf);
/// Reads a cabinet header from the open file `hf` and fills `pfdici`; FALSE when it is none.
TLM_API BOOL FDIIsCabinet(HFDI hfdi, INT_PTR hf, PFDICABINETINFO pfdici);
/// Expands the cabinet `pszCabPath` + `pszCabinet`, asking `pfnfdin` where each file goes.
TLM_API BOOL FDICopy(HFDI hfdi, char* pszCabinet, char* pszCabPath, int flags, PFNFDINOTIFY pfnfdin,
                     PFNFDIDECRYPT pfnfdid, void* pvUser);
/// Frees the context.
TLM_API BOOL FDIDestroy(HFDI hfdi);

// ---- Setup library ----------------------------------------------------------------------------

#define SPFILENOTIFY_CABINETINFO 0x00000010
#define SPFILENOTIFY_FILEINCABINET 0x00000011
#define SPFILENOTIFY_NEEDNEWCABINET 0x00000012
#define SPFILENOTIFY_FILEEXTRACTED 0x00000013

#define FILEOP_ABORT 0
#define FILEOP_DOIT 1
#define FILEOP_SKIP 2
#define FILEOP_NEWPATH 4

/// Sent with SPFILENOTIFY_CABINETINFO.
struct CABINET_INFO_W {
  LPCWSTR CabinetPath;
  LPCWSTR CabinetFile;
  LPCWSTR DiskName;
  USHORT SetId;
  USHORT CabinetNumber;
};
using PCABINET_INFO_W = CABINET_INFO_W*;

/// Sent with SPFILENOTIFY_FILEINCABINET; the handler fills FullTargetName or Win32Error.
struct FILE_IN_CABINET_INFO_W {
  LPCWSTR NameInCabinet;
  DWORD FileSize;
  DWORD Win32Error;
  WORD DosDate;
  WORD DosTime;
  WORD DosAttribs;
  WCHAR FullTargetName[MAX_PATH];
};
using PFILE_IN_CABINET_INFO_W = FILE_IN_CABINET_INFO_W*;

/// Sent with SPFILENOTIFY_FILEEXTRACTED.
struct FILEPATHS_W {
  LPCWSTR Target;
  LPCWSTR Source;
  UINT Win32Error;
  DWORD Flags;
};
using PFILEPATHS_W = FILEPATHS_W*;

using PSP_FILE_CALLBACK_W = UINT (*)(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);

/// Walks the files of a cabinet on disk, extracting those the handler asks for. Names that are
/// absolute, carry a drive letter or a ".." part make the whole call fail (ERROR_INVALID_DATA)
/// before anything is written.
TLM_API BOOL SetupIterateCabinetW(LPCWSTR CabinetFile, DWORD Reserved, PSP_FILE_CALLBACK_W MsgHandler,
                                  PVOID Context);

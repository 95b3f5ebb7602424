// Data protection of the Win32 interface: CryptProtectData and CryptUnprotectData.
#pragma once

#include "tlmwin/types.h"

/// A counted run of bytes.
struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
using PDATA_BLOB = DATA_BLOB*;
using CRYPT_INTEGER_BLOB = DATA_BLOB;

/// Prompt settings; the layer shows no prompts, so a request for one fails with ERROR_NOT_SUPPORTED.
struct CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
};
using PCRYPTPROTECT_PROMPTSTRUCT = CRYPTPROTECT_PROMPTSTRUCT*;

#define CRYPTPROTECT_PROMPT_ON_UNPROTECT 0x1u
#define CRYPTPROTECT_PROMPT_ON_PROTECT 0x2u

#define CRYPTPROTECT_UI_FORBIDDEN 0x1u
#define CRYPTPROTECT_LOCAL_MACHINE 0x4u

/// Seals pDataIn for the calling user (or, with CRYPTPROTECT_LOCAL_MACHINE, for every user of the
/// machine), binding the optional entropy and the description. The description is kept in the
/// blob in the clear. pDataOut->pbData is allocated with LocalAlloc.
TLM_API BOOL CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy,
                              PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                              DATA_BLOB* pDataOut);

/// Opens a blob of CryptProtectData. Another user, another entropy or a changed byte fails with
/// ERROR_INVALID_DATA. The plain bytes and the description (when asked for) are allocated with
/// LocalAlloc.
TLM_API BOOL CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                                PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                DATA_BLOB* pDataOut);

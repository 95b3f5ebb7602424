// CryptProtectData and CryptUnprotectData of the layer: forwarded to the crypt area's object, so
// that OpenSSL is loaded only by a process that protects or opens data.
#include "crypt/CryptEntries.h"

using tlm::platform::AreaModule;
using tlm::platform::crypt::CryptEntries;

namespace {

// The crypt area's object, opened on the first call.
AreaModule& CryptModule() {
  // Never destroyed: calls may come from the exit handlers of other libraries.
  static AreaModule& module = *new AreaModule("libtlmplatform_crypt.so", "TlmPlatformCryptEntries");
  return module;
}

}  // namespace

BOOL CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                      CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut) {
  const CryptEntries* area = CryptModule().Entries<CryptEntries>();
  return area ? area->protect(pDataIn, szDataDescr, pOptionalEntropy, pvReserved, pPromptStruct, dwFlags, pDataOut)
              : FALSE;
}

BOOL CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                        CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut) {
  const CryptEntries* area = CryptModule().Entries<CryptEntries>();
  return area ? area->unprotect(pDataIn, ppszDataDescr, pOptionalEntropy, pvReserved, pPromptStruct, dwFlags,
                                pDataOut)
              : FALSE;
}

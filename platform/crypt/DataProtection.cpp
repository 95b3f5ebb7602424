// CryptProtectData and CryptUnprotectData over OpenSSL: sealed blobs bound to the user's (or the
// machine's) key. Part of libtlmplatform_crypt.so; the layer's calls of the same names forward here.
#include "crypt/CryptEntries.h"

#include <openssl/crypto.h>

#include <cstring>
#include <span>
#include <vector>

#include "KeyFile.h"
#include "SealedBlob.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/unicode.h"

using tlm::platform::crypt::BlobHeader;
using tlm::platform::crypt::KeyFile;
using tlm::platform::crypt::KeyScope;
using tlm::platform::crypt::SealedBlob;
using tlm::platform::crypt::SecretKey;

namespace {

constexpr DWORD kKnownFlags = CRYPTPROTECT_UI_FORBIDDEN | CRYPTPROTECT_LOCAL_MACHINE;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// A blob's bytes, or false for a blob that claims bytes it does not point at.
bool BytesOf(const DATA_BLOB* blob, std::span<const std::uint8_t>& out) {
  if (!blob || blob->cbData == 0) {
    out = {};
    return true;
  }
  if (!blob->pbData) return false;
  out = std::span<const std::uint8_t>(blob->pbData, blob->cbData);
  return true;
}

// Checks the arguments both functions share; answers 0 or the error.
DWORD CheckCommon(const DATA_BLOB* in, const CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, const DATA_BLOB* out) {
  if (!in || !out || (in->cbData != 0 && !in->pbData)) return ERROR_INVALID_PARAMETER;
  if ((flags & ~kKnownFlags) != 0) return ERROR_INVALID_FLAGS;
  if (prompt && (prompt->cbSize != sizeof(CRYPTPROTECT_PROMPTSTRUCT))) return ERROR_INVALID_PARAMETER;
  // No prompt can be shown here; a caller that asks for one is told so rather than sealed silently.
  if (prompt && prompt->dwPromptFlags != 0) return ERROR_NOT_SUPPORTED;
  return 0;
}

// Moves bytes into a LocalAlloc block (at least one byte, so an empty result is still a block).
BYTE* LocalCopy(const std::uint8_t* bytes, std::size_t size) {
  auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size ? size : 1));
  if (block && size) std::memcpy(block, bytes, size);
  return block;
}

BOOL ProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                      CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut) {
  if (DWORD error = CheckCommon(pDataIn, pPromptStruct, dwFlags, pDataOut)) return Fail(error);
  std::span<const std::uint8_t> plain, entropy;
  if (!BytesOf(pDataIn, plain) || !BytesOf(pOptionalEntropy, entropy)) return Fail(ERROR_INVALID_PARAMETER);
  try {
    KeyScope scope = (dwFlags & CRYPTPROTECT_LOCAL_MACHINE) ? KeyScope::Machine : KeyScope::User;
    SecretKey key;
    DWORD error = 0;
    if (!KeyFile::Load(scope, true, key, error)) return Fail(error);
    std::vector<std::uint8_t> sealed;
    if (!SealedBlob::Seal(key, scope, tlm::platform::View16(szDataDescr), plain, entropy, sealed))
      return Fail(ERROR_GEN_FAILURE);
    if (sealed.size() > UINT32_MAX) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    BYTE* block = LocalCopy(sealed.data(), sealed.size());
    if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    pDataOut->pbData = block;
    pDataOut->cbData = static_cast<DWORD>(sealed.size());
    return TRUE;
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

BOOL UnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                        CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut) {
  if (DWORD error = CheckCommon(pDataIn, pPromptStruct, dwFlags, pDataOut)) return Fail(error);
  std::span<const std::uint8_t> blob, entropy;
  if (!BytesOf(pDataIn, blob) || !BytesOf(pOptionalEntropy, entropy)) return Fail(ERROR_INVALID_PARAMETER);
  try {
    BlobHeader header;
    if (!SealedBlob::ParseHeader(blob, header)) return Fail(ERROR_INVALID_DATA);
    SecretKey key;
    DWORD error = 0;
    if (!KeyFile::Load(header.scope, false, key, error))
      return Fail(error == ERROR_FILE_NOT_FOUND ? ERROR_INVALID_DATA : error);

    auto* plain = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, header.plainSize ? header.plainSize : 1));
    if (!plain) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    if (!SealedBlob::Open(key, blob, header, entropy, plain)) {
      OPENSSL_cleanse(plain, header.plainSize);
      LocalFree(plain);
      return Fail(ERROR_INVALID_DATA);
    }
    LPWSTR description = nullptr;
    if (ppszDataDescr) {
      std::size_t bytes = (header.description.size() + 1) * sizeof(WCHAR);
      description = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, bytes));
      if (!description) {
        OPENSSL_cleanse(plain, header.plainSize);
        LocalFree(plain);
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
      }
      std::memcpy(description, header.description.data(), header.description.size() * sizeof(WCHAR));
      description[header.description.size()] = 0;
      *ppszDataDescr = description;
    }
    pDataOut->pbData = plain;
    pDataOut->cbData = static_cast<DWORD>(header.plainSize);
    return TRUE;
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

constexpr tlm::platform::crypt::CryptEntries kEntries{&ProtectData, &UnprotectData};

}  // namespace

TLM_AREA_ENTRY const void* TlmPlatformCryptEntries() { return &kEntries; }

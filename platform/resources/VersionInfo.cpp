// GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW over the version record that the
// build writes beside each file ("<file>.version").
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "kernel/NameSearch.h"
#include "resources/VersionBlock.h"
#include "resources/VersionRecord.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/resources.h"
#include "tlmwin/unicode.h"

using tlm::platform::VersionBlock;
using tlm::platform::VersionRecord;

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxRecordBytes = 64 * 1024;

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The version block of the file at a Windows path; empty with `error` set when it has none.
std::vector<BYTE> BlockOfFile(LPCWSTR windowsPath, DWORD& error) {
  if (!windowsPath || !*windowsPath) {
    error = ERROR_INVALID_PARAMETER;
    return {};
  }
  fs::path file;
  if (!tlm::platform::MapPathChecked(tlm::platform::View16(windowsPath), file, error)) return {};
  if (!IsFile(file)) {
    error = ERROR_FILE_NOT_FOUND;
    return {};
  }
  std::u16string recordName = tlm::platform::Utf8ToUtf16(file.filename().string()) + u".version";
  fs::path record = tlm::platform::FindInFolder(file.parent_path(), {recordName}, IsFile);
  std::error_code ec;
  if (record.empty()) {
    error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return {};
  }
  std::uintmax_t size = fs::file_size(record, ec);
  std::ifstream in(record, std::ios::binary);
  if (ec || !in) {
    error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return {};
  }
  if (size > kMaxRecordBytes) {
    error = ERROR_INVALID_DATA;
    return {};
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  VersionRecord parsed;
  std::vector<BYTE> block;
  if (text.size() > kMaxRecordBytes || !VersionRecord::Parse(text, parsed) ||
      (block = VersionBlock::Build(parsed)).empty()) {
    error = ERROR_INVALID_DATA;
    return {};
  }
  return block;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  DWORD error = ERROR_SUCCESS;
  std::vector<BYTE> block = BlockOfFile(lptstrFilename, error);
  if (block.empty()) {
    SetLastError(error);
    return 0;
  }
  return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  if (!lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD error = ERROR_SUCCESS;
  std::vector<BYTE> block = BlockOfFile(lptstrFilename, error);
  if (block.empty()) {
    SetLastError(error);
    return FALSE;
  }
  if (dwLen < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpData, block.data(), block.size());
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (lplpBuffer) *lplpBuffer = nullptr;
  if (puLen) *puLen = 0;
  if (!pBlock || !lpSubBlock || !lplpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const void* value = nullptr;
  UINT length = 0;
  if (!VersionBlock::Query(static_cast<const BYTE*>(pBlock), tlm::platform::View16(lpSubBlock), value, length)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *lplpBuffer = const_cast<void*>(value);
  if (puLen) *puLen = length;
  return TRUE;
}

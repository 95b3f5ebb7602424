// DefaultsConfigurationManager: repository files, the refresh rule and the per-user copy of the
// common policy.
#include "DefaultsConfigurationManager.h"

#include <ctime>
#include <filesystem>

#include "OperatingSystem.h"
#include "SimpleFile.h"
#include "TalmoException.h"
#include "User.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"

const CXString DefaultsConfigurationManager::s_CommonConfigFileName(u"CommonConfiguration.xml");

namespace {

const CXString kProduct(u"PrinterDriver");
const CXString kMachineSubKey(u"Configuration");
const CXString kRepositoryValue(u"RepositoryUNCPath");
const CXString kExpirationValue(u"CacheExpirationInMinutes");
const CXString kUserSubKey(u"PrivateConfiguration");
const CXString kCopyValue(u"CommonConfigFile");
const CXString kCheckTimeValue(u"LastFileUpdateCheckTime");
const CXString kTimeLowValue(u"CommonConfigTimeStampLow");
const CXString kTimeHighValue(u"CommonConfigTimeStampHigh");
constexpr bool kWithVersion = true;
constexpr long kDefaultExpirationMinutes = 1440;

/// A name of a queue, model or family that stays one file name inside the repository.
bool IsPlainFileName(CXString const& name) {
  return name.Find(u'\\') < 0 && name.Find(u'/') < 0 && name.Find(u':') < 0 && name.Find(u"..") < 0;
}

/// Whether `file` lies inside `folder` once both are mapped and their links resolved.
bool IsInsideFolder(CXString const& folder, CXString const& file) {
  std::error_code error;
  std::filesystem::path base = tlm::platform::MapPath(std::u16string_view(folder, folder.GetLength()));
  std::filesystem::path target = tlm::platform::MapPath(std::u16string_view(file, file.GetLength()));
  if (base.empty() || target.empty()) return false;
  base = std::filesystem::weakly_canonical(base, error);
  if (error) return false;
  target = std::filesystem::weakly_canonical(target, error);
  if (error) return false;
  auto b = base.begin(), t = target.begin();
  for (; b != base.end() && !b->empty(); ++b, ++t)
    if (t == target.end() || *b != *t) return false;
  return t != target.end();
}

FILETIME ToFileTime(long low, long high) { return FILETIME{static_cast<DWORD>(low), static_cast<DWORD>(high)}; }

/// The common policy file of the repository `folder`.
CXString CommonFilePath(CXString const& folder) {
  return folder + u"\\" + DefaultsConfigurationManager::s_CommonConfigFileName;
}

/// The last-write time of `path`, zero when the file is missing or its time cannot be read.
FILETIME ModifiedTimeOrZero(CXString const& path) {
  FILETIME time{};
  if (!SimpleFile::DoesFileExist(path) || !OperatingSystem::GetFileModifiedTime(path, &time)) time = FILETIME{};
  return time;
}

}  // namespace

std::int64_t DefaultsConfigurationManager::GetCurrentTimeInSeconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

CXString DefaultsConfigurationManager::GetConfigurationFilePathFromRegistry() {
  User machine(HKEY_LOCAL_MACHINE, kProduct);
  return machine.GetDataStringFromHklmRegistry(kMachineSubKey, kRepositoryValue, CXString(), kWithVersion);
}

long DefaultsConfigurationManager::GetConfigurationTimeoutFromRegistry() {
  User machine(HKEY_LOCAL_MACHINE, kProduct);
  return machine.GetDataLongFromHklmRegistry(kMachineSubKey, kExpirationValue, kDefaultExpirationMinutes, kWithVersion);
}

bool DefaultsConfigurationManager::GetFullFeatureSetDefaults(CXString const& family, CXString const& model,
                                                             CXString const& queue, ByteBuffer& out) {
  CXString folder = GetConfigurationFilePathFromRegistry();
  if (folder.IsEmpty()) return false;
  CXString base = folder + u"\\";
  struct Candidate {
    CXString const& name;
    WCHAR const* suffix;
    bool tried;
  };
  Candidate const candidates[] = {
      {queue, u".que", true}, {model, u".mdl", !model.IsEmpty()}, {family, u".fam", !family.IsEmpty()}};
  for (Candidate const& candidate : candidates) {
    if (!candidate.tried || !IsPlainFileName(candidate.name)) continue;
    CXString path = base + candidate.name + candidate.suffix;
    if (!IsInsideFolder(folder, path)) continue;
    SimpleFile file(path, SimpleFile::ENCODING_AS_STORED);
    if (!file.FileExists()) continue;
    file.ReadTheFile(out);
    return true;
  }
  return false;
}

bool DefaultsConfigurationManager::IsTimeToCheckForNewConfigurationFile() {
  User user(HKEY_CURRENT_USER, kProduct);
  ByteBuffer last = user.GetUserDataBytesFromRegistry(kUserSubKey, kCheckTimeValue, ByteBuffer(), kWithVersion);
  if (last.empty()) return true;
  std::int64_t stored = 0;
  try {
    stored = last.getAsTime64Value();
  } catch (TalmoException const&) {
    return true;
  }
  return stored + static_cast<std::int64_t>(GetConfigurationTimeoutFromRegistry()) * 60 < GetCurrentTimeInSeconds();
}

void DefaultsConfigurationManager::HandleNoXMLConfigurationFile() {
  User user(HKEY_CURRENT_USER, kProduct);
  user.StoreUserDataBytesInRegistry(kUserSubKey, kCheckTimeValue, false,
                                    ByteBuffer::createFromTime64Value(GetCurrentTimeInSeconds()), kWithVersion);
  user.StoreUserDataBytesInRegistry(kUserSubKey, kCopyValue, false, ByteBuffer(), kWithVersion);
  user.DeleteUserDataInRegistry(kUserSubKey, kTimeLowValue, kWithVersion);
  user.DeleteUserDataInRegistry(kUserSubKey, kTimeHighValue, kWithVersion);
}

bool DefaultsConfigurationManager::GetConfigFileModifiedTime(FILETIME& out) {
  CXString folder = GetConfigurationFilePathFromRegistry();
  if (folder.IsEmpty()) return false;
  CXString path = CommonFilePath(folder);
  if (!SimpleFile::DoesFileExist(path)) return false;
  return OperatingSystem::GetFileModifiedTime(path, &out);
}

bool DefaultsConfigurationManager::TakeCommonFile(CXString const& path, FILETIME const& fileTime, ByteBuffer& out) {
  ByteBuffer bytes;
  try {
    SimpleFile(path, SimpleFile::ENCODING_AS_STORED).ReadTheFile(bytes);
  } catch (TalmoException const&) {
    return false;
  }
  User user(HKEY_CURRENT_USER, kProduct);
  user.StoreUserDataBytesInRegistry(kUserSubKey, kCopyValue, false, bytes, kWithVersion);
  user.StoreUserDataLongInRegistry(kUserSubKey, kTimeLowValue, false, static_cast<long>(fileTime.dwLowDateTime),
                                   kWithVersion);
  user.StoreUserDataLongInRegistry(kUserSubKey, kTimeHighValue, false, static_cast<long>(fileTime.dwHighDateTime),
                                   kWithVersion);
  out = bytes;
  return true;
}

DefaultsConfigurationManager::CommonDefaultsSource DefaultsConfigurationManager::GetCommonFeatureDefaults(
    ByteBuffer& out, bool allowCheck) {
  User user(HKEY_CURRENT_USER, kProduct);
  CXString folder;
  if (allowCheck && IsTimeToCheckForNewConfigurationFile()) {
    folder = GetConfigurationFilePathFromRegistry();
    CXString path = CommonFilePath(folder);
    if (folder.IsEmpty() || !SimpleFile::DoesFileExist(path)) {
      HandleNoXMLConfigurationFile();
      return NoCommonDefaults;
    }
    user.StoreUserDataBytesInRegistry(kUserSubKey, kCheckTimeValue, false,
                                      ByteBuffer::createFromTime64Value(GetCurrentTimeInSeconds()), kWithVersion);
    FILETIME fileTime = ModifiedTimeOrZero(path);
    FILETIME storedTime = ToFileTime(user.GetUserDataLongFromRegistry(kUserSubKey, kTimeLowValue, 0, kWithVersion),
                                     user.GetUserDataLongFromRegistry(kUserSubKey, kTimeHighValue, 0, kWithVersion));
    if (CompareFileTime(&fileTime, &storedTime) > 0 && TakeCommonFile(path, fileTime, out))
      return CommonDefaultsFromFile;
  }
  ByteBuffer stored = user.GetUserDataBytesFromRegistry(kUserSubKey, kCopyValue, ByteBuffer(), kWithVersion);

  // The copy lives in the user's own hive, where the user may change it; an administrator's
  // policy is applied only as the repository's file states it. A copy that differs from the file
  // is replaced by it; a file that is gone takes the policy with it.
  if (folder.IsEmpty()) folder = GetConfigurationFilePathFromRegistry();
  CXString path = CommonFilePath(folder);
  if (folder.IsEmpty() || !SimpleFile::DoesFileExist(path)) return NoCommonDefaults;
  ByteBuffer current;
  try {
    SimpleFile(path, SimpleFile::ENCODING_AS_STORED).ReadTheFile(current);
  } catch (TalmoException const&) {
    // The file is there but cannot be read just now: the copy cannot be checked against it, and
    // an unchecked copy from the user's hive is no administrator's policy.
    return NoCommonDefaults;
  }
  if (current != stored)
    return TakeCommonFile(path, ModifiedTimeOrZero(path), out) ? CommonDefaultsFromFile : NoCommonDefaults;
  out = stored;
  return stored.empty() ? NoCommonDefaults : CommonDefaultsStored;
}

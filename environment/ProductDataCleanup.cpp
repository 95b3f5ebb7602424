// ProductDataCleanup: orphaned product-data folders, per-printer keys and DEVMODE cache files.
#include "ProductDataCleanup.h"

#include <exception>
#include <memory>

#include "ByteBuffer.h"
#include "Hash32.h"
#include "OperatingSystem.h"
#include "OwnTempCacheFile.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "RevertToPrinterSelfWrapper.h"
#include "RegistryKey.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

constexpr WCHAR kPerPrinterBaseKey[] = u"Software\\Talmo\\PrinterDriver\\V5.0\\";
constexpr WCHAR kTerminalServerInstallKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Terminal Server\\Install";
constexpr WCHAR kSourceFile[] = u"environment\\productdatacleanup";
// A driver of this system lists the data-model library ("tlmmodel.dll") among its dependent
// files; its first six letters, in lower case, mark it.
constexpr WCHAR kDataModelLibraryMarker[] = u"tlmmod";

CXString ProductDataFolder() { return PrintDriver::GetTalmoDriverDataFilePath() + u"\\Product Data\\"; }

// True when one of the driver's dependent files names the data-model library.
bool IsDriverOfThisSystem(DRIVER_INFO_3W const& driver) {
  for (LPCWSTR file = driver.pDependentFiles; file && *file; file += CXString(file).GetLength() + 1)
    if (CXString(file).Find(kDataModelLibraryMarker, 0) >= 0) return true;
  return false;
}

// The folder name the driver's data file gives, or empty.
CXString FolderNameOfDataFile(LPCWSTR dataFile) {
  CXString name = TalmoUtilities::getFileNameFromFullPath(CXString(dataFile));
  name.MakeLower();
  if (name.IsEmpty() || name[0] != u'x') return CXString();
  int const dot = name.Find(u'.', 0);
  if (dot <= 5) return CXString();
  return CXString(u"tlm") + name.Mid(1, name.GetLength() - 8) + name.Mid(dot - 2, 2);
}

// Registry key names and folder names have no case: a key that differs from an installed
// printer's only in case is that printer's key, and likewise for a driver's folder.
bool Contains(std::vector<CXString> const& names, CXString const& name) {
  for (auto const& entry : names)
    if (entry.CompareNoCase(name) == 0) return true;
  return false;
}

// The leaf name of a printer key's DEVMODE cache file.
CXString CacheFileName(CXString const& printerKey, CXString const& user) {
  return TalmoUtilities::SafeFormatString(u"l2c_%x_%x.tmp", static_cast<unsigned>(Hash32::GetHash32(user)),
                                          static_cast<unsigned>(Hash32::GetHash32(printerKey)));
}

// The DEVMODE cache file of a printer key, as GenerateDmCacheFileName names it, without creating
// its folder.
CXString CacheFilePath(CXString const& printerKey, CXString const& user, CXString const& folder) {
  return folder + u"Talmo\\" + CacheFileName(printerKey, user);
}

// A subkey name that names exactly one key below the base key.
bool IsSingleKeyName(CXString const& name) { return !name.IsEmpty() && name.Find(u'\\', 0) < 0; }

// Opens `path` below `parent`; null when it is missing or a registry failure occurs.
std::unique_ptr<RegistryKey> TryOpen(RegistryKey& parent, CXString const& path, REGSAM access) {
  try {
    return RegistryKey::OpenRegistryKey(parent, path, access);
  } catch (TalmoException const&) {
    return nullptr;
  }
}

bool CleanKeys(ProductDataCleanup::CleanupTarget target) {
  RevertToPrinterSelfWrapper revert;
  std::unique_ptr<RegistryKey> root;
  switch (target) {
    case ProductDataCleanup::CLEANUP_DEFAULT_USER: {
      revert.RemoveImpersonationToken();
      RegistryKey users(HKEY_USERS, false);
      root = TryOpen(users, u".default", KEY_ALL_ACCESS);
      if (!root) return false;
      break;
    }
    case ProductDataCleanup::CLEANUP_CURRENT_USER:
      root = std::make_unique<RegistryKey>(HKEY_CURRENT_USER, false);
      break;
    case ProductDataCleanup::CLEANUP_LOCAL_MACHINE:
      revert.RemoveImpersonationToken();
      root = std::make_unique<RegistryKey>(HKEY_LOCAL_MACHINE, false);
      break;
    case ProductDataCleanup::CLEANUP_TERMINAL_SERVER_INSTALL: {
      revert.RemoveImpersonationToken();
      RegistryKey machine(HKEY_LOCAL_MACHINE, false);
      root = TryOpen(machine, kTerminalServerInstallKey, KEY_ALL_ACCESS);
      if (!root) return false;
      break;
    }
    default:
      return false;
  }

  std::vector<CXString> installed;
  if (!ProductDataCleanup::EnumeratePerPrinterRegKeysForInstalledPrinters(installed)) return false;

  std::vector<CXString> subkeys;
  CXString cachePath, user;
  {
    CXString error;
    std::unique_ptr<RegistryKey> base = RegistryKey::CreateRegistryKey(*root, kPerPrinterBaseKey, KEY_READ, error, false);
    if (!base) return true;
    try {
      base->EnumKeyNames(subkeys);
      cachePath = base->GetStringValue(u"TPath", CXString());
      user = base->GetStringValue(u"User", CXString());
    } catch (TalmoException const&) {
      // What was read before the failure is used.
    }
  }

  for (auto const& name : subkeys) {
    if (Contains(installed, name) || name.Left(6).CompareNoCase(u"//CSR|") == 0) continue;
    if (!IsSingleKeyName(name)) continue;
    CXString const keyPath = CXString(kPerPrinterBaseKey) + name;
    if (!TryOpen(*root, keyPath + u"\\PrinterPorts", KEY_READ) && !TryOpen(*root, keyPath + u"\\MergedDms", KEY_READ))
      continue;
    std::unique_ptr<RegistryKey> writable = TryOpen(*root, kPerPrinterBaseKey, KEY_READ | KEY_WRITE);
    if (!writable || writable->DeleteKeyAndSubkeys(name) != ERROR_SUCCESS) continue;
    // "TPath" is a value the user writes: it only confirms the acting user's own folder.
    if (!cachePath.IsEmpty()) OwnTempCacheFile::Delete(cachePath, CacheFileName(name, user));
  }
  return true;
}

}  // namespace

bool ProductDataCleanup::EnumerateProductDataFoldersUsedByInstalledDrivers(std::vector<CXString>& folders) {
  folders.clear();
  try {
    ByteBuffer buffer;
    DWORD count = 0;
    if (!PrintDriver::EnumeratePrinterDrivers(3, buffer, &count)) return false;
    auto const* drivers = reinterpret_cast<DRIVER_INFO_3W const*>(buffer.getLpbyte());
    for (DWORD i = 0; i < count; ++i) {
      if (!IsDriverOfThisSystem(drivers[i])) continue;
      CXString folder = FolderNameOfDataFile(drivers[i].pDataFile);
      if (!folder.IsEmpty()) folders.push_back(folder);
    }
    return true;
  } catch (...) {
    folders.clear();
    return false;
  }
}

bool ProductDataCleanup::DeleteOrphanedProductDataFolders() {
  try {
    std::vector<CXString> used;
    if (!EnumerateProductDataFoldersUsedByInstalledDrivers(used)) return false;
    CXString const folder = ProductDataFolder();
    std::vector<CXString> orphaned;
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW(folder + u"tlm*", &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      CXString name(entry.cFileName);
      if (name.Find(u'\\', 0) >= 0 || name.Find(u'/', 0) >= 0) continue;
      if (!Contains(used, name)) orphaned.push_back(name);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    // A link among them is removed as a link: nothing outside the product-data folder is touched.
    for (auto const& name : orphaned) OperatingSystem::DeleteDirectoryUsingShell(folder + name);
    // A product-data folder that is itself a link would go whatever its target holds: it stays.
    if (!(::GetFileAttributesW(folder) & FILE_ATTRIBUTE_REPARSE_POINT)) ::RemoveDirectoryW(folder);
    return true;
  } catch (...) {
    return false;
  }
}

bool ProductDataCleanup::EnumeratePerPrinterRegKeysForInstalledPrinters(std::vector<CXString>& keys) {
  keys.clear();
  try {
    bool const vista = OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0);
    ByteBuffer buffer;
    DWORD count = 0;
    DWORD flags = vista ? PRINTER_ENUM_LOCAL : (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS);
    if (!Printer::EnumeratePrinters(flags, 4, buffer, &count)) return false;
    auto const* printers = reinterpret_cast<PRINTER_INFO_4W const*>(buffer.getLpbyte());
    for (DWORD i = 0; i < count; ++i)
      keys.push_back(TalmoUtilities::ConvertPrinterNameToRegistryKey(CXString(printers[i].pPrinterName), nullptr));
    if (vista) {
      if (!Printer::EnumeratePrinters(PRINTER_ENUM_CONNECTIONS, 2, buffer, &count)) {
        keys.clear();
        return false;
      }
      auto const* connections = reinterpret_cast<PRINTER_INFO_2W const*>(buffer.getLpbyte());
      for (DWORD i = 0; i < count; ++i) {
        keys.push_back(TalmoUtilities::ConvertPrinterNameToRegistryKey(CXString(connections[i].pPrinterName), nullptr));
        CXString shared = CXString(connections[i].pServerName) + u"\\" + CXString(connections[i].pShareName);
        keys.push_back(TalmoUtilities::ConvertPrinterNameToRegistryKey(shared, nullptr));
      }
    }
    return true;
  } catch (...) {
    keys.clear();
    return false;
  }
}

CXString ProductDataCleanup::GenerateDmCacheFileName(CXString const& printerKey, CXString const& user,
                                                     CXString const& folder) {
  CXString cacheFolder = folder + u"Talmo\\";
  if (::GetFileAttributesW(cacheFolder) == INVALID_FILE_ATTRIBUTES) OperatingSystem::CreateDirectoryW(cacheFolder);
  return CacheFilePath(printerKey, user, folder);
}

bool ProductDataCleanup::DeleteOrphanedPerPrinterRegKeys(CleanupTarget target) {
  auto show = [](std::exception const* exception) {
    TalmoException::DisplayExceptionMessage(false, false, exception, kSourceFile, 1964,
                                            u"ProductData::DeleteOrphanedPerPrinterRegKeys",
                                            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                            CXString(), CXString());
  };
  try {
    return CleanKeys(target);
  } catch (std::exception const& exception) {
    show(&exception);
  } catch (...) {
    show(nullptr);
  }
  return false;
}

// ProductData: the product-data folders, unpacking of the product, DTD and archive cabinets, and
// the walks of an unpacked tree (mapping files, nested cabinets, colour profiles, ".Libera" folders).
#include <filesystem>
#include <system_error>
#include <vector>

#include "CCabFileMpt.h"
#include "CabCompressedBuffer.h"
#include "DriverLoadedContext.h"
#include "ExceptionClasses.h"
#include "OperatingSystem.h"
#include "PrintDriver.h"
#include "ProductData.h"
#include "RevertToPrinterSelfWrapper.h"
#include "SimpleFile.h"
#include "TalmoUtilities.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"

namespace {

// Name of the printer data key that StoreCachedProductMappings writes "XProductData" under and
// searches for "PDMap-" values. Both uses must name the same key.
constexpr WCHAR kPrinterDriverData[] = u"PrinterDriverData";
constexpr WCHAR kLiberaSuffix[] = u".Libera";
// Counts the dot as well: ".Libera" has 7 characters. It must change together with kLiberaSuffix,
// because it serves both to compare the ending and to cut it off.
constexpr int kLiberaSuffixLength = 7;
constexpr std::uint64_t kPdlGroup = PrintDriver::kPdlGroup;
// The bit tested in the kPdlGroup capability value; colour profiles are moved only when it is set.
constexpr std::uint64_t kPostScript = 0x200;

// One entry of a folder listing.
struct FolderEntry {
  CXString name;
  bool isFolder;
};

// A search of a folder, closed when it goes out of scope.
class FolderSearch {
 public:
  // Takes over the search handle. An invalid handle is accepted and is not closed later.
  explicit FolderSearch(HANDLE handle) : m_handle(handle) {}
  ~FolderSearch() {
    if (m_handle != INVALID_HANDLE_VALUE) ::FindClose(m_handle);
  }
  // A copy would close the same search handle a second time.
  FolderSearch(FolderSearch const&) = delete;
  FolderSearch& operator=(FolderSearch const&) = delete;
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle;
};

// A name that stays inside the folder it was listed in: not "." or "..", no separator, no drive.
bool IsPlainName(CXString const& name) {
  if (name.IsEmpty() || name.Compare(u".") == 0 || name.Compare(u"..") == 0) return false;
  return name.Find(u'\\') < 0 && name.Find(u'/') < 0 && name.Find(u':') < 0;
}

// A symbolic link leads out of the tree that is being processed.
bool IsLink(CXString const& path) {
  std::error_code error;
  return std::filesystem::is_symlink(tlm::platform::MapPath(static_cast<LPCWSTR>(path)), error);
}

// The entries of a folder ("%s\*.*") but "." and "..", taken before any of them is acted on.
std::vector<FolderEntry> ListFolder(CXString const& folder) {
  // Callers extract, delete and move files while they walk the result, so the listing is completed
  // first. Entries that appear afterwards are not in it.
  std::vector<FolderEntry> entries;
  CXString pattern = TalmoUtilities::SafeFormatString(u"%s\\*.*", static_cast<LPCWSTR>(folder));
  WIN32_FIND_DATAW found{};
  FolderSearch search(::FindFirstFileW(pattern, &found));
  // A missing or unreadable folder yields an empty list, so the recursive walks simply end there.
  if (search.Get() == INVALID_HANDLE_VALUE) return entries;
  do {
    CXString name(found.cFileName);
    if (name.Compare(u".") == 0 || name.Compare(u"..") == 0) continue;
    entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (::FindNextFileW(search.Get(), &found));
  return entries;
}

// The entries of ListFolder without the names that would lead out of the folder, and links.
std::vector<FolderEntry> ListFolderInside(CXString const& folder) {
  std::vector<FolderEntry> entries = ListFolder(folder);
  // The name is judged first, so the link test only ever sees a path directly inside the folder.
  std::erase_if(entries, [&](FolderEntry const& entry) {
    return !IsPlainName(entry.name) || IsLink(folder + u"\\" + entry.name);
  });
  return entries;
}

bool EndsWithNoCase(CXString const& name, WCHAR const* ending, int length) {
  // `length` must be the length of `ending`. For "a.cab" and ".CAB" with 4, the last four
  // characters match without regard to case; "cab" is too short and is refused.
  return name.GetLength() >= length && name.Right(length).CompareNoCase(ending) == 0;
}

// True for a file and for a folder alike.
bool EntryExists(CXString const& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

void Extract(CXString cabinet, CXString folder) {
  CCabFileMpt extractor;
  int result = 0;
  extractor.ExtractCabFile(cabinet, folder, result, CCabFileMpt::eOverwriteIfNotUpToDate);
}

}  // namespace

CXString ProductData::GetProductDataFolderWithoutVersion() {
  // Without a printer there is no handle to ask, so the answer is the static path that the
  // two-argument UnpackProductCabFile stores under the lock.
  if (m_transient) return m_sTransientPath;
  // With data path "D:\drv" and folder name "tlmab" the result is "D:\drv\Product Data\tlmab".
  CXString data = PrintDriver::GetTalmoDriverDataFilePathFromHandle(m_printer.GetPrinterHandle());
  return TalmoUtilities::SafeFormatString(u"%s\\%s\\%s", static_cast<LPCWSTR>(data), u"Product Data",
                                          static_cast<LPCWSTR>(m_productDataFolderName));
}

CXString ProductData::GetProductDataFolderWithVersion() {
  return TalmoUtilities::SafeFormatString(u"%s\\%s", static_cast<LPCWSTR>(GetProductDataFolderWithoutVersion()),
                                          u"V5.0");
}

// The deepest of three levels: base folder, then "V5.0", then the product unique id, as in
// "D:\drv\Product Data\tlmab\V5.0\id".
CXString ProductData::GetPrinterModelProductDataFolder() {
  return TalmoUtilities::SafeFormatString(u"%s\\%s", static_cast<LPCWSTR>(GetProductDataFolderWithVersion()),
                                          static_cast<LPCWSTR>(m_productUniqueId));
}

// Presence alone is tested; the contents of the folder are not examined.
bool ProductData::HasProductCabBeenExtracted() { return EntryExists(GetProductDataFolderWithVersion()); }

bool ProductData::UnpackProductCabFile(CXString const& cabinetPath, CXString const& folder) {
  // Makes the folder methods answer from m_sTransientPath instead of the printer's driver path.
  m_transient = true;
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  // Must be set before the mappings are parsed, as GetProductDataFolderWithVersion reads it. The
  // path is shared by all objects, so the lock is held until parsing ends; otherwise another
  // thread could redirect it midway.
  m_sTransientPath = folder;
  Extract(cabinetPath, folder);
  UpdateRegistryMappings(GetProductDataFolderWithVersion());
  return true;
}

// The order matters: the main cabinet is extracted first, then nested cabinets, and only then are
// files copied, profiles moved and mapping files parsed, since each later step works on what the
// earlier ones unpacked.
bool ProductData::UnpackProductCabFile(int reason) {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  HANDLE handle = m_printer.GetPrinterHandle();
  CXString details;
  if (!Printer::TestPrinterHandle(handle, details)) return false;

  PrintDriver driver;
  CXString folder = GetProductDataFolderWithoutVersion();
  Extract(driver.GetDriverFiles(handle, 27, CXString()), folder);
  {
    RevertToPrinterSelfWrapper spoolerSelf;
    spoolerSelf.RemoveImpersonationTokenOnlyIfInSpooler();
    // Runs before the copy below, because a ".Libera" folder or its sibling may itself come out of
    // a nested cabinet.
    UnpackCabFilesInAllDirectoriesRecursively(folder, true);
    CopyPWardenFilesTOLiberaFolder(folder);
    if (spoolerSelf.IsReverted()) spoolerSelf.RestoreImpersonationToken();
  }
  // The handle is used again below. If the printer went away during unpacking, the method ends
  // here with the files unpacked but no mappings parsed or stored.
  if (!Printer::TestPrinterHandle(handle, details)) return false;

  if (driver.GetDriverCapability(handle, kPdlGroup) & kPostScript) MoveIccAndIcmProfilesToColorFolderRecursively(folder);
  UpdateRegistryMappings(GetProductDataFolderWithVersion());

  // These three reasons store the mappings whatever the printer and process. Any other reason,
  // such as 4, does so only for a printer that is not a remote connection, inside the spooler.
  bool eventReason = reason == 3 || reason == 10500 || reason == 10504;
  if (eventReason || (!m_printer.IsRemotePrinterConnection() && DriverLoadedContext().IsSpoolerContext()))
    StoreCachedProductMappings(reason);
  return true;
}

// Reads the static m_productMappings, so the caller must hold the lock, as UnpackProductCabFile
// does.
void ProductData::StoreCachedProductMappings(int reason) {
  ByteBuffer record = MappingData::WriteCachedMappings(m_productMappings);
  ByteBuffer compressed;
  CabCompressedBuffer::CompressBuffer(record.data(), static_cast<DWORD>(record.size()), compressed, 0);

  RevertToPrinterSelfWrapper spoolerSelf;
  spoolerSelf.RemoveImpersonationTokenOnlyIfInSpooler();
  try {
    CXString name;
    m_printer.GetPrinterName(name);
    // A second Printer opens the same printer by name with full access for writing, which leaves
    // the handle in m_printer as it was.
    Printer writer;
    HANDLE handle = writer.CreateAllAccessHandle(name);
    bool stored = writer.SetPrinterDataExW(handle, kPrinterDriverData, u"XProductData", REG_BINARY, compressed.data(),
                                           static_cast<DWORD>(compressed.size()));
    // The separate "PDMap-" values are removed only once the compressed record is stored, so a
    // failed write does not cost the printer its older values.
    if (stored && reason == 10500) {
      // Names are collected before any deletion, so that removing values cannot disturb the
      // enumeration.
      std::vector<CXString> names;
      writer.EnumPrinterDataExW(handle, kPrinterDriverData, names);
      for (CXString const& value : names)
        if (value.Left(6).Compare(u"PDMap-") == 0) writer.DeletePrinterDataW(handle, value);
    }
  } catch (ExceptionPrinterFailure const&) {
    // A printer that cannot be opened with full access keeps its cached mappings as they were.
  }
  // Also reached after a caught printer failure, so that path restores the identity too.
  if (spoolerSelf.IsReverted()) spoolerSelf.RestoreImpersonationToken();
}

// The reason has no influence here. A driver without a DTD cabinet is no failure: nothing is
// extracted and the answer is still true.
bool ProductData::UnpackDtdCabFile(int) {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  HANDLE handle = m_printer.GetPrinterHandle();
  PrintDriver driver;
  CXString cabinet = driver.GetDriverFiles(handle, 29, CXString());
  if (SimpleFile::DoesFileExist(cabinet)) {
    CXString data = PrintDriver::GetTalmoDriverDataFilePathFromHandle(handle);
    Extract(cabinet, TalmoUtilities::SafeFormatString(u"%s\\DTDs", static_cast<LPCWSTR>(data)));
  }
  return true;
}

bool ProductData::UnpackJarCabFile(int) {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  HANDLE handle = m_printer.GetPrinterHandle();
  PrintDriver driver;
  CXString cabinet = driver.GetDriverFiles(handle, 30, CXString());
  // Unlike the DTD cabinet, this one goes straight into the driver's own folder, without a
  // subfolder.
  if (SimpleFile::DoesFileExist(cabinet)) Extract(cabinet, driver.GetDriverPathFromHandle(handle));
  return true;
}

// Walks depth first, in listing order, and hands each mapping file to ParseMapFile. A missing
// folder parses nothing.
void ProductData::UpdateRegistryMappings(CXString const& folder) {
  for (FolderEntry const& entry : ListFolder(folder)) {
    CXString path =
        TalmoUtilities::SafeFormatString(u"%s\\%s", static_cast<LPCWSTR>(folder), static_cast<LPCWSTR>(entry.name));
    if (entry.isFolder)
      UpdateRegistryMappings(path);
    else if (entry.name.Find(u".map") >= 0)
      ParseMapFile(path);
  }
}

bool ProductData::UnpackCabFilesInAllDirectoriesRecursively(CXString const& folder, bool deleteCabinets) {
  for (FolderEntry const& entry : ListFolderInside(folder)) {
    CXString path = folder + u"\\" + entry.name;
    if (entry.isFolder) {
      UnpackCabFilesInAllDirectoriesRecursively(path, true);
    } else if (EndsWithNoCase(entry.name, u".CAB", 4)) {
      // The contents land beside the cabinet, in the folder that holds it, not in a new subfolder.
      Extract(path, folder);
      if (deleteCabinets) ::DeleteFileW(path);
    }
  }
  return true;
}

bool ProductData::MoveIccAndIcmProfilesToColorFolderRecursively(CXString const& folder) {
  for (FolderEntry const& entry : ListFolderInside(folder)) {
    CXString path = folder + u"\\" + entry.name;
    if (entry.isFolder) {
      MoveIccAndIcmProfilesToColorFolderRecursively(path);
      continue;
    }
    if (!EndsWithNoCase(entry.name, u".ICC", 4) && !EndsWithNoCase(entry.name, u".ICM", 4)) continue;
    OperatingSystem system;
    CXString colour = system.GetColorDirectoryPath();
    // An empty colour path would turn the target into "\name", at the root of the current drive.
    if (colour.IsEmpty()) continue;
    // The subfolder is dropped: a profile from any depth lands directly in the colour folder.
    CXString target = colour + u"\\" + entry.name;
    RevertToPrinterSelfWrapper spoolerSelf;
    spoolerSelf.RemoveImpersonationTokenOnlyIfInSpooler();
    ::DeleteFileW(target);
    ::MoveFileW(path, target);
    if (spoolerSelf.IsReverted()) spoolerSelf.RestoreImpersonationToken();
  }
  return true;
}

// Pairs each folder "X.Libera" with the folder "X" beside it and fills the first from the second.
// For "pw.Libera", 9 - 7 = 2 characters remain, so the source is "pw".
bool ProductData::CopyPWardenFilesTOLiberaFolder(CXString const& folder) {
  for (FolderEntry const& entry : ListFolderInside(folder)) {
    if (!entry.isFolder) continue;
    CXString path = folder + u"\\" + entry.name;
    if (!EndsWithNoCase(entry.name, kLiberaSuffix, kLiberaSuffixLength)) {
      // Only folders without the suffix are searched deeper for such pairs.
      CopyPWardenFilesTOLiberaFolder(path);
      continue;
    }
    // A folder named only ".Libera" has no sibling: its source would be its own parent.
    CXString sibling = entry.name.Left(entry.name.GetLength() - kLiberaSuffixLength);
    if (sibling.IsEmpty()) continue;
    // If the sibling does not exist, its listing is empty and nothing is copied.
    CopyPWardenFilesTOLiberaFolderRecursively(folder + u"\\" + sibling, path);
  }
  return true;
}

// Merges the source tree into the destination: only missing entries are added, and files already
// there keep their contents.
bool ProductData::CopyPWardenFilesTOLiberaFolderRecursively(CXString const& source, CXString const& destination) {
  for (FolderEntry const& entry : ListFolderInside(source)) {
    CXString from = source + u"\\" + entry.name, to = destination + u"\\" + entry.name;
    if (entry.isFolder) {
      // The folder must exist before the recursion, because copying a file does not create its
      // parent folder.
      if (!EntryExists(to)) OperatingSystem::CreateDirectoryW(to);
      CopyPWardenFilesTOLiberaFolderRecursively(from, to);
    } else if (!EntryExists(to)) {
      ::CopyFileW(from, to, TRUE);
    }
  }
  return true;
}

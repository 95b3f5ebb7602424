// PrintDriver: what kind of driver a printer uses (base driver, PDL, colour, variants, language),
// its driver information and files, its installation state, and the installation of drivers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "CriticalResource.h"
#include "tlmwin/types.h"

template <class Key, class Value, class Less>
class ThreadSafeGenericCache;

/// Orders driver names by their UTF-16 code units, case-sensitively.
struct DriverNameLess {
  bool operator()(CXString const& a, CXString const& b) const;
};

/// The driver of one printer, asked through a printer handle (or a printer name) that belongs to
/// the caller. A short-lived value object used by one thread; every failure raises
/// ExceptionPrintDriverFailure.
class PrintDriver {
 public:
  /// A file of the driver package, 0 to 32 (see GetDriverFiles).
  using FileType = int;

  PrintDriver();
  virtual ~PrintDriver();
  PrintDriver(PrintDriver const&) = delete;
  PrintDriver& operator=(PrintDriver const&) = delete;

  // ---- Capabilities -------------------------------------------------------------------------

  /// The base-driver group and the page-description-language group of GetDriverCapability, and
  /// the languages' bits.
  static constexpr std::uint64_t kBaseDriverGroup = 0xF, kPdlGroup = 0x7C0;
  static constexpr std::uint64_t kPdlPclXl = 0x40, kPdlHpgl2 = 0x80, kPdlXRaster = 0x100, kPdlPostScript = 0x200,
                                 kPdlXps = 0x400;

  /// Determines the base-driver, PDL, colour and in-box groups and answers the whole word.
  std::uint64_t GetCapabilities(HANDLE printer);
  std::uint64_t GetCapabilities(CXString const& printerName);
  /// The bits of `mask` (one group: 0xF, 0x7C0, 0x1800, 0x6000 or 0x60000) set for this driver.
  std::uint64_t GetDriverCapability(HANDLE printer, std::uint64_t mask);
  std::uint64_t GetDriverCapability(CXString const& printerName, std::uint64_t mask);
  /// Whether the driver manages colour through the maker's colour module.
  bool IsWcsSupported(HANDLE printer);
  bool IsWcsSupported(CXString const& printerName);

  /// Each determines one group, ORs it into the word and answers it.
  std::uint64_t GetBaseDriverTypeFromDriverInfo2(HANDLE printer);
  std::uint64_t GetPDLTypeFromHandle(HANDLE printer);
  std::uint64_t GetColorModeFromHandle(HANDLE printer);
  std::uint64_t GetInboxModeFromHandle(HANDLE printer);
  std::uint64_t GetLiberaModeFromHandle(HANDLE printer);
  std::uint64_t GetPrintProcessorInstalledFromHandle(HANDLE printer);
  std::uint64_t GetPrintProcessorInstalledFromName(CXString const& printerName);

  /// The LANGID of the driver's text resources, 0 when it cannot be read.
  std::uint64_t GetDriverLanguage(HANDLE printer);
  std::uint64_t GetDriverLanguage(CXString const& printerName);
  /// The English name of that language, or "Unknown".
  CXString GetDriverLanguageString(HANDLE printer);
  CXString GetDriverLanguageString(CXString const& printerName);

  // ---- Driver information -------------------------------------------------------------------

  /// The DRIVER_INFO_<level> of the printer's driver in this object's buffer, valid until the
  /// next call on this object. Read-only: the buffer may be the process's kept answer for the
  /// printer (DriverInfoMemo), shared with other objects.
  BYTE* GetDriverInfo(HANDLE printer, DWORD level);
  /// The driver's name; empty when it cannot be read.
  CXString GetDriverName(HANDLE printer);
  CXString GetDriverName(CXString const& printerName);
  /// The folder of the driver's main file, without a trailing backslash.
  CXString GetDriverPathFromHandle(HANDLE printer);
  CXString GetDriverPathFromHandle(CXString const& printerName);
  /// The local printer-driver directory followed by "\3".
  static CXString GetPrinterDriverDirectoryRoot();
  /// GetPrinterDriverDirectoryRoot followed by "\Talmo".
  static CXString GetTalmoDriverDataFilePath();
  static CXString GetTalmoDriverDataFilePathFromHandle(HANDLE printer);
  /// "5.173.11.0N 2010.06.07".
  static CXString GetDisplayableDriverVersion();
  /// The displayable file version of the plug-in library of the printer's driver.
  CXString GetDisplayableDriverVersion(HANDLE printer);
  CXString GetDisplayableDriverVersion(CXString const& printerName);

  // ---- Device feature values (driver-private printer data) ----------------------------------

  /// A REG_SZ value's text, else empty.
  CXString GetDeviceFeatureValueStringEx(HANDLE printer, LPCWSTR key, LPCWSTR value);
  CXString GetDeviceFeatureValueStringEx(CXString const& printerName, LPCWSTR key, LPCWSTR value);
  CXString GetDeviceFeatureValueString(HANDLE printer, LPCWSTR value);
  /// Empty when the printer cannot be opened.
  CXString GetDeviceFeatureValueString(CXString const& printerName, LPCWSTR value);
  /// A REG_MULTI_SZ value's non-empty strings, else an empty list.
  std::vector<CXString> GetDeviceFeatureValueStringsEx(HANDLE printer, LPCWSTR key, LPCWSTR value);
  std::vector<CXString> GetDeviceFeatureValueStringsEx(CXString const& printerName, LPCWSTR key, LPCWSTR value);
  std::vector<CXString> GetDeviceFeatureValueStrings(HANDLE printer, LPCWSTR value);
  std::vector<CXString> GetDeviceFeatureValueStrings(CXString const& printerName, LPCWSTR value);
  /// A REG_DWORD value, else 0.
  DWORD GetDeviceFeatureValueDWORDEx(HANDLE printer, LPCWSTR key, LPCWSTR value);
  DWORD GetDeviceFeatureValueDWORDEx(CXString const& printerName, LPCWSTR key, LPCWSTR value);
  DWORD GetDeviceFeatureValueDWORD(HANDLE printer, LPCWSTR value);
  DWORD GetDeviceFeatureValueDWORD(CXString const& printerName, LPCWSTR value);
  /// True when the DWORD value is not 0.
  bool GetDeviceFeatureValueBOOLEx(HANDLE printer, LPCWSTR key, LPCWSTR value);
  bool GetDeviceFeatureValueBOOLEx(CXString const& printerName, LPCWSTR key, LPCWSTR value);
  bool GetDeviceFeatureValueBOOL(HANDLE printer, LPCWSTR value);
  bool GetDeviceFeatureValueBOOL(CXString const& printerName, LPCWSTR value);

  // ---- Driver files and installation state --------------------------------------------------

  /// The path (or text) of a file of the package by type; empty for an unknown type.
  CXString GetDriverFiles(HANDLE printer, FileType type, CXString const& productId);
  CXString GetDriverFiles(CXString const& printerName, FileType type, CXString const& productId);
  /// The dependent files' names (no folder), in lower case, in the spooler's order.
  std::vector<CXString> GetDriverDependentFiles(HANDLE printer);
  std::vector<CXString> GetDriverDependentFiles(CXString const& printerName);
  /// The product id that the data file's name carries, else empty.
  CXString GetProductUniqueIdUsedInTheDriverFilenames(HANDLE printer);
  /// The product cabinet's file name and last-write time; false when the time cannot be read.
  bool GetProductDataCabFileNameAndFileTime(HANDLE printer, CXString& name, FILETIME* time);
  /// Whether the printer's product cabinet has been unpacked; never raises.
  bool HasProductCabBeenExtracted(HANDLE printer);
  /// Stores the state's text as "xInstallCompleted".
  static int SetInstallationState(HANDLE printer, WORD state);
  /// The stored installation state; 1 on failure.
  WORD GetInstallationStateFromHandle(HANDLE printer);
  /// "<driver data folder>\Language Data\V5.0".
  CXString GetLanguageDataFolder(HANDLE printer);
  /// Appends the names of the folder's subfolders, "en-us" first.
  static void ListLanguageFolders(CXString const& folder, std::vector<CXString>& list);

  // ---- Installing and enumerating drivers ---------------------------------------------------

  /// Installs the model's driver from the INF file in the folder through the printer UI library.
  static bool AddPrintDriver(CXString const& infFileName, CXString const& modelName, CXString const& folder);
  /// The DRIVER_INFO_<level> array of the local drivers and its count.
  static bool EnumeratePrinterDrivers(DWORD level, ByteBuffer& buffer, DWORD* count);
  /// Not provided: always raise ExceptionPrintDriverFailure.
  static bool BackupDriverStore(CXString const& printerName);
  static bool BackupDriverStore(HANDLE printer);
  static bool RestoreDriverStore(CXString const& printerName);
  static bool RestoreDriverStore(HANDLE printer);

 private:
  std::uint64_t DetermineGroup(HANDLE printer, std::uint64_t mask);
  std::uint64_t YesNoGroup(HANDLE printer, LPCWSTR value, std::uint64_t yes, std::uint64_t no);
  /// Reads a printer-data value through the spooler into `bytes`; false when missing.
  bool ReadDeviceFeatureValue(HANDLE printer, LPCWSTR key, LPCWSTR value, DWORD& type, ByteBuffer& bytes);
  std::vector<CXString> DependentFileEntries(HANDLE printer);

  static CriticalResource m_StaticLibCriticalResource;
  /// Capability words by driver name, shared by the process's threads under the lock above.
  using CapabilityCache = ThreadSafeGenericCache<CXString, std::uint64_t, DriverNameLess>;
  static CapabilityCache m_CapabilityCaches;

  std::uint64_t m_capabilities;
  int m_driverInfoLevel;
  /// The last answer of GetDriverInfo; shared with the process's memo of answers, never changed.
  std::shared_ptr<std::vector<BYTE> const> m_driverInfo;
};

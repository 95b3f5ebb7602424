// PrintDriver: the capability word and its process-wide cache by driver name, the driver
// information of GetPrinterDriverW, and the driver-private printer data values.
#include "PrintDriver.h"

#include <cstring>
#include <map>
#include <utility>

#include "DriverInfoMemo.h"
#include "ExceptionClasses.h"
#include "OperatingSystem.h"
#include "PrintDriverSupport.h"
#include "Printer.h"
#include "TalmoThrow.h"
#include "TextResourceLoader.h"
#include "ThreadSafeGenericCache.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/system.h"

bool DriverNameLess::operator()(CXString const& a, CXString const& b) const { return a.Compare(b) < 0; }

// The lock first: the cache holds it by pointer.
CriticalResource PrintDriver::m_StaticLibCriticalResource(u"PrinterDriverCapabilityCache");
PrintDriver::CapabilityCache PrintDriver::m_CapabilityCaches(u"PrinterDriverCapabilityCache",
                                                             &PrintDriver::m_StaticLibCriticalResource);

namespace {

using printdriversupport::Lower;
using printdriversupport::NamedPrinter;
using printdriversupport::TextOf;
using printdriversupport::ThrowDriverFailure;

constexpr WCHAR kPrinterDriverData[] = u"PrinterDriverData";

constexpr std::uint64_t kColorGroup = 0x1800;
constexpr std::uint64_t kInboxGroup = 0x6000;
constexpr std::uint64_t kPrintProcessorGroup = 0x18000;
constexpr std::uint64_t kLiberaGroup = 0x60000;
constexpr std::uint64_t kLanguageKnown = 1ull << 47;
constexpr int kLanguageShift = 48;

constexpr std::uint64_t kUnidrv = 0x1;
constexpr std::uint64_t kPscript = 0x202;
constexpr std::uint64_t kXpsConverter = 0x400;
constexpr std::uint64_t kXpsWithPscriptUi = 0x4;
constexpr std::uint64_t kXpsWithUnidrvUi = 0x8;
constexpr std::uint64_t kUnidrvNewer = 0x10;
constexpr std::uint64_t kBaseDriverNewest = 0x20;
constexpr std::uint64_t kColor = 0x800;
constexpr std::uint64_t kMonochrome = 0x1000;

// Build.revision bounds of base-driver file versions 0.3.build.revision.
constexpr DWORD kUnidrvNewerFrom = (1296u << 16) | 4u;
constexpr DWORD kNewestAbove = (5251u << 16) | 0xFFFFu;

bool IsValidHandle(HANDLE printer) { return printer != nullptr && printer != INVALID_HANDLE_VALUE; }

// The text of `count` UTF-16 units up to the first zero unit.
CXString TextOfUnits(WCHAR const* units, std::size_t count) {
  std::size_t length = 0;
  while (length < count && units[length] != 0) ++length;
  return CXString(units, static_cast<int>(length));
}

}  // namespace

PrintDriver::PrintDriver() : m_capabilities(0), m_driverInfoLevel(-1) {}

PrintDriver::~PrintDriver() = default;

// ---- Capabilities ---------------------------------------------------------------------------

std::uint64_t PrintDriver::GetCapabilities(HANDLE printer) {
  GetDriverCapability(printer, kBaseDriverGroup);
  GetDriverCapability(printer, kPdlGroup);
  GetDriverCapability(printer, kColorGroup);
  GetDriverCapability(printer, kInboxGroup);
  return m_capabilities;
}

std::uint64_t PrintDriver::GetCapabilities(CXString const& printerName) {
  NamedPrinter named(printerName, u"PrintDriver::GetCapabilities", __LINE__);
  return GetCapabilities(named.Handle());
}

std::uint64_t PrintDriver::GetDriverCapability(HANDLE printer, std::uint64_t mask) {
  if (!IsValidHandle(printer)) ThrowDriverFailure(u"PrintDriver::GetDriverCapability", __LINE__);
  if (m_capabilities & mask) return m_capabilities & mask;

  CXString driverName = GetDriverName(printer);
  std::uint64_t cached = 0;
  if (m_CapabilityCaches.Lookup(driverName, cached)) {
    m_capabilities = cached;
    if (m_capabilities & mask) return m_capabilities & mask;
  }

  std::uint64_t result = DetermineGroup(printer, mask);

  if (driverName.IsEmpty()) driverName = GetDriverName(printer);
  // A driver whose name cannot be read shares no entry with other such drivers: words stored
  // under the empty name would answer for every printer whose driver information fails.
  if (!driverName.IsEmpty()) m_CapabilityCaches.Add(driverName, m_capabilities);
  return result;
}

std::uint64_t PrintDriver::GetDriverCapability(CXString const& printerName, std::uint64_t mask) {
  NamedPrinter named(printerName, u"PrintDriver::GetDriverCapability", __LINE__);
  return GetDriverCapability(named.Handle(), mask);
}

std::uint64_t PrintDriver::DetermineGroup(HANDLE printer, std::uint64_t mask) {
  switch (mask) {
    case kBaseDriverGroup: return GetBaseDriverTypeFromDriverInfo2(printer) & kBaseDriverGroup;
    case kPdlGroup: return GetPDLTypeFromHandle(printer) & kPdlGroup;
    case kColorGroup: return GetColorModeFromHandle(printer) & kColorGroup;
    case kInboxGroup: return GetInboxModeFromHandle(printer) & kInboxGroup;
    case kLiberaGroup: return GetLiberaModeFromHandle(printer) & kLiberaGroup;
    default: return 0;
  }
}

std::uint64_t PrintDriver::GetBaseDriverTypeFromDriverInfo2(HANDLE printer) {
  DWORD type = 0;
  ByteBuffer fixed;
  if (ReadDeviceFeatureValue(printer, kPrinterDriverData, u"xBaseDriverCaps", type, fixed) && !fixed.empty()) {
    std::uint64_t word = 0;
    std::memcpy(&word, fixed.data(), fixed.size() < sizeof word ? fixed.size() : sizeof word);
    if (word != 0) {
      m_capabilities |= word;
      return word;
    }
  }

  DRIVER_INFO_2W const* info = nullptr;
  try {
    info = reinterpret_cast<DRIVER_INFO_2W const*>(GetDriverInfo(printer, 2));
  } catch (ExceptionPrintDriverFailure const&) {
    return 0;
  }
  CXString driverPath = Lower(TextOf(info->pDriverPath));
  CXString configFile = Lower(TextOf(info->pConfigFile));

  // The file version as 0.3.build.revision: the build and revision, or nothing.
  auto buildRevision = [&](DWORD& value) {
    ULONGLONG version = 0;
    try {
      OperatingSystem os;
      if (!os.GetFileVersion(driverPath, version)) return false;
    } catch (ExceptionOperatingSystemFailure const&) {
      ThrowDriverFailure(u"PrintDriver::GetBaseDriverTypeFromDriverInfo2", __LINE__);
    }
    if ((version >> 32) != 0x00000003u) return false;
    value = static_cast<DWORD>(version & 0xFFFFFFFFu);
    return true;
  };

  std::uint64_t value = 0;
  DWORD build = 0;
  if (driverPath.Find(u"unidrv.dll") >= 0) {
    value = kUnidrv;
    if (buildRevision(build)) {
      if (build >= kUnidrvNewerFrom) value |= kUnidrvNewer;
      if (build > kNewestAbove) value |= kBaseDriverNewest;
    }
  } else if (driverPath.Find(u"pscript5.dll") >= 0) {
    value = kPscript;
    if (buildRevision(build) && build > kNewestAbove) value |= kBaseDriverNewest;
  } else if (driverPath.Find(u"mxdwdrv.dll") >= 0) {
    value = kXpsConverter;
    if (configFile.Find(u"ps5ui.dll") >= 0)
      value |= kXpsWithPscriptUi | kBaseDriverNewest;
    else if (configFile.Find(u"unidrvui.dll") >= 0)
      value |= kXpsWithUnidrvUi | kBaseDriverNewest;
    else
      ThrowDriverFailure(u"PrintDriver::GetBaseDriverTypeFromDriverInfo2", __LINE__);
  }
  m_capabilities |= value;
  return value;
}

std::uint64_t PrintDriver::GetPDLTypeFromHandle(HANDLE printer) {
  struct Language {
    WCHAR const* text;
    std::uint64_t bit;
  };
  static constexpr Language kLanguages[] = {
      {u"postscript", kPdlPostScript}, {u"hpgl2", kPdlHpgl2}, {u"pclxl", kPdlPclXl}, {u"xraster", kPdlXRaster},
      {u"xps", kPdlXps},
  };
  CXString pdl;
  try {
    pdl = GetDeviceFeatureValueString(printer, u"xPDL");
    if (pdl.IsEmpty()) {
      std::vector<CXString> languages = GetDeviceFeatureValueStringsEx(printer, u"DsDriver", u"printLanguage");
      if (!languages.empty()) pdl = languages.front();
    }
  } catch (ExceptionPrintDriverFailure const&) {
    return 0;
  } catch (ExceptionPrinterFailure const&) {
    return 0;
  }
  pdl.MakeLower();
  std::uint64_t value = 0;
  for (Language const& language : kLanguages) {
    if (pdl.Find(language.text) >= 0) {
      value = language.bit;
      break;
    }
  }
  m_capabilities |= value;
  return value;
}

std::uint64_t PrintDriver::GetColorModeFromHandle(HANDLE printer) {
  std::uint64_t value = 0;
  try {
    CXString color = Lower(GetDeviceFeatureValueString(printer, u"xColor"));
    if (color.Find(u"color") >= 0)
      value = kColor;
    else if (color.Find(u"monochrome") >= 0)
      value = kMonochrome;
  } catch (ExceptionPrintDriverFailure const&) {
    value = kMonochrome;
  }
  m_capabilities |= value;
  return value;
}

std::uint64_t PrintDriver::YesNoGroup(HANDLE printer, LPCWSTR valueName, std::uint64_t yes, std::uint64_t no) {
  std::uint64_t value = no;
  try {
    if (Lower(GetDeviceFeatureValueString(printer, valueName)).Find(u"yes") >= 0) value = yes;
  } catch (ExceptionPrintDriverFailure const&) {
    value = no;
  }
  m_capabilities |= value;
  return value;
}

std::uint64_t PrintDriver::GetInboxModeFromHandle(HANDLE printer) {
  return YesNoGroup(printer, u"xInbox", 0x4000, 0x2000);
}

std::uint64_t PrintDriver::GetLiberaModeFromHandle(HANDLE printer) {
  return YesNoGroup(printer, u"xLibera", 0x40000, 0x20000);
}

std::uint64_t PrintDriver::GetPrintProcessorInstalledFromHandle(HANDLE printer) {
  if (m_capabilities & kPrintProcessorGroup) return m_capabilities & kPrintProcessorGroup;
  return YesNoGroup(printer, u"xPrintProc", 0x10000, 0x8000);
}

std::uint64_t PrintDriver::GetPrintProcessorInstalledFromName(CXString const& printerName) {
  if (m_capabilities & kPrintProcessorGroup) return m_capabilities & kPrintProcessorGroup;
  std::uint64_t value = 0x8000;
  try {
    if (Lower(GetDeviceFeatureValueString(printerName, u"xPrintProc")).Find(u"yes") >= 0) value = 0x10000;
  } catch (ExceptionPrintDriverFailure const&) {
    value = 0x8000;
  }
  m_capabilities |= value;
  return value;
}

std::uint64_t PrintDriver::GetDriverLanguage(HANDLE printer) {
  if (m_capabilities & kLanguageKnown) return m_capabilities >> kLanguageShift;
  try {
    CXString library = TextResourceLoader::GenerateTextDllFilePath(printer);
    OperatingSystem os;
    std::uint64_t language = os.GetFileLanguage(library) & 0xFFFFu;
    m_capabilities |= (language << kLanguageShift) | kLanguageKnown;
    return language;
  } catch (ExceptionOperatingSystemFailure const&) {
    return 0;
  }
}

std::uint64_t PrintDriver::GetDriverLanguage(CXString const& printerName) {
  NamedPrinter named(printerName, u"PrintDriver::GetDriverLanguage", __LINE__);
  return GetDriverLanguage(named.Handle());
}

CXString PrintDriver::GetDriverLanguageString(HANDLE printer) {
  LANGID language = static_cast<LANGID>(GetDriverLanguage(printer));
  WCHAR name[128] = {};
  if (language == 0 || GetLocaleInfoW(static_cast<LCID>(language), LOCALE_SENGLANGUAGE, name, 128) == 0)
    return CXString(u"Unknown");
  return CXString(name);
}

CXString PrintDriver::GetDriverLanguageString(CXString const& printerName) {
  NamedPrinter named(printerName, u"PrintDriver::GetDriverLanguageString", __LINE__);
  return GetDriverLanguageString(named.Handle());
}

bool PrintDriver::IsWcsSupported(HANDLE printer) {
  if (!OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0)) return false;
  if (!(GetDriverCapability(printer, kColorGroup) & kColor)) return false;
  GetDriverCapability(printer, kPdlGroup);
  try {
    for (CXString const& entry : DependentFileEntries(printer))
      if (Lower(entry).Find(u"tlmgmp01.dll", 1) >= 1) return true;
  } catch (ExceptionPrintDriverFailure const&) {
    return false;
  }
  return false;
}

bool PrintDriver::IsWcsSupported(CXString const& printerName) {
  NamedPrinter named(printerName, u"PrintDriver::IsWcsSupported", __LINE__);
  return IsWcsSupported(named.Handle());
}

// ---- Driver information ---------------------------------------------------------------------

BYTE* PrintDriver::GetDriverInfo(HANDLE printer, DWORD level) {
  constexpr WCHAR kFunction[] = u"PrintDriver::GetDriverInfo";
  if (!IsValidHandle(printer)) ThrowDriverFailure(kFunction, __LINE__);
  m_driverInfo.reset();
  m_driverInfoLevel = -1;

  // The same printer's answer, read before in this process while the registry stayed as it is.
  DriverInfoMemo::Ticket ticket;
  if (DriverInfoMemo::Answer kept = DriverInfoMemo::Find(printer, level, ticket)) {
    m_driverInfo = std::move(kept);
    m_driverInfoLevel = static_cast<int>(level);
    // As the first of the two calls below leaves it.
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return const_cast<BYTE*>(m_driverInfo->data());
  }

  DWORD needed = 0;
  if (!GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed) && needed == 0)
    ThrowDriverFailure(kFunction, __LINE__);
  auto read = std::make_shared<std::vector<BYTE>>(needed, 0);
  bool const whole = GetPrinterDriverW(printer, nullptr, level, read->data(), needed, &needed);
  if (!whole) {
    if (GetLastError() != ERROR_INVALID_DATA) ThrowDriverFailure(kFunction, __LINE__);
    // A record the spooler reports as damaged is used after the three known repairs, each made
    // only where the level has the field.
    BYTE* begin = read->data();
    BYTE* end = begin + read->size();
    auto inBuffer = [&](WCHAR* text) {
      return text && reinterpret_cast<BYTE*>(text) >= begin && reinterpret_cast<BYTE*>(text) < end;
    };
    auto unitsLeft = [&](WCHAR* text) { return static_cast<std::size_t>(end - reinterpret_cast<BYTE*>(text)) / 2; };
    WCHAR* name = nullptr;
    WCHAR* dependentFiles = nullptr;
    if (level == 1 && needed >= sizeof(DRIVER_INFO_1W)) {
      name = reinterpret_cast<DRIVER_INFO_1W*>(begin)->pName;
    } else if (level >= 2 && level != 5 && needed >= sizeof(DRIVER_INFO_2W)) {
      name = reinterpret_cast<DRIVER_INFO_2W*>(begin)->pName;
      if (level >= 3 && needed >= sizeof(DRIVER_INFO_3W)) dependentFiles = reinterpret_cast<DRIVER_INFO_3W*>(begin)->pDependentFiles;
      if (level == 6 && needed >= sizeof(DRIVER_INFO_6W)) reinterpret_cast<DRIVER_INFO_6W*>(begin)->pszProvider = nullptr;
    }
    if (inBuffer(name) && unitsLeft(name) >= 2) {
      if (name[0] != 0) {
        name[0] = u'?';
        if (name[1] != 0) name[1] = u'?';
      }
    }
    if (inBuffer(dependentFiles)) {
      std::size_t length = 0, room = unitsLeft(dependentFiles);
      while (length < room && dependentFiles[length] != 0) ++length;
      if (length > 0 && length < room) dependentFiles[length - 1] = 0;
    }
  }
  // Only a whole answer is kept: a damaged record is read (and repaired) again each time.
  if (whole) DriverInfoMemo::Keep(ticket, read);
  m_driverInfo = read;
  m_driverInfoLevel = static_cast<int>(level);
  return read->data();
}

CXString PrintDriver::GetDriverName(HANDLE printer) {
  try {
    auto const* info = reinterpret_cast<DRIVER_INFO_1W const*>(GetDriverInfo(printer, 1));
    return TextOf(info->pName);
  } catch (ExceptionPrintDriverFailure const&) {
    return CXString();
  }
}

CXString PrintDriver::GetDriverName(CXString const& printerName) {
  NamedPrinter named(printerName);
  return named.Handle() ? GetDriverName(named.Handle()) : CXString();
}

CXString PrintDriver::GetDriverPathFromHandle(HANDLE printer) {
  constexpr WCHAR kFunction[] = u"PrintDriver::GetDriverPathFromHandle";
  CXString path;
  try {
    path = TextOf(reinterpret_cast<DRIVER_INFO_3W const*>(GetDriverInfo(printer, 3))->pDriverPath);
  } catch (ExceptionPrinterFailure const&) {
    ThrowDriverFailure(kFunction, __LINE__);
  }
  int separator = path.ReverseFind(u'\\');
  if (separator < 0) ThrowDriverFailure(kFunction, __LINE__);
  return path.Left(separator);
}

CXString PrintDriver::GetDriverPathFromHandle(CXString const& printerName) {
  NamedPrinter named(printerName, u"PrintDriver::GetDriverPathFromHandle", __LINE__);
  return GetDriverPathFromHandle(named.Handle());
}

CXString PrintDriver::GetPrinterDriverDirectoryRoot() {
  WCHAR folder[MAX_PATH + 1] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder - sizeof(WCHAR),
                                  &needed))
    ThrowDriverFailure(u"PrintDriver::GetPrinterDriverDirectoryRoot", __LINE__);
  return CXString(folder) + u"\\3";
}

CXString PrintDriver::GetTalmoDriverDataFilePath() { return GetPrinterDriverDirectoryRoot() + u"\\Talmo"; }

CXString PrintDriver::GetTalmoDriverDataFilePathFromHandle(HANDLE) { return GetTalmoDriverDataFilePath(); }

CXString PrintDriver::GetDisplayableDriverVersion() { return CXString(u"5.173.11.0N 2010.06.07"); }

CXString PrintDriver::GetDisplayableDriverVersion(HANDLE printer) {
  if (!IsValidHandle(printer)) ThrowDriverFailure(u"PrintDriver::GetDisplayableDriverVersion", __LINE__);
  OperatingSystem os;
  return os.GetDisplayableFileVersion(GetDriverFiles(printer, 5, CXString()));
}

CXString PrintDriver::GetDisplayableDriverVersion(CXString const& printerName) {
  NamedPrinter named(printerName, u"PrintDriver::GetDisplayableDriverVersion", __LINE__);
  return GetDisplayableDriverVersion(named.Handle());
}

// ---- Device feature values ------------------------------------------------------------------

bool PrintDriver::ReadDeviceFeatureValue(HANDLE printer, LPCWSTR key, LPCWSTR valueName, DWORD& type,
                                         ByteBuffer& bytes) {
  try {
    Printer borrowed(printer);
    BYTE* data = borrowed.GetPrinterDataExW(printer, key, valueName);
    if (!data) return false;
    type = borrowed.GetPrinterDataType();
    bytes.setWithLpbyte(data, borrowed.GetPrinterDataSize());
    return true;
  } catch (ExceptionPrinterFailure const&) {
    ThrowDriverFailure(u"PrintDriver::ReadDeviceFeatureValue", __LINE__);
  }
}

CXString PrintDriver::GetDeviceFeatureValueStringEx(HANDLE printer, LPCWSTR key, LPCWSTR valueName) {
  DWORD type = REG_NONE;
  ByteBuffer bytes;
  if (!ReadDeviceFeatureValue(printer, key, valueName, type, bytes) || type != REG_SZ) return CXString();
  return TextOfUnits(reinterpret_cast<WCHAR const*>(bytes.data()), bytes.size() / sizeof(WCHAR));
}

CXString PrintDriver::GetDeviceFeatureValueStringEx(CXString const& printerName, LPCWSTR key, LPCWSTR valueName) {
  NamedPrinter named(printerName, u"PrintDriver::GetDeviceFeatureValueStringEx", __LINE__);
  return GetDeviceFeatureValueStringEx(named.Handle(), key, valueName);
}

CXString PrintDriver::GetDeviceFeatureValueString(HANDLE printer, LPCWSTR valueName) {
  return GetDeviceFeatureValueStringEx(printer, kPrinterDriverData, valueName);
}

CXString PrintDriver::GetDeviceFeatureValueString(CXString const& printerName, LPCWSTR valueName) {
  NamedPrinter named(printerName);
  return named.Handle() ? GetDeviceFeatureValueString(named.Handle(), valueName) : CXString();
}

std::vector<CXString> PrintDriver::GetDeviceFeatureValueStringsEx(HANDLE printer, LPCWSTR key, LPCWSTR valueName) {
  std::vector<CXString> strings;
  DWORD type = REG_NONE;
  ByteBuffer bytes;
  if (!ReadDeviceFeatureValue(printer, key, valueName, type, bytes) || type != REG_MULTI_SZ) return strings;
  auto const* units = reinterpret_cast<WCHAR const*>(bytes.data());
  std::size_t count = bytes.size() / sizeof(WCHAR);
  for (std::size_t start = 0; start < count;) {
    std::size_t end = start;
    while (end < count && units[end] != 0) ++end;
    if (end > start) strings.emplace_back(units + start, static_cast<int>(end - start));
    start = end + 1;
  }
  return strings;
}

std::vector<CXString> PrintDriver::GetDeviceFeatureValueStringsEx(CXString const& printerName, LPCWSTR key,
                                                                  LPCWSTR valueName) {
  NamedPrinter named(printerName, u"PrintDriver::GetDeviceFeatureValueStringsEx", __LINE__);
  return GetDeviceFeatureValueStringsEx(named.Handle(), key, valueName);
}

std::vector<CXString> PrintDriver::GetDeviceFeatureValueStrings(HANDLE printer, LPCWSTR valueName) {
  return GetDeviceFeatureValueStringsEx(printer, kPrinterDriverData, valueName);
}

std::vector<CXString> PrintDriver::GetDeviceFeatureValueStrings(CXString const& printerName, LPCWSTR valueName) {
  return GetDeviceFeatureValueStringsEx(printerName, kPrinterDriverData, valueName);
}

DWORD PrintDriver::GetDeviceFeatureValueDWORDEx(HANDLE printer, LPCWSTR key, LPCWSTR valueName) {
  DWORD type = REG_NONE;
  ByteBuffer bytes;
  if (!ReadDeviceFeatureValue(printer, key, valueName, type, bytes) || type != REG_DWORD || bytes.size() < 4)
    return 0;
  DWORD value = 0;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

DWORD PrintDriver::GetDeviceFeatureValueDWORDEx(CXString const& printerName, LPCWSTR key, LPCWSTR valueName) {
  NamedPrinter named(printerName, u"PrintDriver::GetDeviceFeatureValueDWORDEx", __LINE__);
  return GetDeviceFeatureValueDWORDEx(named.Handle(), key, valueName);
}

DWORD PrintDriver::GetDeviceFeatureValueDWORD(HANDLE printer, LPCWSTR valueName) {
  return GetDeviceFeatureValueDWORDEx(printer, kPrinterDriverData, valueName);
}

DWORD PrintDriver::GetDeviceFeatureValueDWORD(CXString const& printerName, LPCWSTR valueName) {
  return GetDeviceFeatureValueDWORDEx(printerName, kPrinterDriverData, valueName);
}

bool PrintDriver::GetDeviceFeatureValueBOOLEx(HANDLE printer, LPCWSTR key, LPCWSTR valueName) {
  return GetDeviceFeatureValueDWORDEx(printer, key, valueName) != 0;
}

bool PrintDriver::GetDeviceFeatureValueBOOLEx(CXString const& printerName, LPCWSTR key, LPCWSTR valueName) {
  return GetDeviceFeatureValueDWORDEx(printerName, key, valueName) != 0;
}

bool PrintDriver::GetDeviceFeatureValueBOOL(HANDLE printer, LPCWSTR valueName) {
  return GetDeviceFeatureValueBOOLEx(printer, kPrinterDriverData, valueName);
}

bool PrintDriver::GetDeviceFeatureValueBOOL(CXString const& printerName, LPCWSTR valueName) {
  return GetDeviceFeatureValueBOOLEx(printerName, kPrinterDriverData, valueName);
}

std::vector<CXString> PrintDriver::DependentFileEntries(HANDLE printer) {
  std::vector<CXString> entries;
  auto const* info = reinterpret_cast<DRIVER_INFO_3W const*>(GetDriverInfo(printer, 3));
  WCHAR const* entry = info->pDependentFiles;
  if (!entry) return entries;
  BYTE const* const begin = m_driverInfo->data();
  BYTE const* end = begin + m_driverInfo->size();
  // The list lies in the buffer: every entry is read within it, so a list without its final
  // terminator ends at the buffer's end.
  auto unitsLeft = [&](WCHAR const* at) {
    BYTE const* p = reinterpret_cast<BYTE const*>(at);
    return p >= begin && p < end ? static_cast<std::size_t>(end - p) / 2 : 0;
  };
  while (std::size_t room = unitsLeft(entry)) {
    std::size_t length = 0;
    while (length < room && entry[length] != 0) ++length;
    if (length == 0) break;
    entries.emplace_back(entry, static_cast<int>(length));
    entry += length + 1;
  }
  return entries;
}

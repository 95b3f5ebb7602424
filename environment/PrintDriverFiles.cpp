// PrintDriver: the package's files by file type, the dependent-file list, the product cabinet,
// the language-data folder and the installation state kept per printer.
#include "PrintDriver.h"

#include <exception>
#include <new>

#include "ExceptionClasses.h"
#include "OperatingSystem.h"
#include "PrintDriverSupport.h"
#include "Printer.h"
#include "RevertToPrinterSelfWrapper.h"
#include "TalmoException.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

using printdriversupport::Lower;
using printdriversupport::NamedPrinter;
using printdriversupport::TextOf;
using printdriversupport::ThrowDriverFailure;

constexpr WCHAR kPrefix[] = u"tlm";
constexpr WCHAR kSuffix[] = u"Kq";
constexpr WCHAR kInstallStateValue[] = u"xInstallCompleted";
// The Java IPP client's class path and main class.
constexpr WCHAR kIppClientClassPath[] =
    u".;tlmippstk.jar;tlmippask.jar;tlmippops.jar;tlmippdat.jar;tlmipputl.jar com.talmo.ipp.StockLibraryClient";

// The file names of the types that name one file in the driver folder.
struct FolderFile {
  int type;
  WCHAR const* name;
};

constexpr FolderFile kFolderFiles[] = {
    {1, u"tlmrendKq.dll"},  {2, u"tlmrpsKq.dll"},   {3, u"tlmrendKq.dll"},   {4, u"tlmrrasKq.dll"},
    {5, u"tlmplug.dll"},    {6, u"tlmmodel.dll"},   {7, u"tlmuiKq.dll"},     {9, u"tlmflow.dll"},
    {10, u"tlmwfwuKq.dll"}, {11, u"tlmwmrkKq.dll"}, {12, u"tlmnetlink.dll"}, {13, u"tlmbidiKq.dll"},
    {14, u"tlmxspl01.exe"}, {15, u"tlmjobtKq.exe"}, {16, u"tlmpp5.dll"},     {17, u"tlmprint5.dll"},
    {18, u"tlmfsu02.exe"},  {19, u"tlmfaxbook.exe"}, {20, u"tlmfpd02.dll"},  {21, u"tlmfsu01.exe"},
    {22, u"tlmfpb01.exe"},
};

// The workflow libraries, in the order each dependent file is tested against them.
constexpr WCHAR const* kWorkflowLibraries[] = {u"tlmflow.dll", u"tlmwfwukq.dll", u"tlmwfuvkq.dll"};

// The text-resource cabinets chosen by "xResDll".
struct TextCabinet {
  WCHAR const* setting;
  WCHAR const* file;
};
constexpr TextCabinet kTextCabinets[] = {{u"VS", u"tlmftxtKq.cab"}, {u"D", u"tlmdtxtKq.cab"}, {u"Tq", u"tlmtxtKq.cab"}};

// The installation states with their stored texts, and the texts read back, in testing order.
struct StateText {
  WORD state;
  WCHAR const* text;
};
constexpr StateText kStoredStates[] = {
    {2, u"Phase1Started"}, {4, u"Phase1Done"}, {8, u"Phase2ADone"}, {16, u"Phase2BDone"}, {32, u"yes"},
};
constexpr StateText kReadStates[] = {
    {1, u"no"},           {2, u"phase1started"}, {4, u"phase1done"}, {8, u"phase2adone"},
    {16, u"phase2bdone"}, {32, u"phase2cdone"},  {32, u"yes"},
};

// A folder search, closed when it goes out of scope.
struct SearchHandle {
  explicit SearchHandle(HANDLE h) : handle(h) {}
  ~SearchHandle() {
    if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
  }
  SearchHandle(SearchHandle const&) = delete;
  SearchHandle& operator=(SearchHandle const&) = delete;
  HANDLE handle;
};

bool FolderExists(CXString const& path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

CXString PrintDriver::GetDriverFiles(HANDLE printer, FileType type, CXString const& productId) {
  try {
    CXString folder = GetDriverPathFromHandle(printer);
    auto inFolder = [&](WCHAR const* name) {
      return TalmoUtilities::SafeFormatString(u"%s\\%s", static_cast<LPCWSTR>(folder), name);
    };
    auto product = [&]() { return productId.IsEmpty() ? GetProductUniqueIdUsedInTheDriverFilenames(printer) : productId; };

    for (FolderFile const& file : kFolderFiles)
      if (file.type == type) return inFolder(file.name);

    switch (type) {
      case 0:
        return TextOf(reinterpret_cast<DRIVER_INFO_3W const*>(GetDriverInfo(printer, 3))->pDataFile);
      case 8:
        for (CXString const& entry : DependentFileEntries(printer)) {
          CXString lower = Lower(entry);
          for (WCHAR const* library : kWorkflowLibraries)
            if (lower.Find(library) >= 0) return lower;
        }
        return CXString();
      case 23:
      case 24:
        for (CXString const& entry : DependentFileEntries(printer)) {
          CXString lower = Lower(entry);
          if (lower.Find(type == 23 ? u".ini" : u".cfg") >= 0) return lower;
        }
        return CXString();
      case 25: {
        CXString data = Lower(GetDriverFiles(printer, 0, productId));
        if (data.Find(u".gpd") >= 0)
          data.Replace(u".gpd", u".bud");
        else if (data.Find(u".ppd") >= 0)
          data.Replace(u".ppd", u".bpd");
        else if (data.Find(u".p3p") >= 0)
          data.Replace(u".p3p", u".bpd");
        return data;
      }
      case 26:
        return TalmoUtilities::SafeFormatString(u"%s\\%s_%s.dll", static_cast<LPCWSTR>(folder), kPrefix,
                                                static_cast<LPCWSTR>(product()));
      case 27:
        return TalmoUtilities::SafeFormatString(u"%s\\%s%s%s.cab", static_cast<LPCWSTR>(folder), kPrefix,
                                                static_cast<LPCWSTR>(product()), kSuffix);
      case 28: {
        CXString setting = GetDeviceFeatureValueString(printer, u"xResDll");
        for (TextCabinet const& cabinet : kTextCabinets)
          if (setting.CompareNoCase(cabinet.setting) == 0) return inFolder(cabinet.file);
        return CXString();
      }
      case 29:
      case 30:
        return TalmoUtilities::SafeFormatString(u"%s\\%s%s%s.cab", static_cast<LPCWSTR>(folder), kPrefix,
                                                type == 29 ? u"DTD" : u"JAR", kSuffix);
      case 31:
        return CXString(kIppClientClassPath);
      case 32:
        return TextOf(reinterpret_cast<DRIVER_INFO_2W const*>(GetDriverInfo(printer, 2))->pConfigFile);
      default:
        return CXString();
    }
  } catch (ExceptionPrinterFailure const&) {
    ThrowDriverFailure(u"PrintDriver::GetDriverFiles", __LINE__);
  }
}

CXString PrintDriver::GetDriverFiles(CXString const& printerName, FileType type, CXString const& productId) {
  NamedPrinter named(printerName, u"PrintDriver::GetDriverFiles", __LINE__);
  return GetDriverFiles(named.Handle(), type, productId);
}

std::vector<CXString> PrintDriver::GetDriverDependentFiles(HANDLE printer) {
  std::vector<CXString> names;
  for (CXString const& entry : DependentFileEntries(printer))
    names.push_back(Lower(TalmoUtilities::getFileNameFromFullPath(entry)));
  return names;
}

std::vector<CXString> PrintDriver::GetDriverDependentFiles(CXString const& printerName) {
  NamedPrinter named(printerName, u"PrintDriver::GetDriverDependentFiles", __LINE__);
  return GetDriverDependentFiles(named.Handle());
}

CXString PrintDriver::GetProductUniqueIdUsedInTheDriverFilenames(HANDLE printer) {
  CXString dataFile = TextOf(reinterpret_cast<DRIVER_INFO_3W const*>(GetDriverInfo(printer, 3))->pDataFile);
  CXString name = TalmoUtilities::getFileNameFromFullPath(dataFile);
  int dot = name.Find(u'.');
  if (dot < 0) return CXString();
  return name.Mid(1, dot - 4);
}

bool PrintDriver::GetProductDataCabFileNameAndFileTime(HANDLE printer, CXString& name, FILETIME* time) {
  if (!printer || !time) return false;
  *time = FILETIME{};
  CXString path = GetDriverFiles(printer, 27, CXString());
  bool read = OperatingSystem::GetFileModifiedTime(path, time);
  name = TalmoUtilities::getFileNameFromFullPath(path);
  if (!read) return false;
  // Callers take a zero low part for "no time".
  if (time->dwHighDateTime != 0 && time->dwLowDateTime == 0) time->dwLowDateTime = 1;
  return true;
}

bool PrintDriver::HasProductCabBeenExtracted(HANDLE printer) {
  try {
    // The product data folder with version: "<driver data>\Product Data\tlm<id>Kq\V5.0".
    Printer borrowed(printer);
    CXString productId = borrowed.GetPrinterProductUniqueIdFromIniFile();
    if (productId.IsEmpty()) return false;
    CXString folder = TalmoUtilities::SafeFormatString(u"%s\\%s\\%s%s%s\\%s",
                                                       static_cast<LPCWSTR>(GetTalmoDriverDataFilePathFromHandle(printer)),
                                                       u"Product Data", kPrefix, static_cast<LPCWSTR>(productId),
                                                       kSuffix, u"V5.0");
    return FolderExists(folder);
  } catch (std::exception const& failure) {
    TalmoException::DisplayExceptionMessage(false, false, &failure, CXString(u"" __FILE__), __LINE__,
                                            CXString(u"PrintDriver::HasProductCabBeenExtracted"),
                                            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                            CXString(), CXString());
  } catch (...) {
    TalmoException::DisplayExceptionMessage(false, false, nullptr, CXString(u"" __FILE__), __LINE__,
                                            CXString(u"PrintDriver::HasProductCabBeenExtracted"),
                                            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                            CXString(), CXString());
  }
  return false;
}

int PrintDriver::SetInstallationState(HANDLE printer, WORD state) {
  CXString text(u"No");
  for (StateText const& stored : kStoredStates)
    if (stored.state == state) text = stored.text;

  Printer borrowed(printer);
  CXString printerName;
  borrowed.GetPrinterName(printer, printerName);
  CXString key = TalmoUtilities::ConvertPrinterNameToRegistryKey(printerName, printer);
  if (borrowed.IsRemotePrinterConnection(printer)) {
    // A connection's printer data belong to the server: the state goes to the machine-wide part
    // of the driver's registry, below the printer's key.
    User machine(CXString(u"PrinterDriver"));
    return machine.StoreDataStringInHklmRegistry(key, kInstallStateValue, false, text, false) ? 1 : 0;
  }
  try {
    RevertToPrinterSelfWrapper spoolerSelf;
    spoolerSelf.RemoveImpersonationTokenOnlyIfInSpooler();
    bool stored = borrowed.SetPrinterDataExW(printer, u"PrinterDriverData", kInstallStateValue, REG_SZ,
                                             reinterpret_cast<BYTE const*>(static_cast<LPCWSTR>(text)),
                                             static_cast<DWORD>((text.GetLength() + 1) * sizeof(WCHAR)));
    if (spoolerSelf.IsReverted()) spoolerSelf.RestoreImpersonationToken();
    return stored ? 1 : 0;
  } catch (ExceptionPrinterFailure const&) {
    ThrowDriverFailure(u"PrintDriver::SetInstallationState", __LINE__);
  }
}

WORD PrintDriver::GetInstallationStateFromHandle(HANDLE printer) {
  CXString text;
  try {
    Printer borrowed(printer);
    if (borrowed.IsRemotePrinterConnection(printer))
      text = HasProductCabBeenExtracted(printer) ? CXString(u"yes") : CXString();
    else
      text = GetDeviceFeatureValueString(printer, kInstallStateValue);
  } catch (ExceptionPrinterFailure const&) {
    return 1;
  } catch (ExceptionPrintDriverFailure const&) {
    return 1;
  }
  text.MakeLower();
  for (StateText const& read : kReadStates)
    if (text.Find(read.text) >= 0) return read.state;
  return 1;
}

CXString PrintDriver::GetLanguageDataFolder(HANDLE printer) {
  return TalmoUtilities::SafeFormatString(u"%s\\%s\\%s",
                                          static_cast<LPCWSTR>(GetTalmoDriverDataFilePathFromHandle(printer)),
                                          u"Language Data", u"V5.0");
}

void PrintDriver::ListLanguageFolders(CXString const& folder, std::vector<CXString>& list) {
  CXString pattern = TalmoUtilities::SafeFormatString(u"%s\\*.*", static_cast<LPCWSTR>(folder));
  WIN32_FIND_DATAW found{};
  SearchHandle search(FindFirstFileW(pattern, &found));
  if (search.handle == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    CXString name = found.cFileName;
    if (name.Compare(u".") == 0 || name.Compare(u"..") == 0) continue;
    if (name.Compare(u"en-us") == 0)
      list.insert(list.begin(), name);
    else
      list.push_back(name);
  } while (FindNextFileW(search.handle, &found));
}

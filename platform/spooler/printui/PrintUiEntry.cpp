// printui: PrintUIEntryW, the printer user interface's command-line entry, for the operations the
// driver uses: add a printer (/if), add a driver from an INF (/ia), delete a printer (/dl) or a
// driver (/dd), print a test page (/k) and make a printer the default (/y).
#include <cstring>
#include <string>
#include <vector>

#include "printui/InfDriver.h"
#include "printui/PrintUiCommandLine.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::printui {
namespace {

// A printer handle closed at the end of its scope.
class PrinterHandle {
 public:
  PrinterHandle(const std::u16string& name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &handle_, &defaults)) handle_ = nullptr;
  }
  ~PrinterHandle() {
    if (handle_) ClosePrinter(handle_);
  }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

DWORD LastErrorOr(DWORD fallback) {
  DWORD error = GetLastError();
  return error ? error : fallback;
}

DWORD AddPrinter(const PrintUiCommand& c) {
  std::u16string name = c.Value(u"/b"), port = c.Value(u"/r"), driver = c.Value(u"/m");
  if (name.empty() || port.empty() || driver.empty()) return ERROR_INVALID_PARAMETER;
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  std::u16string processor = u"winprint", datatype = u"RAW";
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST;
  info.Priority = 1;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!printer) return LastErrorOr(ERROR_INVALID_PRINTER_NAME);
  ClosePrinter(printer);
  return ERROR_SUCCESS;
}

DWORD AddDriver(const PrintUiCommand& c) {
  std::u16string model = c.Value(u"/m"), infPath = c.Value(u"/f");
  const std::u16string environment = c.Value(u"/h");
  if (model.empty() || infPath.empty()) return ERROR_INVALID_PARAMETER;
  if (!environment.empty() && !EqualsNoCase(environment, u"x64") && !EqualsNoCase(environment, u"Windows x64"))
    return ERROR_INVALID_ENVIRONMENT;
  std::filesystem::path inf;
  DWORD error = ERROR_SUCCESS;
  if (!MapPathChecked(infPath, inf, error)) return error;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(inf, ec)) return ERROR_FILE_NOT_FOUND;
  auto driver = ReadInfDriver(inf, model);
  if (!driver) return ERROR_UNKNOWN_PRINTER_DRIVER;
  const std::u16string folder = UnmapPath(inf.parent_path()) + u"\\";
  std::u16string driverFile = folder + driver->driverFile, dataFile = folder + driver->dataFile,
                 configFile = folder + driver->configFile,
                 helpFile = driver->helpFile.empty() ? u"" : folder + driver->helpFile;
  std::u16string dependent;
  for (const auto& file : driver->dependentFiles) {
    dependent += folder + file;
    dependent.push_back(u'\0');
  }
  dependent.push_back(u'\0');
  std::u16string environmentName = u"Windows x64";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = model.data();
  info.pEnvironment = environmentName.data();
  info.pDriverPath = driverFile.data();
  info.pDataFile = dataFile.data();
  info.pConfigFile = configFile.data();
  info.pHelpFile = helpFile.empty() ? nullptr : helpFile.data();
  info.pDependentFiles = dependent.data();
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES))
    return LastErrorOr(ERROR_CANNOT_MAKE);
  return ERROR_SUCCESS;
}

DWORD DeletePrinterByName(const PrintUiCommand& c) {
  std::u16string name = c.Value(u"/n");
  if (name.empty()) return ERROR_INVALID_PARAMETER;
  PrinterHandle printer(name, PRINTER_ALL_ACCESS);
  if (!printer.Get()) return LastErrorOr(ERROR_INVALID_PRINTER_NAME);
  return DeletePrinter(printer.Get()) ? ERROR_SUCCESS : LastErrorOr(ERROR_ACCESS_DENIED);
}

DWORD DeleteDriver(const PrintUiCommand& c) {
  std::u16string model = c.Value(u"/m");
  if (model.empty()) return ERROR_INVALID_PARAMETER;
  return DeletePrinterDriverW(nullptr, nullptr, model.data()) ? ERROR_SUCCESS : LastErrorOr(ERROR_UNKNOWN_PRINTER_DRIVER);
}

// The test page: a short text job on the printer.
DWORD PrintTestPage(const PrintUiCommand& c) {
  std::u16string name = c.Value(u"/n");
  if (name.empty()) return ERROR_INVALID_PARAMETER;
  PrinterHandle printer(name, PRINTER_ACCESS_USE);
  if (!printer.Get()) return LastErrorOr(ERROR_INVALID_PRINTER_NAME);
  std::u16string document = u"Test Page", datatype = u"RAW";
  DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
  if (StartDocPrinterW(printer.Get(), 1, reinterpret_cast<LPBYTE>(&doc)) == 0) return LastErrorOr(ERROR_CANNOT_MAKE);
  std::string text = "Printer test page\r\nPrinter: " + Utf16ToUtf8(name) + "\r\n\f";
  DWORD written = 0;
  bool ok = StartPagePrinter(printer.Get()) &&
            WritePrinter(printer.Get(), text.data(), static_cast<DWORD>(text.size()), &written) &&
            EndPagePrinter(printer.Get());
  if (!ok) {
    DWORD error = LastErrorOr(ERROR_WRITE_FAULT);
    AbortPrinter(printer.Get());
    return error;
  }
  return EndDocPrinter(printer.Get()) ? ERROR_SUCCESS : LastErrorOr(ERROR_WRITE_FAULT);
}

DWORD SetDefault(const PrintUiCommand& c) {
  std::u16string name = c.Value(u"/n");
  if (name.empty()) return ERROR_INVALID_PARAMETER;
  return SetDefaultPrinterW(name.c_str()) ? ERROR_SUCCESS : LastErrorOr(ERROR_INVALID_PRINTER_NAME);
}

DWORD Run(LPCWSTR commandLine) {
  DWORD error = ERROR_SUCCESS;
  auto command = ParsePrintUiCommandLine(commandLine, error);
  if (!command) return error;
  struct Operation {
    const char16_t* flag;
    DWORD (*run)(const PrintUiCommand&);
  };
  static const Operation kOperations[] = {{u"/if", AddPrinter}, {u"/ia", AddDriver}, {u"/dl", DeletePrinterByName},
                                          {u"/dd", DeleteDriver}, {u"/k", PrintTestPage}, {u"/y", SetDefault}};
  const Operation* chosen = nullptr;
  for (const auto& operation : kOperations) {
    if (!command->Has(operation.flag)) continue;
    if (chosen) return ERROR_INVALID_PARAMETER;  // one operation a call
    chosen = &operation;
  }
  return chosen ? chosen->run(*command) : ERROR_INVALID_PARAMETER;
}

}  // namespace
}  // namespace tlm::platform::printui

/// Runs one printer-UI command line; answers 0 or the Windows error (also the last error).
extern "C" __attribute__((visibility("default"))) DWORD PrintUIEntryW(HWND, HINSTANCE, LPCWSTR pszCmdLine, int) {
  DWORD result = ERROR_NOT_ENOUGH_MEMORY;
  try {
    result = tlm::platform::printui::Run(pszCmdLine);
  } catch (...) {
  }
  SetLastError(result);
  return result;
}

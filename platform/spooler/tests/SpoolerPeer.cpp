// A second process of the spooler tests: sets up a printer with data and a job, writes a series
// of printer-data values (reporting each one committed), keeps rewriting a value of changing size,
// adds printers each on a TCP/IP port of its own (reporting each one added), installs a
// driver again and again, or spools a document of many pages and waits before its end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

LPWSTR W(std::u16string& text) { return text.data(); }

int Setup() {
  std::u16string driverName = u"Peer Driver", driver = u"unidrv.dll", data = u"peer.gpd", config = u"unidrvui.dll";
  DRIVER_INFO_2W info{3, W(driverName), nullptr, W(driver), W(data), W(config)};
  if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) return 2;
  std::u16string name = u"Shared", port = u"FILE:";
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = W(name);
  printer.pPortName = W(port);
  printer.pDriverName = W(driverName);
  HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  if (!handle) return 3;
  const char16_t hello[] = u"hello";
  if (SetPrinterDataExW(handle, u"PrinterDriverData", u"fromPeer", REG_SZ,
                        reinterpret_cast<BYTE*>(const_cast<char16_t*>(hello)), sizeof hello) != ERROR_SUCCESS)
    return 4;
  std::u16string document = u"peer doc";
  DOC_INFO_1W doc{W(document), nullptr, nullptr};
  DWORD written = 0;
  if (!StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc)) || !WritePrinter(handle, (void*)"abc", 3, &written) ||
      !EndDocPrinter(handle))
    return 5;
  ClosePrinter(handle);
  std::puts("ready");
  return 0;
}

HANDLE OpenAll(const char* printer) {
  std::u16string name = tlm::platform::Utf8ToUtf16(printer);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  return OpenPrinterW(W(name), &handle, &defaults) ? handle : nullptr;
}

int Series(const char* printer, long count) {
  HANDLE handle = OpenAll(printer);
  if (!handle) return 2;
  for (long i = 0; i < count; ++i) {
    std::u16string value = u"v" + tlm::platform::Utf8ToUtf16(std::to_string(i));
    DWORD data = static_cast<DWORD>(i);
    if (SetPrinterDataExW(handle, u"Series", value.c_str(), REG_DWORD, reinterpret_cast<BYTE*>(&data), 4) !=
        ERROR_SUCCESS)
      return 3;
    std::printf("committed %ld\n", i);
    std::fflush(stdout);
  }
  ClosePrinter(handle);
  return 0;
}

int Grow(const char* printer, long rounds) {
  HANDLE handle = OpenAll(printer);
  if (!handle) return 2;
  for (long r = 0; r < rounds; ++r) {
    std::vector<BYTE> data(static_cast<std::size_t>((r % 40 + 1) * 64), static_cast<BYTE>(r % 250 + 1));
    if (SetPrinterDataExW(handle, u"PrinterDriverData", u"grow", REG_BINARY, data.data(),
                          static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
      return 3;
  }
  ClosePrinter(handle);
  return 0;
}

// Adds `count` printers "<prefix>-<i>" with the driver "Test Driver", each on a new TCP/IP port.
int Adder(const char* prefix, long count) {
  std::u16string monitorName = u",XcvMonitor Standard TCP/IP Port";
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE monitor = nullptr;
  if (!OpenPrinterW(W(monitorName), &monitor, &defaults)) return 2;
  for (long i = 0; i < count; ++i) {
    std::u16string name = tlm::platform::Utf8ToUtf16(std::string(prefix) + "-" + std::to_string(i));
    std::u16string port = u"IP_" + name, driver = u"Test Driver", host = u"127.0.0.1";
    PORT_DATA_1 data{};
    std::memcpy(data.sztPortName, port.data(), port.size() * 2);
    std::memcpy(data.sztHostAddress, host.data(), host.size() * 2);
    data.dwVersion = 1;
    data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
    data.cbSize = sizeof data;
    data.dwPortNumber = 9100;
    DWORD needed = 0, status = 0;
    if (!XcvDataW(monitor, u"AddPort", reinterpret_cast<BYTE*>(&data), sizeof data, nullptr, 0, &needed, &status) ||
        status != ERROR_SUCCESS)
      return 3;
    PRINTER_INFO_2W info{};
    info.pPrinterName = W(name);
    info.pPortName = W(port);
    info.pDriverName = W(driver);
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!printer) return 4;
    ClosePrinter(printer);
    std::printf("added %ld\n", i);
    std::fflush(stdout);
  }
  ClosePrinter(monitor);
  return 0;
}

// Installs the driver `name` again and again, `count` times (reporting each), as an update would.
int Replacer(const char* name, long count) {
  std::u16string driverName = tlm::platform::Utf8ToUtf16(name), driver = u"unidrv.dll", data = u"peer.gpd",
                 config = u"unidrvui.dll";
  for (long i = 0; i < count; ++i) {
    DRIVER_INFO_2W info{3, W(driverName), nullptr, W(driver), W(data), W(config)};
    if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) return 2;
    std::printf("replaced %ld\n", i);
    std::fflush(stdout);
  }
  return 0;
}

// Spools a document of `count` pages of four bytes to `printer`, a millisecond apart, reports
// "paged <job>", waits (at most a minute) for the file `go` to exist, ends the document and
// reports "ended".
int Pages(const char* printer, long count, const char* go) {
  HANDLE handle = OpenAll(printer);
  if (!handle) return 2;
  std::u16string document = u"peer pages";
  DOC_INFO_1W doc{W(document), nullptr, nullptr};
  DWORD const job = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc));
  if (!job) return 3;
  for (long i = 0; i < count; ++i) {
    DWORD written = 0;
    if (!StartPagePrinter(handle) || !WritePrinter(handle, const_cast<char*>("page"), 4, &written) ||
        !EndPagePrinter(handle))
      return 4;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::printf("paged %lu\n", static_cast<unsigned long>(job));
  std::fflush(stdout);
  for (int waited = 0; !std::filesystem::exists(go); ++waited) {
    if (waited > 60000) return 5;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!EndDocPrinter(handle)) return 6;
  ClosePrinter(handle);
  std::puts("ended");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "setup") == 0) return Setup();
  if (argc >= 4 && std::strcmp(argv[1], "series") == 0) return Series(argv[2], std::atol(argv[3]));
  if (argc >= 4 && std::strcmp(argv[1], "grow") == 0) return Grow(argv[2], std::atol(argv[3]));
  if (argc >= 4 && std::strcmp(argv[1], "adder") == 0) return Adder(argv[2], std::atol(argv[3]));
  if (argc >= 4 && std::strcmp(argv[1], "replacer") == 0) return Replacer(argv[2], std::atol(argv[3]));
  if (argc >= 5 && std::strcmp(argv[1], "pages") == 0) return Pages(argv[2], std::atol(argv[3]), argv[4]);
  std::fprintf(stderr,
               "usage: platform_spooler_peer setup | series PRINTER N | grow PRINTER ROUNDS | adder PREFIX N |\n"
               "       replacer DRIVER N | pages PRINTER N GO-FILE\n");
  return 1;
}

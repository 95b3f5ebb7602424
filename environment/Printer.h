// Printer: the driver's wrapper of one spooler printer handle, with the printer's information,
// its data values, its print processor, its default DEVMODEs and the per-user DEVMODE caches.
#pragma once

#include <map>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "CriticalResource.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

class AttributeBytesIndexedList;

/// One printer handle, owned or borrowed, and the buffers of the last information and the last
/// data value read through it. Pointers the getters answer live in those buffers until the next
/// call that refills the same buffer, or until the object dies. Used on one thread.
class Printer {
 public:
  /// No handle, no information, no data.
  Printer();
  /// Borrows `handle`: the caller closes it.
  explicit Printer(HANDLE handle);
  /// Opens the printer by name, with all access or with the spooler's default access; raises
  /// ExceptionPrinterFailure when it cannot be opened.
  Printer(CXString const& printerName, bool allAccess);
  /// Closes an owned handle.
  virtual ~Printer();
  Printer(Printer const&) = delete;
  Printer& operator=(Printer const&) = delete;

  // ---- Handles ------------------------------------------------------------------------------

  /// True when the handle is neither null nor -1.
  static bool IsValidHandle(HANDLE handle);
  bool IsValidHandle() const;

  /// Opens the printer with the given defaults (none is allowed) and owns the handle; raises
  /// ExceptionPrinterFailure on failure.
  HANDLE CreateHandle(CXString const& printerName, PRINTER_DEFAULTSW* defaults);
  HANDLE CreateHandle(CXString const& printerName);
  /// Opens the printer with PRINTER_ALL_ACCESS.
  HANDLE CreateAllAccessHandle(CXString const& printerName);
  /// Opens a second handle on the printer that `handle` names; raises when `handle` is the
  /// object's own owned handle or when its printer name cannot be read.
  HANDLE CreateHandle(HANDLE handle, PRINTER_DEFAULTSW* defaults);
  HANDLE CreateAllAccessHandle(HANDLE handle);
  /// All access when the caller has it, else the spooler's default access; raises when neither opens.
  HANDLE CreateGreatestAccessHandleAllowed(CXString const& printerName);
  /// One attempt to open; -1 and the object unchanged on failure.
  HANDLE TryToCreateHandle(CXString const& printerName, PRINTER_DEFAULTSW* defaults);
  /// Closes an owned handle, then stores `handle`, owned when `takeOwnership`.
  void SetPrinterHandle(HANDLE handle, bool takeOwnership);
  /// The handle or -1; with `release` the caller takes over closing it.
  HANDLE GetPrinterHandle(bool release = false);
  /// Closes an owned handle; answers whether the object owned one on entry.
  bool ClosePrinterHandleIfOwned();

  // ---- Printer information ------------------------------------------------------------------

  /// The printer information of `level` in the object's buffer, or null.
  BYTE* GetPrinterInfo(HANDLE handle, DWORD level);
  BYTE* GetPrinterInfo(CXString const& printerName, DWORD level);
  BYTE* GetPrinterInfo(DWORD level);
  /// The information buffer (null when empty), its size and its level (0xFFFFFFFF when none).
  BYTE* GetPrinterInfoPtr();
  DWORD GetPrinterInfoSize() const;
  DWORD GetPrinterInfoLevel() const;

  /// The printer's name, driver name and share name; false and an empty text when unreadable.
  bool GetPrinterName(HANDLE handle, CXString& name);
  bool GetPrinterName(CXString& name);
  bool GetPrintDriverName(HANDLE handle, CXString& name);
  bool GetPrintDriverName(CXString& name);
  bool GetShareName(HANDLE handle, CXString& name);
  bool GetShareName(CXString& name);
  /// The printer name as the key name of its per-printer registry data; answers GetPrinterName.
  bool GetPrinterNameInStandardFormForUseAsRegKey(CXString& name);
  /// The printer's port (a comma-separated list for pooled printers), read from the spooler
  /// once per process and printer name; true when not empty.
  bool GetPrinterPort(HANDLE handle, CXString& port);
  bool GetPrinterPort(CXString& port);
  /// The server of a printer connection (with its leading backslashes); empty for a local printer.
  CXString GetServerName(HANDLE handle);
  CXString GetServerName();
  /// True when the printer is a connection to a printer of another machine.
  bool IsRemotePrinterConnection(HANDLE handle);
  bool IsRemotePrinterConnection(CXString const& printerName);
  bool IsRemotePrinterConnection();
  /// True when the name is given and contains "\\CSR|".
  static bool IsHiddenGuidPrinter(LPCWSTR printerName);
  /// SetPrinterW on the handle; false for an invalid handle. The by-name form opens with all access.
  bool SetPrinterInfo(HANDLE handle, DWORD level, BYTE* data, DWORD command);
  bool SetPrinterInfo(CXString const& printerName, DWORD level, BYTE* data, DWORD command);
  /// True when the printer of `handle` uses this driver; else `details` tells what the handle reports.
  static bool TestPrinterHandle(HANDLE handle, CXString& details);
  /// Asks the spooler to refresh the printer's directory entry; needs the spooler or an administrator.
  bool RepublishInformation(HANDLE handle);
  bool RepublishInformation(CXString const& printerName);
  bool RepublishInformation();
  /// The product unique id stored as "xProdUID" (three or four characters), else empty.
  CXString GetPrinterProductUniqueIdFromIniFile();

  // ---- Model identity
  /// The model id stored as "xModelId" (at least two characters and not "0"), else empty.
  CXString GetPrinterModelIdFromIniFile();
  /// The model version stored as "xModelVersion" (a decimal number other than 0), else 1.
  DWORD GetPrinterModelVersion();
  /// True when the product unique id is exactly "QKAS".
  bool IsTalmoSendaraDriver();

  // ---- Port address

  /// The address the driver's network requests use: the user's entered address when the
  /// device settings ask for manual communication, else the one the port gives, else (for a
  /// connection or an Internet port) the entered address. False when there is none or when
  /// the user switched communication off. A null `settings` reads the printer's own.
  bool GetCurrentPrinterIPOrHost(HANDLE handle, CXString& host, AttributeBytesIndexedList const* settings);
  bool GetCurrentPrinterIPOrHost(CXString& host, AttributeBytesIndexedList const* settings);
  /// The address that the printer's port alone gives; `portMonitor` receives the port's monitor
  /// (or its description) and stays unchanged when no port matches. `module` names a clustered
  /// spooler's resource through its path; it may be null.
  bool GetPrinterIPOrHostFromPort(HANDLE handle, HMODULE module, CXString& host, CXString& portMonitor);
  bool GetPrinterIPOrHostFromPort(HANDLE handle, CXString& host, CXString& portMonitor);

  // ---- Printer data values ------------------------------------------------------------------

  /// The value's bytes in the data buffer, or null for a missing, empty or unreadable value.
  BYTE* GetPrinterDataExW(HANDLE handle, LPCWSTR key, LPCWSTR valueName);
  BYTE* GetPrinterDataExW(LPCWSTR key, LPCWSTR valueName);
  BYTE* GetPrinterDataExW(CXString const& printerName, LPCWSTR key, LPCWSTR valueName);
  /// The same under "PrinterDriverData".
  BYTE* GetPrinterDataW(HANDLE handle, LPCWSTR valueName);
  BYTE* GetPrinterDataW(LPCWSTR valueName);
  BYTE* GetPrinterDataW(CXString const& printerName, LPCWSTR valueName);
  /// Copies the value into `bytes`; false (and `bytes` untouched) when it cannot be read.
  bool GetPrinterDataW(HANDLE handle, LPCWSTR valueName, ByteBuffer& bytes);
  bool GetPrinterDataW(LPCWSTR valueName, ByteBuffer& bytes);
  /// The value as text; empty when it is missing.
  CXString GetPrinterDataString(LPCWSTR key, LPCWSTR valueName);
  /// The data buffer (null when it never held anything), its size and the value's registry type.
  BYTE* GetPrinterDataPtr();
  DWORD GetPrinterDataSize() const;
  DWORD GetPrinterDataType() const;

  /// Writes a value; the spooler's status becomes the last error; true when it is 0.
  bool SetPrinterDataExW(HANDLE handle, LPCWSTR key, LPCWSTR valueName, DWORD type, BYTE const* bytes,
                         DWORD length);
  bool SetPrinterDataExW(LPCWSTR key, LPCWSTR valueName, DWORD type, BYTE const* bytes, DWORD length);
  bool SetPrinterDataExW(CXString const& printerName, LPCWSTR key, LPCWSTR valueName, DWORD type,
                         BYTE const* bytes, DWORD length);
  bool SetPrinterDataW(HANDLE handle, LPCWSTR valueName, DWORD type, BYTE const* bytes, DWORD length);
  bool SetPrinterDataW(LPCWSTR valueName, DWORD type, BYTE const* bytes, DWORD length);
  bool SetPrinterDataW(CXString const& printerName, LPCWSTR valueName, DWORD type, BYTE const* bytes,
                       DWORD length);
  /// Writes the text and its terminating NUL as REG_SZ under "PrinterDriverData".
  bool SetPrinterDataString(HANDLE handle, LPCWSTR valueName, CXString const& text);
  bool SetPrinterDataString(LPCWSTR valueName, CXString const& text);

  /// Reads a checksum-guarded value; the payload, or null when missing or damaged.
  BYTE* GetCrc32PrinterData(HANDLE handle, LPCWSTR valueName);
  BYTE* GetCrc32PrinterData(LPCWSTR valueName);
  BYTE* GetCrc32PrinterData(CXString const& printerName, LPCWSTR valueName);
  /// The payload of the data buffer when its checksum matches; a mismatch empties the buffer.
  BYTE* GetCrc32PrinterDataPtr();
  /// The payload size: the buffer size less 4, or 0.
  DWORD GetCrc32PrinterDataSize() const;
  /// Writes the CRC-32 of the bytes followed by the bytes.
  bool SetCrc32PrinterData(HANDLE handle, LPCWSTR valueName, DWORD type, BYTE const* bytes, DWORD length);
  bool SetCrc32PrinterData(LPCWSTR valueName, DWORD type, BYTE const* bytes, DWORD length);
  bool SetCrc32PrinterData(CXString const& printerName, LPCWSTR valueName, DWORD type, BYTE const* bytes,
                           DWORD length);

  /// Deletes a value; true when the spooler answers 0.
  bool DeletePrinterDataExW(HANDLE handle, LPCWSTR key, LPCWSTR valueName);
  bool DeletePrinterDataW(HANDLE handle, LPCWSTR valueName);
  bool DeletePrinterDataW(LPCWSTR valueName);
  bool DeletePrinterDataW(CXString const& printerName, LPCWSTR valueName);
  /// The names of the values under `key`, in the spooler's order.
  void EnumPrinterDataExW(HANDLE handle, LPCWSTR key, std::vector<CXString>& names);
  void EnumPrinterDataExW(LPCWSTR key, std::vector<CXString>& names);
  /// The names of the subkeys of `key`, in the spooler's order.
  void EnumPrinterKeyW(HANDLE handle, LPCWSTR key, std::vector<CXString>& names);

  // ---- Adding and sharing printers

  /// The spooler's printer enumeration of `flags` and `level` into `buffer`; false for a null
  /// `count` or when the spooler fails (then `buffer` is empty and `count` 0).
  static bool EnumeratePrinters(DWORD flags, DWORD level, ByteBuffer& buffer, DWORD* count);
  /// The local printers' level-2 information; answers their number.
  static LONG EnumLocalPrinters(ByteBuffer& buffer);
  /// Adds a local printer on `port` under a name no printer or share uses yet; the object then
  /// owns its handle. True when the printer was added.
  bool AddLocalPrinter(CXString name, CXString driver, CXString port, bool makeDefault, bool share);
  /// Adds a USB printer on the port of an installed printer of the same driver family, or
  /// installs the device through plug and play. True when the object then holds the new
  /// printer's handle.
  bool AddUSBPrinter(CXString name, CXString driverNamePart, CXString infPath, CXString driver,
                     CXString hardwareIdSuffix, bool makeDefault, bool share);
  /// Shares the printer of `handle` under a share name no shared printer uses; the object then
  /// owns a handle of the greatest access allowed. `sharedName` receives the printer name.
  bool SharePrinter(HANDLE handle, CXString& sharedName);
  bool SharePrinter(CXString& sharedName);
  bool SharePrinter(CXString const& printerName, CXString& sharedName);
  /// Prints the system's test page of the object's printer through the printer UI library.
  bool PrintTestPage();
  /// True when the printer's information names a separator page file.
  bool IsMSSeparatorPageSelected();
  /// The number of the printer's paper bins with their numbers (16 bits each) and names (24
  /// characters each), or 0; raises ExceptionPrinterFailure when the printer cannot be opened.
  static int GetSupportedTrays(CXString const& printerName, ByteBuffer& binNumbers, ByteBuffer& binNames);

  // ---- Print processors, default DEVMODEs, DEVMODE caches -----------------------------------

  /// True when the local spooler has a print processor of that name (without case).
  static bool IsPrintProcessorInstalled(CXString const& name);
  /// The printer's print processor; false and an empty text when unreadable.
  bool GetPrintProcessorName(HANDLE handle, CXString& name);
  bool GetPrintProcessorName(CXString const& printerName, CXString& name);
  bool GetPrintProcessorName(CXString& name);
  /// Switches a local printer to the print processor; false for a connection or on failure.
  bool SetPrintProcessorName(HANDLE handle, CXString const& name);
  bool SetPrintProcessorName(CXString const& printerName, CXString const& name);
  bool SetPrintProcessorName(CXString const& name);
  bool IsUsingTalmoOrlenthPrintProcessor(HANDLE handle);
  bool IsUsingWinPrintPrintProcessor(HANDLE handle);
  bool IsUsingMs_XpsPrintProcessor(HANDLE handle);
  /// The printer-wide default DEVMODE, public and private part; raises ExceptionPrinterFailure
  /// when there is none or when it does not fit what the spooler returned.
  static ByteBuffer GetRawSystemDefaultDevmode(HANDLE handle);
  /// The current user's default DEVMODE, else the printer-wide one; raises as above.
  static ByteBuffer GetRawUserDefaultDevmode(HANDLE handle);
  /// Clears the plug-in's first-level DEVMODE cache of the current user; true when it is gone.
  bool ClearDevmode1stLevelCache();
  /// Clears the merge cache and then the first level; true when the merge cache is gone.
  bool ClearDevmodeMergeCache();

 protected:
  /// Reads a value into `buffer`, growing it while the spooler asks for more (at most five
  /// more calls); answers the spooler's last status, the buffer cut to the size it named.
  DWORD CallGetPrinterDataExWithRetries(HANDLE handle, LPCWSTR key, LPCWSTR valueName, DWORD& type,
                                        ByteBuffer& buffer);

 private:
  BYTE* GetPrinterInfo2AndConvertToPrinterInfo5(HANDLE handle);
  // Port address
  bool GetIPOrHostNameFromTcpMon(HANDLE handle, CXString& host, PRINTER_INFO_2W const* info);
  bool GetIPOrHostNameFromTcpMon(CXString const& printerName, CXString& host);
  bool GetIPOrHostNameFromTcpMon(CXString& host);
  static bool GetMonitorsSubKeyPath(HKEY root, HMODULE module, CXString& path);
  // Adding and sharing printers
  static CXString FindUniquePrinterName(CXString const& requested, ByteBuffer const& printers, DWORD count);
  void ClearPrinterInfo();
  void ClearPrinterData();
  bool DeleteMergedDmsSubkey(LPCWSTR subkey, bool stampClearing, int noteLine);
  static ByteBuffer CopyDevmodeOfLevel(HANDLE handle, DWORD level, bool& found);

  HANDLE m_hPrinter;
  bool m_ownsHandle;
  DWORD m_infoLevel;
  std::vector<BYTE> m_info;
  DWORD m_dataType;
  ByteBuffer m_data;

  static std::map<CXString, CXString> m_PortCaches;
  static CriticalResource m_scPortCachesResource;
};

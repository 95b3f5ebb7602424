// Test helper: a printer of the test's root whose driver lists a workflow library among its
// dependent files, opened with full and with use access.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/spooler.h"

namespace tlm::testing {

/// A printer whose driver lists `workflowFile` among its dependent files (none when empty).
class WorkflowPrinter {
 public:
  // A constructor cannot use gtest's fatal ASSERT macros, so each step is an EXPECT: a failure is
  // reported and the remaining steps still run.
  WorkflowPrinter(std::u16string const& name, std::u16string const& workflowFile) {
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
    std::u16string driver = name + u" driver";
    std::vector<std::u16string> files = {u"unidrv.dll", u"test.gpd", u"unidrvui.dll"};
    if (!workflowFile.empty()) files.push_back(workflowFile);
    // The files are empty and exist only so that the driver has something to name. CREATE_ALWAYS
    // lets a later printer in the same root create the same names again.
    for (auto const& file : files) {
      HANDLE handle = CreateFileW((std::u16string(folder) + u"\\" + file).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_NE(handle, INVALID_HANDLE_VALUE);
      CloseHandle(handle);
    }
    std::u16string paths[3] = {std::u16string(folder) + u"\\unidrv.dll", std::u16string(folder) + u"\\test.gpd",
                               std::u16string(folder) + u"\\unidrvui.dll"};
    std::u16string dependent;
    // A dependent-file list is a run of NUL-terminated strings closed by an extra NUL. With
    // "tlmflow.dll" it is the path, its NUL and the closing NUL; with no workflow file it is just
    // the closing NUL, an empty list.
    if (!workflowFile.empty()) dependent = std::u16string(folder) + u"\\" + workflowFile + u'\0';
    dependent.push_back(u'\0');
    // The structure only borrows pointers into the local strings above, so they have to stay alive
    // and unchanged until AddPrinterDriverW returns.
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = driver.data();
    info.pDriverPath = paths[0].data();
    info.pDataFile = paths[1].data();
    info.pConfigFile = paths[2].data();
    info.pDependentFiles = dependent.data();
    EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
    std::u16string printer = name, port = u"FILE:", processor = u"winprint", datatype = u"RAW";
    PRINTER_INFO_2W printerInfo{};
    printerInfo.pPrinterName = printer.data();
    printerInfo.pPortName = port.data();
    printerInfo.pDriverName = driver.data();
    printerInfo.pPrintProcessor = processor.data();
    printerInfo.pDatatype = datatype.data();
    printerInfo.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    admin_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printerInfo));
    EXPECT_NE(admin_, nullptr);
    // Use access allows printing but no writing of printer data, which gives tests a handle on
    // which storing a value is refused.
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    EXPECT_TRUE(OpenPrinterW(printer.data(), &user_, &use));
  }
  // Only the handles are closed. The printer and its driver stay registered, so several printers
  // in one root need different names.
  ~WorkflowPrinter() {
    if (user_) ClosePrinter(user_);
    if (admin_) ClosePrinter(admin_);
  }
  // A copy would close the same two handles a second time.
  WorkflowPrinter(WorkflowPrinter const&) = delete;
  WorkflowPrinter& operator=(WorkflowPrinter const&) = delete;
  HANDLE Admin() const { return admin_; }
  HANDLE User() const { return user_; }

 private:
  HANDLE admin_ = nullptr;
  HANDLE user_ = nullptr;
};

}  // namespace tlm::testing

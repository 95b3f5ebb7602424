// Test helper: stores one setting into a printer's device settings, as the driver's device page
// saves them.
#pragma once

#include <gtest/gtest.h>

#include "AttributeBytes.h"
#include "DeviceSettingsManager.h"
#include "Printer.h"
#include "tlmwin/spooler.h"

namespace tlm::testing {

inline void StoreDeviceSetting(char16_t const* printerName, AttributeBytes const& setting) {
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(::OpenPrinterW(const_cast<LPWSTR>(printerName), &handle, &defaults));
  {
    Printer printer(handle);
    DeviceSettingsManager manager(printer);
    manager.GetAttributeBytesIndexedListRef().AddAttributeBytes(setting);
    EXPECT_TRUE(manager.SaveUpdatedAttributeBytesIndexedList());
  }
  ::ClosePrinter(handle);
}

}  // namespace tlm::testing

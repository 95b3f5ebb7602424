// Test fixture of the spooler area: a fresh system root with a driver and a printer, and helpers
// for the size protocol.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace spoolertest {

inline LPWSTR W(const std::u16string& text) { return const_cast<LPWSTR>(text.c_str()); }

/// A driver record without files (bare file names), as the host adds its default driver.
inline bool AddDriver(const std::u16string& name) {
  std::u16string driver = u"unidrv.dll", data = u"model.gpd", config = u"unidrvui.dll";
  DRIVER_INFO_2W info{3, W(name), nullptr, W(driver), W(data), W(config)};
  return AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) != FALSE;
}

/// Adds a printer on a port with a driver; answers its all-access handle, or null.
inline HANDLE AddPrinter(const std::u16string& name, const std::u16string& port = u"LPT1:",
                         const std::u16string& driver = u"Test Driver") {
  PRINTER_INFO_2W info{};
  info.pPrinterName = W(name);
  info.pPortName = W(port);
  info.pDriverName = W(driver);
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

/// Opens a printer with the given rights (0: no defaults at all).
inline HANDLE Open(const std::u16string& name, ACCESS_MASK access) {
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  if (!OpenPrinterW(name.empty() ? nullptr : W(name), &handle, access ? &defaults : nullptr)) return nullptr;
  return handle;
}

/// Runs a size-protocol call the way callers do: size query, then a read into that size.
/// Checks that the query names a size, that one byte less is refused and that the size is enough.
template <class Call>
std::vector<BYTE> ReadWithSizeProtocol(Call call) {
  DWORD needed = 0;
  EXPECT_FALSE(call(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_GT(needed, 0u);
  std::vector<BYTE> buffer(needed + 8);
  DWORD again = 0;
  EXPECT_FALSE(call(buffer.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(again, needed);
  EXPECT_TRUE(call(buffer.data(), needed, &again));
  buffer.resize(needed);
  return buffer;
}

/// True when every byte of [p, p+size) lies inside the buffer.
inline bool Inside(const std::vector<BYTE>& buffer, const void* p, std::size_t size) {
  auto* b = static_cast<const BYTE*>(p);
  return b >= buffer.data() && b + size <= buffer.data() + buffer.size();
}

inline bool InsideText(const std::vector<BYTE>& buffer, const WCHAR* text) {
  if (!text) return false;
  return Inside(buffer, text, (std::char_traits<char16_t>::length(text) + 1) * 2);
}

/// A fresh root with the driver "Test Driver" and the printer "Office" on LPT1:.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AddDriver(u"Test Driver"));
    printer_ = AddPrinter(u"Office");
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
  }
  tlm::testing::TempRoot root_;
  HANDLE printer_ = nullptr;
};

}  // namespace spoolertest

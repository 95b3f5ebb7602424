// reg add and printer data set read typed data alike: the same words store the same bytes, and
// the same words are refused by both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

struct Stored {
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const Stored&) const = default;
};

Stored FromRegistry(const std::u16string& value) {
  Stored stored;
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, u"Software\\Typed", value.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &stored.type,
                   nullptr, &size) != ERROR_SUCCESS)
    return {};
  stored.data.resize(size);
  RegGetValueW(HKEY_CURRENT_USER, u"Software\\Typed", value.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &stored.type,
               stored.data.data(), &size);
  stored.data.resize(size);
  return stored;
}

Stored FromPrinterData(const std::u16string& value) {
  Stored stored;
  HANDLE printer = nullptr;
  std::u16string name = u"Typed";
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return {};
  DWORD needed = 0;
  GetPrinterDataExW(printer, u"PrinterDriverData", value.c_str(), &stored.type, nullptr, 0, &needed);
  stored.data.resize(needed);
  GetPrinterDataExW(printer, u"PrinterDriverData", value.c_str(), &stored.type, stored.data.data(), needed, &needed);
  ClosePrinter(printer);
  return stored;
}

TEST(TypedValues, RegAddAndPrinterDataSetStoreTheSameBytesAndRefuseTheSameWords) {
  tlm::testing::TempRoot root;
  auto tlmhost = [&](std::vector<std::string> args) { return tlm::testing::RunTlmhost(root.Path(), std::move(args)); };
  ASSERT_EQ(tlmhost({"printer", "add", "Typed"}).exitCode, 0);
  struct Case {
    std::string type, data;
    std::vector<BYTE> stored;  // empty with `refused`
    bool refused = false;
  };
  const Case cases[] = {
      {"REG_SZ", "ab", {'a', 0, 'b', 0, 0, 0}},
      {"reg_expand_sz", "%A%", {'%', 0, 'A', 0, '%', 0, 0, 0}},
      {"REG_MULTI_SZ", "a\\0b", {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {"REG_MULTI_SZ", "a\\0", {'a', 0, 0, 0, 0, 0}},  // a trailing separator ends the list
      {"REG_MULTI_SZ", "a\\0\\0b", {}, true},           // an empty item
      {"REG_MULTI_SZ", "\\0a", {}, true},
      // numbers are decimal unless "0x": "010" is ten, not eight
      {"REG_DWORD", "010", {10, 0, 0, 0}},
      {"Reg_Dword", "0x10", {16, 0, 0, 0}},
      {"REG_DWORD", "4294967295", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"REG_DWORD", "", {0, 0, 0, 0}},
      {"REG_DWORD", "4294967296", {}, true},  // does not fit
      {"REG_DWORD", "-1", {}, true},
      {"REG_DWORD", "12z", {}, true},
      {"REG_DWORD", "0x", {}, true},
      {"REG_DWORD_LITTLE_ENDIAN", "5", {5, 0, 0, 0}},
      {"REG_DWORD_BIG_ENDIAN", "0x01020304", {1, 2, 3, 4}},
      {"REG_QWORD", "18446744073709551615", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"REG_QWORD", "18446744073709551616", {}, true},
      {"REG_BINARY", "00fF10", {0x00, 0xFF, 0x10}},
      {"REG_BINARY", "abc", {}, true},
      {"REG_BINARY", "zz", {}, true},
      {"REG_RESOURCE_LIST", "0102", {1, 2}},
      {"REG_NONE", "", {}},
      {"REG_WORD", "1", {}, true},  // no such type
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string value = "v" + std::to_string(index++);
    auto reg = tlmhost({"reg", "add", "HKCU\\Software\\Typed", "/v", value, "/t", c.type, "/d", c.data, "/f"});
    auto data = tlmhost({"printer", "data", "set", "Typed", value, c.data, "--type", c.type});
    std::string shown = c.type + " '" + c.data + "'";
    EXPECT_EQ(reg.exitCode == 0, !c.refused) << shown << reg.err;
    EXPECT_EQ(data.exitCode == 0, !c.refused) << shown << data.err;
    if (c.refused) continue;
    std::u16string name = tlm::platform::Utf8ToUtf16(value);
    Stored fromRegistry = FromRegistry(name);
    EXPECT_EQ(fromRegistry.data, c.stored) << shown;
    EXPECT_EQ(fromRegistry, FromPrinterData(name)) << shown;
  }
}

}  // namespace

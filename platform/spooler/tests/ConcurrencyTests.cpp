// Printers added by other processes: a listing beside them always answers one whole state, and a
// process killed while adding leaves no half-written printer or port behind.
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "PipedProcess.h"
#include "SpoolerFixture.h"
#include "tlmwin/unicode.h"

using namespace spoolertest;

namespace {

constexpr char16_t kPrinters[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
constexpr char16_t kTcpPorts[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports";
constexpr char16_t kDrivers[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";

// The peer program adding printers "<prefix>-<i>", each on a TCP/IP port of its own.
class Adder : public tlm::testing::PipedProcess {
 public:
  Adder(const std::string& prefix, int count)
      : PipedProcess("platform_spooler_peer", {"adder", prefix, std::to_string(count)}) {}
};

class Replacer : public tlm::testing::PipedProcess {
 public:
  Replacer(const std::string& driver, int count)
      : PipedProcess("platform_spooler_peer", {"replacer", driver, std::to_string(count)}) {}
};

std::vector<std::u16string> Subkeys(HKEY key) {
  std::vector<std::u16string> names;
  WCHAR name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = 256;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return names;
    names.emplace_back(name, size);
  }
}

bool HasValue(HKEY key, const char16_t* name) {
  return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Every key below `path` holds every value of `names` in its key or subkey.
void ExpectWhole(const char16_t* path, const std::vector<std::pair<std::u16string, std::u16string>>& names) {
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &parent), ERROR_SUCCESS);
  for (const auto& child : Subkeys(parent)) {
    for (const auto& [subkey, value] : names) {
      std::u16string at = subkey.empty() ? child : child + u"\\" + subkey;
      HKEY key = nullptr;
      bool found = RegOpenKeyExW(parent, at.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS && HasValue(key, value.c_str());
      if (key) RegCloseKey(key);
      EXPECT_TRUE(found) << tlm::platform::Utf16ToUtf8(child) << " lacks " << tlm::platform::Utf16ToUtf8(at) << " "
                         << tlm::platform::Utf16ToUtf8(value);
    }
  }
  RegCloseKey(parent);
}

}  // namespace

TEST_F(SpoolerTest, ListingBesideProcessesThatAddPrintersAlwaysAnswersOneWholeState) {
  std::vector<std::unique_ptr<Adder>> adders;
  for (int i = 0; i < 4; ++i) adders.push_back(std::make_unique<Adder>("P" + std::to_string(i), 12));
  std::set<std::u16string> seen;
  int listings = 0;
  auto running = [&] {
    for (auto& adder : adders) {
      std::string line;
      if (adder->Line(line)) return true;
    }
    return false;
  };
  do {
    // The size query and one fill of the size it named, as callers of the size protocol do.
    DWORD needed = 0, returned = 0;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned))
        << "listing " << listings << " failed with " << GetLastError();
    ++listings;
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
      ASSERT_NE(info[i].pPortName, nullptr);
      EXPECT_NE(std::u16string(info[i].pPortName), u"");
      seen.insert(info[i].pPrinterName);
    }
  } while (running());
  for (auto& adder : adders) {
    int status = adder->Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_GT(listings, 4);
  DWORD needed = 0, returned = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(returned, 49u);  // "Office" and the 4 x 12 added
}

TEST_F(SpoolerTest, AFillOfTheSizeNamedAnswersTheStateTheSizeQueryMeasured) {
  DWORD needed = 0, returned = 0;
  ASSERT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
  const DWORD measured = needed;
  Adder adder("Between", 1);
  ASSERT_EQ(adder.Wait(), 0);
  std::vector<BYTE> buffer(measured);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), measured, &needed, &returned));
  EXPECT_EQ(returned, 1u);  // "Office" alone, as measured
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPrinterName), u"Office");
  // The next call reads afresh: the new printer no longer fits the old size.
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), measured, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_GT(needed, measured);
  buffer.resize(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(returned, 2u);
  // A remembered size query stands only for the same enumeration.
  ASSERT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &returned));
  DWORD ports = 0;
  EXPECT_FALSE(EnumPortsW(nullptr, 1, buffer.data(), 1, &ports, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(SpoolerTest, AddersKilledAtAnyPointLeaveNoHalfWrittenPrinterOrPort) {
  std::mt19937 random(20261231);
  for (int round = 0; round < 25; ++round) {
    Adder adder("K" + std::to_string(round), 1000);
    std::string line;
    int wait = static_cast<int>(random() % 3);
    for (int i = 0; i < wait && adder.Line(line); ++i) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    adder.Kill();
    adder.Wait();
  }
  ExpectWhole(kPrinters, {{u"", u"Name"},
                          {u"", u"Port"},
                          {u"", u"Printer Driver"},
                          {u"", u"Attributes"},
                          {u"", u"txTimeout"},
                          {u"DsSpooler", u"uNCName"},
                          {u"DsSpooler", u"versionNumber"}});
  ExpectWhole(kTcpPorts, {{u"", u"HostName"},
                          {u"", u"IPAddress"},
                          {u"", u"PortNumber"},
                          {u"", u"Protocol"},
                          {u"", u"SNMP Index"},
                          {u"", u"SNMP Community"}});
  // Every printer's port is there, and the spooler goes on adding.
  DWORD needed = 0, returned = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned));
  std::vector<BYTE> ports(1 << 16);
  DWORD portCount = 0;
  ASSERT_TRUE(EnumPortsW(nullptr, 1, ports.data(), static_cast<DWORD>(ports.size()), &needed, &portCount));
  std::set<std::u16string> portNames;
  for (DWORD i = 0; i < portCount; ++i) portNames.insert(reinterpret_cast<PORT_INFO_1W*>(ports.data())[i].pName);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) EXPECT_TRUE(portNames.count(info[i].pPortName)) << i;
  Adder after("After", 2);
  EXPECT_EQ(after.Wait(), 0);
}

TEST_F(SpoolerTest, DriverUpdatesKilledAtAnyPointLeaveTheDriverWhole) {
  Replacer first("Updated Driver", 1);
  ASSERT_EQ(first.Wait(), 0);
  std::mt19937 random(20261231);
  for (int round = 0; round < 25; ++round) {
    Replacer replacer("Updated Driver", 1000);
    std::string line;
    int wait = static_cast<int>(random() % 3);
    for (int i = 0; i < wait && replacer.Line(line); ++i) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    replacer.Kill();
    replacer.Wait();
  }
  ExpectWhole(kDrivers, {{u"", u"Version"}, {u"", u"Driver"}, {u"", u"Data File"}, {u"", u"Configuration File"}});
  DWORD needed = 0, returned = 0;
  EnumPrinterDriversW(nullptr, nullptr, 2, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 2, buffer.data(), needed, &needed, &returned));
  bool listed = false;
  auto* info = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) listed = listed || std::u16string(info[i].pName) == u"Updated Driver";
  EXPECT_TRUE(listed);
}

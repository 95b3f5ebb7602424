// Tests of the auto-configuration helper: the mapping file's grammar for every mode, the matching
// rules, the text of an answer, the cache record as bytes, a run against tables that snmpd serves
// (variables, priorities, a device that does not answer) and the results in a real data model.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../../../communications/commdll/tests/SnmpdPeer.h"
#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "AutoConfig.h"
#include "BooleanFeatureRef.h"
#include "DataCache.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "User.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace {

using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;
using tlm::platform::HostProfile;

constexpr char16_t kAddress[] = u"127.0.0.1";

std::string U8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }
ByteBuffer Bytes(std::string const& text) {
  return ByteBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<DWORD>(text.size()));
}
std::string Hex(ByteBuffer const& bytes) {
  static char const digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// "feature=value" of each parsed entry, "*" marking a variable, "#mode" its mode, then its pairs.
std::vector<std::string> Describe(std::vector<AutoConfigInfo> const& entries) {
  std::vector<std::string> out;
  for (AutoConfigInfo const& e : entries) {
    std::string line = U8(e.m_FeatureName) + (e.m_IsVariable ? "*" : "") + "#" + std::to_string(e.m_MappingMode) +
                       "@" + U8(e.m_Oid) + "=" + U8(e.m_Value);
    for (auto const& pair : e.m_Mappings) line += " [" + U8(pair.first) + ">" + U8(pair.second) + "]";
    out.push_back(line);
  }
  return out;
}

// Every header keyword, comments anywhere, CRLF lines, blocks with and without "end", a
// model-default for the model and one for another.
constexpr char kEveryMode[] =
    "comment; every mode once\r\n"
    "ACF_VALUE_EQUALS_MAP;duplex ;1.3.6.1.4.1.51234.9.1.0 ;ignored\r\n"
    "  default;not-installed\r\n"
    "  1;installed\r\n"
    "comment; inside a block\r\n"
    "end\r\n"
    "\r\n"
    "ACF_VALUE_CONTAINS_MAP;disk;1.3.6.1.4.1.51234.9.2.0\n"
    "default;no\n"
    "model-default;Talmo Model 22;yes\n"
    "model-default;talmo model 22;case\n"
    "Disk;installed\n"
    "end\n"
    "ACF_SEQUENCE_EQUALS;*VARHCF*;1.3.6.1.4.1.51234.9.3\n"
    "HCF;ACF_GET_INDEX\n"
    "end\n"
    "ACF_SEQUENCE_CONTAINS;feeder;1.3.6.1.4.1.51234.9.5.*VARHCF*\n"
    "500;small\n"
    "2000;large\n"
    "end\n"
    "ACF_SEQUENCE_CONTAINS_OID;bins;1.3.6.1.4.1.51234.9.6\n"
    "9.6.20;big\n"
    "9.6.10;small\n"
    "end\n"
    "ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH;paper;1.3.6.1.4.1.51234.9.7\n"
    "A4;a4\n"
    "Letter;letter\n"
    "comment; the last line is a comment and adds nothing";

TEST(AutoConfigMappingFile, EveryModeCommentsAndLineEnds) {
  std::vector<std::string> const expected = {
      "duplex#0@1.3.6.1.4.1.51234.9.1.0=not-installed [1>installed]",
      "disk#1@1.3.6.1.4.1.51234.9.2.0=yes [Disk>installed]",
      "*VARHCF**#2@1.3.6.1.4.1.51234.9.3= [HCF>ACF_GET_INDEX]",
      "feeder#3@1.3.6.1.4.1.51234.9.5.*VARHCF*= [500>small] [2000>large]",
      "bins#4@1.3.6.1.4.1.51234.9.6= [9.6.20>big] [9.6.10>small]",
      "paper#5@1.3.6.1.4.1.51234.9.7= [A4>a4] [Letter>letter]",
  };
  EXPECT_EQ(Describe(AutoConfigMappings::Parse(Bytes(kEveryMode), CXString(u"Talmo Model 22"), true)), expected);
  // Not the first run: the model-default line has no effect.
  auto later = AutoConfigMappings::Parse(Bytes(kEveryMode), CXString(u"Talmo Model 22"), false);
  ASSERT_EQ(later.size(), 6u);
  EXPECT_EQ(U8(later[1].m_Value), "no");
  // Another model on a first run: the default stays.
  EXPECT_EQ(U8(AutoConfigMappings::Parse(Bytes(kEveryMode), CXString(u"Talmo Model 23"), true)[1].m_Value), "no");
}

// A header keyword outside the table makes its block invalid: it is skipped up to its "end" and
// the next block parses as usual (it used to be applied with an unset mode).
TEST(AutoConfigMappingFile, UnknownKeywordSkipsItsBlock) {
  struct Case {
    char const* file;
    std::vector<std::string> expected;
  } const cases[] = {
      {"ACF_VALUE_EQUALS;duplex;1.2.3\ndefault;installed\n1;x\nend\nACF_VALUE_EQUALS_MAP;disk;1.2.4\ndefault;no\nend\n",
       {"disk#0@1.2.4=no"}},
      {"acf_value_equals_map;duplex;1.2.3\ndefault;installed\nend\n", {}},
      {" ACF_VALUE_EQUALS_MAP;duplex;1.2.3\ndefault;installed\n", {}},  // the keyword is not trimmed
      {"", {}},
      {"\n\n\r\n", {}},
      {"ACF_VALUE_EQUALS_MAP", {"#0@="}},
      // A stray "end" heads a block of its own, whose keyword is unknown: the block under it goes too.
      {"ACF_VALUE_EQUALS_MAP;a;1\nend\nend\nACF_SEQUENCE_EQUALS;b;2\nend\nACF_SEQUENCE_EQUALS;c;3\n",
       {"a#0@1=", "c#2@3="}},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Describe(AutoConfigMappings::Parse(Bytes(c.file), CXString(), true)), c.expected) << c.file;
}

TEST(AutoConfigMatching, RulesOfEachMode) {
  auto entry = [](std::int32_t mode) {
    AutoConfigInfo info;
    info.m_MappingMode = mode;
    info.m_Mappings = {{CXString(u"A4"), CXString(u"a4")}, {CXString(u"Letter"), CXString(u"letter")}};
    return info;
  };
  struct Case {
    std::int32_t mode;
    std::vector<char16_t const*> rows;
    char const* expected;  // the answer to the last row
  } const cases[] = {
      {ACF_VALUE_EQUALS_MAP, {u"A4"}, "a4"},
      {ACF_VALUE_EQUALS_MAP, {u"A4 tray"}, ""},
      {ACF_VALUE_EQUALS_MAP, {u"a4"}, ""},  // case-sensitive
      {ACF_VALUE_CONTAINS_MAP, {u"tray Letter"}, "letter"},
      {ACF_SEQUENCE_CONTAINS, {u"A4", u"Letter"}, "letter"},
      // The first pair fixes the result: a later row matching a later pair changes nothing.
      {ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH, {u"A4", u"Letter"}, ""},
      {ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH, {u"Letter", u"A4"}, "a4"},
      {ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH, {u"Letter", u"Letter"}, ""},
      {-1, {u"A4"}, ""},
  };
  for (Case const& c : cases) {
    AutoConfigInfo info = entry(c.mode);
    CXString last;
    for (char16_t const* row : c.rows) last = info.GetMappedValue(CXString(row));
    EXPECT_EQ(U8(last), c.expected) << c.mode << " " << c.rows.size();
  }
}

TEST(AutoConfigMatching, TextOfAnAnswer) {
  auto record = [](std::int32_t type, std::u16string const& value, std::int32_t length, std::int32_t number) {
    SimpleOID answer{};
    answer.nType = type;
    std::copy(value.begin(), value.end(), answer.szValue);
    answer.nLength = length;
    answer.nValue = number;
    return answer;
  };
  EXPECT_EQ(U8(AutoConfigMappings::AnswerText(record(2, u"", 4, -17))), "-17");
  EXPECT_EQ(U8(AutoConfigMappings::AnswerText(record(4, u"Disk 80GB", 9, 0))), "Disk 80GB");
  EXPECT_EQ(U8(AutoConfigMappings::AnswerText(record(4, std::u16string(u"\0\x1A", 2), 2, 0))), "00 1A");
  EXPECT_EQ(U8(AutoConfigMappings::AnswerText(record(4, std::u16string(u"A\0\xFF", 3), 3, 0))), "41 00 FF");
  // A length beyond what the record holds reads no further than the record.
  EXPECT_EQ(AutoConfigMappings::AnswerText(record(4, std::u16string(u"\0", 1), 100000, 0)).GetLength(), 255 * 3 - 1);
}

std::vector<AutoConfigInfo> CacheEntries() {
  std::vector<AutoConfigInfo> entries(3);
  entries[0].m_FeatureName = u"ab";
  entries[0].m_Value = u"c";
  entries[1].m_FeatureName = u"*VARX*";
  entries[1].m_Value = u"2";
  entries[1].m_IsVariable = true;
  entries[2].m_FeatureName = u"d";  // an empty value is written too
  return entries;
}

TEST(AutoConfigCache, GoldenBytesAndRoundTrip) {
  ByteBuffer bytes;
  AutoConfigMappings::WriteCacheBytes(CacheEntries(), bytes);
  EXPECT_EQ(Hex(bytes), "02000000" "0400" "61006200" "0200" "6300" "0200" "6400" "0000");
  std::vector<AutoConfigInfo> read;
  AutoConfigMappings::ReadCacheBytes(bytes, read);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(U8(read[0].m_FeatureName) + "=" + U8(read[0].m_Value), "ab=c");
  EXPECT_EQ(U8(read[1].m_FeatureName) + "=" + U8(read[1].m_Value), "d=");
}

// A damaged record: entries are read up to the end of the bytes and no further; a partly
// present entry is dropped.
TEST(AutoConfigCache, CountPastTheEndStopsAtTheEnd) {
  ByteBuffer good;
  AutoConfigMappings::WriteCacheBytes(CacheEntries(), good);
  struct Case {
    std::size_t keep;  // bytes of the record kept
    std::uint8_t count;
    std::size_t entries;
  } const cases[] = {{good.size(), 200, 2}, {good.size() - 1, 2, 1}, {14, 2, 1}, {13, 2, 0}, {4, 9, 0}, {3, 1, 0},
                     {0, 0, 0}};
  for (Case const& c : cases) {
    ByteBuffer bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep));
    if (!bytes.empty()) bytes[0] = c.count;
    std::vector<AutoConfigInfo> read;
    AutoConfigMappings::ReadCacheBytes(bytes, read);
    EXPECT_EQ(read.size(), c.entries) << c.keep;
  }
}

// A helper whose mapping file the test gives; its worker's work runs on the test's thread.
class TestAutoConfig : public AutoConfig {
 public:
  explicit TestAutoConfig(std::string file, CXString const& community = CXString(u"tlmsecret"))
      : AutoConfig(community), m_file(std::move(file)) {}
  // The worker may still call LoadMappingFile: it stops before this class's members go.
  ~TestAutoConfig() override { ShutDownThreads(); }
  using AutoConfig::ProvideCacheDataBytes;
  using AutoConfig::RunAutoConfig;
  using AutoConfig::RunDownloadThread;
  using AutoConfig::UnpackCachedDataBytes;

 protected:
  bool LoadMappingFile(ByteBuffer& file) override {
    file = Bytes(m_file);
    return !m_file.empty();
  }

 private:
  std::string m_file;
};

class AutoConfigDeviceTest : public ::testing::Test {
 protected:
  AutoConfigDeviceTest()
      : printer(u"Auto Printer", u"Auto Driver"),
        product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString()) {}
  void SetUp() override {
    if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
    port = tlm::testing::FreeUdpPort();
    HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  }
  std::unique_ptr<tlm::testing::Snmpd> Start(std::string const& lines) {
    std::unique_ptr<tlm::testing::Snmpd> snmpd;
    port = tlm::testing::StartOnFreeUdpPort(port, [&](int free, std::string const& n) {
      HostProfile::Set("network", "ports", "161:" + std::to_string(free));
      snmpd = std::make_unique<tlm::testing::Snmpd>(root.Path() / ("snmpd" + n), "127.0.0.1", free,
                                                    "rocommunity tlmsecret\n" + lines);
      return snmpd->WaitReady("-v1 -c tlmsecret");
    });
    EXPECT_NE(port, 0) << "snmpd did not start in five attempts";
    return snmpd;
  }
  // Port known, nothing downloaded: the worker's work is the test's to run.
  void Prepare(TestAutoConfig& helper) {
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(kAddress), &product);
  }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer;
  ProductData product;
  int port = 0;
};

constexpr char kDeviceTables[] =
    "override 1.3.6.1.4.1.51234.9.1.0 integer 1\n"
    "override 1.3.6.1.4.1.51234.9.2.0 octet_str \"Internal Disk 80GB\"\n"
    "override 1.3.6.1.4.1.51234.9.3.1 octet_str \"Tray\"\n"
    "override 1.3.6.1.4.1.51234.9.3.2 octet_str \"HCF\"\n"
    "override 1.3.6.1.4.1.51234.9.3.3 octet_str \"Tray\"\n"
    "override 1.3.6.1.4.1.51234.9.5.1.1 octet_str \"capacity 2000\"\n"
    "override 1.3.6.1.4.1.51234.9.5.2.1 octet_str \"capacity 500\"\n"
    "override 1.3.6.1.4.1.51234.9.5.2.2 octet_str \"capacity 2000\"\n"
    "override 1.3.6.1.4.1.51234.9.6.10 integer 1\n"
    "override 1.3.6.1.4.1.51234.9.6.20 integer 1\n"
    "override 1.3.6.1.4.1.51234.9.7.1 octet_str \"Letter tray\"\n"
    "override 1.3.6.1.4.1.51234.9.7.2 octet_str \"A4 tray\"\n"
    "override 1.3.6.1.4.1.51234.9.7.3 octet_str \"Letter tray\"\n"
    "override 1.3.6.1.4.1.51234.9.8.0 integer 0\n"
    "override 1.3.6.1.4.1.51234.9.9.0 integer 7\n";

constexpr char kVariablesFile[] =
    "ACF_VALUE_EQUALS_MAP;*VARNONE*;1.3.6.1.4.1.51234.9.8.0\n"
    "0;UNSPECIFIED\n"
    "end\n"
    "ACF_VALUE_EQUALS_MAP;kept;1.3.6.1.4.1.51234.9.*VARNONE*\n"
    "default;file-default\n"
    "7;from-device\n"
    "end\n"
    "ACF_VALUE_EQUALS_MAP;unknown-variable;1.3.6.1.4.1.51234.9.9.0*VARNEVER*\n"
    "default;file-default\n"
    "end\n";

TEST_F(AutoConfigDeviceTest, EveryModeAgainstSnmpd) {
  auto snmpd = Start(kDeviceTables);
  TestAutoConfig helper(std::string(kEveryMode) + "\nend\n" + kVariablesFile);
  Prepare(helper);
  EXPECT_TRUE(helper.RunAutoConfig());
  std::vector<std::string> const expected = {
      "duplex#0@1.3.6.1.4.1.51234.9.1.0=installed [1>installed]",
      "disk#1@1.3.6.1.4.1.51234.9.2.0=installed [Disk>installed]",
      // HCF is row 2: its index is the variable's value, and the next entry walks that row.
      "*VARHCF**#2@1.3.6.1.4.1.51234.9.3=2 [HCF>ACF_GET_INDEX]",
      "feeder#3@1.3.6.1.4.1.51234.9.5.2=large [500>small] [2000>large]",
      // Row 10 matches the second pair, row 20 the first, which overrides it.
      "bins#4@1.3.6.1.4.1.51234.9.6=big [9.6.20>big] [9.6.10>small]",
      // Row 1 matches the second pair, row 2 the first: it fixes the result.
      "paper#5@1.3.6.1.4.1.51234.9.7=a4 [A4>a4] [Letter>letter]",
      "*VARNONE**#0@1.3.6.1.4.1.51234.9.8.0=UNSPECIFIED [0>UNSPECIFIED]",
      "kept#0@1.3.6.1.4.1.51234.9.*VARNONE*=file-default [7>from-device]",
      "unknown-variable#0@1.3.6.1.4.1.51234.9.9.0*VARNEVER*=file-default",
  };
  EXPECT_EQ(Describe(helper.GetParsedList()), expected);
  std::vector<CXString> names, values;
  helper.GetFeatureValuePairs(names, values);
  std::vector<std::string> pairs;
  for (std::size_t i = 0; i < names.size(); ++i) pairs.push_back(U8(names[i]) + "=" + U8(values[i]));
  EXPECT_EQ(pairs, (std::vector<std::string>{"duplex=installed", "disk=installed", "feeder=large", "bins=big",
                                             "paper=a4", "kept=file-default", "unknown-variable=file-default"}));
}

// A device whose GET-NEXT answers the OID it was asked for (a pass script of snmpd): the walk ends
// there instead of asking for ever.
TEST_F(AutoConfigDeviceTest, WalkThatRepeatsItsRowEnds) {
  std::filesystem::path script = root.Path() / "loop.sh";
  std::ofstream(script) << "#!/bin/sh\n"
                           "echo .1.3.6.1.4.1.51234.77.1\necho string\necho looping\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  auto snmpd = Start("pass .1.3.6.1.4.1.51234.77 /bin/sh " + script.string() + "\n");
  TestAutoConfig helper("ACF_SEQUENCE_CONTAINS;loop;1.3.6.1.4.1.51234.77\ndefault;none\nloop;seen\nend\n");
  Prepare(helper);
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(helper.RunAutoConfig());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(U8(helper.GetParsedList()[0].m_Value), "seen");
}

// A device that does not answer the probe: the file defaults stay and the run is no success.
TEST_F(AutoConfigDeviceTest, SilentDeviceKeepsTheDefaults) {
  TestAutoConfig helper(kEveryMode);
  Prepare(helper);
  EXPECT_FALSE(helper.RunAutoConfig());
  auto entries = helper.GetParsedList();
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(U8(entries[0].m_Value), "not-installed");
  EXPECT_EQ(U8(entries[1].m_Value), "no");
}

// A wrong community: snmpd does not answer, which is the same as no device.
TEST_F(AutoConfigDeviceTest, WrongCommunityIsNoDevice) {
  auto snmpd = Start(kDeviceTables);
  TestAutoConfig helper(kEveryMode, CXString(u"wrong"));
  Prepare(helper);
  EXPECT_FALSE(helper.RunAutoConfig());
  EXPECT_EQ(U8(helper.GetParsedList()[0].m_Value), "not-installed");
}

// The first run writes "AutoConfigHasRun"; a later one with an empty port starts no worker.
TEST_F(AutoConfigDeviceTest, FirstRunMarkAndEmptyPort) {
  TestAutoConfig helper("");
  helper.Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(), &product);
  EXPECT_TRUE(helper.AllowEmptyPortCaseToExecute());
  HANDLE thread = helper.RunDownloadThread();
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  DWORD type = 0, value = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer.Get(), const_cast<LPWSTR>(u"AutoConfigHasRun"), &type,
                            reinterpret_cast<LPBYTE>(&value), sizeof value, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 1u);
  TestAutoConfig later("");
  later.Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(), &product);
  EXPECT_FALSE(later.AllowEmptyPortCaseToExecute());
  EXPECT_EQ(later.RunDownloadThread(), nullptr);
}

// The record goes into the cache; only bytes that differ from the stored ones clear the
// DEVMODE merge cache.
TEST_F(AutoConfigDeviceTest, IdenticalBytesLeaveTheMergeCacheAlone) {
  auto snmpd = Start("");
  TestAutoConfig helper(kEveryMode);
  Prepare(helper);
  helper.RunAutoConfig();
  DWORD needed = 0;
  std::vector<BYTE> info(4096);
  ASSERT_TRUE(GetPrinterW(printer.Get(), 2, info.data(), static_cast<DWORD>(info.size()), &needed));
  CXString merged = User::GetUserBasePathFromRegistry(true) +
                    TalmoUtilities::ConvertPrinterNameToRegistryKey(
                        CXString(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPrinterName), printer.Get()) +
                    u"\\MergedDms\\2ndLevel";
  auto plant = [&] {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, merged, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  };
  auto present = [&] {
    HKEY key = nullptr;
    bool found = RegOpenKeyExW(HKEY_CURRENT_USER, merged, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (found) RegCloseKey(key);
    return found;
  };
  plant();
  ByteBuffer bytes;
  ASSERT_TRUE(helper.ProvideCacheDataBytes(bytes));
  EXPECT_FALSE(present()) << "nothing cached yet: new options";
  DataCache cache(printer.Get(), TalmoUtilities::ConvertPortNameToRegistryKey(CXString(kAddress)),
                  AutoConfig::kAutoConfigCacheSeed, true);
  ASSERT_TRUE(cache.SetCachedValue(u"XAutoConfig", bytes, false));
  plant();
  ByteBuffer again;
  ASSERT_TRUE(helper.ProvideCacheDataBytes(again));
  EXPECT_EQ(again, bytes);
  EXPECT_TRUE(present()) << "the same options: the merged DEVMODEs stay";

  // A new helper reads the record back (its own seed) into its cached list.
  TestAutoConfig reader(kEveryMode);
  Prepare(reader);
  std::vector<std::string> cached;
  for (AutoConfigInfo const& e : reader.GetCachedList()) cached.push_back(U8(e.m_FeatureName) + "=" + U8(e.m_Value));
  EXPECT_EQ(cached, (std::vector<std::string>{"duplex=not-installed", "disk=no", "feeder=", "bins=", "paper="}));
}

// A real data model: options inside the installable-options collection, a boolean at the top.
constexpr LONG kOptions = 926, kHardDrive = 270, kDuplexUnit = 271, kBlackAndWhiteOnly = 838;

class AutoConfigModelTest : public AutoConfigDeviceTest {
 protected:
  AutoConfigModelTest() : source("device", trace) {
    source.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kOptions), F(kBlackAndWhiteOnly)}, true);
      caps.AddSupportedFeatures(Path({kOptions}), {F(kHardDrive), F(kDuplexUnit)}, true);
      caps.SetSupportedValues(Path({kOptions, kHardDrive}), {V(7858), V(7859)}, false);
      caps.SetSupportedValues(Path({kOptions, kDuplexUnit}), {V(7860), V(7861)}, false);
    };
    source.update = [](FeatureServices&) {};
    std::vector<DataSource*> sources{&source};
    fixture.manager->PopulateFromSourceData(sources, false);
  }
  LONG Option(LONG feature) {
    return fixture.manager->GetFeatures(F(kOptions)).GetOptionFeature(F(feature)).GetValue().GetValueEnum();
  }
  bool Boolean() {
    bool value = false;
    fixture.manager->GetFeatures().GetBooleanFeature(F(kBlackAndWhiteOnly)).GetValue(value,
                                                                                     FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }

  std::vector<std::string> trace;
  TracingDataSource source;
  ManagerFixture fixture;
};

constexpr char kModelFile[] =
    "ACF_VALUE_EQUALS_MAP;installable-duplex-unit-actual;1.3.6.1.4.1.51234.9.1.0\n"
    "default;not-installed\n"
    "1;installed\n"
    "end\n"
    "ACF_VALUE_CONTAINS_MAP;installable-hard-drive-actual;1.3.6.1.4.1.51234.9.2.0\n"
    "default;not-installed\n"
    "Disk;installed\n"
    "end\n"
    "ACF_VALUE_EQUALS_MAP;tlmd-device-hidden-black-and-white-only;1.3.6.1.4.1.51234.9.9.0\n"
    "default;BOOLEAN_FALSE\n"
    "7;BOOLEAN_TRUE\n"
    "end\n";

TEST_F(AutoConfigModelTest, DefaultsThenDeviceResultsInTheModel) {
  TestAutoConfig helper(kModelFile);
  helper.SetDefaults(product, *fixture.manager);
  EXPECT_EQ(Option(kDuplexUnit), 7860);
  EXPECT_EQ(Option(kHardDrive), 7858);
  EXPECT_FALSE(Boolean());

  auto snmpd = Start(kDeviceTables);
  Prepare(helper);
  ASSERT_TRUE(helper.RunAutoConfig());
  helper.UpdateDataModel(fixture.manager.get(), nullptr);  // nothing under way: the results are written
  EXPECT_EQ(Option(kDuplexUnit), 7861);
  EXPECT_EQ(Option(kHardDrive), 7859);
  EXPECT_TRUE(Boolean());
  helper.SignalStopEvent();
}

// A feature the dictionaries do not hold fails in the feature lookup, and the caller hears of it.
TEST_F(AutoConfigModelTest, UnknownFeatureReachesTheCaller) {
  TestAutoConfig helper("ACF_VALUE_EQUALS_MAP;no-such-feature;1.2\ndefault;installed\nend\n");
  EXPECT_ANY_THROW(helper.SetDefaults(product, *fixture.manager));
}

}  // namespace

namespace {

// The frame's own worker runs the download while a second thread reads the results and the
// owner then writes them: the reader sees the defaults or the device's results, never a mix
// that crashes, and the destructor stops the worker.
TEST_F(AutoConfigModelTest, ReaderRacesTheWorker) {
  auto snmpd = Start(kDeviceTables);
  for (int round = 0; round < 3; ++round) {
    auto helper = std::make_unique<TestAutoConfig>(kModelFile);
    std::atomic<bool> done{false};
    std::thread reader([&] {
      while (!done) {
        std::vector<CXString> names, values;
        helper->GetFeatureValuePairs(names, values);
        EXPECT_EQ(names.size(), values.size());
      }
    });
    // Termination mode 3 starts the worker; the model's thread waits for and takes its result.
    helper->InitializeWithDataModel(ThreadedBidi::TERMINATION_MODE_3, CXString(kAddress), &product,
                                    fixture.manager.get(), nullptr);
    done = true;
    reader.join();
    EXPECT_EQ(Option(kDuplexUnit), 7861);
    helper.reset();
  }
}

}  // namespace

// The transaction against Debian's snmpd on loopback, reached through the host profile's port
// map in place of 161: values as snmpget and snmpwalk give them, SET, version 3 with SHA and
// MD5, the probe order and the per-device version cache in the registry.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>

#include "HiveValue.h"
#include "CSNMPTransaction.h"
#include "NetworkInterfaces.h"
#include "PipedProcess.h"
#include "SnmpV3Settings.h"
#include "SnmpdPeer.h"
#include "XMutex.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::testing::Snmpd;
using tlm::testing::UdpPeer;

constexpr char kObjects[] =
    "override 1.3.6.1.4.1.99999.1.0 octet_str \"tlm-test\"\n"
    "override 1.3.6.1.4.1.99999.2.0 integer 300\n"
    "override -rw 1.3.6.1.4.1.99999.3.0 integer 5\n"
    "override -rw 1.3.6.1.4.1.99999.4.0 octet_str \"old\"\n";

std::string Text(WCHAR const* text) { return tlm::platform::Utf16ToUtf8(text); }

SimpleOID Record(char16_t const* oid) {
  SimpleOID record{};
  for (int i = 0; oid[i]; ++i) record.szOID[i] = oid[i];
  return record;
}

// The version cache value of `address` as the registry's database holds it: "type:hex data".
std::string CachedVersion(std::filesystem::path const& root, std::string const& address) {
  return tlm::testing::UserHiveValue(root, "snmp", address);
}

void CacheVersion(char16_t const* address, DWORD version) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo\\utility\\snmp", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, address, 0, REG_BINARY, reinterpret_cast<BYTE const*>(&version), sizeof version);
  RegCloseKey(key);
}

class SnmpdTransaction : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
    port_ = tlm::testing::FreeUdpPort();
    tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port_));
  }
  // 127.0.0.1: the v1 communities and the SHA user; 127.0.0.2: only the MD5 user.
  void StartBoth() {
    port_ = tlm::testing::StartOnFreeUdpPort(port_, [&](int port, std::string const& n) {
      tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port));
      sha_ = std::make_unique<Snmpd>(root_.Path() / ("sha" + n), "127.0.0.1", port,
                                     std::string("rocommunity tlmread 127.0.0.1\nrwcommunity tlmwrite 127.0.0.1\n") +
                                         "createUser " + tlm::testing::kV3User + " SHA \"" + tlm::testing::kV3Auth +
                                         "\" DES \"" + tlm::testing::kV3Priv + "\"\nrwuser " +
                                         tlm::testing::kV3User + " priv\n" + kObjects);
      md5_ = std::make_unique<Snmpd>(root_.Path() / ("md5" + n), "127.0.0.2", port,
                                     std::string("createUser ") + tlm::testing::kV3User + " MD5 \"" +
                                         tlm::testing::kV3Auth + "\" DES \"" + tlm::testing::kV3Priv +
                                         "\"\nrwuser " + tlm::testing::kV3User + " priv\n" + kObjects);
      return sha_->WaitReady("-v1 -c tlmread") && md5_->WaitReady(Snmpd::V3Options("MD5"));
    });
    ASSERT_NE(port_, 0) << "snmpd did not start in five attempts";
  }
  tlm::testing::TempRoot root_;
  int port_ = 0;
  std::unique_ptr<Snmpd> sha_, md5_;
};

TEST_F(SnmpdTransaction, Version1GetAndMultiGetAgreeWithSnmpget) {
  StartBoth();
  CSNMPTransaction transaction;
  ASSERT_TRUE(transaction.initialize("tlmread", "tlmwrite"));
  SimpleOID text = Record(u"1.3.6.1.4.1.99999.1.0");
  ASSERT_EQ(transaction.ExecuteOneOID(u"127.0.0.1", &text), 1);
  EXPECT_EQ("\"" + Text(text.szValue) + "\"", sha_->Tool("snmpget", "-v1 -c tlmread -On -Oqv", "1.3.6.1.4.1.99999.1.0"));
  EXPECT_EQ(text.nType, 4);

  CSimpleOIDList list(1);
  list.AddOID(u"1.3.6.1.4.1.99999.2.0");
  list.AddOID(u"1.3.6.1.2.1.1.5.0");
  list.AddOID(u"1.3.6.1.2.1.1.3.0");
  ASSERT_EQ(transaction.ExecuteMultOID(u"127.0.0.1", &list), 1);
  std::string expected =
      sha_->Tool("snmpget", "-v1 -c tlmread -On -Oqv -Ot", "1.3.6.1.4.1.99999.2.0 1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(std::to_string(list.GetItem(0)->nValue) + "\n\"" + Text(list.GetItem(1)->szValue) + "\"", expected);
  EXPECT_EQ(list.GetItem(2)->nType, 0x43);  // TimeTicks
  // The version that answered is cached for the address as four bytes.
  EXPECT_EQ(CachedVersion(root_.Path(), "127.0.0.1"), "3:00000000");
}

TEST_F(SnmpdTransaction, GetNextWalkGivesWhatSnmpwalkGives) {
  StartBoth();
  CSNMPTransaction transaction;
  ASSERT_TRUE(transaction.initialize("tlmread", "tlmwrite"));
  std::string walked;
  CXString at = u"1.3.6.1.2.1.1";
  for (int i = 0; i < 50; ++i) {
    SimpleOID next{};
    if (transaction.ExecuteGetNextOID(u"127.0.0.1", at, &next) != 1) break;
    std::string oid = Text(next.szOID);
    if (oid.rfind("1.3.6.1.2.1.1.", 0) != 0) break;
    walked += (walked.empty() ? "." : "\n.") + oid;
    at = next.szOID;
  }
  std::string expected = sha_->Tool("snmpwalk", "-v1 -c tlmread -On -Oq", "1.3.6.1.2.1.1");
  std::string oids;
  for (std::size_t start = 0; start < expected.size();) {
    std::size_t end = expected.find('\n', start);
    std::string line = expected.substr(start, end - start);
    oids += (oids.empty() ? "" : "\n") + line.substr(0, line.find(' '));
    start = end == std::string::npos ? expected.size() : end + 1;
  }
  EXPECT_FALSE(walked.empty());
  EXPECT_EQ(walked, oids);
}

TEST_F(SnmpdTransaction, SetWritesWhatSnmpgetReadsBack) {
  StartBoth();
  CSNMPTransaction transaction;
  ASSERT_TRUE(transaction.initialize("tlmread", "tlmwrite"));
  CSimpleOIDList list(1);
  SimpleOID* number = list.AddOID(u"1.3.6.1.4.1.99999.3.0");
  number->nType = 2;
  number->nValue = 300;
  number->nLength = 4;
  ASSERT_EQ(transaction.ExecuteSetMultiOID(u"127.0.0.1", &list), 1);
  EXPECT_EQ(sha_->Tool("snmpget", "-v1 -c tlmread -Oqv", "1.3.6.1.4.1.99999.3.0"), "300");
  // A width of one sends the low byte only: 300 becomes 44.
  number->nLength = 1;
  ASSERT_EQ(transaction.ExecuteSetMultiOID(u"127.0.0.1", &list), 1);
  EXPECT_EQ(sha_->Tool("snmpget", "-v1 -c tlmread -Oqv", "1.3.6.1.4.1.99999.3.0"), "44");
}

TEST_F(SnmpdTransaction, Version3ShaAndMd5AgreeWithSnmpget) {
  StartBoth();
  CSNMPTransaction transaction;
  struct Case {
    char16_t const* address;
    SNMP_VERSION_SUPPORTED version;
    Snmpd* daemon;
    char const* auth;
  } cases[] = {{u"127.0.0.1", SNMP_V3_SHA, sha_.get(), "SHA"}, {u"127.0.0.2", SNMP_V3_MD5, md5_.get(), "MD5"}};
  for (auto const& c : cases) {
    CSimpleOIDList list(1);
    list.AddOID(u"1.3.6.1.4.1.99999.1.0");
    list.AddOID(u"1.3.6.1.4.1.99999.2.0");
    ASSERT_EQ(transaction.ExecuteMultOID(c.address, &list, c.version), 1) << c.auth;
    EXPECT_EQ("\"" + Text(list.GetItem(0)->szValue) + "\"\n" + std::to_string(list.GetItem(1)->nValue),
              c.daemon->Tool("snmpget", Snmpd::V3Options(c.auth) + " -On -Oqv",
                             "1.3.6.1.4.1.99999.1.0 1.3.6.1.4.1.99999.2.0"));
    SimpleOID next{};
    ASSERT_EQ(transaction.ExecuteGetNextOID(c.address, u"1.3.6.1.4.1.99999.1.0", &next, c.version), 1);
    std::string expected = c.daemon->Tool("snmpgetnext", Snmpd::V3Options(c.auth) + " -On -Oq", "1.3.6.1.4.1.99999.1.0");
    EXPECT_EQ("." + Text(next.szOID), expected.substr(0, expected.find(' ')));
  }
}

// The probe: each row starts from a cached version and a set of daemons, and names the result and
// the version the cache holds afterwards.
TEST_F(SnmpdTransaction, AVersion1AnswerThatNoLongerComesIsProbedWithShaThenMd5) {
  StartBoth();
  CacheVersion(u"127.0.0.2", SNMP_V1);
  CSNMPTransaction transaction;
  ASSERT_TRUE(transaction.initialize("tlmread", "tlmwrite"));
  SimpleOID record = Record(u"1.3.6.1.4.1.99999.1.0");
  EXPECT_EQ(transaction.ExecuteOneOID(u"127.0.0.2", &record), 1);
  EXPECT_EQ(Text(record.szValue), "tlm-test");
  EXPECT_EQ(md5_->Tool("snmpget", "-v1 -c tlmread -Oqv", "1.3.6.1.4.1.99999.1.0"), "");
  EXPECT_EQ(CachedVersion(root_.Path(), "127.0.0.2"), "3:02000000");  // MD5 now
}

TEST_F(SnmpdTransaction, NoSuchObjectOnVersion3EndsTheProbe) {
  StartBoth();
  CacheVersion(u"127.0.0.1", SNMP_V3_SHA);
  CSNMPTransaction transaction;
  ASSERT_TRUE(transaction.initialize("tlmread", "tlmwrite"));
  SimpleOID record = Record(u"1.3.6.1.4.1.99999.77.0");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(transaction.ExecuteOneOID(u"127.0.0.1", &record), 0);
  EXPECT_EQ(record.nType, 5);
  // Version 1 would have waited its two seconds for an answer that never comes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
  EXPECT_EQ(CachedVersion(root_.Path(), "127.0.0.1"), "3:01000000");
}

TEST_F(SnmpdTransaction, AnUnparsableVersion1AnswerEndsTheProbe) {
  UdpPeer device(port_);
  std::thread answer([&] {
    sockaddr_in from{};
    if (!device.Receive(3000, &from).empty()) device.SendTo({0x30, 0x03, 0x02, 0x01, 0x05}, from);
  });
  CSNMPTransaction transaction;
  ASSERT_TRUE(transaction.initialize("tlmread", "tlmwrite"));
  SimpleOID record = Record(u"1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(transaction.ExecuteOneOID(u"127.0.0.1", &record), 0);
  answer.join();
  EXPECT_TRUE(device.Receive(300).empty());  // no version 3 request followed
  EXPECT_EQ(CachedVersion(root_.Path(), "127.0.0.1"), "3:00000000");
  SXError error;
  transaction.GetLastError(error);
  EXPECT_EQ(error.code, 14000u);
}

TEST_F(SnmpdTransaction, ASignalledStopEventSendsNothing) {
  UdpPeer device(port_);
  HANDLE stop = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  CSNMPTransaction transaction(stop);
  ASSERT_TRUE(transaction.initialize("tlmread", "tlmwrite"));
  SimpleOID record = Record(u"1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(transaction.ExecuteOneOID(u"127.0.0.1", &record), 0);
  CSimpleOIDList list(0);
  list.AddItem(&record);
  EXPECT_EQ(transaction.ExecuteSetMultiOID(u"127.0.0.1", &list), 0);
  EXPECT_TRUE(device.Receive(300).empty());
  CloseHandle(stop);
}

TEST_F(SnmpdTransaction, RefusesMissingListsAndEmptyCommunities) {
  CSNMPTransaction transaction;
  EXPECT_FALSE(transaction.initialize("", "x"));
  EXPECT_FALSE(transaction.initialize(nullptr, "x"));
  ASSERT_TRUE(transaction.initialize("tlmread", "tlmwrite"));
  EXPECT_EQ(transaction.ExecuteMultOID(u"127.0.0.1", static_cast<CSimpleOIDList*>(nullptr)), 0);
  EXPECT_EQ(transaction.ExecuteOneOID(u"  ", nullptr), 0);
  EXPECT_EQ(transaction.ExecuteGetMultiNextOID(u"127.0.0.1", u"1.3", nullptr), 0);
}

}  // namespace

namespace {

// Started by the test below in a process of its own: holds the version 3 mutex for a while.
TEST(V3MutexChild, HoldsTheMutex) {
  XMutex mutex(u"X_SNMPV3_MUTEX");
  ASSERT_EQ(mutex.Wait(5000), static_cast<DWORD>(WAIT_OBJECT_0));
  std::printf("held\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

TEST_F(SnmpdTransaction, Version3RequestsOfTwoProcessesAreSerialised) {
  StartBoth();
  tlm::testing::PipedProcess holder("commdll_tests", {"--gtest_filter=V3MutexChild.HoldsTheMutex"});
  std::string line;
  while (holder.Line(line) && line.rfind("held", 0) != 0) {
  }
  ASSERT_EQ(line.substr(0, 4), "held");
  auto start = std::chrono::steady_clock::now();
  CSNMPTransaction transaction;
  CSimpleOIDList list(1);
  list.AddOID(u"1.3.6.1.4.1.99999.1.0");
  EXPECT_EQ(transaction.ExecuteMultOID(u"127.0.0.1", &list, SNMP_V3_SHA), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(holder.Wait(), 0);
}

}  // namespace

namespace {

// What tlmhost writes, its errors too, for the arguments of a text of words.
std::string Tlmhost(std::string const& arguments) {
  std::vector<std::string> argv = tlm::testing::Words(arguments);
  argv.insert(argv.begin(), tlm::testing::BuiltProgram("tlmhost"));
  return tlm::testing::RunProgram(argv, tlm::testing::Errors::Joined).output;
}

TEST_F(SnmpdTransaction, TlmhostSnmpPrintsAsSnmpgetDoes) {
  StartBoth();
  std::string objects = "1.3.6.1.4.1.99999.1.0 1.3.6.1.4.1.99999.2.0 1.3.6.1.2.1.1.2.0 1.3.6.1.2.1.1.5.0";
  EXPECT_EQ(Tlmhost("snmp get 127.0.0.1 " + objects + " --community tlmread --version 1"),
            sha_->Tool("snmpget", "-v1 -c tlmread -On", objects));
  EXPECT_EQ(Tlmhost("snmp walk 127.0.0.1 1.3.6.1.4.1.99999 --version 3"),
            sha_->Tool("snmpwalk", Snmpd::V3Options("SHA") + " -On", "1.3.6.1.4.1.99999"));
  EXPECT_EQ(Tlmhost("snmp set 127.0.0.1 1.3.6.1.4.1.99999.4.0 s new --community tlmwrite"),
            ".1.3.6.1.4.1.99999.4.0 = STRING: \"new\"");
  EXPECT_EQ(sha_->Tool("snmpget", "-v1 -c tlmread -On", "1.3.6.1.4.1.99999.4.0"),
            ".1.3.6.1.4.1.99999.4.0 = STRING: \"new\"");
  // The community is a secret: a failure names the device, never the community.
  std::string failed = Tlmhost("snmp get 127.0.0.1 1.3.6.1.2.1.1.5.0 --community s3cret-name --version 1");
  EXPECT_EQ(failed.find("s3cret-name"), std::string::npos);
  EXPECT_NE(failed.find("no answer from 127.0.0.1"), std::string::npos);
}

TEST(TlmhostNet, InterfacesListsWhatNetworkInterfacesReads) {
  tlm::testing::TempRoot root;
  std::string expected;
  for (auto const& network : NetworkInterfaces::GetInterfaces())
    expected += "interface " + Text(network.Address) + " mask " + Text(network.SubnetMask) + "\n";
  for (auto const& location : NetworkInterfaces::GetLocations()) expected += "location " + Text(location) + "\n";
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  EXPECT_EQ(Tlmhost("net interfaces"), expected);
}

}  // namespace

namespace {

// The version 3 account is a sealed setting: the session uses it, and the registry's database
// holds none of it in the clear.
TEST_F(SnmpdTransaction, Version3UsesTheSealedAccountSetting) {
  SnmpV3Settings account;
  account.securityName = "tlmadmin";
  account.authPassphrase = "auth-Secret-4711";
  account.privPassphrase = "priv-Secret-0815";
  ASSERT_TRUE(SnmpV3Settings::Store(account));
  std::unique_ptr<Snmpd> snmpd;
  port_ = tlm::testing::StartOnFreeUdpPort(port_, [&](int port, std::string const& n) {
    tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port));
    snmpd = std::make_unique<Snmpd>(
        root_.Path() / ("account" + n), "127.0.0.1", port,
        "createUser tlmadmin SHA \"auth-Secret-4711\" DES \"priv-Secret-0815\"\nrouser tlmadmin priv\n" +
            std::string(kObjects));
    return snmpd->WaitReady("-v3 -l authPriv -u tlmadmin -a SHA -A auth-Secret-4711 -x DES -X priv-Secret-0815");
  });
  ASSERT_NE(port_, 0) << "snmpd did not start in five attempts";
  CSNMPTransaction transaction;
  CSimpleOIDList list(1);
  list.AddOID(u"1.3.6.1.4.1.99999.1.0");
  ASSERT_EQ(transaction.ExecuteMultOID(u"127.0.0.1", &list, SNMP_V3_SHA), 1);
  EXPECT_EQ(Text(list.GetItem(0)->szValue), "tlm-test");
  std::string dump =
      tlm::testing::RunProgram({"sqlite3", (root_.Path() / "registry.db").string(), "SELECT hex(data) FROM key_values"})
          .output;
  for (std::string secret : {"auth-Secret-4711", "priv-Secret-0815", "tlmadmin"}) {
    std::string hex;
    char b[4];
    for (unsigned char c : secret) {
      std::snprintf(b, sizeof b, "%02X", c);
      hex += b;
    }
    EXPECT_EQ(dump.find(hex), std::string::npos) << secret;
    EXPECT_EQ(dump.find(tlm::testing::Hex16(secret)), std::string::npos) << secret;
  }
}

}  // namespace

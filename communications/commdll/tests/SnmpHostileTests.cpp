// Version 1 answers of a broken or hostile device, sent by a scripted loopback device: integers
// that do not fit 32 bits, OIDs whose arcs wrap or that do not fit their buffer, a multi-GET
// answering another object, and walks that cycle, stall or never end. Each is refused, and
// `tlmhost snmp` prints nothing for it and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include <string>

#include "../../../host/tests/TlmhostRun.h"
#include "CSNMPTransaction.h"
#include "CSNMPWrapper.h"
#include "PrintingDevice.h"
#include "SnmpAnswer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::testing::Asked;
using tlm::testing::Binding;
using tlm::testing::Bytes;
using tlm::testing::GetResponse;
using tlm::testing::GetResponseWithId;
using tlm::testing::IntegerContent;
using tlm::testing::OidContent;
using tlm::testing::ScriptedDevice;

constexpr char kObject[] = "1.3.6.1.4.1.99999.1.0";

int Type(Bytes const& m, int index = 0, char* oid = nullptr) {
  return CSNMPWrapper::ResponseType(m.data(), static_cast<int>(m.size()), index, nullptr, oid);
}

TEST(SnmpHostileAnswers, ValuesThatCannotBeReadWholeAreRefused) {
  Bytes const name = OidContent(kObject);
  Bytes longOid{0x2B};
  longOid.insert(longOid.end(), 600, 0x01);  // decodes to 1,203 characters in a shorter message
  struct Case {
    char const* what;
    Bytes message;
    int type;  // what ResponseType answers
  };
  const Case cases[] = {
      {"INTEGER of 4 bytes", GetResponse(7, {{name, 0x02, {0x7F, 0xFF, 0xFF, 0xFF}}}), 0x02},
      {"INTEGER without content", GetResponse(7, {{name, 0x02, {}}}), -1},
      {"INTEGER of 9 bytes (2^64 + 5)", GetResponse(7, {{name, 0x02, {1, 0, 0, 0, 0, 0, 0, 0, 5}}}), -1},
      {"INTEGER of 5 bytes", GetResponse(7, {{name, 0x02, {0, 0xFF, 0xFF, 0xFF, 0xFF}}}), -1},
      {"Counter32 of 5 bytes with a leading zero", GetResponse(7, {{name, 0x41, {0, 0xFF, 0xFF, 0xFF, 0xFF}}}), 0x41},
      {"Counter32 of 5 bytes", GetResponse(7, {{name, 0x41, {1, 0, 0, 0, 0}}}), -1},
      {"TimeTicks of 9 bytes", GetResponse(7, {{name, 0x43, {0, 0, 0, 0, 1, 0, 0, 0, 0}}}), -1},
      {"OID value of 32-bit arcs", GetResponse(7, {{name, 0x06, OidContent("1.3.4294967295")}}), 0x06},
      {"OID value with an arc of 2^32", GetResponse(7, {{name, 0x06, OidContent("1.3.4294967296")}}), -1},
      {"OID value cut inside an arc", GetResponse(7, {{name, 0x06, {0x2B, 0x06, 0x81}}}), -1},
      {"OID value too long for its buffer", GetResponse(7, {{name, 0x06, longOid}}), -1},
      {"name with an arc of 2^35", GetResponse(7, {{OidContent("1.3.6.34359738368"), 0x02, {5}}}), -1},
      {"request id of 9 bytes", GetResponseWithId({0, 0, 0, 0, 1, 0, 0, 0, 7}, {{name, 0x02, {5}}}), -1},
      {"request id without content", GetResponseWithId({}, {{name, 0x02, {5}}}), -1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Type(c.message), c.type);
    std::vector<unsigned char> out(c.message.size() + 1);
    int data = CSNMPWrapper::ResponseData(c.message.data(), static_cast<int>(c.message.size()), 0, out.data());
    if (c.type == -1) {
      EXPECT_EQ(data, -1);
    }
  }
  // What the accepted ones read.
  Bytes counter = GetResponse(7, {{name, 0x41, {0, 0xFF, 0xFF, 0xFF, 0xFF}}});
  std::uint32_t value = 0;
  CSNMPWrapper::ResponseData(counter.data(), static_cast<int>(counter.size()), 0, &value);
  EXPECT_EQ(value, 0xFFFFFFFFu);
  Bytes arc = GetResponse(7, {{name, 0x06, OidContent("1.3.4294967295")}});
  std::vector<char> text(arc.size() + 1);
  CSNMPWrapper::ResponseData(arc.data(), static_cast<int>(arc.size()), 0, text.data());
  EXPECT_STREQ(text.data(), "1.3.4294967295");
}

class SnmpHostileDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = tlm::testing::FreeUdpPort();
    tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port_));
  }
  static SimpleOID Record(std::string const& oid) {
    SimpleOID record{};
    for (std::size_t i = 0; i < oid.size(); ++i) record.szOID[i] = static_cast<WCHAR>(oid[i]);
    return record;
  }
  tlm::testing::TlmhostRun Tlmhost(std::vector<std::string> args) {
    return tlm::testing::RunTlmhost(root_.Path(), std::move(args));
  }

  tlm::testing::TempRoot root_;
  int port_ = 0;
};

TEST_F(SnmpHostileDevice, AMultiGetAnsweringAnotherObjectFailsWhole) {
  ScriptedDevice device(port_, [](Asked const& asked, Bytes const&) {
    // The first binding names another object; the second is the good answer to the second.
    return GetResponse(asked.id, {{OidContent("1.3.6.1.4.1.99999.9.0"), 0x02, {1}},
                                  {OidContent("1.3.6.1.4.1.99999.2.0"), 0x02, {2}}});
  });
  CSNMPTransaction transaction;
  ASSERT_TRUE(transaction.initialize("public", "private"));
  SimpleOID first = Record(kObject), second = Record("1.3.6.1.4.1.99999.2.0");
  CSimpleOIDList list(1);
  list.AddItem(&first);
  list.AddItem(&second);
  EXPECT_NE(transaction.ExecuteMultOID(u"127.0.0.1", &list, SNMP_V1), 1);
  EXPECT_EQ(list.GetItem(0)->nType, 0);  // nothing stored for the binding that failed
  SXError error;
  transaction.GetLastError(error);
  EXPECT_EQ(error.code, 14000u);
}

TEST_F(SnmpHostileDevice, TlmhostPrintsNothingForAnUnreadableAnswer) {
  Bytes longOid{0x2B};
  longOid.insert(longOid.end(), 600, 0x01);
  struct Case {
    char const* what;
    char const* action;
    unsigned char tag;
    Bytes value;
  };
  const Case cases[] = {
      {"get: an INTEGER of 2^64 + 5", "get", 0x02, {1, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"get: an OID too long for its buffer", "get", 0x06, longOid},
      {"next: an OID too long for its buffer", "next", 0x06, longOid},
      {"next: an OID arc above 32 bits", "next", 0x06, OidContent("1.3.6.8589934597")},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDevice device(port_, [&](Asked const& asked, Bytes const&) {
      std::string name = std::string(c.action) == "get" ? asked.oid : asked.oid + ".1";
      return GetResponse(asked.id, {{OidContent(name), c.tag, c.value}});
    });
    auto run = Tlmhost({"snmp", c.action, "127.0.0.1", kObject, "--version", "1"});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("14000"), std::string::npos) << run.err;
  }
}

// An identification takes each answer only with the type its object has: the system object id
// an object identifier, the name, model, location and contact texts. A device that sends another
// type is not identified, the object is named, and `tlmhost device probe` says so with exit 1.
TEST_F(SnmpHostileDevice, IdentificationAnswersOfTheWrongTypeAreRefusedAndNamed) {
  Bytes const text{'1', '.', '3', '.', '6', '.', '1', '.', '4', '.', '1', '.', '1'};
  Bytes const objectId = OidContent("1.3.6.1.4.1.1");
  struct Case {
    char const* what;
    Binding sysObjectId;             // the answer to the first GET
    std::vector<unsigned char> tags;  // sysName, model, location, contact
    char const* mistyped;            // empty: identified
  } const cases[] = {
      {"all as they should be", {OidContent("1.3.6.1.2.1.1.2.0"), 0x06, objectId}, {4, 4, 4, 4}, ""},
      {"system object id as a text", {OidContent("1.3.6.1.2.1.1.2.0"), 0x04, text}, {4, 4, 4, 4},
       "1.3.6.1.2.1.1.2.0"},
      {"system object id as an integer", {OidContent("1.3.6.1.2.1.1.2.0"), 0x02, {7}}, {4, 4, 4, 4},
       "1.3.6.1.2.1.1.2.0"},
      {"model as an object id", {OidContent("1.3.6.1.2.1.1.2.0"), 0x06, objectId}, {4, 6, 4, 4},
       "1.3.6.1.2.1.25.3.2.1.3.1"},
      {"model absent", {OidContent("1.3.6.1.2.1.1.2.0"), 0x06, objectId}, {4, 5, 4, 4}, "1.3.6.1.2.1.25.3.2.1.3.1"},
      {"name as an integer", {OidContent("1.3.6.1.2.1.1.2.0"), 0x06, objectId}, {2, 4, 4, 4}, "1.3.6.1.2.1.1.5.0"},
      {"contact as a counter", {OidContent("1.3.6.1.2.1.1.2.0"), 0x06, objectId}, {4, 4, 4, 0x41},
       "1.3.6.1.2.1.1.4.0"},
  };
  char const* const names[] = {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.25.3.2.1.3.1", "1.3.6.1.2.1.1.6.0",
                               "1.3.6.1.2.1.1.4.0"};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDevice device(port_, [&](Asked const& asked, Bytes const&) -> Bytes {
      if (!asked.ok) return {};
      if (asked.oid == "1.3.6.1.2.1.1.2.0") return GetResponse(asked.id, {c.sysObjectId});
      std::vector<Binding> bindings;
      for (int i = 0; i < 4; ++i) {
        Bytes value = c.tags[i] == 4 ? Bytes{'M', ' ', '1'} : c.tags[i] == 6 ? objectId : c.tags[i] == 5 ? Bytes{} : Bytes{9};
        bindings.push_back({OidContent(names[i]), c.tags[i], value});
      }
      return GetResponse(asked.id, bindings);
    });
    PrintingDevice probe;
    bool const identified = probe.GetIdentification(u"127.0.0.1", false, false, false, u"public");
    std::string const mistyped = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(probe.m_MistypedObject));
    EXPECT_EQ(mistyped, c.mistyped);
    EXPECT_EQ(identified, *c.mistyped == '\0');
    if (identified) {
      EXPECT_EQ(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(probe.m_Model)), "M 1");
      continue;
    }
    EXPECT_TRUE(probe.m_SysObjectId.IsEmpty() || *c.mistyped == '\0');
    auto const start = std::chrono::steady_clock::now();
    auto run = Tlmhost({"device", "probe", "127.0.0.1", "--community", "public"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("answered ") + c.mistyped + " with a value of the wrong type"),
              std::string::npos)
        << run.err;
  }
}

// The next object of a walk below `root`: root.1, root.2, ... as the device gives them.
std::string After(std::string const& root, std::string const& asked) {
  if (asked == root) return root + ".1";
  return root + "." + std::to_string(std::stoul(asked.substr(root.size() + 1)) + 1);
}

TEST_F(SnmpHostileDevice, WalksThatCannotFinishEndWithExitOneAndTheCause) {
  std::string const root = "1.3.6.1.4.1.99999";
  struct Case {
    char const* what;
    std::function<Bytes(Asked const&)> device;
    std::size_t lines;  // printed before the end
    char const* cause;
  };
  const Case cases[] = {
      {"two OIDs in turn", [&](Asked const& a) {
         std::string next = a.oid == root + ".1" ? root + ".2" : root + ".1";
         return GetResponse(a.id, {{OidContent(next), 0x02, {1}}});
       }, 2, "OID not increasing"},
      {"the same OID again", [&](Asked const& a) {
         return GetResponse(a.id, {{OidContent(a.oid == root ? root + ".5" : a.oid), 0x02, {1}}});
       }, 1, "OID not increasing"},
      {"silent after three", [&](Asked const& a) {
         return a.oid == root + ".3" ? Bytes() : GetResponse(a.id, {{OidContent(After(root, a.oid)), 0x02, {1}}});
       }, 3, "no answer"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDevice device(port_, [&](Asked const& asked, Bytes const&) { return c.device(asked); });
    auto run = Tlmhost({"snmp", "walk", "127.0.0.1", root, "--version", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')), c.lines) << run.out;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
  }
  // A walk that reaches the end of the subtree still ends well.
  ScriptedDevice device(port_, [&](Asked const& a, Bytes const&) {
    return GetResponse(a.id, {{OidContent(a.oid == root + ".2" ? "1.3.6.1.4.1.99999999" : After(root, a.oid)), 0x02,
                               {1}}});
  });
  auto run = Tlmhost({"snmp", "walk", "127.0.0.1", root, "--version", "1"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "." + root + ".1 = INTEGER: 1\n." + root + ".2 = INTEGER: 1\n");
}

// A device whose subtree never ends: the walk stops at its cap, exit 1, with every line printed.
TEST_F(SnmpHostileDevice, AWalkThatNeverLeavesTheSubtreeStopsAtItsCap) {
  std::string const root = "1.3.6.1.4.1.99999";
  ScriptedDevice device(port_, [&](Asked const& a, Bytes const&) {
    return GetResponse(a.id, {{OidContent(After(root, a.oid)), 0x02, {1}}});
  });
  auto run = Tlmhost({"snmp", "walk", "127.0.0.1", root, "--version", "1"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 100000);
  EXPECT_NE(run.err.find("stopped at 100000 objects"), std::string::npos) << run.err;
}

// Discovery threads of one process, each with its own transaction and device address, while the
// version 3 preference changes: the last address is each transaction's own and the probe order
// one value, so the thread sanitizer sees no race and every request is answered.
TEST_F(SnmpHostileDevice, TransactionsOfManyThreadsShareNoUnguardedState) {
  ScriptedDevice device(port_, [](Asked const& a, Bytes const&) {
    return GetResponse(a.id, {{OidContent(a.oid), 0x02, IntegerContent(7)}});
  });
  constexpr int kThreads = 4, kRequests = 10;
  std::atomic<int> answered{0};
  std::atomic<bool> done{false};
  std::thread preference([&] {
    for (int i = 0; !done; ++i) CSNMPTransaction::SetSNMPV3AuthProtocolDefault(i % 2 ? SNMP_V3_MD5 : SNMP_V3_SHA);
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      CSNMPTransaction transaction;
      if (!transaction.initialize("public", "private")) return;
      // Two texts of the one device, so that the threads' last addresses differ.
      std::u16string address = t % 2 ? u"127.0.0.1" : u"localhost";
      for (int i = 0; i < kRequests; ++i) {
        SimpleOID record = Record("1.3.6.1.4.1.99999." + std::to_string(t) + "." + std::to_string(i));
        if (transaction.ExecuteOneOID(CXString(address.c_str()), &record) == 1 && record.nValue == 7) ++answered;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  done = true;
  preference.join();
  EXPECT_EQ(answered, kThreads * kRequests);
}

// A device that answers every version 3 message with a report of the time window: the request
// ends within net-snmp's time-out times its tries (six seconds), never waits on for ever.
TEST_F(SnmpHostileDevice, AVersion3ReportLoopEndsWithinTheRequestsBudget) {
  Bytes const engine{0x80, 0x00, 0x1F, 0x88, 0x04, 't', 'l', 'm'};
  ScriptedDevice device(port_, [&](Asked const&, Bytes const& request) {
    std::uint32_t id = tlm::testing::V3MessageId(request);
    return id ? tlm::testing::V3Report(id, engine, "1.3.6.1.6.3.15.1.1.2.0") : Bytes();
  });
  CSNMPTransaction transaction;
  ASSERT_TRUE(transaction.initialize("public", "private"));
  SimpleOID record = Record(kObject);
  CSimpleOIDList list(1);
  list.AddItem(&record);
  auto start = std::chrono::steady_clock::now();
  EXPECT_NE(transaction.ExecuteMultOID(u"127.0.0.1", &list, SNMP_V3_SHA), 1);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(took.count(), 6000 + 1500);
  EXPECT_GT(device.Requests(), 1);  // the device was asked, and answered
  EXPECT_EQ(list.GetItem(0)->nType, 0);
}

}  // namespace

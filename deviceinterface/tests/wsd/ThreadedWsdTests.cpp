// Tests of the WSD helper and the restrictions helper it drives: the clock difference and change
// counter from the canned SOAP endpoint, the restrictions helper's mode by counter and cache, the
// document fetched from nginx only with its root name, the cache records, and the request paths.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "../../../communications/commdll/tests/SnmpdPeer.h"
#include "../../../communications/commdll/tests/WsdPeer.h"
#include "BasicDeviceDetection.h"
#include "ByteBuffer.h"
#include "ContextBasedRestrictions.h"
#include "DataCache.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "ThreadedWsd.h"
#include "WsdStatusReply.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::HostProfile;
using wsd_tests::StatusReply;
using Mode = ThreadedBidi::_TerminationMode;

constexpr char16_t kAddress[] = u"127.0.0.1";
constexpr char kDocument[] = "<?xml version=\"1.0\"?><context-based-restrictions from=\"device\"/>";
constexpr char kCachedDocument[] = "<context-based-restrictions from=\"cache\"/>";

std::string Narrow(ByteBuffer const& bytes) { return std::string(bytes.begin(), bytes.end()); }
ByteBuffer Bytes(std::string const& text) {
  return ByteBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<DWORD>(text.size()));
}

// A restrictions helper for any product data, which tells the termination mode it was given.
class TestRestrictions : public ContextBasedRestrictions {
 public:
  bool ProceedWithBidi() override { return true; }
  int GivenMode() const {
    // The (cache, start) policies of modes 0, 1 and 2.
    if (GetCachePolicy() == 0 && GetStartPolicy() == 2) return 0;
    if (GetCachePolicy() == 1 && GetStartPolicy() == 0) return 1;
    if (GetCachePolicy() == 0 && GetStartPolicy() == 1) return 2;
    return -1;
  }
};

class TestWsd : public ThreadedWsd {
 public:
  TestWsd(ProductData* product, TestRestrictions*& restrictions)
      : ThreadedWsd(CXString(kAddress), product, Make(restrictions)) {}
  bool ProceedWithBidi() override { return true; }

 private:
  static std::unique_ptr<ContextBasedRestrictions> Make(TestRestrictions*& out) {
    auto made = std::make_unique<TestRestrictions>();
    out = made.get();
    return made;
  }
};


// A system root with a printer, the canned WSD endpoint on port 3303 and nginx on port 80.
class ThreadedWsdTest : public ::testing::Test {
 protected:
  ThreadedWsdTest()
      : printer(u"Wsd Printer", u"Wsd Driver"),
        product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString()) {}
  void SetUp() override {
    ASSERT_GT(wsd.Port(), 0) << "the canned endpoint did not start";
    ASSERT_TRUE(nginx.Ready()) << "nginx did not start";
    HostProfile::Set("network", "ports",
                     "3303:" + std::to_string(wsd.Port()) + ", 80:" + std::to_string(nginx.HttpPort()));
    std::ofstream(nginx.Document("device.xml"), std::ios::binary) << kDocument;
  }
  void Store(char16_t const* name, ByteBuffer const& bytes) {
    DataCache cache(printer.Get(), TalmoUtilities::ConvertPortNameToRegistryKey(CXString(kAddress)),
                    ThreadedBidi::kCommonCacheSeed, true);
    ASSERT_TRUE(cache.SetCachedValue(name, bytes, false));
  }
  ByteBuffer Stored(char16_t const* name) {
    DataCache cache(printer.Get(), TalmoUtilities::ConvertPortNameToRegistryKey(CXString(kAddress)),
                    ThreadedBidi::kCommonCacheSeed, true);
    ByteBuffer bytes;
    cache.GetCachedBytesValue(name, bytes);
    return bytes;
  }
  static ByteBuffer WsdRecord(std::int32_t difference, std::int32_t counter) {
    ByteBuffer bytes;
    for (std::int32_t value : {difference, counter})
      for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> shift));
    return bytes;
  }
  int DocumentRequests() {
    std::string log = nginx.AccessLog(false);
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer;
  ProductData product;
  tlm::testing::WsdPeer wsd{root.Path() / "wsd"};
  tlm::testing::Nginx nginx{root.Path() / "nginx"};
};

TEST(ContextBasedRestrictionsRule, SupportValueOrPendraPlatform) {
  struct Case {
    char16_t const* support;
    int family;
    double platform;
    bool expected;
  } const cases[] = {
      {u"0.9", 5001, 0.0, true},   {u"1.2", 5001, 0.0, true},  {u"0.89", 5001, 0.0, false},
      {u"", 5001, 9.0, false},     {u"yes", 5001, 0.0, false},  // not a number: 0
      {u"", 8430, 3.7, true},      {u"", 8430, 3.69, false},   {u"0.5", 8430, 4.0, true},
  };
  for (Case const& c : cases)
    EXPECT_EQ(IsContextBasedRestrictionsDevice(CXString(c.support), c.family, c.platform), c.expected)
        << tlm::platform::Utf16ToUtf8(c.support) << " " << c.family << " " << c.platform;
}

// Every value pasted into the query is one percent-encoded value: a hostile name adds nothing.
TEST(ContextBasedRestrictionsRule, RequestPathsEncodeEveryValue) {
  struct Case {
    char16_t const* user;
    char16_t const* application;
    bool vont;
    char const* expected;
  } const cases[] = {
      {u"anna", u"", false, "device.xml?&cbr=1&username=anna"},
      {u"a&b=c d", u"", false, "device.xml?&cbr=1&username=a%26b%3Dc%20d"},
      {u"anna", u"word", true,
       "get-context-based-restrictions?attributes-charset=utf-8&attributes-natural-language=en-us"
       "&requesting-user-name=anna&user-name=anna&applications=word"},
      {u"anna", u"x&user-name=root#", true,
       "get-context-based-restrictions?attributes-charset=utf-8&attributes-natural-language=en-us"
       "&requesting-user-name=anna&user-name=anna&applications=x%26user-name%3Droot%23"},
      {u"j\u00f6rg", u"TLMJOBTKQ", true,  // the job tracker names no application
       "get-context-based-restrictions?attributes-charset=utf-8&attributes-natural-language=en-us"
       "&requesting-user-name=j%C3%B6rg&user-name=j%C3%B6rg"},
  };
  for (Case const& c : cases) {
    CXString path = ContextBasedRestrictions::BuildRequestPath(CXString(c.user), CXString(c.application), c.vont);
    EXPECT_EQ(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(path)), c.expected);
  }
}

TEST_F(ThreadedWsdTest, ClockDifferenceAndCounterFromTheStatusGroup) {
  TestRestrictions* restrictions = nullptr;
  TestWsd helper(&product, restrictions);
  wsd.Reply(StatusReply("17", std::time(nullptr) + 120));
  ASSERT_TRUE(helper.ExecuteWsdRequest(CXString(kAddress)));
  helper.InitializeContextBasedRestrictions(CXString(kAddress));
  ByteBuffer document;
  int difference = 0;
  ASSERT_TRUE(helper.GetCBRs(document, difference));
  EXPECT_NEAR(difference, 120, 3);
  EXPECT_EQ(Narrow(document), kDocument);
  EXPECT_EQ(restrictions->GivenMode(), 0);
  std::string log = nginx.AccessLog(false);
  EXPECT_NE(log.find("GET /device.xml?&cbr=1&username="), std::string::npos) << log;
}

// The restrictions helper's mode by what the device said and what the caches hold.
TEST_F(ThreadedWsdTest, RestrictionsModeByCounterAndCache) {
  struct Case {
    char const* what;
    int status;            // of the WSD endpoint
    char const* counter;   // "" : none in the status group
    int cachedCounter;     // -2: no WSD record
    bool cachedDocument;   // a restrictions record exists
    int mode;
    int requests;
    char const* document;
  } const cases[] = {
      {"new counter, nothing cached", 200, "17", -2, false, 0, 1, kDocument},
      {"counter changed", 200, "18", 17, true, 0, 1, kDocument},
      {"counter unchanged: no request", 200, "17", 17, true, 1, 0, kCachedDocument},
      // Mode 2 has cache policy 0: a helper without a data model downloads in Initialize even
      // with a fresh cached document; the cached one stays the answer when that fails.
      {"no counter, cached document", 200, "", 17, true, 2, 1, kDocument},
      {"no counter, nothing cached", 200, "", -2, false, 2, 1, kDocument},
      {"device fails, its web server answers", 500, "17", 17, true, 2, 1, kDocument},
      {"device fails, no document served", 500, "17", 17, true, 2, 1, kCachedDocument},
  };
  int number = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // A printer of its own per case: its own cache records.
    std::u16string name = u"Case Printer " + tlm::platform::Utf8ToUtf16(std::to_string(++number));
    tlm::testing::TestPrinter casePrinter(name.c_str(), u"Case Driver");
    ProductData caseProduct(casePrinter.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
    CXString key = TalmoUtilities::ConvertPortNameToRegistryKey(CXString(kAddress));
    DataCache cache(casePrinter.Get(), key, ThreadedBidi::kCommonCacheSeed, true);
    if (c.cachedCounter != -2) {
      ASSERT_TRUE(cache.SetCachedValue(u"XThreadedWsd", WsdRecord(-30, c.cachedCounter), false));
    }
    if (c.cachedDocument) {
      ASSERT_TRUE(cache.SetCachedValue(u"XContextBasedRestrictions", Bytes(kCachedDocument), false));
    }
    int before = DocumentRequests();
    if (c.document == kCachedDocument && c.requests == 1) std::filesystem::remove(nginx.Document("device.xml"));

    TestRestrictions* restrictions = nullptr;
    TestWsd helper(&caseProduct, restrictions);
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(kAddress), &caseProduct);  // reads the cache only
    wsd.Reply(StatusReply(c.counter, std::time(nullptr)), c.status);
    EXPECT_EQ(helper.ExecuteWsdRequest(CXString(kAddress)), c.status == 200);
    helper.InitializeContextBasedRestrictions(CXString(kAddress));
    EXPECT_EQ(restrictions->GivenMode(), c.mode);
    ByteBuffer document;
    int difference = 99;
    EXPECT_TRUE(helper.GetCBRs(document, difference));
    EXPECT_EQ(Narrow(document), c.document);
    if (c.status != 200) {
      EXPECT_EQ(difference, c.cachedCounter == -2 ? 0 : -30);  // the cached difference
    }
    helper.SignalStopEvent();
    EXPECT_EQ(DocumentRequests() - before, c.requests);
  }
}

// The document counts only with the root element's name; anything else leaves the previous one.
TEST_F(ThreadedWsdTest, DocumentWithoutTheRootNameIsIgnored) {
  Store(u"XContextBasedRestrictions", Bytes(kCachedDocument));
  for (std::string const& answer : {std::string("<other-document/>"), std::string(), std::string("context-based")}) {
    std::ofstream(nginx.Document("device.xml"), std::ios::binary | std::ios::trunc) << answer;
    TestRestrictions restrictions;
    restrictions.Initialize(ThreadedBidi::TERMINATION_MODE_0, CXString(kAddress), &product);
    ByteBuffer document;
    EXPECT_TRUE(restrictions.GetCBRs(document)) << answer;
    EXPECT_EQ(Narrow(document), kCachedDocument) << answer;
    EXPECT_FALSE(restrictions.HasDownloadedDocument()) << answer;
  }
}

// GetCBRs before the WSD thread ran starts the restrictions helper on its cache only.
TEST_F(ThreadedWsdTest, GetCBRsBeforeTheRequestTakesTheCacheOnly) {
  Store(u"XContextBasedRestrictions", Bytes(kCachedDocument));
  TestRestrictions* restrictions = nullptr;
  TestWsd helper(&product, restrictions);
  ByteBuffer document;
  int difference = 5;
  EXPECT_TRUE(helper.GetCBRs(document, difference));
  EXPECT_EQ(difference, 0);
  EXPECT_EQ(Narrow(document), kCachedDocument);
  EXPECT_EQ(restrictions->GivenMode(), 1);
  EXPECT_EQ(DocumentRequests(), 0);
}

// A full synchronous cycle stores the clock difference and the counter whose document came; a
// failed document download keeps the previous counter, so that the next run downloads again.
TEST_F(ThreadedWsdTest, CacheRecordKeepsTheCounterOnlyOnceItsDocumentCame) {
  wsd.Reply(StatusReply("17", std::time(nullptr) - 60));
  {
    TestRestrictions* restrictions = nullptr;
    TestWsd helper(&product, restrictions);
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_0, CXString(kAddress), &product);
    helper.SignalStopEvent();
  }
  ByteBuffer record = Stored(u"XThreadedWsd");
  ASSERT_EQ(record.size(), 8u);
  std::int32_t difference = static_cast<std::int32_t>(record[0] | record[1] << 8 | record[2] << 16 | record[3] << 24);
  EXPECT_NEAR(difference, -60, 3);
  EXPECT_EQ(record[4], 17);
  EXPECT_EQ(Narrow(Stored(u"XContextBasedRestrictions")), kDocument);

  std::ofstream(nginx.Document("device.xml"), std::ios::binary | std::ios::trunc) << "<not-it/>";
  wsd.Reply(StatusReply("18", std::time(nullptr)));
  Store(u"XThreadedWsd", WsdRecord(0, 17));
  {
    TestRestrictions* restrictions = nullptr;
    TestWsd helper(&product, restrictions);
    // A fresh record: the worker would take over; run the request as its thread does.
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(kAddress), &product);
    ASSERT_TRUE(helper.ExecuteWsdRequest(CXString(kAddress)));
    helper.InitializeContextBasedRestrictions(CXString(kAddress));
    EXPECT_EQ(restrictions->GivenMode(), 0);
    EXPECT_FALSE(restrictions->HasDownloadedDocument());
  }
  // The record was not rewritten with 18 (the download failed).
  EXPECT_EQ(Stored(u"XThreadedWsd")[4], 17);
}

// The detection in Initialize (data-model mode 0, nothing cached) identifies the device: its
// system object id and its model.
TEST_F(ThreadedWsdTest, DetectionIdentifiesTheDeviceInInitialize) {
  if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  int port = tlm::testing::FreeUdpPort();
  HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  tlm::testing::Snmpd snmpd(root.Path() / "snmpd", "127.0.0.1", port,
                            "rocommunity tlmsecret\nsysobjectid 1.3.6.1.4.1.51234.1.2.31\n"
                            "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 5, firmware 2\"\n"
                            "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n");
  ASSERT_TRUE(snmpd.WaitReady("-v1 -c tlmsecret"));
  BasicDeviceDetection detection(CXString(u"tlmsecret"));
  detection.Initialize(ThreadedBidi::TERMINATION_MODE_4, CXString(kAddress), &product);
  EXPECT_TRUE(detection.IsConnectionLive());
  EXPECT_TRUE(detection.GetBidiSuccessStatus());
  EXPECT_EQ(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(detection.GetDeviceString())), "1.3.6.1.4.1.51234.1.2.31");
  EXPECT_EQ(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(detection.GetModelString())), "Model 5");
}

// A second thread reading the restrictions while the WSD worker runs and the owner shuts it down.
TEST_F(ThreadedWsdTest, ReadersRaceTheWorkerAndItsShutDown) {
  wsd.Reply(StatusReply("17", std::time(nullptr)));
  for (int round = 0; round < 3; ++round) {
    TestRestrictions* restrictions = nullptr;
    auto helper = std::make_unique<TestWsd>(&product, restrictions);
    helper->SetRefreshRate(5);
    helper->Initialize(ThreadedBidi::TERMINATION_MODE_3, CXString(kAddress), &product);
    std::thread reader([&] {
      for (int i = 0; i < 20; ++i) {
        ByteBuffer document;
        int difference = 0;
        helper->GetCBRs(document, difference);
        EXPECT_TRUE(document.empty() || Narrow(document) == kDocument);
      }
    });
    reader.join();
    helper.reset();  // the destructor stops both helpers and joins their threads
  }
}

// A listener that takes connections into its backlog and never answers.
class SilentPeer {
 public:
  SilentPeer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~SilentPeer() { ::close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// A device that never answers: the status request ends by its time limit, or at once on the stop
// event; the restrictions helper then keeps its cached document.
TEST_F(ThreadedWsdTest, SilentDeviceEndsByTheTimeLimitOrTheStopEvent) {
  SilentPeer silent;
  ASSERT_GT(silent.Port(), 0);
  HostProfile::Set("network", "ports",
                   "3303:" + std::to_string(silent.Port()) + ", 80:" + std::to_string(silent.Port()));
  Store(u"XContextBasedRestrictions", Bytes(kCachedDocument));
  TestRestrictions* restrictions = nullptr;
  TestWsd helper(&product, restrictions);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(helper.ExecuteWsdRequest(CXString(kAddress)));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(6));

  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    helper.SignalStopEvent();
  });
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(helper.ExecuteWsdRequest(CXString(kAddress)));
  took = std::chrono::steady_clock::now() - start;
  stopper.join();
  EXPECT_LT(took, std::chrono::milliseconds(2000));
  ByteBuffer document;
  int difference = 0;
  EXPECT_TRUE(helper.GetCBRs(document, difference));
  EXPECT_EQ(Narrow(document), kCachedDocument);
}

// The restrictions document from a web server that never answers: the download ends by its
// three-second limit and the cached document stays.
TEST_F(ThreadedWsdTest, SilentWebServerKeepsTheCachedDocument) {
  SilentPeer silent;
  ASSERT_GT(silent.Port(), 0);
  HostProfile::Set("network", "ports", "80:" + std::to_string(silent.Port()));
  Store(u"XContextBasedRestrictions", Bytes(kCachedDocument));
  TestRestrictions restrictions;
  auto start = std::chrono::steady_clock::now();
  restrictions.Initialize(ThreadedBidi::TERMINATION_MODE_0, CXString(kAddress), &product);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  ByteBuffer document;
  EXPECT_TRUE(restrictions.GetCBRs(document));
  EXPECT_EQ(Narrow(document), kCachedDocument);
  EXPECT_FALSE(restrictions.GetBidiSuccessStatus());
}

// No device at the address: the detection ends and says so.
TEST_F(ThreadedWsdTest, DetectionWithoutADeviceIsNotLive) {
  HostProfile::Set("network", "ports", "161:" + std::to_string(tlm::testing::FreeLoopbackPort(SOCK_DGRAM)));
  BasicDeviceDetection detection(CXString(u"public"));
  detection.Initialize(ThreadedBidi::TERMINATION_MODE_4, CXString(kAddress), &product);
  EXPECT_FALSE(detection.IsConnectionLive());
  EXPECT_TRUE(detection.GetModelString().IsEmpty());
}

}  // namespace

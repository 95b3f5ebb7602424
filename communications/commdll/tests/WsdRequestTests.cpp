// TalmoWsdRequest against a canned SOAP 1.2 endpoint of the test (port 3303 through the host
// profile's port map); the envelope is checked with xmllint.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "../../../platform/http/tests/LoopbackHttpServer.h"
#include "NginxPeer.h"
#include "SnmpdPeer.h"
#include "TalmoWsdRequest.h"
#include "TempRoot.h"
#include "WsdPeer.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"

namespace {

using tlm::platform::HostProfile;
using R = GetPrinterElementsResponse;

// Taken from the code under test, so the replies built here use the same namespace that the parser
// looks for.
const std::string kCpss = TalmoWsdRequest::CpssNamespace();

// The addressing header of a reply; the peer puts the request's MessageID for "@MESSAGEID@".
std::string Header(std::string const& relatesTo = "@MESSAGEID@") {
  // With the default argument the text keeps its placeholder until the peer answers, because the
  // id is not known before the request arrives. A test passes its own text to get a reply that
  // names something else.
  return "<s:Header><a:RelatesTo xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">" + relatesTo +
         "</a:RelatesTo></s:Header>";
}

// The entries are pasted in as raw XML, so a caller can also add comments or leave entries out. An
// empty header string gives an envelope without any Header element.
std::string Reply(std::string const& entries, std::string const& header = Header()) {
  return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
         "xmlns:p=\"http://schemas.microsoft.com/windows/2006/08/wdp/print\" xmlns:c=\"" + kCpss +
         "\">" + header + "<s:Body><p:GetPrinterElementsResponse><p:PrinterElements>" + entries +
         "</p:PrinterElements></p:GetPrinterElementsResponse></s:Body></s:Envelope>";
}

// Both switches change one thing in an otherwise complete entry: counter decides whether the
// change counter element is there at all, and valid is the text of the Valid attribute.
std::string StatusEntry(bool counter, char const* valid = "true") {
  return std::string("<p:ElementData Name=\"p:PrinterStatus\" Valid=\"") + valid +
         "\"><p:PrinterStatus><p:PrinterCurrentTime>2026-12-31T10:20:30Z</p:PrinterCurrentTime>"
         "<p:PrinterState>Idle</p:PrinterState><p:PrinterPrimaryStateReason>None</p:PrinterPrimaryStateReason>"
         "<p:PrinterStateReasons><p:PrinterStateReason>TonerLow</p:PrinterStateReason>"
         "<p:PrinterStateReason>DoorOpen</p:PrinterStateReason></p:PrinterStateReasons>"
         "<p:QueuedJobCount>3</p:QueuedJobCount>" +
         (counter ? "<c:contextBasedRestrictionsChangeCounter>17</c:contextBasedRestrictionsChangeCounter>" : "") +
         "</p:PrinterStatus></p:ElementData>";
}

const std::string kDescriptionEntry =
    "<p:ElementData Name=\"p:PrinterDescription\" Valid=\"true\"><p:PrinterDescription>"
    "<p:ColorSupported>true</p:ColorSupported><p:DeviceId>MFG:Talmo;MDL:Model 5;</p:DeviceId>"
    "<p:PagesPerMinute>45</p:PagesPerMinute><p:PagesPerMinuteColor>30</p:PagesPerMinuteColor>"
    "<p:PrinterName xml:lang=\"en\">Floor 2</p:PrinterName><p:PrinterLocation>Room 7</p:PrinterLocation>"
    "</p:PrinterDescription></p:ElementData>";

// Callers match on local-name() because the command line binds no namespace prefixes. Where the
// namespace matters, they ask for namespace-uri() as well.
std::string XPath(std::filesystem::path const& file, std::string const& expression) {
  return tlm::testing::RunProgram({"xmllint", "--xpath", expression, file.string()}, tlm::testing::Errors::Joined).output;
}

class WsdRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(peer_.Port(), 0) << "the canned endpoint did not start";
    // The client addresses port 3303. The port map leads that to the ephemeral port of the peer,
    // so the peer must be running before the map is written.
    HostProfile::Set("network", "ports", "3303:" + std::to_string(peer_.Port()));
  }
  // The root is declared before the peer because the peer's folder is made from its path.
  // Destruction runs in reverse, so the peer goes first, while its folder still exists.
  tlm::testing::TempRoot root_;
  tlm::testing::WsdPeer peer_{root_.Path() / "wsd"};
};

// The network library loads libcurl and libxml2 with its first WSD request, not with itself: an
// SNMP query or a download never maps them. Each case runs in a process of its own.
TEST_F(WsdRequest, LibcurlAndLibxml2LoadWithTheFirstRequestOnly) {
  auto loaded = [](char const* library) {
    // RTLD_NOLOAD yields a handle only when the library is already mapped, so asking does not load
    // it. A handle obtained this way still adds a reference, which dlclose gives back.
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  };
  EXPECT_FALSE(loaded("libcurl.so.4"));
  EXPECT_FALSE(loaded("libxml2.so.2"));
  peer_.Reply(Reply(StatusEntry(true)));
  ASSERT_NE(TalmoWsdRequest::GetPrinterElements(u"", R::PrinterStatus), nullptr);
  EXPECT_TRUE(loaded("libcurl.so.4"));
  EXPECT_TRUE(loaded("libxml2.so.2"));
}

TEST_F(WsdRequest, EnvelopeNamesTheGroupsInOrderWithFreshAddressingHeaders) {
  peer_.Reply(Reply(StatusEntry(true) + kDescriptionEntry));
  // The peer sends the same two entries to both requests. Here they match the two known groups.
  // The next call asks for one group, so the count does not fit, yet a response object still comes
  // back, just without records.
  ASSERT_NE(TalmoWsdRequest::GetPrinterElements(u"", {2, 1, 9}), nullptr);  // 9 names nothing
  ASSERT_NE(TalmoWsdRequest::GetPrinterElements(u"", R::PrinterConfiguration), nullptr);
  auto request = peer_.RequestFile(1);
  // With --noout xmllint prints nothing but complaints, so empty output and exit code 0 together
  // mean well-formed XML.
  auto const lint = tlm::testing::RunProgram({"xmllint", "--noout", request.string()}, tlm::testing::Errors::Joined);
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  EXPECT_EQ(lint.output, "");
  const std::string soap = "local-name()='Envelope' and namespace-uri()='http://www.w3.org/2003/05/soap-envelope'";
  EXPECT_EQ(XPath(request, "count(/*[" + soap + "])"), "1");
  EXPECT_EQ(XPath(request, "string(//*[local-name()='Action'])"),
            "http://schemas.microsoft.com/windows/2006/08/wdp/print/GetPrinterElements");
  EXPECT_EQ(XPath(request, "string(//*[local-name()='To'])"), "http://127.0.0.1:3303/PrinterService/");
  EXPECT_EQ(XPath(request, "namespace-uri(//*[local-name()='MessageID'])"),
            "http://schemas.xmlsoap.org/ws/2004/08/addressing");
  std::string first = XPath(request, "string(//*[local-name()='MessageID'])");
  std::string second = XPath(peer_.RequestFile(2), "string(//*[local-name()='MessageID'])");
  // This is the form of a random UUID, version 4: the third group starts with 4 and the fourth
  // with 8, 9, a or b. The id stands bare, without a urn:uuid: prefix.
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << first;
  EXPECT_NE(first, second);
  // Two names for {2, 1, 9}: the unknown 9 is dropped without failing the request. The checks
  // below show that the names keep the caller's order, 2 before 1, rather than being sorted.
  EXPECT_EQ(XPath(request, "count(//*[local-name()='Name'])"), "2");
  EXPECT_EQ(XPath(request, "string((//*[local-name()='Name'])[1])"), "wprt:PrinterStatus");
  EXPECT_EQ(XPath(request, "string((//*[local-name()='Name'])[2])"), "wprt:PrinterDescription");
  EXPECT_EQ(XPath(peer_.RequestFile(2), "string(//*[local-name()='Name'])"), "wprt:PrinterConfiguration");
  std::string head = tlm::testing::ReadFile(peer_.HeadFile(1));
  EXPECT_NE(head.find("POST /PrinterService/ HTTP/1.1"), std::string::npos) << head;
  EXPECT_NE(head.find("Transfer-Encoding: chunked"), std::string::npos) << head;
  EXPECT_NE(head.find("User-Agent: Talmo WSD Client"), std::string::npos) << head;
  // A chunked body must not come with a Content-Length; the two together would leave the length of
  // the body ambiguous.
  EXPECT_EQ(head.find("Content-Length"), std::string::npos) << head;
  EXPECT_NE(head.find("application/soap+xml; charset=utf-8; action=\"http://schemas.microsoft.com/windows/2006/08/"
                      "wdp/print/GetPrinterElements\""),
            std::string::npos)
      << head;
}

TEST_F(WsdRequest, RepliesBecomeGroupRecords) {
  peer_.Reply(Reply(StatusEntry(true) + kDescriptionEntry));
  auto both = TalmoWsdRequest::GetPrinterElements(u"127.0.0.1", {2, 1});
  ASSERT_NE(both, nullptr);
  ASSERT_NE(both->GetPrinterStatusGroupData(), nullptr);
  ASSERT_NE(both->GetPrinterDescriptionGroupData(), nullptr);
  // A group that was not asked for has a null record, so callers must test the pointer before
  // using it.
  EXPECT_EQ(both->GetPrinterConfigurationGroupData(), nullptr);
  auto const& status = *both->GetPrinterStatusGroupData();
  EXPECT_EQ(status.GetPrinterCurrentTime(), 1798712430);  // 2026-12-31T10:20:30Z
  EXPECT_EQ(status.GetPrinterState(), CXString(u"Idle"));
  EXPECT_EQ(status.GetPrinterPrimaryStateReason(), CXString(u"None"));
  ASSERT_EQ(status.GetPrinterStateReasons().size(), 2u);
  EXPECT_EQ(status.GetPrinterStateReasons()[1], CXString(u"DoorOpen"));
  EXPECT_EQ(status.GetQueuedJobCount(), 3);
  EXPECT_EQ(status.GetCbrChangeCounter(), 17);
  EXPECT_TRUE(status.CbrChangeCounterPresent());
  auto const& description = *both->GetPrinterDescriptionGroupData();
  EXPECT_TRUE(description.GetColorSupported());
  EXPECT_EQ(description.GetDeviceIdType(), CXString(u"MFG:Talmo;MDL:Model 5;"));
  EXPECT_EQ(description.GetPagesPerMinute(), 45);
  EXPECT_EQ(description.GetPagesPerMinuteColor(), 30);
  EXPECT_EQ(description.GetPrinterName(), CXString(u"Floor 2"));
  EXPECT_EQ(description.GetPrinterLocation(), CXString(u"Room 7"));
  // The entry has no element for this text, and a missing text reads as blank instead of failing
  // the record.
  EXPECT_TRUE(description.GetPrinterInfo().IsBlank());
  GetPrinterElementsResponse copy = *both;  // deep copy
  // The source is destroyed before the copy is read, so a copy that shared its records would show
  // up here.
  both.reset();
  EXPECT_EQ(copy.GetPrinterStatusGroupData()->GetQueuedJobCount(), 3);

  struct Case {
    char const* what;
    std::string reply;
    int status;
    std::vector<int> groups;
    bool response, statusRecord, descriptionRecord;
  };
  // The cases fall into two kinds. A reply that cannot be accepted as a whole (a fault, a document
  // type declaration, over 64 KiB, no XML) gives no response. A proper envelope whose entries do
  // not fit the request gives a response without the affected records: Valid="false" costs just
  // that entry's record, while a wrong number of entries costs both. The 70000 filler bytes sit in
  // a comment, so it is the length alone that goes past 65536.
  const Case cases[] = {
      {"missing counter", Reply(StatusEntry(false)), 200, {2}, true, true, false},
      {"invalid entry", Reply(StatusEntry(true, "false") + kDescriptionEntry), 200, {2, 1}, true, false, true},
      {"too few entries", Reply(StatusEntry(true)), 200, {2, 1}, true, false, false},
      {"too many entries", Reply(StatusEntry(true) + kDescriptionEntry), 200, {2}, true, false, false},
      {"entry of another group", Reply(kDescriptionEntry), 200, {2}, true, false, false},
      {"SOAP fault",
       "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">" + Header() + "<s:Body><s:Fault><s:Code><s:Value>"
       "s:Sender</s:Value></s:Code><s:Reason><s:Text xml:lang=\"en\">bad</s:Text></s:Reason></s:Fault></s:Body>"
       "</s:Envelope>",
       500, {2}, false, false, false},
      {"document type declaration", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + Reply(StatusEntry(true)), 200, {2}, false,
       false, false},
      {"longer than 64 KiB", Reply(StatusEntry(true) + "<!--" + std::string(70000, 'x') + "-->"), 200, {2}, false,
       false, false},
      {"not XML", "garbage", 200, {2}, false, false, false},
  };
  for (Case const& c : cases) {
    peer_.Reply(c.reply, c.status);
    auto response = TalmoWsdRequest::GetPrinterElements(u"127.0.0.1", c.groups);
    ASSERT_EQ(response != nullptr, c.response) << c.what;
    // Without a response there are no records to look at, and the expectations below would read
    // through a null pointer.
    if (!response) continue;
    EXPECT_EQ(response->GetPrinterStatusGroupData() != nullptr, c.statusRecord) << c.what;
    EXPECT_EQ(response->GetPrinterDescriptionGroupData() != nullptr, c.descriptionRecord) << c.what;
    if (auto const* s = response->GetPrinterStatusGroupData()) {
      // Among these cases a status record survives only in "missing counter". The counter then
      // reads 0, so the separate presence flag is what tells a missing counter from a real zero.
      EXPECT_EQ(s->GetCbrChangeCounter(), 0) << c.what;
      EXPECT_FALSE(s->CbrChangeCounterPresent()) << c.what;
    }
  }
}

TEST(WsdRequestLimits, NoDeviceOrASilentOneFailsInTime) {
  tlm::testing::TempRoot root;
  // Nothing listens on this port, so the connection itself fails and no timeout has to be waited
  // for.
  HostProfile::Set("network", "ports", "3303:" + std::to_string(tlm::testing::LoopbackHttpServer::UnusedPort()));
  EXPECT_EQ(TalmoWsdRequest::GetPrinterElements(u"127.0.0.1", 2), nullptr);
  tlm::testing::LoopbackHttpServer silent({""});
  HostProfile::Set("network", "ports", "3303:" + std::to_string(silent.Port()));
  auto start = std::chrono::steady_clock::now();
  // The last argument limits the exchange to 500 milliseconds. The two seconds checked below leave
  // room for a slow machine and still catch a limit that is ignored.
  EXPECT_EQ(TalmoWsdRequest::GetPrinterElements(u"127.0.0.1", {2}, nullptr, 500), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // A host text that is no host is refused before anything is sent.
  EXPECT_EQ(TalmoWsdRequest::GetPrinterElements(u"127.0.0.1/x?", 2), nullptr);
}

// Whatever the device sends, the exchange ends: a reply without end at its bound, one trickled
// at the time limit, a silent device when the caller's stop event is set.
TEST(WsdRequestLimits, AnAnswerWithoutEndOrASilentDeviceEndsTheExchange) {
  tlm::testing::TempRoot root;
  using tlm::testing::HttpAnswer;
  HttpAnswer endless("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nTransfer-Encoding: chunked\r\n\r\n");
  // The chunk size is hexadecimal: 1000 is 4096, the number of filler bytes. Sixteen such chunks
  // already reach 64 KiB.
  endless.more = "1000\r\n" + std::string(4096, 'x') + "\r\n";
  // 2^30 chunks of 4096 bytes are 4 TiB, so the server cannot run out of data before the client
  // gives up.
  endless.times = 1u << 30;
  HttpAnswer trickled(Reply(StatusEntry(true)));
  // The right side is built before the assignment, so Content-Length is the size of the body
  // alone, although the same string then holds head and body.
  trickled.text = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(trickled.text.size()) + "\r\n\r\n" +
                  trickled.text;
  trickled.piece = 1;
  // At one byte per 100 ms the reply of well over 500 bytes would take more than 50 seconds. Data
  // keeps arriving, so a limit on idle time would not end it; the limit has to cover the whole
  // exchange.
  trickled.pauseMs = 100;
  struct Case {
    char const* what;
    HttpAnswer answer;
    DWORD timeLimit;
  };
  // The endless reply gets 0xFFFFFFFF, no time limit, so that the bound on its size is what must
  // stop it. The trickled one stays far below that bound and must be stopped by its 1000 ms.
  Case const cases[] = {{"a reply without end", endless, 0xFFFFFFFF}, {"a trickled reply", trickled, 1000}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    tlm::testing::LoopbackHttpServer device({c.answer});
    // Each server listens on a port of its own, so the map is written again before every exchange.
    HostProfile::Set("network", "ports", "3303:" + std::to_string(device.Port()));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TalmoWsdRequest::GetPrinterElements(u"127.0.0.1", {2}, nullptr, c.timeLimit), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
  tlm::testing::LoopbackHttpServer silent({""});
  HostProfile::Set("network", "ports", "3303:" + std::to_string(silent.Port()));
  // The event is manual-reset and starts unset. Once set it stays set, so the request sees it
  // whether or not it is waiting at that moment.
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread stopper([stop] {
    // The delay gives the request time to get under way, so the event ends a running exchange
    // rather than one that has not begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SetEvent(stop);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TalmoWsdRequest::GetPrinterElements(u"127.0.0.1", {2}, stop, 0xFFFFFFFF), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // The thread uses the handle, so it must have finished before the handle is closed.
  stopper.join();
  CloseHandle(stop);
}

}  // namespace

namespace {

TEST_F(WsdRequest, TlmhostWsdElementsShowsTheGroups) {
  peer_.Reply(Reply(StatusEntry(true) + kDescriptionEntry));
  // The program runs as a process of its own, so the port map from SetUp has to reach it through
  // the system root and not through this process's memory.
  std::string out = tlm::testing::RunProgram({tlm::testing::BuiltProgram("tlmhost"), "wsd", "elements", "127.0.0.1",
                                              "--groups", "2,1"},
                                             tlm::testing::Errors::Joined)
                        .output;
  EXPECT_NE(out.find("status.PrinterState\tIdle\n"), std::string::npos) << out;
  EXPECT_NE(out.find("status.CbrChangeCounter\t17"), std::string::npos) << out;
  EXPECT_NE(out.find("description.PagesPerMinute\t45\n"), std::string::npos) << out;
}

// A reply that names another request in its RelatesTo, or none, is refused and reported so.
TEST_F(WsdRequest, AReplyToAnotherMessageIsRefused) {
  // The three headers are a well-formed id of another message, the right id behind a urn:uuid:
  // prefix, and no header at all. The second shows that the id must match as a whole; containing
  // it is not enough.
  for (std::string const& header : {Header("00000000-0000-0000-0000-000000000000"), Header("urn:uuid:@MESSAGEID@"),
                                    std::string()}) {
    SCOPED_TRACE(header);
    peer_.Reply(Reply(StatusEntry(true), header));
    EXPECT_EQ(TalmoWsdRequest::GetPrinterElements(u"127.0.0.1", 2), nullptr);
    // The library call above reports a refusal as a plain null. The program is run against the
    // same reply to see the reason: the message must name the RelatesTo mismatch and not a failed
    // request, no status may be printed, and the exit code is 1.
    auto const run = tlm::testing::RunProgram(
        {tlm::testing::BuiltProgram("tlmhost"), "wsd", "elements", "127.0.0.1", "--groups", "2"},
        tlm::testing::Errors::Joined);
    std::string const& out = run.output;
    EXPECT_NE(out.find("WSD reply refused: its RelatesTo does not name the request's MessageID"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("SOAP error sending request"), std::string::npos) << out;
    EXPECT_EQ(out.find("status.PrinterState"), std::string::npos) << out;
    EXPECT_EQ(run.exitCode, 1) << out;
  }
}

}  // namespace

// The mediator and the request objects against a device of the test's own: datagrams left from
// before are drained, forged answers from another port or for another request are ignored, and
// the records take the answer as the codec reads it.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "CSNMPMediator.h"
#include "CSNMPWrapper.h"
#include "CSetMultiSNMP.h"
#include "CSimpleGetNextSNMP.h"
#include "CSimpleSNMP.h"
#include "SnmpdPeer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::testing::UdpPeer;

// The offset of the PDU tag in a message written by the codec.
std::size_t PduOffset(std::vector<unsigned char> const& m) {
  std::size_t at = m[1] < 0x80 ? 2 : 2 + (m[1] & 0x7F);
  at += 3;                 // version
  return at + 2 + m[at + 1];  // community
}

// A GetResponse of one binding: a SET written by the codec with its PDU tag turned into 0xA2.
std::vector<unsigned char> Response(char const* oid, unsigned char type, void const* value, int length,
                                    std::int32_t id) {
  unsigned char buffer[CSNMPWrapper::kMaxMessageLength] = {};
  int n = CSNMPWrapper::BuildSetRequest(buffer, "public", oid, type, value, length, id);
  std::vector<unsigned char> message(buffer, buffer + n);
  message[PduOffset(message)] = 0xA2;
  return message;
}

std::vector<unsigned char> IntegerResponse(char const* oid, std::int32_t value, std::int32_t id) {
  return Response(oid, 2, reinterpret_cast<void const*>(static_cast<std::intptr_t>(value)), 0, id);
}

// The request id of a request as the device reads it.
std::int32_t RequestIdOf(std::vector<unsigned char> request) {
  request[PduOffset(request)] = 0xA2;
  std::int32_t id = 0;
  CSNMPWrapper::ResponseType(request.data(), static_cast<int>(request.size()), 0, &id, nullptr);
  return id;
}

int LocalPort(CSNMPMediator& mediator) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(static_cast<int>(mediator.Socket().Handle()), reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

class MediatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(device_.Port()));
    ASSERT_EQ(mediator_.Initialize(u"127.0.0.1", 161), 0);
  }
  tlm::testing::TempRoot root_;
  UdpPeer device_;
  CSNMPMediator mediator_;
};

TEST_F(MediatorTest, StrayDatagramsAreDrainedAndForgedAnswersIgnored) {
  CSimpleOIDList list(1);
  SimpleOID* record = list.AddOID(u"1.3.6.1.2.1.1.7.0");
  CSimpleSNMP request(&list, "c", "c");
  // A datagram from the device that nobody asked for waits on the socket before the request.
  device_.SendTo(IntegerResponse("1.3.6.1.2.1.1.7.0", 11, request.RequestId()), LocalPort(mediator_));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::thread device([&] {
    sockaddr_in from{};
    std::vector<unsigned char> asked = device_.Receive(2000, &from);
    if (asked.empty()) return;
    std::int32_t id = RequestIdOf(asked);
    UdpPeer forger;
    forger.SendTo(IntegerResponse("1.3.6.1.2.1.1.7.0", 22, id), from);           // another port
    device_.SendTo(IntegerResponse("1.3.6.1.2.1.1.7.0", 33, id + 1), from);      // another request
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    device_.SendTo(IntegerResponse("1.3.6.1.2.1.1.7.0", 72, id), from);
  });
  EXPECT_EQ(mediator_.Execute(u"127.0.0.1", request), 2);
  device.join();
  EXPECT_EQ(record->nValue, 72);
  EXPECT_EQ(record->nType, 2);
}

// Datagrams from the device that cannot be read as an answer (garbage, a truncated answer, a
// message whose request id is cut off) are passed over like answers to another request: the
// real answer that follows is taken, well before the time limit.
TEST_F(MediatorTest, UndecodableDatagramsBeforeTheAnswerArePassedOver) {
  CSimpleOIDList list(1);
  SimpleOID* record = list.AddOID(u"1.3.6.1.2.1.1.7.0");
  CSimpleSNMP request(&list, "c", "c");
  std::thread device([&] {
    sockaddr_in from{};
    std::vector<unsigned char> asked = device_.Receive(2000, &from);
    if (asked.empty()) return;
    std::int32_t id = RequestIdOf(asked);
    std::vector<unsigned char> answer = IntegerResponse("1.3.6.1.2.1.1.7.0", 72, id);
    device_.SendTo({0xFF, 0x00, 0x13}, from);
    device_.SendTo(std::vector<unsigned char>(answer.begin(), answer.begin() + 12), from);
    device_.SendTo({}, from);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    device_.SendTo(answer, from);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(mediator_.Execute(u"127.0.0.1", request), 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  device.join();
  EXPECT_EQ(record->nValue, 72);
  EXPECT_EQ(record->nType, 2);
}

TEST_F(MediatorTest, NoAnswerTimesOutAfterTwoSecondsWithError14005) {
  CSimpleOIDList list(1);
  list.AddOID(u"1.3.6.1.2.1.1.7.0");
  CSimpleSNMP request(&list, "c", "c");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(mediator_.Execute(u"127.0.0.1", request), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
  SXError error;
  CErrorMap::GetInstance()->GetErrorObj(error);
  EXPECT_EQ(error.code, 14005u);
  EXPECT_FALSE(device_.Receive(100).empty());
}

TEST_F(MediatorTest, UnresolvableNamesSendNothing) {
  CSimpleOIDList list(1);
  list.AddOID(u"1.3.6.1.2.1.1.7.0");
  CSimpleSNMP request(&list, "c", "c");
  EXPECT_EQ(mediator_.SendRequest(u"no-such-host.invalid", request), 0);
  EXPECT_EQ(mediator_.SendRequest(u"", request), 0);
  EXPECT_TRUE(device_.Receive(100).empty());
}

// Answers the codec reads into records: each row is one binding of the answer and what the GET
// record holds afterwards.
TEST(SnmpRequests, GetAnswersFillTheRecords) {
  tlm::testing::TempRoot root;
  CSimpleOIDList list(1);
  SimpleOID* record = list.AddOID(u"1.3.6.1.2.1.2.2.1.6.1");
  CSimpleSNMP request(&list, "c", "c");
  unsigned char const mac[] = {0x00, 0x1B, 0xFF, 0x10, 0x20, 0x80};
  RecvFromInfo datagram;
  auto answer = Response("1.3.6.1.2.1.2.2.1.6.1", 4, mac, 6, request.RequestId());
  datagram.SetData(answer.data(), static_cast<int>(answer.size()));
  EXPECT_EQ(request.ParseResponse(datagram, nullptr), 4);
  EXPECT_EQ(record->nLength, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(record->szValue[i], mac[i]) << i;  // widened byte by byte

  // Another OID than the record's leaves it untouched and sets 14000.
  SimpleOID before = *record;
  answer = Response("1.3.6.1.2.1.1.5.0", 4, "x", -1, request.RequestId());
  datagram.SetData(answer.data(), static_cast<int>(answer.size()));
  EXPECT_EQ(request.ParseResponse(datagram, nullptr), -1);
  EXPECT_EQ(std::memcmp(&before, record, sizeof before), 0);
  SXError error;
  CErrorMap::GetInstance()->GetErrorObj(error);
  EXPECT_EQ(error.code, 14000u);
  // A NULL value is no answer either.
  answer = Response("1.3.6.1.2.1.2.2.1.6.1", 5, nullptr, 0, request.RequestId());
  datagram.SetData(answer.data(), static_cast<int>(answer.size()));
  EXPECT_EQ(request.ParseResponse(datagram, nullptr), -1);
}

TEST(SnmpRequests, SetSendsTheWidthTheRecordAsksFor) {
  struct Case {
    std::int32_t length;
    std::vector<unsigned char> value;
  } cases[] = {{1, {0x02, 0x01, 0x2C}}, {4, {0x02, 0x02, 0x01, 0x2C}}, {2, {0x02, 0x02, 0x01, 0x2C}}};
  for (auto const& c : cases) {
    CSimpleOIDList list(1);
    SimpleOID* record = list.AddOID(u"1.3");
    record->nType = 2;
    record->nValue = 300;
    record->nLength = c.length;
    CSetMultiSNMP request(&list, "r", "w");
    unsigned char buffer[CSNMPWrapper::kMaxMessageLength] = {};
    int n = request.BuildRequest(buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::vector<unsigned char>(buffer + n - c.value.size(), buffer + n), c.value) << c.length;
  }
}

TEST(SnmpRequests, ListsOwnOnlyWhatTheyAreToldTo) {
  SimpleOID mine{};
  mine.szOID[0] = u'1';
  {
    CSimpleOIDList borrowed(0);
    borrowed.AddItem(&mine);
    EXPECT_EQ(borrowed.GetItem(0), &mine);
    EXPECT_EQ(borrowed.RemoveItem(1), -1);
  }
  EXPECT_EQ(mine.szOID[0], u'1');  // still the caller's
  CSimpleOIDList owning(1);
  owning.AddItem(&mine);
  EXPECT_NE(owning.GetItem(0), &mine);
  EXPECT_EQ(owning.InsertItem(&mine, 0), 0);
  EXPECT_EQ(owning.GetSize(), 2);
  EXPECT_EQ(owning.RemoveItem(0), 0);
  EXPECT_EQ(owning.GetSize(), 1);
}

}  // namespace

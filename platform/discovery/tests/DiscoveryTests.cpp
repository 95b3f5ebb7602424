// Tests of Function Discovery over WS-Discovery against a responder on the loopback (Resolve and
// Probe), and of the parser of its answers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "TempRoot.h"
#include "discovery/WsDiscovery.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/functiondiscovery.h"

using tlm::platform::HostProfile;
using tlm::platform::discovery::ParseMatches;

namespace {

std::string Matches(const std::string& kind, const std::string& relatesTo, const std::string& address,
                    const std::string& xaddrs) {
  return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
         "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
         "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><s:Header><a:RelatesTo>" +
         relatesTo + "</a:RelatesTo></s:Header><s:Body><d:" + kind + "es><d:" + kind +
         "><a:EndpointReference><a:Address>" + address + "</a:Address></a:EndpointReference><d:Types>wsdp:Device"
         "</d:Types><d:XAddrs>" + xaddrs + "</d:XAddrs></d:" + kind + "></d:" + kind + "es></s:Body></s:Envelope>";
}

// A device on 127.0.0.1 that answers WS-Discovery for its endpoint address.
class Responder {
 public:
  Responder(std::string address, bool answersResolve) : address_(std::move(address)), resolve_(answersResolve) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~Responder() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  int Port() const { return port_; }
  int Probes() const { return probes_; }

 private:
  void Serve() {
    char buffer[65536];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n <= 0) continue;
      std::string request(buffer, static_cast<std::size_t>(n));
      std::size_t id = request.find("<wsa:MessageID>") + 15;
      std::string messageId = request.substr(id, request.find("</wsa:MessageID>") - id);
      bool isResolve = request.find("<wsd:Resolve>") != std::string::npos;
      if (isResolve && (!resolve_ || request.find(address_) == std::string::npos)) continue;
      if (!isResolve) ++probes_;
      std::string other = Matches("ProbeMatch", messageId, "urn:uuid:other", "http://10.1.1.1/x");
      std::string answer = Matches(isResolve ? "ResolveMatch" : "ProbeMatch", messageId, address_,
                                   "http://[fe80::1]:5357/device http://10.0.0.9/alt");
      if (!isResolve) sendto(fd_, other.data(), other.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
      sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }
  std::string address_;
  bool resolve_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> probes_{0};
  std::thread thread_;
};

struct Found {
  bool found = false;
  std::u16string ip;
  std::vector<std::u16string> services;
};

Found Discover(const std::u16string& id) {
  Found out;
  IUnknown* unknown = nullptr;
  EXPECT_EQ(tlm::platform::CreateFunctionDiscoveryObject(&unknown), S_OK);
  IFunctionDiscovery* fd = nullptr;
  EXPECT_EQ(unknown->QueryInterface(IID_IFunctionDiscovery, reinterpret_cast<void**>(&fd)), S_OK);
  unknown->Release();
  IFunctionInstanceCollectionQuery* query = nullptr;
  EXPECT_EQ(fd->CreateInstanceCollectionQuery(FCTN_CATEGORY_PNP, nullptr, TRUE, nullptr, nullptr, &query), S_OK);
  PROPVARIANT v;
  PropVariantInit(&v);
  std::u16string copy = id;
  v.vt = VT_LPWSTR;
  v.pwszVal = copy.data();
  EXPECT_EQ(query->AddPropertyConstraint(PKEY_Device_EnumeratorName, &v, QC_EQUALS), S_OK);
  IFunctionInstanceCollection* collection = nullptr;
  EXPECT_EQ(query->Execute(&collection), S_OK);
  IFunctionInstance* instance = nullptr;
  if (collection && collection->Item(0, &instance) == S_OK) {
    IPropertyStore* store = nullptr;
    instance->OpenPropertyStore(STGM_READ, &store);
    PROPVARIANT ip, services;
    store->GetValue(PKEY_PNPX_IpAddress, &ip);
    store->GetValue(PKEY_PNPX_ServiceAddress, &services);
    out.found = true;
    if (ip.vt == VT_LPWSTR) out.ip = ip.pwszVal;
    if (services.vt == (VT_VECTOR | VT_LPWSTR))
      for (ULONG i = 0; i < services.calpwstr.cElems; ++i) out.services.emplace_back(services.calpwstr.pElems[i]);
    PropVariantClear(&ip);
    PropVariantClear(&services);
    store->Release();
    instance->Release();
  }
  if (collection) collection->Release();
  query->Release();
  fd->Release();
  return out;
}

TEST(DiscoveryTest, ResolveThenProbeFindTheDevice) {
  tlm::testing::TempRoot root;
  HostProfile::Set("discovery", "timeout_ms", "400");
  const std::string device = "urn:uuid:0b1c2d3e-aaaa-bbbb-cccc-123456789abc";
  for (bool answersResolve : {true, false}) {
    Responder responder(device, answersResolve);
    HostProfile::Set("discovery", "target", "127.0.0.1:" + std::to_string(responder.Port()));
    // The port reports the id in upper case; endpoint addresses compare without case.
    Found f = Discover(u"URN:UUID:0B1C2D3E-AAAA-BBBB-CCCC-123456789ABC");
    EXPECT_TRUE(f.found) << answersResolve;
    EXPECT_EQ(f.ip, u"127.0.0.1");
    EXPECT_EQ(f.services, (std::vector<std::u16string>{u"http://[fe80::1]:5357/device", u"http://10.0.0.9/alt"}));
    EXPECT_EQ(responder.Probes(), answersResolve ? 0 : 1);
    EXPECT_FALSE(Discover(u"urn:uuid:nobody").found);
  }
}

TEST(DiscoveryTest, ParserTakesOnlyWellFormedAnswersToTheRequest) {
  std::string good = Matches("ProbeMatch", "urn:uuid:1", "urn:uuid:dev", " http://a/x  http://b/y ");
  auto m = ParseMatches(good, "urn:uuid:1");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].address, "urn:uuid:dev");
  EXPECT_EQ(m[0].xaddrs, (std::vector<std::string>{"http://a/x", "http://b/y"}));
  EXPECT_EQ(m[0].types, "wsdp:Device");
  EXPECT_EQ(ParseMatches(Matches("ResolveMatch", "urn:uuid:1", "urn:uuid:dev", "http://a/"), "").size(), 1u);
  const std::string bad[] = {
      Matches("ProbeMatch", "urn:uuid:2", "urn:uuid:dev", "http://a/"),  // answers another request
      good.substr(0, good.size() / 2),                                  // cut short
      "",
      "<x/>",
      // An external entity is neither fetched nor expanded into the address.
      "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + good.substr(21),
  };
  for (const auto& b : bad) {
    for (const auto& match : ParseMatches(b, "urn:uuid:1")) EXPECT_EQ(match.address.find("root:"), std::string::npos);
  }
  EXPECT_TRUE(ParseMatches(bad[0], "urn:uuid:1").empty());
  EXPECT_TRUE(ParseMatches(bad[1], "urn:uuid:1").empty());
  // The Resolve carries the endpoint escaped.
  std::string resolve = tlm::platform::discovery::BuildResolve("urn:uuid:9", "a<b>&\"");
  EXPECT_NE(resolve.find("a&lt;b&gt;&amp;&quot;"), std::string::npos);
}

}  // namespace

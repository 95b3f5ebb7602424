// Tests of Function Discovery over WS-Discovery against responders on the loopback (wsdd and one
// of the test's own; Resolve and Probe), and of the parser of their answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackResponder.h"
#include "TempRoot.h"
#include "WsddResponder.h"
#include "discovery/WsDiscovery.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/functiondiscovery.h"
#include "tlmwin/unicode.h"

using tlm::platform::HostProfile;
using tlm::platform::discovery::ParseMatches;
using tlm::testing::DiscoveryMatches;

namespace {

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
  HostProfile::Set("discovery", "timeout_ms", "200");
  const std::string device = "urn:uuid:0b1c2d3e-aaaa-bbbb-cccc-123456789abc";
  for (bool answersResolve : {true, false}) {
    tlm::testing::LoopbackResponder responder(device, answersResolve,
                                              "http://[fe80::1]:5357/device http://10.0.0.9/alt");
    HostProfile::Set("discovery", "target", responder.Target());
    // The port reports the id in upper case; endpoint addresses compare without case.
    Found f = Discover(u"URN:UUID:0B1C2D3E-AAAA-BBBB-CCCC-123456789ABC");
    EXPECT_TRUE(f.found) << answersResolve;
    EXPECT_EQ(f.ip, u"127.0.0.1");
    EXPECT_EQ(f.services, (std::vector<std::u16string>{u"http://[fe80::1]:5357/device", u"http://10.0.0.9/alt"}));
    EXPECT_EQ(responder.Probes(), answersResolve ? 0 : 1);
    EXPECT_FALSE(Discover(u"urn:uuid:nobody").found);  // only a stranger answers the Probe
  }
}

// wsdd answers the Resolve for its own endpoint only, and Probe with its endpoint: the device is
// found with wsdd's address and service address, another endpoint is not.
TEST(DiscoveryTest, WsddOnTheLoopbackIsFoundByResolveAndProbe) {
  if (!tlm::testing::WsddResponder::Available()) GTEST_SKIP() << "wsdd is not installed";
  tlm::testing::TempRoot root;
  std::unique_ptr<tlm::testing::WsddResponder> wsdd;
  try {
    wsdd = std::make_unique<tlm::testing::WsddResponder>();
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  HostProfile::Set("discovery", "target", "239.255.255.250:3702");
  HostProfile::Set("discovery", "interface", "127.0.0.1");
  HostProfile::Set("discovery", "timeout_ms", "200");

  std::u16string upper = tlm::platform::Utf8ToUtf16(wsdd->Endpoint());
  for (auto& c : upper) c = static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - 32 : c);
  Found f = Discover(upper);
  ASSERT_TRUE(f.found) << wsdd->Log();
  EXPECT_EQ(f.ip, u"127.0.0.1");
  EXPECT_EQ(f.services,
            std::vector<std::u16string>{tlm::platform::Utf8ToUtf16("http://127.0.0.1:5357/" + wsdd->Uuid())});
  EXPECT_NE(wsdd->Log().find("Resolve"), std::string::npos);

  // wsdd's answer to a Probe for devices names its endpoint and types (another test's wsdd on
  // the loopback may answer as well).
  std::string id = tlm::platform::discovery::NewMessageId();
  auto answers = tlm::platform::discovery::Exchange(tlm::platform::discovery::BuildProbe(id), id, 0);
  auto own = std::find_if(answers.begin(), answers.end(),
                          [&](const auto& a) { return a.match.address == wsdd->Endpoint(); });
  ASSERT_NE(own, answers.end()) << wsdd->Log();
  EXPECT_EQ(own->responder, "127.0.0.1");
  EXPECT_NE(own->match.types.find("wsdp:Device"), std::string::npos);
  // wsdd repeats its answer; it counts once.
  EXPECT_EQ(std::count_if(answers.begin(), answers.end(),
                          [&](const auto& a) { return a.match.address == wsdd->Endpoint(); }),
            1);

  EXPECT_FALSE(Discover(u"URN:UUID:00000000-0000-4000-A000-000000000000").found);
}

TEST(DiscoveryTest, ParserTakesOnlyWellFormedAnswersToTheRequest) {
  std::string good = DiscoveryMatches("ProbeMatch", "urn:uuid:1", "urn:uuid:dev", " http://a/x  http://b/y ");
  auto m = ParseMatches(good, "urn:uuid:1");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].address, "urn:uuid:dev");
  EXPECT_EQ(m[0].xaddrs, (std::vector<std::string>{"http://a/x", "http://b/y"}));
  EXPECT_EQ(m[0].types, "wsdp:Device");
  EXPECT_EQ(ParseMatches(DiscoveryMatches("ResolveMatch", "urn:uuid:1", "urn:uuid:dev", "http://a/"), "").size(), 1u);
  const std::string bad[] = {
      DiscoveryMatches("ProbeMatch", "urn:uuid:2", "urn:uuid:dev", "http://a/"),  // answers another request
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
  // A SOAP message has no document type declaration: one that brings one (with entities that
  // would multiply) is refused as a whole.
  EXPECT_TRUE(ParseMatches(bad[4], "urn:uuid:1").empty());
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b'; c <= 'j'; ++c)
    laughs += std::string("<!ENTITY ") + c + " \"" + std::string(10, '&') + "\">";
  for (char c = 'b'; c <= 'j'; ++c) {
    std::string ref = std::string("&") + static_cast<char>(c - 1) + ";";
    std::string repeated;
    for (int i = 0; i < 10; ++i) repeated += ref;
    laughs.replace(laughs.find(std::string(10, '&')), 10, repeated);
  }
  laughs += "]>" + DiscoveryMatches("ProbeMatch", "urn:uuid:1", "&j;", "http://a/").substr(21);
  EXPECT_TRUE(ParseMatches(laughs, "urn:uuid:1").empty());
  // The Resolve carries the endpoint escaped.
  std::string resolve = tlm::platform::discovery::BuildResolve("urn:uuid:9", "a<b>&\"");
  EXPECT_NE(resolve.find("a&lt;b&gt;&amp;&quot;"), std::string::npos);
}

}  // namespace

// Print tickets of 20 KB and 200 KB: 100 feature-option queries made by the query builder and
// run through the platform's DOM, against the same XPath texts run by libxml2's xmlXPathEval on
// libxml2's own tree of the same bytes; and loading plus preparing a ticket as the provider does,
// against xmlReadMemory of it.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <map>
#include <string>
#include <vector>

#include "PlatformDom.h"
#include "PrintSchemaXmlDocument.h"
#include "PrintTicketQueryBuilder.h"
#include "TicketDocComRef.h"
#include "tlmwin/com.h"
#include "tlmwin/unicode.h"

namespace {

using ticketbench::Apartment;
using ticketbench::LoadDom;
using ticketbench::kFramework;

constexpr int kQueries = 100;

// A ticket of about `kilobytes` KB: features with an option of two scored properties each.
std::string const& Ticket(int kilobytes) {
  static std::map<int, std::string> tickets;
  std::string& s = tickets[kilobytes];
  if (!s.empty()) return s;
  s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<psf:PrintTicket xmlns:psf=\"") + kFramework +
      "\" xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:ns0001=\"http://www.talmo.com/enterprise/print/driver/native/printSchemaPrivateKeywords/2006/11\" "
      "version=\"1\">\n";
  for (int i = 0; s.size() < static_cast<std::size_t>(kilobytes) * 1024; ++i) {
    const std::string n = std::to_string(i);
    s += "  <psf:Feature name=\"psk:Feature" + n + "\"><psf:Option name=\"psk:Option" + n +
         "\"><psf:ScoredProperty name=\"psk:Width\"><psf:Value xsi:type=\"xsd:integer\">" + n +
         "</psf:Value></psf:ScoredProperty><psf:ScoredProperty name=\"ns0001:Private\"><psf:Value "
         "xsi:type=\"xsd:string\">text</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>\n";
  }
  s += "</psf:PrintTicket>\n";
  return s;
}

int FeatureCount(int kilobytes) {
  int count = 0;
  for (std::size_t at = 0; (at = Ticket(kilobytes).find("<psf:Feature ", at)) != std::string::npos; ++at) ++count;
  return count;
}

// The XPath texts of 100 feature-option queries spread over the ticket's features.
std::vector<std::u16string> Queries(int kilobytes) {
  const int features = FeatureCount(kilobytes);
  std::vector<std::u16string> queries;
  CComBSTR psk(u"psk:");
  for (int i = 0; i < kQueries; ++i) {
    PrintTicketQueryBuilder builder(CComBSTR(u"psf:"));
    CComBSTR name(tlm::platform::Utf8ToUtf16("Feature" + std::to_string(i * features / kQueries)));
    builder.AddFeature(psk, name);
    builder.AddOption(psk);
    CComBSTR query;
    builder.GetQuery(&query);
    queries.emplace_back(query.View());
  }
  return queries;
}


void BM_TicketFeatureQueries(benchmark::State& state) {
  const int kilobytes = static_cast<int>(state.range(0));
  Apartment apartment;
  ComRef<IXMLDOMDocument2> dom;
  LoadDom(Ticket(kilobytes), dom);
  PrintSchemaXmlDocument doc(u"PrintTicket", dom.Get());
  std::vector<CComBSTR> queries;
  for (auto const& q : Queries(kilobytes)) queries.emplace_back(q);
  long found = 0;
  for (auto _ : state) {
    for (auto const& query : queries) {
      ComRef<IXMLDOMNodeList> nodes;
      dom->selectNodes(query.m_str, nodes.Out());
      long length = 0;
      nodes->get_length(&length);
      found += length;
    }
  }
  benchmark::DoNotOptimize(found);
  if (found != static_cast<long>(state.iterations()) * kQueries) state.SkipWithError("a query missed its option");
}

void BM_Libxml2FeatureQueries(benchmark::State& state) {
  const int kilobytes = static_cast<int>(state.range(0));
  std::string const& bytes = Ticket(kilobytes);
  xmlDocPtr tree = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
  xmlXPathContextPtr context = xmlXPathNewContext(tree);
  xmlXPathRegisterNs(context, BAD_CAST "psf", BAD_CAST kFramework);
  std::vector<std::string> queries;
  for (auto const& q : Queries(kilobytes)) queries.push_back(tlm::platform::Utf16ToUtf8(q));
  long found = 0;
  for (auto _ : state) {
    for (auto const& query : queries) {
      xmlXPathObjectPtr result = xmlXPathEval(BAD_CAST query.c_str(), context);
      if (result && result->nodesetval) found += result->nodesetval->nodeNr;
      xmlXPathFreeObject(result);
    }
  }
  benchmark::DoNotOptimize(found);
  xmlXPathFreeContext(context);
  xmlFreeDoc(tree);
  if (found != static_cast<long>(state.iterations()) * kQueries) state.SkipWithError("a query missed its option");
}

void BM_TicketConstruction(benchmark::State& state) {
  std::string const& bytes = Ticket(static_cast<int>(state.range(0)));
  Apartment apartment;
  for (auto _ : state) {
    ComRef<IXMLDOMDocument2> dom;
    LoadDom(bytes, dom);
    PrintSchemaXmlDocument doc(u"PrintTicket", dom.Get());
    benchmark::DoNotOptimize(doc.GetRootNode());
  }
}

void BM_Libxml2ReadMemory(benchmark::State& state) {
  std::string const& bytes = Ticket(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    xmlDocPtr tree = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(tree);
    xmlFreeDoc(tree);
  }
}

}  // namespace

BENCHMARK(BM_TicketFeatureQueries)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2FeatureQueries)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TicketConstruction)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2ReadMemory)->Arg(200)->Unit(benchmark::kMicrosecond);

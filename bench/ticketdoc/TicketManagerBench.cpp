// The DEVMODE of a ticket's text (as the document events take it) on 20 KB and 200 KB tickets,
// against libxml2 reading the same text; and a ticket's PageMediaSize replaced on a 20 KB ticket,
// against the same edit made with libxml2's tree calls directly.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>

#include "DevmodeTickets.h"
#include "PageMediaSizePtPcHelper.h"
#include "PageSizeDictionary.h"
#include "PrintTicketManager.h"
#include "PrintTicketXmlDocument.h"
#include "tlmwin/com.h"
#include "tlmwin/unicode.h"

namespace {

using ticketbench::Apartment;

constexpr char kKeywords[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";

// A 20 KB ticket holding an A4 PageMediaSize before its snapshot.
std::string const& MediaSizeTicket() {
  static const std::string ticket = [] {
    std::string text = ticketbench::Ticket(20);
    text.insert(text.rfind("</psf:PrintTicket>"),
                "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\"/></psf:Feature>\n");
    return text;
  }();
  return ticket;
}

void BM_DevmodeFromTicketString(benchmark::State& state) {
  const std::u16string text = tlm::platform::Utf8ToUtf16(ticketbench::Ticket(static_cast<int>(state.range(0))));
  Apartment apartment;
  for (auto _ : state) {
    ByteBuffer devmode;
    if (PrintTicketManager::GetDevmodeFromPrintTicketString(text.c_str(), devmode) != S_OK)
      state.SkipWithError("the DEVMODE did not check out");
    benchmark::DoNotOptimize(devmode.data());
  }
}

void BM_Libxml2ReadTicketText(benchmark::State& state) {
  std::string const& text = ticketbench::Ticket(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) state.SkipWithError("libxml2 refused the ticket");
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}

void BM_AddOrReplacePageMediaSize(benchmark::State& state) {
  Apartment apartment;
  ComRef<IXMLDOMDocument2> dom;
  CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                   reinterpret_cast<void**>(dom.Out()));
  CComBSTR text(tlm::platform::Utf8ToUtf16(MediaSizeTicket()));
  VARIANT_BOOL ok = VARIANT_FALSE;
  dom->loadXML(text, &ok);
  PrintTicketXmlDocument ticket(dom.Get());
  PageSizeDictionary dictionary(nullptr, false);
  _tag_FormsInfoRec a4{};
  a4.paperNumber = 9;
  a4.width = 2100;
  a4.height = 2970;
  a4.value = 6436;
  a4.pageSizeType = FormsInfo::kStandard;
  for (auto _ : state)
    if (PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(ticket, false, dictionary, a4) != S_OK)
      state.SkipWithError("the replacement failed");
}

// The same edit with libxml2: the old feature found and removed, the new one built and appended.
void BM_Libxml2ReplacePageMediaSize(benchmark::State& state) {
  std::string const& text = MediaSizeTicket();
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
  xmlNodePtr root = xmlDocGetRootElement(doc);
  xmlNsPtr psf = xmlSearchNsByHref(doc, root, BAD_CAST ticketbench::kFramework);
  xmlNsPtr xsi = xmlSearchNsByHref(doc, root, BAD_CAST "http://www.w3.org/2001/XMLSchema-instance");
  xmlXPathContextPtr context = xmlXPathNewContext(doc);
  xmlXPathRegisterNs(context, BAD_CAST "psf", BAD_CAST ticketbench::kFramework);
  xmlXPathRegisterNs(context, BAD_CAST "psk", BAD_CAST kKeywords);
  const xmlChar* query = BAD_CAST "/psf:PrintTicket/psf:Feature[@name='psk:PageMediaSize']";
  for (auto _ : state) {
    xmlXPathObjectPtr found = xmlXPathEvalExpression(query, context);
    if (found && found->nodesetval && found->nodesetval->nodeNr > 0) {
      xmlNodePtr old = found->nodesetval->nodeTab[0];
      xmlUnlinkNode(old);
      xmlFreeNode(old);
    }
    xmlXPathFreeObject(found);
    xmlNodePtr feature = xmlNewNode(psf, BAD_CAST "Feature");
    xmlNewProp(feature, BAD_CAST "name", BAD_CAST "psk:PageMediaSize");
    xmlNodePtr option = xmlNewChild(feature, psf, BAD_CAST "Option", nullptr);
    xmlNewProp(option, BAD_CAST "name", BAD_CAST "psk:ISOA4");
    for (auto const& [name, value] : {std::pair{"psk:MediaSizeWidth", "210000"}, {"psk:MediaSizeHeight", "297000"}}) {
      xmlNodePtr property = xmlNewChild(option, psf, BAD_CAST "ScoredProperty", nullptr);
      xmlNewProp(property, BAD_CAST "name", BAD_CAST name);
      xmlNodePtr v = xmlNewChild(property, psf, BAD_CAST "Value", BAD_CAST value);
      xmlNewNsProp(v, xsi, BAD_CAST "type", BAD_CAST "xsd:integer");
    }
    xmlAddChild(root, feature);
  }
  xmlXPathFreeContext(context);
  xmlFreeDoc(doc);
}

}  // namespace

BENCHMARK(BM_DevmodeFromTicketString)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2ReadTicketText)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddOrReplacePageMediaSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2ReplacePageMediaSize)->Unit(benchmark::kMicrosecond);

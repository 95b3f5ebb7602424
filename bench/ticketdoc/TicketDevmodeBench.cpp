// A print ticket's DEVMODE: tickets of 20 KB and 200 KB whose snapshot holds a DEVMODE with
// settings, loaded and the DEVMODE taken out through its checks, against libxml2 parsing the same
// bytes and OpenSSL's EVP_DecodeBlock decoding the same Base64 text; and the attribute bytes read
// from that DEVMODE and committed back, against the import and export of the same list alone.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <openssl/evp.h>

#include <map>
#include <string>
#include <vector>

#include "DevmodeTickets.h"
#include "PrintTicketAttributeBytesReaderWriter.h"
#include "PrintTicketXmlDocument.h"
#include "TalmoUtilities.h"
#include "TicketDocComRef.h"
#include "tlmwin/com.h"

namespace {

using ticketbench::Apartment;
using ticketbench::LoadDom;

using ticketbench::AttributeState;
using ticketbench::Devmode;
using ticketbench::kFramework;
using ticketbench::Noise;
using ticketbench::Ticket;


void BM_TicketGetDevmode(benchmark::State& state) {
  std::string const& ticket = Ticket(static_cast<int>(state.range(0)));
  Apartment apartment;
  for (auto _ : state) {
    ComRef<IXMLDOMDocument2> dom;
    LoadDom(ticket, dom);
    PrintTicketXmlDocument doc(dom.Get());
    ByteBuffer devmode;
    if (doc.GetDevmodeFromPrintTicket(devmode) != S_OK) state.SkipWithError("the DEVMODE did not check out");
    benchmark::DoNotOptimize(devmode.data());
  }
}

void BM_Libxml2DecodeBlock(benchmark::State& state) {
  std::string const& ticket = Ticket(static_cast<int>(state.range(0)));
  const xmlChar* query = BAD_CAST "//psf:ParameterInit[@name = 'tlmk:PageDevmodeSnapshot']/psf:Value";
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(ticket.data(), static_cast<int>(ticket.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(context, BAD_CAST "psf", BAD_CAST kFramework);
    xmlXPathObjectPtr found = xmlXPathEvalExpression(query, context);
    xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[0]);
    const int length = xmlStrlen(text);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length / 4 * 3 + 3));
    const int decoded = EVP_DecodeBlock(bytes.data(), text, length);
    if (decoded <= 0) state.SkipWithError("EVP_DecodeBlock failed");
    benchmark::DoNotOptimize(bytes.data());
    xmlFree(text);
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);
  }
}

// The reader over the DEVMODE: the list read for the document properties, a value changed, the
// state packed and property 1 replaced under a fresh CRC.
void BM_AttributeBytesReadCommit(benchmark::State& state) {
  const ByteBuffer devmode = Devmode().Buffer();
  LONG copies = 0;
  for (auto _ : state) {
    PrintTicketAttributeBytesReaderWriter reader(nullptr, true);
    reader.SetDevmode(devmode);
    reader.GetAttributeBytesIndexedListRef().SetAttributeBytes(AttributeBytesFeatureId(25),
                                                               AttributeBytesIntegerValue(++copies % 100));
    if (reader.CommitChangesToPrintTicket() != S_OK) state.SkipWithError("the commit failed");
  }
}

// The same list alone: the state unpacked into the list and the changed list packed again.
void BM_AttributeBytesImportExport(benchmark::State& state) {
  const ByteBuffer stateBytes = AttributeState(3, Noise(1500, 1));
  LONG copies = 0;
  for (auto _ : state) {
    PersistentAttributes attributes(stateBytes, false, nullptr);
    AttributeBytesRawList raw, capabilities;
    attributes.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
    AttributeBytesIndexedList list;
    list.ImportFromRawList(raw);
    list.SetAttributeBytes(AttributeBytesFeatureId(25), AttributeBytesIntegerValue(++copies % 100));
    AttributeBytesRawList out;
    out.ImportFromIndexedList(list);
    attributes.GetAttributeBytesListForNameSpace(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), capabilities);
    AttributeBytesNameSpaces spaces;
    spaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), out);
    spaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), capabilities);
    attributes.SetAttributeBytesNameSpaces(spaces);
    benchmark::DoNotOptimize(attributes.GetPersistentAttributesStateSize());
  }
}

}  // namespace

BENCHMARK(BM_TicketGetDevmode)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2DecodeBlock)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttributeBytesReadCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttributeBytesImportExport)->Unit(benchmark::kMicrosecond);

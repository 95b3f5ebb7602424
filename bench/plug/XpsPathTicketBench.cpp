// The XPS path's ticket per job: a new job's properties, then its 20 KB print ticket taken from
// the blob (ANSI text to UTF-16, parsed, the DEVMODE snapshot decoded and checked, stored as the
// job's DEVMODE item), beside libxml2's xmlReadMemory of the same bytes.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

#include "../ticketdoc/DevmodeTickets.h"
#include "PrintTicketManager.h"
#include "TempRoot.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "XpsPathDocumentEvents.h"
#include "tlmwin/printoem.h"

namespace {

constexpr int kTicketKilobytes = 20;

/// The job start is not measured here: only the properties and the ticket.
struct NoJobStart : XpsPathDocumentEvents::JobStart {
  bool DefaultDevmode(ByteBuffer&) override { return false; }
  void StartDocument(ByteBuffer const&, CXString const&) override {}
  void StartJob(ByteBuffer const&, DWORD) override {}
};

/// One named property of the path's collection.
PRINT_PROPERTIES_COLLECTION* OneProperty(PRINT_NAMED_PROPERTY& property, PRINT_PROPERTIES_COLLECTION& collection,
                                         char16_t const* name, EPrintPropertyType type) {
  property = PRINT_NAMED_PROPERTY{};
  property.propertyName = const_cast<WCHAR*>(name);
  property.propertyValue.ePropertyType = type;
  collection = PRINT_PROPERTIES_COLLECTION{1, &property};
  return &collection;
}

void BM_XpsPathTicketToDevmodePerJob(benchmark::State& state) {
  tlm::testing::TempRoot root;
  ticketbench::Apartment apartment;
  std::string const& ticket = ticketbench::Ticket(kTicketKilobytes);
  VirtualizedPDevJobDataMgr channel(reinterpret_cast<HDC>(0x7A02), nullptr, VirtualizedPDevJobDataMgr::kXpsPdl, 0);
  NoJobStart start;
  XpsPathDocumentEvents events(channel, &PrintTicketManager::GetDevmodeFromPrintTicketString, start);
  PRINT_NAMED_PROPERTY idProperty, ticketProperty;
  PRINT_PROPERTIES_COLLECTION idCollection, ticketCollection;
  OneProperty(idProperty, idCollection, u"JobIdentifier", kPropertyTypeInt32);
  OneProperty(ticketProperty, ticketCollection, u"PrintTicket", kPropertyTypeBuffer);
  ticketProperty.propertyValue.value.propertyBlob.cbBuf = static_cast<DWORD>(ticket.size());
  ticketProperty.propertyValue.value.propertyBlob.pBuf = const_cast<char*>(ticket.data());
  LONG job = 0;
  for (auto _ : state) {
    idProperty.propertyValue.value.propertyInt32 = ++job;  // every round a new job
    events.Handle(1, sizeof idCollection, &idCollection, 0, nullptr);
    events.Handle(7, sizeof ticketCollection, &ticketCollection, 0, nullptr);
    ByteBuffer devmode;
    if (!channel.GetJobDataBytes(XpsPathDocumentEvents::kDevmodeItem, devmode) || devmode.empty()) {
      state.SkipWithError("the ticket gave the job no DEVMODE");
      break;
    }
    benchmark::DoNotOptimize(devmode.data());
  }
  channel.RemoveJobData();
}
BENCHMARK(BM_XpsPathTicketToDevmodePerJob)->Unit(benchmark::kMicrosecond);

void BM_PeerXmlReadMemoryOfTheTicket(benchmark::State& state) {
  std::string const& ticket = ticketbench::Ticket(kTicketKilobytes);
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(ticket.data(), static_cast<int>(ticket.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) {
      state.SkipWithError("libxml2 refused the ticket");
      break;
    }
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}
BENCHMARK(BM_PeerXmlReadMemoryOfTheTicket)->Unit(benchmark::kMicrosecond);

}  // namespace

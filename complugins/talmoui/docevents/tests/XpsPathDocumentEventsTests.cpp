// The XPS path's document events: the event filter against the room the caller gave, the print
// properties read only where the collection is whole, the ticket's size threshold, and every new
// job starting from empty job data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DocumentEventFilter.h"
#include "PrintProperties.h"
#include "PrintPropertiesReader.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "XpsPathDocumentEvents.h"

namespace {

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

/// A filter record with room for `allocated` events (and `extra` events more behind it, unused).
struct FilterRecord {
  explicit FilterRecord(UINT allocated) : bytes(offsetof(DOCEVENT_FILTER, aDocEventCall) + 4 * (allocated + 4), 0) {
    Get()->cbSize = static_cast<UINT>(offsetof(DOCEVENT_FILTER, aDocEventCall) + 4 * allocated);
    Get()->cElementsAllocated = allocated;
  }
  DOCEVENT_FILTER* Get() { return reinterpret_cast<DOCEVENT_FILTER*>(bytes.data()); }
  std::vector<unsigned char> bytes;
};

TEST(DocumentEventFilter, ListWrittenOnlyWhenItFits) {
  struct Case {
    UINT allocated;
    ULONG outSize;  // 0: the record's own size
    DocumentEventFilter::Outcome outcome;
    UINT returned;
  } const cases[] = {
      {13, 0, DocumentEventFilter::Outcome::kFilled, 13},
      {14, 0, DocumentEventFilter::Outcome::kFilled, 13},
      {12, 0, DocumentEventFilter::Outcome::kNeededOnly, 0},
      {0, 0, DocumentEventFilter::Outcome::kNeededOnly, 0},
      // A record that claims room its buffer does not have.
      {13, static_cast<ULONG>(offsetof(DOCEVENT_FILTER, aDocEventCall) + 4 * 12), DocumentEventFilter::Outcome::kNeededOnly, 0},
      {13, 8, DocumentEventFilter::Outcome::kNothing, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.allocated) + "/" + std::to_string(c.outSize));
    FilterRecord record(c.allocated);
    ULONG const size = c.outSize ? c.outSize : record.Get()->cbSize;
    EXPECT_EQ(DocumentEventFilter::Fill(record.Get(), size, {2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 12, 13}), c.outcome);
    EXPECT_EQ(record.Get()->cElementsReturned, c.returned);
    if (c.outcome != DocumentEventFilter::Outcome::kNothing) {
      EXPECT_EQ(record.Get()->cElementsNeeded, 13u);
    }
    if (c.returned) {
      EXPECT_EQ(record.Get()->aDocEventCall[12], 13u);
    }
    // Nothing is written past the room the caller gave.
    EXPECT_EQ(record.Get()->aDocEventCall[c.allocated < 13 ? c.allocated : 13], 0u);
  }
  EXPECT_EQ(DocumentEventFilter::Fill(nullptr, 100, {1}), DocumentEventFilter::Outcome::kNothing);
}

using Properties = tlm::testing::PrintProperties;

TEST(PrintPropertiesReader, ReadsOnlyAWholeCollection) {
  Properties p;
  p.Int(u"jobidentifier", 12).String(u"JobName", u"Quarterly");
  PRINT_PROPERTIES_COLLECTION* collection = p.Get();
  PrintPropertiesReader reader(collection, sizeof *collection);
  EXPECT_EQ(reader.Integer(u"JobIdentifier"), 12);  // names compare without case
  EXPECT_EQ(Text(*reader.String(u"JOBNAME")), u"Quarterly");
  EXPECT_FALSE(reader.Integer(u"JobName"));  // of another type

  EXPECT_FALSE(PrintPropertiesReader(collection, sizeof *collection - 1).Integer(u"JobIdentifier"));
  EXPECT_FALSE(PrintPropertiesReader(nullptr, 64).IsReadable());
  PRINT_PROPERTIES_COLLECTION huge{PrintPropertiesReader::kMaxProperties + 1, collection->propertiesCollection};
  EXPECT_FALSE(PrintPropertiesReader(&huge, sizeof huge).IsReadable());
  PRINT_PROPERTIES_COLLECTION nullList{3, nullptr};
  EXPECT_FALSE(PrintPropertiesReader(&nullList, sizeof nullList).IsReadable());

  // A blob that claims bytes but has none is not read.
  Properties q;
  q.Blob(u"PrintTicket", "x");
  PRINT_PROPERTIES_COLLECTION* blob = q.Get();
  blob->propertiesCollection[0].propertyValue.value.propertyBlob.pBuf = nullptr;
  EXPECT_FALSE(PrintPropertiesReader(blob, sizeof *blob).Buffer(u"PrintTicket"));
}

/// What the job start did, and a ticket reader that counts.
struct Recorder : XpsPathDocumentEvents::JobStart {
  bool DefaultDevmode(ByteBuffer& devmode) override {
    devmode = ByteBuffer(8, 0xDD);
    return true;
  }
  void StartDocument(ByteBuffer const& devmode, CXString const& name) override {
    documents.push_back(Text(name));
    startDevmode = devmode;
  }
  void StartJob(ByteBuffer const&, DWORD jobId) override { jobs.push_back(jobId); }
  std::vector<std::u16string> documents;
  std::vector<DWORD> jobs;
  ByteBuffer startDevmode;
};

class XpsPathTest : public ::testing::Test {
 protected:
  XpsPathTest()
      : channel_(reinterpret_cast<HDC>(0x7A01), nullptr, VirtualizedPDevJobDataMgr::kXpsPdl, 0),
        events_(channel_,
                [this](WCHAR const* ticket, ByteBuffer& devmode) {
                  tickets_.push_back(ticket);
                  devmode = ByteBuffer(4, 0x7C);
                  return S_OK;
                },
                recorder_) {}
  ~XpsPathTest() override { channel_.RemoveJobData(); }

  INT Send(INT event, Properties& properties) {
    PRINT_PROPERTIES_COLLECTION* collection = properties.Get();
    return events_.Handle(event, sizeof *collection, collection, 0, nullptr);
  }
  static std::string Ticket(std::size_t size) {
    std::string text = "junk<psf:PrintTicket/>";
    text.resize(size, ' ');
    return text;
  }

  tlm::testing::TempRoot root_;
  VirtualizedPDevJobDataMgr channel_;
  Recorder recorder_;
  std::vector<std::u16string> tickets_;
  XpsPathDocumentEvents events_;
};

TEST_F(XpsPathTest, TicketsBelowTheThresholdAreIgnored) {
  struct Case {
    std::size_t size;
    bool taken;
  } const cases[] = {{2000, false}, {2001, true}, {0, false}};
  DWORD job = 40;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.size);
    tickets_.clear();
    Properties start;
    start.Int(u"JobIdentifier", static_cast<LONG>(++job));
    ASSERT_EQ(Send(1, start), 1);
    Properties ticket;
    ticket.Blob(u"PrintTicket", Ticket(c.size));
    ASSERT_EQ(Send(8, ticket), 1);
    ByteBuffer devmode;
    channel_.GetJobDataBytes(XpsPathDocumentEvents::kDevmodeItem, devmode);
    EXPECT_EQ(tickets_.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(devmode.size(), c.taken ? 4u : 0u);
    if (c.taken) {
      EXPECT_EQ(tickets_[0].substr(0, 5), u"<psf:");  // from the first '<' on
      DWORD below = 0;
      channel_.GetJobDataInt(XpsPathDocumentEvents::kTicketBelowItem, below);
      EXPECT_EQ(below, 8u);
      // A wider scope's ticket that comes later does not replace a narrower one's.
      Send(8, ticket);
      EXPECT_EQ(tickets_.size(), 1u);
    }
  }
}

// The blob is the application's text in the system's ANSI code page, whatever the thread uses.
TEST_F(XpsPathTest, TicketTextIsReadInTheAnsiCodePage) {
  struct Case {
    char const* codePage;
    char16_t letter;
  } const cases[] = {{"1252", u'\u00E9'}, {"1251", u'\u0439'}, {"1253", u'\u03B9'}};
  DWORD job = 60;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.codePage);
    tlm::platform::HostProfile::Set("locale", "ansi_code_page", c.codePage);
    tickets_.clear();
    Properties start;
    start.Int(u"JobIdentifier", static_cast<LONG>(++job));
    Send(1, start);
    Properties ticket;
    std::string text = "<t>\xE9</t>";
    text.resize(2001, ' ');
    ticket.Blob(u"PrintTicket", text);
    Send(7, ticket);
    ASSERT_EQ(tickets_.size(), 1u);
    EXPECT_EQ(tickets_[0].substr(0, 8), std::u16string(u"<t>") + c.letter + u"</t>");
  }
}

TEST_F(XpsPathTest, SecondJobStartsFromEmptyData) {
  Properties first;
  first.Int(u"JobIdentifier", 7).String(u"JobName", u"first");
  Send(1, first);
  Properties ticket;
  ticket.Int(u"JobIdentifier", 7).Blob(u"PrintTicket", Ticket(2001));
  Send(7, ticket);
  channel_.SetJobDataString(101, CXString(u"NUL"));
  ByteBuffer devmode;
  channel_.GetJobDataBytes(XpsPathDocumentEvents::kDevmodeItem, devmode);
  ASSERT_EQ(devmode.size(), 4u);

  Properties second;
  second.Int(u"JobIdentifier", 8).String(u"JobName", u"second");
  Send(1, second);
  CXString text;
  channel_.GetJobDataString(101, text);
  EXPECT_EQ(Text(text), u"");
  channel_.GetJobDataBytes(XpsPathDocumentEvents::kDevmodeItem, devmode);
  EXPECT_EQ(devmode.size(), 0u);
  channel_.GetJobDataString(XpsPathDocumentEvents::kJobNameItem, text);
  EXPECT_EQ(Text(text), u"second");
  DWORD id = 0;
  channel_.GetJobDataInt(XpsPathDocumentEvents::kJobIdItem, id);
  EXPECT_EQ(id, 8u);
  // The same identifier again keeps the job's data.
  channel_.SetJobDataString(101, CXString(u"kept"));
  Send(1, second);
  channel_.GetJobDataString(101, text);
  EXPECT_EQ(Text(text), u"kept");
}

TEST_F(XpsPathTest, FirstPageStartsTheJobOnceWithTheDefaultDevmodeWithoutATicket) {
  Properties start;
  start.Int(u"JobIdentifier", 31).String(u"JobName", u"Minutes");
  Send(1, start);
  Properties none;
  EXPECT_EQ(Send(3, none), 1);
  EXPECT_EQ(Send(3, none), 1);  // the next page does not start it again
  ASSERT_EQ(recorder_.jobs.size(), 1u);
  EXPECT_EQ(recorder_.jobs[0], 31u);
  EXPECT_EQ(recorder_.documents[0], u"Minutes");
  EXPECT_EQ(recorder_.startDevmode.size(), 8u);
}

TEST_F(XpsPathTest, EventResultsAndTheFilter) {
  Properties none;
  for (INT event : {2, 4, 5, 10, 11, 12, 13}) EXPECT_EQ(Send(event, none), 1) << event;
  for (INT event : {0, 15, 99}) EXPECT_EQ(Send(event, none), 0) << event;
  // The XPS path answers success even when the filter is too small for its 13 events.
  for (UINT allocated : {12u, 13u}) {
    FilterRecord record(allocated);
    EXPECT_EQ(events_.Handle(DOCUMENTEVENT_QUERYFILTER, 0, nullptr, record.Get()->cbSize, record.Get()), 1);
    EXPECT_EQ(record.Get()->cElementsNeeded, 13u);
    EXPECT_EQ(record.Get()->cElementsReturned, allocated == 13 ? 13u : 0u);
  }
}

}  // namespace

// The print-ticket manager and the filter's print-ticket reader: tickets per scope filled from
// the level above, documents without tickets resetting their pages, the map of rewritten part
// tickets, the DEVMODE of a ticket's text, the read-stream adapter, and the reader's lookups from
// a feature's scope down to the default ticket, its defaults and its single read per ticket set.
#include <string>

#include "CPrintReadStreamToIStream.h"
#include "DevmodeImage.h"
#include "FakeXpsParts.h"
#include "PrintTicketManager.h"
#include "TicketDocFixture.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"

using namespace ticketdoc_test;

namespace {

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
using Scope = XpsFilterPrintTicketBase::EFilterPtScope;

// Opening the thread token fails when the thread has none of its own, which is the normal state
// without impersonation. Any other failure also gives false, so a caller who needs to know the
// reason must read GetLastError right after the call.
bool ThreadImpersonates() {
  HANDLE held = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &held)) return false;
  CloseHandle(held);
  return true;
}

struct ManagerTest : testing::Test {
  Apartment apartment;
  tlm::testing::TempRoot root;
  HANDLE token = tlm::platform::MakeTokenHandle(u"S-1-22-1-65534");
  PrintTicketManager manager;

  void TearDown() override {
    // Takes any impersonation off the thread first, so that a test that fails halfway does not
    // leave the user's identity on the thread for the next one. The token handle is closed only
    // after that.
    SetThreadToken(nullptr, nullptr);
    CloseHandle(token);
  }
  // Loads a default ticket under a fixed printer name and the fixture's token. The tests call it
  // again on the same manager to begin afresh.
  HRESULT Start(const std::string& defaultTicket) {
    ComRef<IPrintReadStream> stream;
    *stream.Out() = new FakeReadStream(defaultTicket);
    return manager.Initialise(stream.Get(), u"Filter Printer", token);
  }
  // The part's type chooses the scope: a sequence stands for the job, then document and page.
  // Empty text stands for a part without a ticket.
  template <class Part>
  HRESULT Give(const std::string& xml) {
    ComRef<Part> part;
    *part.Out() = new Part(xml);
    return manager.InitializeWithPrintTicket(part.Get());
  }
  // What the scope's reader answers for orientation, and which ticket answered.
  std::pair<int, Scope> Orientation(EPrintTicketScope scope) {
    XpsFilterPrintTicket* reader = nullptr;
    EXPECT_EQ(manager.GetTicket(scope, &reader), S_OK);
    // Gives a value that no orientation has, so a missing reader shows up as a failed comparison
    // and not as a crash.
    if (!reader) return {-1, Scope::kDefaultScope};
    bool found = false;
    HRESULT status = E_FAIL;
    const int value = reader->GetOrientation(&found, &status);
    // The answering scope belongs to the reader's latest lookup, so it has to be read after
    // GetOrientation and before any other getter.
    return {value, reader->GetLastAnsweringScope()};
  }
};

const std::string kDefault = TicketWith({{"PageOrientation", "Landscape"}, {"JobDuplexAllDocumentsContiguously", "OneSided"}});

// Nothing can be filled in or handed out until a default ticket is loaded, because it is the last
// level a lookup falls back to. E_PENDING says "not yet", whereas wrong arguments have codes of
// their own.
TEST_F(ManagerTest, NothingBeforeADefaultTicket) {
  XpsFilterPrintTicket* reader = nullptr;
  for (auto scope : {kPTPageScope, kPTDocumentScope, kPTJobScope}) {
    EXPECT_EQ(manager.GetTicket(scope, &reader), E_PENDING);
    EXPECT_EQ(manager.InitializeWithPrintTicket(scope, nullptr), E_PENDING);
  }
  EXPECT_EQ(Give<FakeSequence>(""), E_PENDING);
  // A null output pointer is reported as such even in this state: the argument check comes before
  // the check for a default ticket.
  EXPECT_EQ(manager.GetTicket(kPTJobScope, nullptr), E_POINTER);

  // Refused starts keep the name and token, and load nothing.
  EXPECT_EQ(manager.Initialise(nullptr, u"Filter Printer", token), E_POINTER);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(manager.GetPrinterName())), u"Filter Printer");
  EXPECT_EQ(manager.GetUserToken(), token);
  ComRef<IPrintReadStream> stream;
  *stream.Out() = new FakeReadStream(kDefault);
  EXPECT_EQ(manager.Initialise(stream.Get(), u"", token), E_INVALIDARG);
  // Text that does not parse fails the start as a whole. The manager stays in the state before any
  // ticket, as the next line shows, and the impersonation must be ended on this path too.
  EXPECT_EQ(Start("this is no ticket"), E_FAIL);
  EXPECT_EQ(manager.GetTicket(kPTJobScope, &reader), E_PENDING);
  EXPECT_FALSE(ThreadImpersonates());
}

TEST_F(ManagerTest, TheUserIsImpersonatedOnlyWhileTheDefaultTicketIsRead) {
  EXPECT_EQ(Start(kDefault), S_OK);
  EXPECT_FALSE(ThreadImpersonates());
  // Relies on ThreadImpersonates having made the last failing system call. The code tells a thread
  // without a token from one whose token could not be opened, which the function's plain false
  // does not.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
  EXPECT_NE(manager.GetPtrToDefaultPrintTicket(), nullptr);
  // A token the system refuses: its error, nothing loaded, no impersonation left behind.
  PrintTicketManager other;
  ComRef<IPrintReadStream> stream;
  *stream.Out() = new FakeReadStream(kDefault);
  // Failure codes are negative as signed numbers, so this accepts any error from the system
  // without fixing which one.
  EXPECT_LT(other.Initialise(stream.Get(), u"Filter Printer", reinterpret_cast<HANDLE>(0x7777)), 0);
  EXPECT_EQ(other.GetPtrToDefaultPrintTicket(), nullptr);
  EXPECT_FALSE(ThreadImpersonates());
}

TEST_F(ManagerTest, EmptyScopesAreCopiesOfTheLevelAbove) {
  struct Case {
    const char* what;
    std::string sequence, document, page;
    // Orientations come back as numbers: 0 for Landscape, 1 for Portrait, 2 for ReverseLandscape
    // and 3 for ReversePortrait.
    int orientation;  // what the page reader answers
    Scope answeredBy;
  };
  const Case cases[] = {
      {"no tickets", "", "", "", 0, Scope::kPageScope},
      {"job only", TicketWith({{"PageOrientation", "Portrait"}}), "", "", 1, Scope::kPageScope},
      {"document", "", TicketWith({{"PageOrientation", "ReverseLandscape"}}), "", 2, Scope::kPageScope},
      {"page", TicketWith({{"PageOrientation", "Portrait"}}), "", TicketWith({{"PageOrientation", "ReversePortrait"}}),
       3, Scope::kPageScope},
      // A page ticket without the feature: the document ticket answers, then the job's, then the default.
      {"down to the document", "", TicketWith({{"PageOrientation", "Portrait"}}), TicketWith({}), 1,
       Scope::kDocumentScope},
      {"down to the job", TicketWith({{"PageOrientation", "ReverseLandscape"}}), TicketWith({}), TicketWith({}), 2,
       Scope::kJobScope},
      {"down to the default", TicketWith({}), TicketWith({}), TicketWith({}), 0, Scope::kDefaultScope},
  };
  // In the "job only" row, Portrait is copied from the job into the empty document and page
  // tickets, so the page ticket itself answers 1. In "down to the document" the page has a ticket
  // without the feature, so nothing is copied into it and the lookup has to move on to the
  // document.
  for (Case const& c : cases) {
    // Starting again clears the tickets of the row before. Otherwise the page ticket copied in
    // "job only" would still answer 1 in the "document" row, where 2 is expected.
    ASSERT_EQ(Start(kDefault), S_OK) << c.what;
    ASSERT_EQ(Give<FakeSequence>(c.sequence), S_OK) << c.what;
    ASSERT_EQ(Give<FakeDocument>(c.document), S_OK) << c.what;
    // No page is given for an empty entry. The page reader must then already work from the copy
    // that was made when the levels above were set.
    if (!c.page.empty()) {
      ASSERT_EQ(Give<FakePage>(c.page), S_OK) << c.what;
    }
    EXPECT_EQ(Orientation(kPTPageScope), std::make_pair(c.orientation, c.answeredBy)) << c.what;
  }
}

// A page ticket is filled from above only while it is empty. That is why the second document's
// ReversePortrait shows up at document scope as 3 while the page still answers 2. Only a document
// without a ticket empties both levels and has them filled again from the job.
TEST_F(ManagerTest, ADocumentWithoutATicketDropsTheOldDocumentAndPageTickets) {
  ASSERT_EQ(Start(kDefault), S_OK);
  ASSERT_EQ(Give<FakeSequence>(TicketWith({{"PageOrientation", "Portrait"}})), S_OK);
  ASSERT_EQ(Give<FakeDocument>(TicketWith({{"PageOrientation", "ReverseLandscape"}})), S_OK);
  EXPECT_EQ(Orientation(kPTPageScope).first, 2);
  // A document with a ticket of its own leaves the page ticket copied from the first document.
  ASSERT_EQ(Give<FakeDocument>(TicketWith({{"PageOrientation", "ReversePortrait"}})), S_OK);
  EXPECT_EQ(Orientation(kPTDocumentScope).first, 3);
  EXPECT_EQ(Orientation(kPTPageScope).first, 2);
  // A document without one: the next page starts from the job's ticket.
  ASSERT_EQ(Give<FakeDocument>(""), S_OK);
  EXPECT_EQ(Orientation(kPTPageScope), std::make_pair(1, Scope::kPageScope));
  EXPECT_EQ(Orientation(kPTDocumentScope).first, 1);
  // A ticket that does not parse is refused.
  EXPECT_EQ(Give<FakeDocument>("<psf:PrintTicket"), E_FAIL);
  // Another scope value: nothing to hand out.
  XpsFilterPrintTicket* reader = nullptr;
  // The value 7 lies outside the scopes in use. It is an error of its own and not E_PENDING, since
  // a default ticket is loaded by now.
  EXPECT_EQ(manager.GetTicket(static_cast<EPrintTicketScope>(7), &reader), E_FAIL);
  EXPECT_EQ(reader, nullptr);
}

// Two different objects carry the same part name. Adding the second succeeds but changes nothing,
// so parts that share a ticket are all given the same rewritten one.
TEST_F(ManagerTest, TheFirstUpdatedTicketOfAPartNameIsKept) {
  ComRef<IPartPrintTicket> first, second;
  *first.Out() = new FakePartTicket(u"/Documents/1/Page1_PT.xml", kDefault);
  *second.Out() = new FakePartTicket(u"/Documents/1/Page1_PT.xml", kDefault);
  EXPECT_EQ(manager.AddUpdatedPrintTicketToMap(first.Get()), S_OK);
  EXPECT_EQ(manager.AddUpdatedPrintTicketToMap(second.Get()), S_OK);
  EXPECT_EQ(manager.AddUpdatedPrintTicketToMap(nullptr), E_POINTER);
  IPartPrintTicket* kept = nullptr;
  EXPECT_EQ(manager.GetUpdatedPrintTicketFromMap(u"/Documents/1/Page1_PT.xml", &kept), S_OK);
  EXPECT_EQ(kept, first.Get());
  // A name that is not in the map is no error but S_FALSE, so a caller who tests only for failure
  // would miss it. The output is cleared as well: it held the first ticket from the lookup before.
  EXPECT_EQ(manager.GetUpdatedPrintTicketFromMap(u"/Documents/1/Page2_PT.xml", &kept), S_FALSE);
  EXPECT_EQ(kept, nullptr);
  EXPECT_EQ(manager.GetUpdatedPrintTicketFromMap(u"x", nullptr), E_POINTER);
}

TEST(PrintTicketDevmodeText, TheDevmodeOfATicketsText) {
  Apartment apartment;
  // This image serves both as the snapshot put into the ticket and as the expected bytes when it
  // is read back.
  DevmodeImage image({{1, ToBytes(AttributeState(5))}});
  ComRef<IXMLDOMDocument2> dom;
  *dom.Out() = LoadDom(TicketWith({}));
  PrintTicketXmlDocument ticket(dom.Get());
  ASSERT_EQ(ticket.AddOrReplacePageDevmodeSnapshotInPrintTicket(image.Get()), S_OK);
  CComBSTR withSnapshot;
  ASSERT_EQ(ticket.get_xml(&withSnapshot), S_OK);

  // A private part of a version this driver does not write.
  DevmodeImage wrongVersion({{1, ToBytes(AttributeState(5))}});
  Put32(wrongVersion.Part() + 8, 2);
  wrongVersion.Seal();
  ComRef<IXMLDOMDocument2> otherDom;
  *otherDom.Out() = LoadDom(TicketWith({}));
  PrintTicketXmlDocument other(otherDom.Get());
  // Storing the image succeeds even with this version. The E_FAIL expected for it in the table
  // therefore comes from reading it back.
  ASSERT_EQ(other.AddOrReplacePageDevmodeSnapshotInPrintTicket(wrongVersion.Get()), S_OK);
  CComBSTR damagedText;
  ASSERT_EQ(other.get_xml(&damagedText), S_OK);
  const std::u16string damaged(damagedText.View());

  struct Case {
    const char* what;
    std::u16string text;
    HRESULT result;
    bool devmode;
  };
  // S_FALSE covers text that holds no snapshot at all, including text that is not XML or is empty.
  // E_FAIL is kept for a snapshot that is there but is refused.
  const Case cases[] = {
      {"a snapshot", std::u16string(withSnapshot.View()), S_OK, true},
      {"no snapshot", Wide(TicketWith({})), S_FALSE, false},
      {"not XML", u"no ticket at all", S_FALSE, false},
      {"empty", u"", S_FALSE, false},
      {"a damaged snapshot", damaged, E_FAIL, false},
  };
  for (Case const& c : cases) {
    // The buffer starts out with content, so a call that finds nothing has to empty it. Were it
    // left alone, the caller could take old bytes for a DEVMODE.
    ByteBuffer devmode(3, 1);
    EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(c.text.c_str(), devmode), c.result) << c.what;
    EXPECT_EQ(devmode.empty(), !c.devmode) << c.what;
    if (c.devmode) {
      EXPECT_EQ(ToBytes(devmode), image.bytes) << c.what;
    }
  }
  ByteBuffer devmode(3, 1);
  EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(nullptr, devmode), E_POINTER);
  EXPECT_TRUE(devmode.empty());
}

TEST(PrintReadStreamAdapter, StatMeasuresOnceAndKeepsThePosition) {
  // The test keeps its own reference beside the adapter's, so it can look at the position and the
  // number of seeks until it releases the stream near the end.
  auto* stream = new FakeReadStream("0123456789");
  ComRef<IStream> adapter;
  *adapter.Out() = new CPrintReadStreamToIStream(stream);
  char buffer[4] = {};
  // Set to a value no read here returns, so the check below proves that a read of zero bytes still
  // writes the count.
  ULONG read = 9;
  EXPECT_EQ(adapter->Read(buffer, 0, &read), S_OK);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(adapter->Read(buffer, 3, &read), S_OK);
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(adapter->Read(nullptr, 3, &read), E_POINTER);
  // The count pointer is required here, although COM's own stream contract lets callers pass null
  // for it.
  EXPECT_EQ(adapter->Read(buffer, 3, nullptr), E_POINTER);

  STATSTG stat{};
  // Three bytes have been read by now. The size must still be the whole 10 and not the 7 that
  // remain, and the position must be back at 3 afterwards.
  EXPECT_EQ(adapter->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 10u);
  ASSERT_NE(stat.pwcsName, nullptr);
  EXPECT_EQ(std::u16string(stat.pwcsName), u"PrintReadStream");
  // With the default flag the name is allocated for the caller, who has to free it.
  CoTaskMemFree(stat.pwcsName);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(stat.grfMode, 0x20u);
  EXPECT_EQ(stat.grfLocksSupported, 1u);
  EXPECT_EQ(stream->Position(), 3u);
  const int seeks = stream->seeks;
  // The structure still holds the freed name's address, so the null check proves that the field is
  // written even when no name is asked for.
  EXPECT_EQ(adapter->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.cbSize.QuadPart, 10u);
  EXPECT_EQ(stream->seeks, seeks);  // measured once
  EXPECT_EQ(adapter->Stat(nullptr, 0), E_POINTER);
  EXPECT_EQ(adapter->Write(buffer, 1, &read), E_NOTIMPL);
  EXPECT_EQ(adapter->Clone(nullptr), E_NOTIMPL);
  stream->Release();
  // The adapter cannot work without a stream, and a constructor can only report that by throwing.
  EXPECT_EQ(Raised([] { new CPrintReadStreamToIStream(nullptr); }), E_POINTER);
}

struct ReaderTest : testing::Test {
  Apartment apartment;
  // The slots go from the widest ticket to the narrowest: default, job, document, page. Initialize
  // takes them in the same order.
  ComRef<IXMLDOMDocument2> doms[4];
  XpsFilterPrintTicket reader;

  // Takes at most four tickets, one for each slot. An empty string or a shorter list leaves a slot
  // as it was, so a ticket from an earlier call stays in place unless the test clears it first.
  void Give(EPrintTicketScope scope, std::initializer_list<std::string> tickets) {
    int i = 0;
    for (auto const& xml : tickets) {
      if (!xml.empty()) *doms[i].Out() = LoadDom(xml);
      ++i;
    }
    reader.Initialize(scope, doms[0].Get(), doms[1].Get(), doms[2].Get(), doms[3].Get(), nullptr, u"P", nullptr);
  }
};

TEST_F(ReaderTest, DefaultsWhenTheTicketsLackTheFeature) {
  Give(kPTPageScope, {TicketWith({})});
  // Both outputs start with the opposite of what is expected, so the checks fail if the getter
  // leaves them untouched.
  bool found = true;
  HRESULT status = E_FAIL;
  EXPECT_EQ(reader.GetDuplex(&found, &status), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(status, S_FALSE);
  EXPECT_EQ(reader.GetOrientation(&found, &status), 1);
  EXPECT_FALSE(found);
  // Without driver settings the media size is Letter's, whatever the ticket says.
  Give(kPTPageScope, {TicketWith({}, "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\">"
                                     "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">"
                                     "210000</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>")});
  auto size = reader.GetPageMediaSize(&found, &status);
  // These are thousandths of a millimetre: 8.5 by 11 inches at 25400 each give 215900 by 279400.
  // The ticket's A4 width of 210000 is passed over.
  EXPECT_EQ(size.width, 215900);
  EXPECT_EQ(size.height, 279400);
  EXPECT_EQ(status, S_FALSE);
  EXPECT_FALSE(found);
  // Without a status pointer "not found" is no failure either.
  EXPECT_EQ(reader.GetNUp(&found, nullptr).pagesPerSheet, 1);
  // No ticket at all.
  XpsFilterPrintTicket empty;
  // This reader was never initialised, yet it answers with the default and S_FALSE just like one
  // whose tickets lack the feature.
  EXPECT_EQ(empty.GetDuplex(&found, &status), 0);
  EXPECT_EQ(status, S_FALSE);
}

TEST_F(ReaderTest, ALookupGoesFromTheFeaturesScopeDownToTheDefault) {
  const std::string none = TicketWith({});
  struct Case {
    const char* what;
    std::string defaultTicket, job, document, page;
    // Duplex is 0 for OneSided, 1 for TwoSidedLongEdge and 2 for TwoSidedShortEdge. It is looked
    // up from the job downwards, so in the "job" row, where the job ticket lacks it, the default
    // ticket answers 2.
    int duplex, orientation;
    Scope orientationFrom;
  };
  const Case cases[] = {
      {"page", none, TicketWith({{"JobDuplexAllDocumentsContiguously", "TwoSidedLongEdge"}}), none,
       TicketWith({{"PageOrientation", "ReversePortrait"}}), 1, 3, Scope::kPageScope},
      {"document", none, none, TicketWith({{"PageOrientation", "ReverseLandscape"}}), none, 0, 2, Scope::kDocumentScope},
      {"job", TicketWith({{"JobDuplexAllDocumentsContiguously", "TwoSidedShortEdge"}}),
       TicketWith({{"PageOrientation", "Landscape"}}), none, none, 2, 0, Scope::kJobScope},
      {"default", TicketWith({{"PageOrientation", "Portrait"}}), none, none, none, 0, 1, Scope::kDefaultScope},
      // An option outside the table is the first option; the feature was found.
      {"unknown option", none, TicketWith({{"JobDuplexAllDocumentsContiguously", "ThreeSided"}}), none, none, 0, 1,
       Scope::kDefaultScope},
  };
  for (Case const& c : cases) {
    // Needed because Give skips empty strings and would otherwise leave the row before in its
    // slots.
    for (auto& dom : doms) dom = {};
    Give(kPTPageScope, {c.defaultTicket, c.job, c.document, c.page});
    bool found = false;
    HRESULT status = E_FAIL;
    EXPECT_EQ(reader.GetDuplex(&found, &status), c.duplex) << c.what;
    EXPECT_EQ(reader.GetOrientation(&found, &status), c.orientation) << c.what;
    // The "unknown option" row also names the default scope, but there no ticket holds an
    // orientation and the 1 is the built-in default. Only the row called "default" really finds
    // the feature at that level, so the other one is left out of these checks.
    if (c.orientationFrom != Scope::kDefaultScope || std::string(c.what) == "default") {
      EXPECT_TRUE(found) << c.what;
      EXPECT_EQ(reader.GetLastAnsweringScope(), c.orientationFrom) << c.what;
    }
  }
}

TEST_F(ReaderTest, AGetterReadsTheTicketsOncePerSet) {
  Give(kPTJobScope, {TicketWith({{"JobDuplexAllDocumentsContiguously", "TwoSidedLongEdge"}})});
  bool found = false;
  HRESULT status = E_FAIL;
  EXPECT_EQ(reader.GetDuplex(&found, &status), 1);
  const int reads = reader.GetTicketReads();
  // The second call has to answer from the stored value: the read counter stays where it was.
  EXPECT_EQ(reader.GetDuplex(&found, &status), 1);
  EXPECT_EQ(reader.GetTicketReads(), reads);
  EXPECT_TRUE(found);
  EXPECT_EQ(status, S_OK);
  // New tickets make the stored answer void. The counter itself runs on across Initialize, which
  // is why one more read is expected and not a count starting again from zero.
  Give(kPTJobScope, {TicketWith({{"JobDuplexAllDocumentsContiguously", "TwoSidedShortEdge"}})});
  EXPECT_EQ(reader.GetDuplex(&found, &status), 2);
  EXPECT_EQ(reader.GetTicketReads(), reads + 1);
}

TEST_F(ReaderTest, TheDriverSettingsOfTheNarrowestTicketWithASoundDevmode) {
  // Page layout 4-up and fit to page in the document ticket's DEVMODE; the page ticket has none.
  AttributeBytesIndexedList settings;
  settings.SetAttributeBytes(AttributeBytesFeatureId(215), AttributeBytesOptionValue(AttributeBytesValueId(7242)));
  settings.SetAttributeBytes(AttributeBytesFeatureId(219), AttributeBytesOptionValue(AttributeBytesValueId(7262)));
  settings.SetAttributeBytes(AttributeBytesFeatureId(160), AttributeBytesIntegerValue(80));
  settings.SetAttributeBytes(AttributeBytesFeatureId(161), AttributeBytesOptionValue(AttributeBytesValueId(7460)));
  AttributeBytesRawList raw;
  // The settings pass through several forms before they fit into a DEVMODE: the indexed list
  // becomes a raw list, which is filed under the driver's name space and then turned into the
  // state bytes of the private part.
  raw.ImportFromIndexedList(settings);
  AttributeBytesNameSpaces nameSpaces;
  nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
  DevmodeImage image({{1, ToBytes(PersistentAttributes(nameSpaces).GetPersistentAttributesState())}});
  ComRef<IXMLDOMDocument2> withDevmode;
  *withDevmode.Out() = LoadDom(TicketWith({}, "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\">"
                                              "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value "
                                              "xsi:type=\"xsd:integer\">210000</psf:Value></psf:ScoredProperty>"
                                              "<psf:ScoredProperty name=\"psk:MediaSizeHeight\"><psf:Value "
                                              "xsi:type=\"xsd:integer\">297000</psf:Value></psf:ScoredProperty>"
                                              "</psf:Option></psf:Feature>"));
  PrintTicketXmlDocument ticket(withDevmode.Get());
  // The snapshot is stored in the same DOM that the reader later gets as the document ticket, so
  // this must come before Initialize.
  ASSERT_EQ(ticket.AddOrReplacePageDevmodeSnapshotInPrintTicket(image.Get()), S_OK);
  *doms[0].Out() = LoadDom(TicketWith({}));
  ComRef<IXMLDOMDocument2> page;
  *page.Out() = LoadDom(TicketWith({}));
  // The job slot is left null and the page ticket carries no DEVMODE, so the reader has to pass
  // over the page and take the driver settings from the document.
  reader.Initialize(kPTPageScope, doms[0].Get(), nullptr, withDevmode.Get(), page.Get(), nullptr, u"P", nullptr);
  bool found = false;
  HRESULT status = E_FAIL;
  auto size = reader.GetPageMediaSize(&found, &status);
  EXPECT_EQ(status, S_OK);
  // With driver settings at hand, the media size is now taken from the ticket: A4's 210000 by
  // 297000, where the same lookup without a DEVMODE gives Letter.
  EXPECT_EQ(size.width, 210000);
  EXPECT_EQ(size.height, 297000);
  EXPECT_EQ(reader.GetNUp(&found, &status).pagesPerSheet, 4);
  auto scaling = reader.GetPageScaling(&found, &status);
  EXPECT_TRUE(scaling.scaled);
  // The 80 set as an integer above comes back unchanged as the scale.
  EXPECT_EQ(scaling.scaleWidth, 80);
  EXPECT_EQ(scaling.anchor, 7);
  EXPECT_EQ(reader.GetBookletBinding(&found, &status).bindingKind, 2);
  // The output paper is looked up apart from the page's media size. It is Letter's width here
  // although the page is A4.
  EXPECT_EQ(reader.GetOutputPaperSize(&found, &status).width, 215900);
}

}  // namespace

// Print-ticket editing and part resources: the edited tickets' part names, the edited tickets in
// a written package (unzip, xmllint), a commit whose copy fails, resources written once and
// linked from each page, and the markup escape and UTF-8 conversion.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "CFileResourceCache.h"
#include "CResourceCopier.h"
#include "CSaxHandler.h"
#include "CWideToUTF8.h"
#include "PrintTicketEditor.h"
#include "TalmoComException.h"
#include "XpsFilterBase.h"
#include "TicketDocFixture.h"
#include "XpsPipelineFixture.h"

namespace {

using namespace ticketdoc_test;

// Selects `option` for the keywords feature `feature`, replacing the feature's old selection.
HRESULT SelectOption(PrintTicketXmlDocument* ticket, const char16_t* feature, const char16_t* option) {
  // A TalmoComException raised by the ticket's methods comes back as its HRESULT, so Edit can hand
  // it on like any other result and the filter can record it.
  try {
    CComBSTR name(feature), value(option);
    ComRef<IXMLDOMNode> old, parent, removed;
    // The old selection is detached through its own parent, since removeChild accepts only a
    // direct child of the node it is called on. Without this step the ticket would hold the
    // feature twice after the append below, once with each option.
    if (ticket->FeaturePresent(name, old.Out()) == S_OK) {
      old->get_parentNode(parent.Out());
      parent->removeChild(old.Get(), removed.Out());
    }
    ComRef<IXMLDOMElement> featureElement, optionElement, root;
    ticket->CreateFeatureOptionPair(true, name, true, value, featureElement.Out(), optionElement.Out());
    ticket->GetDomDocPtr()->get_documentElement(root.Out());
    ComRef<IXMLDOMNode> appended;
    // Only the feature element is appended here; the option element reaches the ticket as part of
    // it.
    return root->appendChild(featureElement.Get(), appended.Out());
  } catch (TalmoComException const& exception) {
    return static_cast<HRESULT>(exception.GetHresult());
  }
}

// The usual edit of one part: the part's own ticket, the one already rewritten for its ticket
// part, or a new empty one.
HRESULT Edit(PrintTicketEditor& editor, const char16_t* feature, const char16_t* option) {
  // A part with a ticket of its own may only use the TryToGet call, and a part without one only
  // the call for a new empty ticket; each route refuses the other kind of part.
  PrintTicketXmlDocument* ticket = nullptr;
  HRESULT hr = editor.DoesPartHaveExistingPrintTicket() ? editor.TryToGetPointerToPrintTicketXmlDocument(&ticket)
                                                         : editor.GetPointerToNewEmptyPrintTicketXmlDocument(&ticket);
  // S_FALSE means that this ticket part was already rewritten for another part, so there is
  // nothing to edit and this part only has to be joined to that result. The test must come before
  // FAILED: S_FALSE is a success code and would otherwise fall through to SelectOption without a
  // ticket to edit.
  if (hr == S_FALSE) return editor.TryToSynchAndCommitThisPrintTicketWithMatchFromMap();
  if (FAILED(hr)) return hr;
  hr = SelectOption(ticket, feature, option);
  if (FAILED(hr)) return hr;
  return editor.CommitChanges();
}

/// Edits the ticket of every sequence, document and page it passes on.
class EditingFilter final : public XpsFilterBase {
 public:
  // One result per visited part, in the order of the visits. A failed edit is recorded here and
  // not returned, so the run goes on and the test can look at each result afterwards.
  std::vector<HRESULT> commits;

 protected:
  HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* sequence) override {
    // The editor lives for this one call. What has to last from part to part, such as the tickets
    // already rewritten, is kept by the manager that all the editors here share.
    PrintTicketEditor editor(m_writer, sequence, m_printTicketManager);
    commits.push_back(Edit(editor, u"JobCopiesAllDocuments", u"Two"));
    return XpsFilterBase::OnFixedDocumentSequence(sequence);
  }
  HRESULT OnFixedDocument(IFixedDocument* document) override {
    PrintTicketEditor editor(m_writer, document, m_documentCount, m_printTicketManager);
    commits.push_back(Edit(editor, u"DocumentCollate", u"Uncollated"));
    return XpsFilterBase::OnFixedDocument(document);
  }
  HRESULT OnFixedPage(IFixedPage* page) override {
    // The page count goes in as the page's number, which the editor can put into names that have
    // to be unique.
    PrintTicketEditor editor(m_writer, page, m_pageCount, m_printTicketManager);
    commits.push_back(Edit(editor, u"PageOrientation", u"Landscape"));
    return XpsFilterBase::OnFixedPage(page);
  }
};

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t Count(std::string const& text, std::string const& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Holds the reference that comes with creating the filter and gives it up when the test ends. The
// filter therefore outlives Run, and its recorded results can still be read.
template <class Filter>
struct Made {
  Filter* filter = new Filter();
  ~Made() { filter->Release(); }
};

// Members are destroyed in reverse order, so the apartment is still there while the manager lets
// go of its tickets.
struct EditorTest : PipelineTest {
  Apartment apartment;
  PrintTicketManager manager;
};

// Page and document scopes add _p or _d before the extension unless the name already ends in that
// suffix. The job differs: it adds _j to names that bear another scope's suffix and leaves a plain
// name alone.
TEST_F(EditorTest, TicketPartNamesTakeTheirScopesSuffixOnce) {
  struct Case {
    int scope;  // 0 page, 1 document, 2 job
    const char16_t* ticket;
    const char16_t* expected;
  } const cases[] = {
      {0, u"/Documents/1/Pages/1_PT.xml", u"/Documents/1/Pages/1_PT_p.xml"},
      {0, u"/Documents/1/Pages/1_PT_p.xml", u"/Documents/1/Pages/1_PT_p.xml"},  // not doubled
      {2, u"/Documents/1/Pages/1_PT_p.xml", u"/Documents/1/Pages/1_PT_p_j.xml"},  // a page's ticket shared by the job
      {2, u"/Documents/1/Doc_PT_d.xml", u"/Documents/1/Doc_PT_d_j.xml"},
      {2, u"/Metadata/Job_PT.xml", u"/Metadata/Job_PT.xml"},  // a job's own ticket keeps its name
      {1, u"/Documents/1/Doc_PT.xml", u"/Documents/1/Doc_PT_d.xml"},
      {0, u"/Documents/2/Pages/PT3", u"/Documents/2/Pages/PT3_p"},  // no dot: the suffix at the end
      {1, u"/Docs.v2/Ticket", u"/Docs_d.v2/Ticket"},                  // the last dot splits, wherever it is
  };
  for (auto const& c : cases) {
    ComRef<FakePartTicket> ticket;
    *ticket.Out() = new FakePartTicket(c.ticket, "<x/>");
    CXString uri;
    if (c.scope == 0) {
      ComRef<FakePage> page;
      *page.Out() = new FakePage("<x/>");
      // Working out a name needs no writer. The page number 3 stays out of the result, because the
      // last argument asks for no unique name.
      PrintTicketEditor editor(nullptr, page.Get(), 3, manager);
      ASSERT_EQ(editor.GetUriWithScopeSuffixAdded(ticket.Get(), uri, false), S_OK);
    } else if (c.scope == 1) {
      ComRef<FakeDocument> document;
      *document.Out() = new FakeDocument("<x/>");
      PrintTicketEditor editor(nullptr, document.Get(), 2, manager);
      ASSERT_EQ(editor.GetUriWithScopeSuffixAdded(ticket.Get(), uri, false), S_OK);
    } else {
      ComRef<FakeSequence> sequence;
      *sequence.Out() = new FakeSequence("<x/>");
      PrintTicketEditor editor(nullptr, sequence.Get(), manager);
      ASSERT_EQ(editor.GetUriWithScopeSuffixAdded(ticket.Get(), uri, false), S_OK);
    }
    EXPECT_EQ(Narrow(static_cast<const WCHAR*>(uri)), Narrow(c.expected)) << Narrow(c.ticket);
  }
  // A unique name adds the page number and the tick count before the extension.
  ComRef<FakePartTicket> ticket;
  *ticket.Out() = new FakePartTicket(u"/P/1_PT.xml", "<x/>");
  ComRef<FakePage> page;
  *page.Out() = new FakePage("<x/>");
  PrintTicketEditor editor(nullptr, page.Get(), 7, manager);
  CXString uri;
  ASSERT_EQ(editor.GetUriWithScopeSuffixAdded(ticket.Get(), uri, true), S_OK);
  // The tick count differs from run to run, so the name is matched by pattern. Page 7 turns
  // "/P/1_PT.xml" into "/P/1_PT_p_7_", then hex digits, then ".xml".
  EXPECT_TRUE(std::regex_match(Narrow(static_cast<const WCHAR*>(uri)), std::regex("/P/1_PT_p_7_[0-9a-f]+\\.xml")))
      << Narrow(static_cast<const WCHAR*>(uri));
}

// In this package the job uses page 1's ticket and the second document uses Metadata/Job_PT.xml.
// One source ticket can therefore lead to several new parts: 1_PT_p.xml yields 1_PT_p_j.xml for
// the job and keeps its name for page 1, while Job_PT.xml becomes Job_PT_d.xml for the document.
TEST_F(EditorTest, EditedTicketsAreNewPartsUnderTheSuffixedNames) {
  const XpsPackage input = Package("shared");
  Made<EditingFilter> made;
  ASSERT_EQ(Run(made.filter, input), S_OK);
  // Six commits are one sequence, two documents and three pages.
  EXPECT_EQ(made.filter->commits, std::vector<HRESULT>(6, S_OK));
  const fs::path written = Written();
  // The -Z1 option prints one entry name per line. The line break added to each name below thus
  // marks its end, and a longer name that merely starts the same way does not count.
  auto listing = tlm::testing::RunTool({"unzip", "-Z1", written.string()});
  ASSERT_TRUE(listing);
  for (const char* name : {"Documents/1/Pages/1_PT_p_j.xml", "Documents/1/Doc_PT_d.xml", "Documents/1/Pages/1_PT_p.xml",
                           "Documents/2/Pages/PT3_p", "Metadata/Job_PT_d.xml"})
    EXPECT_NE(listing->find(std::string(name) + "\n"), std::string::npos) << name << " in\n" << *listing;
  // The match keeps iterators into the listing, not a copy of the text. The listing must stay
  // alive and unchanged for as long as newPage.str() is used below.
  std::smatch newPage;
  ASSERT_TRUE(std::regex_search(*listing, newPage, std::regex("METADATA/Page_2_PT_[0-9]+\\.xml")))
      << "page 2 had no ticket:\n" << *listing;

  // Each part names its edited ticket, and every ticket is well-formed with the edit in it.
  EXPECT_NE(Entry("_rels/FixedDocumentSequence.fdseq.rels").find("1_PT_p_j.xml"), std::string::npos);
  EXPECT_NE(Entry("Documents/2/_rels/FixedDocument.fdoc.rels").find("/Metadata/Job_PT_d.xml"), std::string::npos);
  EXPECT_NE(Entry("Documents/1/Pages/_rels/2.fpage.rels").find(newPage.str()), std::string::npos);
  struct Ticket {
    std::string name;
    const char* edit;
  } const tickets[] = {{"Documents/1/Pages/1_PT_p_j.xml", "psk:Two"},      {"Documents/1/Doc_PT_d.xml", "psk:Uncollated"},
                       {"Documents/1/Pages/1_PT_p.xml", "psk:Landscape"}, {"Documents/2/Pages/PT3_p", "psk:Landscape"},
                       {"Metadata/Job_PT_d.xml", "psk:Uncollated"},       {newPage.str(), "psk:Landscape"}};
  for (auto const& t : tickets) {
    const std::string xml = Entry(t.name);
    EXPECT_TRUE(tlm::testing::XmllintAccepts(xml)) << t.name << ":\n" << xml;
    EXPECT_NE(xml.find(t.edit), std::string::npos) << t.name << ":\n" << xml;
  }
  // A new part whose extension the package declares no type for gets a type of its own.
  const std::string types = Entry("\\[Content_Types\\].xml");  // unzip reads "[" as a wildcard
  // Content types declared by default go by extension, and PT3_p has none, so only an override for
  // the part itself can give it a type.
  EXPECT_NE(types.find("<Override PartName=\"/Documents/2/Pages/PT3_p\" "
                       "ContentType=\"application/vnd.ms-printing.printticket+xml\"/>"),
            std::string::npos)
      << types;
  EXPECT_EQ(Count(types, "<Override"), 2u);  // the fixture's and that one
  // The untouched input ticket the job shared with page 1 is still the page's old text.
  EXPECT_EQ(Entry("Metadata/Job_PT.xml"), Slurp(kXpsFixtures / "shared/Metadata/Job_PT.xml"));
}

// The editor's calls have an order: first ask for a ticket, then commit. The last check shows why
// Edit asks DoesPartHaveExistingPrintTicket before it chooses a route, as a part that has a ticket
// is refused a new empty one.
TEST_F(EditorTest, ACommitBeforeAnyTicketWasAskedForFails) {
  ComRef<FakePage> page;
  *page.Out() = new FakePage(TicketWith({{"PageOrientation", "Portrait"}}));
  PrintTicketEditor editor(nullptr, page.Get(), 1, manager);
  EXPECT_TRUE(editor.DoesPartHaveExistingPrintTicket());
  EXPECT_EQ(editor.CommitChanges(), E_FAIL);
  PrintTicketXmlDocument* ticket = nullptr;
  EXPECT_EQ(editor.TryToGetPointerToPrintTicketXmlDocument(&ticket), E_PENDING);  // no writer
  EXPECT_EQ(editor.GetPointerToNewEmptyPrintTicketXmlDocument(&ticket), E_FAIL);  // the part has a ticket
}

TEST_F(EditorTest, ACopyThatFailsLeavesThePartsOldTicket) {
  // Page 1's ticket is longer than one chunk of the copy, and the new part's stream takes one.
  const std::string big = TicketWith({{"PageOrientation", "Portrait"}},
                                     "<psf:ParameterInit name=\"psk:JobComment\"><psf:Value xsi:type=\"xsd:string\">" +
                                         std::string(12000, 'c') + "</psf:Value></psf:ParameterInit>");
  // The callback replaces the ticket in a copy of the fixture, not in the fixture itself. The
  // temporary ofstream closes at the end of its statement, so the whole text is on disk when the
  // callback returns.
  const XpsPackage input =
      Package("shared", [&](fs::path const& copy) { std::ofstream(copy / "Documents/1/Pages/1_PT_p.xml") << big; });
  // This has to be set before Run, since the streams are made during the run. The 12000 characters
  // of the comment value push the ticket past what a single write carries, so its copy needs a
  // second write, and that one is refused.
  log.failStreamsAfter = 1;
  Made<EditingFilter> made;
  // The run itself succeeds, because the filter only records the commit's error. The package is
  // therefore complete and can be checked for what page 1 still links to.
  ASSERT_EQ(Run(made.filter, input), S_OK);
  // Stops the test here if a visit is missing, since the next line reads the third element.
  ASSERT_EQ(made.filter->commits.size(), 6u);
  EXPECT_EQ(made.filter->commits[2], HRESULT_FROM_WIN32(ERROR_DISK_FULL));  // the sequence, a document, then page 1
  EXPECT_EQ(Entry("Documents/1/Pages/1_PT_p.xml"), big);
  EXPECT_NE(Entry("Documents/1/Pages/_rels/1.fpage.rels").find("1_PT_p.xml"), std::string::npos);
}

// ---- Resources.

/// Writes a page's resource into the output under "/Copied" + its name, keyed by its name.
class CopyingResource final : public IResWriter {
 public:
  // The name is copied but the source part is only borrowed, without a reference of its own. The
  // caller must keep the part alive until the write is done.
  CopyingResource(std::u16string name, IPartBase* source) : name_(std::move(name)), source_(source) {}
  HRESULT WriteResourceData(IPartBase*, IPrintWriteStream* stream) override {
    ComRef<IPrintReadStream> in;
    HRESULT hr = source_->GetStream(in.Out());
    if (FAILED(hr)) return hr;
    char buffer[4096];
    for (;;) {
      ULONG got = 0, written = 0;
      BOOL end = FALSE;
      hr = in->ReadBytes(buffer, sizeof buffer, &got, &end);
      // A read that succeeds with no bytes ends the copy, and hr is then a success code, so the
      // same line serves both as error exit and as normal end.
      if (FAILED(hr) || got == 0) return hr;
      hr = stream->WriteBytes(buffer, got, &written);
      // The end flag can arrive together with the last bytes. It is looked at only after those
      // bytes are written; testing it earlier would drop the final chunk.
      if (FAILED(hr) || end) return hr;
    }
  }
  // The key is the resource's name in the input package. Two pages that use the same font thus ask
  // with the same key, and the cache can tell that the part was already written.
  HRESULT GetResourceKey(BSTR* key) override { return Copy(name_, key); }
  // The name already begins with a slash, so "/Resources/font.odttf" becomes
  // "/Copied/Resources/font.odttf".
  HRESULT GetResourceUri(BSTR* uri) override { return Copy(u"/Copied" + name_, uri); }
  REFIID GetResourcePartIid() override { return IID_IPartBase; }

 private:
  // The new string belongs to the caller, who must free it with SysFreeString. A null result from
  // the allocation is reported as E_OUTOFMEMORY.
  static HRESULT Copy(std::u16string const& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  std::u16string name_;
  IPartBase* source_;
};

/// Writes each page's resources through the cache, and links the first page's resources to the last.
class ResourceFilter final : public XpsFilterBase {
 public:
  bool Cached(BSTR key) const { return Probe(m_resourceCache).Has(key); }
  CFileResourceCache& Cache() { return m_resourceCache; }
  std::vector<HRESULT> results;

 protected:
  // Gives back the reference taken in OnFixedPage. The pointer is null if no page was ever seen.
  ~ResourceFilter() override {
    if (m_firstPage) m_firstPage->Release();
  }
  HRESULT OnFixedPage(IFixedPage* page) override {
    ComRef<IXpsPartIterator> parts;
    HRESULT hr = page->GetXpsPartIterator(parts.Out());
    if (FAILED(hr)) return hr;
    // The parts are collected first and written after the walk, so WriteResource, which is given
    // the same page, does not run while the iterator is still moving over the page's parts.
    std::vector<std::pair<std::u16string, ComRef<IPartBase>>> resources;
    for (parts->Reset(); !parts->IsDone(); parts->Next()) {
      // These holders are declared inside the loop, so each turn starts with empty ones and frees
      // what the last turn received.
      CComBSTR uri;
      ComRef<IUnknown> part;
      ComRef<IPartBase> base;
      parts->Current(&uri, part.Out());
      part->QueryInterface(IID_IPartBase, reinterpret_cast<void**>(base.Out()));
      resources.emplace_back(std::u16string(uri.View()), std::move(base));
    }
    for (auto& [name, part] : resources) {
      // The resource borrows its part from the vector, which keeps the reference until all writes
      // of this page are done.
      CopyingResource resource(name, part.Get());
      results.push_back(m_resourceCache.WriteResource(m_writer, page, &resource));
    }
    if (!m_firstPage) {
      // The page is used again two pages later, after this call has returned, so the filter needs
      // a reference of its own.
      page->AddRef();
      m_firstPage = page;
    } else if (m_pageCount == 3) {
      // The third page gets its links straight from the first page through the copier, without a
      // request to the cache.
      results.push_back(CResourceCopier().CopyPageResources(m_firstPage, page));
    }
    // The base class gets the page last, after its resources have been written and linked.
    return XpsFilterBase::OnFixedPage(page);
  }

 private:
  // Reaches the cache's own Cached query by deriving from the cache class. It works on a copy of
  // the cache, so it answers for the state at the moment it was built.
  struct Probe : CFileResourceCache {
    explicit Probe(CFileResourceCache const& cache) : CFileResourceCache(cache) {}
    bool Has(BSTR key) const { return Cached(key); }
  };
  IFixedPage* m_firstPage = nullptr;
};

TEST_F(EditorTest, ASharedResourceIsWrittenOnceAndLinkedFromEveryPageThatUsesIt) {
  const XpsPackage input = Package("shared");
  Made<ResourceFilter> made;
  ASSERT_EQ(Run(made.filter, input), S_OK);
  // Four results are three WriteResource calls on the first two pages and one run of the copier on
  // page 3. Only two parts come out of the three calls, because the second request for the font
  // finds its key in the cache.
  EXPECT_EQ(made.filter->results, std::vector<HRESULT>(4, S_OK));
  EXPECT_EQ(log.madeParts, (std::vector<std::u16string>{u"/Copied/Resources/font.odttf", u"/Copied/Resources/picture.png"}));

  std::string links;
  for (const char* rels : {"Documents/1/Pages/_rels/1.fpage.rels", "Documents/1/Pages/_rels/2.fpage.rels",
                           "Documents/2/Pages/_rels/1.fpage.rels"})
    links += Entry(rels);
  EXPECT_EQ(Count(links, "Target=\"/Copied/Resources/font.odttf\""), 3u);  // pages 1 and 2, and page 3 by the copier
  EXPECT_EQ(Count(links, "Target=\"/Copied/Resources/picture.png\""), 1u);
  // The input's links stay beside the copies; page 3 takes both of page 1's font links.
  EXPECT_EQ(Count(links, "required-resource"), 2u + 2u + 4u);
  EXPECT_EQ(Entry("Copied/Resources/font.odttf"), Slurp(kXpsFixtures / "shared/Resources/font.odttf"));
  // The page's ticket relationship survives the rewrite of its relationships.
  EXPECT_NE(Entry("Documents/2/Pages/_rels/1.fpage.rels").find("printticket\" Target=\"/Documents/2/Pages/PT3\""),
            std::string::npos);

  CComBSTR key(u"/Resources/font.odttf"), unknown(u"/Resources/none.png"), empty;
  BSTR uri = nullptr;
  ASSERT_EQ(made.filter->Cache().GetURI(key, &uri), S_OK);
  EXPECT_EQ(Narrow(uri), "/Copied/Resources/font.odttf");
  SysFreeString(uri);
  // The variable still holds the address of the string just freed, so the null check below proves
  // that a miss clears the output and leaves no stale pointer behind.
  EXPECT_EQ(made.filter->Cache().GetURI(unknown, &uri), E_FAIL);
  EXPECT_EQ(uri, nullptr);
  EXPECT_FALSE(made.filter->Cached(unknown));
  EXPECT_TRUE(made.filter->Cached(key));
  // A default CComBSTR is a null string. That counts as a bad argument and is kept apart from a
  // key that is merely unknown, which gives E_FAIL.
  EXPECT_EQ(made.filter->Cache().GetURI(empty, &uri), E_INVALIDARG);
  EXPECT_EQ(made.filter->Cache().GetURI(key, nullptr), E_POINTER);
}

TEST(ResourceCopier, NullPagesAnswerEPointer) {
  ComRef<FakePage> page;
  *page.Out() = new FakePage("");
  CResourceCopier copier;
  EXPECT_EQ(copier.CopyPageResources(nullptr, page.Get()), E_POINTER);
  EXPECT_EQ(copier.CopyPageResources(page.Get(), nullptr), E_POINTER);
  CFileResourceCache cache;
  EXPECT_EQ(cache.WriteResource(nullptr, page.Get(), nullptr), E_POINTER);
}

// ---- Text for markup.

class EscapingHandler final : public CSaxHandler {
 public:
  using CSaxHandler::EscapeEntity;
  using CSaxHandler::WriteToPrintStream;
};

// The ampersand that an escape brings in must not be escaped in its turn within the same call:
// "<a" has to give "&lt;a" and not "&amp;lt;a". A second call on the result would escape it again,
// as the "&amp;" row shows.
TEST(SaxHandlerText, MarkupCharactersAreEscapedOncePerWrite) {
  struct Case {
    const char16_t* text;
    const char16_t* escaped;
  } const cases[] = {
      {u"", u""},
      {u"plain", u"plain"},
      {u"<a & \"b\">", u"&lt;a &amp; &quot;b&quot;&gt;"},
      {u"&amp;", u"&amp;amp;"},  // an entity in the text is text: escaped again
      {u"it's", u"it&apos;s"},
      {u"</TlmWmText>", u"&lt;/TlmWmText&gt;"},
  };
  auto* handler = new EscapingHandler();
  for (auto const& c : cases) {
    // The empty case is passed as a null string, which is valid text of length zero and must
    // succeed. Only a null pointer to the string is an error, as checked after the loop.
    BSTR text = *c.text ? SysAllocString(c.text) : nullptr;
    ASSERT_EQ(handler->EscapeEntity(&text), S_OK);
    EXPECT_EQ(Narrow(text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view()), Narrow(c.escaped))
        << Narrow(c.text);
    // The call takes the string by address and may put another in its place, so the one found here
    // afterwards is the one to free.
    SysFreeString(text);
  }
  EXPECT_EQ(handler->EscapeEntity(nullptr), E_POINTER);
  handler->Release();
}

/// A print stream collecting its bytes.
class CollectingStream final : public Counted<IPrintWriteStream> {
 public:
  CollectingStream() : Counted(IID_IPrintWriteStream) {}
  // Takes all bytes in one go and reports them as written. The count pointer may be null.
  HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG count, ULONG* written) override {
    bytes.append(static_cast<const char*>(buffer), count);
    if (written) *written = count;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override {}
  std::string bytes;
};

// Python serves as an independent encoder to compare with. The emoji lies outside the basic plane,
// so its two UTF-16 units have to be joined into one four-byte sequence.
TEST(WideToUtf8, TheBytesArePythonsUtf8) {
  const char* const texts[] = {"plain", "Größe ½", "日本語のテキスト", "emoji \xF0\x9F\x96\xA8 printer", "&lt;kept&gt;"};
  for (const char* text : texts) {
    auto python = tlm::testing::RunTool(
        {"python3", "-c", "import sys; sys.stdout.buffer.write(sys.argv[1].encode('utf-8'))", text});
    ASSERT_TRUE(python);
    CXString wide(Wide(text).c_str());
    CWideToUTF8 converter(&wide);
    void* bytes = nullptr;
    unsigned long count = 0;
    ASSERT_EQ(converter.GetBuffer(&bytes, &count), S_OK) << text;
    // The length comes from count, so nothing here depends on a terminating zero after the bytes.
    EXPECT_EQ(std::string(static_cast<const char*>(bytes), count), *python) << text;

    ComRef<CollectingStream> stream;
    *stream.Out() = new CollectingStream();
    auto* handler = new EscapingHandler();
    // The same text goes through the handler's stream path. The "&lt;kept&gt;" sample shows that
    // this path only converts and does not escape: its bytes arrive unchanged.
    EXPECT_EQ(handler->WriteToPrintStream(&wide, stream.Get()), S_OK);
    handler->Release();
    EXPECT_EQ(stream->bytes, *python);
  }
  CXString empty;
  CWideToUTF8 converter(&empty);
  void* bytes = nullptr;
  unsigned long count = 0;
  // An empty string is reported as a failure, not as a buffer of zero bytes, so callers have to
  // deal with empty text themselves.
  EXPECT_EQ(converter.GetBuffer(&bytes, &count), E_FAIL);
  EXPECT_EQ(converter.GetBuffer(nullptr, &count), E_POINTER);
  // A constructor has no HRESULT to return, so a null string is reported by an exception.
  EXPECT_THROW(CWideToUTF8(nullptr), TalmoComException);
}

}  // namespace

// The print-ticket document: the DEVMODE snapshot written (checked with base64 and xmllint) and
// taken back through its checks, the JOTF initialiser's text, option and scored-property reads,
// the parameter builders and the removal of orphan initialisers.
#include <cstring>
#include <string>

#include "DevmodeImage.h"
#include "PrintTicketXmlDocument.h"
#include "TalmoUtilities.h"
#include "TicketDocFixture.h"
#include "tlmwin/text.h"

using namespace ticketdoc_test;

namespace {

// ERROR_NOT_FOUND is 1168 (0x490), which makes this 0x80070490, a failure code. A ticket without a
// DEVMODE snapshot is reported differently, by the success code S_FALSE.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

/// The ticket with its protected members open to the tests.
class TestTicket : public PrintTicketXmlDocument {
 public:
  using PrintTicketXmlDocument::DeleteParamInitOrphans;
  using PrintTicketXmlDocument::GetNode;
  using PrintTicketXmlDocument::GetNodes;
  using PrintTicketXmlDocument::PrintTicketXmlDocument;
};

// Members are destroyed in reverse order, so the document reference is released before the
// apartment goes. Keep the apartment first: COM objects must not outlive it.
struct TicketTest : testing::Test {
  Apartment apartment;
  tlm::testing::TempRoot root;
  // Load replaces this document and Written saves it, so Written always concerns the ticket loaded
  // last.
  ComRef<IXMLDOMDocument2> dom;

  TestTicket Load(const std::string& fixture) {
    *dom.Out() = LoadDom(ReadFixture(fixture));
    // The ticket works on the same DOM object that the fixture holds, which is why changes made
    // through the ticket show up in Written and in dom->get_xml.
    return TestTicket(dom.Get());
  }
  // The text of the Value of the private initialiser `name`; nothing when absent.
  std::optional<std::u16string> InitText(TestTicket& ticket, const char16_t* name) {
    CComBSTR pv = ticket.GetUserKeywordsNsPrefix(), n(name);
    ComRef<IXMLDOMNode> value;
    // Every result other than S_OK counts as absent, failures included. Callers that need the text
    // assert that the optional is filled before using it.
    if (ticket.GetParameterInitValueNodeIfExists(pv, n, value.Out()) != S_OK) return std::nullopt;
    CComBSTR text;
    EXPECT_EQ(value->get_text(&text), S_OK);
    return std::u16string(text.View());
  }
  // The ticket written to a file that xmllint accepts.
  std::filesystem::path Written(const std::string& name) {
    auto file = WriteDocument(dom.Get(), root, name);
    // This is a non-fatal check, so the path is returned even when xmllint refuses the file, and
    // the caller's own checks still run.
    EXPECT_TRUE(tlm::testing::RunTool({"xmllint", "--noout", "--nonet", file.string()})) << name;
    return file;
  }
};

// The snapshot of `bytes` (any content) as the ticket's only snapshot.
void PutSnapshot(TestTicket& ticket, std::string const& base64) {
  // The text goes in through the general string initialiser instead of the snapshot writer, so
  // damaged Base64 can be stored as well. Deleting first keeps a single snapshot, whatever the
  // ticket held before.
  CComBSTR pv = ticket.GetUserKeywordsNsPrefix(), name(u"PageDevmodeSnapshot"), value(Wide(base64));
  ticket.DeleteParameterInitNodeIfExists(pv, name);
  ticket.AppendStringParameterInit(pv, name, value);
}

std::string Base64Of(Bytes const& bytes) {
  const DWORD flags = TalmoUtilities::ATL_BASE64_FLAG_NOCRLF;
  // The required length is an upper bound for the buffer. Base64Encode then sets length to the
  // characters it wrote, and the final resize cuts the text to that. No line breaks are produced,
  // so a test that wants them inserts its own.
  int length = TalmoUtilities::Base64EncodeGetRequiredLength(static_cast<int>(bytes.size()), flags);
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  TalmoUtilities::Base64Encode(bytes.data(), static_cast<int>(bytes.size()), text.data(), &length, flags);
  text.resize(static_cast<std::size_t>(length));
  return Narrow(text);
}

TEST_F(TicketTest, SnapshotIsTheWholeDevmodeInBase64AndTheRootsLastChild) {
  TestTicket ticket = Load("ticket-bare.xml");
  DevmodeImage first({{1, Bytes(30, 0x11)}});
  // The second image has a larger part, an additional one and another layout, so writing it over
  // the first shows that the old snapshot is replaced as a whole and not patched.
  DevmodeImage second({{1, Bytes(40, 0x22)}, {6, {1}}}, 8, 40);
  for (DevmodeImage* image : {&first, &second}) {
    ASSERT_EQ(ticket.AddOrReplacePageDevmodeSnapshotInPrintTicket(image->Get()), S_OK);
    auto file = Written("snapshot.xml");
    // Exactly one snapshot, the last child of the root.
    auto count = XmllintXPath(file, ForXmllint(u"count(//psf:ParameterInit[@name = 'tlmk:PageDevmodeSnapshot'])"));
    // On the second pass, a count of 2 would mean that the writer appended without removing the
    // earlier snapshot.
    EXPECT_EQ(count, "1");
    auto last = XmllintXPath(file, ForXmllint(u"string(/psf:PrintTicket/*[last()]/@name)"));
    EXPECT_EQ(last, "tlmk:PageDevmodeSnapshot");
    // The attribute is matched by local name, so the query needs no binding for the prefix of its
    // namespace.
    auto type = XmllintXPath(file, ForXmllint(u"string(//psf:ParameterInit/psf:Value/@*[local-name() = 'type'])"));
    EXPECT_EQ(type, "xsd:string");
    // The text, decoded by base64 -d, is every byte of the public part and the driver extra.
    std::optional<std::u16string> text = InitText(ticket, u"PageDevmodeSnapshot");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find(u'\n'), std::u16string::npos);
    // An outside tool does the decoding, so an error shared by the project's own encoder and
    // decoder can't hide here.
    auto decoded = tlm::testing::RunTool({"base64", "-d"}, {}, Narrow(*text));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(Bytes(decoded->begin(), decoded->end()), image->bytes);
  }
}

TEST_F(TicketTest, DevmodeWithoutDriverExtraIsWrittenAloneAndReadBackAsNoPrivatePart) {
  TestTicket ticket = Load("ticket-bare.xml");
  // Zeroing leaves dmDriverExtra at 0, so the snapshot covers the 220 bytes of the public
  // structure and nothing more. Writing such a DEVMODE is allowed; reading it back fails because
  // it has no private part.
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  ASSERT_EQ(ticket.AddOrReplacePageDevmodeSnapshotInPrintTicket(&dm), S_OK);
  Written("public-only.xml");
  // The buffer starts with content so that the check below proves a failed read empties it.
  ByteBuffer bytes(4, 1);
  EXPECT_EQ(ticket.GetDevmodeFromPrintTicket(bytes), E_FAIL);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(ticket.AddOrReplacePageDevmodeSnapshotInPrintTicket(nullptr), E_POINTER);
}

TEST_F(TicketTest, DevmodeFromTicketIsValidatedBeforeItIsTaken) {
  DevmodeImage valid({{1, Bytes(10, 7)}});
  DevmodeImage second({{1, Bytes(10, 7)}}, 8, 40);
  // The bytes are taken by value, so each row changes its own copy and `valid` stays intact for
  // the rows after it.
  auto with = [](Bytes bytes, auto change) {
    change(bytes);
    return bytes;
  };
  // This is a view onto the vector's own storage, so a field set through it changes the bytes that
  // get encoded.
  auto dm = [](Bytes& b) { return reinterpret_cast<DEVMODEW*>(b.data()); };
  // In `valid` the private part starts 120 bytes into the driver extra, at offset 220 + 120 = 340.
  // The rows for version and area size write at 8 and 12 bytes from there; `second` has another
  // layout, so this offset is not meant for it.
  const std::size_t part = sizeof(DEVMODEW) + 120;
  // Rows with E_FAIL expect an empty buffer. The padding rows insert at 8 and 4, between whole
  // groups of four characters, so only the padding itself is wrong. The longest acceptable text
  // follows from dmSize 220 and a driver extra of 65535: 65755 bytes make 21919 groups, or 87676
  // characters, and the last row has one group more, 87680.
  struct Case {
    const char* name;
    std::string text;  // the snapshot's Base64 text
    HRESULT hr;
    Bytes taken;  // the bytes the buffer holds afterwards
  } cases[] = {
      {"valid, first place", Base64Of(valid.bytes), S_OK, valid.bytes},
      {"valid, second place", Base64Of(second.bytes), S_OK, second.bytes},
      // Bytes past dmSize + dmDriverExtra are no part of the DEVMODE.
      {"trailing bytes", Base64Of(with(valid.bytes, [](Bytes& b) { b.resize(b.size() + 5, 9); })), S_OK, valid.bytes},
      {"truncated in the private part", Base64Of(Bytes(valid.bytes.begin(), valid.bytes.end() - 1)), E_FAIL, {}},
      {"truncated in the public part", Base64Of(Bytes(valid.bytes.begin(), valid.bytes.begin() + 100)), E_FAIL, {}},
      {"dmSize below 220", Base64Of(with(valid.bytes, [&](Bytes& b) { dm(b)->dmSize = 219; })), E_FAIL, {}},
      {"driver extra cut short",
       Base64Of(with(valid.bytes, [&](Bytes& b) { dm(b)->dmDriverExtra = static_cast<WORD>(120 + kPartSize - 1); })),
       E_FAIL, {}},
      {"driver extra beyond the bytes",
       Base64Of(with(valid.bytes, [&](Bytes& b) { dm(b)->dmDriverExtra = static_cast<WORD>(dm(b)->dmDriverExtra + 1); })),
       E_FAIL, {}},
      {"no private part", Base64Of(with(valid.bytes, [&](Bytes& b) { b[sizeof(DEVMODEW) + 114] = 0; })), E_FAIL, {}},
      {"wrong version", Base64Of(with(valid.bytes, [&](Bytes& b) { Put32(b.data() + part + 8, 2); })), E_FAIL, {}},
      {"wrong area size", Base64Of(with(valid.bytes, [&](Bytes& b) { Put32(b.data() + part + 12, 5901); })), E_FAIL, {}},
      {"bad Base64", "@@@@not*base64!", E_FAIL, {}},
      {"Base64 of garbage", "AAECAwQFBgcICQ==", E_FAIL, {}},
      // Padding belongs at the end: inside the text it is damage, whatever the rest decodes to.
      {"padding inside the text", Base64Of(valid.bytes).insert(8, "=="), E_FAIL, {}},
      {"a group of padding alone", Base64Of(valid.bytes).insert(4, "===="), E_FAIL, {}},
      {"three padding characters", Base64Of(Bytes(valid.bytes.begin(), valid.bytes.end() - 2)) + "=", E_FAIL, {}},
      {"valid, in lines", Base64Of(valid.bytes).insert(76, "\r\n"), S_OK, valid.bytes},
      // Longer than any DEVMODE's Base64 text: refused before it is decoded.
      {"text beyond the largest DEVMODE", std::string(4 * ((220 + 0xFFFF + 2) / 3) + 4, 'A'), E_FAIL, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    TestTicket ticket = Load("ticket-bare.xml");
    PutSnapshot(ticket, c.text);
    // Three old bytes stand in the buffer, so any that survived the call would show up in the
    // comparison with c.taken.
    ByteBuffer bytes(3, 1);
    EXPECT_EQ(ticket.GetDevmodeFromPrintTicket(bytes), c.hr);
    EXPECT_EQ(ToBytes(bytes), c.taken);
  }
  TestTicket none = Load("ticket-bare.xml");
  ByteBuffer bytes(3, 1);
  // S_FALSE passes a SUCCEEDED test, so a caller must compare with S_OK before using the buffer,
  // which is emptied in this case too.
  EXPECT_EQ(none.GetDevmodeFromPrintTicket(bytes), S_FALSE);
  EXPECT_TRUE(bytes.empty());
}

// The JOTF text as the initialiser's Value holds it, without the CDATA wrapper, narrowed back.
std::string JotfBack(std::u16string const& value) {
  const std::u16string head = u"<![CDATA[\n", tail = u"\n]]>";
  EXPECT_EQ(value.substr(0, head.size()), head);
  // The two markers must not overlap. "<![CDATA[\n]]>" has 13 characters and would pass both the
  // head and the tail check by sharing its line break, while a real wrapper has at least 10 + 4 =
  // 14.
  EXPECT_GE(value.size(), head.size() + tail.size());
  EXPECT_EQ(value.substr(value.size() - tail.size()), tail);
  const std::u16string body = value.substr(head.size(), value.size() - head.size() - tail.size());
  // WideCharToMultiByte treats a source length of zero as an error, so an empty body is answered
  // without calling it.
  if (body.empty()) return {};
  // The first call has no buffer and only returns the size needed. As the source length is given
  // explicitly, no terminating NUL is counted or written.
  const int n = WideCharToMultiByte(CP_ACP, 0, body.data(), static_cast<int>(body.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, body.data(), static_cast<int>(body.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

TEST_F(TicketTest, JotfIsTheFirstChildItsMarkupEscapedAndReadBackExactly) {
  TestTicket ticket = Load("ticket-bare.xml");
  // The sample already holds an entity, so a second level of escaping can be seen: its "&amp;" has
  // to be serialised as "&amp;amp;" if a reader is to get the original characters back.
  const std::string jotf = "<JOTF><Job a=\"1&amp;2\"/></JOTF>";
  ticket.CreateTalmoJotfParameterInit(ByteBuffer(reinterpret_cast<unsigned char const*>(jotf.data()),
                                                 static_cast<DWORD>(jotf.size())));
  auto file = Written("jotf.xml");
  // This initialiser goes to the front of the root, whereas the DEVMODE snapshot goes to the end.
  auto first = XmllintXPath(file, ForXmllint(u"string(/psf:PrintTicket/*[1]/@name)"));
  EXPECT_EQ(first, "tlmk:JobTalmoJotfJobTicket");
  // Serialised as text, not as a CDATA section.
  CComBSTR xml;
  ASSERT_EQ(dom->get_xml(&xml), S_OK);
  const std::string serialised = Narrow(xml.View());
  EXPECT_EQ(serialised.find("<![CDATA["), std::string::npos);
  // The CDATA marker is part of the text itself, so its "<" is escaped like any other. A true
  // CDATA section would lose the marker on parsing, and readers would no longer find the wrapper
  // in the value.
  EXPECT_NE(serialised.find("&lt;![CDATA["), std::string::npos);
  EXPECT_NE(serialised.find("&lt;JOTF&gt;&lt;Job a=\"1&amp;amp;2\"/&gt;"), std::string::npos) << serialised;
  std::optional<std::u16string> text = InitText(ticket, u"JobTalmoJotfJobTicket");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, u"<![CDATA[\n" + Wide(jotf) + u"\n]]>");
  // xmllint reads back the same characters.
  auto read = XmllintXPath(file, ForXmllint(u"string(//psf:ParameterInit/psf:Value)"));
  EXPECT_EQ(read, "<![CDATA[\n" + jotf + "\n]]>");

  TestTicket empty = Load("ticket-bare.xml");
  // An empty buffer is no error: the initialiser is still written, with the wrapper's two line
  // breaks next to each other.
  empty.CreateTalmoJotfParameterInit(ByteBuffer());
  EXPECT_EQ(InitText(empty, u"JobTalmoJotfJobTicket"), u"<![CDATA[\n\n]]>");
}

TEST_F(TicketTest, JotfBytesComeBackByteForByteWhenNarrowedAgain) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      // UTF-8 as the translator writes a document name "Åsa Ł".
      {"UTF-8 document name", "<JOTF><DocumentName>\xC3\x85sa \xC5\x81</DocumentName></JOTF>"},
      // Every byte but NUL, among them the five the code page leaves undefined.
      {"every byte", [] {
         std::string all;
         // The counter is an int because a char could never reach 256 and the loop would not end.
         // The result holds 255 bytes.
         for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
         return all;
       }()},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    TestTicket ticket = Load("ticket-bare.xml");
    ticket.CreateTalmoJotfParameterInit(ByteBuffer(reinterpret_cast<unsigned char const*>(c.bytes.data()),
                                                   static_cast<DWORD>(c.bytes.size())));
    std::optional<std::u16string> text = InitText(ticket, u"JobTalmoJotfJobTicket");
    ASSERT_TRUE(text);
    // The bytes are widened through the code page and not decoded as UTF-8: the pair C5 81 becomes
    // two characters, the second being U+0081. Narrowing with the same code page must therefore
    // restore each byte, with no replacement character on the way.
    EXPECT_EQ(JotfBack(*text), c.bytes);
  }
  // The undefined bytes widen as Windows widens them.
  TestTicket ticket = Load("ticket-bare.xml");
  const std::string undefined = "\x81\x8D\x8F\x90\x9D";
  ticket.CreateTalmoJotfParameterInit(ByteBuffer(reinterpret_cast<unsigned char const*>(undefined.data()), 5));
  // Each of the five becomes the control character of the same value, 0x81 giving U+0081, and this
  // is what makes the way back possible.
  EXPECT_EQ(InitText(ticket, u"JobTalmoJotfJobTicket"), u"<![CDATA[\n\u0081\u008D\u008F\u0090\u009D\n]]>");
}

TEST_F(TicketTest, OptionsSubFeaturesAndScoredPropertiesAreRead) {
  TestTicket ticket = Load("ticket-options.xml");
  struct Case {
    const char16_t* feature;
    HRESULT hr;
    const char16_t* option;
    const char16_t* prefix;
  } options[] = {
      {u"PageMediaSize", S_OK, u"ISOA4", u"psk:"},
      // An option without a name is read from the Value of its OptionName scored property.
      {u"JobDuplexAllDocumentsContiguously", S_OK, u"OneSided", u"psk:"},
      {u"PageResolution", S_OK, u"Fine", u"tlmk:"},
      {u"NoSuchFeature", kNotFound, nullptr, nullptr},
      {u"PageOutputColor", E_FAIL, nullptr, nullptr},  // raised: the option's name has no colon
  };
  for (auto const& c : options) {
    SCOPED_TRACE(Narrow(c.feature));
    CComBSTR feature(c.feature), option, prefix;
    HRESULT hr = S_OK;
    // GetFeatureOption can fail in two ways: a missing feature is returned as an HRESULT, a
    // malformed option name is raised. Raised catches the second while hr keeps the first.
    HRESULT raised = Raised([&] { hr = ticket.GetFeatureOption(feature, &option, &prefix); });
    // If the call raised, hr still has its initial S_OK and says nothing, so the raised code takes
    // precedence.
    EXPECT_EQ(raised == S_OK ? hr : raised, c.hr);
    // The outputs are compared only in rows that name an option; rows that fail leave them
    // unchecked.
    if (c.option) {
      EXPECT_EQ(option.View(), std::u16string_view(c.option));
      EXPECT_EQ(prefix.View(), std::u16string_view(c.prefix));
    }
  }
  // This call has no output for the prefix, so a private one must stay in the text to be known:
  // Punch gives "tlmk:TwoHoles". GetFeatureOption, in contrast, splits name and prefix into two
  // strings.
  struct Sub {
    const char16_t* sub;
    HRESULT hr;
    const char16_t* option;  // only the keywords prefix is removed
  } subs[] = {{u"Staple", S_OK, u"StapleTopLeft"}, {u"Punch", S_OK, u"tlmk:TwoHoles"}, {u"Fold", kNotFound, u""}};
  for (auto const& c : subs) {
    CComBSTR feature(u"JobFinishing"), sub(c.sub), option;
    EXPECT_EQ(ticket.GetSubFeatureOption(feature, sub, &option), c.hr) << Narrow(c.sub);
    // For the missing Fold the output stays empty.
    EXPECT_EQ(option.View(), std::u16string_view(c.option));
  }
  CComBSTR xpath(u"//psf:Feature[@name = 'psk:PageResolution']/psf:Option"), queried;
  EXPECT_EQ(ticket.QueryNodeOption(xpath, &queried), S_OK);
  // A query by XPath gives the name as it stands in the ticket, with its prefix, where
  // GetFeatureOption gave "Fine" and "tlmk:" for the same feature.
  EXPECT_EQ(queried.View(), u"tlmk:Fine");

  struct Scored {
    const char16_t* feature;
    const char16_t* property;
    HRESULT hr;
    const char16_t* text;
    int integer;
    float real;
  } scored[] = {
      {u"PageMediaSize", u"MediaSizeWidth", S_OK, u"210000", 210000, 210000.0f},
      // A value through its parameter reference.
      {u"PageMediaSize", u"MediaSizeHeight", S_OK, u"297000", 297000, 297000.0f},
      {u"PageResolution", u"Scale", S_OK, u"1.25", 1, 1.25f},
      // Leading white space, a sign and the leading digits, as the C run time converts them.
      {u"PageResolution", u"Gamma", S_OK, u" -12dpi", -12, 0.0f},
      {u"PageResolution", u"NoSuchProperty", kNotFound, u"", 77, 7.5f},
      {u"NoSuchFeature", u"Scale", kNotFound, u"", 77, 7.5f},
  };
  for (auto const& c : scored) {
    SCOPED_TRACE(Narrow(c.property));
    CComBSTR feature(c.feature), property(c.property), text;
    // 77 and 7.5 are marks that no successful row yields. The rows that are not found expect them
    // again, which shows that a failed read leaves the caller's number alone.
    int integer = 77;
    float real = 7.5f;
    EXPECT_EQ(ticket.GetScoredPropertyValue(feature, property, &text), c.hr);
    // The integer overload converts the leading digits and drops the rest: "1.25" gives 1, and "
    // -12dpi" gives -12.
    EXPECT_EQ(ticket.GetScoredPropertyValue(feature, property, &integer), c.hr);
    EXPECT_EQ(text.View(), std::u16string_view(c.text));
    EXPECT_EQ(integer, c.integer);
    // Gamma is read only as text and integer; the 0.0 in its row just fills the field and is never
    // compared.
    if (std::u16string_view(c.property) != u"Gamma") {
      EXPECT_EQ(ticket.GetScoredPropertyValue(feature, property, &real), c.hr);
      EXPECT_FLOAT_EQ(real, c.real);
    }
  }
  CComBSTR present(u"JobFinishing"), absent(u"Fold");
  // The second argument may be null when only the presence of the feature matters.
  EXPECT_EQ(ticket.FeaturePresent(present, nullptr), S_OK);
  EXPECT_EQ(ticket.FeaturePresent(absent, nullptr), kNotFound);
}

TEST_F(TicketTest, ParameterBuildersWriteTheirTypesAndNumberForms) {
  TestTicket ticket = Load("ticket-bare.xml");
  CComBSTR kw = ticket.GetKeywordsNsPrefix(), pv = ticket.GetUserKeywordsNsPrefix();
  CComBSTR copies(u"JobCopiesAllDocuments"), scale(u"Scale"), note(u"Note"), text(u"a<b");
  // Seen as unsigned, -1 is 2^32 - 1, so the ticket holds 4294967295. The pair built below formats
  // the same number as signed and holds "-1"; the two builders are not interchangeable for
  // negative values.
  ticket.AppendIntegerParameterInit(pv, scale, -1);  // "%u": the 32-bit pattern
  ComRef<IXMLDOMElement> reference, initialiser, untyped, feature, option;
  ticket.CreateParamRefInitPair(copies, -1, reference.Out(), initialiser.Out());  // "%i"
  // The Create members only build elements, so each must be attached before it can appear in the
  // file. AppendIntegerParameterInit above does both.
  ticket.AppendChildToRootNode(initialiser.Get());
  ticket.CreateUntypedParameterInitFromString(pv, note, text, untyped.Out());
  ticket.AppendChildToRootNode(untyped.Get());
  CComBSTR duplex(u"JobDuplex"), oneSided(u"OneSided"), root(u"PrintTicket");
  // Each flag selects the prefix of the name after it: false gives "tlmk:JobDuplex", true gives
  // "psk:OneSided". The option is already inside the feature when the call returns, so only the
  // feature has to be appended.
  ticket.CreateFeatureOptionPair(false, duplex, true, oneSided, feature.Out(), option.Out());
  EXPECT_EQ(ticket.AppendToElement(root, feature.Get()), S_OK);
  CComBSTR nowhere(u"Nowhere");
  // The target is looked up by element name, and S_FALSE says that there was none. This is not a
  // failure code, so a caller who tests only for failure would miss that the node was not
  // attached.
  EXPECT_EQ(ticket.AppendToElement(nowhere, reference.Get()), S_FALSE);
  auto file = Written("parameters.xml");
  struct Case {
    const char16_t* query;
    const char* answer;
  } cases[] = {
      {u"string(//psf:ParameterInit[@name = 'tlmk:Scale']/psf:Value)", "4294967295"},
      {u"string(//psf:ParameterInit[@name = 'tlmk:Scale']/psf:Value/@*[local-name() = 'type'])", "xsd:integer"},
      {u"string(//psf:ParameterInit[@name = 'psk:JobCopiesAllDocuments']/psf:Value)", "-1"},
      {u"count(//psf:ParameterInit[@name = 'tlmk:Note']/psf:Value/@*)", "0"},
      {u"string(//psf:ParameterInit[@name = 'tlmk:Note']/psf:Value)", "a<b"},
      {u"string(//psf:Feature[@name = 'tlmk:JobDuplex']/psf:Option/@name)", "psk:OneSided"},
  };
  // The untyped note is expected to have no attribute at all on its Value, and its "<" must
  // survive writing and parsing.
  for (auto const& c : cases) EXPECT_EQ(XmllintXPath(file, ForXmllint(c.query)), c.answer) << Narrow(c.query);
  CComBSTR empty;
  // A null string is refused with an exception, so no initialiser with an empty value is made this
  // way.
  EXPECT_EQ(Raised([&] { ticket.CreateStringParameterInit(pv, note, empty, untyped.Out()); }), E_INVALIDARG);
  EXPECT_EQ(Raised([&] { ticket.CreateParamRefInitPair(copies, 1, nullptr, initialiser.Out()); }), E_POINTER);
}

TEST_F(TicketTest, OrphanInitialisersAreRemovedAndNamedOnesKept) {
  struct Case {
    const char* name;
    bool withReferences;
    const char* left;  // names of the initialisers left, in order
  } cases[] = {{"references name one", true, "psk:PageMediaSizeMediaSizeHeight;"}, {"no references", false, ""}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    TestTicket ticket = Load("ticket-options.xml");
    CComBSTR kw = ticket.GetKeywordsNsPrefix(), orphan(u"Orphan"), value(u"x");
    // No reference in the ticket names this initialiser, so it has to go even when the references
    // are supplied.
    ticket.AppendStringParameterInit(kw, orphan, value);
    ComRef<IXMLDOMNodeList> references, initialisers;
    // An element name that occurs nowhere gives an empty list, not a null one. With nothing
    // referring to them, all initialisers count as orphans.
    CComBSTR referenceName(c.withReferences ? u"ParameterRef" : u"NoSuchElement"), initName(u"ParameterInit");
    ticket.GetNodes(referenceName, references.Out());
    ticket.GetNodes(initName, initialisers.Out());
    EXPECT_EQ(ticket.DeleteParamInitOrphans(references.Get(), initialisers.Get()), S_OK);
    auto file = Written("orphans.xml");
    std::string left;
    ComRef<IXMLDOMNodeList> after;
    // The list is fetched anew after the deletion, so the names come from what the document holds
    // now.
    ticket.GetNodes(initName, after.Out());
    for (;;) {
      ComRef<IXMLDOMNode> node;
      // At the end of the list nextNode returns S_FALSE with a null node, and either sign ends the
      // loop.
      if (after->nextNode(node.Out()) != S_OK || !node) break;
      CComBSTR n, attr(u"name");
      ComRef<IXMLDOMElement> element;
      node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out()));
      VARIANT v;
      element->getAttribute(attr, &v);
      // Attach takes over the string that getAttribute allocated, so the VARIANT must not be
      // cleared as well, or the string would be freed twice.
      n.Attach(v.bstrVal);
      // A semicolon after each name makes the number and order of the remaining initialisers part
      // of the comparison.
      left += Narrow(n.View()) + ";";
    }
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace

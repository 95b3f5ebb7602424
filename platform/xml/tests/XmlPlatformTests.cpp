// Tests of the xml area: COM basics, streams, loading with its errors, and the refusal of every
// external resource but the document's DTD in the permitted folder (canaries that would notice
// a read or a connection).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "tlmwin/memory.h"
#include "tlmwin/msxml.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;

// COM for the test thread.
class Apartment {
 public:
  Apartment() { EXPECT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  ~Apartment() { CoUninitialize(); }
};

template <class T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  void** out() { return reinterpret_cast<void**>(&p); }
};

BSTR B(const std::u16string& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

std::string Narrow(BSTR b) { return tlm::platform::Utf16ToUtf8(std::u16string_view(b ? b : u"", SysStringLen(b))); }

// A new DOM document.
void NewDocument(Ref<IXMLDOMDocument2>& doc) {
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2, doc.out()));
}

// Loads `xml` from a stream; answers whether the DOM accepted it.
bool Load(IXMLDOMDocument2* doc, const std::string& xml, bool validate, const std::string& folder = "") {
  doc->put_async(VARIANT_FALSE);
  doc->put_resolveExternals(validate ? VARIANT_TRUE : VARIANT_FALSE);
  doc->put_validateOnParse(validate ? VARIANT_TRUE : VARIANT_FALSE);
  if (!folder.empty()) {
    BSTR name = B(u"TlmDtdFolder");
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = B(tlm::platform::Utf8ToUtf16(folder));
    EXPECT_EQ(S_OK, doc->setProperty(name, v));
    SysFreeString(name);
    VariantClear(&v);
  }
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, xml.size());
  std::memcpy(GlobalLock(block), xml.data(), xml.size());
  IStream* stream = nullptr;
  EXPECT_EQ(S_OK, CreateStreamOnHGlobal(block, TRUE, &stream));
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_UNKNOWN;
  source.punkVal = stream;
  VARIANT_BOOL ok = VARIANT_FALSE;
  HRESULT hr = doc->load(source, &ok);
  stream->Release();
  EXPECT_TRUE(hr == S_OK || hr == S_FALSE);
  return ok == VARIANT_TRUE;
}

std::string Utf16le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

std::string Save(IXMLDOMDocument2* doc) {
  IStream* stream = nullptr;
  EXPECT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
  VARIANT target;
  VariantInit(&target);
  target.vt = VT_UNKNOWN;
  target.punkVal = stream;
  EXPECT_EQ(S_OK, doc->save(target));
  HGLOBAL block = nullptr;
  GetHGlobalFromStream(stream, &block);
  std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
  stream->Release();
  return bytes;
}

// A temporary folder with a DTD folder inside it and a canary file beside that folder.
class Canaries : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tlmxml.XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    base_ = pattern;
    fs::create_directories(base_ / "dtd");
    Write("dtd/ok.dtd", "<!ELEMENT r ANY>\n");
    Write("dtd/pe.dtd", "<!ENTITY % p SYSTEM \"" + (base_ / "canary.txt").string() + "\">\n%p;\n<!ELEMENT r ANY>\n");
    Write("dtd/inside.txt", "inside");
    Write("canary.txt", "<!ELEMENT r ANY>");
    fs::create_symlink(base_ / "canary.txt", base_ / "dtd/link.dtd");  // leads out of the folder
    ASSERT_EQ(0, mkfifo((base_ / "fifo").c_str(), 0600));
    watch_ = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch_, 0);
    ASSERT_GE(inotify_add_watch(watch_, (base_ / "canary.txt").c_str(), IN_OPEN | IN_ACCESS), 0);
    ASSERT_GE(inotify_add_watch(watch_, (base_ / "dtd/inside.txt").c_str(), IN_OPEN | IN_ACCESS), 0);
  }
  void TearDown() override {
    if (watch_ >= 0) close(watch_);
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(base_ / name) << text; }
  // Whether a watched canary was opened or read since the last call.
  bool CanaryTouched() {
    char buffer[4096];
    bool touched = false;
    while (read(watch_, buffer, sizeof buffer) > 0) touched = true;
    return touched;
  }
  // Loads on another thread; a load that opened the FIFO would block, so after a while the
  // FIFO gets a writer (which ends that read) and the answer is that it was read.
  bool LoadOpensFifo(const std::string& xml, bool validate) {
    auto done = std::async(std::launch::async, [&] {
      Apartment com;
      Ref<IXMLDOMDocument2> doc;
      NewDocument(doc);
      Load(doc.p, xml, validate, (base_ / "dtd").string());
    });
    if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready) return false;
    int fd = open((base_ / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    done.wait();
    return true;
  }
  std::string Url(const std::string& name) const { return "file://" + (base_ / name).string(); }

  fs::path base_;
  int watch_ = -1;
};

}  // namespace

TEST(XmlComBasics, StringsAndVariants) {
  BSTR b = SysAllocString(u"abc");
  EXPECT_EQ(3u, SysStringLen(b));
  SysFreeString(b);
  EXPECT_EQ(0u, SysStringLen(nullptr));
  BSTR withZero = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(3u, SysStringLen(withZero));
  SysFreeString(withZero);

  struct Case {
    VARTYPE from;
    LONG value;
    HRESULT result;
    const char* text;
  } cases[] = {{VT_I4, -42, S_OK, "-42"}, {VT_BOOL, -1, S_OK, "True"}, {VT_EMPTY, 0, S_OK, ""}, {VT_NULL, 0, DISP_E_TYPEMISMATCH, ""}};
  for (const auto& c : cases) {
    VARIANT in;
    VariantInit(&in);
    in.vt = c.from;
    if (c.from == VT_I4) in.lVal = c.value;
    if (c.from == VT_BOOL) in.boolVal = static_cast<VARIANT_BOOL>(c.value);
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(c.result, VariantChangeType(&out, &in, 0, VT_BSTR));
    if (SUCCEEDED(c.result)) {
      EXPECT_EQ(c.text, Narrow(out.bstrVal));
    }
    VariantClear(&out);
  }
}

TEST(XmlComBasics, StringsCompareUnderTheLocale) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    HRESULT order;
  } const cases[] = {
      {nullptr, u"", VARCMP_EQ},  // a null string is an empty one
      {u"/Resources/a.png", u"/Resources/b.png", VARCMP_LT},
      {u"/Resources/b.png", u"/Resources/a.png", VARCMP_GT},
      {u"font", u"font", VARCMP_EQ},
      {u"font", u"fonts", VARCMP_LT},
  };
  for (auto const& c : cases) {
    BSTR left = c.left ? SysAllocString(c.left) : nullptr;
    BSTR right = c.right ? SysAllocString(c.right) : nullptr;
    EXPECT_EQ(VarBstrCmp(left, right, LOCALE_USER_DEFAULT, 0), c.order);
    SysFreeString(left);
    SysFreeString(right);
  }
}

TEST(XmlComBasics, ApartmentsPerThread) {
  std::thread([] {
    IUnknown* object = nullptr;
    EXPECT_EQ(CO_E_NOTINITIALIZED, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IUnknown,
                                                    reinterpret_cast<void**>(&object)));
    EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    GUID unknownClass = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(unknownClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                                                    reinterpret_cast<void**>(&object)));
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
  }).join();
}

TEST(XmlComBasics, StreamsOverGlobalMemory) {
  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
  ULONG n = 0;
  EXPECT_EQ(S_OK, stream->Write("hello", 5, &n));
  EXPECT_EQ(5u, n);
  LARGE_INTEGER zero{};
  EXPECT_EQ(S_OK, stream->Seek(zero, STREAM_SEEK_SET, nullptr));
  char buffer[8] = {};
  EXPECT_EQ(S_FALSE, stream->Read(buffer, 8, &n));
  EXPECT_EQ(std::string("hello"), std::string(buffer, n));
  HGLOBAL block = nullptr;
  EXPECT_EQ(S_OK, GetHGlobalFromStream(stream, &block));
  EXPECT_EQ(5u, GlobalSize(block));
  stream->Release();

  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 2);
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(fixed, FALSE, &stream));
  EXPECT_EQ(S_OK, stream->Write("ab", 2, &n));
  EXPECT_EQ(STG_E_MEDIUMFULL, stream->Write("c", 1, &n));  // a caller's block is not moved
  stream->Release();
  GlobalFree(fixed);
}

TEST(XmlDom, ParseErrorsReportPlaceAndReason) {
  Apartment com;
  Ref<IXMLDOMDocument2> doc;
  NewDocument(doc);
  struct Case {
    const char* xml;
    long code;
    long line;
  } cases[] = {
      {"<r>\n <a>\n</r>", XML_E_NOTWELLFORMED, 3},
      {"", XML_E_MISSINGROOT, 0},
      {"<r/><s/>", XML_E_NOTWELLFORMED, 1},
      {"<?xml version='1.0'?>\n\n<r a='1' a='2'/>", XML_E_NOTWELLFORMED, 3},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Load(doc.p, c.xml, false)) << c.xml;
    Ref<IXMLDOMParseError> error;
    ASSERT_EQ(S_OK, doc->get_parseError(&error.p));
    long code = 0;
    long line = 0;
    BSTR reason = nullptr;
    error->get_errorCode(&code);
    error->get_line(&line);
    error->get_reason(&reason);
    EXPECT_EQ(c.code, code) << c.xml;
    if (c.line) {
      EXPECT_EQ(c.line, line) << c.xml;
    }
    EXPECT_FALSE(Narrow(reason).empty());
    SysFreeString(reason);
    IXMLDOMElement* root = nullptr;
    EXPECT_EQ(S_FALSE, doc->get_documentElement(&root));  // a failed load leaves the document empty
  }
  EXPECT_TRUE(Load(doc.p, "<r/>", false));
  Ref<IXMLDOMParseError> error;
  doc->get_parseError(&error.p);
  long code = 1;
  error->get_errorCode(&code);
  EXPECT_EQ(0, code);
}

TEST(XmlDom, UndeclaredEntitiesPassOnlyWhereTheSavedDocumentStillExcusesThem) {
  Apartment com;
  Ref<IXMLDOMDocument2> doc;
  NewDocument(doc);
  struct Case {
    const char* xml;
    bool loads;
  } cases[] = {
      {"<r>&n;</r>", false},
      {"<!DOCTYPE r SYSTEM \"x.dtd\"><r>&n;</r>", true},  // the external subset may declare it
      {"<!DOCTYPE r [<!ENTITY % p \"\"> %p;]><r>&n;</r>", false},
      {"<!DOCTYPE r [<!ENTITY % p \"\"> %p;]><r a=\"&n;\"/>", false},
      {"<!DOCTYPE r [<!ENTITY % p \"<!ENTITY n 'v'>\"> %p;]><r>&n;</r>", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.loads, Load(doc.p, c.xml, false)) << c.xml;
    if (!c.loads) continue;
    std::string saved = Save(doc.p);
    EXPECT_NE(std::string::npos, saved.find("&n;")) << saved;
    EXPECT_TRUE(Load(doc.p, saved, false)) << saved;  // what is saved loads again
  }
}

TEST(XmlDom, SaveWritesTheDeclaredEncoding) {
  Apartment com;
  Ref<IXMLDOMDocument2> doc;
  NewDocument(doc);
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"<r>\xc3\xa9</r>", "<r>\xc3\xa9</r>\r\n"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xe9\">\xe9</r>",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r a=\"&#xE9;\">&#xE9;</r>\r\n"},
      {std::string("\xff\xfe<\0r\0/\0>\0", 10), "<r/>\r\n"},
      {Utf16le(u"\xfeff<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\u4e2d</r>"),
       Utf16le(u"\xfeff<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<r>\u4e2d</r>\r\n")},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Load(doc.p, c.in, false));
    EXPECT_EQ(c.out, Save(doc.p));
  }
  // An encoding that cannot carry the markup as ASCII fails the save instead of garbling it.
  ASSERT_TRUE(Load(doc.p, "<?xml version=\"1.0\" encoding=\"UTF-7\"?><r a=\"1\"/>", false));
  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
  VARIANT target;
  VariantInit(&target);
  target.vt = VT_UNKNOWN;
  target.punkVal = stream;
  EXPECT_EQ(E_FAIL, doc->save(target));
  stream->Release();
}

TEST(XmlDom, EntityExpansionStaysBounded) {
  Apartment com;
  Ref<IXMLDOMDocument2> doc;
  NewDocument(doc);
  std::string bomb = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
  std::string previous = "a";
  for (char name = 'b'; name <= 'k'; ++name) {
    bomb += std::string("<!ENTITY ") + name + " \"";
    for (int i = 0; i < 10; ++i) bomb += "&" + previous + ";";
    bomb += "\">";
    previous = std::string(1, name);
  }
  bomb += "]><r>&k;</r>";
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Load(doc.p, bomb, false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// One large entity referenced many times is as costly as nesting: the expansion is bounded by a
// small multiple of the document, wherever the references stand; an ordinary use still loads.
TEST(XmlDom, RepeatedEntityReferencesStayBounded) {
  Apartment com;
  Ref<IXMLDOMDocument2> doc;
  NewDocument(doc);
  const std::string entity = "<!DOCTYPE r [<!ENTITY big \"" + std::string(100 * 1024, 'x') + "\">"
                             "<!ENTITY small \"abc\">]>";
  std::string inText, inAttributes, inCdataEntity, ordinary;
  for (int i = 0; i < 1000; ++i) inText += "&big;";
  for (int i = 0; i < 1000; ++i) inAttributes += "<e a=\"&big;\"/>";
  for (int i = 0; i < 200; ++i) ordinary += "<e a=\"&small;\">&small;</e>";
  struct Case {
    const char* what;
    std::string xml;
    bool loads;
  } cases[] = {
      {"in character data", entity + "<r>" + inText + "</r>", false},
      {"in attribute values", entity + "<r>" + inAttributes + "</r>", false},
      {"an ordinary use", entity + "<r>" + ordinary + "&big;&big;</r>", true},
      // Eight copies stay within 1 MiB and four times the document: each is counted once.
      {"within the bound", entity + "<r><e a=\"&big;\"/>&big;&big;&big;&big;&big;&big;&big;</r>", true},
  };
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.loads, Load(doc.p, c.xml, false)) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.what;
    if (c.loads) continue;
    Ref<IXMLDOMParseError> error;
    ASSERT_EQ(S_OK, doc->get_parseError(&error.p));
    BSTR reason = nullptr;
    error->get_reason(&reason);
    EXPECT_NE(Narrow(reason).find("entity references expand past"), std::string::npos) << Narrow(reason);
    SysFreeString(reason);
  }
}

TEST_F(Canaries, ExternalEntitiesAreNeverRead) {
  std::string entityToFifo = "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + Url("fifo") + "\">]><r>&e;</r>";
  EXPECT_FALSE(LoadOpensFifo(entityToFifo, false));
  EXPECT_FALSE(LoadOpensFifo(entityToFifo, true));
  std::string dtdThenEntity = "<!DOCTYPE r SYSTEM \"ok.dtd\" [<!ENTITY e SYSTEM \"" + Url("fifo") + "\">]><r>&e;</r>";
  EXPECT_FALSE(LoadOpensFifo(dtdThenEntity, true));

  Apartment com;
  Ref<IXMLDOMDocument2> doc;
  NewDocument(doc);
  std::string folder = (base_ / "dtd").string();
  struct Case {
    std::string xml;
    bool validate;
    bool loads;
  } cases[] = {
      {"<!DOCTYPE r SYSTEM \"ok.dtd\"><r/>", true, true},                               // the permitted DTD
      {"<!DOCTYPE r SYSTEM \"" + Url("canary.txt") + "\"><r/>", true, false},            // a DTD outside the folder
      {"<!DOCTYPE r SYSTEM \"../canary.txt\"><r/>", true, false},
      {"<!DOCTYPE r SYSTEM \"link.dtd\"><r/>", true, false},                           // a link out of it
      {"<!DOCTYPE r SYSTEM \"" + Url("canary.txt") + "\"><r/>", false, true},           // not validating: not read
      {"<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + Url("canary.txt") +
           "\" parse=\"text\"/></r>", false, true},                                       // no inclusion
      {"<!DOCTYPE r SYSTEM \"pe.dtd\"><r/>", true, true},                                // its parameter entity is ignored
      {"<!DOCTYPE r [<!ENTITY e SYSTEM \"inside.txt\">]><r>&e;</r>", false, true},       // kept as a reference
      {"<!DOCTYPE r SYSTEM \"ok.dtd\" [<!ENTITY e SYSTEM \"inside.txt\">]><r>&e;</r>", true, true},
      {"<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + Url("canary.txt") + "\"> %p;]><r/>", false, true},
      {"<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + Url("canary.txt") + "\"> %p;]><r/>", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.loads, Load(doc.p, c.xml, c.validate, folder)) << c.xml;
    EXPECT_FALSE(CanaryTouched()) << c.xml;
  }
  std::ifstream(base_ / "canary.txt").get();
  EXPECT_TRUE(CanaryTouched());  // the watch does see a read
  ASSERT_TRUE(Load(doc.p, "<!DOCTYPE r [<!ENTITY e SYSTEM \"inside.txt\">]><r>&e;</r>", false, folder));
  EXPECT_NE(std::string::npos, Save(doc.p).find("<r>&e;</r>"));
}

TEST_F(Canaries, RemoteDtdsAreNeverFetched) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, listen(listener, 4));
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x.dtd";

  Apartment com;
  Ref<IXMLDOMDocument2> doc;
  NewDocument(doc);
  for (bool validate : {false, true}) {
    Load(doc.p, "<!DOCTYPE r SYSTEM \"" + url + "\"><r/>", validate, (base_ / "dtd").string());
    Load(doc.p, "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + url + "\">]><r>&e;</r>", validate, (base_ / "dtd").string());
    Load(doc.p, "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><r/>", validate, (base_ / "dtd").string());
    Load(doc.p, "<!DOCTYPE r PUBLIC \"-//T//DTD R//EN\" \"" + url + "\"><r/>", validate, (base_ / "dtd").string());
  }
  EXPECT_LT(accept(listener, nullptr, nullptr), 0);  // no connection ever arrived
  EXPECT_EQ(EAGAIN, errno);
  close(listener);
}

// The XPS area: packages made with zip from the fixture folders (listed back with unzip -l) read
// into their job structure, crafted archives refused (names outside the package, oversized parts,
// damaged archives and markup), one filter run over a package and the result written and read back.
#include <zip.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "OutsideTool.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"
#include "tlmwin/xpspipeline.h"

namespace fs = std::filesystem;
using namespace tlm::platform::xps;

namespace {

const fs::path kFixtures = fs::path(TLM_XPS_FIXTURES);

std::u16string Wide(std::string const& text) { return tlm::platform::Utf8ToUtf16(text); }
std::string Narrow(std::u16string const& text) { return tlm::platform::Utf16ToUtf8(text); }

// The fixture folder zipped (as a printing application writes a package) into `out`.
void ZipFolder(fs::path const& folder, fs::path const& out) {
  ASSERT_TRUE(tlm::testing::RunTool({"sh", "-c", "cd \"$1\" && exec zip -qrX \"$2\" .", "sh", folder.string(),
                                     out.string()}));
}

// An archive of exactly these entries, names as given.
void Archive(fs::path const& out, std::vector<std::pair<std::string, std::string>> const& entries) {
  int error = 0;
  zip_t* archive = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (auto const& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
  }
  ASSERT_EQ(zip_close(archive), 0);
}

std::string Rels(std::string const& type, std::string const& target) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"R\" Type=\"http://schemas.microsoft.com/xps/2005/06/" +
         type + "\" Target=\"" + target + "\"/></Relationships>";
}

// The entries of a minimal package of one document and one page.
std::vector<std::pair<std::string, std::string>> Minimal() {
  return {{"_rels/.rels", Rels("fixedrepresentation", "/Job.fdseq")},
          {"Job.fdseq", "<FixedDocumentSequence><DocumentReference Source=\"D/Doc.fdoc\"/></FixedDocumentSequence>"},
          {"D/Doc.fdoc", "<FixedDocument><PageContent Source=\"P/1.fpage\"/></FixedDocument>"},
          {"D/P/1.fpage", "<FixedPage/>"}};
}

struct XpsTest : testing::Test {
  tlm::testing::TempRoot root;
  fs::path folder = root.Path() / "with space";
  void SetUp() override { fs::create_directories(folder); }
};

TEST_F(XpsTest, APackageZippedFromItsFolderReadsAsItsJob) {
  const fs::path package = folder / "two documents.xps";
  ZipFolder(kFixtures / "twodocs", package);
  auto listing = tlm::testing::RunTool({"unzip", "-l", package.string()});
  ASSERT_TRUE(listing);
  EXPECT_NE(listing->find("Documents/1/Pages/_rels/2.fpage.rels"), std::string::npos);

  XpsPackage read;
  ASSERT_EQ(ReadXpsPackage(Wide(package.string()), read), 0u);
  EXPECT_EQ(read.sequence, u"/FixedDocumentSequence.fdseq");
  EXPECT_EQ(read.sequenceTicket, u"/Metadata/Job_PT.xml");
  ASSERT_EQ(read.documents.size(), 2u);
  EXPECT_EQ(read.documents[0].ticket, u"/Documents/1/Metadata/Document_PT.xml");
  ASSERT_EQ(read.documents[0].pages.size(), 2u);
  EXPECT_EQ(read.documents[0].pages[0].ticket, u"");
  EXPECT_EQ(read.documents[0].pages[1].part, u"/Documents/1/Pages/2.fpage");
  EXPECT_EQ(read.documents[0].pages[1].ticket, u"/Documents/1/Metadata/Page2_PT.xml");
  EXPECT_EQ(read.documents[1].ticket, u"");
  EXPECT_EQ(read.documents[1].pages.size(), 1u);
  EXPECT_EQ(read.parts.size(), 14u);
}

TEST_F(XpsTest, ArchivesThatLeaveThePackageOrItsBoundsAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    DWORD error;
  };
  auto with = [](std::pair<std::string, std::string> extra) {
    auto entries = Minimal();
    entries.push_back(std::move(extra));
    return entries;
  };
  auto replaced = [](std::string const& name, std::string const& bytes) {
    auto entries = Minimal();
    for (auto& entry : entries)
      if (entry.first == name) entry.second = bytes;
    return entries;
  };
  const Case cases[] = {
      {"minimal", Minimal(), 0},
      {"a name that climbs out", with({"../outside.xml", "x"}), ERROR_BAD_PATHNAME},
      {"a name inside that climbs", with({"D/../../outside.xml", "x"}), ERROR_BAD_PATHNAME},
      {"an absolute name", with({"/etc/passwd", "x"}), ERROR_BAD_PATHNAME},
      {"a backslash", with({"D\\evil.xml", "x"}), ERROR_BAD_PATHNAME},
      {"a control character", with({"D/a\x01.xml", "x"}), ERROR_BAD_PATHNAME},
      {"an empty segment", with({"D//x.xml", "x"}), ERROR_BAD_PATHNAME},
      {"a name too long", with({std::string(1100, 'a'), "x"}), ERROR_BAD_PATHNAME},
      {"the same part twice", with({"d/p/1.FPAGE", "<FixedPage/>"}), ERROR_INVALID_DATA},
      {"a reference out of the package",
       replaced("D/Doc.fdoc", "<FixedDocument><PageContent Source=\"../../../x.fpage\"/></FixedDocument>"),
       ERROR_BAD_PATHNAME},
      {"a reference to no part",
       replaced("D/Doc.fdoc", "<FixedDocument><PageContent Source=\"P/2.fpage\"/></FixedDocument>"),
       ERROR_BAD_PATHNAME},
      {"a ticket that is no part", with({"D/P/_rels/1.fpage.rels", Rels("printticket", "/nowhere.xml")}),
       ERROR_BAD_PATHNAME},
      {"markup that does not parse", replaced("Job.fdseq", "<FixedDocumentSequence><Docu"), ERROR_INVALID_DATA},
      {"an entity that reaches out",
       replaced("Job.fdseq", "<!DOCTYPE s [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><FixedDocumentSequence>"
                             "<DocumentReference Source=\"&e;\"/></FixedDocumentSequence>"),
       ERROR_INVALID_DATA},
      {"no start part", replaced("_rels/.rels", "<Relationships/>"), ERROR_INVALID_DATA},
      {"a part beyond the bound", with({"big.bin", std::string(kMaxPartBytes + 1, '\0')}), ERROR_FILE_TOO_LARGE},
  };
  int n = 0;
  for (Case const& c : cases) {
    const fs::path package = folder / ("case" + std::to_string(n++) + ".xps");
    Archive(package, c.entries);
    XpsPackage read;
    read.sequence = u"left over";
    EXPECT_EQ(ReadXpsPackage(Wide(package.string()), read), c.error) << c.what;
    if (c.error) {
      EXPECT_TRUE(read.parts.empty() && read.sequence.empty()) << c.what;
    }
  }
}

// A package's markup declares no document type: its parts are read without entities, so a
// reference to one is refused however it is built, while character references still read.
TEST_F(XpsTest, MarkupIsReadWithoutEntities) {
  std::string nested = "<!DOCTYPE s [<!ENTITY a0 \"" + std::string(64, 'a') + "\">";
  for (int level = 1; level <= 8; ++level) {
    nested += "<!ENTITY a" + std::to_string(level) + " \"";
    for (int i = 0; i < 8; ++i) nested += "&a" + std::to_string(level - 1) + ";";
    nested += "\">";
  }
  std::string references;
  for (int i = 0; i < 64; ++i) references += "&a8;";
  auto sequence = [](std::string const& prologue, std::string const& source) {
    auto entries = Minimal();
    entries[1].second = prologue + "<FixedDocumentSequence><DocumentReference Source=\"" + source +
                        "\"/></FixedDocumentSequence>";
    return entries;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    DWORD error;
  } cases[] = {
      {"a character reference", sequence("", "D/&#68;oc.fdoc"), 0},
      {"an internal entity naming the document", sequence("<!DOCTYPE s [<!ENTITY d \"D/Doc.fdoc\">]>", "&d;"),
       ERROR_INVALID_DATA},
      {"entities that multiply in an attribute", sequence(nested + "]>", references), ERROR_INVALID_DATA},
      {"a document type alone", sequence("<!DOCTYPE s>", "D/Doc.fdoc"), ERROR_INVALID_DATA},
  };
  for (Case const& c : cases) {
    const fs::path package = folder / "entities.xps";
    Archive(package, c.entries);
    XpsPackage read;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadXpsPackage(Wide(package.string()), read), c.error) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
    if (!c.error) {
      EXPECT_EQ(read.documents.size(), 1u) << c.what;
    }
  }
}

// A part may be named many times; each naming is one more document or page of the job, so a
// small package can name millions: the references are bounded, and a few repeats still read.
TEST_F(XpsTest, ReferencesThatMultiplyAreBounded) {
  auto repeated = [](int documents, int pages) {
    std::string sequence = "<FixedDocumentSequence>", document = "<FixedDocument>";
    for (int i = 0; i < documents; ++i) sequence += "<DocumentReference Source=\"D/Doc.fdoc\"/>";
    for (int i = 0; i < pages; ++i) document += "<PageContent Source=\"P/1.fpage\"/>";
    auto entries = Minimal();
    entries[1].second = sequence + "</FixedDocumentSequence>";
    entries[2].second = document + "</FixedDocument>";
    return entries;
  };
  struct Case {
    const char* what;
    int documents, pages;
    DWORD error;
  } cases[] = {
      {"a few repeats", 3, 4, 0},
      {"pages that multiply", 2000, 2000, ERROR_FILE_TOO_LARGE},
      {"too many documents", static_cast<int>(kMaxDocumentReferences) + 1, 1, ERROR_FILE_TOO_LARGE},
      {"too many pages in one document", 1, static_cast<int>(kMaxPageReferences) + 1, ERROR_FILE_TOO_LARGE},
  };
  for (Case const& c : cases) {
    const fs::path package = folder / "repeated.xps";
    Archive(package, repeated(c.documents, c.pages));
    XpsPackage read;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadXpsPackage(Wide(package.string()), read), c.error) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    if (c.error) continue;
    ASSERT_EQ(read.documents.size(), static_cast<std::size_t>(c.documents));
    for (auto const& document : read.documents) EXPECT_EQ(document.pages.size(), static_cast<std::size_t>(c.pages));
  }
}

TEST_F(XpsTest, FilesThatAreNoPackage) {
  const fs::path good = folder / "good.xps";
  Archive(good, Minimal());
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    const char* what;
    std::string content;
    DWORD error;
  };
  const Case cases[] = {
      {"empty", "", ERROR_INVALID_DATA},
      {"one byte", "P", ERROR_INVALID_DATA},
      {"text", "this is not an archive", ERROR_INVALID_DATA},
      {"truncated", bytes.substr(0, bytes.size() / 2), ERROR_INVALID_DATA},
      {"its directory cut", bytes.substr(0, bytes.size() - 10), ERROR_INVALID_DATA},
  };
  for (Case const& c : cases) {
    const fs::path file = folder / "damaged.xps";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    XpsPackage read;
    EXPECT_EQ(ReadXpsPackage(Wide(file.string()), read), c.error) << c.what;
  }
  XpsPackage read;
  EXPECT_EQ(ReadXpsPackage(Wide((folder / "missing.xps").string()), read), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_NE(ReadXpsPackage(Wide(folder.string()), read), 0u);
}

// A filter that passes every part on and gives the first page a ticket of its own.
class PassOn final : public IPrintPipelineFilter {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                                             IPrintPipelineManagerControl*) override {
    VARIANT name;
    VariantInit(&name);
    if (FAILED(bag->GetProperty(u"PrinterName", &name)) || name.vt != VT_BSTR) return E_FAIL;
    printer = name.bstrVal;
    VariantClear(&name);
    void* reader = nullptr;
    void* writer = nullptr;
    communicator->RequestReader(&reader);
    communicator->RequestWriter(&writer);
    reader_ = static_cast<IXpsDocumentProvider*>(reader);
    writer_ = static_cast<IXpsDocumentConsumer*>(writer);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ShutdownOperation() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE StartOperation() override {
    for (;;) {
      IUnknown* part = nullptr;
      if (FAILED(reader_->GetXpsPart(&part)) || !part) break;
      IFixedPage* page = nullptr;
      IFixedDocument* document = nullptr;
      if (SUCCEEDED(part->QueryInterface(IID_IFixedPage, reinterpret_cast<void**>(&page)))) {
        BSTR uri = nullptr;
        page->GetUri(&uri);
        kinds += "P";
        IPartPrintTicket* ticket = nullptr;
        if (SUCCEEDED(page->GetPrintTicket(&ticket))) {
          kinds += "t";
          ticket->Release();
        }
        SysFreeString(uri);
        writer_->SendFixedPage(page);
        page->Release();
      } else if (SUCCEEDED(part->QueryInterface(IID_IFixedDocument, reinterpret_cast<void**>(&document)))) {
        kinds += "D";
        writer_->SendFixedDocument(document);
        document->Release();
      } else {
        kinds += "?";
        writer_->SendXpsUnknown(part);
      }
      part->Release();
    }
    writer_->CloseSender();
    reader_->Release();
    writer_->Release();
    return S_OK;
  }
  std::u16string printer;
  std::string kinds;

 private:
  IXpsDocumentProvider* reader_ = nullptr;
  IXpsDocumentConsumer* writer_ = nullptr;
};

TEST_F(XpsTest, OneFilterRunsOverThePackageAndItsOutputReadsBack) {
  const fs::path package = folder / "in.xps";
  ZipFolder(kFixtures / "twodocs", package);
  XpsPackage input, output;
  ASSERT_EQ(ReadXpsPackage(Wide(package.string()), input), 0u);
  PassOn filter;
  XpsPipelineProperties properties;
  properties.printerName = u"Pipeline Printer";
  EXPECT_EQ(RunXpsFilter(&filter, input, properties, output), S_OK);
  EXPECT_EQ(filter.printer, u"Pipeline Printer");
  EXPECT_EQ(filter.kinds, "??DPPtDP");  // the XPS document, the sequence, then documents and pages in order

  std::string bytes;
  ASSERT_EQ(WriteXpsPackage(output, bytes), 0u);
  const fs::path written = folder / "out.xps";
  std::ofstream(written, std::ios::binary) << bytes;
  auto listing = tlm::testing::RunTool({"unzip", "-l", written.string()});
  ASSERT_TRUE(listing);
  EXPECT_NE(listing->find("Documents/2/Pages/1.fpage"), std::string::npos);
  XpsPackage again;
  ASSERT_EQ(ReadXpsPackage(Wide(written.string()), again), 0u);
  EXPECT_EQ(again.documents.size(), 2u);
  EXPECT_EQ(again.parts.size(), input.parts.size());
}

}  // namespace

namespace {

// A filter that hands the writer to the test, then passes every part on.
class WithWriter final : public IPrintPipelineFilter {
 public:
  explicit WithWriter(std::function<void(IXpsDocumentConsumer*, IUnknown*)> onPart) : onPart_(std::move(onPart)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag*,
                                             IPrintPipelineManagerControl*) override {
    communicator->RequestReader(reinterpret_cast<void**>(&reader_));
    communicator->RequestWriter(reinterpret_cast<void**>(&writer_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ShutdownOperation() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE StartOperation() override {
    for (IUnknown* part = nullptr; SUCCEEDED(reader_->GetXpsPart(&part)) && part; part->Release()) {
      onPart_(writer_, part);
      IFixedPage* page = nullptr;
      IFixedDocument* document = nullptr;
      IFixedDocumentSequence* sequence = nullptr;
      if (SUCCEEDED(part->QueryInterface(IID_IFixedPage, reinterpret_cast<void**>(&page)))) {
        writer_->SendFixedPage(page);
        page->Release();
      } else if (SUCCEEDED(part->QueryInterface(IID_IFixedDocument, reinterpret_cast<void**>(&document)))) {
        writer_->SendFixedDocument(document);
        document->Release();
      } else if (SUCCEEDED(part->QueryInterface(IID_IFixedDocumentSequence, reinterpret_cast<void**>(&sequence)))) {
        writer_->SendFixedDocumentSequence(sequence);
        sequence->Release();
      }
    }
    writer_->CloseSender();
    reader_->Release();
    writer_->Release();
    return S_OK;
  }

 private:
  std::function<void(IXpsDocumentConsumer*, IUnknown*)> onPart_;
  IXpsDocumentProvider* reader_ = nullptr;
  IXpsDocumentConsumer* writer_ = nullptr;
};

}  // namespace

TEST_F(XpsTest, ANewPartStaysInsideThePackageAndOffItsOwnParts) {
  const fs::path package = folder / "in.xps";
  ZipFolder(kFixtures / "twodocs", package);
  XpsPackage input, output;
  ASSERT_EQ(ReadXpsPackage(Wide(package.string()), input), 0u);
  struct Case {
    const char16_t* name;
    HRESULT answer;
  } const cases[] = {
      {u"/Metadata/New_PT.xml", S_OK},
      {u"Metadata/New_PT.xml", E_INVALIDARG},  // not absolute
      {u"/Metadata/../../x.xml", E_INVALIDARG},
      {u"/Metadata//x.xml", E_INVALIDARG},
      {u"/Metadata/./x.xml", E_INVALIDARG},
      {u"/Metadata\\x.xml", E_INVALIDARG},
      {u"/Metadata/x\n.xml", E_INVALIDARG},
      {u"/_rels/.rels", E_INVALIDARG},  // the package's own relationships
      {u"/Documents/1/Pages/_rels/1.fpage.rels", E_INVALIDARG},
      {u"/[Content_Types].xml", E_INVALIDARG},
      {u"/[content_types].XML", E_INVALIDARG},
  };
  bool made = false;
  WithWriter filter([&](IXpsDocumentConsumer* writer, IUnknown* part) {
    IFixedPage* page = nullptr;
    if (made || FAILED(part->QueryInterface(IID_IFixedPage, reinterpret_cast<void**>(&page)))) return;
    made = true;
    for (auto const& c : cases) {
      IUnknown* object = nullptr;
      IPrintWriteStream* stream = nullptr;
      EXPECT_EQ(writer->GetNewEmptyPart(c.name, IID_IPartPrintTicket, reinterpret_cast<void**>(&object), &stream),
                c.answer)
          << Narrow(c.name);
      if (FAILED(c.answer)) {
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(stream, nullptr);
        continue;
      }
      const char text[] = "<psf:PrintTicket xmlns:psf=\"x\"/>";
      ULONG written = 0;
      EXPECT_EQ(stream->WriteBytes(text, sizeof text - 1, &written), S_OK);
      stream->Close();
      EXPECT_EQ(stream->WriteBytes(text, 1, &written), E_FAIL);  // closed
      page->SetPrintTicket(static_cast<IPartPrintTicket*>(object));
      stream->Release();
      object->Release();
    }
    page->Release();
  });
  ASSERT_EQ(RunXpsFilter(&filter, input, {}, output), S_OK);
  // The new ticket is the page's, named by its relationships and declared in the content types
  // (the fixture's types declare ".xml" already).
  ASSERT_NE(output.Find(u"/Metadata/New_PT.xml"), nullptr);
  EXPECT_EQ(output.documents[0].pages[0].ticket, u"/Metadata/New_PT.xml");
  XpsPart const* rels = output.Find(u"/Documents/1/Pages/_rels/1.fpage.rels");
  ASSERT_NE(rels, nullptr);
  EXPECT_NE(rels->bytes.find("Target=\"/Metadata/New_PT.xml\""), std::string::npos) << rels->bytes;
  EXPECT_EQ(output.Find(u"/[Content_Types].xml")->bytes, input.Find(u"/[Content_Types].xml")->bytes);
}

TEST_F(XpsTest, APartMadeUnderAnotherSpellingOfANameReplacesThatPart) {
  const fs::path package = folder / "in.xps";
  ZipFolder(kFixtures / "twodocs", package);
  XpsPackage input, output;
  ASSERT_EQ(ReadXpsPackage(Wide(package.string()), input), 0u);
  const std::string text = "<psf:PrintTicket xmlns:psf=\"x\" version=\"1\"/>";
  bool made = false;
  WithWriter filter([&](IXpsDocumentConsumer* writer, IUnknown* part) {
    IFixedPage* page = nullptr;
    if (made || FAILED(part->QueryInterface(IID_IFixedPage, reinterpret_cast<void**>(&page)))) return;
    made = true;
    IUnknown* object = nullptr;
    IPrintWriteStream* stream = nullptr;
    ASSERT_EQ(writer->GetNewEmptyPart(u"/METADATA/JOB_PT.XML", IID_IPartPrintTicket, reinterpret_cast<void**>(&object),
                                      &stream),
              S_OK);
    ULONG written = 0;
    stream->WriteBytes(text.data(), static_cast<ULONG>(text.size()), &written);
    stream->Close();
    page->SetPrintTicket(static_cast<IPartPrintTicket*>(object));
    stream->Release();
    object->Release();
    page->Release();
  });
  ASSERT_EQ(RunXpsFilter(&filter, input, {}, output), S_OK);
  EXPECT_EQ(output.parts.size(), input.parts.size() + 1);  // the page's new relationships part only
  ASSERT_NE(output.Find(u"/Metadata/Job_PT.xml"), nullptr);
  EXPECT_EQ(output.Find(u"/Metadata/Job_PT.xml")->bytes, text);
  // Written and read again: no two names differ only in case, and the page's ticket is the new text.
  std::string bytes;
  ASSERT_EQ(WriteXpsPackage(output, bytes), 0u);
  const fs::path written = folder / "out.xps";
  std::ofstream(written, std::ios::binary) << bytes;
  XpsPackage again;
  ASSERT_EQ(ReadXpsPackage(Wide(written.string()), again), 0u);
  EXPECT_EQ(again.documents[0].pages[0].ticket, u"/Metadata/Job_PT.xml");
}

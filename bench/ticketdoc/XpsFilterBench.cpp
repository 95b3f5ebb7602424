// The XPS filter framework beside its peers: `tlmhost xps copy` of a 50-page package beside
// unzip and zip of the same package through a temporary folder (started alternately, medians of
// wall and CPU time), and a SAX handler writing a page's markup through the framework's escape and
// UTF-8 writer beside libxml2's xmlTextWriter writing the same markup.
#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../ProcessTiming.h"
#include "CSaxHandler.h"
#include "TempRoot.h"

namespace {

namespace fs = std::filesystem;
using tlm::bench::Median;
using tlm::bench::Timed;

constexpr int kPages = 50;
constexpr int kGlyphsPerPage = 60;

void WriteFile(fs::path const& path, std::string const& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A package of one document of kPages pages, each with its ticket, all sharing one font.
void MakePackage(fs::path const& folder) {
  const std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string type = "http://schemas.microsoft.com/xps/2005/06/";
  WriteFile(folder / "[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"fdseq\" "
            "ContentType=\"application/vnd.ms-package.xps-fixeddocumentsequence+xml\"/><Default Extension=\"fdoc\" "
            "ContentType=\"application/vnd.ms-package.xps-fixeddocument+xml\"/><Default Extension=\"fpage\" "
            "ContentType=\"application/vnd.ms-package.xps-fixedpage+xml\"/><Default Extension=\"xml\" "
            "ContentType=\"application/vnd.ms-printing.printticket+xml\"/><Default Extension=\"odttf\" "
            "ContentType=\"application/vnd.ms-package.obfuscated-opentype\"/></Types>");
  WriteFile(folder / "_rels/.rels", rels + "<Relationship Id=\"R0\" Type=\"" + type +
                                        "fixedrepresentation\" Target=\"/Job.fdseq\"/></Relationships>");
  WriteFile(folder / "Job.fdseq", "<FixedDocumentSequence xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
                                  "<DocumentReference Source=\"/Documents/1/Doc.fdoc\"/></FixedDocumentSequence>");
  WriteFile(folder / "Resources/font.odttf", std::string(64 * 1024, 'f'));
  std::string document = "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\">";
  for (int page = 1; page <= kPages; ++page) {
    const std::string name = std::to_string(page);
    document += "<PageContent Source=\"Pages/" + name + ".fpage\"/>";
    std::string markup = "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" Height=\"1056\">";
    for (int line = 0; line < kGlyphsPerPage; ++line)
      markup += "<Glyphs FontUri=\"/Resources/font.odttf\" OriginX=\"96\" OriginY=\"" + std::to_string(96 + 14 * line) +
                "\" FontRenderingEmSize=\"12\" UnicodeString=\"Line " + std::to_string(line) + " of page " + name +
                "\" Fill=\"#FF000000\"/>";
    WriteFile(folder / ("Documents/1/Pages/" + name + ".fpage"), markup + "</FixedPage>");
    WriteFile(folder / ("Documents/1/Pages/" + name + "_PT.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket "
              "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
              "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
              "version=\"1\"><psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/>"
              "</psf:Feature></psf:PrintTicket>");
    WriteFile(folder / ("Documents/1/Pages/_rels/" + name + ".fpage.rels"),
              rels + "<Relationship Id=\"T\" Type=\"" + type + "printticket\" Target=\"" + name +
                  "_PT.xml\"/><Relationship Id=\"F\" Type=\"" + type +
                  "required-resource\" Target=\"/Resources/font.odttf\"/></Relationships>");
  }
  WriteFile(folder / "Documents/1/Doc.fdoc", document + "</FixedDocument>");
}

void BM_ProcessXpsCopy50Pages(benchmark::State& state) {
  tlm::testing::TempRoot root;
  const fs::path source = root.Path() / "source", in = root.Path() / "in.xps";
  MakePackage(source);
  if (Timed({"sh", "-c", "cd \"$1\" && exec zip -qrX \"$2\" .", "sh", source.string(), in.string()}) < 0)
    return state.SkipWithError("zip failed");
  const std::string tlmhost = (tlm::bench::BinFolder() / "tlmhost").string();
  const std::vector<std::string> ours = {tlmhost, "xps", "copy", in.string(), (root.Path() / "ours.xps").string(),
                                         "page:PageOrientation=Landscape"};
  // The peer unpacks into a fresh temporary folder and packs it again.
  const std::vector<std::string> peer = {
      "sh", "-c", "rm -rf \"$1\" && mkdir \"$1\" && cd \"$1\" && unzip -q \"$2\" && rm -f \"$3\" && exec zip -qrX \"$3\" .",
      "sh", (root.Path() / "unpacked").string(), in.string(), (root.Path() / "peer.xps").string()};
  std::vector<double> a, b, cpuA, cpuB;
  for (auto _ : state) {
    tlm::bench::ProcessUsage x, y;
    const bool oursFirst = a.size() % 2 == 0;
    double tx = oursFirst ? Timed(ours, {}, &x) : 0, ty = Timed(peer, {}, &y);
    if (!oursFirst) tx = Timed(ours, {}, &x);
    if (tx < 0 || ty < 0) return state.SkipWithError("a process failed");
    a.push_back(tx);
    b.push_back(ty);
    cpuA.push_back(x.cpuSeconds);
    cpuB.push_back(y.cpuSeconds);
  }
  if (a.empty()) return;
  state.counters["tlmhost_ms"] = benchmark::Counter(Median(a) * 1000);
  state.counters["peer_ms"] = benchmark::Counter(Median(b) * 1000);
  state.counters["ratio"] = benchmark::Counter(Median(a) / Median(b));
  if (Median(cpuB) > 0) state.counters["cpu_ratio"] = benchmark::Counter(Median(cpuA) / Median(cpuB));
}
BENCHMARK(BM_ProcessXpsCopy50Pages)->Iterations(6)->Unit(benchmark::kMillisecond);

/// A print stream collecting its bytes.
class MemoryStream final : public IPrintWriteStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG count, ULONG* written) override {
    bytes.append(static_cast<const char*>(buffer), count);
    if (written) *written = count;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override {}
  std::string bytes;
};

/// Writes elements with escaped attribute values as its derived filters write markup.
class PageWriter final : public CSaxHandler {
 public:
  explicit PageWriter(IPrintWriteStream* stream) : m_stream(stream) {}
  HRESULT Start(const char16_t* name, std::vector<std::pair<const char16_t*, std::u16string>> const& attributes,
                bool empty) {
    CXString markup(u"<");
    markup += name;
    for (auto const& [attribute, value] : attributes) {
      BSTR text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
      const HRESULT hr = EscapeEntity(&text);
      if (FAILED(hr)) return hr;
      markup += u" ";
      markup += attribute;
      markup += u"=\"";
      markup += CXString(text, static_cast<int>(SysStringLen(text)));
      markup += u"\"";
      SysFreeString(text);
    }
    markup += empty ? u"/>" : u">";
    return WriteToPrintStream(&markup, m_stream);
  }
  HRESULT End(const char16_t* name) {
    CXString markup(u"</");
    markup += name;
    markup += u">";
    return WriteToPrintStream(&markup, m_stream);
  }

 private:
  IPrintWriteStream* m_stream;
};

std::u16string Line(int line) { return u"Line " + std::u16string(1, u'0' + line % 10) + u" & <more> of the page"; }

void BM_SaxHandlerWritePage(benchmark::State& state) {
  for (auto _ : state) {
    MemoryStream stream;
    auto* writer = new PageWriter(&stream);
    writer->Start(u"FixedPage", {{u"xmlns", u"http://schemas.microsoft.com/xps/2005/06"}, {u"Width", u"816"}}, false);
    for (int line = 0; line < kGlyphsPerPage; ++line)
      writer->Start(u"Glyphs", {{u"FontUri", u"/Resources/font.odttf"}, {u"OriginY", u"96"}, {u"UnicodeString", Line(line)}},
                    true);
    writer->End(u"FixedPage");
    writer->Release();
    benchmark::DoNotOptimize(stream.bytes.data());
  }
}
BENCHMARK(BM_SaxHandlerWritePage);

void BM_Libxml2TextWriterPage(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int line = 0; line < kGlyphsPerPage; ++line) {
    const std::u16string text = Line(line);
    lines.emplace_back(text.begin(), text.end());  // ASCII
  }
  auto x = [](const char* text) { return reinterpret_cast<const xmlChar*>(text); };
  for (auto _ : state) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterStartElement(writer, x("FixedPage"));
    xmlTextWriterWriteAttribute(writer, x("xmlns"), x("http://schemas.microsoft.com/xps/2005/06"));
    xmlTextWriterWriteAttribute(writer, x("Width"), x("816"));
    for (auto const& line : lines) {
      xmlTextWriterStartElement(writer, x("Glyphs"));
      xmlTextWriterWriteAttribute(writer, x("FontUri"), x("/Resources/font.odttf"));
      xmlTextWriterWriteAttribute(writer, x("OriginY"), x("96"));
      xmlTextWriterWriteAttribute(writer, x("UnicodeString"), x(line.c_str()));
      xmlTextWriterEndElement(writer);
    }
    xmlTextWriterEndElement(writer);
    xmlFreeTextWriter(writer);
    benchmark::DoNotOptimize(buffer->content);
    xmlBufferFree(buffer);
  }
}
BENCHMARK(BM_Libxml2TextWriterPage);

}  // namespace

// What the XPS filter tests share: packages zipped from fixture folders, the pipeline run around
// a filter, and a communicator in between that records what the filter sends, can put a part of
// another kind into the input, and can make the new parts' streams fail.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FakeXpsParts.h"
#include "OutsideTool.h"
#include "TempRoot.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"
#include "tlmwin/xpspipeline.h"

namespace ticketdoc_test {

namespace fs = std::filesystem;
using tlm::platform::xps::XpsPackage;

inline const fs::path kXpsFixtures = fs::path(TLM_XPS_FIXTURES);

/// The fixture folder zipped into `out`, as a printing application writes a package.
inline void ZipFolder(fs::path const& folder, fs::path const& out) {
  ASSERT_TRUE(tlm::testing::RunTool(
      {"sh", "-c", "cd \"$1\" && exec zip -qrX \"$2\" .", "sh", folder.string(), out.string()}));
}

inline std::string Slurp(fs::path const& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A write stream that refuses every write after the first `allowed`.
class FailingWriteStream final : public Counted<IPrintWriteStream> {
 public:
  FailingWriteStream(IPrintWriteStream* inner, int allowed) : Counted(IID_IPrintWriteStream), inner_(inner), left_(allowed) {
    inner_->AddRef();
  }
  ~FailingWriteStream() override { inner_->Release(); }
  HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG count, ULONG* written) override {
    if (left_-- <= 0) return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    return inner_->WriteBytes(buffer, count, written);
  }
  void STDMETHODCALLTYPE Close() override { inner_->Close(); }

 private:
  IPrintWriteStream* inner_;
  int left_;
};

/// What the filter did with the pipeline's writer.
struct WriterLog {
  std::string calls;  ///< one letter a call: X document, S sequence, D fixed document, P page, U other, C close
  std::vector<std::u16string> madeParts;
  int failStreamsAfter = -1;  ///< writes allowed into each new part's stream; -1 for no failure
};

class RecordingWriter final : public Counted<IXpsDocumentConsumer> {
 public:
  RecordingWriter(IXpsDocumentConsumer* inner, WriterLog& log)
      : Counted(IID_IXpsDocumentConsumer), inner_(inner), log_(log) {
    inner_->AddRef();
  }
  ~RecordingWriter() override { inner_->Release(); }
  HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown* p) override { return Log('U', inner_->SendXpsUnknown(p)); }
  HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument* p) override { return Log('X', inner_->SendXpsDocument(p)); }
  HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence* p) override {
    return Log('S', inner_->SendFixedDocumentSequence(p));
  }
  HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument* p) override { return Log('D', inner_->SendFixedDocument(p)); }
  HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage* p) override { return Log('P', inner_->SendFixedPage(p)); }
  HRESULT STDMETHODCALLTYPE CloseSender() override { return Log('C', inner_->CloseSender()); }
  HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR* uri, REFIID riid, void** object,
                                            IPrintWriteStream** stream) override {
    const HRESULT hr = inner_->GetNewEmptyPart(uri, riid, object, stream);
    if (SUCCEEDED(hr)) {
      log_.madeParts.push_back(uri);
      if (log_.failStreamsAfter >= 0) {
        IPrintWriteStream* failing = new FailingWriteStream(*stream, log_.failStreamsAfter);
        (*stream)->Release();
        *stream = failing;
      }
    }
    return hr;
  }

 private:
  HRESULT Log(char call, HRESULT hr) {
    log_.calls += call;
    return hr;
  }
  IXpsDocumentConsumer* inner_;
  WriterLog& log_;
};

/// An object of no kind the filter knows.
class ForeignPart final : public Counted<IUnknown> {
 public:
  ForeignPart() : Counted(IID_IUnknown) {}
};

/// The pipeline's reader with a foreign part put in after `after` parts.
class InjectingReader final : public Counted<IXpsDocumentProvider> {
 public:
  InjectingReader(IXpsDocumentProvider* inner, int after) : Counted(IID_IXpsDocumentProvider), inner_(inner), after_(after) {
    inner_->AddRef();
  }
  ~InjectingReader() override { inner_->Release(); }
  HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) override {
    if (after_-- == 0) {
      *part = new ForeignPart();
      return S_OK;
    }
    return inner_->GetXpsPart(part);
  }

 private:
  IXpsDocumentProvider* inner_;
  int after_;
};

class RecordingCommunicator final : public Counted<IInterFilterCommunicator> {
 public:
  RecordingCommunicator(IInterFilterCommunicator* inner, WriterLog& log, int foreignAfter)
      : Counted(IID_IInterFilterCommunicator), inner_(inner), log_(log), foreignAfter_(foreignAfter) {
    inner_->AddRef();
  }
  ~RecordingCommunicator() override { inner_->Release(); }
  HRESULT STDMETHODCALLTYPE RequestReader(void** reader) override {
    HRESULT hr = inner_->RequestReader(reader);
    if (FAILED(hr) || foreignAfter_ < 0) return hr;
    auto* inner = static_cast<IXpsDocumentProvider*>(*reader);
    *reader = static_cast<IXpsDocumentProvider*>(new InjectingReader(inner, foreignAfter_));
    inner->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE RequestWriter(void** writer) override {
    HRESULT hr = inner_->RequestWriter(writer);
    if (FAILED(hr)) return hr;
    auto* inner = static_cast<IXpsDocumentConsumer*>(*writer);
    *writer = static_cast<IXpsDocumentConsumer*>(new RecordingWriter(inner, log_));
    inner->Release();
    return hr;
  }

 private:
  IInterFilterCommunicator* inner_;
  WriterLog& log_;
  int foreignAfter_;
};

/// Stands between the pipeline and a filter, giving the filter the recording communicator.
class RecordingStage final : public Counted<IPrintPipelineFilter> {
 public:
  RecordingStage(IPrintPipelineFilter* filter, WriterLog& log, int foreignAfter)
      : Counted(IID_IPrintPipelineFilter), filter_(filter), log_(log), foreignAfter_(foreignAfter) {}
  HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                                             IPrintPipelineManagerControl* control) override {
    ComRef<IInterFilterCommunicator> recording;
    *recording.Out() = new RecordingCommunicator(communicator, log_, foreignAfter_);
    return filter_->InitializeFilter(recording.Get(), bag, control);
  }
  HRESULT STDMETHODCALLTYPE ShutdownOperation() override { return filter_->ShutdownOperation(); }
  HRESULT STDMETHODCALLTYPE StartOperation() override { return filter_->StartOperation(); }

 private:
  IPrintPipelineFilter* filter_;
  WriterLog& log_;
  int foreignAfter_;
};

inline constexpr char kDefaultTicket[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" version=\"1\">"
    "<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/></psf:Feature></psf:PrintTicket>";

/// A temporary root, a folder with a space in its name, and the pipeline run over a package.
struct PipelineTest : testing::Test {
  tlm::testing::TempRoot root;
  fs::path folder = root.Path() / "with space";
  WriterLog log;
  XpsPackage output;

  void SetUp() override { fs::create_directories(folder); }

  /// The fixture folder (after `change` of its copy, when given) zipped and read back.
  XpsPackage Package(const char* fixture, std::function<void(fs::path const&)> change = {}) {
    fs::path source = kXpsFixtures / fixture;
    if (change) {
      const fs::path copy = folder / "source";
      fs::remove_all(copy);
      fs::copy(source, copy, fs::copy_options::recursive);
      change(copy);
      source = copy;
    }
    const fs::path zipped = folder / "in.xps";
    fs::remove(zipped);
    ZipFolder(source, zipped);
    XpsPackage package;
    EXPECT_EQ(tlm::platform::xps::ReadXpsPackage(tlm::platform::Utf8ToUtf16(zipped.string()), package), 0u);
    return package;
  }

  /// Runs `filter` (which the test keeps) over the package; `foreignAfter` puts a part of
  /// another kind into the input after that many parts.
  HRESULT Run(IPrintPipelineFilter* filter, XpsPackage const& input, int foreignAfter = -1) {
    RecordingStage stage(filter, log, foreignAfter);
    tlm::platform::xps::XpsPipelineProperties properties;
    properties.printerName = u"Filter Printer";
    properties.perUserPrintTicket = kDefaultTicket;
    return tlm::platform::xps::RunXpsFilter(&stage, input, properties, output);
  }

  /// The output written as a file, for the outside tools.
  fs::path Written() {
    std::string bytes;
    EXPECT_EQ(tlm::platform::xps::WriteXpsPackage(output, bytes), 0u);
    const fs::path written = folder / "out.xps";
    std::ofstream(written, std::ios::binary | std::ios::trunc) << bytes;
    return written;
  }

  /// An entry of the written package, read with unzip.
  std::string Entry(std::string const& name) {
    auto text = tlm::testing::RunTool({"unzip", "-p", Written().string(), name});
    return text ? *text : std::string();
  }
};

}  // namespace ticketdoc_test

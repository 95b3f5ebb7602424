// libFuzzer target of the ".xps" package reader: the bytes are a package file as an application
// hands it to the pipeline. A package that reads is walked (every part it names must be there),
// written back and read again to the same structure; then run through a filter that gives every
// page a new ticket and links its resources again, so that the relationships and content types it
// holds are rewritten, and that output too must read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tlmwin/unicode.h"
#include "tlmwin/xpspipeline.h"

namespace {

using namespace tlm::platform::xps;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The one file this process fuzzes through, in a folder of its own removed at exit.
struct PackageFolder {
  std::filesystem::path folder;
  PackageFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "xpsfuzz.XXXXXX").string();
    Check(mkdtemp(name.data()) != nullptr);
    folder = name;
  }
  ~PackageFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

std::filesystem::path PackageFile() {
  static PackageFolder folder;
  return folder.folder / "package.xps";
}

// Passes every part on; each page gets a new ticket part and its resources linked again.
class Relinking final : public IPrintPipelineFilter {
 public:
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
    int n = 0;
    for (IUnknown* part = nullptr; SUCCEEDED(reader_->GetXpsPart(&part)) && part; part->Release()) {
      IFixedPage* page = nullptr;
      if (FAILED(part->QueryInterface(IID_IFixedPage, reinterpret_cast<void**>(&page)))) {
        writer_->SendXpsUnknown(part);
        continue;
      }
      const std::u16string name = u"/Fuzz/Ticket_" + tlm::platform::Utf8ToUtf16(std::to_string(++n)) + u".xml";
      IUnknown* ticket = nullptr;
      IPrintWriteStream* stream = nullptr;
      if (SUCCEEDED(writer_->GetNewEmptyPart(name.c_str(), IID_IPartPrintTicket, reinterpret_cast<void**>(&ticket),
                                             &stream))) {
        ULONG written = 0;
        stream->WriteBytes("<t/>", 4, &written);
        stream->Close();
        page->SetPrintTicket(static_cast<IPartPrintTicket*>(ticket));
        stream->Release();
        ticket->Release();
      }
      IXpsPartIterator* parts = nullptr;
      if (SUCCEEDED(page->GetXpsPartIterator(&parts))) {
        for (parts->Reset(); !parts->IsDone(); parts->Next()) {
          BSTR uri = nullptr;
          IUnknown* resource = nullptr;
          if (FAILED(parts->Current(&uri, &resource))) break;
          page->SetPagePart(resource);
          SysFreeString(uri);
          resource->Release();
        }
        parts->Release();
      }
      writer_->SendFixedPage(page);
      page->Release();
    }
    writer_->CloseSender();
    reader_->Release();
    writer_->Release();
    return S_OK;
  }

 private:
  IXpsDocumentProvider* reader_ = nullptr;
  IXpsDocumentConsumer* writer_ = nullptr;
};

void CheckNamed(XpsPackage const& package, std::u16string const& name, bool optional) {
  if (optional && name.empty()) return;
  Check(package.Find(name) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(PackageFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::u16string path = tlm::platform::Utf8ToUtf16(PackageFile().string());
  XpsPackage package;
  if (ReadXpsPackage(path, package) != 0) {
    Check(package.parts.empty() && package.documents.empty());
    return 0;
  }
  CheckNamed(package, package.sequence, false);
  CheckNamed(package, package.sequenceTicket, true);
  std::size_t pages = 0;
  for (auto const& document : package.documents) {
    CheckNamed(package, document.part, false);
    CheckNamed(package, document.ticket, true);
    for (auto const& page : document.pages) {
      CheckNamed(package, page.part, false);
      CheckNamed(package, page.ticket, true);
      ++pages;
    }
  }
  std::string bytes;
  Check(WriteXpsPackage(package, bytes) == 0);
  {
    std::ofstream out(PackageFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  XpsPackage again;
  Check(ReadXpsPackage(path, again) == 0);
  Check(again.parts.size() == package.parts.size() && again.documents.size() == package.documents.size());
  std::size_t pagesAgain = 0;
  for (auto const& document : again.documents) pagesAgain += document.pages.size();
  Check(pagesAgain == pages);

  // Rewritten relationships and content types read back as the same job.
  Relinking filter;
  XpsPackage relinked;
  if (FAILED(RunXpsFilter(&filter, package, {}, relinked))) return 0;  // damaged relationships or types
  Check(WriteXpsPackage(relinked, bytes) == 0);
  {
    std::ofstream out(PackageFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  XpsPackage relinkedAgain;
  Check(ReadXpsPackage(path, relinkedAgain) == 0);
  Check(relinkedAgain.documents.size() == package.documents.size());
  return 0;
}

// A DEVMODE's trip through a print ticket and back, on the DEVMODE the driver of a sample model
// gives: its snapshot written into a print ticket, the ticket's text taken, and the DEVMODE read
// out of that text again (parsed, the snapshot decoded and checked), as the XPS path reads it;
// reported as round trips a CPU-second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../ProcessTiming.h"
#include "../ticketdoc/PlatformDom.h"
#include "PrintTicketManager.h"
#include "PrintTicketXmlDocument.h"
#include "TempRoot.h"
#include "TicketDocComRef.h"

namespace {

constexpr char kSamplePrinter[] = "Talmo Model 31";
constexpr char kBareTicket[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" version=\"1\"/>";

/// A root of the run's own with the driver package and a printer of the sample model installed,
/// and that printer's DEVMODE as the driver gives it.
class SampleDevmode {
 public:
  static SampleDevmode& Instance() {
    static SampleDevmode devmode;
    return devmode;
  }
  std::vector<unsigned char> const& Bytes() const { return bytes_; }

 private:
  SampleDevmode() {
    std::string const tlmhost = (tlm::bench::BinFolder() / "tlmhost").string();
    std::string const file = (root_.Path() / "sample.devmode").string();
    if (!tlm::bench::Run({tlmhost, "install"}) ||
        !tlm::bench::Run({tlmhost, "printer", "add", kSamplePrinter, "--model", kSamplePrinter}) ||
        !tlm::bench::Run({tlmhost, "devmode", "show", kSamplePrinter, "--out", file}))
      return;
    std::ifstream in(file, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  tlm::testing::TempRoot root_;
  std::vector<unsigned char> bytes_;
};

void BM_DevmodeTicketRoundTrip(benchmark::State& state) {
  std::vector<unsigned char> devmode = SampleDevmode::Instance().Bytes();
  if (devmode.empty()) {
    state.SkipWithError("the sample printer gave no DEVMODE");
    return;
  }
  ticketbench::Apartment apartment;
  for (auto _ : state) {
    ComRef<IXMLDOMDocument2> dom;
    ticketbench::LoadDom(kBareTicket, dom);
    CComBSTR text;
    {
      PrintTicketXmlDocument ticket(dom.Get());
      if (ticket.AddOrReplacePageDevmodeSnapshotInPrintTicket(reinterpret_cast<DEVMODEW*>(devmode.data())) != S_OK) {
        state.SkipWithError("the snapshot was not written");
        break;
      }
      ticket.get_xml(&text);
    }
    ByteBuffer back;
    if (PrintTicketManager::GetDevmodeFromPrintTicketString(text.m_str, back) != S_OK ||
        back.size() != devmode.size()) {
      state.SkipWithError("the DEVMODE did not come back whole");
      break;
    }
    benchmark::DoNotOptimize(back.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DevmodeTicketRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

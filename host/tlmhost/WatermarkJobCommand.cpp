// tlmhost watermark job: the start of a document on a device context of the printer as the
// document events play it, the watermark feature's job-start work, and what the context's
// rendering side received.
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "DevmodeBytes.h"
#include "JobDataEscapes.h"
#include "PrinterDevmode.h"
#include "PrinterModel.h"
#include "SpoolerClient.h"
#include "WatermarkJobStart.h"
#include "WatermarkMacro.h"
#include "WatermarkVerticalFeature.h"
#include "tlmwin/errors.h"
#include "tlmwin/gdi.h"
#include "tlmwin/ui.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "watermark job PRINTER [--devmode FILE]";
// The start-of-document handling's job item that marks a job for the watermark feature.
constexpr std::int32_t kMarkerItem = 12;
constexpr std::uint64_t kPostScript = 0x200, kHpgl2 = 0x80;
// The flag the rendering side's rotation answer and the job's rotation decide between them.
constexpr DWORD kRotationFlag = 0x40000;

using DcHandle = std::unique_ptr<std::remove_pointer_t<HDC>, BOOL (*)(HDC)>;

}  // namespace

int RunWatermarkJob(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("watermark job", err, [&]() -> int {
    Options const options(args, 0, {"--devmode"}, kUsage);
    if (options.positional.size() != 1 || options.positional[0].empty()) throw SpoolerUsage{kUsage};
    if (options.Has("--devmode") && options.Value("--devmode").empty())
      throw SpoolerUsage{kUsage, "--devmode needs a file"};
    std::string const& name = options.positional[0];
    // The printer's strings: the watermark file's predefined watermarks take their texts from them.
    PrinterModel model = OpenPrinterStrings(name);
    HANDLE const printer = model.printer->Get();
    std::vector<BYTE> devmode;
    if (options.Has("--devmode")) {
      devmode = ReadDevmodeFile(options.Value("--devmode"));
    } else if (std::unique_ptr<PrinterDevmode> const current = PrinterDevmode::Current(printer, name)) {
      devmode = current->Bytes();
    }
    if (devmode.size() < sizeof(DEVMODEW)) throw SpoolerFailure{"no DEVMODE of '" + name + "' to print with", 0};
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());

    // The job's device context as the application opens it, its marker item written first as the
    // start-of-document handling writes it when the plug-in has a watermark feature.
    DcHandle const dc(CreateDCW(nullptr, U16(name).c_str(), nullptr, dm), DeleteDC);
    if (!dc) throw SpoolerFailure{"no device context could be made for '" + name + "'", 0};
    DWORD const marker = WatermarkJobStart::kMarker;
    if (!EscapeSetJobData(dc.get(), kMarkerItem, reinterpret_cast<BYTE const*>(&marker), sizeof marker))
      throw SpoolerFailure{"the job's marker item could not be written", 0};
    WatermarkVerticalFeature feature;
    feature.Initialize(printer, true, 0);
    HRESULT const result = feature.CreateWatermark(printer, dc.get(), dm, nullptr);
    int const number = feature.GetCurrentWatermarkNumber();
    if (FAILED(result))
      throw SpoolerFailure{"the macro of the job's watermark " + std::to_string(number) + " could not be sent", 0};
    std::vector<std::vector<BYTE>> const sent = tlm::platform::RecordedMacros(dc.get());
    if (sent.empty()) {
      out << "no watermark for this job\n";
      return 0;
    }
    std::uint64_t const pdl = feature.GetPdlFlags();
    out << "watermark " << number << " for "
        << ((pdl & kPostScript) ? "PostScript" : (pdl & kHpgl2) ? "HP-GL/2" : "PCL XL") << "\n";
    out << "rendering side: answer to 0xF4357633\t"
        << ExtEscape(dc.get(), WatermarkJobStart::kRenderingQuery, 0, nullptr, 0, nullptr) << "\n";
    for (std::vector<BYTE> const& bytes : sent) {
      auto const* macro = reinterpret_cast<PDLMACRO const*>(bytes.data());
      if (bytes.size() < sizeof(PDLMACRO) || macro->cbSize > bytes.size()) {
        out << "rendering side: macro\t" << bytes.size() << " bytes without a macro header\n";
        continue;
      }
      out << "rendering side: macro\t" << macro->cbSize << " bytes, flags 0x" << std::hex << macro->dwFlags << std::dec
          << "\n";
      out << "invocation\t" << macro->invocationOffset << "\t" << macro->invocationLength << "\n";
      out << "removal\t" << macro->removalOffset << "\t" << macro->removalLength << "\n";
      out << "definition\t" << macro->definitionOffset << "\t" << macro->definitionLength << "\n";
      out << "flag 0x40000\t" << ((macro->dwFlags & kRotationFlag) ? "set" : "clear") << "\n";
    }
    return 0;
  });
}

}  // namespace tlm::host

// The start of a job's identification line: when the job's DEVMODE asks for it, the line of the
// job's user, submission time and document, measured on a device context of the printer with the
// job's DEVMODE, goes into the client job data (42 the text, 43 the measurement block).
#include <memory>
#include <type_traits>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "ClientJobDataVerticalFeature.h"
#include "IdentificationText.h"
#include "PrintDriver.h"
#include "PrintJob.h"
#include "Printer.h"
#include "TalmoException.h"
#include "TalmoUI.h"
#include "XDevmode.h"
#include "tlmwin/gdi.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"

namespace {

constexpr LONG kIdentificationFeature = 931;
constexpr LONG kResolutionFeature = 8;
constexpr int kTextItem = 42;

using DcHandle = std::unique_ptr<std::remove_pointer_t<HDC>, BOOL (*)(HDC)>;

}  // namespace

void TalmoUI::WriteIdentificationText(HANDLE printer, HDC dc, DWORD jobId, ByteBuffer& devmode) {
  if (devmode.size() < sizeof(DEVMODEW) || jobId == 0) return;
  try {
    auto* public_ = reinterpret_cast<DEVMODEW*>(devmode.data());
    XDevmode part(public_);
    if (!part.IsAttached() || part.IsAttributeBytesListEmpty()) return;
    AttributeBytesIndexedList const& list = part.GetAttributeBytesIndexedListRef();
    bool specified = false;
    if (!IdentificationText::Wanted(list.GetOptionValue(AttributeBytesFeatureId(kIdentificationFeature), &specified)))
      return;
    LONG const resolution = list.GetOptionValue(AttributeBytesFeatureId(kResolutionFeature), &specified);

    PrintJob job(printer, jobId, 1);
    auto const* info = reinterpret_cast<JOB_INFO_1W const*>(job.GetJobInfoPtr());
    if (!info) return;
    SYSTEMTIME local{};
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &info->Submitted, &local)) local = info->Submitted;
    CXString const text = IdentificationText::Text(info->pUserName ? CXString(info->pUserName) : CXString(), local,
                                                   info->pDocument ? CXString(info->pDocument) : CXString());

    std::uint64_t const pdl = PrintDriver().GetDriverCapability(printer, PrintDriver::kPdlGroup);
    CXString name;
    if (!Printer(printer).GetPrinterName(printer, name)) return;
    DcHandle const measuring(CreateDCW(nullptr, name, nullptr, public_), DeleteDC);
    std::vector<DWORD> block;
    if (!measuring || !IdentificationText::Measure(measuring.get(), text, (pdl & PrintDriver::kPdlPostScript) != 0,
                                                   (pdl & PrintDriver::kPdlPclXl) != 0, resolution, block))
      return;
    ClientJobDataVerticalFeature client(printer, dc, jobId);
    client.SetStringParameter(kTextItem, text);
    client.SetByteBufferParameter(
        ByteBuffer(reinterpret_cast<BYTE const*>(block.data()), static_cast<DWORD>(block.size() * sizeof(DWORD))));
    client.CommitAdditions();
  } catch (TalmoException const&) {
    // A printer or job that cannot be read leaves the job without its identification line.
  }
}

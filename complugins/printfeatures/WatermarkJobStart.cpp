// WatermarkJobStart: the job-data gates, the flag word and the macro escape of a watermark job.
#include "WatermarkJobStart.h"

#include <memory>

#include "JobDataEscapes.h"
#include "WatermarkMacroGenerator.h"
#include "tlmwin/errors.h"
#include "tlmwin/gdi.h"

namespace {

// Settles at print time whether a job takes a watermark, packs its settings into one flag word and
// sends the resulting macro through the device context. BuildFlags only computes from its
// arguments, while SendMacro asks the rendering side about rotation, adds one layout bit of its
// own and makes the macro. SendMacro does not call JobWantsWatermark, so that check is up to the
// caller. Nothing is remembered between calls.
constexpr std::int32_t kSkipItem = 11;
constexpr std::int32_t kMarkerItem = 12;
constexpr std::uint64_t kPdlPclXl = 0x40;
constexpr std::uint64_t kPdlHpgl2 = 0x80;
constexpr std::uint64_t kPdlPostScript = 0x200;

constexpr int kForeground = 7171;
constexpr int kBlended = 7172;
constexpr int kFirstPageOnlyOn = 7480;
constexpr int kMsRaster = 5230;
constexpr int kOneUp = 7240;
constexpr int kSixteenUp = 7245;
constexpr int kUnspecified = 5001;
constexpr int kMsLandscape = 5011;
constexpr int kMsRotatedLandscape = 5012;
constexpr int kRotate180 = 5602;
constexpr int kFamilyPendra = 8430;
constexpr int kFamilyCavrel = 8431;

}  // namespace

bool WatermarkJobStart::JobWantsWatermark(HDC dc) {
  DWORD marker = 0;
  if (!dc || !EscapeGetJobData(dc, kMarkerItem, marker) || marker != kMarker) return false;
  DWORD skip = 0;
  // An unreadable skip item counts as 0, so only a skip value that is present and nonzero turns
  // the watermark off.
  return !EscapeGetJobData(dc, kSkipItem, skip) || skip == 0;
}

// With the struct's default settings and no rotation by the renderer, blended gives 0x2 and
// ms-landscape 0x1000, so the word is 0x1002; a PostScript job adds 0x4 and makes it 0x1006.
DWORD WatermarkJobStart::BuildFlags(WatermarkJobSettings const& job, bool renderingRotates) {
  DWORD flags = 0;
  if (job.drawMode == kBlended)
    flags |= 0x2;
  else if (job.drawMode != kForeground)
    flags |= 0x10;
  if (job.firstPageMode == kFirstPageOnlyOn) flags |= 0x20;
  // PostScript is tested first, so a job with both language bits gets 0x4 and never 0x8.
  bool const postScript = (job.pdlFlags & kPdlPostScript) != 0;
  if (postScript)
    flags |= 0x4;
  else if ((job.pdlFlags & kPdlHpgl2) && job.graphicsMode == kMsRaster)
    flags |= 0x8;
  if (job.layoutActive) {
    flags |= 0x80;
    if (job.rightHandFold) flags |= 0x10000;
  }
  if (job.pageLayout != kOneUp && job.pageLayout != kUnspecified) flags |= 0x40;
  flags |= job.orientation == kMsLandscape ? 0x1000 : job.orientation == kMsRotatedLandscape ? 0x2000 : 0x800;
  if (job.rawDataType) flags |= 0x100;
  if (job.controllerFamily == kFamilyPendra) flags |= 0x8000;
  if (job.controllerFamily == kFamilyCavrel) flags |= 0x200000;
  // This reads bits 0x4 and 0x40 back from the word, so it has to stay below the steps that set
  // them.
  if ((flags & 0x4) && (flags & 0x40) &&
      (job.applicationName.CompareNoCase(u"IEXPLORE.EXE") == 0 || job.applicationName.CompareNoCase(u"IEUSER.EXE") == 0))
    flags |= 0x20000;
  if ((job.pageRotation == kRotate180) != renderingRotates) flags |= 0x40000;
  if (job.privateListPresent && job.marginsStandard) flags |= 0x80000;
  return flags;
}

HRESULT WatermarkJobStart::SendMacro(HDC dc, HANDLE printer, DEVMODEW const* devmode, CXString const& printerName,
                                     CXString const& watermarkFile, WatermarkJobSettings const& job,
                                     PclHalftoneJob const& halftone, ProductData* product) {
  if (!dc || !devmode) return E_FAIL;
  if (!(job.pdlFlags & (kPdlPostScript | kPdlHpgl2 | kPdlPclXl)) || job.watermarkNumber <= 0) return S_FALSE;
  bool const rotates = ExtEscape(dc, kRenderingQuery, 0, nullptr, 0, nullptr) != 0;
  DWORD flags = BuildFlags(job, rotates);
  if (job.pageLayout == kSixteenUp) flags |= 0x100000;
  PclHalftoneChoice matrix;
  if ((job.pdlFlags & kPdlHpgl2) && (halftone.monochrome || job.fax))
    matrix = PclHalftone::SelectHalftoneForJob(printer, halftone);
  // The matrix travels with its own sizes: a 12 x 8 or 24 x 24 matrix read as 16 x 16 dithers wrong.
  PDLMACRO* made = Gen5xGenerateWmPDL(dc, devmode, printerName, watermarkFile, job.watermarkNumber, 100, flags,
                                      static_cast<DWORD>(job.pdlFlags & 0xFFFFFFFFu), matrix.bytes, product,
                                      job.privateListPresent ? TRUE : FALSE, matrix.sizeX, matrix.sizeY);
  // The cleanup function is the deleter, so the macro is released on every return below; a null
  // macro is never passed to it.
  std::unique_ptr<PDLMACRO, PDLMACRO* (*)(PDLMACRO*)> macro(made, Gen5xGenerateWmPDLCleanup);
  if (!macro) return E_FAIL;
  char answer = 0;
  // The one-byte answer is not looked at. Only the return value counts, and 0 (escape not
  // supported) fails just as a negative error does.
  int const sent = ExtEscape(dc, kMacroEscape, static_cast<int>(macro->cbSize),
                             reinterpret_cast<LPCSTR>(macro.get()), 1, &answer);
  return sent > 0 ? S_OK : E_FAIL;
}

// LanFaxVerticalFeature's cover sheet: a one-page job of its own on the printer, printed into a
// temporary file (hand-made PostScript, or drawn through the device context for PCL and PCL XL),
// its page body cut out and wrapped with the fax watermark into the cover-sheet stream.
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "CExtEscape.h"
#include "LanFaxCoverSheetPage.h"
#include "LanFaxVerticalFeature.h"
#include "PclHalftone.h"
#include "TalmoException.h"
#include "TextResourceLoader.h"
#include "User.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "WatermarkMacroGenerator.h"
#include "WatermarkStore.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/windows.h"

namespace {

// The first three are bits tested against m_pdlType; the groups below them are plain values
// compared for equality.
constexpr std::uint64_t kPostScript = 0x200, kPcl = 0x80, kPclXl = 0x40;
constexpr LONG kBitmapWatermark = 7201, kTextWatermark = 7202;
constexpr LONG kBackground = 7170, kBlended = 7172;
constexpr LONG kSenderHidden = 8371, kRecipientsHidden = 8361, kRecipientsCustom = 8362;
constexpr LONG kRasterGraphics = 5230;  // ms-raster, a value of graphics mode (feature 31)
constexpr int kFamilyPendra = 8430;
constexpr std::int32_t kSkipItem = 11;  // per-job data: 2 makes the cover-sheet job's own start skip its work
constexpr int kMacroEscape = static_cast<int>(0xF4357504u);
constexpr int kCustomPaper = 256;
// Texts of the product string resources.
constexpr ULONGLONG kRecipientHeading = 10283, kSenderHeading = 10284, kFaxLabel = 10285, kNotesHeading = 10286,
                    kEmailLabel = 10094;

// Papers the cover sheet's size may name (their paper numbers), in tenths of a millimetre;
// another size is custom.
struct KnownPaper {
  short number;
  int width, length;
};
constexpr KnownPaper kPapers[] = {{1, 2159, 2794} /* Letter */, {5, 2159, 3556} /* Legal */, {9, 2100, 2970} /* A4 */,
                                  {8, 2970, 4200} /* A3 */,     {11, 1480, 2100} /* A5 */,   {7, 1842, 2667} /* Executive */,
                                  {3, 2794, 4318} /* Tabloid */, {13, 1820, 2570} /* B5 (JIS) */};

// The paper number of a size (matching in whole millimetres), or 0 for a custom size.
short PaperNumberOf(int width, int length) {
  // Both sides are cut to whole millimetres, so 2150 to 2159 all count as the 215 of Letter, while
  // 2160 gives 216 and falls through. Width and length are not swapped: 2794 by 2159 matches no
  // row and is treated as custom.
  for (auto const& paper : kPapers)
    if (width / 10 == paper.width / 10 && length / 10 == paper.length / 10) return paper.number;
  return 0;
}

// A printer handle closed with the object.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(CXString const& name) {
    // An empty name or a failed open leaves the handle null, so the caller has to test Get()
    // before using it.
    if (!name.IsEmpty()) OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(name)), &m_handle, nullptr);
  }
  ~OpenedPrinter() {
    if (m_handle) ClosePrinter(m_handle);
  }
  OpenedPrinter(OpenedPrinter const&) = delete;
  OpenedPrinter& operator=(OpenedPrinter const&) = delete;
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle = nullptr;
};

// The cover-sheet job's device context, deleted with the object (an open document aborted).
class CoverSheetDc {
 public:
  CoverSheetDc(CXString const& driver, CXString const& printer, DEVMODEW const* devmode) {
    m_dc = CreateDCW(driver, printer, nullptr, devmode);
    // When the driver's name does not give a device context, the printer's name alone is tried
    // with the same DEVMODE. Both can fail, so Get() may be null.
    if (!m_dc) m_dc = CreateDCW(nullptr, printer, nullptr, devmode);
  }
  ~CoverSheetDc() {
    if (!m_dc) return;
    // A document still open here means CreateCoverSheet left early or threw; it is aborted before
    // the device context goes away, so no half-made job is finished.
    if (m_inDocument) AbortDoc(m_dc);
    DeleteDC(m_dc);
  }
  CoverSheetDc(CoverSheetDc const&) = delete;
  CoverSheetDc& operator=(CoverSheetDc const&) = delete;
  HDC Get() const { return m_dc; }
  // To be set to true once StartDocW has succeeded and back to false after EndDoc; the destructor
  // relies on it alone to decide whether to abort.
  void SetInDocument(bool inDocument) { m_inDocument = inDocument; }

 private:
  HDC m_dc = nullptr;
  bool m_inDocument = false;
};

// A temporary file deleted with the object.
class TemporaryFile {
 public:
  TemporaryFile() : m_path(User::GetTempFileNameW()) {}
  ~TemporaryFile() {
    // The path is empty when no temporary name could be had; then there is nothing to delete.
    if (!m_path.IsEmpty()) DeleteFileW(m_path);
  }
  TemporaryFile(TemporaryFile const&) = delete;
  TemporaryFile& operator=(TemporaryFile const&) = delete;
  CXString const& Path() const { return m_path; }

 private:
  CXString m_path;
};

// "label: value", or nothing for an empty value.
CXString Labelled(ULONGLONG label, CXString const& value) {
  // Without this test an absent number or address would print as a label with nothing after it.
  // PageOf drops the empty result.
  if (value.IsEmpty()) return CXString();
  CXString text;
  text.Format(u"%s: %s", static_cast<LPCWSTR>(TextResourceLoader::LoadStringW(label)), static_cast<LPCWSTR>(value));
  return text;
}

}  // namespace

// Prepares a portrait DEVMODE, opens a separate device context on the printer, prints one page
// into a temporary file and hands that file to AssembleCoverSheetStream. The caller's dc is only
// tested for null; the sheet is drawn on its own context. E_NOTIMPL means that there is no cover
// sheet to make or an argument is missing, E_FAIL that making it did not work.
HRESULT LanFaxVerticalFeature::CreateCoverSheet(HDC dc, DEVMODEW const* devmode, MsFeatureManager*,
                                                WorkflowBase* printFeatures) {
  // Cleared before any test, so that an early return cannot leave the stream of a previous job
  // behind.
  m_coverSheetStream.clear();
  if (!dc || !devmode || !m_pFaxOptions || !m_pFaxOptions->CoverSheetOn()) return E_NOTIMPL;
  try {
    if (!m_pCoverSheet) return E_FAIL;
    int const width = m_pCoverSheet->Get(CoverSheetRecord::kMediaWidth);
    int const length = m_pCoverSheet->Get(CoverSheetRecord::kMediaLength);
    if (width <= 0 || length <= 0) return E_FAIL;

    int const watermark = m_pCoverSheet->Get(CoverSheetRecord::kWatermarkNumber);
    // Stays unspecified when the number is 0 or below, or when the ini file gives a type other
    // than bitmap or text.
    m_coverSheetWatermarkType = kUnspecifiedValue;
    if (watermark > 0) {
      XWMTYPE_ENUM const type = xWmGetType(GetFaxWatermarkIniPath(), watermark);
      if (type == XWMTYPE_BITMAP) m_coverSheetWatermarkType = kBitmapWatermark;
      else if (type == XWMTYPE_TEXT) m_coverSheetWatermarkType = kTextWatermark;
    }

    // The job's DEVMODE, public and private parts, portrait at full scale on the cover sheet's paper.
    std::size_t const size = std::size_t{devmode->dmSize} + devmode->dmDriverExtra;
    // The private part follows the public one directly, so both are copied in one piece. The
    // buffer is never smaller than DEVMODEW and starts zeroed, which keeps the field writes below
    // inside it even when dmSize is that of a shorter, older structure.
    std::vector<BYTE> copy(std::max(size, sizeof(DEVMODEW)), 0);
    std::memcpy(copy.data(), devmode, size);
    auto* sheet = reinterpret_cast<DEVMODEW*>(copy.data());
    sheet->dmOrientation = DMORIENT_PORTRAIT;
    sheet->dmScale = 100;
    sheet->dmFields |= DM_ORIENTATION | DM_SCALE;
    short const paper = PaperNumberOf(width, length);
    // All three paper flags are dropped first, so that the caller's paper cannot compete with the
    // sheet's. Then either the paper number or the pair of measures is flagged, not both.
    sheet->dmFields &= ~(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
    if (paper != 0) {
      sheet->dmPaperSize = paper;
      sheet->dmFields |= DM_PAPERSIZE;
    } else {
      sheet->dmPaperSize = kCustomPaper;
      sheet->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    }
    // The measures are filled in for known papers too, but without their flags. DEVMODE counts in
    // tenths of a millimetre, as the record does, so nothing is converted.
    sheet->dmPaperWidth = static_cast<short>(width);
    sheet->dmPaperLength = static_cast<short>(length);

    OpenedPrinter printer(m_printerName);
    if (!printer.Get()) return E_FAIL;
    CoverSheetDc sheetDc(m_driverName, m_printerName, sheet);
    if (!sheetDc.Get()) return E_FAIL;
    VirtualizedPDevJobDataMgr jobData(sheetDc.Get(), printer.Get());
    // Has to come before StartDocW, because it is the start of this inner job that the item is
    // meant to influence.
    jobData.SetJobDataInt(kSkipItem, 2);

    // Null is a normal result: the sheet is then made without a watermark. The block is needed
    // until AssembleCoverSheetStream has run, and is released through its own cleanup function,
    // not delete.
    std::unique_ptr<PDLMACRO, PDLMACRO* (*)(PDLMACRO*)> macro(CreateWatermark(sheetDc.Get(), sheet, printFeatures),
                                                             Gen5xGenerateWmPDLCleanup);
    LONG const drawMode = m_pCoverSheet->Get(CoverSheetRecord::kDrawMode);

    TemporaryFile output;
    if (output.Path().IsEmpty()) return E_FAIL;
    // Naming an output file sends the job's data there instead of to the printer's port.
    DOCINFOW info{sizeof(DOCINFOW), u"LanFax Cover Sheet", output.Path(), u"raw", 0};
    if (StartDocW(sheetDc.Get(), &info) <= 0) return E_FAIL;
    sheetDc.SetInDocument(true);
    if (StartPage(sheetDc.Get()) <= 0) return E_FAIL;
    // In PostScript the macro goes to the page writer, which sends its own setup. Otherwise it is
    // handed to the rendering side in one escape of cbSize bytes, before any text is drawn; the
    // answer to that escape is not looked at.
    if (m_pdlType & kPostScript) {
      WritePostScriptCoverSheet(sheetDc.Get(), sheet, macro.get());
    } else {
      if (macro) {
        char answer = 0;
        ExtEscape(sheetDc.Get(), kMacroEscape, static_cast<int>(macro->cbSize), reinterpret_cast<LPCSTR>(macro.get()),
                  1, &answer);
      }
      DrawCoverSheetGdi(sheetDc.Get(), sheet);
    }
    EndPage(sheetDc.Get());
    bool const ended = EndDoc(sheetDc.Get()) > 0;
    // Reset whether or not EndDoc succeeded, so the destructor does not abort a document that has
    // already been ended.
    sheetDc.SetInDocument(false);
    if (!ended) return E_FAIL;
    // Runs only after EndDoc, when the output file is complete. The file is deleted as this
    // function returns, so whatever is needed from it must be read during this call. A draw mode
    // of 0 is passed on as blended.
    return AssembleCoverSheetStream(macro.get(), output.Path(), drawMode ? drawMode : kBlended,
                                    m_coverSheetWatermarkType);
  } catch (...) {
    m_coverSheetStream.clear();
    return E_FAIL;
  }
}

// Builds the watermark block for the sheet's watermark number, or returns null when there is no
// number, no supported page language or an exception. The caller owns the block and frees it with
// Gen5xGenerateWmPDLCleanup. Exceptions are reported and end here, so a failing watermark does not
// by itself stop the cover sheet.
PDLMACRO* LanFaxVerticalFeature::CreateWatermark(HDC dc, DEVMODEW const* devmode, WorkflowBase* printFeatures) {
  try {
    if (!m_pCoverSheet) return nullptr;
    int const watermark = m_pCoverSheet->Get(CoverSheetRecord::kWatermarkNumber);
    if (watermark < 1 || !(m_pdlType & (kPostScript | kPcl | kPclXl))) return nullptr;
    LONG const drawMode = m_pCoverSheet->Get(CoverSheetRecord::kDrawMode);
    // The draw mode picks the base value and the tests below only add bits. A blended watermark in
    // PostScript on family 8430, for example, gives 0x4822 | 0x4 | 0x8000 = 0xC826.
    DWORD flags = drawMode == kBlended ? 0x4822 : drawMode == kBackground ? 0x4830 : 0x4820;
    if (m_pdlType & kPostScript) flags |= 0x4;
    if ((m_pdlType & kPcl) && m_graphicsMode == kRasterGraphics) flags |= 0x8;
    if (m_controllerFamily == kFamilyPendra) flags |= 0x8000;
    PclHalftoneChoice halftone;
    // A halftone is selected for PCL only, and only when printFeatures was passed; that pointer
    // has no other use here. In other cases the default-made choice goes into the call below.
    if ((m_pdlType & kPcl) && printFeatures) {
      PclHalftoneJob job;
      job.productUniqueId = m_productId;
      job.controllerFamily = m_controllerFamily;
      job.pdlFlags = m_pdlType;
      // Without a DEVMODE the job counts as monochrome.
      job.monochrome = !devmode || devmode->dmColor != DMCOLOR_COLOR;
      job.fax = true;
      halftone = PclHalftone::SelectHalftoneForJob(m_printer, job);
    }
    // Only the low 32 bits of the page-language flags fit the DWORD parameter. A halftone size of
    // 0 in either direction is replaced by 16.
    return Gen5xGenerateWmPDL(dc, devmode, m_printerName, GetFaxWatermarkIniPath(), watermark, 100, flags,
                              static_cast<DWORD>(m_pdlType & 0xFFFFFFFFu), halftone.bytes, m_product, FALSE,
                              halftone.sizeX ? halftone.sizeX : 16, halftone.sizeY ? halftone.sizeY : 16);
  } catch (std::exception const& failure) {
    // Reporting the failure may itself throw, and the inner handler keeps that from leaving the
    // function.
    try {
      TalmoException::DisplayExceptionMessage(false, false, &failure, CXString(u"" __FILE__), __LINE__,
                                              CXString(u"LanFaxVerticalFeature::CreateWatermark"), nullptr, nullptr,
                                              CXString(), CXString());
    } catch (...) {
    }
  } catch (...) {
    try {
      TalmoException::DisplayExceptionMessage(false, false, nullptr, CXString(u"" __FILE__), __LINE__,
                                              CXString(u"LanFaxVerticalFeature::CreateWatermark"), nullptr, nullptr,
                                              CXString(), CXString());
    } catch (...) {
    }
  }
  return nullptr;
}

namespace {

// The page of the job's records: its size at the DEVMODE's resolution and its texts.
LanFaxCoverSheetPage PageOf(HDC dc, DEVMODEW const* devmode, FaxOptionsRecord const* options,
                            CoverSheetRecord const& sheet, ImportedRecipientList const& recipients,
                            CXString const& note) {
  // dmPrintQuality holds a resolution only when positive; negative values are the DMRES_ quality
  // levels. The device is asked in that case, and 600 stands in if it gives nothing usable.
  int dpi = devmode && devmode->dmPrintQuality > 0 ? devmode->dmPrintQuality : GetDeviceCaps(dc, LOGPIXELSX);
  if (dpi <= 0) dpi = 600;
  LanFaxCoverSheetTexts texts;
  // With no options record both the sender and the recipients are shown.
  texts.showSender = !options || options->Get(FaxOptionsRecord::kSenderInfo) != kSenderHidden;
  texts.senderHeading = TextResourceLoader::LoadStringW(kSenderHeading);
  for (CXString const& line : {sheet.Get(CoverSheetRecord::kName), sheet.Get(CoverSheetRecord::kOrganization),
                               sheet.Get(CoverSheetRecord::kVoiceNumber),
                               Labelled(kFaxLabel, sheet.Get(CoverSheetRecord::kFaxNumber)),
                               Labelled(kEmailLabel, sheet.Get(CoverSheetRecord::kEmail))})
    if (!line.IsEmpty()) texts.senderLines.push_back(line);
  LONG const recipientInfo = options ? options->Get(FaxOptionsRecord::kRecipientInfo) : 0;
  texts.showRecipients = recipientInfo != kRecipientsHidden;
  texts.recipientHeading = TextResourceLoader::LoadStringW(kRecipientHeading);
  // The custom text replaces the whole list of recipients as a single entry, and an empty text
  // leaves just the heading.
  if (recipientInfo == kRecipientsCustom) {
    CXString const custom = sheet.Get(CoverSheetRecord::kText);
    if (!custom.IsEmpty()) texts.recipientLines.push_back(custom);
  } else {
    for (auto const& recipient : recipients.Records()) texts.recipientLines.push_back(recipient.Get(RecipientRecord::kName));
  }
  texts.notesHeading = TextResourceLoader::LoadStringW(kNotesHeading);
  texts.notes = note;
  // The cover sheet's size is in tenths of a millimetre.
  int const width = static_cast<int>(static_cast<long long>(sheet.Get(CoverSheetRecord::kMediaWidth)) * dpi / 254);
  int const length = static_cast<int>(static_cast<long long>(sheet.Get(CoverSheetRecord::kMediaLength)) * dpi / 254);
  return LanFaxCoverSheetPage(std::move(texts), dpi, width, length);
}

}  // namespace

// The text is measured and outlined on dc while the PostScript goes out through the escape object
// on the same context, so the page must already be started.
void LanFaxVerticalFeature::WritePostScriptCoverSheet(HDC dc, DEVMODEW const* devmode, PDLMACRO const* macro) {
  if (!m_pCoverSheet) return;
  CExtEscape escape(dc);
  PageOf(dc, devmode, m_pFaxOptions.get(), *m_pCoverSheet, m_importedRecipients, m_coverSheetNote)
      .WritePostScript(escape, dc, devmode, macro, m_pCoverSheet->Get(CoverSheetRecord::kDrawMode));
}

void LanFaxVerticalFeature::DrawCoverSheetGdi(HDC dc, DEVMODEW const* devmode) {
  if (!m_pCoverSheet) return;
  PageOf(dc, devmode, m_pFaxOptions.get(), *m_pCoverSheet, m_importedRecipients, m_coverSheetNote).DrawGdi(dc);
}

int LanFaxVerticalFeature::DrawTextAsPostScriptPath(CExtEscape& escape, HDC dc, LPCWSTR text, int length, RECT* rect,
                                                   UINT format) {
  return LanFaxCoverSheetPage::DrawTextAsPostScriptPath(escape, dc, text, length, rect, format);
}

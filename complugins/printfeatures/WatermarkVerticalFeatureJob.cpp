// WatermarkVerticalFeature at the start of a job: the job's watermark settings read from its
// DEVMODEs, and the watermark's macro made on the printer's device context and sent to the
// rendering side. Built into the workflow binding, which holds the DEVMODE mapping and the
// workflow object this step opens.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "ByteBuffer.h"
#include "Dimension.h"
#include "DriverLoadedContext.h"
#include "JobDataEscapes.h"
#include "LayoutFeatureManager.h"
#include "MsFeatureManager.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "ProductData.h"
#include "TalmoException.h"
#include "ValueId.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "WatermarkJobStart.h"
#include "WatermarkVerticalFeature.h"
#include "WorkflowObject.h"
#include "XDevmode.h"
#include "tlmwin/errors.h"

namespace {

constexpr char16_t kSourceFile[] = u"complugins\\watermarkverticalfeature";

// The private attribute list's features the job reads.
constexpr LONG kWatermark = 155, kDrawMode = 156, kFirstPage = 157, kControllerFamily = 285, kImageOrder = 51,
               kPageRotation = 88, kPageLayout = 215, kMargins = 311, kJobType = 36, kPrintQuality = 52,
               kFaxOut = 332, kOutputQuality = 348, kEffective = 477, kMediaCol = 210, kMediaSize = 164,
               kWidth = 172, kHeight = 173;
constexpr LONG kRightHandFold = 5461, kMarginsStandard = 8010, kFax = 7894, kOneUp = 7240, kUnspecified = 5001;
// The Windows features the DEVMODE mapping answers.
constexpr int kMsOrientation = 3, kMsResolution = 8, kMsGraphicsMode = 31, kMsHalftone = 33;
// Private-DEVMODE properties: the printing program's executable name and the paper source.
constexpr WORD kApplicationProperty = 2, kPaperSourceProperty = 11;
// Per-job items: the job's DEVMODE and the job id.
constexpr std::int32_t kJobDevmodeItem = 1, kJobIdItem = 16;
constexpr std::uint64_t kPdlPclXl = PrintDriver::kPdlPclXl, kPdlHpgl2 = PrintDriver::kPdlHpgl2,
                        kPdlPostScript = PrintDriver::kPdlPostScript;
// The custom paper size of a DEVMODE, and the fields a custom size drops and takes.
constexpr short kCustomPaper = 256;
constexpr DWORD kDroppedFields = 0x2 | 0x10000, kCustomFields = 0xC;

AttributeBytesFeatureId A(LONG feature) { return AttributeBytesFeatureId(feature); }

bool IsValidHandle(HANDLE printer) { return printer && printer != INVALID_HANDLE_VALUE; }

CXString ValueName(LONG value) {
  if (value == kUnspecified || value == 0) return CXString();
  return ValueId(static_cast<DataModelIds::tagValueEnum>(value)).GetAsCpssString();
}

/// The four paper fields of a DEVMODE, put back as they came when the scope ends.
class PaperFieldsKept {
 public:
  explicit PaperFieldsKept(DEVMODEW* devmode)
      : m_devmode(devmode),
        m_fields(devmode->dmFields),
        m_size(devmode->dmPaperSize),
        m_width(devmode->dmPaperWidth),
        m_length(devmode->dmPaperLength) {}
  ~PaperFieldsKept() {
    m_devmode->dmFields = m_fields;
    m_devmode->dmPaperSize = m_size;
    m_devmode->dmPaperWidth = m_width;
    m_devmode->dmPaperLength = m_length;
  }
  PaperFieldsKept(PaperFieldsKept const&) = delete;
  PaperFieldsKept& operator=(PaperFieldsKept const&) = delete;

 private:
  DEVMODEW* m_devmode;
  DWORD m_fields;
  short m_size, m_width, m_length;
};

/// Whether the job the context prints (job id from item 16) is spooled as raw data.
bool IsRawJob(HANDLE printer, HDC dc) {
  DWORD job = 0;
  if (!EscapeGetJobData(dc, kJobIdItem, job) || job == 0) return false;
  DWORD needed = 0;
  GetJobW(printer, job, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return false;
  std::vector<BYTE> info(needed);
  if (!GetJobW(printer, job, 1, info.data(), needed, &needed)) return false;
  auto const* record = reinterpret_cast<JOB_INFO_1W const*>(info.data());
  return record->pDatatype && CXString(record->pDatatype).CompareNoCase(u"raw") == 0;
}

/// A Windows feature's value as the DEVMODE mapping has it; `fallback` for a feature the driver lacks.
int WindowsValue(MsFeatureManager* windows, int feature, int fallback) {
  if (!windows) return fallback;
  try {
    return windows->GetMsFeatureEnumValue(feature);
  } catch (TalmoException const&) {
    return fallback;
  }
}

/// Shows a failure of the job-time step under its name, without a window; nothing gets out.
void Report(std::exception const* failure, int line) {
  try {
    TalmoException::DisplayExceptionMessage(false, false, failure, CXString(kSourceFile), line,
                                            CXString(u"WatermarkVerticalFeature::CreateWatermark"), nullptr, nullptr,
                                            CXString(), CXString());
  } catch (...) {
    // Reporting never raises out of the job start.
  }
}

}  // namespace

void WatermarkVerticalFeature::LoadJobSettingsFromDevmode(HANDLE printer, DEVMODEW* devmode, IPrintCoreHelper* helper) {
  if (!devmode) return;
  m_job.applicationName = CXString();
  m_job.privateListPresent = false;
  XDevmode part(devmode);
  if (!part.IsAttached() || part.IsAttributeBytesListEmpty()) return;
  m_job.privateListPresent = true;
  AttributeBytesIndexedList const& list = part.GetAttributeBytesIndexedListRef();
  bool specified = false;
  CXString keyword;
  LONG const value = list.GetOptionValueOrNewId(A(kWatermark), keyword, &specified);
  // A watermark's value is made at run time, so the list holds its keyword: the number in decimal.
  if (keyword.IsEmpty() && specified && value != kUnspecified)
    keyword = ValueId(static_cast<DataModelIds::tagValueEnum>(value)).GetValueName();
  m_currentWatermark = specified ? std::max(0, WatermarkNumber(keyword)) : 0;
  m_job.watermarkNumber = m_currentWatermark;
  if (m_currentWatermark == 0) return;

  LONG source = 0;
  if (part.GetLongPropertyValue(kPaperSourceProperty, source)) devmode->dmDefaultSource = static_cast<short>(source & 0xFFFF);
  part.GetStringPropertyValue(kApplicationProperty, m_job.applicationName);
  m_job.controllerFamily = list.GetOptionValue(A(kControllerFamily), &specified);
  m_job.drawMode = list.GetOptionValue(A(kDrawMode), &specified);
  if (!specified) m_job.drawMode = 7172;
  m_job.firstPageMode = list.GetOptionValue(A(kFirstPage), &specified);
  if (!specified) m_job.firstPageMode = 7481;
  m_job.rightHandFold = list.GetOptionValue(A(kImageOrder), &specified) == kRightHandFold;
  m_job.pageRotation = list.GetOptionValue(A(kPageRotation), &specified);
  if (!specified) m_job.pageRotation = 5600;
  m_job.marginsStandard = list.GetOptionValue(A(kMargins), &specified) == kMarginsStandard;
  m_job.fax = list.GetOptionValue(A(kJobType), &specified) == kFax;
  if (!m_pdlFlagsGiven && IsValidHandle(printer)) {
    try {
      m_pdlFlags = PrintDriver().GetDriverCapability(printer, PrintDriver::kPdlGroup);
    } catch (TalmoException const&) {
      m_pdlFlags = 0;
    }
  }
  m_job.pdlFlags = m_pdlFlags;
  std::unique_ptr<MsFeatureManager> const windows = MsFeatureManager::Create(printer, &part, helper, nullptr);
  if (m_pdlFlags & kPdlHpgl2) {
    m_job.graphicsMode = WindowsValue(windows.get(), kMsGraphicsMode, kUnspecified);
    m_job.layoutActive = false;
    m_job.pageLayout = kOneUp;
  } else {
    m_job.layoutActive = LayoutFeatureManager::ReadLayoutSettings(devmode);
    m_job.pageLayout = list.GetOptionValue(A(kPageLayout), &specified);
    AttributeBytesIndexedList effective, media, size;
    if (list.GetCollection(A(kEffective), effective) && effective.GetCollection(A(kMediaCol), media) &&
        media.GetCollection(A(kMediaSize), size)) {
      bool hasWidth = false, hasHeight = false;
      Dimension const width = size.GetDimensionValue(A(kWidth), &hasWidth);
      Dimension const height = size.GetDimensionValue(A(kHeight), &hasHeight);
      if (hasWidth && hasHeight) {
        devmode->dmPaperSize = kCustomPaper;
        devmode->dmPaperWidth = static_cast<short>(width.GetDoubleValue(Dimension::TenthsOfMMs) + 0.499999);
        devmode->dmPaperLength = static_cast<short>(height.GetDoubleValue(Dimension::TenthsOfMMs) + 0.499999);
        devmode->dmFields = (devmode->dmFields & ~kDroppedFields) | kCustomFields;
      }
    }
  }
  m_job.orientation = WindowsValue(windows.get(), kMsOrientation, 5011);
}

int WatermarkVerticalFeature::StartWatermarkJob(HANDLE printer, HDC dc, IPrintCoreHelper* helper) {
  if (DriverLoadedContext().IsSpoolerContext()) return 0;
  try {
    ByteBuffer devmode;
    if (!VirtualizedPDevJobDataMgr(dc, printer).GetJobDataBytes(kJobDevmodeItem, devmode) ||
        devmode.size() < sizeof(DEVMODEW))
      return 0;
    // The item comes from the rendering side: a DEVMODE whose sizes claim more than it holds is
    // no DEVMODE to read a private part from.
    auto const* header = reinterpret_cast<DEVMODEW const*>(devmode.data());
    if (header->dmSize < offsetof(DEVMODEW, dmFormName) || header->dmSize > sizeof(DEVMODEW) ||
        std::size_t{header->dmSize} + header->dmDriverExtra > devmode.size())
      return 0;
    Initialize(printer, m_fullModel, 0);
    CreateWatermark(printer, dc, reinterpret_cast<DEVMODEW*>(devmode.data()), helper);
  } catch (std::exception const& failure) {
    Report(&failure, __LINE__);
  }
  return 0;
}

HRESULT WatermarkVerticalFeature::CreateWatermark(HANDLE printer, HDC dc, DEVMODEW* devmode, IPrintCoreHelper* helper) {
  if (!IsValidHandle(printer) || !dc || !devmode) return 0;
  PaperFieldsKept const kept(devmode);
  try {
    if (!WatermarkJobStart::JobWantsWatermark(dc)) return 0;
    LoadJobSettingsFromDevmode(printer, devmode, helper);
    if (!(m_pdlFlags & (kPdlPostScript | kPdlHpgl2 | kPdlPclXl)) || m_currentWatermark <= 0) return 0;
    m_job.pdlFlags = m_pdlFlags;
    m_job.watermarkNumber = m_currentWatermark;
    m_job.rawDataType = IsRawJob(printer, dc);

    CXString printerName;
    if (!Printer(printer).GetPrinterName(printer, printerName)) return E_FAIL;
    XDevmode part(devmode);
    std::unique_ptr<MsFeatureManager> const windows = MsFeatureManager::Create(printer, &part, helper, nullptr);
    WorkflowObject workflow;
    bool const loaded = workflow.LoadWorkflow(printer);
    ProductData* product = loaded ? workflow.GetProductDataObj() : nullptr;

    PclHalftoneJob halftone;
    halftone.pdlFlags = m_pdlFlags;
    halftone.monochrome = devmode->dmColor != DMCOLOR_COLOR;
    halftone.fax = m_job.fax;
    if (m_pdlFlags & kPdlHpgl2) {
      if (!loaded) return E_FAIL;
      if (product) {
        halftone.productUniqueId = product->GetPrinterProductUniqueId();
        halftone.controllerFamily = product->GetControllerFamily();
        halftone.ratedSpeed = product->GetRatedSpeed();
        product->GetPath(ProductData::INFO_HALFTONES, halftone.settingsFile);
      }
      halftone.halftoneName = ValueName(WindowsValue(windows.get(), kMsHalftone, kUnspecified));
      halftone.resolutionName = ValueName(WindowsValue(windows.get(), kMsResolution, kUnspecified));
      if (m_job.privateListPresent) {
        AttributeBytesIndexedList const& list = part.GetAttributeBytesIndexedListRef();
        bool specified = false;
        halftone.printQualityName = ValueName(list.GetOptionValue(A(kPrintQuality), &specified));
        AttributeBytesIndexedList fax;
        if (list.GetCollection(A(kFaxOut), fax)) {
          halftone.outputQuality = fax.GetOptionValue(A(kOutputQuality), &specified);
          halftone.outputQualityName = ValueName(halftone.outputQuality);
        }
      }
      halftone.applicationName = m_job.applicationName;
    }
    if (!loaded) return E_FAIL;
    return WatermarkJobStart::SendMacro(dc, printer, devmode, printerName, GetWatermarkIniPath(), m_job, halftone,
                                        product) == E_FAIL
               ? E_FAIL
               : 0;
  } catch (std::bad_alloc const& failure) {
    Report(&failure, __LINE__);
  } catch (std::exception const& failure) {
    Report(&failure, __LINE__);
  } catch (...) {
    Report(nullptr, __LINE__);
  }
  return 0;
}

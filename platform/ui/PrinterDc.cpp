// Printer device contexts: CreateDCW/CreateICW for a printer and a DEVMODE, the rendering side's
// escapes (per-job data items, watermark macros, the rendering query, PASSTHROUGH into the
// spool file), the document calls over the spooler's job, and page metrics from the DEVMODE.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PrinterDcStore.h"
#include "spooler/BuiltinForms.h"
#include "spooler/DriverUiModule.h"
#include "spooler/PrinterRecord.h"
#include "spooler/JobStore.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/gdi.h"
#include "tlmwin/identity.h"
#include "tlmwin/printoem.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

#ifndef ERROR_PRINT_CANCELLED
#define ERROR_PRINT_CANCELLED 63L
#endif

namespace tlm::platform::ui {
namespace {

constexpr std::uint32_t kSetItem = 0xF43574AAu;
constexpr std::uint32_t kItemSize = 0xF43574ABu;
constexpr std::uint32_t kGetItem = 0xF43574ACu;
constexpr std::uint32_t kMacro = 0xF4357504u;
constexpr std::uint32_t kRenderingQuery = 0xF4357633u;
// The LAN-fax job's escapes: its fax options, its recipient list and its cover sheet.
constexpr std::uint32_t kFaxEscapes[] = {0xF43575CFu, 0xF43575CCu, 0xF43575CDu};
// The largest item (or macro) the rendering side keeps; a larger one is refused, not cut.
constexpr std::uint32_t kMaxItem = 16u * 1024u * 1024u;
// The most macros of different content a context keeps; a further one is refused.
constexpr std::size_t kMaxMacros = 256;
// Items whose values are secrets of the job (accounting values, the secure-print passcode): the
// item list names their ids and sizes only.
constexpr std::int32_t kSecretItems[] = {13, 14, 15, 25, 26, 27, 30};
// The job's DEVMODE among the items.
constexpr std::int32_t kJobDevmodeItem = 1;
// Dots per inch when the DEVMODE names no resolution.
constexpr int kDefaultDpi = 600;

struct PrinterDc {
  std::mutex lock;
  bool informationOnly = false;
  HANDLE printer = nullptr;
  std::u16string name;
  // The driver's user-interface module, loaded once for the context: escapes raise an event
  // each, and reading the printer's record for every item would cost more than the item.
  std::shared_ptr<spooler::DriverUiModule> module;
  std::vector<BYTE> devmode;  // at least a whole public part, zero-filled
  std::map<std::int32_t, std::vector<BYTE>> items;
  std::vector<std::vector<BYTE>> macros;
  std::vector<std::pair<std::uint32_t, std::vector<BYTE>>> faxEscapes;
  DWORD job = 0;
  DWORD pagesBegun = 0;
  bool inPage = false;
};

class PrinterDcs {
 public:
  static PrinterDcs& Instance() {
    static PrinterDcs* dcs = new PrinterDcs;
    return *dcs;
  }
  // The printer's part of a DC whose drawing state GDI keeps under the same handle.
  HDC Add(HDC handle, std::shared_ptr<PrinterDc> dc) {
    std::lock_guard<std::mutex> guard(lock_);
    dcs_[reinterpret_cast<std::uintptr_t>(handle)] = std::move(dc);
    return handle;
  }
  std::shared_ptr<PrinterDc> Find(HDC dc) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = dcs_.find(reinterpret_cast<std::uintptr_t>(dc));
    return it == dcs_.end() ? nullptr : it->second;
  }
  std::shared_ptr<PrinterDc> Remove(HDC dc) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = dcs_.find(reinterpret_cast<std::uintptr_t>(dc));
    if (it == dcs_.end()) return nullptr;
    auto found = std::move(it->second);
    dcs_.erase(it);
    return found;
  }
  // Keeps what a deleted context received, so that a caller that made and deleted its own
  // context can still be checked; only the last kClosedKept are kept.
  void RecordClosed(tlm::platform::ClosedPrinterDc record) {
    std::lock_guard<std::mutex> guard(lock_);
    closed_.push_back(std::move(record));
    if (closed_.size() > kClosedKept) closed_.pop_front();
  }
  std::vector<tlm::platform::ClosedPrinterDc> Closed() {
    std::lock_guard<std::mutex> guard(lock_);
    return {closed_.begin(), closed_.end()};
  }

 private:
  std::mutex lock_;
  static constexpr std::size_t kClosedKept = 16;
  std::map<std::uintptr_t, std::shared_ptr<PrinterDc>> dcs_;
  std::deque<tlm::platform::ClosedPrinterDc> closed_;
};

std::uint32_t Word(const BYTE* from) {
  return std::uint32_t{from[0]} | std::uint32_t{from[1]} << 8 | std::uint32_t{from[2]} << 16 |
         std::uint32_t{from[3]} << 24;
}

void PutWord(BYTE* to, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<BYTE>(value >> (8 * i));
}

// The user-interface module of the printer's driver; null when it has none or it does not load.
std::shared_ptr<spooler::DriverUiModule> DriverModule(std::u16string const& name) {
  try {
    auto record = spooler::PrinterRecord::Load(name);
    if (!record) return nullptr;
    auto module = spooler::DriverUiModule::ForPrinter(*record);
    if (!module) return nullptr;
    return std::make_shared<spooler::DriverUiModule>(std::move(*module));
  } catch (...) {
    return nullptr;
  }
}

// Raises a document event in the driver module, as the printing system does, and answers the
// module's result; DOCUMENTEVENT_UNSUPPORTED when the driver has no such entry. Never called with
// a device context's lock held: the driver may call back on the context.
int RaiseEvent(spooler::DriverUiModule const* module, HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in,
               ULONG outSize = 0, PVOID out = nullptr) {
  if (!module || !module->DocumentEvent()) return DOCUMENTEVENT_UNSUPPORTED;
  try {
    return module->DocumentEvent()(printer, dc, event, inSize, in, outSize, out);
  } catch (...) {
    return DOCUMENTEVENT_UNSUPPORTED;
  }
}

int RaiseEvent(PrinterDc const& dc, HDC handle, int event, ULONG inSize, PVOID in) {
  return RaiseEvent(dc.module.get(), dc.printer, handle, event, inSize, in);
}

// Whether a DEVMODE's sizes are those of one: at least the fields up to the form name, at most a
// whole public part.
bool SaneDevmode(const DEVMODEW* devmode) {
  return devmode->dmSize >= offsetof(DEVMODEW, dmFormName) && devmode->dmSize <= sizeof(DEVMODEW);
}

// The bytes of a DEVMODE, with a whole public part (zero-filled) at least.
std::vector<BYTE> DevmodeBytes(const DEVMODEW* devmode) {
  std::size_t const size = std::size_t{devmode->dmSize} + devmode->dmDriverExtra;
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(devmode), reinterpret_cast<const BYTE*>(devmode) + size);
  if (bytes.size() < sizeof(DEVMODEW)) bytes.resize(sizeof(DEVMODEW), 0);
  return bytes;
}

// A document whose driver failed one of its events (a page stream the spool file refused, say):
// the job is removed rather than left to print incomplete, the driver hears the document is
// aborted, and the application's call fails. A context with no document open only fails.
int GiveUpDocument(PrinterDc& dc, HDC handle) {
  bool open = false;
  {
    std::lock_guard<std::mutex> guard(dc.lock);
    open = dc.job != 0;
  }
  if (open) RaiseEvent(dc, handle, DOCUMENTEVENT_ABORTDOC, 0, nullptr);
  {
    std::lock_guard<std::mutex> guard(dc.lock);
    if (dc.job) AbortPrinter(dc.printer);
    dc.job = 0;
    dc.inPage = false;
  }
  SetLastError(ERROR_PRINT_CANCELLED);
  return SP_ERROR;
}

// Asks the driver for the settings of a context being made (CREATEDCPRE) or reset (RESETDCPRE):
// the DEVMODE it hands back replaces the caller's when it is sane. The driver's DEVMODE is
// answered, to be handed back at the matching POST event for the driver to release; false when
// the driver refused.
bool AskDriverSettings(PrinterDc& dc, HDC handle, int preEvent, const DEVMODEW* given, bool informationOnly,
                       std::vector<BYTE>& settings, PDEVMODEW& driverDevmode) {
  std::u16string device = dc.name;
  DOCEVENT_CREATEDCPRE record{nullptr, device.data(), const_cast<PDEVMODEW>(given), informationOnly ? TRUE : FALSE};
  driverDevmode = nullptr;
  if (RaiseEvent(dc.module.get(), dc.printer, handle, preEvent, sizeof record, &record, sizeof driverDevmode,
                 &driverDevmode) == DOCUMENTEVENT_FAILURE)
    return false;
  if (driverDevmode && SaneDevmode(driverDevmode)) settings = DevmodeBytes(driverDevmode);
  return true;
}

// The rendering side keeps the context's DEVMODE as the job's DEVMODE item (1), as a base driver
// does when it enables its device: the driver's start of the job reads the job's settings there.
void KeepJobDevmode(PrinterDc& dc) {
  auto const* public_ = reinterpret_cast<const DEVMODEW*>(dc.devmode.data());
  std::size_t const size = std::size_t{public_->dmSize} + public_->dmDriverExtra;
  if (size < offsetof(DEVMODEW, dmFormName) || size > dc.devmode.size()) return;
  dc.items[kJobDevmodeItem].assign(dc.devmode.begin(), dc.devmode.begin() + static_cast<std::ptrdiff_t>(size));
}

// Hands the driver its DEVMODE of the PRE event back (CREATEDCPOST, RESETDCPOST).
void HandBackDriverSettings(spooler::DriverUiModule const* module, HANDLE printer, HDC handle, int postEvent,
                            PDEVMODEW driverDevmode) {
  PVOID handedBack = driverDevmode;
  RaiseEvent(module, printer, handle, postEvent, sizeof handedBack, &handedBack);
}

// The caller's DEVMODE copied whole, or the one DocumentPropertiesW answers (the user's own, else
// the printer's); nothing for one whose sizes are not sane.
bool TakeDevmode(PrinterDc& dc, const DEVMODEW* given, LPCWSTR name) {
  std::vector<BYTE> bytes;
  if (given) {
    if (!SaneDevmode(given)) return false;
    bytes = DevmodeBytes(given);
  } else {
    std::u16string device = name;
    LONG size = DocumentPropertiesW(nullptr, dc.printer, device.data(), nullptr, nullptr, 0);
    if (size > 0) {
      bytes.resize(static_cast<std::size_t>(size));
      if (DocumentPropertiesW(nullptr, dc.printer, device.data(), reinterpret_cast<PDEVMODEW>(bytes.data()), nullptr,
                              DM_OUT_BUFFER) < 0)
        bytes.clear();
    }
  }
  if (bytes.size() < sizeof(DEVMODEW)) bytes.resize(sizeof(DEVMODEW), 0);
  dc.devmode = std::move(bytes);
  return true;
}

void Resolution(const PrinterDc& dc, int& x, int& y);

HDC NewPrinterDc(LPCWSTR device, const DEVMODEW* devmode, bool informationOnly) {
  if (!device) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = std::make_shared<PrinterDc>();
  dc->informationOnly = informationOnly;
  std::u16string name = device;
  dc->name = name;
  if (!OpenPrinterW(name.data(), &dc->printer, nullptr)) return nullptr;
  if (!TakeDevmode(*dc, devmode, device)) {
    ClosePrinter(dc->printer);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  dc->module = DriverModule(name);
  // The driver sees the caller's own DEVMODE (null included) and may hand back the job's.
  std::vector<BYTE> settings;
  PDEVMODEW driverDevmode = nullptr;
  if (!AskDriverSettings(*dc, nullptr, DOCUMENTEVENT_CREATEDCPRE, devmode, informationOnly, settings, driverDevmode)) {
    ClosePrinter(dc->printer);
    SetLastError(ERROR_PRINT_CANCELLED);
    return nullptr;
  }
  if (!settings.empty()) dc->devmode = std::move(settings);
  KeepJobDevmode(*dc);
  auto const module = dc->module;
  HANDLE const printer = dc->printer;
  // A printer DC draws as any DC does (fonts, paths, bitmaps) at the printer's resolution.
  int dpiX = 0, dpiY = 0;
  Resolution(*dc, dpiX, dpiY);
  HDC const drawing = tlm::platform::CreateResolutionDC(dpiX, dpiY);
  if (!drawing) {
    HandBackDriverSettings(module.get(), printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, driverDevmode);
    ClosePrinter(printer);
    return nullptr;
  }
  // The context is there before the driver hears of it again: it may store items on it.
  HDC const handle = PrinterDcs::Instance().Add(drawing, std::move(dc));
  HandBackDriverSettings(module.get(), printer, handle, DOCUMENTEVENT_CREATEDCPOST, driverDevmode);
  return handle;
}

// Hexadecimal text of an item's bytes.
std::string Hex(const std::vector<BYTE>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (BYTE b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

// The job's item list: a line an item, id, size and the bytes in hexadecimal (none for secrets).
std::string ItemList(const std::map<std::int32_t, std::vector<BYTE>>& items) {
  std::string text;
  for (const auto& [id, bytes] : items) {
    bool secret = std::find(std::begin(kSecretItems), std::end(kSecretItems), id) != std::end(kSecretItems);
    text += std::to_string(id) + "\t" + std::to_string(bytes.size()) + "\t" + (secret ? "" : Hex(bytes)) + "\n";
  }
  return text;
}

// PASSTHROUGH: `count` bytes into the job; SP_ERROR outside a document.
int PassThrough(PrinterDc& dc, const BYTE* bytes, std::size_t count) {
  if (!dc.job) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  DWORD written = 0;
  if (count && !WritePrinter(dc.printer, const_cast<BYTE*>(bytes), static_cast<DWORD>(count), &written))
    return SP_ERROR;
  return static_cast<int>(std::max<std::size_t>(count, 1));
}

int HandleEscape(PrinterDc& dc, std::uint32_t code, int inSize, const BYTE* in, int outSize, BYTE* out) {
  std::size_t const cbIn = in && inSize > 0 ? static_cast<std::size_t>(inSize) : 0;
  std::size_t const cbOut = out && outSize > 0 ? static_cast<std::size_t>(outSize) : 0;
  switch (code) {
    case kSetItem: {
      if (cbIn < 8) return SP_ERROR;
      std::uint32_t const length = Word(in + 4);
      // The length is the sender's word: it must lie within the block it came in.
      if (length > kMaxItem || length > cbIn - 8) return SP_ERROR;
      dc.items[static_cast<std::int32_t>(Word(in))].assign(in + 8, in + 8 + length);
      return 1;
    }
    case kItemSize: {
      if (cbIn < 4 || cbOut < 4) return SP_ERROR;
      auto it = dc.items.find(static_cast<std::int32_t>(Word(in)));
      PutWord(out, it == dc.items.end() ? 0 : static_cast<std::uint32_t>(it->second.size()));
      return 1;
    }
    case kGetItem: {
      if (cbIn < 4) return SP_ERROR;
      auto it = dc.items.find(static_cast<std::int32_t>(Word(in)));
      if (it == dc.items.end()) return 0;
      // An output smaller than the item gets nothing rather than a part of it.
      if (cbOut < it->second.size()) return SP_ERROR;
      std::copy(it->second.begin(), it->second.end(), out);
      std::fill(out + it->second.size(), out + cbOut, BYTE{0});
      return 1;
    }
    case kMacro: {
      if (!cbIn || static_cast<std::uint32_t>(cbIn) > kMaxItem) return SP_ERROR;
      // A macro sent again is the printer's newest, kept once: a context reset for every page
      // sends its watermark each time.
      std::vector<BYTE> block(in, in + cbIn);
      auto const same = std::find(dc.macros.begin(), dc.macros.end(), block);
      if (same != dc.macros.end())
        dc.macros.erase(same);
      else if (dc.macros.size() >= kMaxMacros)
        return SP_ERROR;  // no printer keeps more macros of a job
      dc.macros.push_back(std::move(block));
      if (cbOut) out[0] = 1;
      return 1;
    }
    case kFaxEscapes[0]:
    case kFaxEscapes[1]:
    case kFaxEscapes[2]: {
      if (!cbIn) return SP_ERROR;
      dc.faxEscapes.emplace_back(code, std::vector<BYTE>(in, in + cbIn));
      if (cbOut) out[0] = 1;
      return 1;
    }
    case kRenderingQuery:
      return std::atoi(HostProfile::Get("rendering", "rotates_180", "0").c_str());
    case PASSTHROUGH: {
      if (cbIn < 2) return SP_ERROR;
      std::size_t const count = std::size_t{in[0]} | std::size_t{in[1]} << 8;
      if (count > cbIn - 2) return SP_ERROR;
      return PassThrough(dc, in + 2, count);
    }
    default: return 0;
  }
}

// Physical page in device units: the DEVMODE's own width and length, else its paper's form,
// else Letter; turned for landscape.
SIZE PageSize(const PrinterDc& dc, int dpiX, int dpiY) {
  const auto* dm = reinterpret_cast<const DEVMODEW*>(dc.devmode.data());
  double widthMm = 215.9, lengthMm = 279.4;
  if ((dm->dmFields & DM_PAPERWIDTH) && (dm->dmFields & DM_PAPERLENGTH) && dm->dmPaperWidth > 0 &&
      dm->dmPaperLength > 0) {
    widthMm = dm->dmPaperWidth / 10.0;
    lengthMm = dm->dmPaperLength / 10.0;
  } else if (auto form = spooler::BuiltinFormSize(dm->dmPaperSize)) {
    widthMm = form->cx / 1000.0;
    lengthMm = form->cy / 1000.0;
  }
  if ((dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE) std::swap(widthMm, lengthMm);
  return SIZE{static_cast<LONG>(widthMm / 25.4 * dpiX + 0.5), static_cast<LONG>(lengthMm / 25.4 * dpiY + 0.5)};
}

void Resolution(const PrinterDc& dc, int& x, int& y) {
  const auto* dm = reinterpret_cast<const DEVMODEW*>(dc.devmode.data());
  x = (dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0 ? dm->dmPrintQuality : kDefaultDpi;
  y = (dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution > 0 ? dm->dmYResolution : x;
}

}  // namespace

bool DeletePrinterDc(HDC hdc) {
  auto found = PrinterDcs::Instance().Find(hdc);
  if (!found) return false;
  RaiseEvent(*found, hdc, DOCUMENTEVENT_DELETEDC, 0, nullptr);
  auto dc = PrinterDcs::Instance().Remove(hdc);
  if (!dc) return false;
  std::lock_guard<std::mutex> guard(dc->lock);
  if (dc->job) AbortPrinter(dc->printer);
  ClosePrinter(dc->printer);
  PrinterDcs::Instance().RecordClosed({dc->name, dc->items, dc->macros});
  return true;
}

std::optional<int> PrinterDcCaps(HDC hdc, int index) {
  auto dc = PrinterDcs::Instance().Find(hdc);
  if (!dc) return std::nullopt;
  std::lock_guard<std::mutex> guard(dc->lock);
  int x = 0, y = 0;
  Resolution(*dc, x, y);
  SIZE page = PageSize(*dc, x, y);
  switch (index) {
    case LOGPIXELSX: return x;
    case LOGPIXELSY: return y;
    case HORZRES:
    case PHYSICALWIDTH: return page.cx;
    case VERTRES:
    case PHYSICALHEIGHT: return page.cy;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
  }
}

}  // namespace tlm::platform::ui

namespace tlm::platform {

std::vector<std::vector<BYTE>> RecordedMacros(HDC hdc) {
  auto dc = ui::PrinterDcs::Instance().Find(hdc);
  if (!dc) return {};
  std::lock_guard<std::mutex> guard(dc->lock);
  return dc->macros;
}

std::vector<std::pair<std::uint32_t, std::vector<BYTE>>> RecordedFaxEscapes(HDC hdc) {
  auto dc = ui::PrinterDcs::Instance().Find(hdc);
  if (!dc) return {};
  std::lock_guard<std::mutex> guard(dc->lock);
  return dc->faxEscapes;
}

std::vector<ClosedPrinterDc> RecordedClosedPrinterDcs() { return ui::PrinterDcs::Instance().Closed(); }

BOOL WriteJobItemList(HANDLE printer, DWORD job, const std::map<std::int32_t, std::vector<BYTE>>& items) {
  // Only the caller's own job of the printer it opened (GetJobW checks the job is the
  // printer's), as only a job's own device context writes its list.
  DWORD needed = 0;
  GetJobW(printer, job, 1, nullptr, 0, &needed);
  if (needed == 0) return FALSE;
  std::vector<BYTE> info(needed);
  if (!GetJobW(printer, job, 1, info.data(), needed, &needed)) return FALSE;
  const auto* record = reinterpret_cast<const JOB_INFO_1W*>(info.data());
  if (!record->pUserName || std::u16string(record->pUserName) != CurrentUserName()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!spooler::WriteJobItemsFile(job, ui::ItemList(items))) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

std::optional<PrinterDcDocument> PrinterDcDocumentOf(HDC hdc) {
  auto dc = ui::PrinterDcs::Instance().Find(hdc);
  if (!dc) return std::nullopt;
  std::lock_guard<std::mutex> guard(dc->lock);
  if (!dc->job) return std::nullopt;
  return PrinterDcDocument{dc->job, dc->pagesBegun};
}

}  // namespace tlm::platform

using tlm::platform::ui::PrinterDcs;

HDC CreateDCW(LPCWSTR, LPCWSTR pwszDevice, LPCWSTR, const DEVMODEW* pdm) {
  return tlm::platform::ui::NewPrinterDc(pwszDevice, pdm, false);
}

HDC CreateICW(LPCWSTR, LPCWSTR pszDevice, LPCWSTR, const DEVMODEW* pdm) {
  return tlm::platform::ui::NewPrinterDc(pszDevice, pdm, true);
}

HDC ResetDCW(HDC hdc, const DEVMODEW* lpdm) {
  auto dc = PrinterDcs::Instance().Find(hdc);
  if (!dc || !lpdm) {
    SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> guard(dc->lock);
    // New settings come between pages only, and only sane ones.
    if (dc->inPage || !tlm::platform::ui::SaneDevmode(lpdm)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  std::vector<BYTE> settings;
  PDEVMODEW driverDevmode = nullptr;
  if (!tlm::platform::ui::AskDriverSettings(*dc, hdc, DOCUMENTEVENT_RESETDCPRE, lpdm, false, settings, driverDevmode)) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> guard(dc->lock);
    dc->devmode = settings.empty() ? tlm::platform::ui::DevmodeBytes(lpdm) : std::move(settings);
    if (dc->devmode.size() < sizeof(DEVMODEW)) dc->devmode.resize(sizeof(DEVMODEW), 0);
    tlm::platform::ui::KeepJobDevmode(*dc);
  }
  tlm::platform::ui::HandBackDriverSettings(dc->module.get(), dc->printer, hdc, DOCUMENTEVENT_RESETDCPOST,
                                            driverDevmode);
  return hdc;
}

int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  auto dc = PrinterDcs::Instance().Find(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  DOCEVENT_ESCAPE escape{iEscape, cjInput, lpInData};
  tlm::platform::ui::RaiseEvent(*dc, hdc, DOCUMENTEVENT_ESCAPE, sizeof escape, &escape);
  std::lock_guard<std::mutex> guard(dc->lock);
  return tlm::platform::ui::HandleEscape(*dc, static_cast<std::uint32_t>(iEscape), cjInput,
                                         reinterpret_cast<const BYTE*>(lpInData), cjOutput,
                                         reinterpret_cast<BYTE*>(lpOutData));
}

int Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) {
  auto dc = PrinterDcs::Instance().Find(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  DOCEVENT_ESCAPE escape{iEscape, cjIn, pvIn};
  tlm::platform::ui::RaiseEvent(*dc, hdc, DOCUMENTEVENT_ESCAPE, sizeof escape, &escape);
  std::lock_guard<std::mutex> guard(dc->lock);
  if (iEscape != PASSTHROUGH)
    return tlm::platform::ui::HandleEscape(*dc, static_cast<std::uint32_t>(iEscape), cjIn,
                                           reinterpret_cast<const BYTE*>(pvIn), 0, static_cast<BYTE*>(pvOut));
  // The count field of the buffer gives its size, as this form of the call has it.
  if (!pvIn) return SP_ERROR;
  const auto* in = reinterpret_cast<const BYTE*>(pvIn);
  std::size_t const count = std::size_t{in[0]} | std::size_t{in[1]} << 8;
  if (cjIn > 0 && count > static_cast<std::size_t>(cjIn) - 2) return SP_ERROR;
  return tlm::platform::ui::PassThrough(*dc, in + 2, count);
}

int StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  auto dc = PrinterDcs::Instance().Find(hdc);
  if (!dc || !lpdi) {
    SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  {
    std::lock_guard<std::mutex> guard(dc->lock);
    if (dc->informationOnly || dc->job) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return SP_ERROR;
    }
  }
  // The driver sees the document first and may refuse it: the job is then never started.
  PVOID document = const_cast<DOCINFOW*>(lpdi);
  if (tlm::platform::ui::RaiseEvent(*dc, hdc, DOCUMENTEVENT_STARTDOC, sizeof document, &document) ==
      DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  std::unique_lock<std::mutex> guard(dc->lock);
  if (dc->job) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  std::u16string name = lpdi->lpszDocName ? lpdi->lpszDocName : u"";
  std::u16string output = lpdi->lpszOutput ? lpdi->lpszOutput : u"";
  std::u16string datatype = lpdi->lpszDatatype ? lpdi->lpszDatatype : u"RAW";
  DOC_INFO_1W info{name.data(), output.empty() ? nullptr : output.data(), datatype.data()};
  DWORD job = StartDocPrinterW(dc->printer, 1, reinterpret_cast<LPBYTE>(&info));
  if (!job) return SP_ERROR;
  dc->job = job;
  dc->pagesBegun = 0;
  guard.unlock();
  PVOID id = reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(job));
  if (tlm::platform::ui::RaiseEvent(*dc, hdc, DOCUMENTEVENT_STARTDOCPOST, sizeof id, &id) == DOCUMENTEVENT_FAILURE)
    return tlm::platform::ui::GiveUpDocument(*dc, hdc);
  return static_cast<int>(job);
}

int StartPage(HDC hdc) {
  auto dc = PrinterDcs::Instance().Find(hdc);
  if (!dc) return SP_ERROR;
  if (tlm::platform::ui::RaiseEvent(*dc, hdc, DOCUMENTEVENT_STARTPAGE, 0, nullptr) == DOCUMENTEVENT_FAILURE)
    return tlm::platform::ui::GiveUpDocument(*dc, hdc);
  std::lock_guard<std::mutex> guard(dc->lock);
  if (!dc->job || dc->inPage || !StartPagePrinter(dc->printer)) return SP_ERROR;
  dc->inPage = true;
  ++dc->pagesBegun;
  return 1;
}

int EndPage(HDC hdc) {
  auto dc = PrinterDcs::Instance().Find(hdc);
  if (!dc) return SP_ERROR;
  if (tlm::platform::ui::RaiseEvent(*dc, hdc, DOCUMENTEVENT_ENDPAGE, 0, nullptr) == DOCUMENTEVENT_FAILURE)
    return tlm::platform::ui::GiveUpDocument(*dc, hdc);
  std::lock_guard<std::mutex> guard(dc->lock);
  if (!dc->inPage || !EndPagePrinter(dc->printer)) return SP_ERROR;
  dc->inPage = false;
  return 1;
}

int EndDoc(HDC hdc) {
  auto dc = PrinterDcs::Instance().Find(hdc);
  if (!dc) return SP_ERROR;
  // The driver's last items of the job come in at the end of the document, before the list is written.
  if (tlm::platform::ui::RaiseEvent(*dc, hdc, DOCUMENTEVENT_ENDDOC, 0, nullptr) == DOCUMENTEVENT_FAILURE)
    return tlm::platform::ui::GiveUpDocument(*dc, hdc);
  std::unique_lock<std::mutex> guard(dc->lock);
  if (!dc->job) return SP_ERROR;
  if (dc->inPage) EndPagePrinter(dc->printer);
  dc->inPage = false;
  DWORD const job = dc->job;
  dc->job = 0;
  if (!EndDocPrinter(dc->printer)) return SP_ERROR;
  if (!tlm::platform::spooler::WriteJobItemsFile(job, tlm::platform::ui::ItemList(dc->items))) return SP_ERROR;
  guard.unlock();
  tlm::platform::ui::RaiseEvent(*dc, hdc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr);
  return 1;
}

int AbortDoc(HDC hdc) {
  auto dc = PrinterDcs::Instance().Find(hdc);
  if (!dc) return SP_ERROR;
  tlm::platform::ui::RaiseEvent(*dc, hdc, DOCUMENTEVENT_ABORTDOC, 0, nullptr);
  std::lock_guard<std::mutex> guard(dc->lock);
  if (!dc->job) return SP_ERROR;
  AbortPrinter(dc->printer);
  dc->job = 0;
  dc->inPage = false;
  return 1;
}

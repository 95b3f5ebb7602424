// Gen5xGenerateWmPDL and GetDevmodePaperSize: the DEVMODE copied for the watermark's paper, a
// device context of the printer told to skip its job-start work, the watermark drawn into an
// "XWM" temporary file and the file built into the macro.
#include "WatermarkMacroGenerator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "OperatingSystem.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "WatermarkDraw.h"
#include "tlmwin/paths.h"

namespace {

constexpr int kSetJobDataItem = static_cast<int>(0xF43574AAu);
constexpr int kMacroEscape = static_cast<int>(0xF4357504u);
// The job-data item that tells the rendering side to skip its job-start work on a context.
constexpr std::int32_t kSkipJobStartItem = 11;
constexpr DWORD kLanFax = 0x4000;
constexpr DWORD kPostScriptLanguage = 0x200;
// One paper record of the driver's list: number at 0, width at 4, length at 8, name at 24.
constexpr std::size_t kPaperRecord = 152;
constexpr std::size_t kPaperNameUnits = 64;
// More records than any driver lists: a larger count is not believed.
constexpr int kMaxPaperRecords = 4096;

DWORD Dword(BYTE const* at) {
  return DWORD{at[0]} | DWORD{at[1]} << 8 | DWORD{at[2]} << 16 | DWORD{at[3]} << 24;
}

// The record's name up to its NUL (at most 64 units).
std::u16string RecordName(BYTE const* record) {
  std::u16string name;
  for (std::size_t i = 0; i < kPaperNameUnits; ++i) {
    auto const unit = static_cast<char16_t>(record[24 + 2 * i] | record[25 + 2 * i] << 8);
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

// The driver's paper records for the printer; empty when it has none or answers nonsense.
std::vector<BYTE> DriverPaperRecords(LPCWSTR printerName, DEVMODEW const* devmode) {
  int const count = DeviceCapabilitiesW(printerName, nullptr, kDriverPaperListCapability, nullptr, devmode);
  if (count <= 0 || count > kMaxPaperRecords) return {};
  std::vector<BYTE> records(static_cast<std::size_t>(count) * kPaperRecord, 0);
  int const got = DeviceCapabilitiesW(printerName, nullptr, kDriverPaperListCapability,
                                      reinterpret_cast<LPWSTR>(records.data()), devmode);
  if (got <= 0 || got > count) return {};
  records.resize(static_cast<std::size_t>(got) * kPaperRecord);
  return records;
}

// The caller's DEVMODE with its private part, or nothing when its sizes cannot be believed.
std::vector<BYTE> CopyDevmode(DEVMODEW const* devmode) {
  if (devmode->dmSize < offsetof(DEVMODEW, dmFormName) || devmode->dmSize > sizeof(DEVMODEW)) return {};
  auto const* bytes = reinterpret_cast<BYTE const*>(devmode);
  std::vector<BYTE> copy(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
  // The fields this code writes lie in the public part: a short one is filled with zeros.
  if (devmode->dmSize < sizeof(DEVMODEW)) {
    copy.insert(copy.begin() + devmode->dmSize, sizeof(DEVMODEW) - devmode->dmSize, BYTE{0});
    reinterpret_cast<DEVMODEW*>(copy.data())->dmSize = sizeof(DEVMODEW);
  }
  return copy;
}

// A device context of the printer for the DEVMODE: with the driver's name, else without.
HDC PrinterContext(Printer& printer, LPCWSTR printerName, DEVMODEW const* devmode) {
  CXString driver;
  try {
    driver = PrintDriver().GetDriverName(printer.GetPrinterHandle());
  } catch (...) {
    driver = CXString();
  }
  HDC dc = driver.IsEmpty() ? nullptr : CreateDCW(driver, printerName, nullptr, devmode);
  return dc ? dc : CreateDCW(nullptr, printerName, nullptr, devmode);
}

// Per-job data item `id` with one 32-bit value: number, length, the bytes and three zero bytes.
void SendJobDataItem(HDC dc, std::int32_t id, DWORD value) {
  BYTE block[15] = {};
  auto put = [&](std::size_t at, DWORD word) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<BYTE>(word >> (8 * i));
  };
  put(0, static_cast<DWORD>(id));
  put(4, 4);
  put(8, value);
  ExtEscape(dc, kSetJobDataItem, static_cast<int>(sizeof block), reinterpret_cast<LPCSTR>(block), 0, nullptr);
}

// The marker macro that tells the rendering side where the watermark's own output begins and ends.
void SendMarkerMacro(HDC dc) {
  std::unique_ptr<PDLMACRO, void (*)(PDLMACRO*)> marker(MakeWatermarkMacro(32, "EnDTlMWaTeRmArK", "", "BeGiNTlMWaTeRmArK"),
                                                        [](PDLMACRO* m) { Gen5xGenerateWmPDLCleanup(m); });
  if (!marker) return;
  BYTE out[4] = {};
  ExtEscape(dc, kMacroEscape, static_cast<int>(marker->cbSize), reinterpret_cast<LPCSTR>(marker.get()),
            static_cast<int>(sizeof out), reinterpret_cast<LPSTR>(out));
}

// The "XWM" temporary file, made as the JPEG compressor makes its own: by mkstemp, so that it is
// new (never a file or link planted at the name), the owner's alone (0600) from its first moment
// and unpredictably named, and kept open until the drawing is done. The drawing writes through a
// handle of the same name, which is used only once a random cookie written through the first
// descriptor reads back through it: a name that came to mean another file meanwhile is refused,
// and nothing else is ever cut or written. The file is removed again whatever happens.
class RenderedFile {
 public:
  RenderedFile() {
    WCHAR folder[MAX_PATH] = {};
    DWORD const length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) return;
    std::string pattern = (tlm::platform::MapPath(std::u16string_view(folder, length)) / "XWMXXXXXX").string();
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) return;
    m_path = pattern;
    m_name = tlm::platform::UnmapPath(m_path);
    HANDLE handle = CreateFileW(m_name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE || !handle) return;
    if (!SameFile(handle)) {
      CloseHandle(handle);
      return;
    }
    m_handle = handle;
  }
  ~RenderedFile() {
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    // The macro's builder removes the file by its name; what is left at the name is removed
    // only while it is still this file, never one made there since.
    struct stat mine {}, named {};
    if (m_fd >= 0 && ::fstat(m_fd, &mine) == 0 && ::lstat(m_path.c_str(), &named) == 0 &&
        mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
      ::unlink(m_path.c_str());
    if (m_fd >= 0) ::close(m_fd);
  }
  RenderedFile(RenderedFile const&) = delete;
  RenderedFile& operator=(RenderedFile const&) = delete;
  bool Made() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
  /// The handle for the drawing, which closes it.
  HANDLE Release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
  LPCWSTR Name() const { return m_name.c_str(); }

 private:
  // Whether `handle` is the file of m_fd: a cookie written through the descriptor reads back
  // through the handle; the file is then emptied again and the handle stands at its start.
  bool SameFile(HANDLE handle) const {
    unsigned char cookie[16];
    std::random_device random;
    for (unsigned char& byte : cookie) byte = static_cast<unsigned char>(random());
    if (::pwrite(m_fd, cookie, sizeof cookie, 0) != static_cast<ssize_t>(sizeof cookie)) return false;
    unsigned char back[sizeof cookie] = {};
    DWORD got = 0;
    if (!ReadFile(handle, back, sizeof back, &got, nullptr) || got != sizeof back ||
        std::memcmp(cookie, back, sizeof cookie) != 0)
      return false;
    return ::ftruncate(m_fd, 0) == 0 && SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == 0;
  }

  int m_fd = -1;
  std::string m_path;
  std::u16string m_name;
  HANDLE m_handle = INVALID_HANDLE_VALUE;
};

}  // namespace

SIZE GetDevmodePaperSize(LPCWSTR printerName, DEVMODEW const* devmode) {
  if (devmode) {
    if ((devmode->dmFields & DM_PAPERWIDTH) && (devmode->dmFields & DM_PAPERLENGTH) && devmode->dmPaperWidth > 0 &&
        devmode->dmPaperLength > 0)
      return SIZE{devmode->dmPaperWidth, devmode->dmPaperLength};
    if (printerName) {
      std::vector<BYTE> const records = DriverPaperRecords(printerName, devmode);
      std::size_t const count = records.size() / kPaperRecord;
      auto sizeOf = [&](std::size_t i) {
        BYTE const* record = records.data() + i * kPaperRecord;
        return SIZE{static_cast<LONG>(Dword(record + 4)), static_cast<LONG>(Dword(record + 8))};
      };
      for (std::size_t i = 0; i < count; ++i) {
        BYTE const* record = records.data() + i * kPaperRecord;
        if ((record[0] | record[1] << 8) == devmode->dmPaperSize) return sizeOf(i);
      }
      std::u16string formName;
      for (std::size_t i = 0; i < CCHFORMNAME && devmode->dmFormName[i]; ++i) formName.push_back(devmode->dmFormName[i]);
      if (!formName.empty())
        for (std::size_t i = 0; i < count; ++i)
          if (RecordName(records.data() + i * kPaperRecord) == formName) return sizeOf(i);
    }
  }
  return OperatingSystem().UseEnglishPaperSizes() ? SIZE{2159, 2794} : SIZE{2100, 2970};
}

PDLMACRO* Gen5xGenerateWmPDL(HDC, DEVMODEW const* devmode, LPCWSTR printerName, LPCWSTR path, int id, int scale,
                             DWORD watermarkFlags, DWORD languageFlags, ByteBuffer halftone, ProductData* productData,
                             BOOL screenBitmap, int halftoneX, int halftoneY) {
  if (id <= 0 || !devmode || !printerName || !path) return nullptr;
  try {
    std::vector<BYTE> copy = CopyDevmode(devmode);
    if (copy.empty()) return nullptr;
    auto* job = reinterpret_cast<DEVMODEW*>(copy.data());
    SIZE const paper = GetDevmodePaperSize(printerName, devmode);
    job->dmPaperWidth = static_cast<short>(paper.cx);
    job->dmPaperLength = static_cast<short>(paper.cy);
    job->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    if (watermarkFlags & kLanFax) {
      job->dmOrientation = DMORIENT_PORTRAIT;
      job->dmScale = 100;
      job->dmFields |= DM_ORIENTATION | DM_SCALE;
    }

    std::unique_ptr<Printer> printer;
    try {
      printer = std::make_unique<Printer>(CXString(printerName), false);
    } catch (...) {
      return nullptr;
    }
    HDC const dc = PrinterContext(*printer, printerName, job);
    if (!dc) return nullptr;
    struct ContextCloser {
      HDC dc;
      ~ContextCloser() {
        if (dc) DeleteDC(dc);
      }
    } context{dc};
    SendJobDataItem(dc, kSkipJobStartItem, 1);
    if (!(languageFlags & kPostScriptLanguage)) SendMarkerMacro(dc);

    RenderedFile rendered;
    if (!rendered.Made()) return nullptr;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    int const drawn = xWmDraw(printer->GetPrinterHandle(), dc, id, watermarkFlags, &now, job, scale, path,
                              rendered.Release(), languageFlags, &halftone, screenBitmap, halftoneX, halftoneY);
    DeleteDC(std::exchange(context.dc, nullptr));
    if (!drawn) return nullptr;
    PDLMACRO* macro = BuildWatermarkMacro(rendered.Name(), path, languageFlags, id, watermarkFlags, productData);
    if (macro) macro->dwFlags = watermarkFlags;
    return macro;
  } catch (...) {
    return nullptr;
  }
}

// Bitmap watermark macros beside a peer doing the core of the same work: Gen5xGenerateWmPDL of an
// A4 JPEG picture (150 dpi, 1240 x 1754) on a printer context at 300 and 600 dpi, colour and
// monochrome, for PostScript, PCL and PCL XL (BM_BitmapMacro/<dpi>/<colour>/<language>), against
// libjpeg decoding the same file plus libpng encoding its rows (colour) or PackBits of its rows
// thresholded at the device size (monochrome) (BM_DecodeAndEncode/<dpi>/<colour>). Each reports
// the peak resident size of its run (peak_rss_MB, the process's peak reset before the run).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define XMD_H
#include <jpeglib.h>

#include "../PeakMemory.h"
#include "RasterConversion.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "UTF8Ini.h"
#include "WatermarkMacroGenerator.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/windows.h"

namespace {

constexpr char16_t kPrinter[] = u"Bench Printer";
constexpr char16_t kFile[] = u"C:\\wm\\TlmWmV5.ini";
constexpr char16_t kPicture[] = u"C:\\wm\\a4.jpg";
constexpr int kWidth = 1240, kHeight = 1754;  // A4 at 150 dpi
constexpr DWORD kLanguages[] = {0x200, 0x80, 0x40};

// A smooth colour picture with a few sharp edges, as a logo scanned to A4 would be.
std::vector<unsigned char> const& Rgb() {
  static std::vector<unsigned char> const rows = [] {
    std::vector<unsigned char> r(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        unsigned char* p = r.data() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
        bool const band = ((x + y) / 97) % 5 == 0;
        p[0] = static_cast<unsigned char>(band ? 20 : 255 - x * 100 / kWidth);
        p[1] = static_cast<unsigned char>(band ? 40 : 255 - y * 100 / kHeight);
        p[2] = static_cast<unsigned char>(band ? 160 : 230);
      }
    return r;
  }();
  return rows;
}

std::string WriteJpeg() {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  info.density_unit = 1;
  info.X_density = info.Y_density = 150;
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < kHeight; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(Rgb().data() + static_cast<std::size_t>(y) * kWidth * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

// One root for the run: a printer whose driver allows colour and the watermark of the picture.
struct Setting {
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer{kPrinter, u"Bench Printer Driver"};
  std::string jpeg = WriteJpeg();
  Setting() {
    std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm"));
    std::ofstream(tlm::platform::MapPath(kPicture), std::ios::binary) << jpeg;
    UTF8Ini ini;
    auto put = [&](LPCWSTR key, LPCWSTR value) { ini.WritePrivateProfileStringW(u"1", key, value, kFile); };
    put(u"Version", u"4");
    put(u"BmpFile", kPicture);
    put(u"Scale", u"100");
    put(u"Density", u"50");
    std::u16string colour = u"Color";
    SetPrinterDataExW(printer.Get(), u"PrinterDriverData", u"xColor", REG_SZ, reinterpret_cast<LPBYTE>(colour.data()),
                      static_cast<DWORD>((colour.size() + 1) * sizeof(char16_t)));
  }
};

Setting& TheSetting() {
  static Setting* setting = new Setting;
  return *setting;
}

using tlm::bench::PeakMegabytes;
using tlm::bench::ResetPeak;

DEVMODEW A4(int dpi, bool colour) {
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR | DM_ORIENTATION;
  dm.dmPaperWidth = 2100;
  dm.dmPaperLength = 2970;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPrintQuality = dm.dmYResolution = static_cast<short>(dpi);
  dm.dmColor = colour ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  return dm;
}

void BM_BitmapMacro(benchmark::State& state) {
  Setting& setting = TheSetting();
  int const dpi = static_cast<int>(state.range(0));
  bool const colour = state.range(1) != 0;
  DWORD const language = kLanguages[state.range(2)];
  DEVMODEW const dm = A4(dpi, colour);
  DWORD const flags = 0x800 | (language == 0x200 ? 0x4 : 0);
  (void)setting;
  ResetPeak();
  std::size_t bytes = 0;
  for (auto _ : state) {
    PDLMACRO* macro = Gen5xGenerateWmPDL(nullptr, &dm, kPrinter, kFile, 1, 100, flags, language, ByteBuffer(), nullptr,
                                         FALSE);
    if (!macro) {
      state.SkipWithError("no macro");
      break;
    }
    bytes = macro->cbSize;
    Gen5xGenerateWmPDLCleanup(macro);
  }
  state.counters["macro_MB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["peak_rss_MB"] = PeakMegabytes();
}
BENCHMARK(BM_BitmapMacro)
    ->ArgsProduct({{300, 600}, {1, 0}, {0, 1, 2}})
    ->ArgNames({"dpi", "colour", "language"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// libjpeg decoding of the picture into rows.
std::vector<unsigned char> Decode(std::string const& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<unsigned char const*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  std::vector<unsigned char> rows(static_cast<std::size_t>(info.output_width) * info.output_height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rows.data() + static_cast<std::size_t>(info.output_scanline) * info.output_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return rows;
}

void PngWrite(png_structp png, png_bytep, png_size_t count) {
  *static_cast<std::size_t*>(png_get_io_ptr(png)) += count;
}
void PngFlush(png_structp) {}

// The rows encoded by libpng (only the size kept).
std::size_t EncodePng(std::vector<unsigned char> const& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::size_t written = 0;
  png_set_write_fn(png, &written, PngWrite, PngFlush);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(rows.data() + static_cast<std::size_t>(y) * kWidth * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return written;
}

// The rows scaled to the device size, thresholded and PackBits-compressed.
std::size_t EncodePackBits(std::vector<unsigned char> const& rows, int dpi) {
  int const width = 2100 * dpi / 254, height = 2970 * dpi / 254;
  int const rowBytes = (width + 7) / 8;
  std::vector<unsigned char> bits(static_cast<std::size_t>(rowBytes)), out(static_cast<std::size_t>(rowBytes) * 2 + 2);
  std::size_t total = 0;
  for (int y = 0; y < height; ++y) {
    std::fill(bits.begin(), bits.end(), 0);
    unsigned char const* source = rows.data() + static_cast<std::size_t>(y * kHeight / height) * kWidth * 3;
    for (int x = 0; x < width; ++x) {
      unsigned char const* p = source + static_cast<std::size_t>(x * kWidth / width) * 3;
      if ((p[0] * 3 + p[1] * 6 + p[2]) / 10 < 128) bits[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    total += static_cast<std::size_t>(PackBitsCompress(out.data(), static_cast<int>(out.size()), bits.data(), rowBytes));
  }
  return total;
}

void BM_DecodeAndEncode(benchmark::State& state) {
  Setting& setting = TheSetting();
  int const dpi = static_cast<int>(state.range(0));
  bool const colour = state.range(1) != 0;
  ResetPeak();
  for (auto _ : state) {
    std::vector<unsigned char> const rows = Decode(setting.jpeg);
    benchmark::DoNotOptimize(colour ? EncodePng(rows) : EncodePackBits(rows, dpi));
  }
  state.counters["peak_rss_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DecodeAndEncode)
    ->ArgsProduct({{300, 600}, {1, 0}})
    ->ArgNames({"dpi", "colour"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

// Watermark output paths beside a peer doing the same work: PackBits of an A4 600-dpi monochrome
// page against zlib's compress2 at level 1 (BM_PackBitsPage / BM_ZlibLevel1Page), JPEG rows
// through the temporary-file destination against libjpeg writing to memory (BM_JpegTempFile /
// BM_JpegMemory), and a 100,000-point line list through the PCL XL emitter against fwrite of the
// same points to a memory stream (BM_EmitterLineList / BM_FwriteLineList).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#define XMD_H
#include <jpeglib.h>

#include "JpegCompressor.h"
#include "PCLXLEmitter.h"
#include "RasterConversion.h"
#include "TempRoot.h"

namespace {

// 4960 pixels divide evenly into 620 bytes, so a row needs no padding bits at its end.
constexpr int kPageWidthBytes = 4960 / 8;  // 210 mm at 600 dpi
constexpr int kPageRows = 7016;            // 297 mm at 600 dpi
constexpr int kJpegWidth = 600, kJpegHeight = 400;
constexpr int kPoints = 100000;

// A watermark-like monochrome page: white with diagonal strokes of text-sized marks.
std::vector<unsigned char> const& Page() {
  static std::vector<unsigned char> const page = [] {
    std::vector<unsigned char> p(static_cast<std::size_t>(kPageWidthBytes) * kPageRows, 0);
    // Each row holds one run of at most 40 marked bytes, which moves a byte to the right every
    // three rows and is cut at the right edge instead of wrapping. Row 1857 starts at byte 619 and
    // marks just that one; row 1860 starts again at byte 0. The bytes cycle through F0, 78, 3C and
    // 1E.
    for (int y = 0; y < kPageRows; ++y)
      for (int x = (y / 3) % kPageWidthBytes, n = 0; n < 40 && x < kPageWidthBytes; ++x, ++n)
        p[static_cast<std::size_t>(y) * kPageWidthBytes + static_cast<std::size_t>(x)] = static_cast<unsigned char>(0xF0 >> (n % 4));
    return p;
  }();
  return page;
}

void BM_PackBitsPage(benchmark::State& state) {
  auto const& page = Page();
  // Room for one row, reused for all of them, as only the lengths are kept. PackBits adds about
  // one byte per 128 to data it cannot shrink, so 620 bytes grow to 625 at worst, within the 1240
  // here.
  std::vector<unsigned char> out(kPageWidthBytes * 2);
  for (auto _ : state) {
    std::size_t total = 0;
    for (int y = 0; y < kPageRows; ++y)
      total += static_cast<std::size_t>(PackBitsCompress(out.data(), static_cast<int>(out.size()),
                                                          page.data() + static_cast<std::size_t>(y) * kPageWidthBytes,
                                                          kPageWidthBytes));
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PackBitsPage)->Unit(benchmark::kMillisecond);

void BM_ZlibLevel1Page(benchmark::State& state) {
  auto const& page = Page();
  std::vector<unsigned char> out(compressBound(kPageWidthBytes));
  for (auto _ : state) {
    std::size_t total = 0;
    for (int y = 0; y < kPageRows; ++y) {
      // compress2 takes the room available in this variable and leaves the compressed size in it,
      // so it is set again for each row. Otherwise a row would get only as much room as the
      // previous one had filled.
      uLongf length = static_cast<uLongf>(out.size());
      compress2(out.data(), &length, page.data() + static_cast<std::size_t>(y) * kPageWidthBytes, kPageWidthBytes, 1);
      total += length;
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ZlibLevel1Page)->Unit(benchmark::kMillisecond);

// Interleaved RGB rows without padding, 720,000 bytes, holding a diagonal gradient that wraps at
// 256. The pixel at x 10, y 20 is 50, 100, 150.
std::vector<unsigned char> const& JpegRows() {
  static std::vector<unsigned char> const rows = [] {
    std::vector<unsigned char> r;
    for (int y = 0; y < kJpegHeight; ++y)
      for (int x = 0; x < kJpegWidth; ++x)
        for (int c = 0; c < 3; ++c) r.push_back(static_cast<unsigned char>((x + 2 * y + 50 * c) & 0xFF));
    return r;
  }();
  return rows;
}

void BM_JpegTempFile(benchmark::State& state) {
  tlm::testing::TempRoot root;
  JpegCompressor jpeg;
  ByteBuffer out;
  for (auto _ : state) benchmark::DoNotOptimize(jpeg.CompressRows(JpegRows().data(), kJpegHeight, kJpegWidth, kJpegHeight, true, out));
}
BENCHMARK(BM_JpegTempFile)->Unit(benchmark::kMillisecond);

void BM_JpegMemory(benchmark::State& state) {
  for (auto _ : state) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error handler goes in before jpeg_create_compress, which may already report through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null buffer with size zero makes jpeg_mem_dest allocate and grow the memory itself; it
    // stays the caller's to free, even after jpeg_destroy_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kJpegWidth;
    info.image_height = kJpegHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they also reset the
    // quality, so 83 is set after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 83, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < kJpegHeight; ++y) {
      JSAMPROW row = const_cast<JSAMPROW>(JpegRows().data() + static_cast<std::size_t>(y) * kJpegWidth * 3);
      jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing writes out the last bytes, and only then are the buffer pointer and size final.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    benchmark::DoNotOptimize(size);
    free(buffer);
  }
}
BENCHMARK(BM_JpegMemory)->Unit(benchmark::kMillisecond);

std::vector<POINT> const& LinePoints() {
  static std::vector<POINT> const points = [] {
    std::vector<POINT> p(kPoints);
    std::mt19937 random(3);
    LONG x = 1000, y = 1000;
    for (auto& point : p) {
      // The remainder, 0 to 40, is unsigned and is cast before 20 is subtracted, giving steps of
      // -20 to 20 without wrapping. The fixed seed gives both line benchmarks the same walk in
      // every run.
      x += static_cast<LONG>(random() % 41) - 20;
      y += static_cast<LONG>(random() % 41) - 20;
      point = POINT{x, y};
    }
    return p;
  }();
  return points;
}

void BM_EmitterLineList(benchmark::State& state) {
  PCLXLEmitter emitter;
  for (auto _ : state) {
    ByteBuffer out;
    POINT current{1000, 1000};
    emitter.xl_linepath(kPoints, LinePoints().data(), current, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_EmitterLineList)->Unit(benchmark::kMillisecond);

void BM_FwriteLineList(benchmark::State& state) {
  for (auto _ : state) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    for (POINT const& p : LinePoints()) {
      std::int16_t xy[2] = {static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
      std::fwrite(xy, sizeof xy, 1, stream);
    }
    // Closing the stream brings the buffer pointer and size up to date, so both are used only
    // after it.
    std::fclose(stream);
    benchmark::DoNotOptimize(size);
    free(buffer);
  }
}
BENCHMARK(BM_FwriteLineList)->Unit(benchmark::kMillisecond);

}  // namespace

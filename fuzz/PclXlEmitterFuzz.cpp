// Fuzz target of the PCL XL emitter's point-list and raster entries: the input gives the sizes,
// points and rows; every stream written must read back whole with the tests' PCL XL reader, and
// the row compressors must stay inside their destinations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PCLXLEmitter.h"
#include "PclXlReader.h"
#include "RasterConversion.h"

namespace {

// Bytes of the input taken in order; zeros once it runs out.
struct Input {
  std::uint8_t const* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint32_t Take(int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(at < size ? data[at++] : 0) << (8 * i);
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  PCLXLEmitter emitter;
  ByteBuffer out;
  int count = static_cast<int>(in.Take(2) % 300);
  std::vector<POINT> points(static_cast<std::size_t>(count));
  // Values of one to three bytes, signed: beyond 16 bits they need the page moved and scaled. (A
  // 32-bit origin is reached in steps of 32767, so full 32-bit values cost thousands of operators.)
  int scale = static_cast<int>(in.Take(1) % 3);
  for (auto& p : points) {
    auto value = [&] {
      std::int32_t v = static_cast<std::int32_t>(in.Take(scale + 1));
      return v - (1 << (8 * (scale + 1) - 1));
    };
    p.x = value();
    p.y = value();
  }
  POINT current{static_cast<LONG>(in.Take(2)), static_cast<LONG>(in.Take(2))};
  emitter.xl_linepath(count, points.data(), current, out);
  emitter.xl_bezierpath(count, points.data(), current, out);
  if (count >= 2) {
    emitter.xl_setcursor(points[0], out);
    emitter.xl_rectangle(points[0], points[1], out);
    emitter.xl_roundrectangle(points[0], points[1], POINT{static_cast<LONG>(in.Take(2)), static_cast<LONG>(in.Take(2))}, out);
  }
  if (count >= 4) emitter.xl_pie(points[0], points[1], points[2], points[3], out);

  // Rows of a random width, compressed and sent as an image block.
  std::size_t width = in.Take(2) % 2048 + 1;
  std::vector<unsigned char> seed(width), row(width);
  for (std::size_t i = 0; i < width; ++i) row[i] = static_cast<unsigned char>(in.Take(1));
  std::size_t capacity = in.Take(2) % (2 * width + 8);
  std::vector<unsigned char> packed(capacity + 1, 0xEE);
  int n = PackBitsCompress(packed.data(), static_cast<int>(capacity), row.data(), static_cast<int>(width));
  if (n > static_cast<int>(capacity) || packed[capacity] != 0xEE || (n < 0 && n != -static_cast<int>(width))) std::abort();
  std::vector<unsigned char> delta(capacity + 1, 0xEE);
  int d = DeltaRowCompress(delta.data(), static_cast<int>(capacity), seed.data(), row.data(), static_cast<int>(width));
  if (d > static_cast<int>(capacity) || delta[capacity] != 0xEE) std::abort();
  if (n > 0) {
    emitter.xl_beginimage(0, 3, static_cast<WORD>(width), 1, static_cast<WORD>(width), 1, out);
    emitter.xl_readimage(0, 1, 1, 0, static_cast<DWORD>(n), packed.data(), out);
    emitter.xl_endimage(out);
  }
  WORD pairs[8];
  for (auto& v : pairs) v = static_cast<WORD>(in.Take(2));
  emitter.xl_beginscan(out);
  emitter.xl_scanline_data(static_cast<WORD>(in.Take(2)), static_cast<WORD>(in.Take(2)), 4, pairs, out);
  emitter.xl_endscan(out);

  if (!tlm::testing::PclXlReader::Read(std::vector<unsigned char>(out.begin(), out.end()))) std::abort();
  return 0;
}

// CTxtWaterMark::WriteHpgl2: the text's flattened outline as HP-GL/2 polylines inside PCL: the
// prologue with the scaling and colour set-up, the fill colour or density pattern, every point
// as a polyline-encoded difference, and the epilogue back to PCL.
#include <cmath>
#include <cstdio>
#include <string>

#include "CTxtWaterMark.h"
#include "RecordedOutline.h"

namespace {

constexpr DWORD kBlended = 0x2;
constexpr char kEscape = 27;

// The standard 16 × 16 ordered-dither (Bayer) threshold of a cell, 0 to 255: the 2 × 2 matrix
// (0 2 / 3 1) repeated, the lowest bits of x and y choosing the most significant digit.
int Bayer(int x, int y) {
  int value = 0;
  for (int bit = 0; bit < 4; ++bit) {
    int const xb = (x >> bit) & 1, yb = (y >> bit) & 1;
    value = value * 4 + (((xb ^ yb) << 1) | yb);
  }
  return value;
}

}  // namespace

void CTxtWaterMark::WritePeNumber(int value) {
  unsigned long long u = 2ull * static_cast<unsigned long long>(std::llabs(static_cast<long long>(value)));
  if (value < 0) u += 1;
  std::string bytes;
  while (u >= 64) {
    bytes += static_cast<char>(u % 64 + 63);
    u /= 64;
  }
  bytes += static_cast<char>(u + 191);
  WriteBytes(bytes.data(), bytes.size());
}

void CTxtWaterMark::WriteHpgl2(HDC dc, CXString const& text, short dmColor, int resolution, COLORREF colour,
                               int density, POINT centre, DWORD flags, POINT at) {
  // Without any outline nothing is written, so that the job never stays in HP-GL/2 mode.
  RecordedOutline const outline = RecordedOutline::Read(dc, text, at, true);
  if (outline.Empty()) return;
  bool const colourJob = dmColor == DMCOLOR_COLOR;
  char factor[64];
  double const f = std::floor(600.0 / resolution * 1.69333333 * 1e6 + 0.5) / 1e6;
  std::snprintf(factor, sizeof factor, "%.6f", f);
  std::string out(1, kEscape);
  out += std::string("%1BIN;TR0SC0,") + factor + ",0,-" + factor + ",";
  out += "2;RO0IR0,100,100,0;WU0;PW0.000000;LT;LA2,1;LA1,1;LA3";
  out += colourJob ? ",0.000000;NP12;PC0,255,255,255;PC1,0,0,0;" : ",0.000000;SP1PP1;FT1;AC0,0;";
  out += "MC1," + std::to_string((flags & kBlended) ? 160 : 240) + ";";
  if (colourJob) {
    out += "IW;PC7," + std::to_string(colour & 0xFF) + "," + std::to_string((colour >> 8) & 0xFF) + "," +
           std::to_string((colour >> 16) & 0xFF) + ";";
  } else {
    int const level = static_cast<int>(std::floor(DrawnDensity(density) * 256 / 100.0 + 0.5));
    out += "IW;RF1,16,16,";
    for (int i = 0; i < 256; ++i) {
      out += Bayer(i % 16, i / 16) + 1 <= level ? "1" : "0";
      out += i + 1 < 256 ? "," : ";";
    }
  }
  WriteBytes(out.data(), out.size());

  m_pePoints = 0;
  std::size_t index = 0;
  for (int count : outline.perCharacter) {
    std::size_t const end = index + static_cast<std::size_t>(count);
    bool firstOfCharacter = true;
    for (; index < end; ++index) {
      POINT const p = outline.points[index];
      BYTE const type = outline.types[index] & ~PT_CLOSEFIGURE;
      if (m_pePoints == 0) {
        WriteAscii("PE<=");
        WritePeNumber(centre.x + p.x);
        WritePeNumber(centre.y + p.y);
        WriteAscii(";PM;PE");
      } else {
        if (type == PT_MOVETO && !firstOfCharacter) WriteAscii(";PM1;PE<");
        WritePeNumber(p.x - m_peX);
        WritePeNumber(p.y - m_peY);
      }
      m_peX = p.x;
      m_peY = p.y;
      ++m_pePoints;
      firstOfCharacter = false;
    }
    if (count > 0) WriteAscii(";PM1;PE<");
  }
  std::string tail = ";PM2;";
  tail += colourJob ? "SP7" : "FT11,1;";
  tail += "FP0;SV0;";
  tail += kEscape;
  tail += "%0A";
  WriteBytes(tail.data(), tail.size());
}

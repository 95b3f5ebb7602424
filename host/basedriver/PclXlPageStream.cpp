// The PCL XL job stream's parts, written through the package's PCL XL emitter, in the
// little-endian binding the stream header names.
#include "PclXlPageStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "PCLXLEmitter.h"
#include "tlmwin/text.h"

namespace {

constexpr char kUniversalExit[] = "\x1b%-12345X";
// Enumerations of the PCL XL protocol.
constexpr unsigned char kInch = 0, kNoReporting = 0, kDefaultDataSource = 0, kBinaryLowByteFirst = 1;
constexpr unsigned char kGray = 0, kRgb = 1;
constexpr WORD kPortrait = 0, kLandscape = 1;
constexpr WORD kVerticalBinding = 1, kHorizontalBinding = 0, kFrontSide = 0, kBackSide = 1;
constexpr WORD kLeftOut = 0x8000;
// Roman-8, the symbol set of the page's number.
constexpr WORD kRoman8 = 277;
// PCL XL names its fonts in 16 characters.
constexpr char kContentFont[] = "Courier         ";

// The media sizes PCL XL names by number, by the DEVMODE's paper.
struct NamedMedia {
  short paper;
  WORD media;
};
constexpr NamedMedia kNamedMedia[] = {
    {1, 0},   // Letter
    {5, 1},   // Legal
    {9, 2},   // A4
    {7, 3},   // Executive
    {4, 4},   // Ledger
    {8, 5},   // A3
    {20, 6},  // Envelope #10
    {37, 7},  // Monarch envelope
    {28, 8},  // C5 envelope
    {27, 9},  // DL envelope
    {12, 10}, // JIS B4
    {13, 11}, // JIS B5
    {34, 12}, // B5 envelope
    {43, 14}, // Japanese postcard
    {11, 16}, // A5
};

// The sizes of those media, in tenths of a millimetre: a DEVMODE that gives its paper by size
// (a form of the driver's own) gets the named one of that size.
struct MediaDimensions {
  WORD media;
  long width, length;
};
constexpr MediaDimensions kMediaDimensions[] = {
    {0, 2159, 2794}, {1, 2159, 3556}, {2, 2100, 2970}, {3, 1842, 2667}, {4, 2794, 4318},
    {5, 2970, 4200}, {6, 1048, 2413}, {7, 984, 1905},  {8, 1620, 2290}, {9, 1100, 2200},
    {10, 2570, 3640}, {11, 1820, 2570}, {12, 1760, 2500}, {14, 1000, 1480}, {16, 1480, 2100},
};
// How far a size may lie from a named one's and still be it: rounding to whole millimetres.
constexpr long kSizeSlack = 5;

std::optional<WORD> NamedMediaOf(JobSettings const& settings) {
  for (NamedMedia const& named : kNamedMedia)
    if (named.paper == settings.paper) return named.media;
  for (MediaDimensions const& size : kMediaDimensions)
    if (std::abs(size.width - settings.paperWidth) <= kSizeSlack && std::abs(size.length - settings.paperLength) <= kSizeSlack)
      return size.media;
  return std::nullopt;
}

// The tray PCL XL takes for the DEVMODE's: the named ones, then a tray of the driver's own
// (from DMBIN_USER) as an external tray.
WORD MediaSource(short bin) {
  constexpr short kUserBin = 256;
  constexpr WORD kAutoSelect = 1, kFirstExternal = 8, kLastExternal = 248;
  switch (bin) {
    case 0: return kLeftOut;
    case 1: return 4;   // upper: the upper cassette
    case 2: return 5;   // lower: the lower cassette
    case 3: return 7;   // middle: the third cassette
    case 4: return 2;   // manual feed
    case 5: return 6;   // envelope tray
    case 6: return 2;   // manual envelope feed
    case 7: return kAutoSelect;
    case 11: return 7;  // large capacity: the third cassette
    default: break;
  }
  if (bin >= kUserBin) return static_cast<WORD>(std::min<int>(kFirstExternal + (bin - kUserBin), kLastExternal));
  return kAutoSelect;
}

CXString Wide(std::string_view text) {
  std::u16string wide(text.begin(), text.end());
  return CXString(wide.c_str());
}

// Only digits of a PJL value: a value from elsewhere cannot end its line.
std::string Digits(long value) { return std::to_string(value < 0 ? 0 : value); }

}  // namespace

PclXlJobStream::PclXlJobStream() : codePage_(GetACP()), font_(Wide(kContentFont)) {}

void PclXlJobStream::Take(std::string& out) {
  out.append(buffer_.begin(), buffer_.end());
  buffer_.clear();
}

CXString const& PclXlJobStream::MediaType(JobSettings const& settings) {
  std::string name = settings.MediaTypeName();
  if (name != mediaTypeName_) {
    mediaType_ = Wide(name);
    mediaTypeName_ = std::move(name);
  }
  return mediaType_;
}

std::string PclXlJobStream::Opening(JobSettings const& settings, int dpi, PclXlClass protocol,
                                    std::string const& pjlLines) {
  std::string stream = std::string(kUniversalExit) + "@PJL JOB\r\n";
  stream += "@PJL SET RESOLUTION=" + Digits(dpi) + "\r\n";
  if (settings.collate && settings.copies > 1) stream += "@PJL SET QTY=" + Digits(settings.copies) + "\r\n";
  if (!settings.outputBin.empty()) {
    std::string bin;
    for (char c : settings.outputBin) bin += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    stream += "@PJL SET OUTBIN=" + bin + "\r\n";
  }
  stream += std::string("@PJL SET RENDERMODE=") + (settings.colour ? "COLOR" : "GRAYSCALE") + "\r\n";
  stream += pjlLines;
  stream += "@PJL ENTER LANGUAGE=PCLXL\r\n";
  stream += ") HP-PCL XL;" + Digits(protocol.high) + ";" + Digits(protocol.low) + "\n";
  PCLXLEmitter emitter(codePage_);
  emitter.xl_beginsession(static_cast<WORD>(dpi), static_cast<WORD>(dpi), kInch, kNoReporting, buffer_);
  emitter.xl_opendatasource(kDefaultDataSource, kBinaryLowByteFirst, buffer_);
  Take(stream);
  return stream;
}

void PclXlJobStream::AppendPageBegin(JobSettings const& settings, DWORD page, std::string& out) {
  PCLXLEmitter emitter(codePage_);
  WORD const orientation = settings.landscape ? kLandscape : kPortrait;
  WORD const source = MediaSource(settings.source);
  CXString const& mediaType = MediaType(settings);
  bool const duplex = settings.sides != JobSides::kOneSided;
  WORD const binding = settings.sides == JobSides::kShortEdge ? kHorizontalBinding : kVerticalBinding;
  WORD const side = page % 2 == 1 ? kFrontSide : kBackSide;
  if (std::optional<WORD> const media = NamedMediaOf(settings)) {
    emitter.xl_beginpage(orientation, source, *media, mediaType, kLeftOut, duplex, binding, side, buffer_);
  } else {
    // Any other paper by its size, in inches; Letter when the DEVMODE gives none.
    float const width = settings.paperWidth > 0 ? static_cast<float>(settings.paperWidth / 254.0) : 8.5f;
    float const length = settings.paperLength > 0 ? static_cast<float>(settings.paperLength / 254.0) : 11.0f;
    emitter.xl_beginpage(orientation, source, width, length, kInch, mediaType, kLeftOut, duplex, binding, side,
                         buffer_);
  }
  Take(out);
}

void PclXlJobStream::AppendPageContent(JobSettings const& settings, DWORD page, int x, int y, int height,
                                       std::string& out) {
  PCLXLEmitter emitter(codePage_);
  emitter.xl_setcolorspace_simple(settings.colour ? kRgb : kGray, buffer_);
  if (settings.colour)
    emitter.xl_setbrushsource_rgb(0, buffer_);
  else
    emitter.xl_setbrushsource_gray(0, buffer_);
  emitter.xl_SetFont(font_, static_cast<float>(height), kRoman8, buffer_);
  emitter.xl_setcursor(POINT{x, y}, buffer_);
  // "Page " and the page's number, as character codes.
  WORD codes[16] = {'P', 'a', 'g', 'e', ' '};
  WORD count = 5;
  char digits[12];
  int const length = std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(page));
  for (int i = 0; i < length; ++i) codes[count++] = static_cast<unsigned char>(digits[i]);
  emitter.xl_Text(count, codes, false, false, nullptr, nullptr, buffer_);
  Take(out);
}

void PclXlJobStream::AppendPageEnd(JobSettings const& settings, std::string& out) {
  PCLXLEmitter emitter(codePage_);
  emitter.xl_endpage(static_cast<WORD>(settings.collate ? 0 : settings.copies), buffer_);
  Take(out);
}

std::string PclXlJobStream::PageBegin(JobSettings const& settings, DWORD page) {
  std::string out;
  AppendPageBegin(settings, page, out);
  return out;
}

std::string PclXlJobStream::PageContent(JobSettings const& settings, DWORD page, int x, int y, int height) {
  std::string out;
  AppendPageContent(settings, page, x, y, height, out);
  return out;
}

std::string PclXlJobStream::PageEnd(JobSettings const& settings) {
  std::string out;
  AppendPageEnd(settings, out);
  return out;
}

std::string PclXlJobStream::Page(JobSettings const& settings, DWORD page, int x, int y, int height) {
  std::string out;
  AppendPageBegin(settings, page, out);
  AppendPageContent(settings, page, x, y, height, out);
  AppendPageEnd(settings, out);
  return out;
}

std::string PclXlJobStream::Closing() {
  PCLXLEmitter emitter(codePage_);
  emitter.xl_closedatasource(buffer_);
  emitter.xl_endsession(buffer_);
  std::string out;
  Take(out);
  return out + kUniversalExit + "@PJL EOJ\r\n" + kUniversalExit;
}

namespace PclXlPageStream {

std::string Opening(JobSettings const& settings, int dpi, PclXlClass protocol, std::string const& pjlLines) {
  return PclXlJobStream().Opening(settings, dpi, protocol, pjlLines);
}

std::string PageBegin(JobSettings const& settings, DWORD page) { return PclXlJobStream().PageBegin(settings, page); }

std::string PageContent(JobSettings const& settings, DWORD page, int x, int y, int height) {
  return PclXlJobStream().PageContent(settings, page, x, y, height);
}

std::string PageEnd(JobSettings const& settings) { return PclXlJobStream().PageEnd(settings); }

std::string Closing() { return PclXlJobStream().Closing(); }

}  // namespace PclXlPageStream

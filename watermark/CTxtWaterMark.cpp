// CTxtWaterMark: construction, the text keys of a section, colour and geometry rules.
#include "CTxtWaterMark.h"

#include <cmath>

#include "PrintDriver.h"
#include "Printer.h"

namespace {

// Texts and names are cut to this many characters, face names to this many.
constexpr int kTextLimit = 255;
// LOGFONTW keeps the face name in 32 characters, so 31 leaves room for the terminator.
constexpr int kFaceLimit = 31;
// The driver capability bit that allows colour watermarks.
constexpr std::uint64_t kColourWatermarks = 0x800;

// Whether the printer's driver draws colour watermarks; false for a missing or bad handle.
bool DriverAllowsColour(HANDLE printer) {
  // A printer that can't be asked counts as one without colour: bad handles leave here, and an
  // exception from the driver query becomes false, so the constructor still completes.
  if (!printer || printer == INVALID_HANDLE_VALUE || !Printer::IsValidHandle(printer)) return false;
  try {
    PrintDriver driver;
    return (driver.GetDriverCapability(printer, 0x1800) & kColourWatermarks) != 0;
  } catch (...) {
    return false;
  }
}

}  // namespace

CTxtWaterMark::CTxtWaterMark() : CWaterMark(0, CXString(), nullptr) {
  m_colourAllowed = 1;
  m_red = m_green = m_blue = 255;
}

// LoadKind reads m_colourAllowed to decide whether the stored colour counts, so the flag and the
// starting colour must be set before Initialize. Initialize runs in this body because virtual
// calls made while the base is being constructed would not reach this class.
CTxtWaterMark::CTxtWaterMark(int id, CXString const& path, HANDLE printer, bool colourWanted)
    : CWaterMark(0, path, printer) {
  m_colourAllowed = colourWanted && DriverAllowsColour(printer) ? 1 : 0;
  m_red = m_green = m_blue = m_colourAllowed ? 255 : 0;
  Initialize(id);
}

CTxtWaterMark::~CTxtWaterMark() {
  // Draw stores the caller's output handle here without duplicating it, so the handle of the last
  // stream drawing is closed together with this object.
  if (m_output != INVALID_HANDLE_VALUE && m_output) CloseHandle(m_output);
}

LOGFONTW CTxtWaterMark::GetLogFont() const {
  LOGFONTW font = m_font;
  // The remainder keeps its sign: 4500 becomes 900 and -4500 becomes -900, in tenths of a degree.
  font.lfEscapement %= 3600;
  return font;
}

bool CTxtWaterMark::SectionIsOwnKind() const { return !IsBitmapWatermark(m_id, m_path); }

void CTxtWaterMark::LoadKind() {
  m_text = ReadIniString(u"Text").Left(kTextLimit);
  // Without colour the stored channels are ignored and the black set by the constructor stays.
  if (m_colourAllowed) {
    m_red = static_cast<BYTE>(ReadIniInt(u"Red"));
    m_green = static_cast<BYTE>(ReadIniInt(u"Green"));
    m_blue = static_cast<BYTE>(ReadIniInt(u"Blue"));
  }
  // Clearing the whole structure also supplies the terminator behind the face name, which is
  // copied below without one.
  m_font = LOGFONTW{};
  m_font.lfHeight = ReadIniInt(u"FontHeight");
  m_font.lfEscapement = ReadIniInt(u"FontEscapement");
  m_font.lfWeight = ReadIniInt(u"FontWeight");
  m_font.lfItalic = static_cast<BYTE>(ReadIniInt(u"FontItalic"));
  m_font.lfUnderline = static_cast<BYTE>(ReadIniInt(u"FontUnderline"));
  m_font.lfStrikeOut = static_cast<BYTE>(ReadIniInt(u"FontStrikeOut"));
  m_font.lfCharSet = static_cast<BYTE>(ReadIniInt(u"FontCharSet"));
  CXString face = ReadIniString(u"FontFaceName").Left(kFaceLimit);
  for (int i = 0; i < face.GetLength(); ++i) m_font.lfFaceName[i] = face.GetAt(i);
  // The setters normalise what the file holds: a switch other than 1 becomes 0, as does a format
  // outside 0 to 7.
  SetDateTimeAutoUpdate(ReadIniInt(u"DateTimeAutoUpdate"));
  SetTimeStampFormat(ReadIniInt(u"TimeStampFormat"));
}

int CTxtWaterMark::Save() {
  auto number = [](int value) {
    CXString text;
    text.Format(u"%d", value);
    return text;
  };
  return SaveSection(true, {{u"Text", m_text},
                            {u"Red", number(m_red)},
                            {u"Blue", number(m_blue)},
                            {u"Green", number(m_green)},
                            {u"FontHeight", number(m_font.lfHeight)},
                            {u"FontEscapement", number(m_font.lfEscapement)},
                            {u"FontWeight", number(m_font.lfWeight)},
                            {u"FontItalic", number(m_font.lfItalic)},
                            {u"FontUnderline", number(m_font.lfUnderline)},
                            {u"FontStrikeOut", number(m_font.lfStrikeOut)},
                            {u"FontCharSet", number(m_font.lfCharSet)},
                            {u"FontFaceName", CXString(m_font.lfFaceName).Left(kFaceLimit)},
                            {u"DateTimeAutoUpdate", number(GetDateTimeAutoUpdate())},
                            {u"TimeStampFormat", number(m_timeStampFormat)}});
}

COLORREF CTxtWaterMark::MixedColour(BYTE red, BYTE green, BYTE blue, int density) {
  density = DrawnDensity(density);
  // Density 100 keeps the channel and 0 gives white; channel 0 at density 50 gives 127.5, cut to
  // 127.
  auto mix = [density](BYTE channel) {
    return static_cast<BYTE>(static_cast<int>(255.0 - density * (255.0 - channel) / 100.0));
  };
  return RGB(mix(red), mix(green), mix(blue));
}

POINT CTxtWaterMark::PageCentre(int width, int length, int resolution) {
  // An inch is 254 tenths of a millimetre, and half the page is wanted, hence 508. A4 (2100 ×
  // 2970) at 600 dpi gives 2480, 3507.
  return POINT{width * resolution / 508, length * resolution / 508};
}

int CTxtWaterMark::GrayLevel(COLORREF colour) {
  int const red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
  // The weights add up to 16, so white stays 255; pure green gives 143.
  return (5 * red + 9 * green + 2 * blue) / 16;
}

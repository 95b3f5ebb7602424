// CTxtWaterMark: a text watermark: its text, colour, font and time stamp, how it is stored, and
// how its outline is recorded and written in a page-description language or drawn on a context.
#pragma once

#include <cstdint>
#include <vector>

#include "CWaterMark.h"
#include "OperatingSystem.h"
#include "tlmwin/windows.h"

class ByteBuffer;

/// One text watermark for one drawing or one edit.
class CTxtWaterMark : public CWaterMark {
 public:
  /// Defaults with colour allowed (white text), nothing loaded: the predefined watermarks' start.
  CTxtWaterMark();
  /// Loads the id's section (or sets a new object's defaults for id -1). Colour is allowed when
  /// wanted and the printer's driver reports colour watermarks.
  CTxtWaterMark(int id, CXString const& path, HANDLE printer, bool colourWanted);
  ~CTxtWaterMark() override;

  int Save() override;
  void Initialize(int id) override { CWaterMark::Initialize(id); }

  virtual void SetRed(BYTE red) { m_red = red; }
  virtual BYTE GetRed() const { return m_red; }
  virtual void SetGreen(BYTE green) { m_green = green; }
  virtual BYTE GetGreen() const { return m_green; }
  virtual void SetBlue(BYTE blue) { m_blue = blue; }
  virtual BYTE GetBlue() const { return m_blue; }
  virtual void SetText(CXString const& text) { m_text = text; }
  virtual CXString GetText() const { return m_text; }
  virtual void SetLogFont(LOGFONTW const& font) { m_font = font; }
  /// The font with its escapement reduced to one turn.
  virtual LOGFONTW GetLogFont() const;
  virtual void SetDateTimeAutoUpdate(int on) { m_dateTimeAutoUpdate = on == 1 ? 1 : 0; }
  virtual int GetDateTimeAutoUpdate() const { return m_dateTimeAutoUpdate == 1 ? 1 : 0; }
  virtual void SetTimeStampFormat(int format) { m_timeStampFormat = static_cast<std::uint8_t>(format > 7 || format < 0 ? 0 : format); }
  virtual int GetTimeStampFormat() const { return m_timeStampFormat; }

  void SetPrintTime(FILETIME const& time) { m_printTime = time; }
  bool ColourAllowed() const { return m_colourAllowed != 0; }

  /// Records the text's outline on `dc` and writes it in the printer's language to `output`:
  /// PostScript with flag 0x4 (not in preview), else PCL XL with language flag 0x40, else HP-GL/2.
  /// 1 when drawn, 0 when the font cannot be made.
  int DrawToStream(HDC dc, DWORD flags, short dmColor, short orientation, int width, int length, int resolution,
                   int scale, HANDLE output, DWORD languageFlags);
  /// Records the outline and fills it on `dc` (the preview).
  int DrawToDevice(HDC dc, DWORD flags, short dmColor, short orientation, int width, int length, int resolution,
                   int scale);

  /// The colour mixed towards white by the density: 255 - density × (255 - channel) / 100.
  static COLORREF MixedColour(BYTE red, BYTE green, BYTE blue, int density);
  /// The density as drawn: a value of the file outside 0 to 100 is its nearest end, as the
  /// bitmap watermark takes it.
  static int DrawnDensity(int density) { return density < 0 ? 0 : density > 100 ? 100 : density; }
  /// The page centre in device pixels for a paper in tenths of a millimetre.
  static POINT PageCentre(int width, int length, int resolution);

 protected:
  void LoadKind() override;
  void NewDefaults() override {}
  bool SectionIsOwnKind() const override;

 private:
  // The set-up both draws share; the stream one calls `write` with the path recorded.
  enum class Target { Stream, Device };
  int Draw(Target target, HDC dc, DWORD flags, short dmColor, int width, int length, int resolution, int scale,
           HANDLE output, DWORD languageFlags);
  void WriteBytes(void const* bytes, std::size_t size);
  void WriteString(CXString const& text);
  void WriteAscii(char const* text);

 public:
  /// The writers of the recorded path (the device context's path, the text's characters
  /// measured one by one at the anchor `at`).
  void WritePostScript(HDC dc, CXString const& text, short dmColor, int resolution, COLORREF colour, int density,
                       int mode, POINT centre, POINT extra, DWORD flags, POINT at);
  void WriteHpgl2(HDC dc, CXString const& text, short dmColor, int resolution, COLORREF colour, int density,
                  POINT centre, DWORD flags, POINT at);
  void WritePclXl(HDC dc, CXString const& text, short dmColor, COLORREF colour, POINT centre, DWORD flags, POINT at);
  /// One polyline-encoded number of HP-GL/2 (base 64, eight-bit form).
  void WritePeNumber(int value);
  /// The gray level of a colour: (5 red + 9 green + 2 blue) / 16.
  static int GrayLevel(COLORREF colour);

 private:
  FILETIME m_printTime{};
  std::uint8_t m_timeStampFormat = 0;
  int m_dateTimeAutoUpdate = 0;
  BYTE m_red = 0;
  BYTE m_green = 0;
  BYTE m_blue = 0;
  int m_colourAllowed = 0;
  CXString m_text;
  LOGFONTW m_font{};
  int m_pePoints = 0;
  int m_peX = 0;
  int m_peY = 0;
  OperatingSystem m_os;
  HANDLE m_output = INVALID_HANDLE_VALUE;
};

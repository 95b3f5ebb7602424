// CBmpWaterMark: a bitmap watermark: its image file and scale, how it is stored, and how its
// image is lightened, placed on the page, cut to it and handed to the bitmap writers.
#pragma once

#include <cstddef>
#include <vector>

#include "CWaterMark.h"
#include "DrawPCLBitmap.h"
#include "tlmwin/windows.h"

/// The logical palette made for one image: a 4-byte header (version, count), then red, green,
/// blue and flags an entry, as the bitmap writers read it.
class CGDIGeneric {
 public:
  /// Lightens the DIB's own colour table by `density` percent and keeps the same colours as the
  /// palette. False (no palette) for images above 8 bits a pixel.
  bool CreateLightenedPalette(unsigned char* dib, std::size_t size, int density);
  /// A palette of the table's grays, lightened; the DIB is left as it is.
  bool CreateGrayPalette(unsigned char const* dib, std::size_t size, int density);
  /// The palette block, or null when there is none.
  unsigned char const* Palette() const { return m_palette.empty() ? nullptr : m_palette.data(); }

 private:
  std::vector<unsigned char> m_palette;
};

/// One bitmap watermark for one drawing or one edit.
class CBmpWaterMark : public CWaterMark {
 public:
  /// Loads the id's section (or sets a new object's defaults for id -1).
  CBmpWaterMark(int id, CXString const& path, HANDLE printer, bool colourWanted);

  int Save() override;
  void Initialize(int id) override { CWaterMark::Initialize(id); }

  /// A scale not above 0 becomes 1, above 1000 becomes 1000.
  virtual void SetScale(int scale) { m_scale = scale <= 0 ? 1 : scale > 1000 ? 1000 : scale; }
  virtual int GetScale() const { return m_scale <= 0 ? 1 : m_scale > 1000 ? 1000 : m_scale; }
  void SetImageFile(CXString const& file) { m_imageFile = file; }
  CXString const& GetImageFile() const { return m_imageFile; }
  bool ColourAllowed() const { return m_colourAllowed != 0; }

  /// Loads the image file and draws it into `output` (taken over and closed): PostScript with
  /// flag 0x4, PCL XL with language flag 0x40, else PCL 5. 1 when drawn.
  int Draw(HDC dc, DWORD flags, int orientation, int paperWidth, int paperLength, int resolution, HANDLE output,
           DWORD languageFlags, HalftoneMatrix const& matrix);
  /// The same over an already decoded packed DIB (a copy is lightened; `dib` is left as it is).
  int DrawDib(HGLOBAL dib, HDC dc, DWORD flags, int orientation, int paperWidth, int paperLength, int resolution,
              HANDLE output, DWORD languageFlags, HalftoneMatrix const& matrix);
  /// The same over a packed DIB this call may change: it is lightened where it lies and handed to
  /// the writers, so that a draw holds one decoded copy of the picture.
  int DrawInPlace(HGLOBAL dib, HDC dc, DWORD flags, int orientation, int paperWidth, int paperLength, int resolution,
                  HANDLE output, DWORD languageFlags, HalftoneMatrix const& matrix);
  /// Draws the image on `dc` as a preview of a page of `paperWidth` x `paperLength` tenths of a
  /// millimetre at `resolution` pixels an inch, placed as Draw places it: through the PostScript
  /// writer into `output` with flag 0x4, else stretched onto the context (ANDed with flag 0x2).
  /// 1 when drawn.
  int DrawPreview(HDC dc, DWORD flags, int orientation, int paperWidth, int paperLength, int resolution,
                  HANDLE output);

 protected:
  void LoadKind() override;
  void NewDefaults() override { m_scale = 100; }
  bool SectionIsOwnKind() const override { return IsBitmapWatermark(m_id, m_path); }

 private:
  CXString m_imageFile;
  int m_scale = 100;
  int m_colourAllowed = 0;
  CGDIGeneric m_gdi;
};

/// The largest decoded image accepted: width x height x 4 bytes (an A3 page at 1200 dpi fits).
constexpr std::size_t kMaxDibPixelBytes = std::size_t{1200} * 1000 * 1000;

/// A BMP file read into a packed DIB in movable global memory; null for a file that is not a
/// whole, uncompressed BMP of 1, 4, 8, 16, 24 or 32 bits within the size bound.
HGLOBAL LoadBmpAsDib(LPCWSTR path);

/// A picture file (BMP, JPEG, PNG or GIF, through the platform's OLE picture loading) as a packed
/// 24-bit DIB in movable global memory, with the file's resolution; null for a file that is not a
/// whole picture within the platform's size bound, or not a plain file.
HGLOBAL LoadImageAsDib(LPCWSTR path);

/// Whether a picture file looks loadable by LoadImageAsDib from its header alone, without
/// decoding it: a plain file within the size bound, a BMP, JPEG, PNG or GIF whose header is whole
/// and whose pixels fit the bound (a BMP's rows also within the file). Reads a few bytes only.
bool PictureFileFits(LPCWSTR path);

/// Stretches the whole packed DIB into `target` of `dc` (stretch mode COLORONCOLOR, the logical
/// palette selected and realized when there is one) with the raster operation; 1 when drawn.
int StretchDibToDevice(HDC dc, unsigned char const* block, std::size_t size, RECT const& target,
                       unsigned char const* logicalPalette, DWORD rop);

/// The picture's physical size in tenths of a millimetre from its pixels per metre (0 counts as
/// 10000); false for a block that is not a packed DIB.
bool GetDibPhysicalSize(unsigned char const* dib, std::size_t size, SIZE& physical);

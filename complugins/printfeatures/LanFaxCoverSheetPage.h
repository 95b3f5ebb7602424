// LanFaxCoverSheetPage: the cover sheet of a LAN-fax job as one page: its sender, recipient and
// notes blocks laid out at the printer's resolution, written as hand-made PostScript with the
// text as filled outlines, or drawn through a device context.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CXString.h"
#include "WatermarkMacro.h"
#include "tlmwin/windows.h"

class CExtEscape;

/// What the cover sheet shows; an empty block or line is left out.
struct LanFaxCoverSheetTexts {
  bool showSender = true;
  CXString senderHeading;
  std::vector<CXString> senderLines;  ///< name, organization, voice number, labelled fax number and e-mail
  bool showRecipients = true;
  CXString recipientHeading;
  std::vector<CXString> recipientLines;  ///< the recipients, or the cover sheet's custom text
  CXString notesHeading;
  CXString notes;
};

/// The page: where its blocks go and how they are drawn. Coordinates are device units of the
/// cover-sheet job (the DEVMODE's dots per inch), from the page's top left corner.
class LanFaxCoverSheetPage {
 public:
  /// Draws or (with DT_CALCRECT) measures a text in a rectangle; answers its height.
  using TextDrawer = std::function<int(LPCWSTR text, int length, RECT* rect, UINT format)>;

  /// A page of `width` x `length` device units at `dpi`.
  LanFaxCoverSheetPage(LanFaxCoverSheetTexts texts, int dpi, int width, int length);

  /// The margin around the blocks and the gap between them: three quarters and a quarter inch.
  int Margin() const { return m_dpi * 3 / 4; }
  int Gap() const { return m_dpi / 4; }
  /// The sender block's column (left half), the recipient block's (right half), and the notes'
  /// (the whole width below the taller of the two).
  RECT SenderColumn() const;
  RECT RecipientColumn() const;

  /// Lays the blocks out on the device context with "Helvetica" at 10 points (a normal and a
  /// bold font), each text through `draw`: measured, then drawn, one below the other.
  void Lay(HDC dc, TextDrawer const& draw) const;

  /// The whole PostScript page through the escape buffer: the procedures, the page matrix, the
  /// fill pattern and colour, piece A of a background watermark, the text, and the end marker.
  void WritePostScript(CExtEscape& escape, HDC dc, DEVMODEW const* devmode, PDLMACRO const* macro,
                       LONG drawMode) const;
  /// The page drawn through the device context (DrawTextW).
  void DrawGdi(HDC dc) const;

  /// A text in the rectangle as filled PostScript outlines (its glyphs' path, from BeginPath,
  /// DrawTextW, EndPath and GetPath); with DT_CALCRECT only measured. Answers the height.
  static int DrawTextAsPostScriptPath(CExtEscape& escape, HDC dc, LPCWSTR text, int length, RECT* rect, UINT format);
  /// The PostScript of a GDI path: "xN", its points as xM, xL and -xc with xC closing each
  /// figure, then "xF".
  static std::string PathAsPostScript(POINT const* points, BYTE const* types, int count);

 private:
  LanFaxCoverSheetTexts m_texts;
  int m_dpi, m_width, m_length;
};

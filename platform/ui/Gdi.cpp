// The device-context model: DCs, fonts, pens and brushes as handles, fixed text metrics for
// window DCs (8 by 16 units a character), the classic system colours and a record of what is
// drawn; printer DCs live in PrinterDc.cpp and are asked first.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "GdiDc.h"
#include "PrinterDcStore.h"
#include "WindowStore.h"
#include "tlmwin/errors.h"

namespace tlm::platform::ui {
namespace {

// Keeps device contexts, fonts, pens and brushes as plain records under made-up handle numbers,
// and logs text and lines instead of painting them. The create calls store a record in one of two
// maps and answer its key as the handle; later calls look that key up again, so a deleted handle
// is simply not found. SelectObject writes an object's handle into the DC record, and the drawing
// calls copy the selection of that moment into the log, so selecting has to come before drawing.
// One non-recursive mutex guards the maps and the log, so a function must release it before
// calling another that takes it.
enum class ObjectKind { Font, Pen, Brush };

// One record serves all three kinds. Pens and brushes use the colour; a font leaves it 0 and, when
// made by CreateFontIndirectW, carries its LOGFONTW instead.
struct GdiObject {
  ObjectKind kind;
  COLORREF color = 0;
  // DeleteObject reports success for a stock object but keeps it, because new DCs go on starting
  // with these handles.
  bool stock = false;
  // Stays false for the stock fonts. LogFontOf then answers false, and that is how the measuring
  // code knows to keep the fixed metrics.
  bool hasLogFont = false;
  LOGFONTW logFont{};
};

struct Dc {
  HWND window = nullptr;
  // Set by GetDC alone, for a window and for the screen. Such a DC is measured at 8 by 16 a
  // character even when a created font is selected.
  bool windowDc = false;
  HFONT font = nullptr;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  COLORREF text = RGB(0, 0, 0);
  COLORREF background = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  // The current point: MoveToEx sets it, LineTo starts from it and leaves it at the line's end.
  POINT position{0, 0};
};

struct Gdi {
  std::mutex lock;
  std::map<std::uintptr_t, Dc> dcs;
  std::map<std::uintptr_t, GdiObject> objects;
  // Handles are map keys that grow by 4 and are never given out twice, so a deleted handle cannot
  // come to mean a newer object. DCs, objects and the DIB store count from different bases, which
  // keeps their handles apart for the first 4,194,304 of each.
  std::uintptr_t nextDc = 0x3000000;
  std::uintptr_t nextObject = 0x4000000;
  // Grows with each text or line drawn until TakeDrawing empties it.
  std::vector<DrawOp> drawing;
  HGDIOBJ stockFont = nullptr, stockGuiFont = nullptr, stockPen = nullptr, stockBrush = nullptr;
};

// Takes no lock itself: the create functions call it with the lock held, and TheGdi calls it while
// the model is still being built and no other thread can reach it.
HGDIOBJ AddObject(Gdi& gdi, GdiObject object) {
  std::uintptr_t key = gdi.nextObject;
  gdi.nextObject += 4;
  gdi.objects[key] = object;
  return reinterpret_cast<HGDIOBJ>(key);
}

// The model is built once, on first use, and is never destroyed, so calls made during process exit
// still find it. The stock objects get the first four keys: 0x4000000 for the system font, then
// 0x4000004, 0x4000008 and 0x400000C for the GUI font, pen and brush.
Gdi& TheGdi() {
  static Gdi* gdi = [] {
    auto* g = new Gdi;
    g->stockFont = AddObject(*g, {ObjectKind::Font, 0, true});
    g->stockGuiFont = AddObject(*g, {ObjectKind::Font, 0, true});
    g->stockPen = AddObject(*g, {ObjectKind::Pen, RGB(0, 0, 0), true});
    g->stockBrush = AddObject(*g, {ObjectKind::Brush, RGB(255, 255, 255), true});
    return g;
  }();
  return *gdi;
}

// Starts each DC with the stock font, pen and brush, so the first SelectObject of each kind has a
// real handle to answer as the previous one. It takes the lock, so callers must not hold it.
HDC NewDc(HWND window) {
  Gdi& gdi = TheGdi();
  std::lock_guard<std::mutex> guard(gdi.lock);
  std::uintptr_t key = gdi.nextDc;
  gdi.nextDc += 4;
  Dc dc;
  dc.window = window;
  dc.font = reinterpret_cast<HFONT>(gdi.stockFont);
  dc.pen = reinterpret_cast<HPEN>(gdi.stockPen);
  dc.brush = reinterpret_cast<HBRUSH>(gdi.stockBrush);
  gdi.dcs[key] = dc;
  return reinterpret_cast<HDC>(key);
}

// The DC of a handle, or null with ERROR_INVALID_HANDLE. Caller holds the lock.
Dc* FindDc(Gdi& gdi, HDC hdc) {
  // The pointer answered refers into the map. Adding other DCs does not move it, but DeleteDC
  // destroys it, so it must not be used once the lock is released.
  auto it = gdi.dcs.find(reinterpret_cast<std::uintptr_t>(hdc));
  if (it == gdi.dcs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

// Sets one colour of a DC and answers the one it replaces, or CLR_INVALID for a bad handle.
COLORREF ExchangeDcColor(HDC hdc, COLORREF Dc::*slot, COLORREF color) {
  auto& gdi = TheGdi();
  std::lock_guard<std::mutex> guard(gdi.lock);
  auto* dc = FindDc(gdi, hdc);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->*slot;
  dc->*slot = color;
  return previous;
}

// One colour of a DC, or CLR_INVALID for a bad handle.
COLORREF DcColor(HDC hdc, COLORREF Dc::*slot) {
  auto& gdi = TheGdi();
  std::lock_guard<std::mutex> guard(gdi.lock);
  auto* dc = FindDc(gdi, hdc);
  return dc ? dc->*slot : CLR_INVALID;
}

}  // namespace

// The way the other half reads a DC. A bad handle sets the last error in FindDc; a null `out`
// gives false without setting one.
bool GetDcBasics(HDC hdc, DcBasics* out) {
  Gdi& gdi = TheGdi();
  std::lock_guard<std::mutex> guard(gdi.lock);
  Dc* dc = FindDc(gdi, hdc);
  if (!dc || !out) return false;
  *out = DcBasics{dc->window, dc->windowDc, dc->font, dc->pen, dc->brush, dc->text, dc->background, dc->bkMode};
  return true;
}

// Used by RestoreDC. The window and the windowDc mark are left alone, since they tell how the DC
// was made and not what was selected into it.
bool SetDcBasics(HDC hdc, DcBasics const& basics) {
  Gdi& gdi = TheGdi();
  std::lock_guard<std::mutex> guard(gdi.lock);
  Dc* dc = FindDc(gdi, hdc);
  if (!dc) return false;
  dc->font = basics.font;
  dc->pen = basics.pen;
  dc->brush = basics.brush;
  dc->text = basics.text;
  dc->background = basics.background;
  dc->bkMode = basics.bkMode;
  return true;
}

// A null handle, a deleted font, a stock font and a pen or brush all give false and leave `out`
// untouched.
bool LogFontOf(HFONT font, LOGFONTW* out) {
  Gdi& gdi = TheGdi();
  std::lock_guard<std::mutex> guard(gdi.lock);
  auto object = gdi.objects.find(reinterpret_cast<std::uintptr_t>(font));
  if (object == gdi.objects.end() || !object->second.hasLogFont || !out) return false;
  *out = object->second.logFont;
  return true;
}

// The kind is checked because pens keep their colour in the same field and share the map. On false
// `out` is untouched, and FillPath relies on that for its default colour.
bool BrushColourOf(HBRUSH brush, COLORREF* out) {
  Gdi& gdi = TheGdi();
  std::lock_guard<std::mutex> guard(gdi.lock);
  auto object = gdi.objects.find(reinterpret_cast<std::uintptr_t>(brush));
  if (object == gdi.objects.end() || object->second.kind != ObjectKind::Brush || !out) return false;
  *out = object->second.color;
  return true;
}

}  // namespace tlm::platform::ui

namespace tlm::platform {

// Answers a copy, so the log stays as it was and the caller can read its own list without the
// lock.
std::vector<DrawOp> RecordedDrawing() {
  auto& gdi = ui::TheGdi();
  std::lock_guard<std::mutex> guard(gdi.lock);
  return gdi.drawing;
}

// Swapping with an empty list hands the log over and clears it under one lock, so an operation
// drawn meanwhile lands either in this list or in the next, never in both.
std::vector<DrawOp> TakeDrawing() {
  auto& gdi = ui::TheGdi();
  std::lock_guard<std::mutex> guard(gdi.lock);
  std::vector<DrawOp> taken;
  taken.swap(gdi.drawing);
  return taken;
}

}  // namespace tlm::platform

using tlm::platform::ui::Dc;
using tlm::platform::ui::DcColor;
using tlm::platform::ui::ExchangeDcColor;
using tlm::platform::ui::FindDc;
using tlm::platform::ui::TheGdi;
using GdiGuard = std::lock_guard<std::mutex>;

HDC GetDC(HWND hWnd) {
  if (hWnd && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // NewDc takes and releases the lock itself, so the mark below needs a second lock of its own.
  // SendMessageW and SelectObject run after that one is released too, since SelectObject locks
  // again and a window procedure may call back into these functions.
  HDC dc = tlm::platform::ui::NewDc(hWnd);
  {
    auto& gdi = TheGdi();
    GdiGuard guard(gdi.lock);
    if (auto* made = FindDc(gdi, dc)) made->windowDc = true;
  }
  // A window's DC starts with the window's font, as a control's does.
  if (hWnd)
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(hWnd, WM_GETFONT, 0, 0))) SelectObject(dc, font);
  return dc;
}

// A window DC is not cached: releasing it destroys its record, and the next GetDC makes a new one
// with default colours.
int ReleaseDC(HWND, HDC hDC) { return DeleteDC(hDC); }

// Only the resolution comes from the source DC; font, pen, brush and colours start at the
// defaults. With a null source the new DC has the screen's 96 dpi.
HDC CreateCompatibleDC(HDC hdc) {
  HDC made = tlm::platform::ui::NewDc(nullptr);
  if (hdc) tlm::platform::ui::InheritDcState(made, hdc);
  return made;
}

BOOL DeleteDC(HDC hdc) {
  // A printer DC has its drawing state here too.
  bool const printer = tlm::platform::ui::DeletePrinterDc(hdc);
  {
    auto& gdi = TheGdi();
    GdiGuard guard(gdi.lock);
    // The erase stands first in the condition so that it also runs for a printer DC. The call
    // fails only when neither store knew the handle.
    if (!gdi.dcs.erase(reinterpret_cast<std::uintptr_t>(hdc)) && !printer) return FALSE;
  }
  // Done after the lock is released, because the other half has its own lock, and TextOutW takes
  // that one first and this one second. Taking them here in the opposite order could deadlock.
  tlm::platform::ui::ForgetDcState(hdc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  {
    // DIBs are kept with the drawing state of memory DCs.
    HGDIOBJ previous = nullptr;
    // Asked before the lock is taken, since this call looks the DC up through GetDcBasics, which
    // locks the same mutex. True means the handle is a DIB, and `previous` is then the final
    // answer, even when it is HGDI_ERROR.
    if (tlm::platform::ui::SelectOtherObject(hdc, h, &previous)) return previous;
  }
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  auto* dc = FindDc(gdi, hdc);
  auto object = gdi.objects.find(reinterpret_cast<std::uintptr_t>(h));
  if (!dc || object == gdi.objects.end()) return HGDI_ERROR;
  HGDIOBJ previous = nullptr;
  // The object's kind picks the slot, so selecting a pen replaces only the pen. The old handle is
  // answered so that the caller can select it back later.
  switch (object->second.kind) {
    case tlm::platform::ui::ObjectKind::Font:
      previous = dc->font;
      dc->font = static_cast<HFONT>(h);
      break;
    case tlm::platform::ui::ObjectKind::Pen:
      previous = dc->pen;
      dc->pen = static_cast<HPEN>(h);
      break;
    case tlm::platform::ui::ObjectKind::Brush:
      previous = dc->brush;
      dc->brush = static_cast<HBRUSH>(h);
      break;
  }
  return previous;
}

// A DC that still has the object selected keeps the dead handle. Later lookups miss it, and the
// users have fallbacks: LineTo draws with colour 0 and text goes back to the fixed metrics.
BOOL DeleteObject(HGDIOBJ ho) {
  if (tlm::platform::ui::DeleteOtherObject(ho)) return TRUE;
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  auto object = gdi.objects.find(reinterpret_cast<std::uintptr_t>(ho));
  if (object == gdi.objects.end()) return FALSE;
  if (object->second.stock) return TRUE;
  gdi.objects.erase(object);
  return TRUE;
}

HGDIOBJ GetStockObject(int i) {
  // Read without the lock: the stock handles are written once, while TheGdi builds the model, and
  // do not change afterwards.
  auto& gdi = TheGdi();
  switch (i) {
    case SYSTEM_FONT: return gdi.stockFont;
    case DEFAULT_GUI_FONT: return gdi.stockGuiFont;
    case 7: return gdi.stockPen;    // BLACK_PEN
    case 0: return gdi.stockBrush;  // WHITE_BRUSH
    default: return nullptr;
  }
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
  if (!lplf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  tlm::platform::ui::GdiObject font{tlm::platform::ui::ObjectKind::Font, 0, false};
  font.hasLogFont = true;
  // The structure is copied, so the caller may reuse or free its own at once.
  font.logFont = *lplf;
  return static_cast<HFONT>(tlm::platform::ui::AddObject(gdi, font));
}

// Style and width are not kept; a logged line carries only the pen's colour.
HPEN CreatePen(int, int, COLORREF color) {
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  return static_cast<HPEN>(tlm::platform::ui::AddObject(gdi, {tlm::platform::ui::ObjectKind::Pen, color, false}));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  return static_cast<HBRUSH>(tlm::platform::ui::AddObject(gdi, {tlm::platform::ui::ObjectKind::Brush, color, false}));
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl) {
  if (!psizl || c < 0 || (c > 0 && !lpString)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A memory DC with a created font measures with the font's own advances.
  if (tlm::platform::ui::MeasureText(hdc, lpString, c, psizl)) return TRUE;
  // The lock comes only after MeasureText, which takes it itself. From here on the size is fixed:
  // 5 characters give 40 by 16.
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  if (!FindDc(gdi, hdc)) return FALSE;
  *psizl = SIZE{8 * c, 16};
  return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  return ExchangeDcColor(hdc, &Dc::text, color);
}

COLORREF GetTextColor(HDC hdc) { return DcColor(hdc, &Dc::text); }

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  return ExchangeDcColor(hdc, &Dc::background, color);
}

COLORREF GetBkColor(HDC hdc) { return DcColor(hdc, &Dc::background); }

int SetBkMode(HDC hdc, int mode) {
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  auto* dc = FindDc(gdi, hdc);
  // 0 can mean failure because both valid modes are non-zero. A refused mode leaves the old one in
  // place.
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT*) {
  if (c > 0 && !lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  auto* dc = FindDc(gdi, hdc);
  if (!dc) return FALSE;
  tlm::platform::DrawOp op{};
  op.kind = tlm::platform::DrawOp::Text;
  op.dc = hdc;
  // A null string gets this far only with a count of 0, so the empty literal stands in for it and
  // nothing is read past its end.
  op.text.assign(lpString ? lpString : u"", c);
  // The rectangle counts only when ETO_OPAQUE is set and one is given; otherwise the log holds an
  // empty rectangle.
  op.opaque = (options & ETO_OPAQUE) && lprect;
  op.rect = op.opaque ? *lprect : RECT{0, 0, 0, 0};
  op.from = POINT{x, y};
  op.color = dc->text;
  op.background = dc->background;
  op.font = dc->font;
  gdi.drawing.push_back(std::move(op));
  return TRUE;
}

int DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp) {
  if (!lpchText || !lprc || cchText < -1 || (lpdtp && lpdtp->cbSize != sizeof(DRAWTEXTPARAMS))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  {
    // The handle is checked in its own block so that the lock is free again when ExtTextOutW takes
    // it for each line below.
    auto& gdi = TheGdi();
    GdiGuard guard(gdi.lock);
    if (!FindDc(gdi, hdc)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
  }
  constexpr int kCharWidth = 8;
  constexpr int kLineHeight = 16;
  std::u16string_view text(lpchText, cchText == -1 ? std::char_traits<char16_t>::length(lpchText)
                                                    : static_cast<std::size_t>(cchText));
  int const leftMargin = lpdtp ? lpdtp->iLeftMargin : 0;
  int const rightMargin = lpdtp ? lpdtp->iRightMargin : 0;
  // The width between the margins, in pixels. It can be negative for a narrow rectangle, and the
  // ellipsis code allows for that.
  int const available = lprc->right - lprc->left - leftMargin - rightMargin;
  bool const ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
  bool const prefixes = !(format & DT_NOPREFIX);

  // The lines of the text as start and length in it.
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  if (format & DT_SINGLELINE) {
    lines.emplace_back(0, text.size());
  } else {
    std::size_t start = 0;
    // The loop runs one step past the end so that the last line is closed as well. "a\r\nb" gives
    // the lines (0,1) and (3,1); "a\n" gives a second, empty line, and an empty text gives one
    // line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
        lines.emplace_back(start, i - start);
        if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
        start = i + 1;
      }
    }
  }
  int widest = 0;
  bool modified = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::u16string_view line = text.substr(lines[n].first, lines[n].second);
    // What is shown, and for each shown character where it starts in the line.
    std::u16string shown;
    std::vector<std::size_t> from;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // A single & is dropped and && shows one &. "A&&B" is shown as "A&B" with the starts 0, 2
      // and 3, so a cut in the shown text can be found again in the original.
      if (prefixes && line[i] == u'&') {
        if (i + 1 < line.size() && line[i + 1] == u'&') ++i;
        else continue;
      }
      from.push_back(i);
      shown.push_back(line[i]);
    }
    std::size_t cut = line.size();
    if (ellipsis && static_cast<int>(shown.size()) * kCharWidth > available) {
      // Three cells are kept for the dots. With 80 pixels available, 10 cells fit, so 7 characters
      // and "..." are shown; with 3 cells or fewer only the dots remain, even if they overrun.
      std::size_t keep = available / kCharWidth > 3 ? static_cast<std::size_t>(available / kCharWidth - 3) : 0;
      // The fallback is for a line that shows nothing in a rectangle of negative width, where
      // there is no character to cut at.
      cut = keep < from.size() ? from[keep] : line.size();
      shown = shown.substr(0, keep) + u"...";
      if ((format & DT_MODIFYSTRING) && !modified) {
        // The text keeps its prefixes up to the cut; the caller's buffer holds four more characters.
        std::size_t at = lines[n].first + cut;
        std::u16string rest = u"...";
        // Only the caller's buffer changes here. `shown` is a separate string, so the line drawn
        // below is not affected by the overwrite.
        for (std::size_t k = 0; k < rest.size(); ++k) lpchText[at + k] = rest[k];
        lpchText[at + rest.size()] = 0;
        modified = true;
      }
    }
    int width = static_cast<int>(shown.size()) * kCharWidth;
    widest = std::max(widest, width);
    if (!(format & DT_CALCRECT)) {
      int x = lprc->left + leftMargin;
      // With 100 pixels available and a text 32 wide, centring adds 34 and right alignment adds
      // 68.
      if (format & DT_CENTER) x += (available - width) / 2;
      else if (format & DT_RIGHT) x += available - width;
      ExtTextOutW(hdc, x, lprc->top + static_cast<int>(n) * kLineHeight, 0, nullptr, shown.c_str(),
                  static_cast<UINT>(shown.size()), nullptr);
    }
    if (modified) break;  // the text after the cut is gone
  }
  int const height = static_cast<int>(lines.size()) * kLineHeight;
  if (format & DT_CALCRECT) {
    // The margins are added back, so drawing later into the computed rectangle leaves exactly the
    // widest line's width available.
    lprc->right = lprc->left + leftMargin + widest + rightMargin;
    lprc->bottom = lprc->top + height;
  }
  if (lpdtp) lpdtp->uiLengthDrawn = static_cast<UINT>(text.size());
  return height;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  auto* dc = FindDc(gdi, hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->position;
  dc->position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  auto* dc = FindDc(gdi, hdc);
  if (!dc) return FALSE;
  // The pen is looked up when the line is drawn, since the DC holds only its handle and the pen
  // may be deleted by then.
  auto pen = gdi.objects.find(reinterpret_cast<std::uintptr_t>(dc->pen));
  tlm::platform::DrawOp op{};
  op.kind = tlm::platform::DrawOp::Line;
  op.dc = hdc;
  op.from = dc->position;
  op.to = POINT{x, y};
  op.color = pen != gdi.objects.end() ? pen->second.color : 0;
  op.font = dc->font;
  gdi.drawing.push_back(std::move(op));
  // Moving the current point to the end lets calls chain: after MoveToEx to (0,0), LineTo (10,0)
  // and LineTo (10,10) log two joined lines.
  dc->position = POINT{x, y};
  return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) {
  auto& gdi = TheGdi();
  GdiGuard guard(gdi.lock);
  return FindDc(gdi, hdc) && (lppt || c == 0) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC hdc, int index) {
  // A printer DC also has a record in this model, so the printer store has to be asked first or
  // the screen's answer would be given.
  if (auto printer = tlm::platform::ui::PrinterDcCaps(hdc, index)) return *printer;
  {
    auto& gdi = TheGdi();
    GdiGuard guard(gdi.lock);
    if (!FindDc(gdi, hdc)) return 0;
  }
  // Called after the lock is released, to keep to the order TextOutW sets between the two locks.
  // It answers 0 for an index other than the two resolutions.
  return tlm::platform::ui::DcResolution(hdc, index);
}

// An index not listed gives 0, which is also the value of black.
DWORD GetSysColor(int nIndex) {
  switch (nIndex) {
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_MENUTEXT:
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    default: return 0;
  }
}

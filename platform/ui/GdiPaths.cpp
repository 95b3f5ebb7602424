// The drawing state of memory DCs: resolution, MM_TEXT mapping with window and viewport
// origins, the advanced graphics mode's world transform, saved states, the clip rectangle, the
// ROP2 mix, paths recorded from text outlines, and DIBs that FillPath paints. Outlines, metrics
// and filling come from libtlmplatform_ui.so (FreeType, fontconfig, cairo), opened on first use.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "GdiDc.h"
#include "GdiEntries.h"
#include "tlmwin/errors.h"

namespace tlm::platform::ui {
namespace {

// The screen's resolution, which every DC has unless it is made with another.
constexpr int kScreenDpi = 96;
// A Bézier is cut into this many lines when a path is flattened.
constexpr int kFlattenSteps = 8;

// The life of a path: BeginPath opens an empty one from whatever state, TextOutW adds outlines
// only while it is Open, and EndPath closes it. GetPath and FlattenPath need it Closed and leave
// it so; FillPath uses it up, and AbortPath drops it at any time, both going back to None.
enum class PathState { None, Open, Closed };

// Everything SaveDC keeps of the drawing state.
struct DrawState {
  int mapMode = MM_TEXT;
  // The window origin is subtracted and the viewport origin added when a logical point becomes a
  // device point.
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  int graphicsMode = GM_COMPATIBLE;
  // Takes part only in GM_ADVANCED. It starts as the identity, so switching the mode alone moves
  // nothing.
  XFORM world{1, 0, 0, 1, 0, 0};
  UINT textAlign = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  // Tells whether `clip` counts at all. A clip that is set but empty lets nothing through, while
  // no clip limits painting only to the bitmap.
  bool clipped = false;
  RECT clip{0, 0, 0, 0};
  // Null until a DIB is selected. Until then FillPath and StretchDIBits succeed without painting.
  HBITMAP bitmap = nullptr;
  int stretchMode = BLACKONWHITE;
  HPALETTE palette = nullptr;
};

// A saved level needs both parts, because font, pen, brush and colours live in the other half of
// the model and the mapping and clip live here.
struct Saved {
  DrawState state;
  DcBasics basics;
};

// Resolution and path stand outside DrawState, so SaveDC does not record them and RestoreDC leaves
// them as they are.
struct DcState {
  int dpiX = kScreenDpi, dpiY = kScreenDpi;
  DrawState state;
  std::vector<Saved> saved;
  PathState path = PathState::None;
  // Device units, already rounded. This list and `types` run in parallel and must always change
  // together: entry i of one describes entry i of the other.
  std::vector<POINT> points;
  std::vector<BYTE> types;
};

// The pixels are rows of width x 4 bytes without padding. `bottomUp` tells whether row 0 in memory
// is the bottom or the top row of the picture. `bits` must not be resized once CreateDIBSection
// has given out its address.
struct Dib {
  int width = 0, height = 0;
  bool bottomUp = true;
  std::vector<unsigned char> bits;
  LONG xPelsPerMeter = 0, yPelsPerMeter = 0;  // a loaded picture's own resolution
};

// One lock guards all four maps, and one counter numbers DIBs, regions and palettes, so a handle
// belongs to at most one of those maps. DeleteOtherObject relies on that when it tries them in
// turn.
struct Store {
  std::mutex lock;
  std::map<HDC, DcState> dcs;
  std::map<HBITMAP, std::unique_ptr<Dib>> dibs;
  std::map<HRGN, RECT> regions;
  std::map<HPALETTE, std::vector<PALETTEENTRY>> palettes;
  std::uintptr_t nextHandle = 0x5000000;
};

Store& TheStore() {
  static Store* store = new Store;  // never destroyed: DCs may be released at process exit
  return *store;
}

// The state of a DC, made on first use. Caller holds the lock.
DcState& StateOf(Store& store, HDC hdc) { return store.dcs[hdc]; }

// The ui area's object, opened on the first outline, metric or fill.
GdiEntries const* Entries() {
  // The module object is created once and never destroyed. The answer can be null, so each caller
  // tests it before use.
  static AreaModule& module = *new AreaModule("libtlmplatform_ui.so", "TlmPlatformUiEntries");
  return module.Entries<GdiEntries>();
}

// A DC the layer knows, with its basics; false (ERROR_INVALID_HANDLE) for another handle.
bool KnownDc(HDC hdc, DcBasics* basics = nullptr) {
  // GetDcBasics refuses a null target, so a spare one is passed when the caller wants only the
  // check. The check has to come before StateOf, which would otherwise make a state for whatever
  // handle it is given.
  DcBasics ignored;
  return GetDcBasics(hdc, basics ? basics : &ignored);
}

// The font a DC's selected font asks for; false for the stock fonts, which keep fixed metrics.
bool RequestOf(DcBasics const& basics, FontRequest* request, LONG* escapement) {
  LOGFONTW font{};
  if (!LogFontOf(basics.font, &font)) return false;
  // The count stops at LF_FACESIZE, so a face name that fills its array without a terminating zero
  // is not read past the end.
  std::size_t length = 0;
  while (length < LF_FACESIZE && font.lfFaceName[length]) ++length;
  request->face.assign(font.lfFaceName, length);
  request->height = font.lfHeight;
  request->weight = font.lfWeight;
  request->italic = font.lfItalic != 0;
  // The slant of the baseline is needed only by TextOutW; callers that just measure pass null.
  if (escapement) *escapement = font.lfEscapement;
  return true;
}

// The result applies `a` first and then `b`. With `a` moving by 10 and `b` doubling, eDx is 10 * 2
// + 0 = 20: the point 0 goes to 10 and then to 20.
XFORM Multiply(XFORM const& a, XFORM const& b) {
  return XFORM{a.eM11 * b.eM11 + a.eM12 * b.eM21,
               a.eM11 * b.eM12 + a.eM12 * b.eM22,
               a.eM21 * b.eM11 + a.eM22 * b.eM21,
               a.eM21 * b.eM12 + a.eM22 * b.eM22,
               a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx,
               a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
}

// A logical point in device units, before rounding.
void ToDevice(DrawState const& s, double x, double y, double* dx, double* dy) {
  // The world transform comes first, then the origins. For x = 10 with eM11 = 2, eDx = 5, window
  // origin 5 and viewport origin 100, the way is 10, 25, 120. Both results are worked out before x
  // and y are replaced, since each needs both old values.
  if (s.graphicsMode == GM_ADVANCED) {
    double const wx = x * s.world.eM11 + y * s.world.eM21 + s.world.eDx;
    double const wy = x * s.world.eM12 + y * s.world.eM22 + s.world.eDy;
    x = wx;
    y = wy;
  }
  *dx = x - s.windowOrg.x + s.viewportOrg.x;
  *dy = y - s.windowOrg.y + s.viewportOrg.y;
}

// A device point in logical units under the DC's current mapping and world transform.
POINT ToLogical(DrawState const& s, POINT device) {
  // Undoes ToDevice step by step in reverse order. 120 becomes 25 once the origins are taken back,
  // then 20 without eDx, then 10 after dividing by the scale of 2.
  double x = device.x + s.windowOrg.x - s.viewportOrg.x;
  double y = device.y + s.windowOrg.y - s.viewportOrg.y;
  if (s.graphicsMode == GM_ADVANCED) {
    XFORM const& m = s.world;
    double const det = m.eM11 * m.eM22 - m.eM12 * m.eM21;
    // A transform with determinant 0 squeezes the plane onto a line or a point and has no inverse;
    // the point then keeps its value from before this step.
    if (det != 0) {
      double const px = x - m.eDx, py = y - m.eDy;
      x = (px * m.eM22 - py * m.eM21) / det;
      y = (py * m.eM11 - px * m.eM12) / det;
    }
  }
  return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

// Swaps a DC's origin for a new one and answers the old one.
BOOL ExchangeOrigin(HDC hdc, POINT DrawState::*origin, int x, int y, bool offset, LPPOINT previous) {
  if (!KnownDc(hdc)) return FALSE;
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  POINT& value = StateOf(store, hdc).state.*origin;
  // `value` refers to the stored origin itself, so the old one has to be copied out before the
  // next line overwrites it.
  if (previous) *previous = value;
  // With `offset` the numbers are added: an origin of (10,20) moved by (5,-5) becomes (15,15).
  value = offset ? POINT{value.x + x, value.y + y} : POINT{x, y};
  return TRUE;
}

// One field of a DC's state set, answering the old value; `failed` for an unknown DC.
template <class T>
T Exchange(HDC hdc, T DrawState::*field, T value, T failed) {
  // `failed` is chosen by each caller. It is GDI_ERROR for the text alignment, where 0 is a valid
  // setting, and 0 for the modes, whose valid values start at 1.
  if (!KnownDc(hdc)) return failed;
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  T& slot = StateOf(store, hdc).state.*field;
  T const previous = slot;
  slot = value;
  return previous;
}

// A DC without a state gets one here, so a getter called before its setter answers the defaults of
// DrawState.
template <class T>
T Read(HDC hdc, T DrawState::*field, T failed) {
  if (!KnownDc(hdc)) return failed;
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  return StateOf(store, hdc).state.*field;
}

// The closed path of a DC, or null with ERROR_CAN_NOT_COMPLETE. Caller holds the lock.
DcState* ClosedPath(Store& store, HDC hdc) {
  // Searches with find instead of StateOf, so a handle without a state is refused and gets no
  // entry. An open path and a missing one fail alike.
  auto found = store.dcs.find(hdc);
  if (found == store.dcs.end() || found->second.path != PathState::Closed) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return nullptr;
  }
  return &found->second;
}

}  // namespace

int DcResolution(HDC hdc, int index) {
  if (index != LOGPIXELSX && index != LOGPIXELSY) return 0;
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  auto found = store.dcs.find(hdc);
  // Most DCs need no entry for this: a missing one means the screen's resolution.
  if (found == store.dcs.end()) return kScreenDpi;
  return index == LOGPIXELSX ? found->second.dpiX : found->second.dpiY;
}

void InheritDcState(HDC made, HDC source) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  auto found = store.dcs.find(source);
  if (found == store.dcs.end()) return;
  // Adding the new entry may not disturb `found`; std::map keeps its iterators valid on insertion.
  DcState& state = store.dcs[made];
  state.dpiX = found->second.dpiX;
  state.dpiY = found->second.dpiY;
}

void ForgetDcState(HDC hdc) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  // This also drops the DC's path and saved levels and ends its hold on a selected DIB, which can
  // then be deleted.
  store.dcs.erase(hdc);
}

bool MeasureText(HDC hdc, LPCWSTR text, int count, SIZE* out) {
  DcBasics basics;
  FontRequest request;
  // False for a window DC or a stock font is no error; it sends GetTextExtentPoint32W on to its
  // fixed metrics.
  if (!KnownDc(hdc, &basics) || basics.windowDc || !RequestOf(basics, &request, nullptr)) return false;
  GdiEntries const* entries = Entries();
  TextOutline outline;
  FontFacts facts;
  // The width comes from the outline's advance and is rounded only once, for the whole text: 41.6
  // pixels become 42. The height is the font's ascent plus descent, whatever characters the text
  // has.
  if (!entries || !entries->facts(request, &facts) || !entries->outline(request, text, count, &outline)) return false;
  *out = SIZE{static_cast<LONG>(std::lround(outline.advance)), facts.ascent + facts.descent};
  return true;
}

bool VisualOrder(LPCWSTR text, int count, bool rightToLeft, std::u16string* out) {
  GdiEntries const* entries = Entries();
  return entries && entries->visualOrder(text, count, rightToLeft, out);
}

bool SelectOtherObject(HDC hdc, HGDIOBJ object, HGDIOBJ* previous) {
  {
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    // The result says whose handle this is and not whether the selection worked. False lets
    // SelectObject go on to its own fonts, pens and brushes.
    if (!store.dibs.count(static_cast<HBITMAP>(object))) return false;
  }
  // The handle is a DIB but the DC is unknown: true stops SelectObject from searching further, and
  // HGDI_ERROR tells its caller of the failure.
  if (!KnownDc(hdc)) {
    *previous = HGDI_ERROR;
    return true;
  }
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  HBITMAP& slot = StateOf(store, hdc).state.bitmap;
  *previous = slot;
  slot = static_cast<HBITMAP>(object);
  return true;
}

bool DeleteOtherObject(HGDIOBJ object) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  // A region can go at once even if it was used for clipping, because SelectClipRgn copies its
  // rectangle.
  if (store.regions.erase(static_cast<HRGN>(object))) return true;
  if (store.palettes.erase(static_cast<HPALETTE>(object))) return true;
  auto dib = store.dibs.find(static_cast<HBITMAP>(object));
  if (dib == store.dibs.end()) return false;
  // A DIB still selected into a DC is not deleted, as GDI refuses it.
  for (auto const& [dc, state] : store.dcs)
    if (state.state.bitmap == dib->first) return true;
  // Erasing frees the pixels, so the address CreateDIBSection gave out is dead from here on.
  store.dibs.erase(dib);
  return true;
}

}  // namespace tlm::platform::ui

using tlm::platform::ui::DcBasics;
using tlm::platform::ui::DrawState;
using tlm::platform::ui::KnownDc;
using tlm::platform::ui::PathState;
using tlm::platform::ui::TheStore;
using StoreGuard = std::lock_guard<std::mutex>;

namespace tlm::platform {

HDC CreateResolutionDC(int dpiX, int dpiY) {
  if (dpiX <= 0 || dpiY <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The handle and the selections are made by the other half; only the resolution is added here,
  // under the same handle. DCs made compatible with this one copy it.
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto& state = store.dcs[dc];
  state.dpiX = dpiX;
  state.dpiY = dpiY;
  return dc;
}

}  // namespace tlm::platform

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm) {
  if (!lptm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DcBasics basics;
  if (!KnownDc(hdc, &basics)) return FALSE;
  *lptm = TEXTMETRICW{};
  tlm::platform::ui::FontRequest request;
  tlm::platform::ui::FontFacts facts;
  // The font library is not opened for a window DC, whose metrics are fixed anyway.
  auto const* entries = basics.windowDc ? nullptr : tlm::platform::ui::Entries();
  if (!basics.windowDc && tlm::platform::ui::RequestOf(basics, &request, nullptr) && entries &&
      entries->facts(request, &facts)) {
    lptm->tmAscent = facts.ascent;
    lptm->tmDescent = facts.descent;
    lptm->tmHeight = facts.ascent + facts.descent;
    // The part of the cell above the em height: with ascent 15, descent 4 and em height 16, the
    // height is 19 and the leading 3.
    lptm->tmInternalLeading = lptm->tmHeight - facts.emHeight;
    lptm->tmAveCharWidth = facts.averageWidth;
    lptm->tmMaxCharWidth = facts.maxWidth;
    // A weight of 0 in a LOGFONTW means "don't care", so it is reported as normal.
    lptm->tmWeight = request.weight ? request.weight : FW_NORMAL;
    lptm->tmItalic = request.italic ? 1 : 0;
  } else {
    // The fixed metrics of the model: 8 by 16 a character.
    lptm->tmAscent = 13;
    lptm->tmDescent = 3;
    lptm->tmHeight = 16;
    lptm->tmAveCharWidth = 8;
    lptm->tmMaxCharWidth = 8;
    lptm->tmWeight = FW_NORMAL;
  }
  lptm->tmDigitizedAspectX = lptm->tmDigitizedAspectY = tlm::platform::ui::DcResolution(hdc, LOGPIXELSY);
  lptm->tmFirstChar = 0x20;
  lptm->tmLastChar = 0xFFFC;
  lptm->tmDefaultChar = 0x1F;
  lptm->tmBreakChar = 0x20;
  return TRUE;
}

UINT SetTextAlign(HDC hdc, UINT align) { return tlm::platform::ui::Exchange(hdc, &DrawState::textAlign, align, GDI_ERROR); }
UINT GetTextAlign(HDC hdc) { return tlm::platform::ui::Read(hdc, &DrawState::textAlign, GDI_ERROR); }

int SetMapMode(HDC hdc, int mode) {
  // Other modes would need scaling. Refusing them lets ToDevice and ToLogical work with the
  // origins and the world transform alone.
  if (mode != MM_TEXT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return tlm::platform::ui::Exchange(hdc, &DrawState::mapMode, mode, 0);
}
int GetMapMode(HDC hdc) { return tlm::platform::ui::Read(hdc, &DrawState::mapMode, 0); }

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return tlm::platform::ui::ExchangeOrigin(hdc, &DrawState::windowOrg, x, y, false, lppt);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) {
  if (!lppt) return FALSE;
  *lppt = tlm::platform::ui::Read(hdc, &DrawState::windowOrg, POINT{0, 0});
  // (0,0) is a valid origin, so the value read cannot show a failure. The handle is therefore
  // asked for again; for a bad one the caller gets (0,0) and FALSE.
  return KnownDc(hdc) ? TRUE : FALSE;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return tlm::platform::ui::ExchangeOrigin(hdc, &DrawState::viewportOrg, x, y, false, lppt);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) {
  if (!lppt) return FALSE;
  *lppt = tlm::platform::ui::Read(hdc, &DrawState::viewportOrg, POINT{0, 0});
  return KnownDc(hdc) ? TRUE : FALSE;
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return tlm::platform::ui::ExchangeOrigin(hdc, &DrawState::viewportOrg, x, y, true, lppt);
}

int SetGraphicsMode(HDC hdc, int mode) {
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  // Going back to GM_COMPATIBLE keeps the stored world transform but stops using it; returning to
  // GM_ADVANCED brings it back into effect.
  return tlm::platform::ui::Exchange(hdc, &DrawState::graphicsMode, mode, 0);
}
int GetGraphicsMode(HDC hdc) { return tlm::platform::ui::Read(hdc, &DrawState::graphicsMode, 0); }

BOOL ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode) {
  if (!KnownDc(hdc)) return FALSE;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  DrawState& s = tlm::platform::ui::StateOf(store, hdc).state;
  // MWT_IDENTITY is the one mode that does not read the matrix, so only there may it be null.
  if (s.graphicsMode != GM_ADVANCED || (mode != MWT_IDENTITY && !lpxf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The side decides which transform acts first. If the world doubles and the new matrix moves by
  // 10, left multiplying takes 0 to 10 and then 20, while right multiplying takes 0 to 0 and then
  // 10.
  switch (mode) {
    case MWT_IDENTITY: s.world = XFORM{1, 0, 0, 1, 0, 0}; return TRUE;
    case MWT_LEFTMULTIPLY: s.world = tlm::platform::ui::Multiply(*lpxf, s.world); return TRUE;
    case MWT_RIGHTMULTIPLY: s.world = tlm::platform::ui::Multiply(s.world, *lpxf); return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

BOOL SetWorldTransform(HDC hdc, const XFORM* lpxf) {
  if (!lpxf || !KnownDc(hdc)) return FALSE;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  DrawState& s = tlm::platform::ui::StateOf(store, hdc).state;
  // The world transform can be set only after SetGraphicsMode has chosen GM_ADVANCED; otherwise
  // the old one stays.
  if (s.graphicsMode != GM_ADVANCED) return FALSE;
  s.world = *lpxf;
  return TRUE;
}

BOOL GetWorldTransform(HDC hdc, XFORM* lpxf) {
  if (!lpxf || !KnownDc(hdc)) return FALSE;
  *lpxf = tlm::platform::ui::Read(hdc, &DrawState::world, XFORM{1, 0, 0, 1, 0, 0});
  return TRUE;
}

int SaveDC(HDC hdc) {
  DcBasics basics;
  if (!KnownDc(hdc, &basics)) return 0;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto& state = tlm::platform::ui::StateOf(store, hdc);
  state.saved.push_back({state.state, basics});
  // The level number is the depth after saving, so the first save answers 1 and 0 is left to mean
  // failure.
  return static_cast<int>(state.saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
  if (!KnownDc(hdc)) return FALSE;
  DcBasics basics;
  {
    auto& store = TheStore();
    StoreGuard guard(store.lock);
    auto& state = tlm::platform::ui::StateOf(store, hdc);
    int const depth = static_cast<int>(state.saved.size());
    // A positive number names a level and a negative one counts back from the newest. With three
    // saved, -1 gives level 3 and -3 gives level 1. Zero and anything beyond the stack are refused
    // below.
    int const target = nSavedDC < 0 ? depth + nSavedDC + 1 : nSavedDC;
    if (target < 1 || target > depth) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    state.state = state.saved[static_cast<std::size_t>(target - 1)].state;
    basics = state.saved[static_cast<std::size_t>(target - 1)].basics;
    // Drops the restored level and those above it, so a level can be restored only once. The
    // copies above must be made first, since this destroys their source.
    state.saved.resize(static_cast<std::size_t>(target - 1));
  }
  // Font, pen, brush and colours go back through the other half, after this store's lock has been
  // released.
  return tlm::platform::ui::SetDcBasics(hdc, basics) ? TRUE : FALSE;
}

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto region = reinterpret_cast<HRGN>(store.nextHandle);
  store.nextHandle += 4;
  // The corners are sorted, so (30,5)-(10,20) is kept as 10,5,30,20. SelectClipRgn can then
  // recognise an empty region just by equal sides.
  store.regions[region] = RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  return region;
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
  if (!KnownDc(hdc)) return 0;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  DrawState& s = tlm::platform::ui::StateOf(store, hdc).state;
  // A null region removes the clip. The old rectangle stays in its field but no longer counts.
  if (!hrgn) {
    s.clipped = false;
    return SIMPLEREGION;
  }
  auto region = store.regions.find(hrgn);
  if (region == store.regions.end()) return 0;
  s.clipped = true;
  // A copy: the caller may delete the region right away and the clip stays. The painting code
  // compares these numbers with device pixels without any mapping.
  s.clip = region->second;
  return s.clip.left == s.clip.right || s.clip.top == s.clip.bottom ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC hdc, LPRECT lprect) {
  if (!lprect || !KnownDc(hdc)) return 0;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  DrawState const& s = tlm::platform::ui::StateOf(store, hdc).state;
  *lprect = s.clipped ? s.clip : RECT{0, 0, 0, 0};
  return s.clipped ? SIMPLEREGION : NULLREGION;
}

int SetROP2(HDC hdc, int rop2) {
  // Sixteen mixes exist, numbered from 1, which leaves 0 to report a failure.
  if (rop2 < 1 || rop2 > 16) return 0;
  return tlm::platform::ui::Exchange(hdc, &DrawState::rop2, rop2, 0);
}
int GetROP2(HDC hdc) { return tlm::platform::ui::Read(hdc, &DrawState::rop2, 0); }

BOOL BeginPath(HDC hdc) {
  if (!KnownDc(hdc)) return FALSE;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto& state = tlm::platform::ui::StateOf(store, hdc);
  // Starting again throws away an earlier path, whether it was still open or already closed.
  state.path = PathState::Open;
  state.points.clear();
  state.types.clear();
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  if (!KnownDc(hdc)) return FALSE;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto& state = tlm::platform::ui::StateOf(store, hdc);
  // Only an open path can be closed. One without any points is accepted, and GetPath then answers
  // 0 and not -1.
  if (state.path != PathState::Open) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return FALSE;
  }
  state.path = PathState::Closed;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  if (!KnownDc(hdc)) return FALSE;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto& state = tlm::platform::ui::StateOf(store, hdc);
  // Succeeds without a path too, so it can be used for cleaning up in whatever state the DC is.
  state.path = PathState::None;
  state.points.clear();
  state.types.clear();
  return TRUE;
}

// Does two jobs: while a path is open the text's outlines are added to it and nothing is logged;
// otherwise the text goes to the drawing log through ExtTextOutW.
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  if (c < 0 || (c > 0 && !lpString)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DcBasics basics;
  if (!KnownDc(hdc, &basics)) return FALSE;
  {
    auto& store = TheStore();
    StoreGuard guard(store.lock);
    // ExtTextOutW is called below with this store's lock held and takes the other half's lock
    // inside. That fixes the order of the two: code holding the other half's lock must not call
    // into this store.
    auto found = store.dcs.find(hdc);
    if (found == store.dcs.end() || found->second.path != PathState::Open)
      return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
  }
  tlm::platform::ui::FontRequest request;
  LONG escapement = 0;
  // A stock font has no logical font to ask for, so the outline is made from a request with no
  // face name and an em height of 16 pixels.
  if (!tlm::platform::ui::RequestOf(basics, &request, &escapement)) request.height = -16;
  auto const* entries = tlm::platform::ui::Entries();
  tlm::platform::ui::TextOutline outline;
  tlm::platform::ui::FontFacts facts;
  if (!entries || !entries->facts(request, &facts) || !entries->outline(request, lpString, c, &outline)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto& state = tlm::platform::ui::StateOf(store, hdc);
  // The lock was free while the outlines were made, so another thread may have closed or dropped
  // the path in the meantime.
  if (state.path != PathState::Open) return FALSE;
  UINT const align = state.state.textAlign;
  // Where the text's baseline starts, along the baseline and upwards from it.
  double along = 0, up = 0;
  // TA_CENTER contains the bit of TA_RIGHT, so the masked value is compared as a whole and a
  // single bit is not enough. An advance of 100 shifts the start by -50 for centred and by -100
  // for right-aligned text.
  if ((align & TA_CENTER) == TA_CENTER) along = -outline.advance / 2;
  else if ((align & TA_CENTER) == TA_RIGHT) along = -outline.advance;
  // Moves the baseline relative to the given y: with TA_TOP it lies one ascent below it, with
  // TA_BOTTOM one descent above it, and with TA_BASELINE on it.
  if ((align & TA_BASELINE) == TA_BOTTOM) up = facts.descent;
  else if ((align & TA_BASELINE) == TA_TOP) up = -facts.ascent;
  // The escapement counts tenths of a degree, anticlockwise. 900 is 90 degrees: the baseline then
  // runs up the screen and the glyphs' upper side points left.
  double const angle = escapement / 10.0 * M_PI / 180.0;
  // Logical space runs y downwards: the baseline's direction and the glyphs' up.
  double const dx = std::cos(angle), dy = -std::sin(angle), ux = -std::sin(angle), uy = -std::cos(angle);
  // Each point is shifted for the alignment, turned, mapped and only then rounded, so rounding
  // errors do not add up. As device units are stored, changing the origins or transform later does
  // not move text already in the path.
  for (auto const& p : outline.points) {
    double const gx = p.x + along, gy = p.y + up;
    double devX = 0, devY = 0;
    tlm::platform::ui::ToDevice(state.state, x + gx * dx + gy * ux, y + gx * dy + gy * uy, &devX, &devY);
    state.points.push_back(POINT{static_cast<LONG>(std::lround(devX)), static_cast<LONG>(std::lround(devY))});
    state.types.push_back(p.type);
  }
  return TRUE;
}

int GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt) {
  if (cpt < 0 || (cpt > 0 && (!apt || !aj))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto* state = tlm::platform::ui::ClosedPath(store, hdc);
  if (!state) return -1;
  int const count = static_cast<int>(state->points.size());
  // A size of 0 asks only for the number of points, so a caller can make its buffers and call
  // again.
  if (cpt == 0) return count;
  // A buffer that is too small gets nothing at all, not even the points that would fit.
  if (cpt < count) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return -1;
  }
  // The path is kept in device units and answered in the logical units of the moment.
  for (int i = 0; i < count; ++i) apt[i] = tlm::platform::ui::ToLogical(state->state, state->points[static_cast<std::size_t>(i)]);
  std::copy(state->types.begin(), state->types.end(), aj);
  return count;
}

BOOL FlattenPath(HDC hdc) {
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto* state = tlm::platform::ui::ClosedPath(store, hdc);
  if (!state) return FALSE;
  std::vector<POINT> points;
  std::vector<BYTE> types;
  for (std::size_t i = 0; i < state->points.size(); ++i) {
    // The closing mark is a bit added to the type, so it is taken off before comparing.
    BYTE const type = state->types[i] & ~PT_CLOSEFIGURE;
    // A curve needs a point before it and three of its own. Where these are missing, the point
    // becomes the end of a line and keeps its closing mark.
    if (type != PT_BEZIERTO || i == 0 || i + 2 >= state->points.size()) {
      points.push_back(state->points[i]);
      types.push_back(type == PT_BEZIERTO ? static_cast<BYTE>(PT_LINETO | (state->types[i] & PT_CLOSEFIGURE))
                                          : state->types[i]);
      continue;
    }
    // The start comes from the original list, so it is the exact end of the previous piece. A path
    // of one move and one curve has 4 points and becomes 1 + 8 = 9.
    POINT const p0 = state->points[i - 1], p1 = state->points[i], p2 = state->points[i + 1], p3 = state->points[i + 2];
    for (int step = 1; step <= tlm::platform::ui::kFlattenSteps; ++step) {
      // t runs from 1/8 to 1. The start is left out because it is already in the list, and at t =
      // 1 only p3 counts, so the curve ends exactly on it. For x values 0, 0, 8, 8 the middle step
      // gives 3 + 1 = 4.
      double const t = static_cast<double>(step) / tlm::platform::ui::kFlattenSteps, s = 1 - t;
      double const x = s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x;
      double const y = s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y;
      points.push_back(POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))});
      types.push_back(PT_LINETO);
    }
    // The closing mark sat on the curve's third point, so it moves to the last line; without it
    // the figure would no longer be marked as closed.
    types.back() |= state->types[i + 2] & PT_CLOSEFIGURE;
    // Together with the loop's own step this passes over the curve's three points.
    i += 2;
  }
  state->points.swap(points);
  state->types.swap(types);
  return TRUE;
}

BOOL FillPath(HDC hdc) {
  DcBasics basics;
  if (!KnownDc(hdc, &basics)) return FALSE;
  COLORREF colour = 0;
  // The result is not tested: if the handle is not a living brush, the colour keeps its 0, black.
  tlm::platform::ui::BrushColourOf(basics.brush, &colour);
  auto const* entries = tlm::platform::ui::Entries();
  if (!entries) return FALSE;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto* state = tlm::platform::ui::ClosedPath(store, hdc);
  // The early returns up to here leave the path in place; only a call that gets further uses it
  // up.
  if (!state) return FALSE;
  tlm::platform::ui::FillRequest request{};
  // No bitmap selected is no failure: nothing is painted, the path is still used up and the answer
  // is TRUE.
  auto dib = store.dibs.find(state->state.bitmap);
  bool filled = true;
  if (dib != store.dibs.end()) {
    auto& bits = *dib->second;
    request.bits = bits.bits.data();
    request.width = bits.width;
    request.height = bits.height;
    request.stride = bits.width * 4;
    request.bottomUp = bits.bottomUp;
    request.clip = state->state.clip;
    request.clipped = state->state.clipped;
    request.points = state->points;
    request.types = state->types;
    request.colour = colour;
    request.rop2 = state->state.rop2;
    // The fill writes straight into the DIB's memory. The lock is held throughout, so DeleteObject
    // cannot free the pixels meanwhile.
    filled = entries->fill(request);
  }
  // The path is gone even when the fill failed, so a new try has to begin with BeginPath.
  state->path = PathState::None;
  state->points.clear();
  state->types.clear();
  return filled ? TRUE : FALSE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE, DWORD) {
  // Only uncompressed 32-bit sections are made, which lets the painting code count on 4 bytes a
  // pixel. The sides are bounded at 32768, so the largest picture is 4 GiB.
  if (!pbmi || usage != DIB_RGB_COLORS || pbmi->bmiHeader.biBitCount != 32 || pbmi->bmiHeader.biCompression != BI_RGB ||
      pbmi->bmiHeader.biWidth <= 0 || pbmi->bmiHeader.biHeight == 0 || pbmi->bmiHeader.biWidth > 32768 ||
      std::abs(pbmi->bmiHeader.biHeight) > 32768) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dib = std::make_unique<tlm::platform::ui::Dib>();
  dib->width = pbmi->bmiHeader.biWidth;
  dib->height = std::abs(pbmi->bmiHeader.biHeight);
  // A positive height means that the first row in memory is the bottom one, a negative height that
  // it is the top one.
  dib->bottomUp = pbmi->bmiHeader.biHeight > 0;
  // The cast comes before the multiplication so that it is done in size_t; 32768 x 32768 x 4 does
  // not fit an int. The pixels start at zero.
  dib->bits.assign(static_cast<std::size_t>(dib->width) * dib->height * 4, 0);
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto handle = reinterpret_cast<HBITMAP>(store.nextHandle);
  store.nextHandle += 4;
  // Must stand before the move on the next line, which leaves `dib` null. The address stays valid
  // afterwards, because moving the pointer does not move the pixels.
  if (ppvBits) *ppvBits = dib->bits.data();
  store.dibs[handle] = std::move(dib);
  return handle;
}

namespace tlm::platform::ui {

bool DecodePictureFile(unsigned char const* bytes, std::size_t size, std::size_t maxPixelBytes, DecodedPicture* out) {
  GdiEntries const* entries = Entries();
  return entries && entries->decodePicture && entries->decodePicture(bytes, size, maxPixelBytes, out);
}

HBITMAP NewPictureBitmap(DecodedPicture&& picture) {
  // The byte count must match the sides exactly: 10 by 5 needs 200. The code that reads DIBs works
  // out offsets from the sides alone and does not check them against the buffer.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.bgrx.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
    return nullptr;
  auto dib = std::make_unique<Dib>();
  dib->width = picture.width;
  dib->height = picture.height;
  dib->bottomUp = false;
  // The pixels are taken over without copying, so the caller's picture has lost them after
  // success; a refused picture keeps them.
  dib->bits = std::move(picture.bgrx);
  dib->xPelsPerMeter = picture.xPelsPerMeter;
  dib->yPelsPerMeter = picture.yPelsPerMeter;
  auto& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  auto handle = reinterpret_cast<HBITMAP>(store.nextHandle);
  store.nextHandle += 4;
  store.dibs[handle] = std::move(dib);
  return handle;
}

// The four targets are written only on success and must not be null.
bool DibFacts(HBITMAP bitmap, int* width, int* height, LONG* xPelsPerMeter, LONG* yPelsPerMeter) {
  auto& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  auto found = store.dibs.find(bitmap);
  if (found == store.dibs.end()) return false;
  *width = found->second->width;
  *height = found->second->height;
  *xPelsPerMeter = found->second->xPelsPerMeter;
  *yPelsPerMeter = found->second->yPelsPerMeter;
  return true;
}

}  // namespace tlm::platform::ui

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT usage) {
  if (!lpbmi || usage != DIB_RGB_COLORS || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto found = store.dibs.find(hbm);
  if (found == store.dibs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  tlm::platform::ui::Dib const& dib = *found->second;
  BITMAPINFOHEADER& header = lpbmi->bmiHeader;
  // The resolution is filled in before the format is checked, so it is there for a mere question
  // about the header as well.
  header.biXPelsPerMeter = dib.xPelsPerMeter;
  header.biYPelsPerMeter = dib.yPelsPerMeter;
  // A bit count of 0 asks for a description: the header is filled in, no pixels are copied and the
  // answer is 1. The height is given as positive whichever way the rows are stored.
  if (header.biBitCount == 0) {
    header.biWidth = dib.width;
    header.biHeight = dib.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(static_cast<std::size_t>(dib.width) * dib.height * 4);
    header.biClrUsed = header.biClrImportant = 0;
    return 1;
  }
  // Pixels are handed out only in the picture's own size. The sign of the height is free, since it
  // just chooses the order of the rows.
  if ((header.biBitCount != 24 && header.biBitCount != 32) || header.biCompression != BI_RGB ||
      header.biWidth != dib.width || (header.biHeight != dib.height && header.biHeight != -dib.height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::size_t const bytesPerPixel = header.biBitCount / 8u;
  // Rows are rounded up to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and use 16.
  std::size_t const stride = (static_cast<std::size_t>(dib.width) * bytesPerPixel + 3) & ~std::size_t{3};
  header.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(dib.height));
  // Without a buffer the call only checks the format and reports the size needed.
  if (!lpvBits) return 1;
  bool const bottomUp = header.biHeight > 0;
  if (start >= static_cast<UINT>(dib.height)) return 0;
  UINT const lines = std::min<UINT>(cLines, static_cast<UINT>(dib.height) - start);
  auto* out = static_cast<unsigned char*>(lpvBits);
  for (UINT i = 0; i < lines; ++i) {
    // Line i of the output: counted from the bottom for a bottom-up request.
    int const outputRow = static_cast<int>(start + i);
    int const fromTop = bottomUp ? dib.height - 1 - outputRow : outputRow;
    int const sourceRow = dib.bottomUp ? dib.height - 1 - fromTop : fromTop;
    unsigned char const* from = dib.bits.data() + static_cast<std::size_t>(sourceRow) * dib.width * 4;
    // Counted by i and not by start + i: the first line asked for goes to the start of the buffer.
    unsigned char* to = out + static_cast<std::size_t>(i) * stride;
    // At 24 bits the first three bytes, blue, green and red, are copied and the fourth is left
    // out.
    for (int x = 0; x < dib.width; ++x) std::memcpy(to + x * bytesPerPixel, from + x * 4, bytesPerPixel);
    // Clears the padding so that no old bytes of the buffer remain there; at 32 bits its length is
    // 0.
    std::memset(to + static_cast<std::size_t>(dib.width) * bytesPerPixel, 0, stride - static_cast<std::size_t>(dib.width) * bytesPerPixel);
  }
  return static_cast<int>(lines);
}

namespace {

// A source pixel of a packed DIB's rows as blue, green, red; false past the colour table.
bool SourcePixel(BITMAPINFO const* info, unsigned char const* rows, std::size_t stride, int x, int rowFromBottom,
                 unsigned char out[3]) {
  BITMAPINFOHEADER const& h = info->bmiHeader;
  // The number is the row as it lies in memory. StretchDIBits has already allowed for the
  // direction, so for a top-down picture it counts from the top.
  unsigned char const* row = rows + stride * static_cast<std::size_t>(rowFromBottom);
  int const bits = h.biBitCount;
  if (bits <= 8) {
    unsigned const perByte = 8u / static_cast<unsigned>(bits);
    // The leftmost pixel sits in a byte's highest bits. At 4 bits, x = 0 is shifted by 4 and x = 1
    // by 0; at 1 bit, x = 0 is shifted by 7.
    unsigned const shift = 8u - static_cast<unsigned>(bits) * (static_cast<unsigned>(x) % perByte + 1);
    unsigned const index = (row[static_cast<unsigned>(x) / perByte] >> shift) & ((1u << bits) - 1);
    // A count of 0 means a full table, so 16 colours at 4 bits.
    unsigned const colours = h.biClrUsed ? h.biClrUsed : (1u << bits);
    if (index >= colours) return false;
    // The table follows the header, however long the header says it is.
    auto const* table = reinterpret_cast<RGBQUAD const*>(reinterpret_cast<unsigned char const*>(info) + h.biSize);
    RGBQUAD const& q = table[index];
    out[0] = q.rgbBlue, out[1] = q.rgbGreen, out[2] = q.rgbRed;
    return true;
  }
  if (bits == 16) {
    // The low byte comes first, and each colour has 5 bits with blue lowest. Scaling by 255 / 31
    // makes 31 the full 255 and 16 become 131.
    unsigned const v = row[2 * x] | row[2 * x + 1] << 8;
    out[0] = static_cast<unsigned char>((v & 31) * 255 / 31);
    out[1] = static_cast<unsigned char>(((v >> 5) & 31) * 255 / 31);
    out[2] = static_cast<unsigned char>(((v >> 10) & 31) * 255 / 31);
    return true;
  }
  // Only 24 and 32 bits are left here. Both begin with blue, green and red and differ just in the
  // step from pixel to pixel.
  std::memcpy(out, row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bits / 8), 3);
  return true;
}

}  // namespace

int SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE || !KnownDc(hdc)) return 0;
  return tlm::platform::ui::Exchange(hdc, &DrawState::stretchMode, mode, 0);
}

int GetStretchBltMode(HDC hdc) { return tlm::platform::ui::Read(hdc, &DrawState::stretchMode, 0); }

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  if (!lpBits || !lpbmi || iUsage != DIB_RGB_COLORS || (rop != SRCCOPY && rop != SRCAND) || !KnownDc(hdc)) return 0;
  BITMAPINFOHEADER const& h = lpbmi->bmiHeader;
  int const bits = h.biBitCount;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
      (bits <= 8 && h.biClrUsed > (1u << bits)))
    return 0;
  int const width = h.biWidth, height = h.biHeight > 0 ? h.biHeight : -h.biHeight;
  // The source rectangle must lie inside the picture, which keeps the reads below within its rows.
  // The comparison subtracts, because xSrc + SrcWidth could overflow an int.
  if (SrcWidth <= 0 || SrcHeight <= 0 || xSrc < 0 || ySrc < 0 || xSrc > width - SrcWidth || ySrc > height - SrcHeight ||
      DestWidth == 0 || DestHeight == 0)
    return 0;
  // Each source row is padded to 32 bits: 33 pixels at 1 bit take 8 bytes, 5 pixels at 24 bits
  // take 16.
  std::size_t const stride = (static_cast<std::size_t>(bits) * static_cast<std::size_t>(width) + 31) / 32 * 4;
  auto const* rows = static_cast<unsigned char const*>(lpBits);
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  DrawState const& s = tlm::platform::ui::StateOf(store, hdc).state;
  auto found = store.dibs.find(s.bitmap);
  if (found == store.dibs.end()) return SrcHeight;  // nothing selected to draw into
  tlm::platform::ui::Dib& target = *found->second;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  tlm::platform::ui::ToDevice(s, xDest, yDest, &x0, &y0);
  // Only two opposite corners are mapped, so the target is always an upright rectangle. The sum is
  // made in double, where it cannot overflow as int could.
  tlm::platform::ui::ToDevice(s, static_cast<double>(xDest) + DestWidth, static_cast<double>(yDest) + DestHeight, &x1, &y1);
  // A negative extent mirrors the picture.
  bool const mirrorX = x1 < x0, mirrorY = y1 < y0;
  if (mirrorX) std::swap(x0, x1);
  if (mirrorY) std::swap(y0, y1);
  long left = std::lround(x0), top = std::lround(y0), right = std::lround(x1), bottom = std::lround(y1);
  // A target that rounds to no pixels counts as drawn, and this also keeps the divisions below
  // from dividing by 0.
  if (right <= left || bottom <= top) return SrcHeight;
  // The bounds start as the bitmap's own and the clip can only narrow them, so no pixel outside
  // the DIB is ever written.
  long clipLeft = 0, clipTop = 0, clipRight = target.width, clipBottom = target.height;
  if (s.clipped) {
    clipLeft = std::max<long>(clipLeft, s.clip.left), clipTop = std::max<long>(clipTop, s.clip.top);
    clipRight = std::min<long>(clipRight, s.clip.right), clipBottom = std::min<long>(clipBottom, s.clip.bottom);
  }
  for (long y = std::max(top, clipTop); y < std::min(bottom, clipBottom); ++y) {
    // The offset is taken from the whole target and not from its clipped part, so clipping does
    // not shift the picture. Two source rows over four target rows are picked as 0, 0, 1, 1.
    long const dy = mirrorY ? bottom - 1 - y : y - top;
    // Source row counted from the top of the source rectangle, then as stored.
    int const fromTop = ySrc + static_cast<int>(dy * SrcHeight / (bottom - top));
    int const stored = h.biHeight > 0 ? height - 1 - fromTop : fromTop;
    // The target has its own row order, independent of the source's, so the row is turned round
    // here if needed.
    unsigned char* out = target.bits.data() +
                         static_cast<std::size_t>(target.bottomUp ? target.height - 1 - y : y) * target.width * 4;
    for (long x = std::max(left, clipLeft); x < std::min(right, clipRight); ++x) {
      long const dx = mirrorX ? right - 1 - x : x - left;
      // Takes one source pixel without blending; four source pixels over two target pixels give 0
      // and 2.
      int const sx = xSrc + static_cast<int>(dx * SrcWidth / (right - left));
      unsigned char bgr[3];
      // An index past the colour table leaves the target pixel as it was.
      if (!SourcePixel(lpbmi, rows, stride, sx, stored, bgr)) continue;
      unsigned char* pixel = out + static_cast<std::size_t>(x) * 4;
      // SRCAND combines bit by bit: white in the source keeps the target and black clears it. The
      // pixel's fourth byte is not touched.
      for (int c = 0; c < 3; ++c) pixel[c] = rop == SRCAND ? static_cast<unsigned char>(pixel[c] & bgr[c]) : bgr[c];
    }
  }
  return SrcHeight;
}

HPALETTE CreatePalette(const LOGPALETTE* plpal) {
  if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  auto handle = reinterpret_cast<HPALETTE>(store.nextHandle);
  store.nextHandle += 4;
  PALETTEENTRY const* entries = &plpal->palPalEntry[0];
  // The structure declares one entry but is followed by palNumEntries of them; all are copied, so
  // the caller may free its own.
  store.palettes[handle].assign(entries, entries + plpal->palNumEntries);
  return handle;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
  if (!KnownDc(hdc)) return nullptr;
  auto& store = TheStore();
  StoreGuard guard(store.lock);
  // A null handle is let through and clears the selection; another handle must be a palette of
  // this store.
  if (hPal && !store.palettes.count(hPal)) return nullptr;
  // Before the first selection the old palette is null, so null can mean success as well as
  // failure.
  return std::exchange(tlm::platform::ui::StateOf(store, hdc).state.palette, hPal);
}

// 0 means that no entries were mapped. The DIBs here are 32-bit, so a palette does not change what
// is painted.
UINT RealizePalette(HDC hdc) { return KnownDc(hdc) ? 0 : GDI_ERROR; }

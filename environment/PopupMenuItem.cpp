// PopupMenuItem: appending the owner-drawn entry, its width, and drawing its text and check
// mark (mirrored for a right-to-left text library).
#include "PopupMenuItem.h"

#include "TextResourceLoader.h"

namespace {

constexpr unsigned long long kLanguageTagText = 40586;

// The menu flags of an item: MF_GRAYED | MF_DISABLED when disabled, MF_CHECKED when selected.
UINT FlagsOf(PopupMenuData const& data) {
  UINT flags = 0;
  if (!data.isEnabled()) flags |= MF_GRAYED | MF_DISABLED;
  if (data.isSelected()) flags |= MF_CHECKED;
  return flags;
}

int MenuCheckWidth() { return LOWORD(::GetMenuCheckMarkDimensions()); }

// Whether the thread's text library is the Hebrew one, whose check mark is mirrored.
bool IsHebrewLibrary() {
  try {
    return TextResourceLoader::LoadStringW(kLanguageTagText).CompareNoCase(u"HEB") == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace

PopupMenuItem::PopupMenuItem(HMENU menu, PopupMenuData* data, HFONT font, int menuId)
    : m_menu(menu), m_data(data), m_font(font), m_menuId(menuId), m_flags(FlagsOf(*data)) {}

PopupMenuItemRecord* PopupMenuItem::createMenuItemStruct() {
  if (!m_record) {
    CXString const& text = m_data->getDisplayString();
    m_record.reset(new PopupMenuItemRecord{PopupMenuItemRecord::kMarker, static_cast<DWORD>(text.GetLength()),
                                           static_cast<LPCWSTR>(text), this});
  }
  return m_record.get();
}

bool PopupMenuItem::appendMenu() {
  PopupMenuItemRecord* record = createMenuItemStruct();
  if (!::AppendMenuW(m_menu, MF_OWNERDRAW | m_flags, static_cast<UINT_PTR>(m_menuId), reinterpret_cast<LPCWSTR>(record)))
    return false;
  ::SetMenuItemBitmaps(m_menu, static_cast<UINT>(m_menuId), MF_BYCOMMAND, nullptr, nullptr);
  return true;
}

int PopupMenuItem::getCheckWidth(HDC dc) const {
  SIZE zero{0, 0};
  ::GetTextExtentPoint32W(dc, u"0", 1, &zero);
  return MenuCheckWidth() + zero.cx / 3;
}

int PopupMenuItem::getDisplayWidth(HWND window) const {
  if (!m_font) return 0;
  HDC dc = ::GetDC(window);
  if (!dc) return 0;
  HGDIOBJ previous = ::SelectObject(dc, m_font);
  CXString const& text = getDisplayString();
  SIZE extent{0, 0};
  ::GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
  POINT width{extent.cx + MenuCheckWidth(), 0};
  ::LPtoDP(dc, &width, 1);
  ::SelectObject(dc, previous);
  ::ReleaseDC(window, dc);
  return width.x;
}

void PopupMenuItem::drawItem(DRAWITEMSTRUCT const& drawing) {
  if (drawing.CtlType != ODT_MENU || !(drawing.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || !drawing.hDC) return;
  HDC dc = drawing.hDC;
  HGDIOBJ previousFont = ::SelectObject(dc, m_font);
  COLORREF previousText = ::GetTextColor(dc);
  COLORREF previousBack = ::GetBkColor(dc);
  if (m_flags & MF_GRAYED) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  } else if (drawing.itemState & ODS_SELECTED) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
  } else {
    ::SetTextColor(dc, ::GetSysColor(COLOR_MENUTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_MENU));
  }
  CXString const& text = getDisplayString();
  ::ExtTextOutW(dc, drawing.rcItem.left + getCheckWidth(dc), drawing.rcItem.top, ETO_OPAQUE, &drawing.rcItem, text,
                static_cast<UINT>(text.GetLength()), nullptr);
  if (m_flags & MF_CHECKED) drawCheckMark(dc, drawing.rcItem, ::GetTextColor(dc));
  ::SetTextColor(dc, previousText);
  ::SetBkColor(dc, previousBack);
  if (previousFont && previousFont != HGDI_ERROR) ::SelectObject(dc, previousFont);
}

void PopupMenuItem::drawCheckMark(HDC dc, RECT const& item, COLORREF color) const {
  HPEN pen = ::CreatePen(PS_SOLID, 1, color);
  HGDIOBJ previous = pen ? ::SelectObject(dc, pen) : nullptr;
  bool mirrored = IsHebrewLibrary();
  LONG left = item.left;
  for (int i = 0; i < 3; ++i) {
    LONG y = item.top + (item.bottom - item.top) / 2 - 1 + i;
    if (mirrored) {
      ::MoveToEx(dc, left + 1, y - 2, nullptr);
      ::LineTo(dc, left + 5, y + 2);
      ::LineTo(dc, left + 9, y);
    } else {
      ::MoveToEx(dc, left + 3, y, nullptr);
      ::LineTo(dc, left + 5, y + 2);
      ::LineTo(dc, left + 10, y - 3);
    }
  }
  if (previous && previous != HGDI_ERROR) ::SelectObject(dc, previous);
  if (pen) ::DeleteObject(pen);
}

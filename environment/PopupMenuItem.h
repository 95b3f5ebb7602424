// PopupMenuItem: one owner-drawn entry of a popup menu, with the drawing record that the menu
// hands back with every measure and draw message.
#pragma once

#include <memory>

#include "PopupMenuData.h"
#include "tlmwin/types.h"
#include "tlmwin/ui.h"

class PopupMenuItem;

/// The value an owner-drawn entry carries as its item data.
struct PopupMenuItemRecord {
  static constexpr DWORD kMarker = 0xAA0DF00D;
  DWORD marker;
  DWORD length;           // characters of the text
  const WCHAR* text;      // the item data's characters
  PopupMenuItem* item;
};

/// One non-separator item of a PopupMenu. The PopupMenuData must outlive it.
class PopupMenuItem {
 public:
  PopupMenuItem(HMENU menu, PopupMenuData* data, HFONT font, int menuId);
  PopupMenuItem(PopupMenuItem const&) = delete;
  PopupMenuItem& operator=(PopupMenuItem const&) = delete;

  /// Builds the drawing record and appends the owner-drawn entry without check-mark bitmaps.
  bool appendMenu();
  /// Draws the entry for ODA_DRAWENTIRE and ODA_SELECT of a menu.
  void drawItem(DRAWITEMSTRUCT const& drawing);
  /// The text extent in the font plus the check-mark width, in device units; 0 without a DC.
  int getDisplayWidth(HWND window) const;
  PopupMenuData* getMenuItemData() const { return m_data; }
  int getMenuId() const { return m_menuId; }
  UINT getMenuFlags() const { return m_flags; }
  CXString const& getDisplayString() const { return m_data->getDisplayString(); }
  /// The check-mark width plus a third of the width of "0" in the DC's font.
  int getCheckWidth(HDC dc) const;
  /// Makes the drawing record (once) and answers it.
  PopupMenuItemRecord* createMenuItemStruct();

 private:
  void drawCheckMark(HDC dc, RECT const& item, COLORREF color) const;

  HMENU m_menu;
  PopupMenuData* m_data;
  HFONT m_font;
  int m_menuId;
  UINT m_flags;
  std::unique_ptr<PopupMenuItemRecord> m_record;
};

// PopupMenu: a context menu whose items the driver draws itself in the dialog's font, built from
// PopupMenuData descriptions and answering the owner's measure and draw messages.
#pragma once

#include <memory>
#include <vector>

#include "PopupMenuData.h"
#include "PopupMenuItem.h"
#include "tlmwin/types.h"

/// The menu; the owner forwards WM_MEASUREITEM and WM_DRAWITEM to measureItem and drawItem.
/// The PopupMenuData objects must outlive the menu.
class PopupMenu {
 public:
  /// An empty menu for the owner window, measured and drawn in `font`.
  PopupMenu(HWND owner, HFONT font);
  /// doCleanup.
  ~PopupMenu();
  PopupMenu(PopupMenu const&) = delete;
  PopupMenu& operator=(PopupMenu const&) = delete;

  /// Builds the menu from scratch: separators as lines, every other item owner-drawn with the
  /// next menu id from `firstId` on.
  void initialize(std::vector<PopupMenuData*> const& items, int firstId);
  /// Shows the menu at a point (dialog units of the owner unless `screen`) and answers the
  /// chosen item's data, null when nothing was chosen.
  PopupMenuData* displayMenu(POINT point, bool screen);
  /// Sizes one item of this menu; true when the id was this menu's.
  bool measureItem(WPARAM wParam, LPARAM lParam);
  /// Draws one item of this menu; true when it was drawn.
  bool drawItem(WPARAM wParam, LPARAM lParam);
  /// Whether the id belongs to one of the menu's items.
  bool containsMenuItem(int menuId) const;
  /// The data of an item, or null.
  PopupMenuData* getMenuItemData(int menuId) const;
  /// The item's display width in pixels, 0 for an id outside the menu.
  int getDisplayWidth(HWND window, int menuId) const;
  HMENU getMenuHandle() const { return m_menu; }

 protected:
  /// The item of a menu id, or null.
  PopupMenuItem* findItem(int menuId) const;
  /// Destroys the menu and the items.
  void doCleanup();

 private:
  HWND m_owner;
  HFONT m_font;
  HMENU m_menu;
  std::vector<std::unique_ptr<PopupMenuItem>> m_items;
  int m_firstId;
  int m_lastId;
};

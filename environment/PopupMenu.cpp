// PopupMenu: building the owner-drawn menu, showing it, and measuring and drawing its items.
#include "PopupMenu.h"

#include "DialogConversion.h"

namespace {

constexpr int kNoFirstId = 100000;

}  // namespace

PopupMenu::PopupMenu(HWND owner, HFONT font)
    : m_owner(owner), m_font(font), m_menu(nullptr), m_firstId(kNoFirstId), m_lastId(-1) {}

PopupMenu::~PopupMenu() { doCleanup(); }

void PopupMenu::initialize(std::vector<PopupMenuData*> const& items, int firstId) {
  m_firstId = firstId;
  doCleanup();
  m_lastId = -1;
  m_menu = ::CreatePopupMenu();
  if (!m_menu) return;
  int nextId = firstId;
  for (PopupMenuData* data : items) {
    if (!data) continue;
    if (data->isSeparator()) {
      ::AppendMenuW(m_menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    auto item = std::make_unique<PopupMenuItem>(m_menu, data, m_font, nextId);
    item->appendMenu();
    m_lastId = nextId++;
    m_items.push_back(std::move(item));
  }
}

PopupMenuData* PopupMenu::displayMenu(POINT point, bool screen) {
  if (!m_menu) return nullptr;
  if (!screen) {
    DialogConversion conversion;
    conversion.initDialogConversions(m_owner);
    SIZE pixels = conversion.dialogUnitsToPixels(SIZE{point.x, point.y});
    point = POINT{pixels.cx, pixels.cy};
    ::ClientToScreen(m_owner, &point);
  }
  UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(m_menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, m_owner, nullptr));
  return chosen ? getMenuItemData(static_cast<int>(chosen)) : nullptr;
}

bool PopupMenu::measureItem(WPARAM wParam, LPARAM lParam) {
  auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  if (wParam != 0 || !measure || measure->CtlType != ODT_MENU) return false;
  int id = static_cast<int>(measure->itemID);
  if (!containsMenuItem(id)) return false;
  measure->itemWidth = static_cast<UINT>(getDisplayWidth(m_owner, id));
  HDC dc = ::GetDC(m_owner);
  if (dc) {
    HGDIOBJ previous = ::SelectObject(dc, m_font);
    SIZE extent{0, 0};
    if (::GetTextExtentPoint32W(dc, u"O", 1, &extent)) measure->itemHeight = static_cast<UINT>(extent.cy + 1);
    if (previous && previous != HGDI_ERROR) ::SelectObject(dc, previous);
    ::ReleaseDC(m_owner, dc);
  }
  return true;
}

bool PopupMenu::drawItem(WPARAM wParam, LPARAM lParam) {
  auto* drawing = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
  if (wParam != 0 || !drawing || drawing->CtlType != ODT_MENU) return false;
  // The record is trusted only when it is the one this menu gave the item of that id.
  PopupMenuItem* item = findItem(static_cast<int>(drawing->itemID));
  if (!item || reinterpret_cast<ULONG_PTR>(item->createMenuItemStruct()) != drawing->itemData) return false;
  item->drawItem(*drawing);
  return true;
}

bool PopupMenu::containsMenuItem(int menuId) const { return menuId >= m_firstId && menuId <= m_lastId; }

PopupMenuData* PopupMenu::getMenuItemData(int menuId) const {
  PopupMenuItem* item = findItem(menuId);
  return item ? item->getMenuItemData() : nullptr;
}

int PopupMenu::getDisplayWidth(HWND window, int menuId) const {
  PopupMenuItem* item = findItem(menuId);
  return item ? item->getDisplayWidth(window) : 0;
}

PopupMenuItem* PopupMenu::findItem(int menuId) const {
  for (auto const& item : m_items)
    if (item->getMenuId() == menuId) return item.get();
  return nullptr;
}

void PopupMenu::doCleanup() {
  if (m_menu) ::DestroyMenu(m_menu);
  m_menu = nullptr;
  m_items.clear();
}

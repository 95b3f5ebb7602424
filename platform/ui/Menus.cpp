// Menus: popup menus with string, owner-drawn, separator and submenu items, and TrackPopupMenu
// answered by the process's menu host after the owner has measured and drawn its items.
#include <algorithm>
#include <utility>

#include "WindowStore.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::ui {
namespace {

struct MenuItem {
  UINT type = 0;   // MF_STRING, MF_OWNERDRAW, MF_SEPARATOR, MF_POPUP bits
  UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED bits
  UINT id = 0;
  HMENU submenu = nullptr;
  std::u16string text;
  ULONG_PTR data = 0;
  HBITMAP checked = nullptr;
  HBITMAP unchecked = nullptr;
};

struct Menu {
  bool popup = true;
  std::vector<MenuItem> items;
};

struct Menus {
  std::mutex lock;
  std::map<std::uintptr_t, Menu> menus;
  std::uintptr_t next = 0x6000000;
  std::shared_ptr<IMenuHost> host;
};

Menus& TheMenus() {
  static auto* menus = new Menus;
  return *menus;
}

// The menu of a handle, or null with ERROR_INVALID_MENU_HANDLE. Caller holds the lock.
Menu* FindMenu(Menus& menus, HMENU menu) {
  auto it = menus.menus.find(reinterpret_cast<std::uintptr_t>(menu));
  if (it == menus.menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return &it->second;
}

// The item by position or by command id, or null. Caller holds the lock.
MenuItem* FindItem(Menu& menu, UINT item, bool byPosition) {
  if (byPosition) return item < menu.items.size() ? &menu.items[item] : nullptr;
  for (auto& i : menu.items)
    if (!(i.type & (MF_SEPARATOR | MF_POPUP)) && i.id == item) return &i;
  return nullptr;
}

HMENU NewMenu(bool popup) {
  Menus& menus = TheMenus();
  std::lock_guard<std::mutex> guard(menus.lock);
  std::uintptr_t key = menus.next;
  menus.next += 4;
  menus.menus[key].popup = popup;
  return reinterpret_cast<HMENU>(key);
}

// Owner-draw state bits for an item's menu state.
UINT DrawState(UINT state) {
  UINT bits = 0;
  if (state & MF_GRAYED) bits |= ODS_GRAYED;
  if (state & MF_DISABLED) bits |= ODS_DISABLED;
  if (state & MF_CHECKED) bits |= ODS_CHECKED;
  return bits;
}

// Measures and draws the owner-drawn items through the owner, asks the host, draws the chosen
// item highlighted; the chosen command id or 0.
UINT Track(HMENU menu, UINT flags, int x, int y, HWND owner) {
  std::vector<MenuItem> items;
  std::shared_ptr<IMenuHost> host;
  {
    Menus& menus = TheMenus();
    std::lock_guard<std::mutex> guard(menus.lock);
    Menu* found = FindMenu(menus, menu);
    if (!found) return 0;
    items = found->items;
    host = menus.host;
  }
  IMenuHost::Request request{menu, owner, POINT{x, y}, flags, {}};
  std::vector<RECT> places(items.size(), RECT{0, 0, 0, 0});
  LONG top = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    MenuItem const& item = items[i];
    SIZE measured{0, 0};
    if (item.type & MF_OWNERDRAW) {
      MEASUREITEMSTRUCT measure{ODT_MENU, 0, item.id, 0, 0, item.data};
      SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
      measured = SIZE{static_cast<LONG>(measure.itemWidth), static_cast<LONG>(measure.itemHeight)};
    }
    LONG height = (item.type & MF_SEPARATOR) ? 8 : (measured.cy ? measured.cy : 20);
    places[i] = RECT{0, top, std::max<LONG>(measured.cx, 100), top + height};
    top += height;
    request.items.push_back(IMenuHost::Item{item.id, item.type | item.state, item.text, measured});
  }
  auto draw = [&](std::size_t i, UINT action, UINT extraState) {
    MenuItem const& item = items[i];
    HDC dc = GetDC(nullptr);
    DRAWITEMSTRUCT drawing{ODT_MENU, 0, item.id, action, DrawState(item.state) | extraState,
                           reinterpret_cast<HWND>(menu), dc, places[i], item.data};
    SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&drawing));
    ReleaseDC(nullptr, dc);
  };
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].type & MF_OWNERDRAW) draw(i, ODA_DRAWENTIRE, 0);
  UINT chosen = 0;
  try {
    chosen = host ? host->Choose(request) : 0;
  } catch (...) {
    chosen = 0;
  }
  if (!chosen) return 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    MenuItem const& item = items[i];
    if (item.id != chosen || (item.type & (MF_SEPARATOR | MF_POPUP))) continue;
    if (item.state & (MF_GRAYED | MF_DISABLED)) return 0;  // a disabled item cannot be chosen
    if (item.type & MF_OWNERDRAW) draw(i, ODA_SELECT, ODS_SELECTED);
    return chosen;
  }
  return 0;
}

}  // namespace
}  // namespace tlm::platform::ui

namespace tlm::platform {

void SetMenuHost(std::shared_ptr<IMenuHost> host) {
  auto& menus = ui::TheMenus();
  std::lock_guard<std::mutex> guard(menus.lock);
  menus.host = std::move(host);
}

UINT RecordingMenuHost::Choose(Request const& request) {
  std::lock_guard<std::mutex> guard(lock_);
  requests_.push_back(request);
  if (ids_.empty()) return 0;
  UINT id = ids_.front();
  ids_.erase(ids_.begin());
  return id;
}

void RecordingMenuHost::Script(std::vector<UINT> ids) {
  std::lock_guard<std::mutex> guard(lock_);
  ids_.insert(ids_.end(), ids.begin(), ids.end());
}

std::vector<IMenuHost::Request> RecordingMenuHost::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

ScopedRecordingMenuHost::ScopedRecordingMenuHost() : host_(std::make_shared<RecordingMenuHost>()) {
  auto& menus = ui::TheMenus();
  std::lock_guard<std::mutex> guard(menus.lock);
  previous_ = std::exchange(menus.host, host_);
}

ScopedRecordingMenuHost::~ScopedRecordingMenuHost() { SetMenuHost(std::move(previous_)); }

}  // namespace tlm::platform

using tlm::platform::ui::FindMenu;
using tlm::platform::ui::TheMenus;
using MenuGuard = std::lock_guard<std::mutex>;

HMENU CreatePopupMenu() { return tlm::platform::ui::NewMenu(true); }

HMENU CreateMenu() { return tlm::platform::ui::NewMenu(false); }

BOOL DestroyMenu(HMENU hMenu) {
  std::vector<HMENU> submenus;
  {
    auto& menus = TheMenus();
    MenuGuard guard(menus.lock);
    auto* menu = FindMenu(menus, hMenu);
    if (!menu) return FALSE;
    for (auto const& item : menu->items)
      if (item.type & MF_POPUP) submenus.push_back(item.submenu);
    menus.menus.erase(reinterpret_cast<std::uintptr_t>(hMenu));
  }
  for (HMENU submenu : submenus) DestroyMenu(submenu);
  return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
  auto& menus = TheMenus();
  MenuGuard guard(menus.lock);
  return menus.menus.count(reinterpret_cast<std::uintptr_t>(hMenu)) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  tlm::platform::ui::MenuItem item;
  item.type = uFlags & (MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP | MF_BITMAP);
  item.state = uFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  if (item.type & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(uIDNewItem);
    if (!IsMenu(item.submenu)) return FALSE;
  } else {
    item.id = static_cast<UINT>(uIDNewItem);
  }
  if (item.type & MF_OWNERDRAW)
    item.data = reinterpret_cast<ULONG_PTR>(lpNewItem);
  else if (!(item.type & (MF_SEPARATOR | MF_BITMAP)) && lpNewItem)
    item.text = tlm::platform::View16(lpNewItem);
  auto& menus = TheMenus();
  MenuGuard guard(menus.lock);
  auto* menu = FindMenu(menus, hMenu);
  if (!menu) return FALSE;
  menu->items.push_back(std::move(item));
  return TRUE;
}

BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi) {
  if (!lpmi || lpmi->cbSize != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  tlm::platform::ui::MenuItem added;
  if (lpmi->fMask & (MIIM_TYPE | MIIM_FTYPE)) added.type = lpmi->fType & (MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP);
  if (lpmi->fMask & MIIM_STATE) added.state = lpmi->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  if (lpmi->fMask & MIIM_ID) added.id = lpmi->wID;
  if (lpmi->fMask & MIIM_SUBMENU && lpmi->hSubMenu) {
    added.type |= MF_POPUP;
    added.submenu = lpmi->hSubMenu;
  }
  if (lpmi->fMask & MIIM_DATA) added.data = lpmi->dwItemData;
  if (lpmi->fMask & MIIM_CHECKMARKS) {
    added.checked = lpmi->hbmpChecked;
    added.unchecked = lpmi->hbmpUnchecked;
  }
  bool typeText = (lpmi->fMask & MIIM_TYPE) && !(added.type & (MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP));
  if (((lpmi->fMask & MIIM_STRING) || typeText) && lpmi->dwTypeData) added.text = tlm::platform::View16(lpmi->dwTypeData);
  auto& menus = TheMenus();
  MenuGuard guard(menus.lock);
  auto* menu = FindMenu(menus, hmenu);
  if (!menu) return FALSE;
  // An item not found inserts at the end, as the system does.
  std::size_t at = menu->items.size();
  if (fByPosition) {
    at = std::min<std::size_t>(item, menu->items.size());
  } else {
    for (std::size_t i = 0; i < menu->items.size(); ++i)
      if (menu->items[i].id == item) {
        at = i;
        break;
      }
  }
  menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(added));
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, MENUITEMINFOW* lpmii) {
  if (!lpmii || lpmii->cbSize != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& menus = TheMenus();
  MenuGuard guard(menus.lock);
  auto* menu = FindMenu(menus, hmenu);
  if (!menu) return FALSE;
  auto* found = tlm::platform::ui::FindItem(*menu, item, fByPosition != FALSE);
  if (!found) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  if (lpmii->fMask & (MIIM_TYPE | MIIM_FTYPE)) lpmii->fType = found->type & ~MF_POPUP;
  if (lpmii->fMask & MIIM_STATE) lpmii->fState = found->state;
  if (lpmii->fMask & MIIM_ID) lpmii->wID = found->id;
  if (lpmii->fMask & MIIM_SUBMENU) lpmii->hSubMenu = found->submenu;
  if (lpmii->fMask & MIIM_DATA) lpmii->dwItemData = found->data;
  if (lpmii->fMask & MIIM_CHECKMARKS) {
    lpmii->hbmpChecked = found->checked;
    lpmii->hbmpUnchecked = found->unchecked;
  }
  if (lpmii->fMask & MIIM_STRING) {
    if (lpmii->dwTypeData && lpmii->cch > 0) {
      std::size_t n = std::min<std::size_t>(found->text.size(), lpmii->cch - 1);
      found->text.copy(lpmii->dwTypeData, n);
      lpmii->dwTypeData[n] = 0;
      lpmii->cch = static_cast<UINT>(n);
    } else {
      lpmii->cch = static_cast<UINT>(found->text.size());
    }
  }
  return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked, HBITMAP hBitmapChecked) {
  auto& menus = TheMenus();
  MenuGuard guard(menus.lock);
  auto* menu = FindMenu(menus, hMenu);
  if (!menu) return FALSE;
  auto* item = tlm::platform::ui::FindItem(*menu, uPosition, (uFlags & MF_BYPOSITION) != 0);
  if (!item) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  item->unchecked = hBitmapUnchecked;
  item->checked = hBitmapChecked;
  return TRUE;
}

int GetMenuItemCount(HMENU hMenu) {
  auto& menus = TheMenus();
  MenuGuard guard(menus.lock);
  auto* menu = FindMenu(menus, hMenu);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  auto& menus = TheMenus();
  MenuGuard guard(menus.lock);
  auto* menu = FindMenu(menus, hMenu);
  if (!menu || nPos < 0 || static_cast<std::size_t>(nPos) >= menu->items.size()) return static_cast<UINT>(-1);
  auto const& item = menu->items[static_cast<std::size_t>(nPos)];
  return (item.type & MF_POPUP) ? static_cast<UINT>(-1) : item.id;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  auto& menus = TheMenus();
  MenuGuard guard(menus.lock);
  auto* menu = FindMenu(menus, hMenu);
  auto* item = menu ? tlm::platform::ui::FindItem(*menu, uId, (uFlags & MF_BYPOSITION) != 0) : nullptr;
  return item ? (item->type | item->state) : static_cast<UINT>(-1);
}

LONG GetMenuCheckMarkDimensions() { return MAKELONG(15, 15); }

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, TPMPARAMS*) {
  if (!IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!hwnd || !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  UINT chosen = tlm::platform::ui::Track(hMenu, uFlags, x, y, hwnd);
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && !(uFlags & TPM_NONOTIFY)) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen ? TRUE : FALSE;
}

// HotKeyHandler: the set-foreground hot key, its synthetic key presses and its handling.
#include "HotKeyHandler.h"

#include <vector>

#include "WindowSystem.h"

WORD HotKeyHandler::m_foregroundWindowHotKey = WindowSystem::GlobalAddAtomW(u"TLM SET FOREGROUND HOTKEY ATOM");

WORD HotKeyHandler::RegisterSetForegroundWindowHotKey(HWND window) {
  WindowSystem::RegisterHotKey(window, m_foregroundWindowHotKey, MOD_WIN | MOD_SHIFT | MOD_CONTROL | MOD_ALT, VK_DOWN);
  static constexpr WORD kKeys[] = {VK_MENU, VK_CONTROL, VK_LSHIFT, VK_LWIN, VK_DOWN};
  std::vector<WindowSystem::KeyboardInput> events;
  for (WORD key : kKeys) events.push_back({key, 0});
  for (WORD key : kKeys) events.push_back({key, KEYEVENTF_KEYUP});
  WindowSystem::SendKeyboardInput(events);
  return m_foregroundWindowHotKey;
}

void HotKeyHandler::HandleSetForegroundHotKey(HWND window, WORD hotKeyId) {
  WindowSystem::UnregisterHotKey(window, hotKeyId);
  WindowSystem::GlobalDeleteAtom(hotKeyId);
  WindowSystem::SetForegroundWindow(window);
  WindowSystem::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  WindowSystem::BringWindowToTop(window);
}

// MouseCursor: switching the cursor for a scope and back.
#include "MouseCursor.h"

#include "WindowSystem.h"

MouseCursor::MouseCursor(LPCWSTR name, HINSTANCE module) : m_hSavedCursor(nullptr), m_bRestore(false) {
  HCURSOR current = WindowSystem::GetCursor();
  if (!current) return;
  HCURSOR cursor = WindowSystem::LoadCursorW(module, name);
  if (!cursor) return;
  m_hSavedCursor = WindowSystem::SetCursor(cursor);
  m_bRestore = true;
}

MouseCursor::~MouseCursor() {
  if (m_bRestore) WindowSystem::SetCursor(m_hSavedCursor);
}

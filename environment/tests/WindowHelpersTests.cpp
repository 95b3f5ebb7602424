// Tests of the small window helpers on the layer's window table: the set-foreground hot key,
// dialog-unit conversions, the mouse-cursor scope and activation contexts.
#include <gtest/gtest.h>

#include <vector>

#include "ActivationContext.h"
#include "DialogConversion.h"
#include "HotKeyHandler.h"
#include "MouseCursor.h"
#include "WindowSystem.h"
#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

using tlm::platform::WindowTable;

namespace {

// A window of the layer's table, destroyed at the end of the test.
class ScopedWindow {
 public:
  explicit ScopedWindow(char16_t const* text) : m_window(WindowTable::Create(text)) {}
  ~ScopedWindow() { WindowTable::Destroy(m_window); }
  HWND Get() const { return m_window; }

 private:
  HWND m_window;
};

TEST(HotKeyHandlerTest, RegistersPressesAndHandlesTheForegroundHotKey) {
  ScopedWindow window(u"dialog");
  ScopedWindow other(u"other");
  WindowTable::SetForeground(other.Get());
  WORD id = HotKeyHandler::GetForegroundWindowHotKey();
  ASSERT_NE(id, 0);
  EXPECT_EQ(WindowSystem::GlobalFindAtomW(u"tlm set foreground hotkey atom"), id);

  EXPECT_EQ(HotKeyHandler::RegisterSetForegroundWindowHotKey(window.Get()), id);
  UINT modifiers = 0, key = 0;
  ASSERT_TRUE(WindowSystem::IsHotKeyRegistered(window.Get(), id, &modifiers, &key));
  EXPECT_EQ(modifiers, MOD_WIN | MOD_SHIFT | MOD_CONTROL | MOD_ALT);
  EXPECT_EQ(key, static_cast<UINT>(VK_DOWN));

  struct Event {
    WORD key;
    DWORD flags;
  } const expected[] = {{VK_MENU, 0},
                        {VK_CONTROL, 0},
                        {VK_LSHIFT, 0},
                        {VK_LWIN, 0},
                        {VK_DOWN, 0},
                        {VK_MENU, KEYEVENTF_KEYUP},
                        {VK_CONTROL, KEYEVENTF_KEYUP},
                        {VK_LSHIFT, KEYEVENTF_KEYUP},
                        {VK_LWIN, KEYEVENTF_KEYUP},
                        {VK_DOWN, KEYEVENTF_KEYUP}};
  std::vector<WindowSystem::KeyboardInput> sent = WindowSystem::LastKeyboardInput();
  ASSERT_EQ(sent.size(), std::size(expected));
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].wVk, expected[i].key) << i;
    EXPECT_EQ(sent[i].dwFlags, expected[i].flags) << i;
  }

  HotKeyHandler::HandleSetForegroundHotKey(window.Get(), id);
  EXPECT_FALSE(WindowSystem::IsHotKeyRegistered(window.Get(), id));
  EXPECT_EQ(WindowSystem::GlobalFindAtomW(u"TLM SET FOREGROUND HOTKEY ATOM"), 0) << "the atom is deleted";
  EXPECT_EQ(GetForegroundWindow(), window.Get());
  EXPECT_TRUE(WindowSystem::IsTopMost(window.Get()));
}

TEST(DialogConversionTest, ConvertsWithTheFirstDialogWhileItExists) {
  ScopedWindow first(u"first");
  DialogConversion conversion;
  EXPECT_EQ(conversion.GetWindow(), nullptr);
  EXPECT_EQ(conversion.GetHorizontalFactor(), 0.0);
  conversion.initDialogConversions(first.Get());
  EXPECT_DOUBLE_EQ(conversion.GetHorizontalFactor(), 1.5);
  EXPECT_DOUBLE_EQ(conversion.GetVerticalFactor(), 1.625);
  {
    ScopedWindow second(u"second");
    conversion.initDialogConversions(second.Get());
    EXPECT_EQ(conversion.GetWindow(), first.Get()) << "the first dialog still exists";
  }
  const RECT cases[] = {{0, 0, 100, 50}, {7, 3, 211, 97}, {-10, -5, 33, 17}, {1, 1, 1, 1}};
  for (RECT const& units : cases) {
    RECT pixels = conversion.dialogUnitsToPixels(units);
    RECT back = conversion.pixelsToDialogUnits(pixels);
    EXPECT_LE(std::abs(back.left - units.left), 1);
    EXPECT_LE(std::abs(back.top - units.top), 1);
    EXPECT_LE(std::abs(back.right - units.right), 1);
    EXPECT_LE(std::abs(back.bottom - units.bottom), 1);
  }
  SIZE size = conversion.dialogUnitsToPixels(SIZE{40, 16});
  EXPECT_EQ(size.cx, 60);
  EXPECT_EQ(size.cy, 26);
  SIZE units = conversion.pixelsToDialogUnits(SIZE{61, 27});
  EXPECT_EQ(units.cx, 40) << "truncated toward zero";
  EXPECT_EQ(units.cy, 16);
}

TEST(DialogConversionTest, ANewDialogIsTakenOnceTheOldOneIsGone) {
  DialogConversion conversion;
  HWND gone = WindowTable::Create(u"gone");
  conversion.initDialogConversions(gone);
  WindowTable::Destroy(gone);
  ScopedWindow next(u"next");
  conversion.initDialogConversions(next.Get());
  EXPECT_EQ(conversion.GetWindow(), next.Get());
}

TEST(MouseCursorTest, SwitchesForTheScopeOnlyWhenACursorIsShown) {
  WindowSystem::SetCursor(nullptr);
  {
    MouseCursor wait(IDC_WAIT, nullptr);
    EXPECT_EQ(WindowSystem::GetCursor(), nullptr) << "no cursor shown: nothing changes";
  }
  EXPECT_EQ(WindowSystem::GetCursor(), nullptr);

  HCURSOR arrow = WindowSystem::LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  WindowSystem::SetCursor(arrow);
  {
    MouseCursor wait(IDC_WAIT, nullptr);
    EXPECT_EQ(WindowSystem::GetCursor(), WindowSystem::LoadCursorW(nullptr, IDC_WAIT));
  }
  EXPECT_EQ(WindowSystem::GetCursor(), arrow);
  {
    MouseCursor missing(MAKEINTRESOURCEW(7), nullptr);
    EXPECT_EQ(WindowSystem::GetCursor(), arrow) << "a cursor that does not load changes nothing";
  }
  EXPECT_EQ(WindowSystem::GetCursor(), arrow);
  WindowSystem::SetCursor(nullptr);
}

TEST(ActivationContextTest, AModuleWithoutManifestHasNoContextAndTheCallIsMadeOnce) {
  HMODULE platform = GetModuleHandleW(u"tlmplatform.dll");
  ASSERT_NE(platform, nullptr);
  HANDLE context = INVALID_HANDLE_VALUE;
  unsigned before = WindowSystem::CreatedActCtxCount();
  EXPECT_FALSE(CreateMyActivationContext(platform, context));
  EXPECT_EQ(context, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateActivationContextFromResource(platform, MAKEINTRESOURCEW(2)), INVALID_HANDLE_VALUE);
  EXPECT_EQ(WindowSystem::CreatedActCtxCount(), before);

  HANDLE held = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x1234));
  EXPECT_TRUE(CreateMyActivationContext(platform, held)) << "a valid handle is kept";
  EXPECT_EQ(GetMyActivationContext(platform, held), reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x1234)));
}

TEST(ActivationContextTest, TheLibrarysScopeActivatesAndKeepsTheLastError) {
  HANDLE before = WindowSystem::GetCurrentActCtx();
  {
    TlmbaseActivationScope scope;
    EXPECT_TRUE(scope.IsActive());
    EXPECT_EQ(WindowSystem::GetCurrentActCtx(), TlmbaseActivationScope::Context());
    SetLastError(1234);
  }
  EXPECT_EQ(GetLastError(), 1234u);
  EXPECT_EQ(WindowSystem::GetCurrentActCtx(), before);
}

}  // namespace

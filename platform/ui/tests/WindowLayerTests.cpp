// Tests of the window layer: classes and message-only windows, per-thread queues and timers,
// sends across threads, destruction order, dialogs, menus, the list view, input and hot keys.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

namespace {

// The messages a test window received, in order.
thread_local std::vector<UINT>* t_log = nullptr;
std::vector<std::pair<HWND, UINT>> g_destroyLog;
std::vector<std::pair<UINT, int>> g_notifications;  // code, item

LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY || message == WM_NCDESTROY) g_destroyLog.emplace_back(window, message);
  if (t_log && (message >= WM_USER || message == WM_TIMER)) t_log->push_back(message == WM_TIMER ? 0 : message);
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    g_notifications.emplace_back(header->code, header->code == LVN_ITEMCHANGED || header->code == NM_DBLCLK
                                                   ? reinterpret_cast<NMLISTVIEW*>(lParam)->iItem
                                                   : -2);
  }
  if (message == WM_USER + 50) return static_cast<LRESULT>(wParam * 2);
  return DefWindowProcW(window, message, wParam, lParam);
}

HINSTANCE Module() { return GetModuleHandleW(nullptr); }

// Registers a class for the test, of the logging procedure unless another is named, and removes
// it afterwards.
class RegisteredClass {
 public:
  explicit RegisteredClass(LPCWSTR name, WNDPROC proc = LoggingProc) : name_(name) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = proc;
    c.hInstance = Module();
    c.lpszClassName = name;
    atom_ = RegisterClassExW(&c);
  }
  ~RegisteredClass() { UnregisterClassW(name_, Module()); }
  ATOM Atom() const { return atom_; }

 private:
  LPCWSTR name_;
  ATOM atom_;
};

// Takes every waiting message and dispatches it.
void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(WindowClasses, RegistrationAndMessageOnlyWindows) {
  RegisteredClass cls(u"tlmTestMow");
  ASSERT_NE(cls.Atom(), 0);
  WNDCLASSEXW again{};
  again.cbSize = sizeof(again);
  again.lpfnWndProc = LoggingProc;
  again.hInstance = Module();
  again.lpszClassName = u"TLMTESTMOW";
  EXPECT_EQ(RegisterClassExW(&again), 0) << "names compare without case";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  HWND window = CreateWindowExW(0, u"tlmTestMow", nullptr, 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, Module(), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), nullptr);
  EXPECT_EQ(FindWindowW(u"tlmTestMow", nullptr), nullptr) << "message-only windows are not top-level windows";
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, u"tlmtestmow", nullptr), window);
  int owner = 0;
  EXPECT_TRUE(SetPropW(window, u"mow", &owner));
  EXPECT_EQ(GetPropW(window, u"MOW"), &owner);
  WCHAR name[32];
  EXPECT_EQ(GetClassNameW(window, name, 32), 10);
  EXPECT_EQ(std::u16string(name), u"tlmTestMow");
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());

  EXPECT_FALSE(UnregisterClassW(u"tlmTestMow", Module()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 42);
  EXPECT_EQ(RemovePropW(window, u"mow"), &owner);
  EXPECT_EQ(GetPropW(window, u"mow"), nullptr);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(CreateWindowExW(0, u"noSuchClass", nullptr, 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, Module(), nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST(WindowClasses, DestroyReachesTheParentFirstAndTheChildrenLast) {
  RegisteredClass cls(u"tlmTestTree");
  HWND parent = CreateWindowExW(0, u"tlmTestTree", u"parent", 0, 0, 0, 100, 100, nullptr, nullptr, Module(), nullptr);
  HWND child = CreateWindowExW(0, u"tlmTestTree", u"child", WS_CHILD, 5, 5, 10, 10, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)), Module(), nullptr);
  ASSERT_TRUE(parent && child);
  EXPECT_EQ(GetDlgItem(parent, 77), child);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(child, &r));
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.right, 15);

  bool deniedElsewhere = true;
  std::thread([&] { deniedElsewhere = !DestroyWindow(parent) && GetLastError() == ERROR_ACCESS_DENIED; }).join();
  EXPECT_TRUE(deniedElsewhere) << "only the owning thread destroys a window";

  g_destroyLog.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> expected = {
      {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(g_destroyLog, expected);
  EXPECT_FALSE(IsWindow(child));
}

TEST(MessageQueue, PostsFromAWorkerArriveInOrderOnlyWhenTheOwnerPumpsAndTimersComeLast) {
  RegisteredClass cls(u"tlmTestQueue");
  HWND window = CreateWindowExW(0, u"tlmTestQueue", nullptr, 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, Module(), nullptr);
  ASSERT_NE(window, nullptr);
  std::vector<UINT> log;
  t_log = &log;
  ASSERT_NE(SetTimer(window, 3, 10, nullptr), 0u);
  std::thread worker([&] {
    for (UINT i = 1; i <= 3; ++i) EXPECT_TRUE(PostMessageW(window, WM_USER + i, i, 0));
  });
  worker.join();
  Sleep(30);  // the timer is due as well
  EXPECT_TRUE(log.empty()) << "nothing runs before the owner takes messages";

  MSG peeked{};
  ASSERT_TRUE(PeekMessageW(&peeked, window, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(peeked.message, WM_USER + 1) << "PM_NOREMOVE leaves it queued";
  for (int i = 0; i < 4; ++i) {
    MSG message{};
    ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
    DispatchMessageW(&message);
  }
  std::vector<UINT> expected = {WM_USER + 1, WM_USER + 2, WM_USER + 3, 0};
  EXPECT_EQ(log, expected) << "posted messages in order, the due timer after them";
  EXPECT_TRUE(KillTimer(window, 3));
  EXPECT_FALSE(KillTimer(window, 3));
  t_log = nullptr;
  DestroyWindow(window);
  EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  PostQuitMessage(4);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 9, 0, 0);
  MSG message{};
  EXPECT_TRUE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.message, WM_USER + 9) << "the quit message comes when nothing else waits";
  EXPECT_FALSE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.wParam, 4u);
  EXPECT_EQ(RegisterWindowMessageW(u"TlmPing"), RegisterWindowMessageW(u"tlmping"));
  EXPECT_GE(RegisterWindowMessageW(u"TlmPing"), 0xC000u);
}

// A window on a thread of its own that pumps until told to stop.
class OwnerThread {
 public:
  explicit OwnerThread(LPCWSTR className) {
    thread_ = std::thread([this, className] {
      window_ = CreateWindowExW(0, className, nullptr, 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, Module(), nullptr);
      threadId_ = GetCurrentThreadId();
      ready_ = true;
      MSG message{};
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
      DestroyWindow(window_);
    });
    while (!ready_) std::this_thread::yield();
  }
  ~OwnerThread() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND Window() const { return window_; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
  std::atomic<bool> ready_{false};
};

HWND g_backTo = nullptr;
DWORD g_ranOn = 0;

LRESULT CALLBACK SendBackProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 1) {
    g_ranOn = GetCurrentThreadId();
    // Sends back to the waiting sender's window: answered while the sender waits.
    return SendMessageW(g_backTo, WM_USER + 50, wParam, 0) + 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(MessageQueue, SendMessageAcrossThreadsRunsOnTheOwnerAndSurvivesASendBack) {
  RegisteredClass sendBack(u"tlmTestSendBack", SendBackProc);
  ASSERT_NE(sendBack.Atom(), 0);
  RegisteredClass local(u"tlmTestLocal");
  g_backTo = CreateWindowExW(0, u"tlmTestLocal", nullptr, 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, Module(), nullptr);
  {
    OwnerThread owner(u"tlmTestSendBack");
    ASSERT_NE(owner.Window(), nullptr);
    EXPECT_EQ(SendMessageW(owner.Window(), WM_USER + 1, 21, 0), 43) << "21 * 2 from the send back, plus 1";
    EXPECT_NE(g_ranOn, GetCurrentThreadId());
    EXPECT_EQ(g_ranOn, GetWindowThreadProcessId(owner.Window(), nullptr));
  }
  DestroyWindow(g_backTo);
}

TEST(MessageQueue, ASendToAThreadThatEndsReturnsZero) {
  RegisteredClass cls(u"tlmTestGone");
  HWND window = nullptr;
  std::thread([&] {
    window = CreateWindowExW(0, u"tlmTestGone", nullptr, 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, Module(), nullptr);
  }).join();
  EXPECT_FALSE(IsWindow(window)) << "a thread's windows end with it";
  EXPECT_EQ(SendMessageW(window, WM_USER + 50, 1, 0), 0);
}

INT_PTR CALLBACK ClosingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 55);
    return TRUE;
  }
  return FALSE;
}

// A small extended template: one progress bar (id 10) and one static text (id 11).
std::vector<WORD> SmallTemplate() {
  std::vector<WORD> t = {1, 0xFFFF, 0, 0, 0, 0};
  auto dword = [&](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  t.resize(4);  // version, signature, help id
  dword(0);     // extended style
  dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
  t.insert(t.end(), {2, 0, 0, 100, 40, 0, 0});
  for (char16_t c : std::u16string(u"Title")) t.push_back(c);
  t.insert(t.end(), {0, 8, 400, 0});
  for (char16_t c : std::u16string(u"MS Shell Dlg")) t.push_back(c);
  t.push_back(0);
  auto item = [&](DWORD id, std::u16string cls, WORD ordinal, std::u16string text) {
    if (t.size() % 2) t.push_back(0);
    dword(0);
    dword(0);
    dword(WS_CHILD | WS_VISIBLE);
    t.insert(t.end(), {4, 4, 80, 10});
    dword(id);
    if (ordinal) {
      t.push_back(0xFFFF);
      t.push_back(ordinal);
    } else {
      for (char16_t c : cls) t.push_back(c);
      t.push_back(0);
    }
    for (char16_t c : text) t.push_back(c);
    t.push_back(0);
    t.push_back(0);
  };
  item(10, PROGRESS_CLASSW, 0, u"bar");
  item(11, u"", 0x0082, u"text");
  return t;
}

TEST(Dialogs, ATemplateMakesTheControlsAndTheLoopRunsUntilEndDialog) {
  std::vector<WORD> layout = SmallTemplate();
  HWND seen = nullptr;
  std::u16string caption, text;
  tlm::platform::SetDialogHook([&](HWND dialog) {
    seen = dialog;
    WCHAR buffer[32];
    GetWindowTextW(dialog, buffer, 32);
    caption = buffer;
    GetWindowTextW(GetDlgItem(dialog, 11), buffer, 32);
    text = buffer;
    SendDlgItemMessageW(dialog, 10, PBM_SETRANGE32, 0, 5);
    SendDlgItemMessageW(dialog, 10, PBM_DELTAPOS, 9, 0);
    PostMessageW(dialog, WM_CLOSE, 0, 0);  // the user closes it
  });
  INT_PTR result = DialogBoxIndirectParamW(Module(), reinterpret_cast<LPCDLGTEMPLATEW>(layout.data()), nullptr,
                                           ClosingDialogProc, 1234);
  tlm::platform::SetDialogHook(nullptr);
  EXPECT_EQ(result, 55) << "WM_CLOSE became IDCANCEL, which ended the dialog";
  EXPECT_EQ(caption, u"Title");
  EXPECT_EQ(text, u"text");
  EXPECT_FALSE(IsWindow(seen)) << "the dialog is gone when the call returns";
  std::vector<WORD> broken = {1, 0xFFFF, 0, 0, 0, 0, 0, 0, 0xFFFF, 0};
  EXPECT_EQ(DialogBoxIndirectParamW(Module(), reinterpret_cast<LPCDLGTEMPLATEW>(broken.data()), nullptr,
                                    ClosingDialogProc, 0),
            -1)
      << "an item count beyond reason is refused";
}

struct OwnerDraw {
  std::vector<UINT> measured;
  std::vector<std::pair<UINT, UINT>> drawn;  // id, action
};
OwnerDraw* g_ownerDraw = nullptr;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM && g_ownerDraw) {
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    g_ownerDraw->measured.push_back(m->itemID);
    m->itemWidth = 80;
    m->itemHeight = 17;
    return TRUE;
  }
  if (message == WM_DRAWITEM && g_ownerDraw) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    g_ownerDraw->drawn.emplace_back(d->itemID, d->itemAction);
    SIZE extent{};
    EXPECT_TRUE(GetTextExtentPoint32W(d->hDC, u"abc", 3, &extent)) << "the DC is usable";
    EXPECT_EQ(extent.cx, 24);
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(Menus, OwnerDrawnItemsAreMeasuredAndDrawnAndTheHostChooses) {
  RegisteredClass ownerClass(u"tlmTestMenuOwner", OwnerProc);
  ASSERT_NE(ownerClass.Atom(), 0);
  HWND owner = CreateWindowExW(0, u"tlmTestMenuOwner", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, Module(), nullptr);
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_OWNERDRAW, 500, reinterpret_cast<LPCWSTR>(0x1111)));
  ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(menu, MF_OWNERDRAW | MF_GRAYED | MF_DISABLED, 501, reinterpret_cast<LPCWSTR>(0x2222)));
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_CHECKED, 502, u"Plain"));
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuState(menu, 502, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));

  OwnerDraw record;
  g_ownerDraw = &record;
  tlm::platform::ScopedRecordingMenuHost host;
  host->Script({500, 501, 0});
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 20, 0, owner, nullptr), 500);
  std::vector<UINT> measured = {500, 501};
  EXPECT_EQ(record.measured, measured);
  std::vector<std::pair<UINT, UINT>> drawn = {{500, ODA_DRAWENTIRE}, {501, ODA_DRAWENTIRE}, {500, ODA_SELECT}};
  EXPECT_EQ(record.drawn, drawn) << "every owner-drawn item, then the chosen one highlighted";
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0) << "a disabled item is not chosen";
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0) << "dismissed";
  auto requests = host->Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].at.x, 10);
  ASSERT_EQ(requests[0].items.size(), 4u);
  EXPECT_EQ(requests[0].items[0].measured.cx, 80);
  EXPECT_EQ(requests[0].items[3].text, u"Plain");
  g_ownerDraw = nullptr;
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
  DestroyWindow(owner);
}

TEST(ListView, RowsColumnsSortingAndNotifications) {
  RegisteredClass cls(u"tlmTestListParent");
  HWND parent = CreateWindowExW(0, u"tlmTestListParent", nullptr, 0, 0, 0, 400, 300, nullptr, nullptr, Module(), nullptr);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | LVS_REPORT, 0, 0, 300, 200, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(5)), Module(), nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(LOWORD(SendMessageW(list, LVM_APPROXIMATEVIEWRECT, static_cast<WPARAM>(-1), MAKELPARAM(-1, -1))), 300);
  WCHAR title[] = u"Name";
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, LVSCW_AUTOSIZE_USEHEADER, title, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 4 * 8 + 12) << "the header text fits";
  const char16_t* names[] = {u"delta", u"Alpha", u"charlie"};
  for (int i = 0; i < 3; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.lParam = 100 + i;
    item.pszText = const_cast<LPWSTR>(names[i]);
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
  }
  auto byText = [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b) * -1; };
  SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(static_cast<PFNLVCOMPARE>(byText)));
  LVFINDINFOW find{LVFI_PARAM, nullptr, 102, {0, 0}, 0};
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 0)
      << "sorted by descending item value";

  g_notifications.clear();
  tlm::platform::ClickListView(list, 1, false);
  tlm::platform::ClickListView(list, 2, true);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  std::vector<std::pair<UINT, int>> expected = {
      {LVN_ITEMCHANGED, 1}, {NM_CLICK, -2},         // row 1 focused and selected, then the click
      {LVN_ITEMCHANGED, 1}, {LVN_ITEMCHANGED, 1},   // row 1 loses selection, then focus
      {LVN_ITEMCHANGED, 2}, {NM_DBLCLK, 2}};
  EXPECT_EQ(g_notifications, expected);
  DestroyWindow(parent);
}

TEST(Input, AHotKeyPressedBySyntheticInputPostsWmHotkey) {
  RegisteredClass cls(u"tlmTestHotKey");
  HWND window = CreateWindowExW(0, u"tlmTestHotKey", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, Module(), nullptr);
  ASSERT_TRUE(RegisterHotKey(window, 9, MOD_CONTROL | MOD_ALT, VK_DOWN));
  EXPECT_FALSE(RegisterHotKey(nullptr, 10, MOD_CONTROL | MOD_ALT, VK_DOWN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
  INPUT keys[4] = {};
  WORD order[] = {VK_CONTROL, VK_MENU, VK_DOWN};
  for (int i = 0; i < 3; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = order[i];
  }
  keys[3].type = INPUT_KEYBOARD;
  keys[3].ki.wVk = VK_DOWN;
  keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  EXPECT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
  EXPECT_EQ(SendInput(4, keys, sizeof(INPUT) - 1), 0u);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_HOTKEY);
  EXPECT_EQ(message.wParam, 9u);
  EXPECT_FALSE(PeekMessageW(&message, window, 0, 0, PM_REMOVE)) << "one press, one message";
  EXPECT_TRUE(UnregisterHotKey(window, 9));
  DestroyWindow(window);
  Pump();
}

}  // namespace

TEST(Gdi, DrawTextMeasuresCutsWithAnEllipsisAndWritesTheCutBack) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  tlm::platform::TakeDrawing();
  // Measuring: "&" marks a prefix and takes no room, "&&" shows one "&".
  WCHAR label[] = u"&Save && close";
  RECT measured{10, 20, 10, 20};
  EXPECT_EQ(DrawTextExW(dc, label, -1, &measured, DT_SINGLELINE | DT_CALCRECT, nullptr), 16);
  EXPECT_EQ(measured.right, 10 + 8 * 12);
  EXPECT_EQ(measured.bottom, 36);
  EXPECT_TRUE(tlm::platform::TakeDrawing().empty());

  // A line too wide for 80 units keeps 7 characters and "...", written back with the prefix kept.
  WCHAR text[32] = u"&Printer properties";
  RECT box{0, 0, 80, 16};
  EXPECT_EQ(DrawTextExW(dc, text, -1, &box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr), 16);
  EXPECT_EQ(std::u16string(text), u"&Printer...");
  std::vector<tlm::platform::DrawOp> drawn = tlm::platform::TakeDrawing();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, u"Printer...");

  // Text that fits is left alone; lines break at CR LF without DT_SINGLELINE.
  WCHAR fits[] = u"one\r\ntwo";
  RECT wide{0, 0, 400, 100};
  EXPECT_EQ(DrawTextExW(dc, fits, -1, &wide, DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr), 32);
  EXPECT_EQ(std::u16string(fits), u"one\r\ntwo");
  EXPECT_EQ(tlm::platform::TakeDrawing().size(), 2u);
  EXPECT_EQ(DrawTextExW(nullptr, fits, -1, &wide, 0, nullptr), 0);
  ReleaseDC(nullptr, dc);
}

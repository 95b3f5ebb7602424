// Tests of the controls a user types into and chooses with: the edit control's limit, digits-only
// and read-only styles, selection and notifications; buttons, radio groups and the drop-down list;
// the keyboard focus; and the recorded tones and help requests.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

namespace {

// The WM_COMMAND notifications a parent received: control id and code.
std::vector<std::pair<int, UINT>> g_commands;

// Messages sent with SendMessageW arrive here before that call returns, so a test can read
// g_commands straight after acting on a control. Only WM_COMMAND is recorded: the low word of
// wParam is the control id and the high word the notification code. Every message still goes on to
// the default handling.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) g_commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

// The same instance handle has to serve for registering, creating and unregistering, since a
// window class is looked up by name and instance. The handle is not counted, so nothing releases
// it.
HINSTANCE Module() { return GetModuleHandleW(nullptr); }

// A parent window of the logging class with controls made on it; all gone at the end.
class Form : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = ParentProc;
    c.hInstance = Module();
    c.lpszClassName = u"ControlInputTestsParent";
    RegisterClassExW(&c);
    parent_ = CreateWindowExW(0, u"ControlInputTestsParent", u"", 0, 0, 0, 200, 100, nullptr, nullptr, Module(), nullptr);
    // A fatal failure here keeps the test body from running with a null parent.
    ASSERT_NE(parent_, nullptr);
    // Cleared last, so each test starts with an empty list whatever the previous test or the
    // window's creation left in it.
    g_commands.clear();
  }
  void TearDown() override {
    // Destroying the parent destroys its child controls too, which is why no test cleans up what
    // Make returned. It must come first: a class cannot be unregistered while a window of it
    // exists.
    DestroyWindow(parent_);
    UnregisterClassW(u"ControlInputTestsParent", Module());
  }
  // With WS_CHILD the menu argument of CreateWindowExW carries the control id, the number that
  // later comes back in WM_COMMAND. The id is widened to pointer size before the cast to a handle.
  HWND Make(LPCWSTR className, DWORD style, int id, LPCWSTR text = u"") {
    return CreateWindowExW(0, className, text, style | WS_CHILD, 0, 0, 50, 12, parent_,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), Module(), nullptr);
  }
  // Reads at most 127 characters plus the terminating null; a longer text would be compared cut
  // short.
  static std::u16string Text(HWND window) {
    WCHAR buffer[128] = {};
    GetWindowTextW(window, buffer, 128);
    return buffer;
  }
  // Sends the characters straight to the control's window procedure, without key-down messages or
  // the message queue, so the edit needs no focus and has handled every key on return.
  static void Type(HWND window, std::u16string_view keys) {
    for (char16_t key : keys) SendMessageW(window, WM_CHAR, key, 0);
  }
  HWND parent_ = nullptr;
};

// Each row gets a fresh edit. With limit 4, "123456" fills up at 1234, then 5 and 6 are refused
// with one EN_MAXTEXT each, hence 2. With limit 2, "abc\bd" refuses c (one EN_MAXTEXT), deletes b
// and then has room for d, giving "ad". Characters refused by the style, such as the x in "98x7",
// raise no EN_MAXTEXT.
TEST_F(Form, AnEditTakesWhatItsStyleAndLimitAllow) {
  struct Case {
    const char* what;
    DWORD style;
    WPARAM limit;  // 0: the default
    std::u16string_view keys;
    std::u16string_view text;
    int full;  // EN_MAXTEXT notifications
  } const cases[] = {
      {"digits only: letters and blanks are refused", ES_NUMBER, 8, u"12a3 4", u"1234", 0},
      {"digits only, full at four", ES_NUMBER, 4, u"123456", u"1234", 2},
      {"letters, backspace deletes before the caret", 0, 3, u"ab\bcd", u"acd", 0},
      {"backspace at the start deletes nothing", 0, 3, u"\b\ba", u"a", 0},
      {"a full edit takes nothing more", 0, 2, u"abc\bd", u"ad", 1},
      {"control characters are not text", 0, 0, u"a\tb\r\n", u"ab", 0},
      {"read-only takes nothing", ES_READONLY, 0, u"12", u"", 0},
      {"a password edit keeps the real text", ES_PASSWORD | ES_NUMBER, 4, u"98x7", u"987", 0},
  };
  int id = 100;
  for (Case const& c : cases) {
    HWND edit = Make(u"Edit", c.style, ++id);
    // A row's 0 must not be sent, because EM_LIMITTEXT with 0 lifts the limit instead of keeping
    // the default.
    if (c.limit) SendMessageW(edit, EM_LIMITTEXT, c.limit, 0);
    g_commands.clear();
    Type(edit, c.keys);
    EXPECT_EQ(Text(edit), c.text) << c.what;
    int full = 0;
    // Adds 1 for each matching pair; the EN_UPDATE and EN_CHANGE entries from accepted keys are
    // passed over.
    for (auto const& [from, code] : g_commands) full += from == id && code == EN_MAXTEXT;
    EXPECT_EQ(full, c.full) << c.what;
  }
}

TEST_F(Form, AnEditsLimitHoldsForTypingNotForTheProgramsText) {
  HWND edit = Make(u"Edit", 0, 7);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 30000) << "the system's default";
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE) << "0 lifts the limit";
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  SetWindowTextW(edit, u"123456");
  EXPECT_EQ(Text(edit), u"123456") << "a text set by the program is kept whole";
  // The range 0 to -1 selects the whole text, so the replacement starts from an empty edit and all
  // three places of the limit are free for "abc".
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"abcdef"));
  EXPECT_EQ(Text(edit), u"abc") << "a replacement is cut to the limit";
  SendMessageW(edit, EM_LIMITTEXT, 32, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0);
  EXPECT_EQ(SendMessageW(Make(u"Edit", ES_PASSWORD, 8), EM_GETPASSWORDCHAR, 0, 0), u'*');
}

// Three changes give three pairs, EN_UPDATE before EN_CHANGE: typing 1, setting 77 and the
// backspace. The refused x and the moved selection add nothing.
TEST_F(Form, AnEditTellsItsParentOfEveryChangeAndOfNothingElse) {
  HWND edit = Make(u"Edit", ES_NUMBER, 1017);
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  Type(edit, u"1");
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"77"));
  Type(edit, u"x");  // refused: no change, no notification
  // Puts the caret behind the second 7, so that the backspace has a character to delete and 77
  // becomes 7.
  SendMessageW(edit, EM_SETSEL, 2, 2);
  Type(edit, u"\b");
  std::vector<std::pair<int, UINT>> const expected = {{1017, EN_UPDATE}, {1017, EN_CHANGE}, {1017, EN_UPDATE},
                                                      {1017, EN_CHANGE}, {1017, EN_UPDATE}, {1017, EN_CHANGE}};
  EXPECT_EQ(g_commands, expected);
  EXPECT_EQ(Text(edit), u"7");
}

TEST_F(Form, TypingReplacesTheSelectionAndMovesTheCaret) {
  HWND edit = Make(u"Edit", 0, 9, u"abcdef");
  // The end is exclusive: 1 to 4 covers "bcd", so typing X turns "abcdef" into "aXef".
  SendMessageW(edit, EM_SETSEL, 1, 4);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 4u);
  Type(edit, u"X");
  EXPECT_EQ(Text(edit), u"aXef");
  // With null pointers the range is read from the result alone, start in the low word and end in
  // the high word.
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(2, 2)) << "the caret follows what was typed";
  // Selects the same characters as 1 to 3, "Xe", and one backspace removes both.
  SendMessageW(edit, EM_SETSEL, 3, 1);  // backwards
  Type(edit, u"\b");
  EXPECT_EQ(Text(edit), u"af");
  SendMessageW(edit, EM_SETSEL, 10, 99);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(2, 2)) << "a selection is kept inside the text";
}

// A radio group runs from a control with WS_GROUP up to the next one that has it, in order of
// creation. So 1013 and 1014 belong together, the check box ends their group, and 3000 begins
// another.
TEST_F(Form, ButtonsClickCheckAndKeepTheirGroup) {
  HWND one = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 1013);
  HWND two = Make(u"Button", BS_AUTORADIOBUTTON, 1014);
  HWND box = Make(u"Button", BS_AUTOCHECKBOX | WS_GROUP, 2006);
  HWND other = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 3000);
  HWND ok = Make(u"Button", BS_DEFPUSHBUTTON, IDOK);
  // Setting the check by message sends no BN_CLICKED, so 3000 does not appear in the expected
  // list.
  SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(one, BM_CLICK, 0, 0);
  SendMessageW(two, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 1013), BST_UNCHECKED) << "a click moves the check within the group";
  EXPECT_EQ(IsDlgButtonChecked(parent_, 1014), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 3000), BST_CHECKED) << "another group keeps its own";
  SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 2006), BST_CHECKED);
  SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 2006), BST_UNCHECKED);
  EnableWindow(ok, FALSE);
  SendMessageW(ok, BM_CLICK, 0, 0);
  EnableWindow(ok, TRUE);
  SendMessageW(ok, BM_CLICK, 0, 0);
  std::vector<std::pair<int, UINT>> const expected = {{1013, BN_CLICKED}, {1014, BN_CLICKED}, {2006, BN_CLICKED},
                                                      {2006, BN_CLICKED}, {IDOK, BN_CLICKED}};
  EXPECT_EQ(g_commands, expected) << "a disabled button is not clicked";
  EXPECT_TRUE(CheckRadioButton(parent_, 1013, 1014, 1013));
  EXPECT_EQ(IsDlgButtonChecked(parent_, 1013), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 1014), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 4242), 0u) << "no such button";
}

TEST_F(Form, ADropDownListHoldsItsItemsAndOneSelection) {
  HWND list = Make(u"ComboBox", CBS_DROPDOWNLIST, 1002);
  for (LPCWSTR item : {u"first", u"second", u"third"}) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR) << "nothing is chosen at first";
  // Indexes start at 0, so 2 is "third". This choice also gives the failing call with index 3
  // something to clear.
  EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, 2, 0), 2);
  WCHAR text[16] = {};
  // The result is the length without the terminating null, 5 for "third"; the buffer needs room
  // for that null as well.
  EXPECT_EQ(SendMessageW(list, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_EQ(std::u16string(text), u"third");
  EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, 3, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR) << "an index outside clears the choice";
  EXPECT_EQ(SendMessageW(list, CB_GETLBTEXT, 7, reinterpret_cast<LPARAM>(text)), CB_ERR);
}

TEST_F(Form, TheFocusMovesBetweenEditsAndTheyTellTheirParent) {
  HWND first = Make(u"Edit", 0, 1017);
  HWND second = Make(u"Edit", 0, 1019);
  EXPECT_EQ(SetFocus(first), nullptr);
  EXPECT_EQ(SetFocus(second), first);
  EXPECT_EQ(GetFocus(), second);
  // The edit losing the focus reports before the one gaining it. The list is compared before the
  // window is destroyed, so whatever that sends does not count.
  std::vector<std::pair<int, UINT>> const expected = {{1017, EN_SETFOCUS}, {1017, EN_KILLFOCUS}, {1019, EN_SETFOCUS}};
  EXPECT_EQ(g_commands, expected);
  DestroyWindow(second);
  EXPECT_EQ(GetFocus(), nullptr) << "a window that is gone has no focus";
}

TEST(SoundAndHelp, TonesAndHelpRequestsAreRecordedInOrder) {
  // The recordings are not tied to a window or fixture, so they are emptied first to keep earlier
  // calls out of the counts.
  tlm::platform::ClearRecordedBeeps();
  tlm::platform::ClearRecordedHelp();
  EXPECT_TRUE(Beep(1000, 200));
  EXPECT_TRUE(WinHelpW(nullptr, u"C:\\help\\driver.hlp", HELP_CONTEXTPOPUP, 2));
  EXPECT_EQ(HtmlHelpW(nullptr, u"C:\\help\\driver.chm", HH_CLOSE_ALL, 0), nullptr);
  auto beeps = tlm::platform::RecordedBeeps();
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0].frequency, 1000u);
  EXPECT_EQ(beeps[0].duration, 200u);
  auto help = tlm::platform::RecordedHelp();
  ASSERT_EQ(help.size(), 2u);
  // The second member tells the two help calls apart: false for WinHelpW, true for HtmlHelpW.
  EXPECT_FALSE(help[0].second);
  EXPECT_EQ(help[0].file, u"C:\\help\\driver.hlp");
  EXPECT_EQ(help[0].command, HELP_CONTEXTPOPUP);
  EXPECT_EQ(help[0].data, 2u);
  EXPECT_TRUE(help[1].second);
  EXPECT_EQ(help[1].command, HH_CLOSE_ALL);
}

}  // namespace

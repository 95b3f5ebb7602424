// The print-time dialogs on the scripted host, with their templates and the English and German
// text libraries: what each dialog shows, what its edits take, when OK may be pressed, its
// warnings, its help and what goes back to the feature. The test plays the user on the dialog's
// thread once the dialog is up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PrintTimeDialogs.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace {

// Drives the real dialogs through window messages and compares what they show, warn, sound and
// hand back with fixed expectations. A test puts the user's part into `play`, which the fixture's
// hook runs on the dialog's thread once the dialog is up. The Show functions return after that
// thread has ended, so locals filled by `play` can be read afterwards without a lock. `play` has
// to end its dialog by OK, Cancel or a posted WM_CLOSE, or the Show call keeps waiting and the
// test hangs.
std::u16string Text(HWND dialog, int id) {
  WCHAR buffer[1024] = {};
  // Id 0 stands for the dialog itself, so Text(dialog, 0) reads the caption.
  GetWindowTextW(id ? GetDlgItem(dialog, id) : dialog, buffer, 1024);
  return buffer;
}

// Sends the keys straight to the control as WM_CHAR, so no focus is needed and the edit's own
// filter and limit decide what stays. A "\b" among the keys works as the backspace key.
void Type(HWND dialog, int id, std::u16string_view keys) {
  for (char16_t key : keys) SendDlgItemMessageW(dialog, id, WM_CHAR, key, 0);
}

// The message is sent, not posted: when Click returns, the dialog has already handled the press,
// including any warning it showed.
void Click(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }

LRESULT Limit(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, EM_GETLIMITTEXT, 0, 0); }

// For an id the dialog lacks, GetDlgItem gives null, and the request then carries that id with a
// null handle. The tests use this to ask for help on a foreign control.
void AskHelp(HWND dialog, int id) {
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, id, GetDlgItem(dialog, id), 0, {0, 0}};
  SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

/// A temporary root, the English texts bound to the test's thread, a recording message-box host
/// and the user's part played by `play` on each dialog.
class ScriptedDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Prepare takes the text library bound to the calling thread, so the binding has to happen
    // here, on the thread that later calls the Show functions. A failed ASSERT in SetUp keeps the
    // test body from running.
    ASSERT_TRUE(Bind("libtlmtxtKq.so"));
    // Tones and help calls are counted exactly by the tests, so records from earlier tests must go
    // first.
    tlm::platform::ClearRecordedBeeps();
    tlm::platform::ClearRecordedHelp();
    tlm::platform::SetDialogHook([this](HWND dialog) {
      ++shown;
      // Calling an empty std::function would throw, so a test without a user's part is let through
      // here.
      if (play) play(dialog);
    });
  }
  // The hook holds `this`; left in place, it would call into a destroyed fixture at the next
  // dialog.
  void TearDown() override { tlm::platform::SetDialogHook(nullptr); }
  static bool Bind(char const* library) {
    std::string const path = std::string(TLM_BINARY_DIR) + "/bin/" + library;
    return TextResourceLoader::Initialize(CXString(tlm::platform::Utf8ToUtf16(path).c_str()), true);
  }
  std::vector<tlm::platform::RecordingMessageBoxHost::Call> Boxes() const { return boxes->Calls(); }

  tlm::testing::TempRoot root;
  tlm::platform::ScopedRecordingMessageBoxHost boxes;
  // Runs on the dialog's thread while the test's thread waits. The tests replace it between two
  // dialogs, and its lambdas may refer to locals because those outlive the Show call.
  std::function<void(HWND)> play;
  // Counts the dialogs over the whole test and is not reset between Show calls.
  int shown = 0;
};

// The length hint and the edits' limit and digits-only style follow the feature's lengths.
TEST_F(ScriptedDialogs, ThePasscodeEditsTakeTheFeaturesLengthAndOnlyDigitsUnlessLettersAreAllowed) {
  // `kept` is what remains of `typed` after the filter and the limit. "12a3 4-56" without letters
  // loses "a", the space and "-", and the limit of 4 then drops "56", leaving "1234". With letters
  // a space counts as a character, so "ab1 x" fills its four places with "ab1 " and loses the "x".
  // A range is worded with "Characters" even when only digits are taken.
  struct Case {
    int minimum, maximum;
    bool letters;
    std::u16string_view hint;
    std::u16string_view typed, kept;
  } const cases[] = {
      {4, 4, false, u"(4 Digits)", u"12a3 4-56", u"1234"},
      {4, 4, true, u"(4 Characters)", u"ab1 x", u"ab1 "},
      {4, 8, false, u"(4 to 8 Characters)", u"1x2y3z4567890", u"12345678"},
      {6, 12, true, u"(6 to 12 Characters)", u"Secret-Pass-2027", u"Secret-Pass-"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.hint));
    SecurePrintPasscodeValues values;
    values.minimumLength = c.minimum;
    values.maximumLength = c.maximum;
    values.lettersAllowed = c.letters;
    values.userName = u"anna";
    play = [&](HWND dialog) {
      EXPECT_EQ(Text(dialog, 0), u"Secure Print");
      EXPECT_EQ(Text(dialog, 1016), u"Passcode:");
      EXPECT_EQ(Text(dialog, 1018), u"Confirm Passcode:");
      EXPECT_EQ(Text(dialog, 1020), u"User Name:");
      EXPECT_EQ(Text(dialog, 1021), u"anna");
      EXPECT_EQ(Text(dialog, IDOK), u"OK");
      EXPECT_EQ(Text(dialog, IDCANCEL), u"Cancel");
      EXPECT_EQ(Text(dialog, 1023), c.hint);
      EXPECT_EQ(Text(dialog, 1024), c.hint);
      EXPECT_NE(GetPropW(dialog, u"TLM_ADVSECPRT_UI_THREAD_DATA"), nullptr);
      // GetFocus answers for the calling thread, which works here because `play` runs on the
      // dialog's own thread.
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1017)) << "the focus is on the passcode";
      for (int id : {1017, 1019}) {
        EXPECT_EQ(Limit(dialog, id), c.maximum);
        bool const digitsOnly = (GetWindowLongPtrW(GetDlgItem(dialog, id), GWL_STYLE) & ES_NUMBER) != 0;
        EXPECT_EQ(digitsOnly, !c.letters);
        Type(dialog, id, c.typed);
        EXPECT_EQ(Text(dialog, id), c.kept);
      }
      // Both edits hold the same text of an accepted length by now, so OK ends the dialog without
      // a warning.
      Click(dialog, IDOK);
    };
    EXPECT_TRUE(ShowSecurePrintPasscodeDialog(nullptr, values));
    EXPECT_EQ(values.passcode, CXString(std::u16string(c.kept).c_str()));
    EXPECT_TRUE(Boxes().empty());
  }
}

// OK waits for two equal passcodes; one of a length the feature refuses is warned about and the
// dialog stays, even when the stored passcode given to the dialog was longer than the limit.
TEST_F(ScriptedDialogs, OkWaitsForTwoEqualPasscodesAndAWrongLengthKeepsTheDialogOpen) {
  SecurePrintPasscodeValues values;
  values.minimumLength = 4;
  values.maximumLength = 8;
  // Nine characters against a limit of eight: the edit's limit holds back typing but not a text
  // set by the program, so the length has to be checked again at OK.
  values.passcode = u"123456789";  // stored before the limit was lowered
  std::vector<bool> okStates;
  bool openAfterWarning = false;
  play = [&](HWND dialog) {
    okStates.push_back(OkEnabled(dialog));  // the stored passcode is in both edits
    Click(dialog, IDOK);
    // One box and a window that still exists show that OK warned and did not end the dialog.
    openAfterWarning = IsWindow(dialog) && Boxes().size() == 1;
    for (int id : {1017, 1019}) SendDlgItemMessageW(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    okStates.push_back(OkEnabled(dialog));
    Type(dialog, 1017, u"12");
    okStates.push_back(OkEnabled(dialog));
    Type(dialog, 1019, u"13");
    okStates.push_back(OkEnabled(dialog));
    // The backspace removes the "3" and the "2" makes both edits "12".
    Type(dialog, 1019, u"\b2");
    okStates.push_back(OkEnabled(dialog));
    Click(dialog, IDOK);  // two digits: too short
    // The carets are still at the end, so "12" becomes "1234" in both edits and the next OK is
    // accepted.
    Type(dialog, 1017, u"34");
    Type(dialog, 1019, u"34");
    Click(dialog, IDOK);
  };
  EXPECT_TRUE(ShowSecurePrintPasscodeDialog(nullptr, values));
  EXPECT_EQ(values.passcode, CXString(u"1234"));
  EXPECT_TRUE(openAfterWarning);
  // In order: the stored passcode in both edits, both empty, "12" against nothing, "12" against
  // "13", and "12" twice. The last is true although two digits are too short, because the button
  // follows equality and the length is judged at the click.
  EXPECT_EQ(okStates, (std::vector<bool>{true, false, false, false, true}));
  auto const warnings = Boxes();
  // One warning for the nine stored characters and one for the two digits.
  ASSERT_EQ(warnings.size(), 2u);
  for (auto const& box : warnings) {
    EXPECT_EQ(box.caption, u"Invalid Entry");
    EXPECT_EQ(box.text, u"The passcode must be 4 to 8 characters long.");
  }
  // With equal lengths the warning names one number instead of a range.
  values.minimumLength = values.maximumLength = 4;
  values.passcode.Empty();
  boxes->Clear();
  play = [&](HWND dialog) {
    Type(dialog, 1017, u"12");
    Type(dialog, 1019, u"12");
    Click(dialog, IDOK);
    Click(dialog, IDCANCEL);
  };
  EXPECT_FALSE(ShowSecurePrintPasscodeDialog(nullptr, values));
  // Cancelling the passcode dialog shows a box of its own after the length warning, so just the
  // first box is compared.
  ASSERT_GE(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, u"The passcode must be 4 characters long.");
}

// A feature that restricts the characters has a typed one outside its set taken back with a tone.
TEST_F(ScriptedDialogs, ACharacterOutsideTheFeaturesSetIsTakenBackWithATone) {
  SecurePrintPasscodeValues values;
  values.lettersAllowed = true;
  values.maximumLength = 8;
  // Only capitals from A to F and digits: the small "x" is refused although letters are allowed.
  values.allowedCharacters = u"ABCDEF0123456789";
  // Starts at a position the text cannot have, so a caret that was not read fails the comparison
  // with 2.
  DWORD caret = 99;
  std::u16string kept;
  play = [&](HWND dialog) {
    Type(dialog, 1017, u"AB");
    Type(dialog, 1017, u"x");
    kept = Text(dialog, 1017);
    SendDlgItemMessageW(dialog, 1017, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    // Typed at the restored caret: "C1" after "AB" gives "ABC1", the same as in the second edit.
    Type(dialog, 1017, u"C1");
    Type(dialog, 1019, u"ABC1");
    Click(dialog, IDOK);
  };
  EXPECT_TRUE(ShowSecurePrintPasscodeDialog(nullptr, values));
  EXPECT_EQ(kept, u"AB");
  EXPECT_EQ(caret, 2u) << "the caret is back where the character went in";
  EXPECT_EQ(values.passcode, CXString(u"ABC1"));
  auto const beeps = tlm::platform::RecordedBeeps();
  // One refused character, one tone; the accepted ones must stay silent. The ASSERT also guards
  // the index below.
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0].frequency, 1000u);
  EXPECT_EQ(beeps[0].duration, 200u);
}

// The wording of the cancel box depends on securePrintJob, while the passcode is emptied in both
// cases so that the old "4711" cannot go on with the job.
TEST_F(ScriptedDialogs, ACancelledPasscodeDialogSaysWhyAndEmptiesThePasscode) {
  struct Case {
    bool secureJob;
    std::u16string_view caption, text;
  } const cases[] = {
      {true, u"Secure Print Cancelled", u"Without a passcode the secure print job cannot be printed and is cancelled."},
      {false, u"Secure Print", u"The print job is cancelled."},
  };
  for (Case const& c : cases) {
    // Both cases run in one test, and each expects exactly one box.
    boxes->Clear();
    SecurePrintPasscodeValues values;
    values.passcode = u"4711";
    values.securePrintJob = c.secureJob;
    // Posted, so the hook returns before the dialog closes. A dialog turns WM_CLOSE into the
    // Cancel command by default.
    play = [](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); };
    EXPECT_FALSE(ShowSecurePrintPasscodeDialog(nullptr, values));
    EXPECT_TRUE(values.passcode.IsEmpty());
    auto const calls = Boxes();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, c.caption);
    EXPECT_EQ(calls[0].text, c.text);
  }
}

// Help is on the dialog's own passcode edits and its "?" button, in either help system; the
// second system's window is closed when the dialog ends.
TEST_F(ScriptedDialogs, HelpIsOnThePasscodeDialogsOwnEdits) {
  for (bool second : {false, true}) {
    tlm::platform::ClearRecordedHelp();
    SecurePrintPasscodeValues values;
    values.helpFile = u"C:\\Talmo\\help\\driver.hlp";
    values.secondHelpSystem = second;
    play = [](HWND dialog) {
      AskHelp(dialog, 1017);
      AskHelp(dialog, 1019);
      AskHelp(dialog, 1016);  // a label: no help
      AskHelp(dialog, 1001);  // not a control of this dialog
      // WM_CONTEXTMENU names the control by its window in wParam, not by a HELPINFO, so it tests
      // the other way of asking.
      SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 1019)), 0);
      // The user name is no passcode edit and must add no call.
      SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 1021)), 0);
      Click(dialog, 1006);
      PostMessageW(dialog, WM_CLOSE, 0, 0);
    };
    ShowSecurePrintPasscodeDialog(nullptr, values);
    auto const help = tlm::platform::RecordedHelp();
    // Four calls come from 1017 and 1019 by WM_HELP, 1019 by WM_CONTEXTMENU, and the "?" button.
    // The second help system adds its closing call when the dialog ends, hence five.
    ASSERT_EQ(help.size(), second ? 5u : 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(help[i].second, second);
      EXPECT_EQ(help[i].file, u"C:\\Talmo\\help\\driver.hlp");
      EXPECT_EQ(help[i].command, second ? HH_HELP_CONTEXT : HELP_CONTEXTPOPUP);
      EXPECT_EQ(help[i].data, second ? 80050u : 2u);
    }
    if (second) {
      EXPECT_EQ(help[4].command, HH_CLOSE_ALL);
    }
  }
}

// Each accounting type has its layout: the edits it shows with their limits, the list with the
// stored choice (0 for a choice outside the list), and the texts of the tables.
TEST_F(ScriptedDialogs, EachAccountingTypeShowsItsLayoutWithTheStoredChoiceAndFieldLimits) {
  struct Case {
    int type;
    std::vector<int> controls;  // of 1001, 1002, 1005, 1008, 1010, 1012, 1013
    // A shownChoice of -1 marks a layout without the list; the stored choices 5 and -1 lie outside
    // 0 to 2 and must show as 0.
    int storedChoice, shownChoice;
  } const cases[] = {
      {0, {1001, 1008}, 0, -1},
      {7626, {1001, 1005}, 0, -1},
      {7623, {1001, 1002, 1008}, 2, 2},
      {7625, {1010, 1012}, 0, -1},
      {7624, {1001, 1005, 1008}, 0, -1},
      {7627, {1001, 1005, 1013}, 0, -1},
      {7643, {1001, 1002, 1005, 1008}, 5, 0},
      {7643, {1001, 1002, 1005, 1008}, -1, 0},
  };
  // Runs parallel to `ids`. A 0 marks a control that is no edit: the list 1002 and the radio
  // button 1013. The 16 for 1012 is the fieldLimit set below, while the other edits keep limits of
  // their own.
  LRESULT const limits[] = {32, 0, 32, 12, 24, 16, 0};
  int const ids[] = {1001, 1002, 1005, 1008, 1010, 1012, 1013};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.type);
    AccountingValues values;
    values.listChoice = c.storedChoice;
    values.fieldLimit = 16;
    std::vector<int> present;
    // Stays -1 when the layout has no list, which is what such cases expect.
    int choice = -1;
    std::vector<std::u16string> listed;
    play = [&](HWND dialog) {
      EXPECT_EQ(Text(dialog, 0), u"Job Accounting");
      EXPECT_NE(GetPropW(dialog, u"TLM_ACCT_UI_THREAD_DATA"), nullptr);
      for (std::size_t i = 0; i < std::size(ids); ++i) {
        HWND control = GetDlgItem(dialog, ids[i]);
        if (!control) continue;
        // Gathered in the order of `ids`, so the `controls` of a case must be written in that
        // order too.
        present.push_back(ids[i]);
        if (limits[i]) {
          EXPECT_EQ(Limit(dialog, ids[i]), limits[i]) << ids[i];
          EXPECT_NE(GetPropW(control, u"SubClassWin"), nullptr) << "the edit's filter is in place";
        }
      }
      if (GetDlgItem(dialog, 1002)) {
        choice = static_cast<int>(SendDlgItemMessageW(dialog, 1002, CB_GETCURSEL, 0, 0));
        for (WPARAM i = 0; i < 3; ++i) {
          WCHAR item[64] = {};
          SendDlgItemMessageW(dialog, 1002, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
          listed.emplace_back(item);
        }
        EXPECT_EQ(Text(dialog, 1003), u"Charge to:");
      }
      // The label is compared just where no radio button 1013 is present.
      if (GetDlgItem(dialog, 1001) && !GetDlgItem(dialog, 1013)) {
        EXPECT_EQ(Text(dialog, 1000), u"User ID:");
      }
      if (GetDlgItem(dialog, 1008)) {
        EXPECT_EQ(Text(dialog, 1007), u"Account ID:");
      }
      Click(dialog, IDCANCEL);
    };
    EXPECT_FALSE(ShowAccountingDialog(nullptr, values, c.type)) << "cancelled";
    EXPECT_EQ(present, c.controls);
    EXPECT_EQ(choice, c.shownChoice);
    if (c.shownChoice >= 0) {
      EXPECT_EQ(listed, (std::vector<std::u16string>{u"The account", u"The user", u"No one"}));
    }
    auto const calls = Boxes();
    // The boxes of earlier cases are still recorded, so the last one belongs to this case.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().caption, u"Job Accounting Cancelled");
    EXPECT_EQ(calls.back().text, u"Without accounting information the job cannot be printed and is cancelled.");
  }
}

// The edits drop what their kind does not take; OK waits for the required ids and refuses an id
// of one to three characters; the values go back to the feature.
TEST_F(ScriptedDialogs, AccountingEditsFilterTypingAndOkWaitsForTheRequiredIds) {
  AccountingValues values;
  values.listChoice = 1;
  std::vector<bool> okStates;
  std::u16string user, account;
  bool openAfterWarning = false;
  play = [&](HWND dialog) {
    okStates.push_back(OkEnabled(dialog));
    Type(dialog, 1001, u"Ab1,;\u00e9?<x\t");  // text: no accented letter, no "?" or "<"
    user = Text(dialog, 1001);
    // The user id alone enables OK; the account id is still empty here.
    okStates.push_back(OkEnabled(dialog));
    Type(dialog, 1008, u"12ab-3");  // numeric
    account = Text(dialog, 1008);
    Click(dialog, IDOK);  // "123" is too short
    openAfterWarning = IsWindow(dialog) != FALSE;
    // The dialog kept "123" through the warning, so one more digit makes the accepted "1234".
    Type(dialog, 1008, u"4");
    Click(dialog, IDOK);
  };
  EXPECT_TRUE(ShowAccountingDialog(nullptr, values, 0));
  EXPECT_EQ(user, u"Ab1,;x");
  EXPECT_EQ(account, u"123");
  EXPECT_EQ(okStates, (std::vector<bool>{false, true}));
  EXPECT_TRUE(openAfterWarning);
  EXPECT_EQ(values.userId, CXString(u"Ab1,;x"));
  EXPECT_EQ(values.accountId, CXString(u"1234"));
  auto const calls = Boxes();
  // One warning for "123" and none for the second OK.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caption, u"Invalid Entry");
  EXPECT_EQ(calls[0].text, u"An ID must be empty or at least 4 characters long.");

  // The two radio buttons choose which id is required.
  values = AccountingValues();
  values.departmentChosen = true;
  values.departmentId = u"D042";
  // The vector is used again, and the states of the first dialog would spoil the comparison.
  okStates.clear();
  std::u16string department;
  play = [&](HWND dialog) {
    okStates.push_back(IsDlgButtonChecked(dialog, 1014) == BST_CHECKED);
    okStates.push_back(OkEnabled(dialog));
    Click(dialog, 1013);  // the user id, still empty
    okStates.push_back(OkEnabled(dialog));
    Type(dialog, 1001, u"anna");
    okStates.push_back(OkEnabled(dialog));
    SendDlgItemMessageW(dialog, 1005, EM_SETSEL, 100, 100);  // to the end of the stored id
    Type(dialog, 1005, u"-x_7");  // an identifier: letters and digits
    department = Text(dialog, 1005);
    Click(dialog, IDOK);
  };
  EXPECT_TRUE(ShowAccountingDialog(nullptr, values, 7627));
  // In order: 1014 is checked from departmentChosen, OK is enabled by the stored "D042", it is
  // disabled after the switch to the empty user id, and enabled again after "anna".
  EXPECT_EQ(okStates, (std::vector<bool>{true, true, false, true}));
  // "-" and "_" are dropped from "-x_7", so "x7" follows the stored "D042".
  EXPECT_EQ(department, u"D042x7");
  // The click on 1013 goes back to the feature as the changed choice.
  EXPECT_FALSE(values.departmentChosen);
  EXPECT_EQ(values.userId, CXString(u"anna"));

  // The combined id of layout 4 is required; the list's choice goes back.
  values = AccountingValues();
  values.listChoice = 1;
  play = [&](HWND dialog) {
    // assign replaces the states of the previous dialog, so no clear is needed.
    okStates.assign(1, OkEnabled(dialog));
    Type(dialog, 1010, u"u17a42");
    okStates.push_back(OkEnabled(dialog));
    Click(dialog, IDOK);
  };
  EXPECT_TRUE(ShowAccountingDialog(nullptr, values, 7625));
  EXPECT_EQ(okStates, (std::vector<bool>{false, true}));
  EXPECT_EQ(values.combinedId, CXString(u"u17a42"));
  values.listChoice = 2;
  play = [&](HWND dialog) {
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the new choice has to reach the values without that
    // notice. The stored 2 differs from the 1 chosen here, which shows that the list was really
    // read.
    SendDlgItemMessageW(dialog, 1002, CB_SETCURSEL, 1, 0);
    Type(dialog, 1001, u"anna");
    Click(dialog, IDOK);
  };
  EXPECT_TRUE(ShowAccountingDialog(nullptr, values, 7623));
  EXPECT_EQ(values.listChoice, 1);
}

// Layout 5 is used because it shows the user, department and account ids together. Two ids and the
// "?" button give three calls, and the account id gives none.
TEST_F(ScriptedDialogs, HelpIsOnTheAccountingDialogsUserAndDepartmentIds) {
  AccountingValues values;
  values.helpFile = u"C:\\Talmo\\help\\driver.hlp";
  play = [](HWND dialog) {
    AskHelp(dialog, 1001);
    AskHelp(dialog, 1005);
    AskHelp(dialog, 1008);  // no help on the account id
    Click(dialog, 1006);
    Click(dialog, IDCANCEL);
  };
  ShowAccountingDialog(nullptr, values, 7624);
  auto const help = tlm::platform::RecordedHelp();
  ASSERT_EQ(help.size(), 3u);
  // Topic 2 belongs to the first help system, which is in use because secondHelpSystem keeps its
  // default of false.
  for (auto const& call : help) EXPECT_EQ(call.data, 2u);
}

// The reader warning: its texts, "Fix" chosen at first, and the two flags at OK.
TEST_F(ScriptedDialogs, TheReaderWarningShowsItsTextsAndAnswersItsTwoFlags) {
  struct Case {
    // Clicks made before the dialog ends. Choosing 2005 or 2004 takes the check from 2007, so
    // `fix` comes back false. The last case makes the same clicks as the second but cancels, and
    // both flags must stay false.
    std::vector<int> clicks;
    bool ok, fix, doNotShow, cancelled;
  } const cases[] = {
      {{}, true, true, false, false},
      {{2005, 2006}, true, false, true, false},
      {{2004}, true, false, false, false},
      {{2005, 2006}, false, false, false, true},
  };
  for (Case const& c : cases) {
    PrintWarningValues values;
    // Starts as the opposite of the expected answer, so a flag that nobody wrote fails the test.
    values.fix = !c.fix;
    play = [&](HWND dialog) {
      EXPECT_EQ(Text(dialog, 0), u"Adobe Reader 9 has no printing setting for this printer");
      EXPECT_EQ(Text(dialog, 2000),
                u"Adobe Reader 9 prints colour documents with this printer correctly only after its printing setting "
                u"has been made once.\n\nWithout it, colours may print wrongly or the job may print in black and "
                u"white.\n\nTo make the setting, cancel this job, open the document in Adobe Reader, choose Print, "
                u"select this printer and print once with Advanced settings confirmed.");
      EXPECT_EQ(Text(dialog, 2007), u"Fix (Recommended)");
      EXPECT_EQ(Text(dialog, 2005), u"Print anyway");
      EXPECT_EQ(Text(dialog, 2004), u"Print anyway and ask again next time");
      EXPECT_EQ(Text(dialog, 2006), u"Do Not Show This Again");
      EXPECT_EQ(IsDlgButtonChecked(dialog, 2007), BST_CHECKED);
      for (int id : c.clicks) Click(dialog, id);
      if (c.ok)
        Click(dialog, IDOK);
      else
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(ShowPrintWarningDialog(nullptr, values), c.cancelled);
    EXPECT_EQ(values.fix, c.fix);
    EXPECT_EQ(values.doNotShowAgain, c.doNotShow);
  }
}

// In either language every label, button and caption of every dialog has a text.
TEST_F(ScriptedDialogs, EveryTextOfEveryDialogComesFromTheLanguagesTables) {
  for (char const* library : {"libtlmtxtKq.so", "libtlmtxtKq_de.so"}) {
    SCOPED_TRACE(library);
    // Replaces the English binding made by SetUp; dialogs shown from here on take their texts from
    // this library.
    ASSERT_TRUE(Bind(library));
    std::vector<std::u16string> blank;
    std::u16string caption;
    play = [&](HWND dialog) {
      caption = Text(dialog, 0);
      if (caption.empty()) blank.push_back(u"caption");
      // Walks the child windows instead of a list of ids, so a control added to a template is
      // checked as well.
      for (HWND at = GetWindow(dialog, GW_CHILD); at; at = GetWindow(at, GW_HWNDNEXT)) {
        WCHAR className[32] = {};
        GetClassNameW(at, className, 32);
        std::u16string const kind = className;
        auto const style = static_cast<DWORD>(GetWindowLongPtrW(at, GWL_STYLE));
        // Edits and lists may be empty, and a picture has no text to read; labels and buttons must
        // have one.
        bool const label = (kind == u"Static" && (style & 0x1F) != 0x0E /* not a picture */) || kind == u"Button";
        WCHAR text[512] = {};
        GetWindowTextW(at, text, 512);
        if (label && !text[0]) blank.push_back(std::u16string(u"control ") + tlm::platform::Utf8ToUtf16(std::to_string(GetDlgCtrlID(at))));
      }
      PostMessageW(dialog, WM_CLOSE, 0, 0);
    };
    std::vector<std::u16string> captions;
    SecurePrintPasscodeValues passcode;
    ShowSecurePrintPasscodeDialog(nullptr, passcode);
    captions.push_back(caption);
    // One type for each of the seven accounting layouts; type 0 stands for layout 1.
    for (int type : {0, 7626, 7623, 7625, 7624, 7627, 7643}) {
      AccountingValues accounting;
      ShowAccountingDialog(nullptr, accounting, type);
    }
    // Holds the caption of the last accounting dialog, type 7643, because each dialog overwrites
    // it.
    captions.push_back(caption);
    PrintWarningValues warning;
    ShowPrintWarningDialog(nullptr, warning);
    // One passcode dialog, seven accounting dialogs and one warning make nine. `shown` runs on
    // over both languages, so the second round expects 18.
    EXPECT_EQ(shown, 9 * (std::string(library) == "libtlmtxtKq.so" ? 1 : 2));
    // The message is built only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(blank.empty()) << tlm::platform::Utf16ToUtf8(blank.front());
    if (std::string(library) == "libtlmtxtKq_de.so") {
      // Different captions from the English ones show that the second binding took effect. The
      // warning's caption is not gathered, as `captions` is filled before that dialog runs.
      EXPECT_EQ(captions, (std::vector<std::u16string>{u"Vertraulicher Druck", u"Kostenstellen"}));
    }
  }
}

}  // namespace

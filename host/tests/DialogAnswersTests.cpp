// tlmhost's dialog host: the answers file read line by line (and refused with its line named),
// each print-time dialog played from the next answer of its kind, and every dialog ended, with
// Cancel where nobody answers or the answer leaves it open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DialogAnswers.h"
#include "SpoolerClient.h"
#include "TempRoot.h"
#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

namespace {

using tlm::host::DialogAnswer;
using tlm::host::ReadDialogAnswers;
using tlm::host::ScopedDialogHost;

constexpr int kEdit = 1017;

/// What the test dialog saw: the edit's text when OK ended it.
struct Seen {
  bool refusesOk = false;  ///< OK keeps the dialog open, as a wrong passcode does
  // This is the window property under which the procedure attaches its data. One case below
  // changes the name while a passcode answer is waiting and still expects Cancel, so the kind of a
  // dialog hangs on this name.
  char16_t const* property = u"TLM_ADVSECPRT_UI_THREAD_DATA";
  // Stays empty unless an accepted OK copies the edit's text here, which is why the cancelled
  // cases expect u"".
  std::u16string text;
};

// Stores the Seen pointer at WM_INITDIALOG and finds it again for later messages. Only an accepted
// OK or a Cancel calls EndDialog, so the result that ShowDialog returns tells which of the two
// ended the dialog.
INT_PTR CALLBACK PasscodeLikeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* seen = reinterpret_cast<Seen*>(lParam);
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    SetPropW(dialog, seen->property, reinterpret_cast<HANDLE>(lParam));
    return TRUE;
  }
  // Null for a message that arrives before WM_INITDIALOG has stored the pointer, so it may be
  // dereferenced only in the branch for OK.
  auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    // The message counts as handled, but without EndDialog the dialog keeps running; something
    // must still send IDCANCEL, or ShowDialog would not return.
    if (seen->refusesOk) return TRUE;
    // Room for 63 characters and the terminator; a longer text would be cut when read back.
    WCHAR buffer[64] = {};
    GetDlgItemTextW(dialog, kEdit, buffer, 64);
    seen->text = buffer;
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

/// An extended template: an edit (kEdit) and an OK button.
std::vector<WORD> PasscodeLikeTemplate() {
  // Version 1 and the 0xFFFF signature mark the extended layout, whose fields must follow in a
  // fixed order; the two zeros are the help id.
  std::vector<WORD> t = {1, 0xFFFF, 0, 0};
  // The low word goes first, as a DWORD lies in memory on a little-endian machine.
  auto dword = [&](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  dword(0);
  // DS_SETFONT promises a point size, weight, style and typeface after the title; the flag and
  // those words must be kept or removed together.
  dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
  // The leading 2 is the number of controls and must match the calls of item below. Position and
  // size follow, then zeros for no menu and the default window class.
  t.insert(t.end(), {2, 0, 0, 100, 40, 0, 0});
  for (char16_t c : std::u16string(u"Secure Print")) t.push_back(c);
  t.insert(t.end(), {0, 8, 400, 0});
  for (char16_t c : std::u16string(u"MS Shell Dlg")) t.push_back(c);
  t.push_back(0);
  auto item = [&](DWORD id, WORD ordinal, DWORD style) {
    // Every control must start on a DWORD boundary, which is an even index here. The header now
    // takes 44 words and each control 16, so nothing is padded; a title one letter longer would
    // make 45 and need the extra word.
    if (t.size() % 2) t.push_back(0);
    dword(0);
    dword(0);
    dword(WS_CHILD | WS_VISIBLE | style);
    t.insert(t.end(), {4, 4, 80, 10});
    dword(id);
    t.push_back(0xFFFF);
    t.push_back(ordinal);
    t.push_back(0);
    t.push_back(0);
  };
  item(kEdit, 0x0081, WS_TABSTOP);
  item(IDOK, 0x0080, BS_DEFPUSHBUTTON);
  return t;
}

// Returns only when the dialog has ended, so the local layout and the caller's Seen outlive every
// use the dialog makes of them.
INT_PTR ShowDialog(Seen& seen) {
  std::vector<WORD> layout = PasscodeLikeTemplate();
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(layout.data()), nullptr,
                                 PasscodeLikeProc, reinterpret_cast<LPARAM>(&seen));
}

DialogAnswer Passcode(std::u16string text, bool ok = true) { return {"passcode", {{kEdit, std::move(text)}}, {}, ok}; }

TEST(DialogAnswers, EachDialogTakesTheNextAnswerOfItsKindAndEveryDialogEnds) {
  struct Case {
    char const* what;
    std::vector<DialogAnswer> answers;
    // Dialogs, results and texts run in parallel: entry i of each belongs to the i-th dialog
    // shown, so the three lists of a case need the same length.
    std::vector<Seen> dialogs;
    std::vector<INT_PTR> results;
    std::vector<std::u16string> texts;
  } const cases[] = {
      {"typed and OK", {Passcode(u"2468")}, {Seen{}}, {IDOK}, {u"2468"}},
      {"typed and cancelled", {Passcode(u"2468", false)}, {Seen{}}, {IDCANCEL}, {u""}},
      {"answers in order; a dialog past the last is cancelled",
       {Passcode(u"1111"), Passcode(u"2222")}, {Seen{}, Seen{}, Seen{}}, {IDOK, IDOK, IDCANCEL},
       {u"1111", u"2222", u""}},
      {"an answer for another kind of dialog", {{"accounting", {{kEdit, u"anna"}}, {}, true}}, {Seen{}}, {IDCANCEL}, {u""}},
      {"no answers at all", {}, {Seen{}}, {IDCANCEL}, {u""}},
      {"OK that keeps the dialog open ends in Cancel", {Passcode(u"12")}, {Seen{true}}, {IDCANCEL}, {u""}},
      {"a dialog of no known kind", {Passcode(u"2468")}, {Seen{false, u"SOMETHING_ELSE"}}, {IDCANCEL}, {u""}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a host of its own, made from its own answers, as some cases leave an answer
    // unused.
    ScopedDialogHost host(c.answers);
    EXPECT_TRUE(tlm::platform::IsInteractiveProcess()) << "someone answers: the driver may ask";
    for (std::size_t i = 0; i < c.dialogs.size(); ++i) {
      // A copy, because the dialog writes into it and the table is const.
      Seen seen = c.dialogs[i];
      EXPECT_EQ(ShowDialog(seen), c.results[i]);
      EXPECT_EQ(seen.text, c.texts[i]);
    }
  }
}

// Without answers the terminal is asked; without a terminal the dialog is cancelled at once.
TEST(DialogAnswers, WithoutAnswersOrATerminalTheDialogIsCancelled) {
  // At a terminal the host would wait for somebody to type, and the test would hang.
  if (isatty(STDIN_FILENO)) GTEST_SKIP() << "the test's input is a terminal";
  ScopedDialogHost host;
  Seen seen;
  EXPECT_EQ(ShowDialog(seen), IDCANCEL);
}

TEST(DialogAnswers, TheFileIsReadLineByLineAndABadLineIsNamed) {
  tlm::testing::TempRoot root;
  // Each call overwrites the same file. Binary mode keeps the carriage returns and odd bytes as
  // given, and the temporary stream is closed, and so flushed, before the path is returned.
  auto write = [&](std::string const& text) {
    std::filesystem::path const file = root.Path() / "answers file";
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  };
  std::vector<DialogAnswer> const answers = ReadDialogAnswers(
      write("# the secure-print job\r\n\npasscode\t1017=2468\t1019=2468\tok\r\naccounting\t1001=anna\tclick=1013\tcancel\n"));
  // Four lines give two answers: the comment and the blank line count for nothing, and the
  // carriage return after "ok" is not part of the word.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].dialog, "passcode");
  EXPECT_EQ(answers[0].typed, (std::vector<std::pair<int, std::u16string>>{{1017, u"2468"}, {1019, u"2468"}}));
  EXPECT_TRUE(answers[0].ok);
  EXPECT_EQ(answers[1].typed, (std::vector<std::pair<int, std::u16string>>{{1001, u"anna"}}));
  EXPECT_EQ(answers[1].clicked, std::vector<int>{1013});
  EXPECT_FALSE(answers[1].ok);

  struct Bad {
    std::string text;
    std::string message;
  } const bad[] = {
      {"passcode\tok\nprinter\tok\n", "line 2: \"printer\" is no dialog"},
      {"passcode\t0=12\n", "line 1: \"0=12\" is none of ID=TEXT"},
      {"passcode\t70000=12\n", "line 1: \"70000=12\" is none of ID=TEXT"},
      {"passcode\tclick=x\n", "line 1: \"click=x\" is none of ID=TEXT"},
      {"passcode\t1017=a\x1b[2Jb\n", "line 1: the text for control 1017 is too long or holds a control character"},
      {"passcode\t1017=\xff\n", "line 1: not UTF-8"},
      {"passcode\t1017=" + std::string(1025, '1') + "\n", "line 1: the text for control 1017 is too long"},
  };
  for (Bad const& b : bad) {
    SCOPED_TRACE(b.message);
    try {
      ReadDialogAnswers(write(b.text));
      // Reached only when the bad text was accepted without an exception.
      ADD_FAILURE() << "read";
    } catch (tlm::host::SpoolerFailure const& failure) {
      EXPECT_NE(failure.message.find(b.message), std::string::npos) << failure.message;
    }
  }
  // A folder or a missing file is no answers file.
  for (std::string const& name : {root.Path().string(), (root.Path() / "missing").string()}) {
    EXPECT_THROW(ReadDialogAnswers(name), tlm::host::SpoolerFailure);
  }
}

}  // namespace

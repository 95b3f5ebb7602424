// Tests of the dialog helpers: the file dialog request and the checks of a chosen name, the
// three-state check list, image-button paints, and the switches of the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "BitmapButton.h"
#include "CheckListBox.h"
#include "CommandLine.h"
#include "EditorTestSupport.h"
#include "UIFileSelectionDialog.h"

using tlm::testing::U16;
using tlm::testing::U8;
using tlm::testing::WindowsName;

namespace {

class FileDialogTest : public tlm::testing::EditorSession {};

}  // namespace

TEST_F(FileDialogTest, RequestFilterFlagsAndCancel) {
  UIFileSelectionDialog dialog(UIFileSelectionDialog::ModeOpen, u".tpb", CXString(), OFN_HIDEREADONLY,
                               UIFileSelectionDialog::BuildFilter({{102, u"*.tpb; *.pb"}, {668, u"*.*"}}));
  EXPECT_EQ(dialog.GetFlags(), OFN_HIDEREADONLY | OFN_EXPLORER);
  dialog.SetFlags(OFN_FILEMUSTEXIST);
  EXPECT_EQ(dialog.GetFlags(), OFN_FILEMUSTEXIST | OFN_EXPLORER);  // always the explorer form
  std::u16string expected = u"Phonebook Files";
  expected += u'\0';
  expected += u"*.tpb; *.pb";
  expected += u'\0';
  expected += u"All Files";
  expected += u'\0';
  expected += u"*.*";
  expected += u'\0';
  expected += u'\0';
  EXPECT_EQ(dialog.FilterBuffer(), expected);

  ui_.QueueFile(std::nullopt);  // Cancel
  unsigned long error = 99;
  EXPECT_FALSE(dialog.Show(ui_, error));
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(dialog.GetPath().IsEmpty());
}

TEST_F(FileDialogTest, ChecksOfTheChosenName) {
  auto folder = books_.Folder();
  std::ofstream(folder / "there.tpb") << "x";
  std::ofstream(folder / "locked.tpb") << "x";
  ::chmod((folder / "locked.tpb").c_str(), 0444);
  ASSERT_EQ(::mkfifo((folder / "pipe.tpb").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "dir.tpb");
  bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    unsigned long flags;
    bool ok;
    const char* result;  // the name after the checks
  } cases[] = {
      {"new", OFN_PATHMUSTEXIST, true, "new.tpb"},  // the default extension
      {"new.pb", OFN_PATHMUSTEXIST, true, "new.pb"},
      {"missing.tpb", OFN_FILEMUSTEXIST, false, ""},
      {"there.tpb", OFN_FILEMUSTEXIST, true, "there.tpb"},
      {"nofolder/x.tpb", OFN_PATHMUSTEXIST, false, ""},
      {"locked.tpb", OFN_NOREADONLYRETURN, root, "locked.tpb"},
      {"pipe.tpb", 0, false, ""},  // a FIFO, folder or device is never a book
      {"dir.tpb", 0, false, ""},
  };
  for (auto const& c : cases) {
    CXString path = WindowsName(folder / c.name);
    unsigned long error = 0;
    EXPECT_EQ(UIFileSelectionDialog::CheckChosen(path, c.flags, u".tpb", error), c.ok) << c.name;
    EXPECT_EQ(error, c.ok ? 0u : FNERR_INVALIDFILENAME) << c.name;
    if (c.ok) {
      EXPECT_EQ(U8(path), U8(WindowsName(folder / c.result))) << c.name;
    }
  }
  // Through the port: a refused choice is no path.
  UIFileSelectionDialog dialog(UIFileSelectionDialog::ModeOpen, u".tpb", CXString(), OFN_FILEMUSTEXIST, {});
  ui_.QueueFile(WindowsName(folder / "pipe.tpb"));
  unsigned long error = 0;
  EXPECT_FALSE(dialog.Show(ui_, error));
  EXPECT_EQ(error, FNERR_INVALIDFILENAME);
  EXPECT_TRUE(dialog.GetPath().IsEmpty());
}

TEST(CheckListBoxTest, StatesClicksAndDisabledItems) {
  CheckListBox list(true, 13);
  list.AddItem(u"Name");
  list.AddItem(u"Fax");
  EXPECT_EQ(list.GetCheck(0), CheckListBox::Unchecked);
  EXPECT_EQ(list.GetCheck(7), 0);  // no item, no record
  // The check area (image width plus 2) advances through three states; the text only selects.
  EXPECT_TRUE(list.OnClick(0, 3));
  EXPECT_EQ(list.GetCheck(0), CheckListBox::Checked);
  EXPECT_TRUE(list.OnClick(0, 14));
  EXPECT_EQ(list.GetCheck(0), CheckListBox::Indeterminate);
  EXPECT_TRUE(list.OnSpace());
  EXPECT_EQ(list.GetCheck(0), CheckListBox::Unchecked);
  EXPECT_FALSE(list.OnClick(1, 15));
  EXPECT_EQ(list.GetSelected(), 1);
  EXPECT_EQ(list.GetCheck(1), CheckListBox::Unchecked);
  list.Enable(1, false);
  EXPECT_FALSE(list.OnClick(1, 2));
  EXPECT_EQ(list.GetCheck(1), CheckListBox::Unchecked);
  EXPECT_EQ(list.TextColour(1), 0x808080u);
  // Two states only in a plain list; moving keeps an item's state.
  CheckListBox plain(false);
  plain.AddItem(u"a");
  plain.AddItem(u"b");
  plain.OnClick(0, 1);
  plain.OnClick(0, 1);
  EXPECT_EQ(plain.GetCheck(0), CheckListBox::Unchecked);
  plain.SetCheck(0, CheckListBox::Indeterminate);  // not a state of a plain list
  EXPECT_EQ(plain.GetCheck(0), CheckListBox::Unchecked);
  plain.SetCheck(1, CheckListBox::Checked);
  EXPECT_TRUE(plain.MoveItem(1, 0));
  EXPECT_EQ(U8(plain.GetText(0)), "b");
  EXPECT_EQ(plain.GetCheck(0), CheckListBox::Checked);
}

TEST(BitmapButtonTest, PaintsAndHover) {
  using B = BitmapButton::Background;
  using I = BitmapButton::Image;
  BitmapButton classic;
  classic.Subclass(8, 16, false);  // 10 x 9 dialog units: 20 x 18 pixels in a 21 x 22 button
  EXPECT_EQ(classic.GetOffsetX(), 0);
  EXPECT_EQ(classic.GetOffsetY(), 2);
  classic.OnMouseMove(true, false);
  EXPECT_FALSE(classic.IsHovering());  // the classic frames have no hover state
  EXPECT_EQ(classic.Draw(true, false, false).background, B::ClassicRaised);
  EXPECT_EQ(classic.Draw(true, true, false).image, I::NormalShifted);
  EXPECT_EQ(classic.Draw(false, false, false).image, I::Disabled);

  BitmapButton themed(24, 23, 10, 7);
  themed.Subclass(8, 16, true);
  themed.OnMouseMove(true, true);  // a button held: no hover
  EXPECT_FALSE(themed.IsHovering());
  themed.OnMouseMove(true, false);
  EXPECT_EQ(themed.Draw(true, false, true).background, B::ThemedHot);
  themed.OnMouseMove(false, false);  // no active window of the program
  EXPECT_EQ(themed.Draw(true, false, true).background, B::ThemedDefaulted);
  EXPECT_TRUE(themed.Draw(true, false, true).focusRectangle);
}

TEST(CommandLineTest, JoinedFormIsPlainTextSearch) {
  struct Case {
    const char* line;
    const char* path;
    bool locked, readOnly;
    const char* printer;
    const char* help;
  } cases[] = {
      {R"(-f "C:\b\x.tpb")", R"(C:\b\x.tpb)", false, false, "", ""},
      {R"(-t "1" -^ "1" -n "P" -h "C:\h\index.html")", "", false, false, "", ""},  // nothing counts without -f
      {R"(-f "C:\b\x.tpb" -t "")", R"(C:\b\x.tpb)", false, false, "", ""},
      {R"(-f "C:\b\x.tpb" -t "1" -^ "y")", R"(C:\b\x.tpb)", true, true, "", ""},
      {R"(-f "  C:\b\x.tpb  " -n " Fax " -h "C:\h\i.html")", R"(C:\b\x.tpb)", false, false, "Fax", R"(C:\h\i.html)"},
      // The search is plain text: a "-t" inside the quoted path is found as the switch, whose value
      // is then the text between the next two quotes.
      {R"(-f "C:\my-tbooks\x.tpb" -h "C:\h\i.html")", R"(C:\my-tbooks\x.tpb)", true, false, "", R"(C:\h\i.html)"},
      {R"(-f "C:\my-tbooks\x.tpb")", R"(C:\my-tbooks\x.tpb)", false, false, "", ""},
      {R"(-f "C:\b\x.tpb)", "", false, false, "", ""},  // no closing quote
      {R"(-f C:\b\x.tpb)", "", false, false, "", ""},   // no quote at all
  };
  for (auto const& c : cases) {
    CommandLine line = CommandLine::FromJoined(U16(c.line));
    EXPECT_EQ(U8(line.path), c.path) << c.line;
    EXPECT_EQ(line.fileCommandsLocked, c.locked) << c.line;
    EXPECT_EQ(line.readOnlyStart, c.readOnly) << c.line;
    EXPECT_EQ(U8(line.printerName), c.printer) << c.line;
    EXPECT_EQ(U8(line.helpFile), c.help) << c.line;
  }
}

TEST(CommandLineTest, SeparateArguments) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(CommandLine::FromArguments({"-f", "/b/x -t.tpb", "-^", "1", "-h", "/h/index.html"}, line, error));
  EXPECT_EQ(U8(line.path), "Z:\\b\\x -t.tpb");  // a separate value is never searched; a Linux path in Windows form
  EXPECT_FALSE(line.fileCommandsLocked);
  EXPECT_TRUE(line.readOnlyStart);
  ASSERT_TRUE(CommandLine::FromArguments({}, line, error));
  EXPECT_TRUE(line.path.IsEmpty());
  ASSERT_TRUE(CommandLine::FromArguments({"-t", "1"}, line, error));  // -t without -f
  EXPECT_FALSE(line.fileCommandsLocked);
  ASSERT_TRUE(CommandLine::FromArguments({"-f", "a", "-f", "b"}, line, error));
  EXPECT_EQ(U8(line.path), "a");
  EXPECT_FALSE(CommandLine::FromArguments({"-f", "a", "--bogus", "1"}, line, error));
  EXPECT_NE(error.find("--bogus"), std::string::npos);
  EXPECT_FALSE(CommandLine::FromArguments({"-f", "a", "-t"}, line, error));
  EXPECT_NE(error.find("-t"), std::string::npos);
}

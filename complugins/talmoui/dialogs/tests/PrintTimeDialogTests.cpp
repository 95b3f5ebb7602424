// The print-time dialogs' threads and answers: the accounting layout of each type, what a dialog
// that cannot start answers to the feature that asked for it, and the numbers put into a text.
#include <gtest/gtest.h>

#include "PrintTimeDialogSupport.h"
#include "PrintTimeDialogs.h"
#include "TempRoot.h"

namespace {

TEST(PrintTimeDialogs, TheAccountingTypeChoosesTheLayout) {
  struct Case {
    int type;
    WORD dialog;
  } const cases[] = {{7623, 3}, {7624, 5}, {7625, 4}, {7626, 2}, {7627, 6}, {7643, 7}, {0, 1}, {7628, 1}, {-1, 1}};
  for (Case const& c : cases) EXPECT_EQ(c.dialog, AccountingLayoutForType(c.type)) << c.type;
}

// This program holds no dialog resources, so none of the three can start here.
TEST(PrintTimeDialogs, ADialogThatCannotStartCancelsAPasscodeOrAccountingJobButNotAWarning) {
  tlm::testing::TempRoot root;
  SecurePrintPasscodeValues passcode;
  passcode.passcode = u"1234";  // stale: from the previous job
  EXPECT_FALSE(ShowSecurePrintPasscodeDialog(nullptr, passcode));
  EXPECT_TRUE(passcode.passcode.IsEmpty());

  AccountingValues accounting;
  accounting.accountId = u"4711";
  for (int type : {7623, 7643, 0}) EXPECT_FALSE(ShowAccountingDialog(nullptr, accounting, type)) << type;

  PrintWarningValues warning;
  warning.fix = true;
  EXPECT_FALSE(ShowPrintWarningDialog(nullptr, warning)) << "not cancelled: the job goes on";
  EXPECT_FALSE(warning.fix);

  PrintTimeDialogRecord record;
  record.dialogId = 104;
  EXPECT_EQ(-1, RunPrintTimeDialog(record));
  EXPECT_FALSE(record.cancelled);
}

// A text of the tables gets its numbers only where it says "%d": a translation with another
// conversion cannot make the dialog read an argument that was never passed.
TEST(PrintTimeDialogs, NumbersGoIntoATextOnlyWhereItSaysSo) {
  using printtimedialogs::FillNumbers;
  EXPECT_EQ(FillNumbers(u"(%d Digits)", {4}), u"(4 Digits)");
  EXPECT_EQ(FillNumbers(u"(%d to %d Characters)", {4, 8}), u"(4 to 8 Characters)");
  EXPECT_EQ(FillNumbers(u"%s %n %x %d %%", {12}), u"%s %n %x 12 %%") << "other conversions stay as written";
  EXPECT_EQ(FillNumbers(u"%d and %d", {4}), u"4 and %d") << "no number is read that was not given";
  EXPECT_EQ(FillNumbers(u"100%", {7}), u"100%");
  EXPECT_EQ(FillNumbers(u"", {1}), u"");
}

}  // namespace

// The accounting feature at the start of a job: a printer without an accounting system asks
// nothing; else the dialog of the system's layout asks for the account, and a cancelled dialog,
// one that cannot start or a process that may not ask refuses the job.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "JobAccountingVerticalFeature.h"
#include "PrintTimeDialogs.h"
#include "ScriptedJobStart.h"

namespace {

using tlm::testing::ClickOn;
using tlm::testing::TypeInto;

/// The feature with the printer's accounting system given; its dialog can be made unable to start.
class Accounting : public JobAccountingVerticalFeature {
 public:
  LONG type = kNoAccounting;
  bool dialogStarts = true;
  WORD layoutShown = 0;

  LONG AccountingType() const override { return type; }

 protected:
  bool ShowDialog(AccountingValues& values, LONG accountingType) override {
    layoutShown = AccountingLayoutForType(static_cast<int>(accountingType));
    if (!dialogStarts) values.dialogModule = TextResourceLoader::GetInstance();
    return JobAccountingVerticalFeature::ShowDialog(values, accountingType);
  }
};

using AccountingJobStart = tlm::testing::ScriptedJobStart;
using Values = std::vector<std::pair<int, CXString>>;

TEST_F(AccountingJobStart, AnAccountingPrinterAsksForTheAccountAndARefusedDialogRefusesTheJob) {
  struct Case {
    char const* what;
    LONG type;
    bool interactive;
    bool ok;
    bool starts;
    bool goesOn;
    int dialogs;
    WORD layout;
    Values values;
  } const cases[] = {
      {"no accounting system", 7620, true, false, true, true, 0, 0, {}},
      {"no accounting system, no one to ask", 7620, false, false, true, true, 0, 0, {}},
      {"user and account: given", 7623, true, true, true, true, 1, 3, {{13, u"anna"}, {14, u"1234"}}},
      {"standard system: given", 7621, true, true, true, true, 1, 1, {{13, u"anna"}, {14, u"1234"}}},
      {"user and account: cancelled", 7623, true, false, true, false, 1, 3, {}},
      {"a process that may not ask", 7623, false, true, true, false, 0, 0, {}},
      {"the dialog cannot start", 7626, true, true, false, false, 0, 2, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Accounting feature;
    feature.type = c.type;
    feature.dialogStarts = c.starts;
    shown = 0;
    play = [&](HWND dialog) {
      if (c.ok) {
        TypeInto(dialog, 1001, u"anna");
        TypeInto(dialog, 1008, u"1234");
      }
      ClickOn(dialog, c.ok ? IDOK : IDCANCEL);
    };
    EXPECT_EQ(feature.DoJobStartCheck(nullptr, nullptr, nullptr, c.interactive), c.goesOn);
    EXPECT_EQ(shown, c.dialogs);
    EXPECT_EQ(feature.layoutShown, c.layout);
    EXPECT_EQ(feature.GetJobValues(), c.values);
  }
}

}  // namespace

// The secure-print feature at the start of a job: which jobs are asked for a passcode, the stored
// passcode taken as it is, and the passcode dialog on the scripted host: typed and confirmed,
// cancelled, or unable to start (a refused job either way).
#include <gtest/gtest.h>

#include "AdvSecurePrintVerticalFeature.h"
#include "PrintTimeDialogs.h"
#include "ScriptedJobStart.h"

namespace {

using tlm::testing::ClickOn;
using tlm::testing::TypeInto;

/// The feature with the job's settings given; its dialog can be made unable to start.
class SecurePrint : public AdvSecurePrintVerticalFeature {
 public:
  SecurePrintJobSettings settings;
  bool dialogStarts = true;
  CXString shownPasscode, shownUser;

  SecurePrintJobSettings ReadJobSettings(DEVMODEW const*) const override { return settings; }

 protected:
  bool ShowPasscodeDialog(SecurePrintPasscodeValues& values) override {
    shownPasscode = values.passcode;
    shownUser = values.userName;
    // The text library holds no dialog: the dialog cannot start from it.
    if (!dialogStarts) values.dialogModule = TextResourceLoader::GetInstance();
    return AdvSecurePrintVerticalFeature::ShowPasscodeDialog(values);
  }
};

enum class User { None, TypesAndConfirms, Cancels };

using SecurePrintJobStart = tlm::testing::ScriptedJobStart;

TEST_F(SecurePrintJobStart, APasscodeJobTakesTheStoredPasscodeOrAsksAndARefusedDialogRefusesTheJob) {
  struct Case {
    char const* what;
    SecurePrintJobSettings settings;
    char16_t const* stored;
    User user;
    bool starts;
    bool goesOn;
    int dialogs;
    char16_t const* passcode;
  } const cases[] = {
      {"an ordinary job", {7890, false, false}, u"", User::Cancels, true, true, 0, u""},
      {"secure print, a stored passcode", {7891, false, false}, u"4711", User::Cancels, true, true, 0, u"4711"},
      {"a secure-print-only printer, a stored passcode", {7890, true, false}, u"4711", User::Cancels, true, true, 0, u"4711"},
      {"secure print, none stored: typed", {7891, false, false}, u"", User::TypesAndConfirms, true, true, 1, u"2468"},
      {"asked every job, stored shown and kept", {7891, false, true}, u"4711", User::None, true, true, 1, u"4711"},
      {"secure print, none stored: cancelled", {7891, false, false}, u"", User::Cancels, true, false, 1, u""},
      {"asked every job: cancelled", {7890, true, true}, u"4711", User::Cancels, true, false, 1, u""},
      {"the dialog cannot start", {7891, false, false}, u"", User::TypesAndConfirms, false, false, 0, u""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    SecurePrint feature;
    feature.settings = c.settings;
    feature.dialogStarts = c.starts;
    shown = 0;
    play = [&](HWND dialog) {
      if (c.user == User::TypesAndConfirms) {
        TypeInto(dialog, 1017, u"2468");
        TypeInto(dialog, 1019, u"2468");
      }
      ClickOn(dialog, c.user == User::Cancels ? IDCANCEL : IDOK);
    };
    EXPECT_EQ(feature.DoJobStartCheck(nullptr, nullptr, CXString(c.stored), CXString(u"anna")), c.goesOn);
    EXPECT_EQ(shown, c.dialogs);
    if (c.dialogs) {
      EXPECT_EQ(feature.shownPasscode, CXString(c.stored));
      EXPECT_EQ(feature.shownUser, CXString(u"anna"));
    }
    CXString passcode;
    EXPECT_EQ(feature.GetJobPasscode(passcode), *c.passcode != u'\0');
    EXPECT_EQ(passcode, CXString(c.passcode));
  }
}

}  // namespace

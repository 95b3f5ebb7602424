// The secure-print feature at the start of a job: which jobs are asked for a passcode, the stored
// passcode taken as it is, and the passcode dialog on the scripted host: typed and confirmed,
// cancelled, or unable to start (a refused job either way).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AdvSecurePrintVerticalFeature.h"
#include "PrintTimeDialogs.h"
#include "ScriptedJobStart.h"
#include "WorkflowBase.h"

namespace {

using tlm::testing::ClickOn;
using tlm::testing::TypeInto;

/// The feature with the job's settings given; its dialog can be made unable to start.
class SecurePrint : public AdvSecurePrintVerticalFeature {
 public:
  // Handed back by ReadJobSettings below, so a test decides the job type and both printer settings
  // without a DEVMODE or a data model.
  SecurePrintJobSettings settings;
  bool dialogStarts = true;
  CXString shownPasscode, shownUser;
  // A copy of the values as FillPasscodeLimits left them, so the tests can check the limits after
  // DoJobStartCheck has dropped its own local values.
  SecurePrintPasscodeValues shownLimits;

  SecurePrintJobSettings ReadJobSettings(DEVMODEW const*) const override { return settings; }

 protected:
  // Records what the job-start check passes in before the real dialog runs, because the dialog
  // writes the typed passcode into the same `values`.
  bool ShowPasscodeDialog(SecurePrintPasscodeValues& values) override {
    shownPasscode = values.passcode;
    shownUser = values.userName;
    shownLimits = values;
    // The text library holds no dialog: the dialog cannot start from it.
    if (!dialogStarts) values.dialogModule = TextResourceLoader::GetInstance();
    return AdvSecurePrintVerticalFeature::ShowPasscodeDialog(values);
  }
};

// `None` still presses OK, but types nothing, so the passcode the dialog was opened with is what
// gets confirmed.
enum class User { None, TypesAndConfirms, Cancels };

using SecurePrintJobStart = tlm::testing::ScriptedJobStart;

// Each row goes through DoJobStartCheck by one of its exits: no passcode needed, stored passcode
// taken, dialog confirmed, or dialog refused. A refused job must leave no passcode behind, even
// when one was stored.
TEST_F(SecurePrintJobStart, APasscodeJobTakesTheStoredPasscodeOrAsksAndARefusedDialogRefusesTheJob) {
  struct Case {
    char const* what;
    // In the order job type, secure-print-only, ask every job. {7890, true, true} is thus a job
    // that is not of the secure-print type, on a printer that takes no other and asks each time.
    SecurePrintJobSettings settings;
    char16_t const* stored;
    // Rows that expect no dialog mostly say `Cancels`: a dialog shown by mistake would then refuse
    // the job and fail `goesOn` as well as the count.
    User user;
    bool starts;
    bool goesOn;
    int dialogs;
    // Empty means the job has no passcode, and GetJobPasscode must then return false.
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
    // The fixture lives through all rows, so the count starts again for each; `play` likewise has
    // to be set before the check that may open the dialog.
    shown = 0;
    play = [&](HWND dialog) {
      if (c.user == User::TypesAndConfirms) {
        // The passcode and its confirmation get the same text.
        TypeInto(dialog, 1017, u"2468");
        TypeInto(dialog, 1019, u"2468");
      }
      ClickOn(dialog, c.user == User::Cancels ? IDCANCEL : IDOK);
    };
    // A null device context skips the look at the driver's own job item, and the null DEVMODE goes
    // unread because ReadJobSettings is overridden.
    EXPECT_EQ(feature.DoJobStartCheck(nullptr, nullptr, CXString(c.stored), CXString(u"anna")), c.goesOn);
    EXPECT_EQ(shown, c.dialogs);
    // Keyed on the dialogs really shown: when the dialog cannot start, ShowPasscodeDialog is still
    // called but the count stays 0.
    if (c.dialogs) {
      EXPECT_EQ(feature.shownPasscode, CXString(c.stored));
      EXPECT_EQ(feature.shownUser, CXString(u"anna"));
    }
    CXString passcode;
    EXPECT_EQ(feature.GetJobPasscode(passcode), *c.passcode != u'\0');
    EXPECT_EQ(passcode, CXString(c.passcode));
  }
}

/// A workflow object without a data model that answers the DEVMODE items it is given.
class ItemsWorkflow final : public WorkflowBase {
 public:
  // Numbers and texts are keyed by item; an item without an entry answers FALSE, which is how a
  // row leaves a limit ungiven.
  std::map<INT, LONG> numbers;
  std::map<INT, std::u16string> texts;
  std::map<INT, HANDLE> askedFor;

  BOOL GetIntegerValueFromDevmode(DEVMODEW const*, INT item, LONG& value) override {
    auto const found = numbers.find(item);
    if (found == numbers.end()) return FALSE;
    value = found->second;
    return TRUE;
  }
  BOOL GetStringValueFromDevmode(DEVMODEW const*, INT item, LPWSTR text, DWORD count) override {
    auto const found = texts.find(item);
    // `count` has to cover the terminating null too: ten digits need a buffer of at least eleven
    // characters, else the item counts as not given.
    if (found == texts.end() || found->second.size() >= count) return FALSE;
    std::char_traits<char16_t>::copy(text, found->second.c_str(), found->second.size() + 1);
    return TRUE;
  }
  // From here on the overrides only make the class concrete; the passcode limits come from the two
  // item readers above.
  LONG DocumentPropertySheets(PPROPSHEETUI_INFO, LPARAM) override { return 0; }
  LONG DevicePropertySheets(PPROPSHEETUI_INFO, LPARAM) override { return 0; }
  INT DoNothing(HANDLE, ULONG_PTR, ULONG_PTR) override { return 0; }
  INT DocumentEventOperation(INT, HANDLE, ULONG_PTR, ULONG_PTR) override { return 0; }
  BOOL RunSettingsUI(HANDLE, PVOID, ApplicationFeatureServicesBase*, PVOID) override { return TRUE; }
  BOOL CreateUIManager(INT) override { return TRUE; }
  void SetUIMode(INT) override {}
  void SetPrinterHandle(HANDLE) override {}
  INT GetWorkFlowType() override { return 1; }
  ProductStringLoader* GetProductStringLoader() override { return nullptr; }
  ProductData* GetProductDataObj() override { return nullptr; }
  HRESULT NotImplemented(PVOID) override { return E_NOTIMPL; }
  void InstantiateDatamodel(INT, INT) override {}
  void LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager*, INT, INT) override {}
  BOOL UpdatePublicAndPrivateDevmodeWithDataModelData() override { return TRUE; }
  BOOL UpdateRegistryWithDataModelData(PVOID, PVOID, PVOID) override { return TRUE; }
  void SetDevmode(DEVMODEW*) override {}
  BOOL LoadCommonlyUsedFeaturesFromXmlConfigFile() override { return TRUE; }
  DataSourceProvider* GetDevmodeReader() override { return nullptr; }
  DataModelManager* GetDataModelManager() override { return nullptr; }
};

// Without a data model the dialog takes the passcode's lengths and characters from the
// workflow object's items 2 to 4; what the workflow does not give keeps the passcode's defaults
// (no shortest length, twelve digits); lengths the dialog cannot hold are brought within reach.
TEST_F(SecurePrintJobStart, WithoutADataModelTheDialogTakesTheWorkflowsPasscodeLimits) {
  struct Case {
    char const* what;
    // Item 2 is the shortest length and item 3 the longest; the text of item 4 lists the
    // characters allowed.
    std::map<INT, LONG> numbers;
    std::map<INT, std::u16string> texts;
    // The lengths after FillPasscodeLimits: 8 and 2 become 8 and 8, since the maximum is raised to
    // the minimum, while -5 and 100000 become 0 and 256.
    int minimum, maximum;
    // True as soon as one allowed character is not a digit, as with A to F in the hexadecimal row;
    // an empty list gives false.
    bool letters;
    char16_t const* characters;
    char16_t const* typed;
    bool goesOn;
  } const cases[] = {
      {"4 to 12 digits", {{2, 4}, {3, 12}}, {{4, u"0123456789"}}, 4, 12, false, u"0123456789", u"931761928402", true},
      {"too short for 4 to 12", {{2, 4}, {3, 12}}, {{4, u"0123456789"}}, 4, 12, false, u"0123456789", u"931", false},
      {"6 to 8 of hexadecimal digits", {{2, 6}, {3, 8}}, {{4, u"0123456789ABCDEF"}}, 6, 8, true, u"0123456789ABCDEF",
       u"AB12CD", true},
      {"nothing given: the defaults", {}, {}, 0, 12, false, u"", u"1", true},
      {"a maximum below the minimum", {{2, 8}, {3, 2}}, {}, 8, 8, false, u"", u"12345678", true},
      {"a negative minimum, a huge maximum", {{2, -5}, {3, 100000}}, {}, 0, 256, false, u"", u"12", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the feature, which keeps only a pointer to it, so that it is destroyed after
    // the feature.
    ItemsWorkflow workflow;
    workflow.numbers = c.numbers;
    workflow.texts = c.texts;
    SecurePrint feature;
    // UpdateCurrentSettings is never called here, so the feature has no services and
    // FillPasscodeLimits turns to the workflow object.
    feature.Initialize(nullptr, nullptr, &workflow);
    // Asking every job is off, yet the dialog opens, because the check below passes no stored
    // passcode.
    feature.settings = {SecurePrint::kSecurePrintJob, false, false};
    play = [&](HWND dialog) {
      TypeInto(dialog, 1017, c.typed);
      TypeInto(dialog, 1019, c.typed);
      ClickOn(dialog, IDOK);
      // The check waits for the dialog to end. With 931 against a minimum of 4, OK does not end
      // it, so cancelling lets the check return, with false.
      if (!tlm::platform::HasDialogEnded(dialog)) ClickOn(dialog, IDCANCEL);  // a refused length left it open
    };
    EXPECT_EQ(feature.DoJobStartCheck(nullptr, nullptr, CXString(), CXString(u"anna")), c.goesOn);
    EXPECT_EQ(feature.shownLimits.minimumLength, c.minimum);
    EXPECT_EQ(feature.shownLimits.maximumLength, c.maximum);
    EXPECT_EQ(feature.shownLimits.lettersAllowed, c.letters);
    EXPECT_EQ(feature.shownLimits.allowedCharacters, CXString(c.characters));
    CXString passcode;
    // The result is not needed: `passcode` is assigned either way, and is empty after a refused
    // job.
    feature.GetJobPasscode(passcode);
    EXPECT_EQ(passcode, CXString(c.goesOn ? c.typed : u""));
  }
}

}  // namespace

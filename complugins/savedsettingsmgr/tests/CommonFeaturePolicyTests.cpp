// The common-feature policy through the saved-settings manager: which records reach the default
// and the current settings in each defaults context, and defaults that drift put back.
#include <gtest/gtest.h>

#include <string>

#include "ConfigTestSupport.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "OptionCapability.h"
#include "OptionWithState.h"
#include "SavedSettingsFixture.h"
#include "tlmwin/registry.h"

namespace {

using namespace saved_settings_fixture;

std::string Feature(std::string const& name, std::string const& setting, std::string const& behavior) {
  return "<Feature Name=\"" + name + "\"><Queue Name=\"*\"><Setting Name=\"" + setting + "\" Behavior=\"" +
         behavior + "\"/></Queue></Feature>";
}

struct CommonFeaturePolicy : SavedSettingsFixture {
  CommonFeaturePolicy() {
    EXPECT_TRUE(configtest::WriteString(HKEY_LOCAL_MACHINE, std::u16string(configtest::kBase) + u"Configuration",
                                        u"RepositoryUNCPath", u"C:\\Repo"));
  }
  static void Publish(std::string const& features) {
    configtest::WriteFile(u"C:\\Repo\\CommonConfiguration.xml", "<ConfigurationPolicy>" + features + "</ConfigurationPolicy>");
  }
};

// Each case: the policy, the context, whether the user keeps defaults of the printer, and the
// two-sided setting of the standard defaults after the population and of the current settings
// (one-sided, as a document brought them) after the policy is applied to them.
TEST_F(CommonFeaturePolicy, TheRecordsReachTheSettingsTheContextAdmits) {
  struct Case {
    char const* what;
    std::string policy;
    int context;
    bool userDefaults;
    LONG defaults, current;
  } const cases[] = {
      {"no configuration", "", SavedSettingsMgr::kAdministrator, false, kOneSided, kOneSided},
      {"an administrator gets every record", Feature("2-SidedPrinting", "TwoSidedLongEdge", ""),
       SavedSettingsMgr::kAdministrator, false, kLongEdge, kLongEdge},
      {"a user without defaults of the printer gets a plain value",
       Feature("2-SidedPrinting", "TwoSidedLongEdge", ""), SavedSettingsMgr::kUser, false, kLongEdge, kLongEdge},
      {"but not against an enforced default", Feature("2-SidedPrinting", "TwoSidedLongEdge", "EnforcedDefault"),
       SavedSettingsMgr::kUser, true, kLongEdge, kLongEdge},
      {"an application gets only an enforced setting on its current settings",
       Feature("2-SidedPrinting", "TwoSidedShortEdge", "EnforcedDefault"), SavedSettingsMgr::kApplication, false,
       kOneSided, kOneSided},
      {"a user with defaults and an unenforced record", Feature("2-SidedPrinting", "TwoSidedLongEdge", ""),
       SavedSettingsMgr::kUser, true, kLongEdge, kOneSided},
      {"an enforced setting reaches an application", Feature("2-SidedPrinting", "TwoSidedShortEdge", "EnforcedSetting"),
       SavedSettingsMgr::kApplication, false, kOneSided, kShortEdge},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    tlm::testing::TempRoot caseRoot;
    tlm::testing::TestPrinter casePrinter(u"Policy Printer", u"Policy Driver");
    SetInstallationState(casePrinter.Get(), u"yes");
    EXPECT_TRUE(configtest::WriteString(HKEY_LOCAL_MACHINE, std::u16string(configtest::kBase) + u"Configuration",
                                        u"RepositoryUNCPath", u"C:\\Repo"));
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (key) RegCloseKey(key);
    Publish(c.policy);
    if (c.userDefaults) {
      Model user(casePrinter.Get(), u"word.exe", 1, SavedSettingsMgr::kUser);
      user.SetOption(kSides, kOneSided);
      user.Send(EVENT_DRIVER_UI_MAIN_OK);
    }
    Model model(casePrinter.Get(), u"word.exe", 1, c.context);
    EXPECT_EQ(model.manager->GetStoredDefaults() != SavedSettingsMgr::kNone, c.userDefaults);
    model.SetOption(kSides, kOneSided);
    model.manager->ApplyPolicyToCurrentSettings(false);
    EXPECT_EQ(model.Option(kSides), c.current);
    EXPECT_EQ(model.fixture.manager->GetAdvancedDefaultSettingsInterface()
                  .GetFeatures(DataModelIds::DEFAULT_SETTINGS_STANDARD)
                  .GetOptionFeature(F(kSides))
                  .GetValue()
                  .GetValueEnum(),
              c.defaults);
  }
}

// The constraint of a record holds its value while the page-description language is set: the
// engine takes the other values away and puts a change to one of them back.
TEST_F(CommonFeaturePolicy, TheEngineHoldsTheValuesTheContextConstrains) {
  struct Case {
    char const* what;
    std::string policy;
    int context;
    std::vector<LONG> offered;
    LONG afterChange;
  } const cases[] = {
      {"no configuration", "", SavedSettingsMgr::kAdministrator, {kOneUp, kSixteenUp}, kOneUp},
      {"an administrator: every record", Feature("ImagesPerPage", "16", ""), SavedSettingsMgr::kAdministrator,
       {kSixteenUp}, kSixteenUp},
      {"a user: a plain value is no constraint", Feature("ImagesPerPage", "16", ""), SavedSettingsMgr::kUser,
       {kOneUp, kSixteenUp}, kOneUp},
      {"a user: an enforced default is", Feature("ImagesPerPage", "16", "EnforcedDefault"), SavedSettingsMgr::kUser,
       {kSixteenUp}, kSixteenUp},
      {"an application: an enforced default is not", Feature("ImagesPerPage", "16", "EnforcedDefault"),
       SavedSettingsMgr::kApplication, {kOneUp, kSixteenUp}, kOneUp},
      {"an application: an enforced setting is", Feature("ImagesPerPage", "16", "EnforcedSetting"),
       SavedSettingsMgr::kApplication, {kSixteenUp}, kSixteenUp},
      {"stapling is never a constraint", Feature("Staple", "OneStaple", "EnforcedSetting"),
       SavedSettingsMgr::kAdministrator, {kOneUp, kSixteenUp}, kOneUp},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Publish(c.policy);
    Model model(printer.Get(), u"word.exe", 1, c.context);
    std::unique_ptr<OptionCapability const> capability =
        model.Services().GetOptionFeature(Path(kPagesPerSheet)).GetOptionCapabilities();
    ASSERT_TRUE(capability);
    std::vector<LONG> offered;
    for (int i = 0; i < capability->GetNumberOfValues(); ++i)
      offered.push_back(capability->GetOptionWithState(static_cast<unsigned>(i)).GetValueId().GetValueEnum());
    EXPECT_EQ(offered, c.offered);
    model.SetOption(kPagesPerSheet, kOneUp);
    model.fixture.manager->NotifyObservers();
    EXPECT_EQ(model.Option(kPagesPerSheet), c.afterChange);
  }
}

// Event 21036 applies the policy to an application's current settings only for another workflow
// of a complete installation (or the traditional one of an installation under way); workflow 2
// keeps no stored defaults at all.
TEST_F(CommonFeaturePolicy, TheWorkflowDecidesWhetherTheFirstUpdateAppliesThePolicy) {
  Publish(Feature("2-SidedPrinting", "TwoSidedShortEdge", "EnforcedSetting"));
  {
    Model user(printer.Get(), u"word.exe", 1, SavedSettingsMgr::kUser);
    user.SetOption(kSides, kLongEdge);
    user.Send(EVENT_DRIVER_UI_MAIN_OK);
  }
  struct Case {
    char const* what;
    int workflow;
    LONG current, defaults;
    int stored;
  } const cases[] = {
      {"the traditional workflow: the user's defaults active, the settings left", 1, kOneSided, kLongEdge,
       SavedSettingsMgr::kUserOnly},
      {"another workflow: the policy on the settings", 3, kShortEdge, kLongEdge, SavedSettingsMgr::kUserOnly},
      {"workflow 2: the policy, and no stored defaults: the standard ones", 2, kShortEdge, kOneSided,
       SavedSettingsMgr::kNone},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Model application(printer.Get(), u"word.exe", c.workflow);
    EXPECT_EQ(application.manager->GetStoredDefaults(), c.stored);
    EXPECT_EQ(application.Option(kSides), c.current);
    EXPECT_EQ(application.Default(kSides), c.defaults);
  }
}

// A stapling record is a list of finishings: the defaults and the current settings hold it alone.
TEST_F(CommonFeaturePolicy, AStaplingRecordIsOneFinishing) {
  Publish(Feature("Staple", "OneStaple", "EnforcedSetting"));
  Model model(printer.Get(), u"word.exe", 1, SavedSettingsMgr::kAdministrator);
  ListOfValuesRef current = model.Services().GetListOfValues(Path(kFinishings));
  ASSERT_EQ(current.GetNumItems(), 1u);
  EXPECT_EQ(current.GetOptionFeature(0).GetValue().GetValueEnum(), kOneStaple);
  ListOfValuesRef defaults = model.fixture.manager->GetAdvancedDefaultSettingsInterface()
                                 .GetFeatures(DataModelIds::DEFAULT_SETTINGS_STANDARD)
                                 .GetListOfValues(F(kFinishings));
  ASSERT_EQ(defaults.GetNumItems(), 1u);
  EXPECT_EQ(defaults.GetOptionFeature(0).GetValue().GetValueEnum(), kOneStaple);
}

// In the administrator context a change of a policy feature in the defaults is undone at once,
// whatever the record's enforcement.
TEST_F(CommonFeaturePolicy, DefaultsThatDriftArePutBack) {
  Publish(Feature("2-SidedPrinting", "TwoSidedLongEdge", ""));
  Model model(printer.Get(), u"word.exe", 1, SavedSettingsMgr::kAdministrator);
  ListOfFeaturesRef standard = model.fixture.manager->GetDefaultSettings();
  standard.GetOptionFeature(F(kSides)).SetValue(V(kShortEdge), true, false);
  model.fixture.manager->NotifyObservers();
  EXPECT_EQ(standard.GetOptionFeature(F(kSides)).GetValue().GetValueEnum(), kLongEdge);
}

}  // namespace

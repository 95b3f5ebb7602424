// The plug-in's data-source provider: the cached blobs judged by the installable-options stamp,
// the print features listed in the data model's order, and the configuration policy's records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonFeatureConfigMgr.h"
#include "ConfigTestSupport.h"
#include "DataCache.h"
#include "DataSourceProviderWithDataSources.h"
#include "LanFaxVerticalFeature.h"
#include "LayoutFeatureManager.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace {

// Adds nothing to its base, so what the tests see is the base class's own behaviour.
class Provider final : public DataSourceProviderWithDataSources {};

// The length comes from the string's size, so no terminator is included: Bytes("stmp") holds
// exactly four bytes.
ByteBuffer Bytes(std::string const& text) {
  return ByteBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<DWORD>(text.size()));
}

// A failed ASSERT here leaves only this helper. The failure is recorded, but the calling test
// carries on with its next statement.
void StoreDeviceSettings(HANDLE printer, std::string const& bytes) {
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"TlmDeviceSettings"), REG_BINARY,
                            reinterpret_cast<LPBYTE>(const_cast<char*>(bytes.data())), static_cast<DWORD>(bytes.size())),
            0u);
}

// Writes under the cache key derived from the port name "FILE:", the same key the information-blob
// test below uses for its own caches.
void StoreAutoConfig(HANDLE printer, std::string const& bytes) {
  DataCache cache(printer, TalmoUtilities::ConvertPortNameToRegistryKey(CXString(u"FILE:")), 0xFFFFFFFFu, true);
  ASSERT_TRUE(cache.SetCachedValue(u"XAutoConfig", Bytes(bytes), false));
}

// Each case saves both blobs, changes some of the inputs, and then asks a new provider for its
// verdict. The inputs under test are the auto-configuration in the cache and the device settings
// in the printer data.
TEST(DataSourceProvider, BlobsAreTrustedWhileTheInstallableOptionsStampHolds) {
  struct Case {
    char const* name;
    bool settingsBeforeSave;  // device settings stored when the blobs are saved
    char const* autoConfigAfter;  // "" keeps it
    char const* settingsAfter;    // "" keeps them
    // 1 means the inputs still match the stamp, 0 that one of them has changed since the save, and
    // 255 that there is no stamp to compare with. Both blobs must get the same verdict.
    std::uint8_t expected;
  } const cases[] = {
      {"unchanged", true, "", "", 1},
      {"auto-configuration changed", true, "other options", "", 0},
      {"device settings changed", true, "", "other settings", 0},
      {"no stamp stored", false, "", "", 255},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root and printer for each case keep values stored by one case from deciding the next.
    // The printer is declared second, so it is destroyed before the root.
    tlm::testing::TempRoot root;
    tlm::testing::TestPrinter printer(u"Blobs", u"Blob driver");
    StoreAutoConfig(printer.Get(), "options");
    // Has to come before the save, because the stamp belongs to the moment the blobs are saved.
    // The last case leaves the settings out here, which is why it ends up without a stamp.
    if (c.settingsBeforeSave) StoreDeviceSettings(printer.Get(), "settings");
    {
      // This provider is gone before the inputs change, so the checks further down cannot be
      // answered from anything it held in memory.
      Provider provider;
      provider.SaveDataModelInfoNuggets(printer.Get(), Bytes("nuggets"));
      provider.SaveDataModelState(printer.Get(), Bytes("state"));
    }
    // Gives the last case its device settings after all, so that at the check it differs from
    // "unchanged" only in what was there during the save.
    if (!c.settingsBeforeSave) StoreDeviceSettings(printer.Get(), "settings");
    if (*c.autoConfigAfter) StoreAutoConfig(printer.Get(), c.autoConfigAfter);
    if (*c.settingsAfter) StoreDeviceSettings(printer.Get(), c.settingsAfter);
    Provider provider;
    EXPECT_EQ(provider.CheckDataModelInfoNuggets(printer.Get()), c.expected);
    EXPECT_EQ(provider.CheckDataModelState(printer.Get()), c.expected);
    ByteBuffer nuggets, state;
    provider.GetDataModelInfoNuggets(printer.Get(), nuggets);
    provider.GetDataModelState(printer.Get(), state);
    // The blobs come back whole in all four cases, even where the verdict was 0 or 255. Reading
    // does not apply the stamp, so a caller that cares must ask the check methods first.
    EXPECT_EQ(nuggets, Bytes("nuggets"));
    EXPECT_EQ(state, Bytes("state"));
  }
}

// The machine-wide information blob and stamp go to the current user's cache, where the
// provider then finds them.
TEST(DataSourceProvider, TheInformationBlobIsCopiedToTheUser) {
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer(u"Copy", u"Copy driver");
  CXString const key = TalmoUtilities::ConvertPortNameToRegistryKey(CXString(u"FILE:"));
  {
    // This constructor names the registry root, which puts the values on the machine's side. The
    // user's side is opened the same way further down.
    DataCache machine(printer.Get(), HKEY_LOCAL_MACHINE, key, 0xFFFFFFFFu, true);
    ASSERT_TRUE(machine.SetCachedValue(u"XDataModelInfoNuggets", Bytes("machine nuggets"), false));
    ASSERT_TRUE(machine.SetCachedValue(u"XInstallableOptionsState", Bytes("stmp"), false));
  }
  Provider provider;
  ByteBuffer before;
  // Reading before the copy shows that the getter does not fall back to the machine's blob.
  // Without this step, the final read could succeed with no copy made.
  provider.GetDataModelInfoNuggets(printer.Get(), before);
  EXPECT_TRUE(before.empty()) << "nothing of the machine's in the user's cache yet";
  provider.CopyDataModelInfoNuggetsToUser(printer.Get());
  // Looks at the user's cache directly, so the copy is proved without relying on the provider's
  // own getter.
  DataCache user(printer.Get(), HKEY_CURRENT_USER, key, 0xFFFFFFFFu, true);
  ByteBuffer nuggets, stamp;
  user.GetCachedBytesValue(u"XDataModelInfoNuggets", nuggets);
  user.GetCachedBytesValue(u"XInstallableOptionsState", stamp);
  EXPECT_EQ(nuggets, Bytes("machine nuggets"));
  EXPECT_EQ(stamp, Bytes("stmp"));
  // A second provider is used because the first has already read an empty blob and might answer
  // from that.
  Provider later;
  ByteBuffer found;
  later.GetDataModelInfoNuggets(printer.Get(), found);
  EXPECT_EQ(found, Bytes("machine nuggets"));
}

// Kinds 5 and 7 are listed only after the two Create calls. They land between 10 and 9 and between
// 9 and 0 rather than at the end, so position follows the model and not the order of creation.
TEST(DataSourceProvider, DataSourcesAreCreatedOnceAndListedInTheModelsOrder) {
  Provider provider;
  std::vector<DataSourceListEntry> first, second;
  provider.GetDataSources(first);
  std::vector<std::uint32_t> kinds;
  for (auto const& entry : first) kinds.push_back(entry.kind);
  EXPECT_EQ(kinds, (std::vector<std::uint32_t>{4, 2, 3, 10, 9, 0, 6}));
  provider.CreateUserPreferenceFeature(3);
  provider.CreateSavedSettingsMgr(CXString(u"text"), nullptr, 1, false);
  provider.GetDataSources(second);
  kinds.clear();
  for (auto const& entry : second) kinds.push_back(entry.kind);
  EXPECT_EQ(kinds, (std::vector<std::uint32_t>{4, 2, 3, 10, 5, 9, 7, 0, 6}));
  // Equal pointers show that the second listing returned the existing objects; the first and last
  // entries stand for the rest.
  EXPECT_EQ(second[0].source, first[0].source) << "created once";
  EXPECT_EQ(second.back().source, first.back().source);
  for (auto const& entry : second) EXPECT_NE(entry.source, nullptr);
}

// The stand-ins' answers the plug-in relies on until their features are built.
TEST(DataSourceProvider, StandInsAnswerAsTheirCallersExpect) {
  Provider provider;
  DEVMODEW devmode{};
  devmode.dmSize = sizeof devmode;
  // dmCopies counts only when its bit is set in dmFields. With both set, the 3 should arrive in
  // dwJobNumberOfCopies.
  devmode.dmFields = DM_COPIES;
  devmode.dmCopies = 3;
  ATTRIBUTE_INFO_4 attributes{};
  EXPECT_EQ(provider.GetLayoutFeatureManager()->QueryJobAttributes(nullptr, 4, reinterpret_cast<LPBYTE>(&attributes),
                                                                   &devmode, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(attributes.dwJobNumberOfPagesPerSide, 1u);
  EXPECT_EQ(attributes.dwJobNumberOfCopies, 3u);
  // Differs from the call above only in the level, 5 instead of 4, so the level alone causes the
  // refusal.
  EXPECT_EQ(provider.GetLayoutFeatureManager()->QueryJobAttributes(nullptr, 5, reinterpret_cast<LPBYTE>(&attributes),
                                                                   &devmode, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  // Starts with non-zero values, so a call that left the array untouched would give a sum of 10
  // and fail.
  LONG margins[4] = {1, 2, 3, 4};
  LayoutFeatureManager::GetImageableAreaForPaperSize(nullptr, nullptr, 9, SIZEL{210000, 297000}, margins, 8);
  EXPECT_EQ(margins[0] + margins[1] + margins[2] + margins[3], 0);
}

// ---- The configuration policy -----------------------------------------------------------------

std::string Feature(std::string const& name, std::string const& setting, std::string const& behavior) {
  // The arguments go into the XML unescaped, so they must not contain quotes, ampersands or angle
  // brackets. The queue is "*", so the entry is not tied to one queue name.
  return "<Feature Name=\"" + name + "\"><Queue Name=\"*\"><Setting Name=\"" + setting + "\" Behavior=\"" +
         behavior + "\"/></Queue></Feature>";
}

class ConfigPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the policy's repository at the folder Publish writes to; the two paths must stay the
    // same.
    ASSERT_TRUE(configtest::WriteString(HKEY_LOCAL_MACHINE, std::u16string(configtest::kBase) + u"Configuration",
                                        u"RepositoryUNCPath", u"C:\\Repo"));
  }
  // An empty argument still writes a policy file, one whose root element has no features.
  static void Publish(std::string const& features) {
    configtest::WriteFile(u"C:\\Repo\\CommonConfiguration.xml", "<ConfigurationPolicy>" + features + "</ConfigurationPolicy>");
  }
  // Constructed with the fixture, so it is already in place when SetUp writes the registry value.
  tlm::testing::TempRoot root_;
};

// The last number of a record follows the behavior: 2 for EnforcedSetting, 1 for EnforcedDefault,
// 0 for other text or none. One entry can give two records, and an unknown feature gives none. An
// unmatched word can still give a record: "twosidedshortedge" yields 5001 where the exact spelling
// yields 5422.
TEST(CommonFeatureConfig, EntriesBecomeRecords) {
  using R = EnforcedFeatureRecord;
  struct Case {
    char16_t const* name;
    char16_t const* word;
    char16_t const* behavior;
    // Compared in order: DisableBiDi gives 750 before 256, while EnableNotification gives 256
    // first.
    std::vector<R> records;
  } const cases[] = {
      {u"DeviceCommunication", u"DisableBiDi", u"EnforcedSetting", {{2, 750, 2, 9681, 2}, {2, 256, 2, 0x1E47, 2}}},
      {u"DeviceCommunication", u"EnableNotification", u"", {{2, 256, 2, 0x1E46, 0}, {2, 750, 2, 9680, 0}}},
      {u"Color", u"Monochrome", u"EnforcedDefault", {{1, 115, 2, 5971, 1}, {1, 673, 2, 6018, 1}}},
      {u"2-SidedPrinting", u"TwoSidedShortEdge", u"Other", {{1, 46, 2, 5422, 0}}},
      {u"2-SidedPrinting", u"twosidedshortedge", u"", {{1, 46, 2, 5001, 0}}},  // words compare exactly
      {u"Staple", u"OneStaple", u"", {{1, 144, 11, 6254, 0}}},
      {u"ImagesPerPage", u"16", u"", {{1, 215, 2, 7245, 0}}},
      {u"JobIdentification", u"PrintIdInMarginsAllPages", u"", {{1, 706, 2, 9585, 0}, {1, 931, 2, 10186, 0}}},
      {u"SecurePrintOnly", u"Disabled", u"", {{2, 486, 2, 8621, 0}}},
      {u"SecurePrintOnly", u"Yes", u"", {{2, 486, 2, 8620, 0}}},
      {u"Unknown", u"On", u"", {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(std::u16string(c.name) + u"=" + c.word));
    EXPECT_EQ(CommonFeatureConfigMgr::TranslateEntry({CXString(c.name), CXString(c.word), CXString(c.behavior)}),
              c.records);
  }
}

TEST_F(ConfigPolicyTest, ThePolicyIsReadOnce) {
  Publish(Feature("Color", "Monochrome", "EnforcedSetting"));
  CommonFeatureConfigMgr manager(CXString(u"M1"), CXString(u"Q1"), 1);
  std::vector<EnforcedFeatureRecord> records;
  ASSERT_TRUE(manager.GetEnforcedFeatureSettings(records));
  std::vector<EnforcedFeatureRecord> const expected = {{1, 115, 2, 5971, 2}, {1, 673, 2, 6018, 2}};
  EXPECT_EQ(records, expected);
  // Replaces the policy with one that would give a Staple record, so a second read of the file
  // would show up in the comparison.
  Publish(Feature("Staple", "OneStaple", ""));
  // Emptied so that the second comparison sees only what the second call delivers.
  records.clear();
  ASSERT_TRUE(manager.GetEnforcedFeatureSettings(records));
  EXPECT_EQ(records, expected) << "the second call copies the records it made";
}

// Mode 2 reads the mobile configuration first; the common configuration's entry of the same
// setting then replaces it (one record pair, not two), and one of its own is appended.
TEST_F(ConfigPolicyTest, ModeTwoMergesTheCommonEntriesIntoTheMobileOnes) {
  Publish(Feature("Color", "Color", "EnforcedDefault") +
          "<Feature Name=\"Staple\"><Queue Name=\"Q1\"><Setting Name=\"OneStaple\" Behavior=\"EnforcedSetting\"/>"
          "</Queue></Feature>");
  // The queue name Q1 lets both entries apply: Color through "*" and Staple through its exact
  // name.
  CommonFeatureConfigMgr mobile(CXString(u"M1"), CXString(u"Q1"), 2);
  std::vector<EnforcedFeatureRecord> records;
  ASSERT_TRUE(mobile.GetEnforcedFeatureSettings(records));
  // Color's EnforcedDefault gives the two records ending in 1, and Staple's EnforcedSetting the
  // appended one ending in 2.
  EXPECT_EQ(records, (std::vector<EnforcedFeatureRecord>{{1, 115, 2, 5970, 1}, {1, 673, 2, 6019, 1}, {1, 144, 11, 6254, 2}}));
}

TEST_F(ConfigPolicyTest, AnEmptyPolicyGivesNoRecords) {
  Publish("");
  CommonFeatureConfigMgr manager(CXString(u"M1"), CXString(u"Q1"), 1);
  std::vector<EnforcedFeatureRecord> records;
  // A policy that is present but has no entries returns false, not true with an empty list.
  EXPECT_FALSE(manager.GetEnforcedFeatureSettings(records));
  EXPECT_TRUE(records.empty());
}

}  // namespace

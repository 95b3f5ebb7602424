// The capability helpers over a small capability settings tree: each helper's type, what it
// reads of a stored, an unspecified and an absent capability, and how a found capability is
// copied into the asked context.
#include <gtest/gtest.h>

#include <functional>

#include "CapabilityFakes.h"
#include "CapabilityFixture.h"
#include "CapabilityIdWithContext.h"
#include "ListOfFeaturesCapabilitiesHelper.h"
#include "ListOfFeaturesSettingsReference.h"
#include "ListOfValuesSettingsReference.h"
#include "AttributeFilterCreator.h"
#include "Settings.h"
#include "SettingsContext.h"
#include "ValueCapabilitiesHelpers.h"

namespace {

using namespace caps_fixture;
using DataModelIds::CapabilityTypeEnum;

class CapabilitiesHelperTest : public ::testing::Test {
 protected:
  // NewSettings already reads m_services and m_filters here. That works only because m_settings is
  // declared after them, since members are built in the order of their declaration.
  CapabilitiesHelperTest() : m_settings(NewSettings()) {}

  /// An empty capability settings instance.
  Settings NewSettings() {
    // The context receives addresses of fixture members, so a returned instance must not be used
    // after the fixture is gone. Inclusive contexts are the mode the capabilities manager also
    // gives its own settings.
    return Settings(SettingsContext(SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES),
                                    &m_services.GetFeatureChangeObserverManagerRef(),
                                    &m_services.GetEventObserverManagerRef(), &m_filters, nullptr, nullptr, nullptr,
                                    nullptr, false, DataModelIds::IOECONTEXT_INCLUSIVE));
  }

  // Appends the feature to the context: the sheet and copies give the path sheet / copies. The
  // shorter overload below starts from an empty context, which is the job level.
  static CapabilityIdWithContext Capability(FeatureIdWithContext const& context, LONG feature, CapabilityTypeEnum type) {
    return CapabilityIdWithContext(FeatureIdWithContext(context, Feat(feature)), type);
  }
  static CapabilityIdWithContext Capability(LONG feature, CapabilityTypeEnum type) {
    return Capability(FeatureIdWithContext(), feature, type);
  }
  static ValueId Value(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }
  // Reads only the set at index 0 and returns the features in the order of that set, so expected
  // lists have to be written in the same order.
  static std::vector<LONG> Enums(SharedFeatureIdIndexedSets const& sets) {
    std::vector<LONG> enums;
    for (SharedFeatureIdSet::SharedFeatureId const& f : sets.GetSharedFeatureIdSetRef(0).GetSetRef())
      enums.push_back(f.Get()->GetFeatureEnum());
    return enums;
  }

  // The order of these members matters: the fake capabilities take the services, the filters take
  // the policies, and the settings take the services and filters. Moving m_settings up would hand
  // it members that are not built yet.
  CapabilityFixture m_fixture;
  FakeDataModelServices m_services;
  FakeCapabilities m_capabilities{m_services};
  RecordingPolicies m_policies;
  AttributeFilterCreator m_filters{&m_policies, DataModelIds::DM_MODE_DOC_AND_DEVICE};
  Settings m_settings;
};

TEST_F(CapabilitiesHelperTest, EachHelperReadsItsKindOfCapability) {
  using namespace DataModelIds;
  const FeatureIdWithContext sheet(Feat(kSheet));
  // One capability of each kind, all under different paths. A row below can therefore mark its own
  // as unspecified without disturbing the rows after it.
  m_settings.SetRangeValue(Capability(kCopies, CAPTYPE_INT_RANGE), 1, 99);
  m_settings.SetRangeOfDimensionValue(Capability(kMargin, CAPTYPE_DIMENSION_RANGE), Dimension(Number(1), Dimension::MMs),
                                      Dimension(Number(9), Dimension::MMs));
  m_settings.SetValueIdList(Capability(kMedia, CAPTYPE_SUPPORTED_VALUES), {Value(kA4), Value(kLetter)});
  m_settings.SetResolutionList(Capability(kResolution, CAPTYPE_SUPPORTED_VALUES), {Resolution(600, 300, 3)});
  m_settings.SetRangeOfIntegerList(Capability(kPageRanges, CAPTYPE_LIST_OF_RANGES), {RangeOfInteger(1, 5)});
  m_settings.SetStringValue(Capability(kJobName, CAPTYPE_SUPPORTED_CHARS), CXString(u"xyz"));
  m_settings.SetBooleanValue(Capability(kCollate, CAPTYPE_IS_SUPPORTED), true);
  m_settings.SetFeatureIdList(Capability(kSheet, CAPTYPE_SUPPORTED_FEATURES), {Feat(kCopies), Feat(kMedia)});

  // The helpers write their results into these variables by reference, so the variables have to
  // outlive every helper the rows make.
  int min = 0, max = 0;
  Dimension dMin, dMax;
  ListOfValuesSettingsReference values;
  std::vector<Resolution> resolutions;
  std::vector<RangeOfInteger> ranges;
  CXString characters;
  bool supported = false;
  ListOfFeaturesSettingsReference features(m_settings, Capability(kSheet, CAPTYPE_SUPPORTED_FEATURES));

  // make builds the helper only when its row runs, and read looks at the shared result variables,
  // so it says something only after the stored capability has been evaluated.
  struct Row {
    char const* what;
    std::function<std::unique_ptr<CapabilitiesHelper>()> make;
    CapabilityTypeEnum type;
    CapabilityIdWithContext stored;
    // In most rows this is the stored capability asked for inside the sheet. Evaluate looks at
    // exactly the path it is given: copies has a range at the job, yet sheet / copies is not
    // found. Searching outward is left to the caller.
    CapabilityIdWithContext absent;
    std::function<bool()> read;  // the result holds what was stored
  };
  const Row rows[] = {
      {"integer range", [&] { return std::make_unique<RangeValuesCapabilitiesHelper>(min, max); }, CAPTYPE_INT_RANGE,
       Capability(kCopies, CAPTYPE_INT_RANGE), Capability(sheet, kCopies, CAPTYPE_INT_RANGE),
       [&] { return min == 1 && max == 99; }},
      {"dimension range", [&] { return std::make_unique<RangeOfDimensionValuesCapabilitiesHelper>(dMin, dMax); },
       CAPTYPE_DIMENSION_RANGE, Capability(kMargin, CAPTYPE_DIMENSION_RANGE), Capability(sheet, kMargin, CAPTYPE_DIMENSION_RANGE),
       [&] { return dMax.GetValue(Dimension::MMs).GetDoubleValue() == 9; }},
      {"supported values", [&] { return std::make_unique<ListOfValuesCapabilitiesHelper>(values); },
       CAPTYPE_SUPPORTED_VALUES, Capability(kMedia, CAPTYPE_SUPPORTED_VALUES), Capability(sheet, kMedia, CAPTYPE_SUPPORTED_VALUES),
       [&] { return values.GetSize() == 2 && values.IsValueIdInList(Value(kLetter)); }},
      {"resolutions", [&] { return std::make_unique<ResolutionValuesCapabilitiesHelper>(resolutions); },
       CAPTYPE_SUPPORTED_VALUES, Capability(kResolution, CAPTYPE_SUPPORTED_VALUES),
       Capability(sheet, kResolution, CAPTYPE_SUPPORTED_VALUES),
       [&] { return resolutions == std::vector<Resolution>{Resolution(600, 300, 3)}; }},
      {"list of ranges", [&] { return std::make_unique<RangeOfIntegerValuesCapabilitiesHelper>(ranges); },
       CAPTYPE_LIST_OF_RANGES, Capability(kPageRanges, CAPTYPE_LIST_OF_RANGES), Capability(sheet, kPageRanges, CAPTYPE_LIST_OF_RANGES),
       [&] { return ranges == std::vector<RangeOfInteger>{RangeOfInteger(1, 5)}; }},
      {"characters", [&] { return std::make_unique<CharactersCapabilitiesHelper>(characters); }, CAPTYPE_SUPPORTED_CHARS,
       Capability(kJobName, CAPTYPE_SUPPORTED_CHARS), Capability(sheet, kJobName, CAPTYPE_SUPPORTED_CHARS),
       [&] { return characters == CXString(u"xyz"); }},
      {"is supported", [&] { return std::make_unique<IsSupportedCapabilitiesHelper>(supported); }, CAPTYPE_IS_SUPPORTED,
       Capability(kCollate, CAPTYPE_IS_SUPPORTED), Capability(sheet, kCollate, CAPTYPE_IS_SUPPORTED), [&] { return supported; }},
      {"supported features",
       [&] { return std::make_unique<ListOfFeaturesCapabilitiesHelper>(m_capabilities, CAPTYPE_SUPPORTED_FEATURES, features); },
       CAPTYPE_SUPPORTED_FEATURES, Capability(kSheet, CAPTYPE_SUPPORTED_FEATURES),
       Capability(kTray, CAPTYPE_SUPPORTED_FEATURES),
       [&] { return features.GetSize() == 2 && features.IsFeatureIdInList(Feat(kMedia)); }},
  };
  for (Row const& row : rows) {
    std::unique_ptr<CapabilitiesHelper> helper = row.make();
    EXPECT_EQ(helper->GetCapabilityType(), row.type) << row.what;
    // The absent path comes first, while the result variables still hold their starting values.
    // The stored path follows, and read then checks what that second call wrote.
    EXPECT_EQ(helper->Evaluate(m_settings, row.absent), Settings::SETTING_NOT_FOUND) << row.what;
    EXPECT_EQ(helper->Evaluate(m_settings, row.stored), Settings::SETTING_SPECIFIED) << row.what;
    EXPECT_TRUE(row.read()) << row.what;
    // Clearing the mark leaves an entry behind, so the answer changes to unspecified and not to
    // not found. This comes last because it alters the shared settings.
    m_settings.SetIsSpecified(row.stored, false);
    EXPECT_EQ(helper->Evaluate(m_settings, row.stored), Settings::SETTING_UNSPECIFIED) << row.what;
  }
}

TEST_F(CapabilitiesHelperTest, FoundCapabilityIsCopiedIntoTheAskedContext) {
  using namespace DataModelIds;
  const FeatureIdWithContext tray(Feat(kTray));
  m_settings.SetRangeValue(Capability(kCopies, CAPTYPE_INT_RANGE), 2, 8);
  int min = 0, max = 0;
  RangeValuesCapabilitiesHelper helper(min, max);
  const CapabilityIdWithContext asked = Capability(tray, kCopies, CAPTYPE_INT_RANGE);
  // The helper has evaluated nothing yet and min and max are still 0, so the value has to come
  // from the found path. The tray then reads 2 to 8; a copy of the helper's own variables would
  // give 0 to 0.
  helper.CopyFound(m_settings, Capability(kCopies, CAPTYPE_INT_RANGE), asked, FeatureIdWithContext(tray, Feat(kCopies)));
  EXPECT_EQ(helper.Evaluate(m_settings, asked), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(std::make_pair(min, max), std::make_pair(2, 8));
}

TEST_F(CapabilitiesHelperTest, RequiredListCopiedFromAnAncestorKeepsOnlySupportedFeatures) {
  using namespace DataModelIds;
  struct Row {
    char const* what;
    CapabilityTypeEnum type;
    std::vector<LONG> supported;  // what the asked path supports
    bool copied;
    std::vector<LONG> expected;
  };
  // The stored list is copies and media in every row. Media and job name as supported features
  // leave media; copies alone leaves copies; an empty answer leaves nothing to write. The
  // supported-features list ignores the answer, so it arrives whole although job name is not in
  // it.
  const Row rows[] = {
      {"required: narrowed to the supported features", CAPTYPE_REQUIRED_FEATURES, {kMedia, kJobName}, true, {kMedia}},
      {"user-definable: likewise", CAPTYPE_USER_DEFINABLE, {kCopies}, true, {kCopies}},
      {"the asked path supports nothing: nothing copied", CAPTYPE_REQUIRED_FEATURES, {}, false, {}},
      {"supported features: copied whole", CAPTYPE_SUPPORTED_FEATURES, {kJobName}, true, {kCopies, kMedia}},
  };
  const FeatureIdWithContext tray(Feat(kTray));
  for (Row const& row : rows) {
    // Fresh settings for each row: two rows use the required list, and a copy left by the first
    // would make the third look copied.
    Settings settings = NewSettings();
    const CapabilityIdWithContext found(FeatureIdWithContext(), row.type);
    const CapabilityIdWithContext asked(tray, CapabilityId(static_cast<DataModelIds::tagFeatureEnum>(kJob), row.type));
    settings.SetFeatureIdList(found, {Feat(kCopies), Feat(kMedia)});
    m_capabilities.answers.supportedFeatures = row.supported;
    ListOfFeaturesSettingsReference result(settings, found);
    ListOfFeaturesCapabilitiesHelper helper(m_capabilities, row.type, result);
    // Stops the test if the list cannot be read, since the checks of the copy would then say
    // nothing about the narrowing.
    ASSERT_EQ(helper.Evaluate(settings, found), Settings::SETTING_SPECIFIED) << row.what;
    helper.CopyFound(settings, found, asked, tray);
    int state = 0;
    // Reads the settings directly and not through the helper, so state tells whether anything was
    // really stored for the tray.
    ListOfFeaturesSettingsReference copy = settings.GetListOfFeaturesSettingsReference(asked, state);
    EXPECT_EQ(state, row.copied ? Settings::SETTING_SPECIFIED : Settings::SETTING_NOT_FOUND) << row.what;
    if (row.copied) {
      EXPECT_EQ(Enums(copy.GetAsSharedFeatureIdIndexedSets()), row.expected) << row.what;
      // The result now refers to the asked context.
      EXPECT_TRUE(result.GetSettingIdWithContext().IsEqual(asked)) << row.what;
    }
  }
}

TEST_F(CapabilitiesHelperTest, ParentCapabilityStepsOutOneContext) {
  using namespace DataModelIds;
  ListOfFeaturesSettingsReference result(m_settings, CapabilityIdWithContext(FeatureIdWithContext(), CAPTYPE_REQUIRED_FEATURES));
  ListOfFeaturesCapabilitiesHelper lists(m_capabilities, CAPTYPE_REQUIRED_FEATURES, result);
  int min = 0, max = 0;
  RangeValuesCapabilitiesHelper range(min, max);
  // The outer context comes first and the inner one is pushed after it, giving the path sheet /
  // tray.
  FeatureIdWithContext trayInSheet(Feat(kSheet));
  trayInSheet.PushFeature(Feat(kTray));

  // The outermost context is dropped, not the innermost: sheet / tray / copies becomes tray /
  // copies. The feature and the capability type stay the same, so repeated steps end at the plain
  // feature of the job.
  std::unique_ptr<SettingIdWithContext> parent = range.GetParentCapability(Capability(trayInSheet, kCopies, CAPTYPE_INT_RANGE));
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->IsEqual(Capability(FeatureIdWithContext(Feat(kTray)), kCopies, CAPTYPE_INT_RANGE)));
  // A list of the job has no parent; a list at the top gives the root list of its type.
  EXPECT_EQ(lists.GetParentCapability(CapabilityIdWithContext(FeatureIdWithContext(), CAPTYPE_REQUIRED_FEATURES)), nullptr);
  parent = lists.GetParentCapability(Capability(kSheet, CAPTYPE_REQUIRED_FEATURES));
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->IsEqual(CapabilityIdWithContext(FeatureIdWithContext(), CAPTYPE_REQUIRED_FEATURES)));
}

}  // namespace

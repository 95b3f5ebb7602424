// The special pages data source of a data model built by the data-model manager: the state
// features that follow the lists, a repeated support change, the cover option's values, the
// insert collection's index range and default, and the merge of duplicates imported from older
// drivers by the writer's version.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../datamodeldll/manager/tests/ManagerFixture.h"
#include "../../datamodeldll/manager/tests/RecordingIntegrator.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "BooleanFeatureRef.h"
#include "DataModelObserverInterfaces.h"
#include "ExceptionItem.h"
#include "ExceptionItemPageRangeList.h"
#include "ExceptionList.h"
#include "FeatureChangeNotification.h"
#include "ICapabilitiesIntegrator.h"
#include "InsertList.h"
#include "IntegerFeatureRef.h"
#include "ListOfAttributes.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "SelectedSpecialPageItems.h"
#include "SourceDataIntegratorInterfaces.h"
#include "SpecialPageFeatures.h"
#include "SpecialPagesDataSource.h"
#include "SpecialPagesServices.h"
#include "SpecialPagesSummaryItemList.h"
#include "TempRoot.h"
#include "tlmwin/unicode.h"

namespace {

using namespace special_pages;
using namespace DataModelIds;

// The first two are the feature ids of the records that carry the writer's version, two 16-bit
// words in each. kTop is a value of the kMedia option and serves as the paper of the stored items.
constexpr LONG kVersionHigh = 594, kVersionLow = 595, kTop = 7147;

/// What the device supports of the special pages.
struct Support {
  bool exceptions = true;
  bool inserts = true;
  bool front = true;
  bool back = true;
  // The range takes effect only with `inserts` set and a minimum of 0 or more. The maximum is not
  // checked, so a case that sets one sets both.
  int afterPageMin = -1;  // the range of insert-after-page-number, when not -1
  int afterPageMax = -1;
};

// Builds a whole model from one source that publishes what Support asks for, then gives the tests
// short ways to read booleans and pages and to pass the settings through an export and import.
class SpecialPagesModel {
 public:
  explicit SpecialPagesModel(Support support = {}) : m_source("device", m_trace) {
    // `support` is captured by value because the function is kept in m_source, beyond the life of
    // the constructor's argument.
    m_source.integrate = [support](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      std::vector<FeatureId> top;
      if (support.exceptions) top.push_back(Feature(kPageOverrides));
      if (support.inserts) top.push_back(Feature(kInsertSheet));
      if (support.front) top.push_back(Feature(kCoverFront));
      if (support.back) top.push_back(Feature(kCoverBack));
      // The empty path stands for the root, so these features become supported at the top level.
      // With nothing supported the list is empty.
      caps.AddSupportedFeatures(FeatureIdWithContext(), top, true);
      if (support.exceptions)
        caps.AddSupportedFeatures(PathOf(kPageOverrides), {Feature(kMedia), Feature(kPages)}, true);
      // Without a range the collection of placements is not published here at all. The range test
      // relies on this for its "no range" row.
      if (support.inserts && support.afterPageMin >= 0) {
        FeatureIdWithContext const placements = Below(PathOf(kInsertSheet), {kInsertPagesCol});
        caps.AddSupportedFeature(PathOf(kInsertSheet), Feature(kInsertPagesCol), true);
        // Only the page number is published from here, each parent before its member. That the
        // count and the index are supported as well, which a test checks, is not this source's
        // doing.
        caps.AddSupportedFeatures(placements, {Feature(kInsertAfterPageNumber)}, true);
        caps.SetIntegerRange(Below(placements, {kInsertAfterPageNumber}), support.afterPageMin, support.afterPageMax);
      }
    };
    std::vector<DataSource*> sources{&m_source};
    // The source must have its `integrate` function by now, since this call hands it to the
    // manager to be read.
    m_fixture.manager->PopulateFromSourceData(sources, true);
  }

  DataModelManager& Model() { return *m_fixture.manager; }
  Settings& Current() { return Model().GetCurrentSettingsRef(); }
  ICapabilitiesIntegrator& Caps() { return Model().GetCapabilitiesIntegrator(); }

  /// "true", "false" or "unspecified" of a boolean of the current or the default settings.
  std::string Boolean(LONG feature, bool defaults) {
    bool value = false;
    BooleanFeatureRef ref = defaults ? Model().GetDefaultSettings().GetBooleanFeature(Feature(feature))
                                     : Model().GetFeatures().GetBooleanFeature(Feature(feature));
    // The getter's result tells unspecified from a stored false; `value` alone could not, as it
    // starts out false. Defaults are read through GetDefaultValue, current settings through
    // GetValue.
    bool const specified = defaults ? ref.GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                                    : ref.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    if (!specified) return "unspecified";
    return value ? "true" : "false";
  }

  /// The pages of every stored exception: "1-3,5|7".
  std::string StoredPages() {
    std::string text;
    // The count is asked for only when the list is specified; otherwise it is taken as 0 and the
    // text stays empty.
    unsigned int const count =
        Current().IsSettingSpecified(PathOf(kPageOverrides)) ? Current().GetListValueCount(PathOf(kPageOverrides)) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::vector<PageRange> pages;
      ExceptionItem::GetPagesFromSettingsItem(Current(), i, pages);
      // Bars separate exceptions and commas separate ranges within one. Two exceptions on pages 1
      // and 5 give "1|5", one exception holding both gives "1,5", and the merge test tells the two
      // states apart by this.
      text += i ? "|" : "";
      for (std::size_t j = 0; j < pages.size(); ++j) {
        CXString const range = pages[j].GetRange();
        // The length is passed along, so the conversion does not depend on a terminator.
        text += (j ? "," : "") + tlm::platform::Utf16ToUtf8(std::u16string_view(range, range.GetLength()));
      }
    }
    return text;
  }

  /// Stores exception `index` of the current settings on `pages` with the paper "top".
  void StoreException(std::uint32_t index, PageRange const& pages) {
    // Every exception stored this way gets the same paper, so two of them differ in nothing but
    // their pages, which is what makes them duplicates for the merge.
    Current().SetOptionValue(Below(ItemPath(kPageOverrides, index), {kMedia}), Value(kTop));
    Current().SetRangeOfIntegerList(ExceptionItem::PagesPath(index),
                                    {ExceptionItemPageRangeList::StoredFromPageRange(pages)});
  }

  /// The current settings as outside data written by `version` (no version records when empty),
  /// imported back in their place.
  void ReimportAsWrittenBy(std::vector<WORD> const& version) {
    std::unique_ptr<AttributeBytesListTranslator> translator =
        Model().GetAttributeBytesListTranslator(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // The export has to come before the list is deleted further down, as it is the only copy of
    // the exceptions that the import can bring back.
    AttributeBytesRawList const exported = translator->ExportSettings();
    AttributeBytesRawList data;
    std::unique_ptr<AttributeBytesListIterator> it = exported.GetIterator();
    while (exported.IsValid(*it)) {
      AttributeBytes const record = exported.GetNextAttributeBytes(*it);
      // The cast gives null for a record whose id is of another kind. Such records are copied
      // unchanged; only the two version records are dropped.
      auto const* id = dynamic_cast<AttributeBytesFeatureId const*>(&record.GetAttributeBytesId());
      // The export names the running build as its writer; the case names another.
      if (id != nullptr && (id->GetFeatureId() == kVersionHigh || id->GetFeatureId() == kVersionLow)) continue;
      data.AddAttributeBytes(record);
    }
    // A version that is not empty must have four words, because all of indexes 0 to 3 are read
    // below.
    if (!version.empty()) {
      // Packs two words into one integer, the first in the upper 16 bits: 5125 and 200 give 5125 *
      // 65536 + 200 = 335872200.
      auto word = [](WORD high, WORD low) { return static_cast<LONG>((static_cast<DWORD>(high) << 16) | low); };
      data.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kVersionHigh),
                                            AttributeBytesIntegerValue(word(version[0], version[1]))));
      data.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kVersionLow),
                                            AttributeBytesIntegerValue(word(version[2], version[3]))));
    }
    // With the list emptied first, the exceptions read afterwards come from the import and not
    // from what was stored before.
    Current().DeleteAllListItems(PathOf(kPageOverrides));
    // The data is declared as possibly from an old version, which is the situation the merge is
    // meant for.
    translator->ImportSettings(data, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
  }

 private:
  // The order of the members matters: m_source takes m_trace in its constructor, so the trace must
  // be built before it and outlive it. The source is also destroyed before the fixture that holds
  // the manager.
  tlm::testing::TempRoot m_root;
  ManagerFixture m_fixture;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

/// Selects every line of the kind the services list: exceptions or inserts.
SelectedSpecialPageItems Everything(SpecialPagesServices& services, bool inserts) {
  SpecialPagesSummaryItemList lines;
  // The three flags choose covers, exceptions and inserts in that order. Covers are left out, and
  // exactly one of the other two is on.
  lines.PopulateFromSpecialPages(services, false, !inserts, inserts);
  SelectedSpecialPageItems selection;
  lines.ResetIndex();
  while (lines.HasMoreItems()) selection.AddSelectedItem(lines.GetNextItem());
  return selection;
}

TEST(SpecialPagesDataSourceTest, TheStateFeaturesFollowTheLists) {
  SpecialPagesModel model;
  SpecialPagesServices& services = model.Model().GetSpecialPagesServices();
  // Each round adds one item and deletes it again, so the state goes from false to true and back
  // to false.
  for (LONG state : {kOneOrMoreExceptions, kOneOrMoreInserts}) {
    SCOPED_TRACE(state);
    EXPECT_TRUE(model.Caps().IsFeatureSupported(PathOf(state), true, true));
    EXPECT_EQ(model.Boolean(state, true), "false") << "the default";
    EXPECT_EQ(model.Boolean(state, false), "false");
    bool const inserts = state == kOneOrMoreInserts;
    LONG const temporary = inserts ? kInsertSheetTemp : kPageOverridesTemp;
    // The add takes the new item's settings from the temporary collection, so an empty one is put
    // in place first. The 10 in the calls below is the limit of items, far above the one added.
    model.Current().SetAttributeValue(PathOf(temporary), std::make_unique<ListOfAttributes>());
    if (inserts)
      services.AddInserts({2}, 10);
    else
      services.AddExceptions({{2, 3}}, 10);
    EXPECT_EQ(model.Boolean(state, false), "true") << "after the first";
    // Items are deleted by way of summary lines, so the lines are built after the add, when the
    // list holds the new item.
    SelectedSpecialPageItems all = Everything(services, inserts);
    services.DeleteItems(all);
    EXPECT_EQ(model.Boolean(state, false), "false") << "after the last went";
  }
}

TEST(SpecialPagesDataSourceTest, NothingIsPublishedWithoutSupport) {
  // The four flags turn off exceptions, inserts and both covers; the page range keeps its -1 and
  // is not published either.
  SpecialPagesModel model(Support{false, false, false, false});
  for (LONG feature : {kOneOrMoreExceptions, kOneOrMoreInserts, kCoverOptions})
    EXPECT_FALSE(model.Caps().IsFeatureSupported(PathOf(feature), true, true)) << feature;
}

// A support change repeated after the state feature was published adds nothing: the default
// the user's defaults hold by then stays.
TEST(SpecialPagesDataSourceTest, ASecondSupportChangeAddsNothing) {
  SpecialPagesModel model;
  RecordingIntegrator integrator(model.Model());
  SpecialPagesDataSource source;
  // This second source is driven by hand: it is integrated once here, and the notifications sent
  // by `deliver` are passed to it directly.
  source.IntegrateSourceData(integrator);
  auto deliver = [&source](LONG list) {
    NotificationBundle bundle;
    FeatureChangeObserverSubject::SharedPath const path(new FeatureIdWithContext(PathOf(list)));
    // The notification imitates a change of support in the capabilities, with the list itself as
    // the changed feature, not the state feature that follows from it.
    bundle.AddNotification(FeatureChangeNotification(SettingsInstanceId(SETTINGS_CAPABILITIES), path,
                                                     FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED)));
    source.ProcessNotification(bundle, 26017);
  };
  for (auto [list, state] :
       {std::pair{kPageOverrides, kOneOrMoreExceptions}, std::pair{kInsertSheet, kOneOrMoreInserts}}) {
    SCOPED_TRACE(list);
    BooleanFeatureRef defaults = model.Model().GetDefaultSettings().GetBooleanFeature(Feature(state));
    // The default is set to true, the opposite of the published one, so that publishing shows. The
    // first delivery turns it to false; after it is set to true again, the second must leave it
    // so.
    defaults.SetValue(true);
    deliver(list);
    EXPECT_EQ(model.Boolean(state, true), "false") << "the first publishes it with its default";
    defaults.SetValue(true);
    deliver(list);
    EXPECT_EQ(model.Boolean(state, true), "true") << "the second adds nothing";
  }
  EXPECT_TRUE(source.AreSpecialPagesSupported());
}

TEST(SpecialPagesDataSourceTest, TheCoverOptionOffersWhatTheCoversAllow) {
  struct Case {
    char const* what;
    bool front, back;
    std::vector<LONG> values;
  } const cases[] = {
      {"front only", true, false, {kCoverNone, kCoverFrontOnly}},
      {"back only", false, true, {kCoverNone, kCoverBackOnly}},
      {"both", true, true, {kCoverNone, kCoverFrontOnly, kCoverBackOnly, kCoverBothSame, kCoverBothDifferent}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    SpecialPagesModel model(Support{true, true, c.front, c.back});
    ASSERT_TRUE(model.Caps().IsFeatureSupported(PathOf(kCoverOptions), true, true));
    std::vector<ValueId> offered;
    ASSERT_TRUE(model.Caps().GetSupportedValues(PathOf(kCoverOptions), offered));
    // The values are compared as a sequence, so the order in which they are offered counts as well
    // as the set.
    std::vector<LONG> values;
    for (ValueId const& value : offered) values.push_back(value.GetValueEnum());
    EXPECT_EQ(values, c.values);
    // Starting from the unspecified value makes the check fail if the getter stores nothing, since
    // its result is not looked at.
    ValueId option = Value(kUnspecifiedValue);
    OptionFeatureRef cover = model.Model().GetDefaultSettings().GetOptionFeature(Feature(kCoverOptions));
    cover.GetValue(option, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_EQ(option.GetValueEnum(), kCoverNone);
  }
}

// The index of a placement takes the range of its page number; the default insert is one sheet
// after page 1, first there (index 0), unless the index's range leaves out 0: the model keeps its
// defaults within what is supported.
TEST(SpecialPagesDataSourceTest, TheInsertCollectionIsCompletedWithItsRangeAndDefault) {
  struct Case {
    char const* what;
    int min, max;  // the device's range of insert-after-page-number, -1 none
    int indexMin, indexMax;
    int indexDefault;
  } const cases[] = {
      {"1 to 9999", 1, 9999, 1, 9999, 1},
      {"no range", -1, -1, 0, 9999999, 0},
  };
  FeatureIdWithContext const placements = Below(PathOf(kInsertSheet), {kInsertPagesCol});
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    SpecialPagesModel model(Support{true, true, true, true, c.min, c.max});
    for (LONG member : {kInsertCount, kInsertAfterPageNumber, kInsertAfterIndex})
      EXPECT_TRUE(model.Caps().IsFeatureSupported(Below(placements, {member}), true, true)) << member;
    // Both start at -1, which no row expects, so a range that was not filled in cannot pass.
    int min = -1, max = -1;
    EXPECT_TRUE(model.Caps().GetIntegerRange(Below(placements, {kInsertAfterIndex}), min, max));
    EXPECT_EQ(min, c.indexMin);
    EXPECT_EQ(max, c.indexMax);
    ListOfFeaturesRef defaults = model.Model().GetDefaultSettings();
    // The defaults keep the collection under a path of their own, which has to be asked for before
    // its members can be read.
    std::unique_ptr<FeatureIdWithContext> const below = defaults.GetAppropriateFeatureForDefaults(placements);
    ListOfFeaturesRef entry = defaults.GetListOfFeatures(*below);
    std::vector<int> values;
    for (LONG member : {kInsertCount, kInsertAfterPageNumber, kInsertAfterIndex}) {
      int value = -1;
      entry.GetIntegerFeature(Feature(member)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      values.push_back(value);
    }
    // One sheet after page 1 in both rows. The range 1 to 9999 excludes 0, so the index becomes 1;
    // the range 0 to 9999999 allows it, so the index stays 0.
    EXPECT_EQ(values, (std::vector<int>{1, 1, c.indexDefault}));
  }
}

// Exceptions that differ only in their pages were written as duplicates by the drivers the
// versions name; later ones wrote them merged already and keep what they wrote.
TEST(SpecialPagesDataSourceTest, DuplicatesImportedFromOlderDriversAreMergedByTheWritersVersion) {
  // The outcome does not turn on a single threshold: 5125.400 keeps its duplicates while the
  // higher 5127.0 has them merged. Data without version records is merged too.
  struct Case {
    std::vector<WORD> version;
    char const* expected;
  } const cases[] = {
      {{5125, 200, 0, 0}, "1,5"},
      {{5125, 400, 0, 0}, "1|5"},
      {{5127, 0, 0, 0}, "1,5"},
      {{5131, 0, 0, 0}, "1|5"},
      {{}, "1,5"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.version.empty() ? std::string("no version") : std::to_string(c.version[0]) + "." +
                                                                    std::to_string(c.version[1]));
    SpecialPagesModel model;
    model.StoreException(0, {1, 1});
    model.StoreException(1, {5, 5});
    // Makes sure that storing alone merges nothing, so a result of "1,5" is the work of the
    // import.
    ASSERT_EQ(model.StoredPages(), "1|5");
    model.ReimportAsWrittenBy(c.version);
    EXPECT_EQ(model.StoredPages(), c.expected);
  }
}

// With nothing selected the user interface's collection starts from its defaults, specified.
TEST(SpecialPagesDataSourceTest, TheTemporaryCollectionsStartFromTheirDefaultsWithoutASelection) {
  SpecialPagesModel model;
  SpecialPagesServices& services = model.Model().GetSpecialPagesServices();
  for (LONG collection : {kInsertSheetTemp, kPageOverridesTemp}) {
    SCOPED_TRACE(collection);
    // A paper is left behind on purpose. Without it, the last check would hold even if the call
    // kept the old contents.
    model.Current().SetOptionValue(Below(PathOf(collection), {kMedia}), Value(kTop));
    // Comes after the paper is stored, so that the collection is unspecified when the call starts
    // and its being specified afterwards is the call's result.
    model.Current().SetIsSpecified(PathOf(collection), false);
    SelectedSpecialPageItems none;
    if (collection == kInsertSheetTemp)
      services.InitializeTempInsertCollectionForAddOrEdit(none);
    else
      services.InitializeTempExceptionCollectionForAddOrEdit(none);
    EXPECT_TRUE(model.Current().IsSettingSpecified(PathOf(collection)));
    EXPECT_FALSE(model.Current().IsSettingSpecified(Below(PathOf(collection), {kMedia}))) << "the earlier paper is gone";
  }
}

}  // namespace

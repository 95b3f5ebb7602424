// The feature-services facade over a small model: the reference class it chooses per syntax,
// the typed getters' refusals, observer registration and mass changes, the holds on the current
// settings' announcements, and the translators over the default settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../../settings/tests/RecordingObserver.h"
#include "AttributeBytesListTranslator.h"
#include "DeferSettingsNotifications.h"
#include "DisableSettingsNotifications.h"
#include "ExceptionClasses.h"
#include "FacadeModel.h"
#include "tlmwin/unicode.h"

namespace {

using namespace facade_fixture;

constexpr LONG kWildcard = 1;

// The length is passed explicitly, so the view covers the whole text without looking for a
// terminator.
std::string Utf8(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

// Clones the path because the shared pointer takes over what it is given. The release leaves it as
// the one owner, and the caller's path is unaffected.
FeatureChangeObserverManager::SharedPath Shared(SettingIdWithContext const& path) {
  return FeatureChangeObserverManager::SharedPath(path.Clone().release());
}

class FacadeTest : public ::testing::Test, public FacadeModel {
 protected:
  // Stages a notification and delivers nothing. Observers hear of it when NotifyObservers runs or
  // an outermost mass change ends, so a test must do one of these before looking at m_log.
  void Post(FeatureIdWithContext const& path, FeatureChangeEnum change) {
    Changes().AddNotification(SettingsInstanceId(SETTINGS_CURRENT), Shared(path), FeatureChangeId(change));
  }

  // Must stay declared before m_observer, which is constructed with it and writes its deliveries
  // there.
  std::vector<Delivery> m_log;
  RecordingObserver m_observer{"observer", m_log};
};

TEST_F(FacadeTest, GetFeatureChoosesTheReferenceClassBySyntax) {
  struct Case {
    FeatureIdWithContext path;
    FeatureRefEnum kind;
  };
  // In a path a negative number picks a list item, counted from -1: -1 is item 0 and -2 is item 1.
  // That is why the same list feature appears with and without a number and expects different
  // classes.
  const Case cases[] = {
      {Path({kDuplex}), FEATURE_REF_BOOLEAN_FEATURE},
      {Path({kCopies}), FEATURE_REF_INTEGER_FEATURE},
      {Path({kWidth}), FEATURE_REF_DIMENSION_FEATURE},
      {Path({kName}), FEATURE_REF_STRING_FEATURE},
      {Path({kPages}), FEATURE_REF_RANGE_FEATURE},
      {Path({kMargins}), FEATURE_REF_RANGE_OF_DIMENSION_FEATURE},
      {Path({kResolution}), FEATURE_REF_RESOLUTION_FEATURE},
      {Path({kBlob}), FEATURE_REF_BYTES_FEATURE},
      {Path({kWhen}), FEATURE_REF_DATETIME_FEATURE},
      {Path({kMedia}), FEATURE_REF_OPTION_FEATURE},
      {Path({kWildcard}), FEATURE_REF_OPTION_FEATURE},
      // A list of values named without an item is the list; with one, the item.
      {Path({kPageRanges}), FEATURE_REF_LIST_OF_VALUES},
      {Path({kPageRanges, -2}), FEATURE_REF_RANGE_FEATURE},
      {Path({kCovers}), FEATURE_REF_LIST_OF_VALUES},
      {Path({kCovers, -1}), FEATURE_REF_LIST_OF_FEATURES},
      {Path({kFinishing}), FEATURE_REF_LIST_OF_FEATURES},
      // Syntaxes without a class of their own are read as options, and never refused.
      {Path({kPaper}), FEATURE_REF_OPTION_FEATURE},
      {Path({kOpen}), FEATURE_REF_OPTION_FEATURE},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The result is typed as the base class, so the reported kind is what reveals the class
    // chosen.
    std::unique_ptr<FeatureRef> reference = m_services.GetFeature(cases[i].path);
    EXPECT_EQ(reference->GetFeatureRefType(), cases[i].kind) << "case " << i;
  }
  EXPECT_EQ(m_services.GetFeatures().GetFeatureRefType(), FEATURE_REF_LIST_OF_FEATURES);
}

TEST_F(FacadeTest, TypedGettersRefuseAFeatureOfAnotherSyntax) {
  struct Row {
    std::string function;
    std::function<void()> call;
  };
  // The option row uses a feature that GetFeature does read as an option in the test above: the
  // general getter falls back, the typed one refuses. The two list rows differ as well. One names
  // an item of a list, which is a range and no list, and the other a feature that is no list at
  // all.
  const Row rows[] = {
      {"DataModelFeatureServices::GetIntegerFeature", [&] { m_services.GetIntegerFeature(Path({kName})); }},
      {"DataModelFeatureServices::GetBooleanFeature", [&] { m_services.GetBooleanFeature(Path({kCopies})); }},
      {"DataModelFeatureServices::GetOptionFeature", [&] { m_services.GetOptionFeature(Path({kPaper})); }},
      {"DataModelFeatureServices::GetListOfFeatures", [&] { m_services.GetListOfFeatures(Path({kMedia})); }},
      {"DataModelFeatureServices::GetListOfValues", [&] { m_services.GetListOfValues(Path({kPageRanges, -1})); }},
      {"DataModelFeatureServices::GetListOfValues", [&] { m_services.GetListOfValues(Path({kCopies})); }},
  };
  for (Row const& row : rows) {
    // Caught by hand and not with EXPECT_THROW, because the function name inside the exception is
    // checked too. A row that does not throw is recorded as a failure and the loop goes on with
    // the next one.
    try {
      row.call();
      ADD_FAILURE() << row.function << " did not throw";
    } catch (ExceptionFeatureIsOfADifferentType const& error) {
      EXPECT_EQ(Utf8(error.GetExceptionLocationFunctionName()), row.function);
    }
  }
  // The accepting side of the same rule: the page ranges are a list without an item number and a
  // range with one.
  EXPECT_EQ(m_services.GetListOfValues(Path({kPageRanges})).GetFeatureRefType(), FEATURE_REF_LIST_OF_VALUES);
  EXPECT_EQ(m_services.GetRangeFeature(Path({kPageRanges, -1})).GetFeatureRefType(), FEATURE_REF_RANGE_FEATURE);
  EXPECT_EQ(m_services.GetStringFeature(Path({kName})).GetFeatureRefType(), FEATURE_REF_STRING_FEATURE);
}

TEST_F(FacadeTest, ARegistrationWithoutAKindHearsEveryChangeButAParentSpecified) {
  FeatureIdWithContext const copies = Path({kCopies});
  m_services.RegisterObserver(m_observer, SettingsInstanceId(SETTINGS_CURRENT), copies, 26010);
  // Both changes are staged before one notification. The single delivery must then hold one
  // change, which shows that the parent change was filtered out and not merely delivered
  // separately.
  Post(copies, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);
  Post(copies, FEAT_CHANGE_VALUE_CHANGED);
  m_services.NotifyObservers();
  ASSERT_EQ(m_log.size(), 1u);
  ASSERT_EQ(m_log[0].changes.size(), 1u);
  EXPECT_EQ(m_log[0].changes[0].GetFeatureChangeId(), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
  // The kind-less form at the same priority withdraws it.
  m_services.UnregisterObserver(m_observer, SettingsInstanceId(SETTINGS_CURRENT), copies, 26010);
  Post(copies, FEAT_CHANGE_VALUE_CHANGED);
  m_services.NotifyObservers();
  // The log is not cleared after the first delivery, so a size of one still means that nothing new
  // arrived.
  EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(FacadeTest, NestedMassChangesDeliverOnceAtTheOuterEnd) {
  FeatureIdWithContext const copies = Path({kCopies});
  m_services.RegisterObserver(m_observer, SettingsInstanceId(SETTINGS_CURRENT), copies,
                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), 26010);
  // The two calls nest. The notification request inside and the first end both leave the change
  // held back; the second end brings the depth to zero and delivers by itself, with no further
  // request.
  m_services.BeginMassSet();
  m_services.BeginMassSet();
  Post(copies, FEAT_CHANGE_VALUE_CHANGED);
  m_services.NotifyObservers();
  m_services.EndMassSet();
  EXPECT_TRUE(m_log.empty());
  m_services.EndMassSet();
  EXPECT_EQ(m_log.size(), 1u);
  // Shows that the outer end left nothing staged that could be delivered a second time.
  m_services.NotifyObservers();
  EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(FacadeTest, HoldsAreMadeOnlyOnTheCurrentSettings) {
  EXPECT_EQ(m_services.GetDeferSettingsNotificationsAutoPtr(SETTINGS_DEFAULT), nullptr);
  EXPECT_EQ(m_services.GetDisableSettingsNotificationsAutoPtr(SETTINGS_CAPABILITIES), nullptr);
  {
    // Each hold adds one to the deferral count, and leaving the block destroys both and takes it
    // from 2 back to 0. For other instances the result is a null pointer, so callers must not
    // dereference it unchecked.
    auto outer = m_services.GetDeferSettingsNotificationsAutoPtr(SETTINGS_CURRENT);
    auto inner = m_services.GetDeferSettingsNotificationsAutoPtr(SETTINGS_CURRENT);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(Current().GetDeferralCount(), 2u);
  }
  EXPECT_EQ(Current().GetDeferralCount(), 0u);
  {
    // Silencing has a counter of its own, separate from the deferral count, and it is also
    // released at the end of the block.
    auto silence = m_services.GetDisableSettingsNotificationsAutoPtr(SETTINGS_CURRENT);
    ASSERT_NE(silence, nullptr);
    EXPECT_EQ(Current().GetDisableCount(), 1u);
  }
  EXPECT_EQ(Current().GetDisableCount(), 0u);
}

TEST_F(FacadeTest, DefaultTranslatorsWorkOnTheDefaultSettingsOfTheirKind) {
  // Compares addresses and not contents, since two different settings objects could hold equal
  // values. The translator is a temporary that lives to the end of the statement, long enough for
  // the comparison.
  EXPECT_EQ(&m_services.GetAttributeBytesListTranslatorForDefaults(FPE_ALL_FEATURES)->GetSettings(),
            &m_defaults.GetSettings(DEFAULT_SETTINGS_ACTIVE));
  EXPECT_EQ(&m_services.GetAttributeBytesListTranslatorForDefaultSettings(FPE_ALL_FEATURES, DEFAULT_SETTINGS_PRINTER)
                 ->GetSettings(),
            &m_defaults.GetSettings(DEFAULT_SETTINGS_PRINTER));
  EXPECT_EQ(&m_services.GetAttributeBytesListTranslator(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
                 ->GetSettings(),
            &Current());
}

TEST_F(FacadeTest, PathsWithoutAListOfValuesWithAContextFeatureAreTheirOwnDefaultsPath) {
  // The last path does pass through a list item and still maps to itself, so a list in the path is
  // not by itself a reason for a different defaults path.
  for (FeatureIdWithContext const& path : {Path({}), Path({kFinishing, kCopies}), Path({kCovers, -2, kCopies})}) {
    EXPECT_TRUE(m_services.GetAppropriateFeatureForDefaults(path)->IsEqual(path));
  }
}

}  // namespace

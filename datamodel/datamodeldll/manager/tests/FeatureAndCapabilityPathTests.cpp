// Feature and capability paths: feature and context accessors, copies with changed item ids,
// per-thread constants, capability paths built from feature paths and back.
#include <gtest/gtest.h>

#include <vector>

#include "../../../attributes/tests/ModelFixture.h"
#include "CapabilityIdWithContext.h"
#include "FeatureIdList.h"
#include "FeatureIdWithContext.h"

namespace {

using namespace model_fixture;

// Checks how feature and capability paths are built, taken apart and compared. Feat and Item turn
// plain numbers into the ids a path is made of: a feature, optionally followed by the index of one
// item in its list. The tests mostly build the expected path by hand with the same push operations
// and compare whole paths with ==, so a wrong order or a lost item index shows up as inequality.
// The capability tests go both ways: from a feature path to a capability path, then from a
// capability path back to its feature path.
FeatureId Feat(LONG feature) { return FeatureId(Feature(feature)); }
ListOfValuesItemId Item(std::uint32_t index) { return ListOfValuesItemId(index); }

// GoogleTest creates a new object of this class for each TEST_F, so m_model exists before the test
// body starts and is destroyed only after the paths local to that body are gone.
class FeaturePathTest : public ::testing::Test {
 protected:
  ModelFixture m_model;
  const LONG A = kCopies;
  const LONG B = kMedia;
  const LONG L = kPageRanges;
};

TEST_F(FeaturePathTest, FeatureAndContext) {
  // The first argument is the parent path and the second the leaf, so this path reads L, item 3,
  // A.
  FeatureIdWithContext path(FeatureIdWithContext(Feat(L), Item(3)), Feat(A));
  EXPECT_EQ(path.GetFeatureId().GetFeatureEnum(), A);
  // The vector starts with item 9 on purpose. One element with index 4 afterwards shows that
  // GetFeatureId replaces the contents instead of appending to them.
  std::vector<ListOfValuesItemId> items = {Item(9)};
  EXPECT_EQ(FeatureIdWithContext(Feat(L), Item(4)).GetFeatureId(items).GetFeatureEnum(), L);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].GetItemIndex(), 4u);
  // The context is the path without its leaf. The parent's item index stays in it, so L, item 3, A
  // gives L, item 3.
  EXPECT_TRUE(*path.GetContext() == FeatureIdWithContext(Feat(L), Item(3)));
  std::unique_ptr<FeatureIdWithContext> context = FeatureIdWithContext(Feat(A)).GetContext();
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(context->IsFeatJob());
  // The context of the job is the job again, not null. A loop that climbs with GetContext must
  // therefore stop at IsFeatJob.
  EXPECT_TRUE(FeatureIdWithContext().GetContext()->IsFeatJob());
  EXPECT_TRUE(FeatureIdWithContext(Feat(A)).GetImmediateParentContext()->IsFeatJob());
}

TEST_F(FeaturePathTest, ComponentsAndCopies) {
  FeatureIdWithContext path(Feat(L), Item(5));
  path.PushFeature(Feat(A), Item(2));
  std::vector<FeatureIdWithContext> components;
  // Each component keeps the item that follows its feature: L, 5, A, 2 splits into (L, 5) and (A,
  // 2), outermost first.
  path.GetComponents(components);
  ASSERT_EQ(components.size(), 2u);
  EXPECT_TRUE(components[0] == FeatureIdWithContext(Feat(L), Item(5)));
  EXPECT_TRUE(components[1] == FeatureIdWithContext(Feat(A), Item(2)));

  FeatureIdWithContext target(Feat(B));  // cleared by every copy
  // Both indexes become 0 but keep their places: L, 5, A, 2 turns into L, 0, A, 0.
  path.GetCopyWithZeroedListOfValueItemIds(target);
  FeatureIdWithContext zeroed(Feat(L), Item(0));
  zeroed.PushFeature(Feat(A), Item(0));
  EXPECT_TRUE(target == zeroed);

  path.GetCopyWithoutListOfValueItemIds(target);
  FeatureIdWithContext bare(Feat(L));
  bare.PushFeature(Feat(A));
  EXPECT_TRUE(target == bare);

  path.GetCopyWithWildcardedListOfValueItemIds(target);
  FeatureIdWithContext wild(Feat(L));
  // A default FeatureId is the wildcard and stands where an item index was, so the expected path
  // is L, *, A, *.
  wild.PushFeature(FeatureId()).PushFeature(Feat(A)).PushFeature(FeatureId());
  EXPECT_TRUE(target == wild);
  // The concrete path is on the left and the wildcards are in the argument; the method's name
  // allows them on that side only.
  EXPECT_TRUE(path.IsEqualWithWildcardsOnlyOnRight(target));

  path.GetCopy(target);
  EXPECT_TRUE(target == path);
  std::unique_ptr<SettingIdWithContext> clone = path.Clone();
  EXPECT_TRUE(*clone == path);
  // The path ends in item 2, yet its kind is that of a feature path.
  EXPECT_EQ(clone->GetPathKind(), AttributeId::AIE_FEATUREID);
}

TEST_F(FeaturePathTest, ConstantPathsArePerThreadObjects) {
  FeatureIdWithContext const& pages = FeatureIdWithContext::GetConstantFeatureIdWithContext(Feature(188));
  // Equal addresses show that a second request returns the same object rather than a new one.
  EXPECT_EQ(&pages, &FeatureIdWithContext::GetConstantFeatureIdWithContext(Feature(188)));
  EXPECT_TRUE(pages == FeatureIdWithContext(Feat(188), Item(0)));
  EXPECT_TRUE(FeatureIdWithContext::GetConstantFeatureIdWithContext(Feature(12)).IsFeatJob());
  CapabilityIdWithContext const& job =
      CapabilityIdWithContext::GetConstantCapabilityIdWithContext(Feature(2), DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
  EXPECT_TRUE(job.GetCapabilityId().IsEqual(CapabilityId(Feature(2), DataModelIds::CAPTYPE_SUPPORTED_FEATURES)));
  EXPECT_EQ(FeatureId::GetConstantFeatureId(Feature(12)).GetFeatureEnum(), kJob);
}

TEST_F(FeaturePathTest, CapabilityPathsZeroParentItems) {
  FeatureIdWithContext feature(Feat(L), Item(3));
  feature.PushFeature(Feat(A));
  // The leaf feature A is replaced by A's capability, and the parent's item 3 becomes 0. The
  // factory used below for the same parent keeps the 3.
  CapabilityIdWithContext zeroed(feature, DataModelIds::CAPTYPE_INT_RANGE);
  FeatureIdWithContext expected(Feat(L), Item(0));
  expected.PushSetting(CapabilityId(Feature(A), DataModelIds::CAPTYPE_INT_RANGE));
  EXPECT_TRUE(zeroed == expected);
  EXPECT_EQ(zeroed.GetCapabilityId().GetCapabilityTypeEnum(), DataModelIds::CAPTYPE_INT_RANGE);

  CapabilityId range(Feature(A), DataModelIds::CAPTYPE_INT_RANGE);
  std::unique_ptr<CapabilityIdWithContext> kept =
      CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(FeatureIdWithContext(Feat(L), Item(3)),
                                                                              range);
  FeatureIdWithContext keptExpected(Feat(L), Item(3));
  keptExpected.PushSetting(range);
  EXPECT_TRUE(*kept == keptExpected);

  // Appending to a capability path whose leaf is a list gives that list its item.
  CapabilityIdWithContext list(FeatureIdWithContext(Feat(B)), DataModelIds::CAPTYPE_SUPPORTED_VALUES);
  // The check on the nested path means something only if this leaf is a list, so the test stops
  // here if it is not.
  ASSERT_EQ(list.GetCapabilityId().GetUniqueSyntax(), AttributeValue::AVTE_LISTOFVALUES);
  CapabilityIdWithContext nested(list, range);
  EXPECT_TRUE(nested.Contains(AttributeId::AIE_LISTOFVALUESITEMID));
}

TEST_F(FeaturePathTest, CapabilityPathsDropImpliedParents) {
  FeatureIdWithContext path(Feat(kCopies));
  // Tray and media collection are both implied by the media type, so only copies remains in front
  // of the capability.
  path.PushFeature(Feat(kTray)).PushFeature(Feat(kMediaCol));
  CapabilityId capability(Feature(kMediaType), DataModelIds::CAPTYPE_SUPPORTED_VALUES);
  std::unique_ptr<CapabilityIdWithContext> shortened =
      CapabilityIdWithContext::CreateCapabilityIdWithContextWithoutImpliedParents(path, capability);
  FeatureIdWithContext expected(Feat(kCopies));
  expected.PushSetting(capability);
  EXPECT_TRUE(*shortened == expected);
}

TEST_F(FeaturePathTest, FeaturePathOfACapability) {
  // A media member stored in a tray context without its collection gets the collection back.
  CapabilityIdWithContext inTray(FeatureIdWithContext(Feat(kTray)),
                                 CapabilityId(Feature(kMediaType), DataModelIds::CAPTYPE_SUPPORTED_VALUES));
  FeatureIdWithContext expected(Feat(kTray));
  expected.PushFeature(Feat(kMediaCol)).PushFeature(Feat(kMediaType));
  EXPECT_TRUE(*inTray.GetFeatureIdWithContext().Get() == expected);

  // Here the collection is already the parent, and it must not be inserted a second time.
  FeatureIdWithContext inCollection(Feat(kMediaCol));
  CapabilityIdWithContext already(inCollection, CapabilityId(Feature(kMediaType), DataModelIds::CAPTYPE_SUPPORTED_VALUES));
  FeatureIdWithContext once(Feat(kMediaCol));
  once.PushFeature(Feat(kMediaType));
  EXPECT_TRUE(*already.GetFeatureIdWithContext().Get() == once);

  // A capability of the job adds no feature of its own, so the result is just the context, copies.
  CapabilityIdWithContext job(FeatureIdWithContext(Feat(kCopies)),
                              CapabilityId(Feature(kJob), DataModelIds::CAPTYPE_SUPPORTED_FEATURES));
  EXPECT_TRUE(*job.GetFeatureIdWithContext().Get() == FeatureIdWithContext(Feat(kCopies)));
}

TEST(FeatureIdListTest, DistinctFeaturesInOrder) {
  FeatureIdList list(static_cast<DataModelIds::tagFeatureEnum>(5));
  list.AddFeature(static_cast<DataModelIds::tagFeatureEnum>(6));
  // Feature 5 is already in the list, so this call changes nothing: the count stays 2, with 5 at
  // index 0 and 6 at index 1.
  list.AddFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(5)));
  EXPECT_EQ(list.GetNumberOfFeatures(), 2u);
  EXPECT_EQ(list.GetFeature(1).GetFeatureEnum(), 6);
  EXPECT_TRUE(list.IsFeatureInList(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(6))));
  // Same two features in the other order. The lists must differ, so order is part of equality.
  FeatureIdList reversed(static_cast<DataModelIds::tagFeatureEnum>(6));
  reversed.AddFeature(static_cast<DataModelIds::tagFeatureEnum>(5));
  EXPECT_FALSE(list == reversed);
  FeatureIdList copy(list);
  EXPECT_TRUE(copy == list);
}

}  // namespace

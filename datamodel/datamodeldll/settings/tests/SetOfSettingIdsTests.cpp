// Sets of setting ids and feature-list caches: shared members, the sync of a source set, the
// parent-list fix-up, cache lookups, stores, the computed set of a list value and eviction.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../../attributes/tests/ModelFixture.h"
#include "FeatureIdWithContext.h"
#include "FeatureListCache.h"
#include "FeatureListSettingsLookup.h"
#include "ListOfValues.h"
#include "OptionValue.h"
#include "PathSetNodeAllocator.h"
#include "SetOfSettingIds.h"
#include "ValueId.h"

namespace {

using namespace model_fixture;
using SharedPath = SetOfSettingIds::SharedPath;

// Checks sets of shared setting paths and the feature-list caches keyed by such paths. Helpers
// build paths, lists and feature sets from plain numbers, and Enums turns a result back into
// numbers for comparison. Many checks depend on object identity as well as equality: who else
// holds a path or a set decides whether it is removed, shared or copied. The cache tests use a
// stand-alone lookup that counts its calls, so they can tell a computed result from a looked-up
// one.
FeatureIdWithContext PathOf(std::vector<LONG> const& elements) {
  // Numbers below 1000 are features, the others items (number - 1000).
  FeatureIdWithContext path;
  for (LONG element : elements) {
    if (element >= 1000) {
      path.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(element - 1000)));
    } else {
      path.PushSetting(FeatureId(Feature(element)));
    }
  }
  return path;
}

// Each call clones a new path object, so two calls with the same numbers give equal paths at
// different addresses. The tests about sharing depend on that difference.
SharedPath Shared(std::vector<LONG> const& elements) { return SharedPath(PathOf(elements).Clone().release()); }

// As a member, the model fixture is ready before a test body starts and outlives the sets, paths
// and caches local to that body.
class SetOfSettingIdsTest : public ::testing::Test {
  ModelFixture m_fixture;
};

TEST_F(SetOfSettingIdsTest, EqualPathsAreOneMember) {
  SetOfSettingIds set;
  set.InsertSetting(Shared({kMedia}));
  set.InsertSetting(Shared({kMedia}));
  // This overload takes a path instead of a shared pointer, and it too finds the equal member and
  // adds nothing.
  set.InsertSetting(PathOf({kMedia}));
  EXPECT_EQ(set.GetSize(), 1u);
  EXPECT_TRUE(set.Contains(PathOf({kMedia})));
  EXPECT_FALSE(set.Contains(PathOf({kCopies})));
  EXPECT_TRUE(set.RemoveSetting(PathOf({kMedia})));
  // The result tells whether a member was removed, so the second call for the same path answers
  // false.
  EXPECT_FALSE(set.RemoveSetting(PathOf({kMedia})));
  EXPECT_TRUE(set.IsEmpty());
}

TEST_F(SetOfSettingIdsTest, SyncSourceSharesThisSetsObjects) {
  SetOfSettingIds target;
  SharedPath mine = Shared({kMedia});
  target.InsertSetting(mine);
  SetOfSettingIds source;
  source.InsertSetting(Shared({kMedia}));
  source.InsertSetting(Shared({kCopies}));
  // Paths missing from the target are added, here copies, so it grows from 1 to 2. Where both sets
  // have an equal path, the source is switched to the target's object, so later both refer to one
  // media path.
  target.InsertSettingsAndSyncSource(source);
  std::vector<SharedPath> members;
  source.PopulateVector(members);
  ASSERT_EQ(members.size(), 2u);
  for (SharedPath const& member : members) {
    if (member.Get()->IsEqual(PathOf({kMedia}))) {
      EXPECT_EQ(member.Get(), mine.Get());
    }
  }
  EXPECT_EQ(target.GetSize(), 2u);
}

TEST_F(SetOfSettingIdsTest, CopiesAreDeepAndUnsharedMembersGo) {
  // This second reference is what later saves the media path from the removal of unshared ids.
  SharedPath held = Shared({kMedia});
  SetOfSettingIds set;
  set.InsertSetting(held);
  set.InsertSetting(PathOf({kCopies}));  // a clone only the set holds
  SetOfSettingIds copy = set;
  std::vector<SharedPath> members;
  copy.PopulateVector(members);
  for (SharedPath const& member : members) EXPECT_NE(member.Get(), held.Get());
  members.clear();
  // Members that nothing but the set holds are dropped: the clone of copies goes, media stays. The
  // copy made above does not count as a holder, because it has objects of its own.
  set.RemoveUnsharedIds();
  EXPECT_EQ(set.GetSize(), 1u);
  EXPECT_TRUE(set.Contains(PathOf({kMedia})));
}

TEST_F(SetOfSettingIdsTest, RemoveEachThatStartsWithIncludesThePrefix) {
  SetOfSettingIds set;
  set.InsertSetting(PathOf({kCovers}));
  set.InsertSetting(PathOf({kCovers, 1000, kMedia}));
  set.InsertSetting(PathOf({kMedia}));
  // The prefix path counts as starting with itself, so both covers paths go and one of three
  // members is left.
  set.RemoveEachThatStartsWith(PathOf({kCovers}));
  EXPECT_EQ(set.GetSize(), 1u);
  EXPECT_TRUE(set.Contains(PathOf({kMedia})));
}

/// Moves every path of the media feature and answers true for it.
class TakeMedia : public SettingIdWithContextOperator {
 public:
  // The operator just gives an answer and leaves the path alone. The caller acts on it: ForEach
  // moves a path for which it is true, ForEachConditionallyRemove drops it.
  bool operator()(SharedPath& path) const override { return path.Get()->GetSetting().GetFeatureEnum() == kMedia; }
};

TEST_F(SetOfSettingIdsTest, ForEachMovesIntoAnotherSetOnly) {
  SetOfSettingIds set;
  set.InsertSetting(PathOf({kMedia}));
  set.InsertSetting(PathOf({kCopies}));
  set.ForEach(TakeMedia(), set);  // the destination is the set itself: nothing
  EXPECT_EQ(set.GetSize(), 2u);
  SetOfSettingIds moved;
  set.ForEach(TakeMedia(), moved);
  EXPECT_EQ(set.GetSize(), 1u);
  EXPECT_TRUE(moved.Contains(PathOf({kMedia})));
  // The path went to the other set, so it is put back to give the removing variant something to
  // find.
  set.InsertSetting(PathOf({kMedia}));
  set.ForEachConditionallyRemove(TakeMedia());
  EXPECT_FALSE(set.Contains(PathOf({kMedia})));
}

// The nodes a set lets go are kept by the thread for its next sets, up to a bound; the members
// of sets that swapped tables stay intact.
TEST_F(SetOfSettingIdsTest, FreedNodesAreKeptForTheNextSetsUpToABound) {
  auto fill = [](SetOfSettingIds& set, std::uint32_t count) {
    // Each item number makes a different path, so count insertions into an empty set give exactly
    // count members, and none are lost as duplicates.
    for (std::uint32_t item = 0; item < count; ++item) set.InsertSetting(PathOf({kCovers, 1000 + static_cast<LONG>(item)}));
  };
  {
    SetOfSettingIds first;
    SetOfSettingIds second;
    fill(first, 50);
    // The members change owner without being inserted again, so nodes filled through first are let
    // go by second.
    second.Swap(first);
    EXPECT_TRUE(first.IsEmpty());
    ASSERT_EQ(second.GetSize(), 50u);
    EXPECT_TRUE(second.Contains(PathOf({kCovers, 1049})));
  }
  // The set took what earlier sets had left before it made nodes of its own.
  std::size_t const kept = PathSetNodes::KeptCount();
  // At least, not exactly, 50: earlier sets on this thread may have left more nodes behind.
  EXPECT_GE(kept, 50u);
  {
    SetOfSettingIds again;
    fill(again, 50);
    // Each new member takes one kept node, so 50 insertions lower the count by exactly 50.
    EXPECT_EQ(PathSetNodes::KeptCount(), kept - 50);
    SetOfSettingIds const copy(again);
    EXPECT_EQ(copy.GetSize(), 50u);
  }
  {
    SetOfSettingIds large;
    // Ten members more than the bound ensure that some nodes cannot be kept when the set ends, so
    // the count below has to stop at the bound.
    fill(large, static_cast<std::uint32_t>(PathSetNodes::kKeptPerSize) + 10);
  }
  EXPECT_EQ(PathSetNodes::KeptCount(), PathSetNodes::kKeptPerSize);
}

TEST_F(SetOfSettingIdsTest, ParentListsGetItemIdsAndCollapse) {
  SetOfSettingIds set;
  // The test keeps its own reference so that it can see the change to the member from outside the
  // set.
  SharedPath shared = Shared({kCovers, kMedia});
  set.InsertSetting(shared);
  set.InsertSetting(PathOf({kCovers, 1000, kMedia}));
  // The path without an item below covers gets item 0, which makes it equal to the second member,
  // so two members become one. False reports that something had to change; the repeated call finds
  // nothing to do and answers true.
  EXPECT_FALSE(set.EnsureParentListOfValuesHaveItemIds());
  EXPECT_EQ(set.GetSize(), 1u);
  EXPECT_TRUE(shared.Get()->IsEqual(PathOf({kCovers, 1000, kMedia})));  // changed in place
  EXPECT_TRUE(set.EnsureParentListOfValuesHaveItemIds());
}

/// A settings tree of one list value.
class OneListLookup : public FeatureListSettingsLookup {
 public:
  // Ignores the path and gives the same list for any setting. The list stays owned by this object,
  // so the returned pointer is valid only until m_list is replaced or the object ends.
  AttributeValue const* FindListValue(SettingIdWithContext const&) const override {
    ++m_lookups;
    return m_list.get();
  }
  std::unique_ptr<ListOfValues> m_list = std::make_unique<ListOfValues>();
  // Mutable because the counting happens in a const method.
  mutable int m_lookups = 0;
};

std::unique_ptr<ListOfValues> FeatureList(std::vector<LONG> const& features) {
  auto list = std::make_unique<ListOfValues>();
  for (LONG feature : features) list->AddAttributeValue(std::make_unique<OptionValue>(FeatureId(Feature(feature))));
  return list;
}

// Reads the ids in the set's own order, so expected vectors must follow that order and not the
// order of insertion.
std::vector<LONG> Enums(SharedFeatureIdSet const& set) {
  std::vector<LONG> enums;
  for (auto const& element : set.GetSetRef()) enums.push_back(element.Get()->GetFeatureEnum());
  return enums;
}

SharedFeatureIdSet::FeatureIdSet Features(std::vector<LONG> const& features) {
  SharedFeatureIdSet::FeatureIdSet set;
  for (LONG feature : features) set.insert(SharedFeatureIdSet::SharedFeatureId(new FeatureId(Feature(feature))));
  return set;
}

using FeatureListCacheTest = SetOfSettingIdsTest;

TEST_F(FeatureListCacheTest, ComputesFromAGivenListValueTakingOnlyFeatures) {
  OneListLookup settings;
  std::unique_ptr<ListOfValues> list = FeatureList({kMediaType, kCopies});
  list->AddAttributeValue(std::make_unique<OptionValue>(ValueId(Value(kA4))));  // not a feature: left out
  EXPECT_EQ(Enums(FeatureListCache::ComputeFeatureIdSet(settings, PathOf({kMedia}), list.get())),
            (std::vector<LONG>{kCopies, kMediaType}));
  // The list was passed in, so the settings tree must not have been asked.
  EXPECT_EQ(settings.m_lookups, 0);
  // Without a value only a list setting is looked up.
  EXPECT_TRUE(FeatureListCache::ComputeFeatureIdSet(settings, PathOf({kMedia}), nullptr).IsEmpty());
  EXPECT_EQ(settings.m_lookups, 0);
}

TEST_F(FeatureListCacheTest, FindStoresNothingGetFeatureIdSetStoresTheComputedSet) {
  OneListLookup settings;
  settings.m_list = FeatureList({kMedia});
  FeatureListCache cache(CXString(u"Feature List Caches"));
  // A miss answers with an empty set and leaves no entry behind, which the count of 0 confirms.
  EXPECT_TRUE(cache.Find(PathOf({kPageRanges})).IsEmpty());
  EXPECT_EQ(cache.GetNumberOfEntries(), 0u);
  SharedFeatureIdSet set = cache.GetFeatureIdSet(settings, PathOf({kPageRanges}), settings.m_list.get());
  EXPECT_EQ(Enums(set), (std::vector<LONG>{kMedia}));
  EXPECT_TRUE(cache.Contains(PathOf({kPageRanges})));
  // The entry shares its set with the caller.
  set.GetSetRef().insert(SharedFeatureIdSet::SharedFeatureId(new FeatureId(Feature(kCopies))));
  // The id inserted through the returned set shows up in the cache. A caller that wants to change
  // its result privately therefore needs a copy.
  EXPECT_EQ(Enums(cache.Find(PathOf({kPageRanges}))), (std::vector<LONG>{kCopies, kMedia}));
}

TEST_F(FeatureListCacheTest, AddReplaceAndRemoveFeatureIds) {
  FeatureListCache cache(CXString(u"Original Feature List Cache"));
  EXPECT_EQ(Enums(cache.AddFeatureIds(PathOf({kPageRanges}), Features({kMedia, kCopies}))),
            (std::vector<LONG>{kCopies, kMedia}));
  // Adding merges with the stored ids, so the two earlier ones remain; replacing, below, discards
  // them.
  EXPECT_EQ(Enums(cache.AddFeatureIds(PathOf({kPageRanges}), Features({kMediaType}))),
            (std::vector<LONG>{kCopies, kMedia, kMediaType}));
  EXPECT_EQ(Enums(cache.ReplaceFeatureIds(PathOf({kPageRanges}), Features({kTray}))), (std::vector<LONG>{kTray}));
  EXPECT_TRUE(cache.RemoveFeatureId(PathOf({kPageRanges}), FeatureId(Feature(kTray))).IsEmpty());
  EXPECT_TRUE(cache.RemoveFeatureId(PathOf({kCovers}), FeatureId(Feature(kTray))).IsEmpty());
  // Removing the last id leaves an empty entry for page ranges, and removing from covers, which
  // had no entry, has stored an empty one. That makes two; an empty result thus does not prove
  // that a path is absent, while Invalidate drops the entry itself.
  EXPECT_EQ(cache.GetNumberOfEntries(), 2u);
  cache.Invalidate(PathOf({kCovers}));
  EXPECT_EQ(cache.GetNumberOfEntries(), 1u);
}

TEST_F(FeatureListCacheTest, CopiesHaveSetsOfTheirOwn) {
  FeatureListCache cache(CXString(u"New Features Cache"));
  cache.AddFeatureIds(PathOf({kPageRanges}), Features({kMedia}));
  FeatureListCache copy = cache;
  copy.AddFeatureIds(PathOf({kPageRanges}), Features({kCopies}));
  // Had the copy shared its sets with the original, as an entry does with its caller, copies would
  // appear here too.
  EXPECT_EQ(Enums(cache.Find(PathOf({kPageRanges}))), (std::vector<LONG>{kMedia}));
}

TEST_F(FeatureListCacheTest, BoundedCacheEvictsTheWorstScored) {
  const std::vector<LONG> keys = {kMedia, kCopies, kMediaType, kTray};
  {
    FeatureListCache cache(CXString(u"bounded"));
    // The first bound is the number of entries allowed, the second how many go when a store
    // exceeds it: the fourth store makes 4, one is evicted, and 3 remain.
    cache.SetBounds(3, 1);
    cache.Store(Shared({keys[0]}), SharedFeatureIdSet());
    cache.Store(Shared({keys[1]}), SharedFeatureIdSet());
    cache.Store(Shared({keys[2]}), SharedFeatureIdSet());
    // Used entries score higher: the one never used since it was stored is the oldest idle one.
    cache.Contains(PathOf({keys[0]}));
    // Contains counts as a use. These two calls raise keys 0 and 2, which leaves key 1 as the
    // entry to evict.
    cache.Contains(PathOf({keys[2]}));
    cache.Store(Shared({keys[3]}), SharedFeatureIdSet());
    EXPECT_EQ(cache.GetNumberOfEntries(), 3u);
    EXPECT_FALSE(cache.Contains(PathOf({keys[1]})));
    EXPECT_TRUE(cache.Contains(PathOf({keys[3]})));
  }
  {
    FeatureListCache cache(CXString(u"all but the new one"));
    cache.SetBounds(2, 2);
    // The third store exceeds the bound of 2 and evicts two entries, 3 - 2 = 1. The entry just
    // stored is spared, although it has not been used yet.
    for (LONG key : {keys[0], keys[1], keys[2]}) cache.Store(Shared({key}), SharedFeatureIdSet());
    EXPECT_EQ(cache.GetNumberOfEntries(), 1u);
    EXPECT_TRUE(cache.Contains(PathOf({keys[2]})));
  }
  {
    FeatureListCache cache(CXString(u"nothing"));
    // With both bounds at zero even a new entry is not kept, so the add below leaves the cache
    // empty.
    cache.SetBounds(0, 0);
    cache.AddFeatureIds(PathOf({kPageRanges}), Features({kMedia}));
    EXPECT_EQ(cache.GetNumberOfEntries(), 0u);
    EXPECT_FALSE(cache.Contains(PathOf({kPageRanges})));
  }
}

}  // namespace

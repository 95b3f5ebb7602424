// Setting paths: building, derived paths, queries, checksums, equality and order, wildcard
// matching, parent list items and the copy-on-write index change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../attributes/tests/ModelFixture.h"
#include "CapabilityIdWithContext.h"
#include "ExceptionClasses.h"
#include "FeatureIdWithContext.h"
#include "SettingIdWithContextIndexChanger.h"

namespace {

using namespace model_fixture;

FeatureId Feat(LONG feature) { return FeatureId(Feature(feature)); }
ListOfValuesItemId Item(std::uint32_t index) { return ListOfValuesItemId(index); }
// A default-constructed FeatureId is the wildcard: a path that holds one answers true to
// ContainsWildcards.
FeatureId Any() { return FeatureId(); }

/// A feature path from a list of elements: features and items.
struct Element {
  // Neither constructor is explicit, so a braced list such as {Feat(L), Item(3)} converts element
  // by element. The member that isn't given stays default-constructed, and isItem tells which of
  // the two to read.
  Element(FeatureId const& f) : feature(f), isItem(false) {}
  Element(ListOfValuesItemId const& i) : item(i), isItem(true) {}
  FeatureId feature;
  ListOfValuesItemId item;
  bool isItem;
};

// Elements go in from front to back. The pushes take an item after any feature, list or not, so
// {Feat(A), Item(3)} is a legal path here. Feat(kJob) would leave no element behind, because the
// plain push drops the root.
FeatureIdWithContext Path(std::initializer_list<Element> elements) {
  FeatureIdWithContext path;
  for (Element const& e : elements) {
    // An Element made from an item still has a default feature, which is the wildcard. Reading
    // that member without this test would push a wildcard where the item belongs.
    if (e.isItem) {
      path.PushListOfValuesItemId(e.item);
    } else {
      path.PushSetting(e.feature);
    }
  }
  return path;
}

std::vector<std::uint32_t> Values(SettingIdWithContext const& path) { return path.GetSettingIdWithContextVectorChecksum(); }

// GoogleTest builds a new fixture object for each test, so m_model is set up anew every time. L is
// the feature that the tests on missing parent items rely on: as a parent it needs an item id,
// while the other three stand in for ordinary settings.
class SettingPathTest : public ::testing::Test {
 protected:
  ModelFixture m_model;
  const LONG L = kPageRanges;  // a list of values
  const LONG A = kCopies;
  const LONG B = kMedia;
  const LONG C = kMediaAlt;
};

// A path without elements stands for the root feature: it has checksum 0 and answers kJob as its
// leaf. Its parent is null, in contrast to a path of one setting, whose parent is an empty path.
TEST_F(SettingPathTest, EmptyPathNamesTheJob) {
  FeatureIdWithContext empty;
  EXPECT_EQ(empty.GetSettingIdWithContextChecksum(), 0u);
  EXPECT_FALSE(empty.ContainsWildcards());
  EXPECT_TRUE(empty.IsFeatJob());
  EXPECT_EQ(empty.GetSetting().GetFeatureEnum(), kJob);
  EXPECT_TRUE(empty.GetLeafAttributeId().IsEqual(Feat(kJob)));
  EXPECT_EQ(empty.GetSettingParent(), nullptr);
  EXPECT_EQ(empty.GetCopyWithoutFirstParentSettingId(), nullptr);
  EXPECT_EQ(empty.GetFeatureId().GetFeatureEnum(), kJob);
  EXPECT_TRUE(empty.Contains(Feat(kJob)));

  // The root feature never enters a path by the plain push or the constructors; its
  // capabilities do by the push.
  EXPECT_TRUE(FeatureIdWithContext(Feat(kJob)).IsFeatJob());
  EXPECT_TRUE(FeatureIdWithContext(Feat(kJob)) == FeatureIdWithContext());
  FeatureIdWithContext pushed;
  pushed.PushSetting(Feat(kJob));
  EXPECT_TRUE(pushed.IsFeatJob());
  pushed.PushSetting(CapabilityId(Feature(kJob), DataModelIds::CAPTYPE_SUPPORTED_FEATURES));
  EXPECT_FALSE(pushed.IsFeatJob());
}

// These numbers are pinned: a change to how elements are numbered, combined or reduced shows up
// here even if equal paths still get equal checksums.
TEST_F(SettingPathTest, ChecksumsOfKnownPaths) {
  struct Case {
    char const* what;
    std::vector<std::uint32_t> values;
    std::uint32_t checksum;
    SettingIdWithContext* path;
  };
  FeatureIdWithContext one(Feat(5));
  FeatureIdWithContext withItem(Feat(5), Item(3));
  // Replaces the leaf, so this path has one element, the capability, and not the feature 5
  // followed by it.
  FeatureIdWithContext capability(Feat(5));
  capability.SetSettingId(CapabilityId(Feature(5), DataModelIds::CAPTYPE_SUPPORTED_VALUES));
  // A sum that passes 2^31 takes the reduction's negative branch.
  FeatureIdWithContext wide = capability;
  // In 32 bits 1573191685 * 32 + 5 wraps to 3097493669, which read as signed is -1197473627. Times
  // 16807 and reduced by 2147483647 this leaves -1869992952; adding the modulus gives the
  // 277490695 expected below.
  wide.PushSetting(Feat(5));
  FeatureIdWithContext extreme(Feat(941));
  // Items count 4096 per index, so this one becomes 0xFFFFF000 and fills the upper 20 bits of its
  // number.
  extreme.PushListOfValuesItemId(Item(0xFFFFF));
  extreme.PushSetting(CapabilityId(Feature(941), DataModelIds::CAPTYPE_UNSPECIFIED_STATE));
  extreme.PushSetting(Feat(941));
  // The sums can be worked by hand. Starting from 0, each element turns the sum into sum * 32 +
  // value, in 32 bits; the end value is multiplied by 16807 modulo 2147483647. One feature: 5 *
  // 16807 = 84035. Feature and item: item 3 counts as 3 * 4096 = 12288, and (5 * 32 + 12288) *
  // 16807 = 209213536. A capability puts its type above the 16 bits of its feature: 24005 * 65536
  // + 5 = 1573191685.
  const Case cases[] = {
      {"one feature", {5}, 84035, &one},
      {"feature and item", {5, 12288}, 209213536, &withItem},
      {"capability", {24005u * 65536 + 5}, 813987931, &capability},
      {"negative branch", {24005u * 65536 + 5, 5}, 277490695, &wide},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The element numbers are compared before the checksum, so a failure tells whether the
    // elements or the reduction went wrong.
    EXPECT_EQ(Values(*c.path), c.values);
    EXPECT_EQ(c.path->GetSettingIdWithContextChecksum(), c.checksum);
  }
  EXPECT_EQ(extreme.GetSettingIdWithContextChecksum(), 371788531u);
  // An empty vector of items leaves a valid checksum as it is.
  const std::uint32_t before = withItem.GetSettingIdWithContextChecksum();
  withItem.PushListOfValuesItemId(std::vector<ListOfValuesItemId>());
  EXPECT_EQ(withItem.GetSettingIdWithContextChecksum(), before);
}

// An item id belongs to the setting in front of it. That is why the parent of {L, item 3} is the
// empty path and not {L}.
TEST_F(SettingPathTest, LeafSettingsAndTheirItems) {
  FeatureIdWithContext list = Path({Feat(L), Item(3)});
  std::unique_ptr<SettingIdWithContext> parent = list.GetSettingParent();
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->IsFeatJob());
  std::vector<ListOfValuesItemId> items;
  EXPECT_EQ(list.GetSetting(items).GetFeatureEnum(), L);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].GetItemIndex(), 3u);
  // items still holds the id from the call before. The size stays 1 afterwards, so the call
  // replaces what the vector held and doesn't append to it.
  std::unique_ptr<SettingIdWithContext> bare = list.GetWithoutLeafListOfValuesItemIds(items);
  EXPECT_TRUE(*bare == Path({Feat(L)}));
  EXPECT_EQ(items.size(), 1u);

  FeatureIdWithContext replaced = Path({Feat(A), Item(3), Feat(B), Item(5)});
  // The leaf B goes together with its item 5; item 3 stays, since it belongs to the parent A.
  replaced.SetSettingId(Feat(C));
  EXPECT_TRUE(replaced == Path({Feat(A), Item(3), Feat(C)}));

  // Cutting off L takes its item along, which leaves nothing of {L, item 2}. The answer is then
  // null, not an empty path.
  EXPECT_EQ(Path({Feat(L), Item(2)}).GetCopyWithoutFirstParentSettingId(), nullptr);
  std::unique_ptr<SettingIdWithContext> rest = Path({Feat(L), Item(2), Feat(A)}).GetCopyWithoutFirstParentSettingId();
  ASSERT_NE(rest, nullptr);
  EXPECT_TRUE(*rest == Path({Feat(A)}));

  FeatureIdWithContext noItems = Path({Feat(A), Feat(B)});
  // Without an item there is nothing to change: the call answers false and leaves the path as it
  // was.
  EXPECT_FALSE(noItems.ChangeLastListOfValuesItemId(Item(4)));
  EXPECT_TRUE(noItems == Path({Feat(A), Feat(B)}));
  FeatureIdWithContext twoItems = Path({Feat(L), Item(1), Feat(A), Item(2)});
  EXPECT_TRUE(twoItems.ChangeLastListOfValuesItemId(Item(9)));
  EXPECT_TRUE(twoItems == Path({Feat(L), Item(1), Feat(A), Item(9)}));
  // A copy keeps its own item when the original's changes, whether or not it shares the element,
  // and the checksum follows the change.
  FeatureIdWithContext copy = twoItems;
  EXPECT_TRUE(twoItems.ChangeLastListOfValuesItemId(Item(7)));
  EXPECT_TRUE(copy == Path({Feat(L), Item(1), Feat(A), Item(9)}));
  EXPECT_TRUE(twoItems == Path({Feat(L), Item(1), Feat(A), Item(7)}));
  // Asked for before the change, so that a checksum remembered from this call would be caught if
  // it outlived the new item.
  const std::uint32_t before = twoItems.GetSettingIdWithContextChecksum();
  EXPECT_TRUE(twoItems.ChangeLastListOfValuesItemId(Item(8)));
  EXPECT_NE(twoItems.GetSettingIdWithContextChecksum(), before);
  EXPECT_TRUE(twoItems == Path({Feat(L), Item(1), Feat(A), Item(8)}));
  EXPECT_TRUE(copy == Path({Feat(L), Item(1), Feat(A), Item(9)}));
  // An item at index 0 doesn't count here: {L, 1, A, 8} answers true, {L, 0} false.
  EXPECT_TRUE(twoItems.ContainsNonZeroListOfValuesItemId());
  EXPECT_FALSE(Path({Feat(L), Item(0)}).ContainsNonZeroListOfValuesItemId());
}

TEST_F(SettingPathTest, EqualityOrderAndPrefixes) {
  struct Case {
    char const* what;
    FeatureIdWithContext a;
    FeatureIdWithContext b;
    bool equal;
    bool equalIgnoringItems;
    bool aLess;
    bool aConceptuallyLess;
  };
  // In the case of an item against a feature, item 0 has the number 0 and B a larger one, so
  // LessThan puts the item first while the conceptual order puts the feature first. The next case
  // is the same pair the other way round. The last one shows that a missing item is ignored just
  // as a different index is.
  const Case cases[] = {
      {"items differ", Path({Feat(A), Item(0), Feat(B)}), Path({Feat(A), Item(1), Feat(B)}), false, true, true, true},
      {"prefix is less", Path({Feat(A)}), Path({Feat(A), Feat(B)}), false, false, true, true},
      // The checksum order compares numbers; the conceptual order puts features before items.
      {"item against feature", Path({Feat(A), Item(0)}), Path({Feat(A), Feat(B)}), false, false, true, false},
      {"feature against item", Path({Feat(A), Feat(B)}), Path({Feat(A), Item(0)}), false, false, false, true},
      {"same", Path({Feat(L), Item(2)}), Path({Feat(L), Item(2)}), true, true, false, false},
      {"extra item", Path({Feat(L)}), Path({Feat(L), Item(2)}), false, true, true, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a.IsEqual(c.b), c.equal);
    EXPECT_EQ(c.a.IsEqualIgnoringListOfValuesItemIds(c.b), c.equalIgnoringItems);
    EXPECT_EQ(c.a.LessThan(c.b), c.aLess);
    EXPECT_EQ(c.a.ConceptuallyLessThan(c.b), c.aConceptuallyLess);
    // A path must not be less than itself; ordered containers and std::sort depend on that.
    EXPECT_FALSE(c.a.LessThan(c.a));
  }
  // A feature path and a capability path are never equal ignoring items.
  CapabilityIdWithContext capability(Path({Feat(A)}), DataModelIds::CAPTYPE_INT_RANGE);
  // Built as a feature path, yet with the same single element as the capability path above.
  // IsEqual looks at the elements and finds them equal, while the comparison that ignores items
  // also tells the two kinds of path apart.
  FeatureIdWithContext sameElements;
  sameElements.PushSetting(CapabilityId(Feature(A), DataModelIds::CAPTYPE_INT_RANGE));
  EXPECT_TRUE(capability.IsEqual(sameElements));
  EXPECT_FALSE(capability.IsEqualIgnoringListOfValuesItemIds(sameElements));

  EXPECT_TRUE(Path({Feat(A), Feat(B)}).StartsWithIgnoringListOfValuesItemIds(Path({Feat(A)})));
  // The index is ignored, so item 0 in the prefix accepts item 4. The item itself still counts:
  // below, {A} has already ended where the prefix {A, item 0} asks for one.
  EXPECT_TRUE(Path({Feat(A), Item(4), Feat(B)}).StartsWithIgnoringListOfValuesItemIds(Path({Feat(A), Item(0)})));
  EXPECT_FALSE(Path({Feat(A)}).StartsWithIgnoringListOfValuesItemIds(Path({Feat(A), Item(0)})));
  EXPECT_FALSE(Path({Feat(A), Feat(B)}).StartsWithIgnoringListOfValuesItemIds(Path({Feat(B)})));
  EXPECT_TRUE(FeatureIdWithContext().StartsWithIgnoringListOfValuesItemIds(FeatureIdWithContext()));

  bool matched = false;
  FeatureIdWithContext full = Path({Feat(L), Item(2), Feat(A)});
  // The result points at what follows the prefix, here item 2. It is also null when the prefix is
  // the whole path, so a caller has to read matched to tell that from a mismatch.
  auto const* after = full.StartsWith(Path({Feat(L)}), matched);
  EXPECT_TRUE(matched);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(after->Get()->IsEqual(Item(2)));
  EXPECT_EQ(full.StartsWith(full, matched), nullptr);
  EXPECT_TRUE(matched);
  // A occurs in the path, but not at its front.
  EXPECT_FALSE(full.StartsWith(Path({Feat(A)})));
}

TEST_F(SettingPathTest, WildcardMatching) {
  struct Case {
    char const* what;
    FeatureIdWithContext a;
    FeatureIdWithContext b;
    bool withWildcards;
    bool onlyOnRight;  // a.IsEqualWithWildcardsOnlyOnRight(b)
    bool featureOnlyOnRight;
  };
  // A wildcard feature takes up any run of elements, none included. In {A, B, C} against {Any, C}
  // it covers A and B, and C meets C; in {A, B} against {Any, C} no split leaves a C at the end.
  // It can also stand for the item 1 between L and A. The one-sided comparisons accept wildcards
  // of the right path alone, so the first and third cases fail there although the two-sided one
  // succeeds.
  const Case cases[] = {
      {"any feature stands for a run", Path({Any()}), Path({Feat(A), Item(0), Feat(B)}), true, false, false},
      {"run on the right", Path({Feat(A), Item(0), Feat(B)}), Path({Any()}), true, true, true},
      {"trailing wildcard matches nothing", Path({Feat(A), Any()}), Path({Feat(A)}), true, false, false},
      {"different features", Path({Feat(A)}), Path({Feat(B)}), false, false, false},
      {"wildcard then leaf", Path({Feat(A), Feat(B), Feat(C)}), Path({Any(), Feat(C)}), true, true, true},
      {"wildcard then missing leaf", Path({Feat(A), Feat(B)}), Path({Any(), Feat(C)}), false, false, false},
      {"wildcarded items", Path({Feat(L), Item(1), Feat(A)}), Path({Feat(L), Any(), Feat(A)}), true, true, true},
      {"no wildcards", Path({Feat(A), Feat(B)}), Path({Feat(A), Feat(B)}), true, true, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a.IsEqualWithWildcards(c.b), c.withWildcards);
    // The two-sided comparison must give the same answer with its arguments exchanged.
    EXPECT_EQ(c.b.IsEqualWithWildcards(c.a), c.withWildcards);
    EXPECT_EQ(c.a.IsEqualWithWildcardsOnlyOnRight(c.b), c.onlyOnRight);
    EXPECT_EQ(c.a.IsEqualFeatureWithWildcardsOnlyOnRight(c.b), c.featureOnlyOnRight);
  }
  // A capability whose type is the wildcard matches on the right.
  FeatureIdWithContext capability;
  capability.PushSetting(CapabilityId(Feature(A), DataModelIds::CAPTYPE_INT_RANGE));
  FeatureIdWithContext anyType;
  anyType.PushSetting(CapabilityId(Feature(A), DataModelIds::CAPTYPE_ANY));
  EXPECT_TRUE(anyType.ContainsWildcards());
  EXPECT_TRUE(capability.IsEqualWithWildcardsOnlyOnRight(anyType));
  EXPECT_FALSE(anyType.IsEqualWithWildcardsOnlyOnRight(capability));
}

TEST_F(SettingPathTest, WildcardStateFollowsChanges) {
  FeatureIdWithContext path = Path({Feat(A)});
  EXPECT_FALSE(path.ContainsWildcards());
  path.PushSetting(Any());
  EXPECT_TRUE(path.ContainsWildcards());
  // Replacing the leaf removes the one wildcard, so the answer has to be worked out again and must
  // not stay true from the push.
  path.SetSettingId(Feat(B));
  EXPECT_FALSE(path.ContainsWildcards());
  EXPECT_EQ(Values(path), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(A), static_cast<std::uint32_t>(B)}));
  path.Clear();
  EXPECT_TRUE(path.IsFeatJob());
  EXPECT_EQ(path.GetSettingIdWithContextChecksum(), 0u);
}

TEST_F(SettingPathTest, ParentListsGetItemIds) {
  // The return value tells whether the path was already complete. The first call inserts item 0
  // behind the parent L and answers false; the second finds nothing to add and answers true.
  FeatureIdWithContext missing = Path({Feat(L), Feat(A)});
  EXPECT_FALSE(missing.EnsureParentListOfValuesHaveItemIds());
  EXPECT_TRUE(missing == Path({Feat(L), Item(0), Feat(A)}));
  EXPECT_TRUE(missing.EnsureParentListOfValuesHaveItemIds());
  FeatureIdWithContext leaf = Path({Feat(L)});
  EXPECT_TRUE(leaf.EnsureParentListOfValuesHaveItemIds());  // the leaf needs no item
  EXPECT_TRUE(leaf == Path({Feat(L)}));

  FeatureIdWithContext zeroed = Path({Feat(L)});
  // The earlier content {L} is overwritten. Existing indexes become 0, that of the leaf included,
  // but a leaf without an item gets none. True comes back only when the source needed no change,
  // as in the last call.
  EXPECT_FALSE(zeroed.CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(Path({Feat(L), Item(4), Feat(A), Item(2)})));
  EXPECT_TRUE(zeroed == Path({Feat(L), Item(0), Feat(A), Item(0)}));
  EXPECT_FALSE(zeroed.CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(Path({Feat(L), Feat(A)})));
  EXPECT_TRUE(zeroed == Path({Feat(L), Item(0), Feat(A)}));
  EXPECT_TRUE(zeroed.CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(Path({Feat(L), Item(0), Feat(A)})));
}

TEST_F(SettingPathTest, SplitAtListsOfCollections) {
  FeatureIdWithContext path = Path({Feat(A), Feat(kCovers), Item(2), Feat(B), Feat(kCovers), Item(1), Feat(C)});
  EXPECT_TRUE(path.ContainsListOfValuesOfListOfAttributes());
  EXPECT_EQ(path.GetNumberOfListOfValuesOfListOfAttributes(), 2u);
  // This question is about the leaf, here C, while the two above look at the whole path.
  EXPECT_FALSE(path.IsListOfValuesOfListOfAttributes());
  EXPECT_TRUE(Path({Feat(kCovers)}).IsListOfValuesOfListOfAttributes());

  FeatureIdWithContext head;
  FeatureIdWithContext tail;
  std::vector<ListOfValuesItemId> items;
  // Lists are counted from the front, starting at 0, so 1 means the second kCovers. The head keeps
  // the list itself, its item goes to items and the tail starts behind that item.
  path.SplitAtListOfValuesOfListOfAttributes(1, head, tail, items);
  EXPECT_TRUE(head == Path({Feat(A), Feat(kCovers), Item(2), Feat(B), Feat(kCovers)}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].GetItemIndex(), 1u);
  EXPECT_TRUE(tail == Path({Feat(C)}));

  // With two lists, 2 is out of range. The outputs still hold the results of the split before, so
  // this also checks that they are emptied.
  path.SplitAtListOfValuesOfListOfAttributes(2, head, tail, items);
  EXPECT_TRUE(head.IsFeatJob());
  EXPECT_TRUE(tail.IsFeatJob());
  EXPECT_TRUE(items.empty());
}

TEST_F(SettingPathTest, ContextFeaturesAreReplacedByTheirParents) {
  FeatureIdWithContext path = Path({Feat(kFinishingContext), Feat(A)});
  EXPECT_TRUE(path.ContainsCpssContextSettings());
  std::unique_ptr<FeatureIdWithContext> plain = path.GetFeatureWithoutCpssContextSettings();
  // The context feature gives way to its parent feature in the same place; the elements after it
  // stay. For a capability, as below, the type is kept and just the feature is exchanged.
  EXPECT_TRUE(*plain == Path({Feat(kFinishing), Feat(A)}));
  EXPECT_FALSE(plain->ContainsCpssContextSettings());

  FeatureIdWithContext capability;
  capability.PushSetting(CapabilityId(Feature(kFinishingContext), DataModelIds::CAPTYPE_SUPPORTED_FEATURES));
  EXPECT_TRUE(capability.ContainsCpssContextSettings());
  std::unique_ptr<SettingIdWithContext> replaced = capability.GetWithoutCpssContextSettings();
  EXPECT_TRUE(replaced->GetSetting().IsEqual(CapabilityId(Feature(kFinishing), DataModelIds::CAPTYPE_SUPPORTED_FEATURES)));
}

TEST_F(SettingPathTest, IndexChangerCopiesOnWrite) {
  using SharedPath = SettingIdWithContextOperator::SharedPath;
  // Two holders share one path object. Writing into it directly would change the index under
  // otherHolder too, so the changer has to put a new object into shared.
  SharedPath shared(new FeatureIdWithContext(Path({Feat(L), Item(2), Feat(A)})));
  SharedPath otherHolder = shared;
  // The prefix {L} says where to write: the item right behind it gets index 5, and what follows
  // stays.
  SettingIdWithContextIndexChanger changer(SharedPath(new FeatureIdWithContext(Path({Feat(L)}))), 5);
  EXPECT_TRUE(changer(shared));
  EXPECT_TRUE(*shared.Get() == Path({Feat(L), Item(5), Feat(A)}));
  EXPECT_TRUE(*otherHolder.Get() == Path({Feat(L), Item(2), Feat(A)}));
  EXPECT_NE(shared.Get(), otherHolder.Get());

  // Without a prefix the last item changes; a path without items is left alone.
  SharedPath list(new FeatureIdWithContext(Path({Feat(L), Item(2)})));
  SettingIdWithContextIndexChanger last(SharedPath(nullptr), 7);
  EXPECT_TRUE(last(list));
  EXPECT_TRUE(*list.Get() == Path({Feat(L), Item(7)}));
  SharedPath plain(new FeatureIdWithContext(Path({Feat(A)})));
  // The raw address shows that a call without effect doesn't make a copy either.
  SettingIdWithContext* before = plain.Get();
  EXPECT_FALSE(last(plain));
  EXPECT_EQ(plain.Get(), before);
  // A prefix that is not followed by an item, or the whole path, changes nothing.
  SharedPath exact(new FeatureIdWithContext(Path({Feat(L)})));
  EXPECT_FALSE(changer(exact));
  SharedPath noItem(new FeatureIdWithContext(Path({Feat(L), Feat(A)})));
  EXPECT_FALSE(changer(noItem));
}

TEST_F(SettingPathTest, CommonElementsAreSharedAndNeverChangedInPlace) {
  // Collects the addresses of the elements, not their values, since the question is whether two
  // paths refer to the same objects.
  auto elements = [](SettingIdWithContext const& path) {
    std::vector<AttributeId const*> found;
    // The loop has no step of its own: GetNext both answers an element and moves on.
    for (SettingIdWithContextIterator it = path.GetIterator(); it.MoreAttributeIds();) found.push_back(&it.GetNext());
    return found;
  };
  // Paths made apart share the objects of their generated features and small items.
  FeatureIdWithContext first = Path({Feat(L), Item(2), Feat(A)});
  FeatureIdWithContext second = Path({Feat(L), Item(2), Feat(A)});
  EXPECT_EQ(elements(first), elements(second));
  // An item index of 16 and more is an object of its own.
  FeatureIdWithContext far = Path({Feat(L), Item(16)});
  FeatureIdWithContext farToo = Path({Feat(L), Item(16)});
  EXPECT_EQ(elements(far)[0], elements(farToo)[0]);
  EXPECT_NE(elements(far)[1], elements(farToo)[1]);

  // A change replaces a shared element: the other paths keep theirs.
  FeatureIdWithContext list = Path({Feat(L), Item(2)});
  // Item 2 is an object that first and second refer to as well. Writing 3 into it would renumber
  // all of them, so list has to take up another object instead.
  EXPECT_TRUE(list.ChangeLastListOfValuesItemId(Item(3)));
  EXPECT_TRUE(list == Path({Feat(L), Item(3)}));
  EXPECT_TRUE(first == Path({Feat(L), Item(2), Feat(A)}));
  EXPECT_TRUE(second == Path({Feat(L), Item(2), Feat(A)}));
  // An element of its own is changed where it is, and only in its path.
  EXPECT_TRUE(far.ChangeLastListOfValuesItemId(Item(17)));
  EXPECT_TRUE(far == Path({Feat(L), Item(17)}));
  EXPECT_TRUE(farToo == Path({Feat(L), Item(16)}));
  // The same holds for a shared feature: first lets go of A, and second still finds it as its
  // leaf.
  first.SetSettingId(Feat(B));
  EXPECT_TRUE(first == Path({Feat(L), Item(2), Feat(B)}));
  EXPECT_TRUE(second == Path({Feat(L), Item(2), Feat(A)}));
  EXPECT_EQ(second.GetSetting().GetFeatureEnum(), A);
}

TEST_F(SettingPathTest, IteratorStopsAtTheEnd) {
  FeatureIdWithContext path = Path({Feat(A), Item(1)});
  SettingIdWithContextIterator iterator = path.GetIterator();
  EXPECT_TRUE(iterator.GetNext().IsEqual(Feat(A)));
  EXPECT_TRUE(iterator.MoreAttributeIds());
  EXPECT_TRUE(iterator.GetNext().IsEqual(Item(1)));
  EXPECT_FALSE(iterator.MoreAttributeIds());
  try {
    iterator.GetNext();
    // FAIL returns from the test, so a missing exception is reported here and the catch block
    // isn't entered.
    FAIL() << "no exception";
  } catch (ExceptionIteratorOutOfBounds const& e) {
    // The location number carried by the exception is part of the expected result.
    EXPECT_EQ(e.GetExceptionLocationLineNumber(), 57u);
  }
}

TEST_F(SettingPathTest, SwapNeedsTheSameKind) {
  FeatureIdWithContext a = Path({Feat(A)});
  FeatureIdWithContext b = Path({Feat(B), Item(1)});
  EXPECT_TRUE(a.SwapSidwcContents(b));
  EXPECT_TRUE(a == Path({Feat(B), Item(1)}));
  EXPECT_TRUE(b == Path({Feat(A)}));
  CapabilityIdWithContext capability(Path({Feat(A)}), DataModelIds::CAPTYPE_INT_RANGE);
  // A feature path and a capability path can't exchange contents; the call answers false and
  // changes neither a nor its checksum-relevant elements.
  EXPECT_FALSE(a.SwapSidwcContents(capability));
  EXPECT_TRUE(a == Path({Feat(B), Item(1)}));
}

}  // namespace

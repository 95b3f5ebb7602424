// Lists of attributes: unique named items, the two-pass equality with left-out ids, replacing
// a named value, removal of the very item, and shallow copies that share their items.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Attribute.h"
#include "CapabilityId.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"

namespace {

// Copies the characters up to the terminating null into a string of its own, so the result may
// outlive the CXString and can be compared with a u"" literal.
std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

// The cast turns any small number into an id, so the tests need no named enumerators; what counts
// is only whether two numbers are the same.
FeatureId F(LONG n) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(n)); }

/// One item: feature, value, and whether the value is specified.
struct Item {
  LONG feature;
  LONG value;
  // Defaults to true so that {5, 1} is a specified item and only rows such as {6, 0, false} spell
  // the flag out.
  bool specified = true;
};

// Items go in through AddAttributeWithValue, which replaces the value of a name already present. A
// feature repeated in the input therefore keeps its last value and does not throw.
std::unique_ptr<ListOfAttributes> Collection(std::vector<Item> const& items) {
  auto list = std::make_unique<ListOfAttributes>();
  for (Item const& item : items) {
    auto value = std::make_unique<IntegerValue>(item.value);
    // The flag has to be set before the next statement, because the move leaves this pointer null.
    value->SetIsSpecified(item.specified);
    list->AddAttributeWithValue(F(item.feature), std::move(value));
  }
  return list;
}

// The item must exist and must hold an IntegerValue: FindAttribute answers null for an absent
// name, and the static_cast checks nothing. Taking a ListValue lets the clones be read through
// GetListValue as well.
LONG IntegerOf(ListValue const& list, LONG feature) {
  return static_cast<IntegerValue const*>(list.FindAttribute(F(feature))->GetValue())->GetInteger();
}

TEST(ListOfAttributesTest, ItemsAreNamedOnceAndNeverByPosition) {
  ListOfAttributes list;
  EXPECT_TRUE(list.IsSpecified());
  // An id that is a position names nothing in this list, so it is refused, and the list is still
  // empty afterwards.
  EXPECT_THROW(list.AddAttribute(Attribute(ListOfValuesItemId(0), IntegerValue(1))), ExceptionInappropriateAttributeId);
  EXPECT_TRUE(list.IsEmpty());
  list.AddAttribute(Attribute(F(5), IntegerValue(1)));
  // The name alone decides: a second 5 is refused even though its value is 2, and the checks below
  // find the one item still holding 1.
  EXPECT_THROW(list.AddAttribute(std::make_unique<Attribute>(F(5), std::make_unique<IntegerValue>(2))),
               ExceptionDuplicateAttributeId);
  // The typed empty pointer picks the overload that takes ownership, which refuses null with its
  // own exception.
  EXPECT_THROW(list.AddAttribute(std::unique_ptr<Attribute>()), ExceptionInvalidAttributeOperationParamter);
  EXPECT_EQ(list.GetSize(), 1u);
  EXPECT_EQ(IntegerOf(list, 5), 1);
  // Capabilities may name items too; a feature and a capability of one enum are two items.
  list.AddAttribute(Attribute(CapabilityId(static_cast<DataModelIds::tagFeatureEnum>(5), DataModelIds::CAPTYPE_SUPPORTED_VALUES),
                              IntegerValue(3)));
  EXPECT_EQ(list.GetSize(), 2u);
  // With two items the valid indexes are 0 and 1. For index 2 the Find form answers null where the
  // Get form throws.
  EXPECT_EQ(list.FindAttributeByIndex(2), nullptr);
  EXPECT_THROW(list.GetAttributeByIndex(2), ExceptionIndexOutOfBounds);
  EXPECT_EQ(Text(list.GetDumpDisplayString(false)),
            u"AVTE_LISTOFATTRIBUTES is Specified: ListOfAttributes: 2 elements. More info available from Dump() method.");
}

TEST(ListOfAttributesTest, IterationVisitsEveryItemOnceAndDeletesInPlace) {
  auto list = Collection({{5, 1}, {6, 2}, {7, 3}, {8, 4}});
  std::set<LONG> seen;
  // The loop header has no step, because the body must choose one. DeleteAttributeAt leaves the
  // iterator at the following item, so an Increment after it would skip an item.
  for (auto it = list->CreateValuesIterator(); list->IsValid(*it);) {
    Attribute& item = list->GetAttribute(*it);
    // The number is copied out here because the item may be deleted a few lines below, after which
    // the reference must not be used.
    const LONG feature = static_cast<FeatureId const&>(item.GetAttributeId()).GetFeatureEnum();
    // insert reports false for a feature seen before, so a second visit to the same item fails
    // here.
    EXPECT_TRUE(seen.insert(feature).second);
    if (feature % 2 == 0) {
      list->DeleteAttributeAt(*it);
    } else {
      list->Increment(*it);
    }
  }
  EXPECT_EQ(seen, (std::set<LONG>{5, 6, 7, 8}));
  // The even features 6 and 8 were deleted during the walk, which leaves 5 and 7.
  EXPECT_EQ(list->GetSize(), 2u);
  EXPECT_EQ(list->FindAttribute(F(6)), nullptr);
  // Positions follow the iteration order.
  EXPECT_EQ(&list->GetAttributeByIndex(1), list->FindAttributeByIndex(1));
  ListOfValues other;
  // An iterator of another kind of list is refused with an exception and not merely reported as
  // invalid.
  EXPECT_THROW(list->IsValid(*other.CreateValuesIterator()), ExceptionAttributeValueTypeMismatch);
}

TEST(ListOfAttributesTest, EqualityIsOrderFreeAndUnspecifiedCountsAsAbsent) {
  using Items = std::vector<Item>;
  struct Case {
    char const* what;
    Items a;
    Items b;
    // Features handed to the comparison as ids to skip. When there are none, the row is also run
    // through plain IsEqual.
    std::vector<LONG> leftOut;
    bool equal;
  };
  const Case cases[] = {
      {"same items entered in another order", {{5, 1}, {6, 2}, {7, 3}}, {{7, 3}, {5, 1}, {6, 2}}, {}, true},
      {"an unspecified item equals a missing one", {{5, 1}, {6, 0, false}}, {{5, 1}}, {}, true},
      {"a specified item does not equal an unspecified one", {{5, 1}}, {{5, 1, false}}, {}, false},
      {"an item only in the second list is visited too", {{5, 1}}, {{5, 1}, {6, 2}}, {}, false},
      {"different values", {{5, 1}, {6, 2}}, {{5, 1}, {6, 3}}, {}, false},
      {"a left-out item is not compared", {{5, 1}, {6, 2}}, {{5, 9}, {6, 2}}, {5}, true},
      {"a left-out item may be missing on one side", {{6, 2}}, {{5, 9}, {6, 2}}, {5}, true},
      {"other items still count", {{5, 1}, {6, 2}}, {{5, 9}, {6, 3}}, {5}, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ListValue::AttributeIdVector leftOut;
    // F(f) is a temporary, so a heap clone is made, and release passes that clone to the vector's
    // new element.
    for (LONG f : c.leftOut) leftOut.emplace_back(F(f).Clone().release());
    auto a = Collection(c.a);
    auto b = Collection(c.b);
    // Each row is compared from both sides. {5: 1} against {5: 1, 6: 2} differs only by an item
    // the first list lacks, which a walk over the first list alone would miss.
    EXPECT_EQ(a->IsEqualExcluding(*b, leftOut, true), c.equal);
    EXPECT_EQ(b->IsEqualExcluding(*a, leftOut, true), c.equal);
    if (c.leftOut.empty()) {
      EXPECT_EQ(a->IsEqual(*b), c.equal);
    }
  }
}

TEST(ListOfAttributesTest, LeftOutIdsReachNestedListsOnlyWhenAsked) {
  // (5: 1, 6: {5: x}) against (5: 2, 6: {5: y}), leaving 5 out.
  auto nested = [](LONG outer, LONG inner) {
    auto list = Collection({{5, outer}});
    list->AddAttributeWithValue(F(6), Collection({{5, inner}}));
    return list;
  };
  ListValue::AttributeIdVector leftOut;
  leftOut.emplace_back(F(5).Clone().release());
  EXPECT_FALSE(nested(1, 3)->IsEqualExcluding(*nested(2, 4), leftOut, true));  // inner 5 compared
  EXPECT_TRUE(nested(1, 3)->IsEqualExcluding(*nested(2, 4), leftOut, false));  // left out at every level
  // Here the inner values are both 3, so the only difference is the outer 1 against 2, which the
  // left-out id covers.
  EXPECT_TRUE(nested(1, 3)->IsEqualExcluding(*nested(2, 3), leftOut, true));
  // Unspecified lists are equal whatever they hold.
  auto a = nested(1, 3);
  auto b = Collection({});
  a->SetIsSpecified(false);
  // Only one of the two lists is unspecified at this point, and a difference in that flag alone
  // makes them unequal.
  EXPECT_FALSE(a->IsEqual(*b));
  b->SetIsSpecified(false);
  EXPECT_TRUE(a->IsEqual(*b));
}

TEST(ListOfAttributesTest, AddAttributeWithValueReplacesOrAdds) {
  ListOfAttributes list;
  // The result tells whether an existing value was replaced: false for this first 5, true for the
  // second one below.
  EXPECT_FALSE(list.AddAttributeWithValue(F(5), std::make_unique<IntegerValue>(1)));
  Attribute* item = list.FindAttribute(F(5));
  EXPECT_TRUE(list.AddAttributeWithValue(F(5), std::make_unique<IntegerValue>(2)));
  EXPECT_EQ(list.FindAttribute(F(5)), item);  // the same item holds the new value
  // The new value must point back to the item that took it over, not only be stored in it.
  EXPECT_EQ(item->GetValue()->GetTransactor(), item);
  EXPECT_EQ(IntegerOf(list, 5), 2);
  // A null value for a name that is not there adds no item and returns false, so the size stays 1.
  EXPECT_FALSE(list.AddAttributeWithValue(F(6), nullptr));
  EXPECT_EQ(list.GetSize(), 1u);
}

TEST(ListOfAttributesTest, DeleteRemovesOnlyTheVeryItem) {
  auto list = Collection({{5, 1}, {6, 2}});
  // Same id and same value as the first item, but a different object. Deletion goes by the address
  // of the item, so neither this nor null removes anything.
  Attribute impostor(F(5), IntegerValue(1));
  list->DeleteAttribute(&impostor);
  list->DeleteAttribute(nullptr);
  EXPECT_EQ(list->GetSize(), 2u);
  list->DeleteAttribute(list->FindAttribute(F(5)));
  EXPECT_EQ(list->GetSize(), 1u);
  EXPECT_EQ(list->FindAttribute(F(5)), nullptr);
  list->DeleteAllAttributes();
  EXPECT_TRUE(list->IsEmpty());
}

TEST(ListOfAttributesTest, CopiesAreDeepAndShallowClonesShareTheItems) {
  auto list = Collection({{5, 1}, {6, 2}});
  std::unique_ptr<AttributeValue> deep = list->Clone();
  std::unique_ptr<AttributeValue> shallow = list->ShallowClone();
  // The value is changed in place after both clones were taken. The deep clone keeps 1, while the
  // shallow one shows 7 because it holds the same item.
  static_cast<IntegerValue*>(list->FindAttribute(F(5))->GetValue())->Assign(IntegerValue(7));
  EXPECT_EQ(IntegerOf(deep->GetListValue(), 5), 1);
  EXPECT_EQ(IntegerOf(shallow->GetListValue(), 5), 7);

  ListOfAttributes target;
  // Gives the target an item of its own, so that the checks below can tell replacing the contents
  // from merging them.
  target.AddAttributeWithValue(F(9), std::make_unique<IntegerValue>(9));
  EXPECT_TRUE(target.Assign(*shallow));
  // A value that is not a list is turned down with false, and the two items assigned just before
  // stay.
  EXPECT_FALSE(target.Assign(IntegerValue(1)));
  EXPECT_EQ(target.GetSize(), 2u);
  EXPECT_EQ(target.FindAttribute(F(9)), nullptr);
  EXPECT_TRUE(target.IsEqual(*list));
  EXPECT_NE(target.FindAttribute(F(5)), list->FindAttribute(F(5)));  // deep copies
  // Assigning a shallow clone to its own source keeps every item.
  EXPECT_TRUE(list->Assign(*shallow));
  EXPECT_EQ(list->GetSize(), 2u);
  EXPECT_EQ(IntegerOf(*list, 5), 7);
}

TEST(ListOfAttributesTest, AddNewAttributeHoldsACopyOfTheIdAndRefusesAsAddAttribute) {
  using DataModelIds::tagFeatureEnum;
  ListOfAttributes named;
  FeatureId id(static_cast<tagFeatureEnum>(210));
  Attribute* added = named.AddNewAttribute(id, std::make_unique<IntegerValue>(4));
  ASSERT_NE(added, nullptr);
  // The item's id lies at another address than the caller's, so the caller's id may go away while
  // the item lives on.
  EXPECT_NE(&added->GetAttributeId(), static_cast<AttributeId const*>(&id));
  EXPECT_EQ(named.FindAttribute(id), added);
  EXPECT_EQ(static_cast<IntegerValue const*>(added->GetValue())->GetInteger(), 4);
  EXPECT_THROW(named.AddNewAttribute(id, std::make_unique<IntegerValue>(5)), ExceptionDuplicateAttributeId);
  EXPECT_THROW(named.AddNewAttribute(ListOfValuesItemId(0), std::make_unique<IntegerValue>(5)),
               ExceptionInappropriateAttributeId);
  EXPECT_EQ(named.GetSize(), 1u);

  // A list of values numbers the new item by its position, whatever the id said.
  ListOfValues numbered;
  numbered.AddAttributeValue(std::make_unique<IntegerValue>(1));
  // The id asks for index 7, but one item is present, so the new one is named 1.
  Attribute* second = numbered.AddNewAttribute(ListOfValuesItemId(7), std::make_unique<IntegerValue>(2));
  EXPECT_TRUE(second->GetAttributeId().IsEqual(ListOfValuesItemId(1)));
  EXPECT_THROW(numbered.AddNewAttribute(id, std::make_unique<IntegerValue>(3)), ExceptionInappropriateAttributeId);
  EXPECT_EQ(numbered.GetSize(), 2u);
}

}  // namespace

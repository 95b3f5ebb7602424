// Lists of values: numbering of items through every change, the element syntax, swap, sort and
// delete, applying and sharing values, order-free equality, shallow copies and the change
// bracket the list's owner is told of.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Attribute.h"
#include "AttributeValueLessComparison.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "OptionValue.h"
#include "StringValue.h"
#include "Transactor.h"

namespace {

using Values = std::vector<LONG>;
using Shared = ListOfValues::SharedAttributeValue;

// Builds an owning copy that ends at the first null character, which lets a dump text be compared
// with a u"" literal.
std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

// Adds through AddAttributeValue, so the items are numbered from 0 and the first one fixes the
// element type. An empty input gives a list that has no element type yet.
std::unique_ptr<ListOfValues> Integers(Values const& values) {
  auto list = std::make_unique<ListOfValues>();
  for (LONG v : values) list->AddAttributeValue(std::make_unique<IntegerValue>(v));
  return list;
}

/// The integers of a list in item order.
Values Contents(ListOfValues const& list) {
  Values values;
  for (std::uint32_t i = 0; i < list.GetSize(); ++i) {
    // The cast is unchecked, so this may be called only for lists whose values are all
    // IntegerValue objects.
    values.push_back(static_cast<IntegerValue const&>(list.GetAttributeValueByIndex(i)).GetInteger());
  }
  return values;
}

/// Whether item i is named by index i, as every operation but DeleteAttributeAt keeps it.
bool Numbered(ListOfValues const& list) {
  for (std::uint32_t i = 0; i < list.GetSize(); ++i) {
    // Compares the stored name with a fresh id for the position. Reading values by index alone
    // would not reveal an item that kept an old number.
    if (!list.GetAttributeByIndex(i).GetAttributeId().IsEqual(ListOfValuesItemId(i))) return false;
  }
  return true;
}

// Each value is created first and wrapped afterwards, unlike those from Shared::Make, which the
// items can only share.
std::vector<Shared> SharedIntegers(Values const& values) {
  std::vector<Shared> shared;
  for (LONG v : values) shared.emplace_back(new IntegerValue(v));
  return shared;
}

/// Counts outermost changes, as a recording attribute would, and shows the nesting depth.
class CountingTransactor : public Transactor {
 public:
  void BeginChange() override {
    // The depth has to be read before the base call raises it. Zero means no change is open yet,
    // so nested brackets are not counted.
    if (GetChangeDepth() == 0) ++m_outermost;
    Transactor::BeginChange();
  }
  // Public so that a test can set it back to zero between two groups of operations.
  int m_outermost = 0;
};

TEST(ListOfValuesTest, OperationsKeepItemsNumberedByPosition) {
  struct Case {
    char const* what;
    Values start;
    // Performs the operation on the list, and may hold checks of its own on results that are gone
    // once it returns.
    std::function<void(ListOfValues&)> change;
    Values expected;
  };
  const Case cases[] = {
      {"an added item takes the next index whatever it was named",
       {1, 2},
       [](ListOfValues& l) {
         // Two items are present, so the new one becomes index 2 although it was named 7.
         l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(7), std::make_unique<IntegerValue>(3)));
       },
       {1, 2, 3}},
      {"a copy added by reference is numbered too",
       {1},
       [](ListOfValues& l) { l.AddAttribute(Attribute(ListOfValuesItemId(9), IntegerValue(4))); },
       {1, 4}},
      {"deleting index 1 of four renumbers the items after it", {10, 11, 12, 13},
       [](ListOfValues& l) { l.DeleteAttributeByIndex(1); }, {10, 12, 13}},
      {"deleting the very item", {10, 11, 12},
       [](ListOfValues& l) { l.DeleteAttribute(&l.GetAttributeByIndex(0)); }, {11, 12}},
      {"deleting an equal stranger removes nothing", {10, 11},
       [](ListOfValues& l) {
         // Matches the first item in both index and value, yet it is not an item of this list, so
         // deleting it must leave 10 and 11 alone.
         Attribute stranger(ListOfValuesItemId(0), IntegerValue(10));
         l.DeleteAttribute(&stranger);
         l.DeleteAttribute(nullptr);
       },
       {10, 11}},
      {"swap of 0 and 2 exchanges items and indexes", {1, 2, 3}, [](ListOfValues& l) { l.SwapItems(0, 2); }, {3, 2, 1}},
      {"swap with an index out of range does nothing", {1, 2, 3}, [](ListOfValues& l) { l.SwapItems(0, 5); }, {1, 2, 3}},
      {"swap of an index with itself", {1, 2}, [](ListOfValues& l) { l.SwapItems(1, 1); }, {1, 2}},
      {"sorting orders by value", {3, 1, 2},
       [](ListOfValues& l) {
         ListOfValues::ItemIdChanges changes;
         EXPECT_TRUE(l.SortItems(AttributeValueLessComparison(), changes));
         // Every item moves: the 3 goes from index 0 to 2, the 1 from 1 to 0 and the 2 from 2 to
         // 1, which makes three changes.
         EXPECT_EQ(changes.size(), 3u);
       },
       {1, 2, 3}},
      {"sorting a sorted list changes no index", {1, 2},
       [](ListOfValues& l) {
         ListOfValues::ItemIdChanges changes;
         // The result tells whether an index changed, so a list already in order gives false and
         // no entries.
         EXPECT_FALSE(l.SortItems(AttributeValueLessComparison(), changes));
         EXPECT_TRUE(changes.empty());
       },
       {1, 2}},
      {"deleting at an iterator leaves the indexes until the next renumbering", {5, 6, 7},
       [](ListOfValues& l) {
         auto it = l.CreateValuesIterator();
         l.DeleteAttributeAt(*it);
         // After the deletion of 5 the iterator already stands at the next item, the 6, without an
         // Increment.
         EXPECT_EQ(static_cast<IntegerValue&>(*l.GetAttribute(*it).GetValue()).GetInteger(), 6);
         // The item now at position 0 still carries its old name 1. Until the items are
         // renumbered, position and name disagree.
         EXPECT_TRUE(l.GetAttributeByIndex(0).GetAttributeId().IsEqual(ListOfValuesItemId(1)));
         ListOfValues::ItemIdChanges changes;
         // The renumbering must happen before the lambda returns, because the loop below expects
         // every list to be numbered. The two items left go from 1 to 0 and from 2 to 1, hence two
         // changes.
         EXPECT_TRUE(l.RenumberItems(0, 0, l.GetSize(), changes));
         // Stops the lambda here if the count is wrong, so that the entries read next exist.
         ASSERT_EQ(changes.size(), 2u);
         // Each change holds the old id first and the new id second.
         EXPECT_EQ(changes[0].first.GetItemIndex(), 1u);
         EXPECT_EQ(changes[0].second.GetItemIndex(), 0u);
       },
       {6, 7}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = Integers(c.start);
    c.change(*list);
    EXPECT_EQ(Contents(*list), c.expected);
    // Contents reads by position and would not notice a stale name, so the numbering is checked
    // separately.
    EXPECT_TRUE(Numbered(*list));
  }
}

TEST(ListOfValuesTest, TheFirstItemFixesTheElementSyntaxForGood) {
  ListOfValues list;
  EXPECT_TRUE(list.IsSpecified());
  // No item has been added, so the dump names the element type as unspecified even though the list
  // itself is specified.
  EXPECT_EQ(Text(list.GetDumpDisplayString(false)),
            u"AVTE_LISTOFVALUES is Specified: ListOfValues contains 0 elements of type AVTE_UNSPECIFIED. More info "
            u"available from Dump() method.");
  list.AddAttributeValue(std::make_unique<IntegerValue>(1));
  EXPECT_EQ(list.GetElementSyntax(), AttributeValue::AVTE_INTEGER);
  // The integer already in the list rules out a string, and the refused value leaves the contents
  // as they were.
  EXPECT_THROW(list.AddAttributeValue(std::make_unique<StringValue>(CXString(u"a"))), ExceptionAttributeValueTypeMismatch);
  EXPECT_EQ(Contents(list), Values({1}));
  // Removing every item does not reset the element type, so the string is still refused on the
  // next line.
  list.DeleteAllAttributes();
  EXPECT_THROW(list.AddAttributeValue(std::make_unique<StringValue>(CXString(u"a"))), ExceptionAttributeValueTypeMismatch);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(ListOfValuesTest, RefusalsLeaveTheListAndTheBracketAsTheyWere) {
  auto list = Integers({1, 2});
  CountingTransactor owner;
  // From here on the list reports its changes to this owner, whose depth and count the checks
  // below read.
  list->ProcessTransactorChange(&owner);
  // Items of this list are named by index, so an item named by a feature is refused even though
  // its integer value would fit.
  EXPECT_THROW(list->AddAttribute(std::make_unique<Attribute>(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(5)),
                                                             std::make_unique<IntegerValue>(3))),
               ExceptionInappropriateAttributeId);
  EXPECT_THROW(list->AddAttribute(std::unique_ptr<Attribute>()), ExceptionInvalidAttributeOperationParamter);
  EXPECT_THROW(list->AddAttributeValue(nullptr), ExceptionInvalidAttributeOperationParamter);
  EXPECT_THROW(list->AddAttributeValue(std::make_unique<StringValue>(CXString(u"x"))), ExceptionAttributeValueTypeMismatch);
  EXPECT_THROW(list->GetAttributeByIndex(2), ExceptionIndexOutOfBounds);
  EXPECT_THROW(list->GetAttributeValueByIndex(2), ExceptionIndexOutOfBounds);
  EXPECT_THROW(list->DeleteAttributeByIndex(2), ExceptionIndexOutOfBounds);
  // The Find forms answer null for the same index 2 that the Get forms above refuse with an
  // exception.
  EXPECT_EQ(list->FindAttributeByIndex(2), nullptr);
  EXPECT_EQ(list->FindAttribute(ListOfValuesItemId(2)), nullptr);
  // Whatever bracket a refused operation opened must be closed again when it throws. Otherwise the
  // owner would remain inside a change that never ends.
  EXPECT_EQ(owner.GetChangeDepth(), 0u);
  EXPECT_EQ(Contents(*list), Values({1, 2}));

  // An iterator of the other list syntax is refused.
  ListOfAttributes other;
  auto foreign = other.CreateValuesIterator();
  EXPECT_THROW(list->IsValid(*foreign), ExceptionAttributeValueTypeMismatch);

  // One change of the owner per operation, however many items it touches.
  owner.m_outermost = 0;
  list->DeleteAttributeByIndex(0);
  // Swapping an index with itself moves nothing but still opens one bracket. Together with the
  // deletion that makes two outermost changes.
  list->SwapItems(0, 0);
  EXPECT_EQ(owner.m_outermost, 2);
  // The owner is declared after the list and so is destroyed before it. Detaching it keeps the
  // list from holding a pointer to a dead object.
  list->ProcessTransactorChange(nullptr);
}

TEST(ListOfValuesTest, ApplyValueListAddsWhatIsMissing) {
  struct Case {
    char const* what;
    Values start;
    Values given;
    // The expected result of ApplyValueList, true when at least one value was appended.
    bool added;
    Values expected;
  };
  // The number of given values decides the order of what is appended. In the fifth row the list
  // holds 7 and is given 9, 7, 9, 1, 1: the 7 is present already, the repeats collapse, and the
  // remaining 1 and 9 follow in ascending order, which gives 7, 1, 9.
  const Case cases[] = {
      {"four or fewer: missing values appended in the given order", {1, 2}, {5, 2}, true, {1, 2, 5}},
      {"four or fewer: nothing missing", {1, 2}, {2}, false, {1, 2}},
      {"four or fewer: a value given twice is appended once", {}, {4, 4}, true, {4}},
      {"five or more: appended in ascending order", {}, {9, 8, 7, 6, 5}, true, {5, 6, 7, 8, 9}},
      {"five or more: present and repeated values dropped", {7}, {9, 7, 9, 1, 1}, true, {7, 1, 9}},
      {"five or more: nothing missing", {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, false, {1, 2, 3, 4, 5}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = Integers(c.start);
    // Kept in a variable because the references are read again after the call.
    std::vector<Shared> given = SharedIntegers(c.given);
    EXPECT_EQ(list->ApplyValueList(given), c.added);
    EXPECT_EQ(Contents(*list), c.expected);
    EXPECT_TRUE(Numbered(*list));
    // Every given reference still reads its value: appended ones are held by the list, the
    // others stay with the caller.
    for (std::size_t i = 0; i < given.size(); ++i) {
      // Read through the caller's own references, so a value that was taken away or replaced
      // during the call would show up here.
      EXPECT_EQ(static_cast<IntegerValue*>(given[i].Get())->GetInteger(), c.given[i]);
    }
  }
}

TEST(ListOfValuesTest, SharedValuesAreReadableThroughTheCallersReferences) {
  ListOfValues list;
  std::vector<Shared> values = SharedIntegers({4, 5});
  list.AddSharedAttributeValues(values);
  EXPECT_EQ(Contents(list), Values({4, 5}));
  // The addresses are equal, so the list holds the caller's object itself and not a copy of it.
  EXPECT_EQ(values[1].Get(), &list.GetAttributeValueByIndex(1));
  // The same value object twice would have two owners.
  EXPECT_THROW(list.AddSharedAttributeValues(values), ExceptionInvalidAttributeOperationParamter);
  std::vector<Shared> none;
  // An empty vector is accepted and adds nothing, so the size below also shows that the refused
  // call before it left no items behind.
  list.AddSharedAttributeValues(none);
  EXPECT_EQ(list.GetSize(), 2u);

  std::vector<Shared> extracted;
  // Hands the values out in item order and empties the list in the same step.
  list.ExtractValues(extracted);
  EXPECT_TRUE(list.IsEmpty());
  ASSERT_EQ(extracted.size(), 2u);
  EXPECT_EQ(static_cast<IntegerValue*>(extracted[0].Get())->GetInteger(), 4);
  // An extracted value no longer points to the item that held it, so it can be given to another
  // list.
  EXPECT_EQ(extracted[1].Get()->GetTransactor(), nullptr);
}

// Values made with their blocks cannot be released: the items share them instead, and an item
// gone leaves the value to its other sharers.
TEST(ListOfValuesTest, ValuesMadeWithTheirBlocksAreSharedByTheItems) {
  std::vector<Shared> made{Shared::Make<IntegerValue>(4), Shared::Make<IntegerValue>(5)};
  {
    // The list lives only in this inner block, so that the last check can read a value after the
    // list and its items have been destroyed.
    ListOfValues list;
    list.AddSharedAttributeValues(made);
    // Equal values 4 and 5 are present already, so nothing is added. This is the same value object
    // coming in again, which AddSharedAttributeValues may refuse but ApplyValueList simply finds
    // present.
    EXPECT_TRUE(list.ApplyValueList(made) == false);
    std::vector<Shared> more{Shared::Make<IntegerValue>(6)};
    EXPECT_TRUE(list.ApplyValueList(more));
    list.AddAttributeValue(Shared::Make<IntegerValue>(7));
    EXPECT_EQ(Contents(list), Values({4, 5, 6, 7}));
    EXPECT_TRUE(Numbered(list));
    // Although the caller still shares the value, its transactor is the item that holds it in the
    // list.
    EXPECT_EQ(made[0].Get()->GetTransactor(), &list.GetAttributeByIndex(0));
    // A reference that holds no value is refused just like a null pointer.
    EXPECT_THROW(list.AddAttributeValue(Shared()), ExceptionInvalidAttributeOperationParamter);
    list.DeleteAttributeByIndex(0);
    // Only the item went away. The caller's reference keeps the value 4 alive.
    EXPECT_EQ(static_cast<IntegerValue*>(made[0].Get())->GetInteger(), 4);
  }
  // The list and its items are gone; the caller's values stay readable.
  EXPECT_EQ(static_cast<IntegerValue*>(made[1].Get())->GetInteger(), 5);
}

TEST(ListOfValuesTest, ExtractFeatureIdsOnlyFromListsOfFeatureOptions) {
  using DataModelIds::tagFeatureEnum;
  ListOfValues features;
  // The feature 7 is added twice on purpose: the list holds three items, but the set below ends up
  // with two.
  for (LONG f : {7, 5, 7}) features.AddAttributeValue(std::make_unique<OptionValue>(FeatureId(static_cast<tagFeatureEnum>(f))));
  ListOfValues::SharedFeatureIdOrderedSet set;
  features.ExtractFeatureIds(set);
  EXPECT_TRUE(features.IsEmpty());
  ASSERT_EQ(set.size(), 2u);
  // The set is ordered by feature number, so 5 comes first although 7 was added before it.
  EXPECT_EQ(set.begin()->Get()->GetFeatureEnum(), 5);

  auto integers = Integers({1});
  // A list whose elements are not options is left alone: its item stays, and the set keeps the two
  // entries it had.
  integers->ExtractFeatureIds(set);
  EXPECT_EQ(integers->GetSize(), 1u);
  EXPECT_EQ(set.size(), 2u);
}

TEST(ListOfValuesTest, EqualityIgnoresOrderButNotCountsOrFlags) {
  struct Case {
    char const* what;
    Values a;
    Values b;
    bool equal;
  };
  // Order is ignored, but every value has to occur equally often on both sides. {1, 1, 2} and {1,
  // 2, 2} have the same size and the same distinct values, yet they differ.
  const Case cases[] = {
      {"same values in another order", {1, 2, 3}, {3, 1, 2}, true},
      {"a repeated value counts", {1, 2}, {1, 2, 2}, false},
      {"multiplicities differ", {1, 1, 2}, {1, 2, 2}, false},
      {"both empty", {}, {}, true},
      {"different values", {1, 2}, {1, 3}, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row runs in both directions, so a value found only in the longer list is noticed
    // whichever list is asked.
    EXPECT_EQ(Integers(c.a)->IsEqual(*Integers(c.b)), c.equal);
    EXPECT_EQ(Integers(c.b)->IsEqual(*Integers(c.a)), c.equal);
  }
  // Two unspecified lists are equal whatever they hold; the flag itself counts.
  auto a = Integers({1});
  auto b = Integers({2, 3});
  a->SetIsSpecified(false);
  // Only the first list is unspecified here, so the flags differ and the lists are unequal.
  EXPECT_FALSE(a->IsEqual(*b));
  b->SetIsSpecified(false);
  EXPECT_TRUE(a->IsEqual(*b));
  // An empty list typed by a removed item differs from an untyped one.
  auto typed = Integers({1});
  // Leaves an empty list that still has the element type integer, and that type alone tells it
  // from a fresh list.
  typed->DeleteAllAttributes();
  EXPECT_FALSE(typed->IsEqual(ListOfValues()));
  // Being unequal does not put the typed list before the untyped one.
  EXPECT_FALSE(typed->LessThan(ListOfValues()));
}

TEST(ListOfValuesTest, ListsOfListsCompareTheirInnerListsInOrder) {
  auto outer = [](std::vector<Values> const& inner) {
    auto list = std::make_unique<ListOfValues>();
    for (Values const& v : inner) list->AddAttributeValue(Integers(v));
    return list;
  };
  // Inside each inner list order does not matter, so {1, 2} matches {2, 1}. The inner lists
  // themselves are paired by position, which is why exchanging them makes the next comparison
  // fail.
  EXPECT_TRUE(outer({{1, 2}, {3}})->IsEqual(*outer({{2, 1}, {3}})));
  EXPECT_FALSE(outer({{1, 2}, {3}})->IsEqual(*outer({{3}, {1, 2}})));
}

TEST(ListOfValuesTest, CopiesAreDeepAndShallowClonesShareTheItems) {
  auto list = Integers({1, 2});
  std::unique_ptr<AttributeValue> deep = list->Clone();
  std::unique_ptr<AttributeValue> shallow = list->ShallowClone();
  // Changes the value in place without replacing its item. The deep clone keeps 1, and the shallow
  // clone reads 9 through the shared item.
  static_cast<IntegerValue&>(list->GetAttributeValueByIndex(0)).Assign(IntegerValue(9));
  EXPECT_EQ(Contents(static_cast<ListOfValues&>(*deep)), Values({1, 2}));
  EXPECT_EQ(Contents(static_cast<ListOfValues&>(*shallow)), Values({9, 2}));
  // The clone outlives its source with the shared items.
  list.reset();
  // The source list is gone by now, so the clone must be keeping the shared items alive itself.
  EXPECT_EQ(Contents(static_cast<ListOfValues&>(*shallow)), Values({9, 2}));

  ListOfValues target;
  EXPECT_TRUE(target.Assign(*deep));
  // Assigning a list to itself must not empty it before reading it; the contents are checked
  // below.
  EXPECT_TRUE(target.Assign(target));
  EXPECT_FALSE(target.Assign(IntegerValue(1)));
  EXPECT_EQ(Contents(target), Values({1, 2}));
  // The element type comes along with the items.
  EXPECT_EQ(target.GetElementSyntax(), AttributeValue::AVTE_INTEGER);
}

TEST(ListOfValuesTest, AddListAttributeGivesTheCallerThePosition) {
  auto list = std::make_unique<ListOfValues>();
  // This first inner list takes index 0 and fixes the element type to lists of values.
  list->AddAttributeValue(std::make_unique<ListOfValues>());
  // The id works as an output: it goes in as 0 and comes back as 1, the position the new inner
  // list was given.
  ListOfValuesItemId id(0);
  ListValue& inner = list->AddListAttribute(id, AttributeValue::AVTE_LISTOFVALUES);
  EXPECT_EQ(id.GetItemIndex(), 1u);
  EXPECT_TRUE(inner.IsEmpty());
  // The returned reference is the value stored in the item, so filling it fills the list.
  EXPECT_EQ(&inner, list->GetAttributeByIndex(1).GetValue());
  EXPECT_EQ(inner.GetTransactor(), &list->GetAttributeByIndex(1));
  // An integer is no list, so this syntax cannot be used to add an inner list.
  EXPECT_THROW(list->AddListAttribute(id, AttributeValue::AVTE_INTEGER), ExceptionAttributeValueTypeMismatch);
  // A list of lists of attributes is typed by its first item.
  EXPECT_THROW(list->AddListAttribute(id, AttributeValue::AVTE_LISTOFATTRIBUTES), ExceptionAttributeValueTypeMismatch);
  // Both refused calls left the list with the two inner lists it had.
  EXPECT_EQ(list->GetSize(), 2u);
}

TEST(ListOfValuesTest, HasSpecifiedItemsLooksIntoInnerLists) {
  ListOfValues outer;
  auto inner = std::make_unique<ListOfValues>();
  // A default-constructed IntegerValue is unspecified, so the inner list holds nothing specified.
  inner->AddAttributeValue(std::make_unique<IntegerValue>());  // unspecified
  outer.AddAttributeValue(std::move(inner));
  EXPECT_TRUE(outer.HasSpecifiedItems());  // the inner list itself is specified
  // With the inner list's own flag cleared too, no specified value is left at either level, and
  // the answer turns to false.
  outer.GetAttributeValueByIndex(0).SetIsSpecified(false);
  EXPECT_FALSE(outer.HasSpecifiedItems());
  // One specified integer inside the inner list is enough to turn the answer back to true.
  static_cast<ListOfValues&>(outer.GetAttributeValueByIndex(0)).AddAttributeValue(std::make_unique<IntegerValue>(1));
  EXPECT_TRUE(outer.HasSpecifiedItems());
}

// ---- Compact lists of feature options ------------------------------------------------------------

using Features = std::vector<DataModelIds::tagFeatureEnum>;

// AddFeatureOptions takes bare enumerators and not ids, so plain numbers are cast here once for
// all the tests below.
Features FeatureNumbers(std::vector<LONG> const& numbers) {
  Features features;
  for (LONG n : numbers) features.push_back(static_cast<DataModelIds::tagFeatureEnum>(n));
  return features;
}

/// The features a list of feature options names, in item order, read item by item.
std::vector<LONG> FeaturesOf(ListOfValues const& list) {
  std::vector<LONG> features;
  for (std::uint32_t i = 0; i < list.GetSize(); ++i) {
    // The cast is unchecked and needs a list of options. Reading items this way may also end the
    // compact form, so tests that look at GetCompactFeatures do so before calling this.
    auto const& option = static_cast<OptionValue const&>(list.GetAttributeValueByIndex(i));
    features.push_back(option.GetFeatureIdValue().GetFeatureEnum());
  }
  return features;
}

// Adds one full OptionValue item for each number. This is the reference against which the compact
// form is measured.
std::unique_ptr<ListOfValues> FeatureItems(std::vector<LONG> const& numbers) {
  auto list = std::make_unique<ListOfValues>();
  for (LONG n : numbers)
    list->AddAttributeValue(std::make_unique<OptionValue>(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(n))));
  return list;
}

// Gives the same features in the same order as FeatureItems, but adds them in a single call that
// stores bare numbers.
std::unique_ptr<ListOfValues> CompactFeatureItems(std::vector<LONG> const& numbers) {
  auto list = std::make_unique<ListOfValues>();
  list->AddFeatureOptions(FeatureNumbers(numbers));
  return list;
}

TEST(ListOfValuesTest, CompactFeatureOptionsReadAsTheItemsTheyStandFor) {
  struct Case {
    char const* what;
    // Runs once on the list of items and once on the compact list, so it must not depend on which
    // of the two it was given.
    std::function<void(ListOfValues&)> change;
  };
  const Case cases[] = {
      {"nothing", [](ListOfValues&) {}},
      {"an item added after them", [](ListOfValues& l) {
         l.AddAttributeValue(std::make_unique<OptionValue>(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(11))));
       }},
      {"more compact ones after them", [](ListOfValues& l) { l.AddFeatureOptions(FeatureNumbers({12, 13})); }},
      {"the middle one deleted", [](ListOfValues& l) { l.DeleteAttributeByIndex(1); }},
      {"a feature's option deleted",
       [](ListOfValues& l) { EXPECT_TRUE(l.DeleteFeatureOption(FeatureNumbers({3})[0])); }},
      {"an absent feature's option deleted",
       [](ListOfValues& l) { EXPECT_FALSE(l.DeleteFeatureOption(FeatureNumbers({4})[0])); }},
      {"the ends swapped", [](ListOfValues& l) { l.SwapItems(0, 2); }},
      {"the first deleted through an iterator", [](ListOfValues& l) {
         auto it = l.CreateValuesIterator();
         // Leaves the items after the first with their old names, which is why the renumbering
         // follows before the loop checks the numbering.
         l.DeleteAttributeAt(*it);
         ListOfValues::ItemIdChanges ignored;
         l.RenumberItems(0, 0, l.GetSize(), ignored);
       }},
      {"sorted", [](ListOfValues& l) {
         ListOfValues::ItemIdChanges changes;
         l.SortItems(AttributeValueLessComparison(), changes);
       }},
      {"assigned from a compact list", [](ListOfValues& l) { l.Assign(*CompactFeatureItems({20, 21})); }},
      {"emptied", [](ListOfValues& l) { l.DeleteAllAttributes(); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row starts from 9, 3, 7, which is not in ascending order, so that sorting has
    // something to move. Swapping the ends gives 7, 3, 9, and deleting the option of feature 3
    // gives 9, 7.
    auto items = FeatureItems({9, 3, 7});
    auto compact = CompactFeatureItems({9, 3, 7});
    // The size counts the compact features before any of them has been read as an item.
    EXPECT_EQ(compact->GetSize(), 3u);
    c.change(*items);
    c.change(*compact);
    // The expected contents come from the same change made to real items, so no row has to spell
    // out its result.
    EXPECT_EQ(FeaturesOf(*compact), FeaturesOf(*items));
    EXPECT_TRUE(Numbered(*compact));
    // Holds for the emptied list as well, since removing the items does not take the element type
    // away.
    EXPECT_EQ(compact->GetElementSyntax(), AttributeValue::AVTE_OPTION);
    EXPECT_TRUE(compact->IsEqual(*items));
    EXPECT_TRUE(items->IsEqual(*compact));
  }
}

TEST(ListOfValuesTest, CompactFeatureOptionsAreMadeIntoItemsOnlyWhenRead) {
  // Declared before the list, so it is still alive when the list that points to it is destroyed.
  CountingTransactor owner;
  auto list = CompactFeatureItems({5, 2});
  list->ProcessTransactorChange(&owner);
  list->AddFeatureOptions(FeatureNumbers({8}));
  // The first two features were added before the owner was attached, so only the call that added 8
  // is counted.
  EXPECT_EQ(owner.m_outermost, 1);
  // A pointer that is not null means the features are still held as numbers. The assertion stops
  // the test before the next line would dereference null.
  ASSERT_NE(list->GetCompactFeatures(), nullptr);
  EXPECT_EQ(*list->GetCompactFeatures(), FeatureNumbers({5, 2, 8}));

  // Copies, equality and the set of features read the numbers themselves.
  std::unique_ptr<AttributeValue> copy = list->Clone();
  EXPECT_NE(static_cast<ListOfValues&>(*copy).GetCompactFeatures(), nullptr);
  ListOfValues assigned;
  // Assignment carries the numbers over as they are, so the target is compact as well.
  EXPECT_TRUE(assigned.Assign(*copy));
  ASSERT_NE(assigned.GetCompactFeatures(), nullptr);
  EXPECT_EQ(*assigned.GetCompactFeatures(), FeatureNumbers({5, 2, 8}));
  EXPECT_TRUE(copy->IsEqual(*CompactFeatureItems({8, 5, 2})));
  // The sizes agree, but 5 occurs twice and 2 is missing, so comparing the number of features
  // alone would not be enough.
  EXPECT_FALSE(copy->IsEqual(*CompactFeatureItems({8, 5, 5})));
  EXPECT_FALSE(copy->IsEqual(*CompactFeatureItems({8, 5})));
  // Nothing done so far, neither cloning nor comparing, has made the source list turn its numbers
  // into items.
  EXPECT_NE(list->GetCompactFeatures(), nullptr);
  // So does removing a feature's option, inside one change bracket.
  list->AddFeatureOptions(FeatureNumbers({6}));
  EXPECT_TRUE(list->DeleteFeatureOption(FeatureNumbers({6})[0]));
  // The count was 1. Adding 6 made it 2 and removing it made it 3, one outermost change for each
  // call.
  EXPECT_EQ(owner.m_outermost, 3);
  ASSERT_NE(list->GetCompactFeatures(), nullptr);
  EXPECT_EQ(*list->GetCompactFeatures(), FeatureNumbers({5, 2, 8}));

  // A read makes the items: numbered, the list's transactor their parent, no change told.
  Attribute const& second = list->GetAttributeByIndex(1);
  // Null now, because the read above needed a real item to refer to and the whole list was
  // converted.
  EXPECT_EQ(list->GetCompactFeatures(), nullptr);
  // Items made late must be linked just like added ones: the item to the list's transactor, and
  // its value to the item.
  EXPECT_EQ(second.GetParentTransactorPtr(), list->GetTransactor());
  EXPECT_EQ(second.GetValue()->GetTransactor(), &second);
  // Still 3, because turning numbers into items alters nothing the owner would have to record.
  EXPECT_EQ(owner.m_outermost, 3);
  EXPECT_EQ(FeaturesOf(*list), std::vector<LONG>({5, 2, 8}));
  // The items stay where they are from then on.
  EXPECT_EQ(&list->GetAttributeByIndex(1), &second);

  // A shallow clone shares the very items.
  auto again = CompactFeatureItems({4});
  // Sharing needs real items, so both lists must end up with the same one at index 0 although the
  // source started out compact.
  std::unique_ptr<AttributeValue> shallow = again->ShallowClone();
  EXPECT_EQ(&static_cast<ListOfValues&>(*shallow).GetAttributeByIndex(0), &again->GetAttributeByIndex(0));

  ListOfValues::SharedFeatureIdOrderedSet extracted;
  auto extracting = CompactFeatureItems({7, 5, 7});
  extracting->ExtractFeatureIds(extracted);
  EXPECT_TRUE(extracting->IsEmpty());
  // The repeated 7 collapses in the set, just as it does for a list built from items.
  ASSERT_EQ(extracted.size(), 2u);
  EXPECT_EQ(extracted.begin()->Get()->GetFeatureEnum(), 5);
}

TEST(ListOfValuesTest, CompactFeatureOptionsKeepTheElementSyntax) {
  auto integers = Integers({1});
  // The list is typed by its integer, so feature options are refused and its one item stays.
  EXPECT_THROW(integers->AddFeatureOptions(FeatureNumbers({3})), ExceptionAttributeValueTypeMismatch);
  EXPECT_EQ(integers->GetSize(), 1u);
  auto compact = CompactFeatureItems({3});
  // Compact features fix the element type without any item having been made, so an integer is
  // refused here too.
  EXPECT_THROW(compact->AddAttributeValue(std::make_unique<IntegerValue>(1)), ExceptionAttributeValueTypeMismatch);
  EXPECT_EQ(FeaturesOf(*compact), std::vector<LONG>({3}));
  // Nothing appended: the list stays untyped.
  ListOfValues empty;
  // The element type is fixed by the first feature appended and not by the call, so an empty
  // vector leaves the list open for values of any type.
  empty.AddFeatureOptions(Features());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetElementSyntax(), AttributeValue::AVTE_UNSPECIFIED);
}

}  // namespace

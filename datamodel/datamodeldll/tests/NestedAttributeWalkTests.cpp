// Walking a settings value tree along a nested attribute id: finding the list that holds a
// setting, creating missing levels, and the flags and records the walk reports.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Attribute.h"
#include "ExceptionClasses.h"
#include "IntegerValue.h"
#include "ListOfValuesItemId.h"
#include "ListValue.h"
#include "NestedAttributeId.h"

namespace {

DataModelIds::tagFeatureEnum F(LONG n) { return static_cast<DataModelIds::tagFeatureEnum>(n); }

/// A list of attributes or of values that keeps its items in order; a list of values numbers
/// its items by position, as the real one does.
class FakeList : public ListValue {
 public:
  explicit FakeList(AttributeValueEnum syntax = AVTE_LISTOFATTRIBUTES, bool specified = true)
      : ListValue(syntax, specified) {}
  FakeList(FakeList const& other) : ListValue(other) {
    for (auto const& item : other.m_items) m_items.push_back(std::make_unique<Attribute>(*item));
  }

  Attribute* FindAttribute(AttributeId const& id) override {
    for (auto& item : m_items) {
      if (item->GetAttributeId().IsEqual(id)) return item.get();
    }
    return nullptr;
  }
  Attribute const* FindAttribute(AttributeId const& id) const override {
    return const_cast<FakeList*>(this)->FindAttribute(id);
  }
  Attribute* AddAttribute(std::unique_ptr<Attribute> attribute) override {
    if (GetAttributeValueType() == AVTE_LISTOFVALUES) {
      auto value = attribute->GetValue()->Clone();
      attribute = std::make_unique<Attribute>(ListOfValuesItemId(static_cast<std::uint32_t>(m_items.size())),
                                              std::move(value));
    }
    m_items.push_back(std::move(attribute));
    return m_items.back().get();
  }

  CXString GetAsCpssString() const override { return CXString(); }
  std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<FakeList>(*this); }
  std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
  bool IsEqual(AttributeValue const& other) const override { return &other == this; }
  bool Assign(AttributeValue const&) override { return false; }
  bool LessThan(AttributeValue const&) const override { return false; }
  void Dump(bool) const override {}

  std::size_t Size() const { return m_items.size(); }

 private:
  std::vector<std::unique_ptr<Attribute>> m_items;
};

/// The path of the items of list feature 60: item 0 below the level (60, 11, 1).
NestedAttributeId ListItems() {
  NestedAttributeId nested(ListOfValuesItemId(0));
  nested.PushParentFeature(F(60), u"page-ranges", AttributeValue::AVTE_LISTOFVALUES,
                           NestedAttributeLevel::NESTED_IN_LIST_OF_VALUES_FEATURE);
  return nested;
}

/// A job list holding feature 60 as a list of values with the items 0..2, item 2 holding 7.
std::unique_ptr<FakeList> JobWithList(bool listSpecified = true) {
  auto job = std::make_unique<FakeList>();
  auto list = std::make_unique<FakeList>(AttributeValue::AVTE_LISTOFVALUES, listSpecified);
  for (LONG n = 0; n < 3; ++n) list->AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(0), std::make_unique<IntegerValue>(5 + n)));
  job->AddAttribute(std::make_unique<Attribute>(FeatureId(F(60)), std::move(list)));
  return job;
}

TEST(NestedAttributeWalkTest, FindsTheListThatHoldsASetting) {
  auto job = JobWithList();
  NestedAttributeId nested = ListItems();
  std::vector<ListOfValuesItemId> items;
  bool unspecified = false;
  // Without the last list and without items: the list that holds the list setting.
  EXPECT_EQ(nested.FindListValue(*job, items, false, unspecified), job.get());
  ListValue* inner = nested.FindListValue(*job, items, true, unspecified);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner, &job->FindAttribute(FeatureId(F(60)))->GetValue()->GetListValue());
  EXPECT_FALSE(unspecified);

  FakeList empty;
  EXPECT_EQ(nested.FindListValue(empty, items, true, unspecified), nullptr);
  // At top level the walk answers where it started.
  EXPECT_EQ(NestedAttributeId(F(5)).FindListValue(empty, items, true, unspecified), &empty);
}

TEST(NestedAttributeWalkTest, FindsAnItemByTheGivenIndex) {
  auto job = JobWithList(false);
  NestedAttributeId nested = ListItems();
  std::vector<ListOfValuesItemId> items = {ListOfValuesItemId(2)};
  bool created = true;
  bool itemCreated = true;
  bool unspecified = false;
  std::vector<NestedAttributeId::VisitedLevel> visited;
  Attribute* item =
      nested.FindOrCreateAttribute(*job, items, AttributeValue::AVTE_INTEGER, created, itemCreated, unspecified, visited);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(static_cast<IntegerValue*>(item->GetValue())->GetInteger(), 7);
  EXPECT_TRUE(items.empty());  // the index was consumed
  EXPECT_FALSE(created);
  EXPECT_FALSE(itemCreated);
  EXPECT_TRUE(unspecified);  // the list reached is unspecified
  ASSERT_EQ(visited.size(), 1u);
  EXPECT_TRUE(visited[0].first.Get()->IsEqual(FeatureId(F(60))));
  EXPECT_FALSE(visited[0].second);
}

TEST(NestedAttributeWalkTest, CreatesTheMissingAttribute) {
  auto job = JobWithList();
  NestedAttributeId nested = ListItems();
  std::vector<ListOfValuesItemId> items = {ListOfValuesItemId(3)};
  bool created = false;
  bool itemCreated = false;
  bool unspecified = false;
  std::vector<NestedAttributeId::VisitedLevel> visited;
  Attribute* item =
      nested.FindOrCreateAttribute(*job, items, AttributeValue::AVTE_INTEGER, created, itemCreated, unspecified, visited);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->GetAttributeId().IsEqual(ListOfValuesItemId(3)));
  EXPECT_FALSE(item->GetValue()->IsSpecified());  // a new empty value
  EXPECT_TRUE(created);
  EXPECT_TRUE(itemCreated);
  ASSERT_EQ(visited.size(), 2u);
  EXPECT_TRUE(visited[1].second);

  // A top-level setting goes straight into the starting list.
  FakeList top;
  bool topCreated = false;
  Attribute* copies = NestedAttributeId(F(5)).FindOrCreateAttribute(top, items, AttributeValue::AVTE_INTEGER, topCreated,
                                                                    itemCreated, unspecified, visited);
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(top.Size(), 1u);
  EXPECT_TRUE(topCreated);
  EXPECT_FALSE(itemCreated);
}

TEST(NestedAttributeWalkTest, ListItemsThatAreNoListsAreRefused) {
  FakeList list;
  FeatureId id(F(5));
  EXPECT_THROW(list.AddListAttribute(id, AttributeValue::AVTE_INTEGER), ExceptionAttributeValueTypeMismatch);
  EXPECT_EQ(list.Size(), 0u);
}

}  // namespace

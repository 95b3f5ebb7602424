// Walking a settings value tree along a nested attribute id: finding the list that holds a
// setting, creating missing levels, and the flags and records the walk reports.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Attribute.h"
#include "ExceptionClasses.h"
#include "IntegerValue.h"
#include "ListOfValuesItemId.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "NestedAttributeId.h"

namespace {

DataModelIds::tagFeatureEnum F(LONG n) { return static_cast<DataModelIds::tagFeatureEnum>(n); }

/// The path of the items of list feature 60: item 0 below the level (60, 11, 1).
NestedAttributeId ListItems() {
  NestedAttributeId nested(ListOfValuesItemId(0));
  nested.PushParentFeature(F(60), u"page-ranges", AttributeValue::AVTE_LISTOFVALUES,
                           NestedAttributeLevel::NESTED_IN_LIST_OF_VALUES_FEATURE);
  return nested;
}

/// A job list holding feature 60 as a list of values with the items 0..2, item 2 holding 7.
std::unique_ptr<ListOfAttributes> JobWithList(bool listSpecified = true) {
  auto job = std::make_unique<ListOfAttributes>();
  auto list = std::make_unique<ListOfValues>();
  list->SetIsSpecified(listSpecified);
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

  ListOfAttributes empty;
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
  ListOfAttributes top;
  bool topCreated = false;
  Attribute* copies = NestedAttributeId(F(5)).FindOrCreateAttribute(top, items, AttributeValue::AVTE_INTEGER, topCreated,
                                                                    itemCreated, unspecified, visited);
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(top.GetSize(), 1u);
  EXPECT_TRUE(topCreated);
  EXPECT_FALSE(itemCreated);
}

TEST(NestedAttributeWalkTest, CreatesEveryMissingLevelOfAListOfCollections) {
  // Member 5 of the collections that are the items of list feature 61.
  NestedAttributeId member(F(5));
  member.PushParentFeature(F(61), u"covers", AttributeValue::AVTE_LISTOFVALUES,
                           NestedAttributeLevel::NESTED_IN_LIST_OF_VALUES_FEATURE);
  member.PushParent(std::make_unique<ListOfValuesItemId>(0), u"", AttributeValue::AVTE_LISTOFATTRIBUTES,
                    NestedAttributeLevel::NESTED_IN_COLLECTION);
  ListOfAttributes job;
  for (std::uint32_t index : {0u, 1u}) {
    SCOPED_TRACE(index);
    std::vector<ListOfValuesItemId> items = {ListOfValuesItemId(index)};
    bool created = false;
    bool itemCreated = false;
    bool unspecified = false;
    std::vector<NestedAttributeId::VisitedLevel> visited;
    Attribute* attribute =
        member.FindOrCreateAttribute(job, items, AttributeValue::AVTE_INTEGER, created, itemCreated, unspecified, visited);
    ASSERT_NE(attribute, nullptr);
    EXPECT_TRUE(created);
    EXPECT_TRUE(itemCreated);
    EXPECT_FALSE(unspecified);
    EXPECT_EQ(visited.size(), 3u);
    EXPECT_EQ(visited[0].second, index == 0);  // the list itself is created once
  }
  ListOfValues const& covers = static_cast<ListOfValues const&>(*job.FindAttribute(FeatureId(F(61)))->GetValue());
  ASSERT_EQ(covers.GetSize(), 2u);
  EXPECT_EQ(covers.GetElementSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  EXPECT_TRUE(covers.GetAttributeByIndex(1).GetAttributeId().IsEqual(ListOfValuesItemId(1)));
  EXPECT_NE(covers.GetAttributeValueByIndex(1).GetListValue().FindAttribute(FeatureId(F(5))), nullptr);
  // Found again without creating anything.
  std::vector<ListOfValuesItemId> items = {ListOfValuesItemId(1)};
  bool unspecified = false;
  EXPECT_EQ(member.FindListValue(job, items, true, unspecified), &covers.GetAttributeValueByIndex(1));
}

TEST(NestedAttributeWalkTest, ListItemsThatAreNoListsAreRefused) {
  ListOfAttributes list;
  FeatureId id(F(5));
  EXPECT_THROW(list.AddListAttribute(id, AttributeValue::AVTE_INTEGER), ExceptionAttributeValueTypeMismatch);
  EXPECT_EQ(list.GetSize(), 0u);
}

}  // namespace

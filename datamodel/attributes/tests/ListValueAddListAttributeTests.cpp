// Adding a list item to a list that refuses it: the caller gets a clear error, the list stays as it was.
#include <gtest/gtest.h>

#include <memory>

#include "Attribute.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "ListOfAttributes.h"

namespace {

/// A list that turns every new item down, as the interface allows: it answers none.
class RefusingList : public ListOfAttributes {
 public:
  using ListOfAttributes::AddAttribute;
  Attribute* AddAttribute(std::unique_ptr<Attribute>) override { return nullptr; }
};

TEST(ListValueAddListAttributeTest, ARefusedItemIsAClearErrorAndAddsNothing) {
  RefusingList list;
  FeatureId id(static_cast<DataModelIds::tagFeatureEnum>(210));
  EXPECT_THROW(list.AddListAttribute(id, AttributeValue::AVTE_LISTOFATTRIBUTES),
               ExceptionInvalidAttributeOperationParamter);
  EXPECT_EQ(list.GetSize(), 0u);
}

}  // namespace

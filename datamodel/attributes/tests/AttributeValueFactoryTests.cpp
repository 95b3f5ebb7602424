// The value factory: the empty value of every syntax it knows, refusing the others.
#include <gtest/gtest.h>

#include <string>

#include "AttributeValueFactory.h"
#include "ExceptionClasses.h"
#include "ListValue.h"

namespace {

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

TEST(AttributeValueFactoryTest, AnEmptyValueOfEverySyntax) {
  using V = AttributeValue;
  struct Case {
    V::AttributeValueEnum syntax;
    bool specified;
    char16_t const* cpss;
  };
  // Only the lists start specified; a list has no CPSS text of its own.
  const Case cases[] = {
      {V::AVTE_OPTION, false, nullptr},   {V::AVTE_INTEGER, false, u"0"},
      {V::AVTE_DIMENSION, false, u"0"},          {V::AVTE_STRING, false, u""},
      {V::AVTE_BOOLEAN, false, u"false"},        {V::AVTE_RANGEOFINTEGER, false, u"0x0"},
      {V::AVTE_RANGEOFDIMENSION, false, u"0x0"}, {V::AVTE_PAGESIZE, false, nullptr},
      {V::AVTE_RESOLUTION, false, nullptr},      {V::AVTE_LISTOFVALUES, true, u""},
      {V::AVTE_LISTOFATTRIBUTES, true, u""},     {V::AVTE_BYTES, false, u""},
      {V::AVTE_DATETIME, false, nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(static_cast<long>(c.syntax));
    std::unique_ptr<V> value = AttributeValueFactory().CreateAttributeValue(c.syntax);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetAttributeValueType(), c.syntax);
    EXPECT_EQ(value->IsSpecified(), c.specified);
    EXPECT_EQ(value->IsList(), c.syntax == V::AVTE_LISTOFVALUES || c.syntax == V::AVTE_LISTOFATTRIBUTES);
    EXPECT_EQ(value->GetTransactor(), nullptr);
    if (c.cpss) {
      EXPECT_EQ(Text(value->GetAsCpssString()), c.cpss);
    }
    if (value->IsList()) {
      EXPECT_TRUE(value->GetListValue().IsEmpty());
    }
  }
}

TEST(AttributeValueFactoryTest, UnknownSyntaxesAreRefused) {
  for (LONG syntax : {0L, 1L, 15L, -3L}) {
    EXPECT_THROW(AttributeValueFactory().CreateAttributeValue(static_cast<AttributeValue::AttributeValueEnum>(syntax)),
                 ExceptionUnhandledSyntax);
  }
}

}  // namespace

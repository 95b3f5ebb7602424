// Settings instance ids and nested attribute ids of dictionary entries.
#include <gtest/gtest.h>

#include <string>

#include "../../../attributes/tests/ModelFixture.h"
#include "ListOfValuesItemId.h"
#include "NestedAttributeId.h"
#include "SettingsInstanceId.h"

namespace {

// Checks the ids of settings instances and the nested ids that locate an attribute inside lists
// and collections. Text and S turn model strings and plain numbers into types the expectations can
// compare, and S can also form values that have no enumerator. A nested id is built from the
// inside out: it starts with the innermost id, and each push adds the next enclosing level, so the
// order of the pushes decides what the later queries answer.
std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

DataModelIds::SettingsEnum S(LONG n) { return static_cast<DataModelIds::SettingsEnum>(n); }

TEST(SettingsInstanceIdTest, NamesAndWildcards) {
  const char16_t* names[] = {u"SETTINGS_ANY",          u"SETTINGS_CURRENT",
                             u"SETTINGS_DEFAULT",      u"SETTINGS_CAPABILITIES",
                             u"SETTINGS_SUPPLEMENTAL_DEFAULT", u"SETTINGS_PRINTER_DEFAULT",
                             u"SETTINGS_CBRS",         u"SETTINGS_TEMP"};
  // The names stand in enum order, so value n is looked up at n - 23001: 23001 reads the first
  // name and 23008 the eighth. The array and the loop bound have to grow together.
  for (LONG n = 23001; n <= 23008; ++n) {
    EXPECT_EQ(Text(SettingsInstanceId(S(n)).GetEnumDebugDisplayString()), names[n - 23001]);
  }
  EXPECT_EQ(Text(SettingsInstanceId::GetDebugDisplayString(S(23009))), u"UNKNOWN!");
  // A number without a name is displayed with the fallback text, yet the id keeps it unchanged.
  EXPECT_EQ(SettingsInstanceId(S(23009)).GetSettingsEnum(), 23009);

  SettingsInstanceId any;
  SettingsInstanceId current(DataModelIds::SETTINGS_CURRENT);
  EXPECT_TRUE(any.IsWildcard());
  EXPECT_FALSE(any.HasParent());
  EXPECT_TRUE(current.HasParent());
  EXPECT_TRUE(current.GetParent().IsWildcard());
  EXPECT_TRUE(any.IsEqualWithWildcards(current));
  EXPECT_TRUE(current.IsEqualWithWildcards(any));
  EXPECT_TRUE(current.IsEqualWithWildcardsOnlyOnRight(any));
  // Operand order matters here: the wildcard on the left is not honoured, although the same pair
  // matches under the symmetric rule.
  EXPECT_FALSE(any.IsEqualWithWildcardsOnlyOnRight(current));
  EXPECT_FALSE(current.IsEqualWithWildcards(SettingsInstanceId(DataModelIds::SETTINGS_DEFAULT)));
  EXPECT_TRUE(current < SettingsInstanceId(DataModelIds::SETTINGS_DEFAULT));
  EXPECT_EQ(current.GetValueForChecksum(), 23002u);
}

TEST(NestedAttributeIdTest, LevelsNameTheHoldingSetting) {
  using model_fixture::Feature;
  // A member of a collection inside a list: the collection level, then the list level.
  NestedAttributeId nested(ListOfValuesItemId(0));
  EXPECT_TRUE(nested.IsTopLevel());
  EXPECT_TRUE(nested.GetSettingId().IsWildcard());
  nested.PushParentFeature(Feature(61), u"cover", AttributeValue::AVTE_LISTOFATTRIBUTES,
                           NestedAttributeLevel::NESTED_IN_COLLECTION);
  EXPECT_TRUE(nested.GetSettingId().IsWildcard());  // collections do not hold the attribute
  EXPECT_TRUE(nested.GetSettingName().IsEmpty());
  nested.PushParentFeature(Feature(60), u"covers", AttributeValue::AVTE_LISTOFVALUES,
                           NestedAttributeLevel::NESTED_IN_LIST_OF_VALUES_FEATURE);
  EXPECT_FALSE(nested.IsTopLevel());
  // The list level supplies the holding setting, so the answer is 60, while the collection 61
  // pushed before it is passed over.
  EXPECT_TRUE(nested.GetSettingId().IsEqual(FeatureId(Feature(60))));
  EXPECT_EQ(Text(nested.GetSettingName()), u"covers");
  // Unlike the holding setting, this test also takes collection levels into account.
  EXPECT_TRUE(nested.IsNestedBelow(FeatureId(Feature(61))));
  EXPECT_FALSE(nested.IsNestedBelow(FeatureId(Feature(62))));
  // Ancestors count from the outermost level: 60 was pushed last and has index 0, 61 was pushed
  // first and has index 1.
  EXPECT_TRUE(nested.GetAncestor(0).m_pId->IsEqual(FeatureId(Feature(60))));
  EXPECT_TRUE(nested.GetAncestor(1).m_pId->IsEqual(FeatureId(Feature(61))));
  std::unique_ptr<AttributeId> collection = nested.GetEnclosingCollectionFeature();
  ASSERT_NE(collection, nullptr);
  EXPECT_TRUE(collection->IsEqual(FeatureId(Feature(61))));

  NestedAttributeId copy(nested);
  EXPECT_TRUE(copy == nested);
  NestedAttributeId plain(Feature(5));
  EXPECT_FALSE(plain == nested);
  // An id is not nested below itself; without pushed levels there is nothing to be below.
  EXPECT_FALSE(plain.IsNestedBelow(FeatureId(Feature(5))));
  EXPECT_EQ(plain.GetEnclosingCollectionFeature(), nullptr);
  plain = nested;
  EXPECT_TRUE(plain == nested);

  NestedAttributeId capability(CapabilityId(Feature(5), DataModelIds::CAPTYPE_SUPPORTED_VALUES));
  capability.PushParentCapability(CapabilityId(Feature(6), DataModelIds::CAPTYPE_SUPPORTED_VALUES), u"media-supported");
  // The push names no kind itself; the level is recorded as a list-of-values capability and, as
  // such, supplies the setting id 6.
  EXPECT_EQ(capability.GetAncestor(0).m_eKind, NestedAttributeLevel::NESTED_IN_LIST_OF_VALUES_CAPABILITY);
  EXPECT_EQ(capability.GetSettingId().GetFeatureEnum(), 6);
}

}  // namespace

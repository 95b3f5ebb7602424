// Identifiers answered from the thread's dictionaries: names, default names, nesting, context
// companions, capability names, and values found, created and shared at run time.
#include <gtest/gtest.h>

#include <string>

#include "CapabilityId.h"
#include "ExceptionClasses.h"
#include "FeatureIdList.h"
#include "ModelFixture.h"
#include "ValueId.h"

namespace {

using namespace model_fixture;

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

class IdentifierDictionaryTest : public ::testing::Test {
 protected:
  ModelFixture m_model;
};

TEST_F(IdentifierDictionaryTest, FeaturesByNameAndDefaultName) {
  EXPECT_EQ(FeatureId(CXString(u"copies")).GetFeatureEnum(), kCopies);
  EXPECT_EQ(FeatureId(CXString(u"copies-default")).GetFeatureEnum(), kCopies);
  EXPECT_EQ(Text(FeatureId(Feature(kCopies)).GetUniqueNameForDefaults()), u"copies-default");
  EXPECT_EQ(Text(FeatureId(Feature(kMedia)).GetUniqueNameForDefaults()), u"media");
  EXPECT_EQ(Text(FeatureId(Feature(kCopies)).GetAsCpssString()), u"copies");
  // A list feature is known by the list's name.
  EXPECT_EQ(Text(FeatureId(Feature(kPageRanges)).GetUniqueName()), u"page-ranges");
  EXPECT_EQ(Text(FeatureId(Feature(kPageRanges)).GetFeatureLeafName()), u"page-range");

  struct Case {
    char16_t const* name;
    bool exists;
  };
  const Case cases[] = {{u"copies", true}, {u"copies-default", true}, {u"Copies", false},
                        {u"media-default", false}, {u"", false}, {u"page-ranges", true}};
  for (Case const& c : cases) {
    EXPECT_EQ(FeatureId::DoesFeatureIdExist(CXString(c.name)), c.exists) << Text(CXString(c.name)).size();
  }
  EXPECT_TRUE(FeatureId::DoesFeatureIdExist(Feature(kMedia)));
  EXPECT_FALSE(FeatureId::DoesFeatureIdExist(Feature(8)));
  EXPECT_THROW(FeatureId(CXString(u"nothing")), ExceptionUnknownKeyRequest);
  EXPECT_THROW(FeatureId(Feature(8)).GetSyntax(), ExceptionUnknownKeyRequest);
  EXPECT_EQ(Text(FeatureId(Feature(kCopies)).GetDumpDisplayString(true)), u"Feat='copies' 5 (0x5)");
}

TEST_F(IdentifierDictionaryTest, SyntaxAndNesting) {
  FeatureId pageRanges(Feature(kPageRanges));
  EXPECT_EQ(pageRanges.GetSyntax(), AttributeValue::AVTE_RANGEOFINTEGER);
  EXPECT_EQ(pageRanges.GetUniqueSyntax(), AttributeValue::AVTE_LISTOFVALUES);
  EXPECT_FALSE(pageRanges.IsListOfValuesOfListOfAttributes());
  EXPECT_TRUE(FeatureId(Feature(kCovers)).IsListOfValuesOfListOfAttributes());
  EXPECT_EQ(FeatureId(Feature(kCopies)).GetUniqueSyntax(), AttributeValue::AVTE_INTEGER);
  EXPECT_TRUE(pageRanges.IsNestedBelow(pageRanges));
  EXPECT_FALSE(FeatureId(Feature(kCopies)).IsNestedBelow(FeatureId(Feature(kCopies))));
  EXPECT_EQ(FeatureId(Feature(kCopies)).GetParentFeature(), nullptr);
  EXPECT_EQ(pageRanges.GetParentFeature(), nullptr);  // its only level is itself
  EXPECT_TRUE(FeatureId(Feature(kMedia)).AreDynamicallyGeneratedValuesAllowed());
  EXPECT_FALSE(FeatureId(Feature(kCopies)).AreDynamicallyGeneratedValuesAllowed());
  EXPECT_TRUE(FeatureId(Feature(kMedia)).GetFeaturesWithSameValues().IsFeatureInList(FeatureId(Feature(kMediaAlt))));
}

TEST_F(IdentifierDictionaryTest, ContextCompanions) {
  FeatureId finishing(Feature(kFinishing));
  FeatureId context(Feature(kFinishingContext));
  FeatureId copies(Feature(kCopies));
  EXPECT_TRUE(finishing.IsContextParentFeature());
  EXPECT_TRUE(context.IsCpssContextFeature());
  EXPECT_TRUE(FeatureId(Feature(kTray)).IsImpliedParentFeature());
  EXPECT_FALSE(copies.IsParentFeature());

  EXPECT_EQ(Text(finishing.GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature()), u"finishing-context");
  EXPECT_EQ(Text(context.GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature()), u"finishing-context");
  EXPECT_EQ(Text(copies.GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature()), u"copies");
  EXPECT_EQ(Text(context.GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature()), u"finishing");
  EXPECT_EQ(Text(finishing.GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature()), u"finishing");

  ASSERT_NE(finishing.TryToGetCorrespondingContextFeature(), nullptr);
  EXPECT_EQ(finishing.TryToGetCorrespondingContextFeature()->GetFeatureEnum(), kFinishingContext);
  EXPECT_EQ(context.TryToGetCorrespondingContextFeature(), nullptr);
  EXPECT_EQ(FeatureId(Feature(kCovers)).TryToGetCorrespondingContextFeature(), nullptr);  // no such companion
  ASSERT_NE(context.TryToGetParentFeatureCorrespondingToThisContextFeature(), nullptr);
  EXPECT_EQ(context.TryToGetParentFeatureCorrespondingToThisContextFeature()->GetFeatureEnum(), kFinishing);
  EXPECT_EQ(finishing.TryToGetParentFeatureCorrespondingToThisContextFeature(), nullptr);
}

TEST_F(IdentifierDictionaryTest, CapabilitiesByNameAndType) {
  CapabilityId byName(CXString(u"media-supported"));
  EXPECT_EQ(byName.GetFeatureEnum(), kMedia);
  EXPECT_EQ(byName.GetCapabilityTypeEnum(), DataModelIds::CAPTYPE_SUPPORTED_VALUES);
  EXPECT_EQ(Text(byName.GetAsCpssString()), u"media-supported");
  EXPECT_EQ(byName.GetCpssSyntax().GetSyntaxEnum(), CpssSyntax::ECPSS_1SETOF_KEYWORD);

  CapabilityId byParts(CXString(u"copies"), CXString(u"range"));
  EXPECT_EQ(byParts.GetFeatureEnum(), kCopies);
  EXPECT_EQ(byParts.GetCapabilityTypeEnum(), DataModelIds::CAPTYPE_INT_RANGE);
  EXPECT_EQ(byParts.GetSpecScopeEnum(), DataModelIds::ESS_DRIVER_DEFINED);
  EXPECT_EQ(CapabilityId(CXString(u"copies"), CXString(u"Range")).GetCapabilityTypeEnum(),
            DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
  EXPECT_THROW(CapabilityId(CXString(u"nothing"), CXString(u"range")), ExceptionUnknownKeyRequest);
  EXPECT_THROW(CapabilityId(CXString(u"nothing-supported")), ExceptionUnknownKeyRequest);

  EXPECT_TRUE(CapabilityId::DoesCapabilityIdExist(FeatureId(Feature(kMedia)), DataModelIds::CAPTYPE_SUPPORTED_VALUES));
  EXPECT_FALSE(CapabilityId::DoesCapabilityIdExist(FeatureId(Feature(kMedia)), DataModelIds::CAPTYPE_INT_RANGE));
  EXPECT_TRUE(CapabilityId::DoesCapabilityIdExist(CXString(u"copies-supported")));
  EXPECT_EQ(CapabilityId::GetCapabilityTypes(Feature(kCopies)),
            std::vector<DataModelIds::CapabilityTypeEnum>{DataModelIds::CAPTYPE_INT_RANGE});
  EXPECT_TRUE(CapabilityId::GetCapabilityTypes(Feature(kMediaAlt)).empty());
  // The form in place gives the same types, replacing what it held.
  CapabilityId::CapabilityTypeList inPlace;
  inPlace.push_back(DataModelIds::CAPTYPE_SUPPORTED_VALUES);
  for (LONG feature : {kCopies, kMedia, kMediaAlt}) {
    CapabilityId::GetCapabilityTypes(Feature(feature), inPlace);
    EXPECT_EQ(std::vector<DataModelIds::CapabilityTypeEnum>(inPlace.begin(), inPlace.end()),
              CapabilityId::GetCapabilityTypes(Feature(feature)))
        << feature;
  }

  EXPECT_EQ(Text(byName.GetDumpDisplayString(true)),
            u"Cap='media-supported' 6 (0x6) & CAPTYPE_SUPPORTED_VALUES (24005 / 0x5dc5)");
  EXPECT_EQ(Text(CapabilityId(Feature(kMediaAlt), DataModelIds::CAPTYPE_INT_RANGE).GetDumpDisplayString(true)),
            u"Cap=Feat='media-alt' 7 (0x7) & CAPTYPE_INT_RANGE (24002 / 0x5dc2)");
}

TEST_F(IdentifierDictionaryTest, ValuesByKeywordAndMembership) {
  FeatureId media(Feature(kMedia));
  ValueId a4(media, CXString(u"a4"));
  EXPECT_EQ(a4.GetValueEnum(), kA4);
  EXPECT_EQ(Text(a4.GetAsCpssString()), u"a4");
  EXPECT_EQ(Text(a4.GetDumpDisplayString(true)), u"'a4' 6001 (0x1771)");
  EXPECT_TRUE(a4.IsAssociatedWithThisFeature(media));
  EXPECT_FALSE(a4.IsAssociatedWithAnyFeature());
  EXPECT_THROW(ValueId(FeatureId(Feature(kMediaAlt)), CXString(u"a4")), ExceptionUnknownKeyRequest);
  EXPECT_FALSE(ValueId::DoesValueIdExist(FeatureId(Feature(kMediaAlt)), CXString(u"a4")));
  EXPECT_TRUE(ValueId::DoesValueIdExist(Value(kA4)));

  // Declared for every feature, yet associated with no feature in particular.
  ValueId everywhere(Value(kEverywhere));
  EXPECT_TRUE(everywhere.IsAssociatedWithAnyFeature());
  EXPECT_FALSE(everywhere.IsAssociatedWithThisFeature(FeatureId(Feature(kMediaAlt))));

  a4.ChangeAssociatedDisplayString(CXString(u"A4 paper"));
  EXPECT_EQ(Text(ValueId(Value(kA4)).GetDisplayString()), u"A4 paper");
  EXPECT_EQ(Text(ValueId(Value(kA4)).GetValueName()), u"a4");
  EXPECT_EQ(Text(ValueId::GetCpssDisplayStringForValueList({a4, ValueId(Value(kLetter))})), u"a4, letter");
}

TEST_F(IdentifierDictionaryTest, ValuesCreatedForOptionFeaturesOnly) {
  FeatureId media(Feature(kMedia));
  ValueId created = ValueId::GetValueIdForStringValue(media, CXString(u"custom-1"));
  EXPECT_TRUE(created.IsDynamicallyGeneratedAttributeId());
  // The feature's value group followed by the feature itself.
  FeatureIdList expected(Feature(kMediaAlt));
  expected.AddFeature(media);
  EXPECT_TRUE(created.GetAssociatedFeatures() == expected);
  EXPECT_EQ(created.GetSyntax(), AttributeValue::AVTE_OPTION);

  // Asking again finds it; a display text changes only the display text.
  ValueId again = ValueId::GetValueIdForStringValue(media, CXString(u"custom-1"), CXString(u"Custom one"));
  EXPECT_EQ(again.GetValueEnum(), created.GetValueEnum());
  EXPECT_EQ(Text(again.GetDisplayString()), u"Custom one");
  EXPECT_EQ(Text(again.GetValueName()), u"custom-1");

  // Numbers come from one counter and are not reused.
  ValueId next = ValueId::CreateNewValue(media, CXString(u"custom-2"), Value(ValueId::kWildcardValue));
  EXPECT_EQ(next.GetValueEnum(), created.GetValueEnum() + 1);
  EXPECT_GE(created.GetValueEnum(), ValueId::kFirstDynamicValue);

  EXPECT_THROW(ValueId::GetValueIdForStringValue(FeatureId(Feature(kCopies)), CXString(u"five")),
               ExceptionUnknownKeyRequest);
  EXPECT_THROW(ValueId::CreateNewValue(media, CXString(u"a4"), Value(ValueId::kWildcardValue)),
               ExceptionDuplicateDictionaryIndexEntry);
  EXPECT_THROW(ValueId::CreateNewValue(media, CXString(u"fresh"), Value(kLetter)), ExceptionDuplicateDictionaryIndexEntry);
  // A refused keyword uses up no number.
  ValueId after = ValueId::CreateNewValue(media, CXString(u"custom-3"), Value(ValueId::kWildcardValue));
  EXPECT_EQ(after.GetValueEnum(), next.GetValueEnum() + 1);
  ValueId wanted = ValueId::CreateNewValue(media, CXString(u"custom-4"), CXString(u"Four"), Value(9000));
  EXPECT_EQ(wanted.GetValueEnum(), 9000);
  EXPECT_EQ(Text(wanted.GetDisplayString()), u"Four");
}

TEST_F(IdentifierDictionaryTest, SharingValuesBetweenFeatures) {
  FeatureId media(Feature(kMedia));
  FeatureId alt(Feature(kMediaAlt));
  ValueId::ShareValuesBetweenTheseFeatures(media, alt);
  for (LONG value : {kA4, kLetter, kTray1}) {
    EXPECT_TRUE(ValueId(Value(value)).IsAssociatedWithThisFeature(media)) << value;
    EXPECT_TRUE(ValueId(Value(value)).IsAssociatedWithThisFeature(alt)) << value;
  }
  EXPECT_EQ(ValueId(alt, CXString(u"a4")).GetValueEnum(), kA4);
  // Sharing again leaves entries that already list the feature as they are.
  ValueId::ShareValuesBetweenTheseFeatures(media, alt);
  EXPECT_EQ(ValueId(Value(kA4)).GetAssociatedFeatures().GetNumberOfFeatures(), 2u);
  // A feature without values takes those of the other.
  ValueId::ShareValuesBetweenTheseFeatures(FeatureId(Feature(kMediaType)), media);
  EXPECT_TRUE(ValueId(Value(kLetter)).IsAssociatedWithThisFeature(FeatureId(Feature(kMediaType))));
}

}  // namespace

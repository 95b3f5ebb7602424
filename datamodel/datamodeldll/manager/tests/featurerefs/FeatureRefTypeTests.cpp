// Which reference class serves which syntax, and where a reference of the wrong class is refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BooleanFeatureRef.h"
#include "BytesFeatureRef.h"
#include "DateTimeFeatureRef.h"
#include "DimensionFeatureRef.h"
#include "ExceptionClasses.h"
#include "FeatureRefFixture.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesCapability.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "OptionFeatureRef.h"
#include "RangeFeatureRef.h"
#include "RangeOfDimensionFeatureRef.h"
#include "ResolutionFeatureRef.h"
#include "StringFeatureRef.h"
#include "tlmwin/unicode.h"

using namespace refs_fixture;

namespace {

// Exercises typed references to features that share one set of components: which reference class a
// path leads to, how the path is completed, and what happens when class and syntax disagree. The
// tests start from a reference to the root collection or to one list, ask it for further
// references and compare their type and path. A mismatch must surface as an exception whose
// reported function and line are part of the expected result. The later tests follow values
// through the settings behind a reference and check the capability view a collection builds for
// its members.
std::string Utf8(CXString const& text) {
  // The length is handed over explicitly, so the view spans exactly GetLength() units and does not
  // end at the first zero unit.
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

// GoogleTest constructs a new object of this class for each test, and the two helpers build their
// references from that object's components.
class FeatureRefTypeTest : public RefTest {
 protected:
  // The empty path stands for the root collection, so paths given to its getters start at the top
  // level.
  ListOfFeaturesRef Job() { return ListOfFeaturesRef(m_components, FeatureIdWithContext()); }
  // The path carries no item id, so the reference means the list as a whole and its getters take
  // zero-based item indexes.
  ListOfValuesRef List(LONG feature) { return ListOfValuesRef(m_components, Path({feature})); }
};

// Takes each path through the collection's generic getter, which has to choose the class from the
// path alone, and then checks that the choice survives cloning.
TEST_F(FeatureRefTypeTest, EachSyntaxIsServedByItsClass) {
  struct Row {
    FeatureIdWithContext path;  // relative to the job
    FeatureRefEnum type;
    // Both the expected display text of the type and the label that identifies a failing row.
    char const* text;
  };
  // A negative id after a list selects an item: -1 is the item at index 0 and -3 the item at index
  // 2. With the id the item's class is expected; without it, kMediaList gives a list of values.
  const Row rows[] = {
      {Path({kCovers, -1}), FEATURE_REF_LIST_OF_FEATURES, "FEATURE_REF_LIST_OF_FEATURES"},
      {Path({kFinishing}), FEATURE_REF_LIST_OF_FEATURES, "FEATURE_REF_LIST_OF_FEATURES"},
      {Path({kMediaList}), FEATURE_REF_LIST_OF_VALUES, "FEATURE_REF_LIST_OF_VALUES"},
      {Path({kMedia}), FEATURE_REF_OPTION_FEATURE, "FEATURE_REF_OPTION_FEATURE"},
      {Path({1}), FEATURE_REF_OPTION_FEATURE, "FEATURE_REF_OPTION_FEATURE"},  // the wildcard feature
      {Path({kCopies}), FEATURE_REF_INTEGER_FEATURE, "FEATURE_REF_INTEGER_FEATURE"},
      {Path({kWidth}), FEATURE_REF_DIMENSION_FEATURE, "FEATURE_REF_DIMENSION_FEATURE"},
      {Path({kName}), FEATURE_REF_STRING_FEATURE, "FEATURE_REF_STRING_FEATURE"},
      {Path({kResolution}), FEATURE_REF_RESOLUTION_FEATURE, "FEATURE_REF_RESOLUTION_FEATURE"},
      {Path({kPages}), FEATURE_REF_RANGE_FEATURE, "FEATURE_REF_RANGE_FEATURE"},
      {Path({kMargins}), FEATURE_REF_RANGE_OF_DIMENSION_FEATURE, "FEATURE_REF_RANGE_OF_DIMENSION_FEATURE"},
      {Path({kDuplex}), FEATURE_REF_BOOLEAN_FEATURE, "FEATURE_REF_BOOLEAN_FEATURE"},
      {Path({kBlob}), FEATURE_REF_BYTES_FEATURE, "FEATURE_REF_BYTES_FEATURE"},
      {Path({kWhen}), FEATURE_REF_DATETIME_FEATURE, "FEATURE_REF_DATETIME_FEATURE"},
      // An item of a list is served by the class of the item syntax.
      {Path({kCounts, -3}), FEATURE_REF_INTEGER_FEATURE, "FEATURE_REF_INTEGER_FEATURE"},
      {Path({kBlobs, -1}), FEATURE_REF_BYTES_FEATURE, "FEATURE_REF_BYTES_FEATURE"},
  };
  for (Row const& row : rows) {
    std::unique_ptr<FeatureRef> reference = Job().GetFeature(row.path);
    // Fatal on purpose, because the following lines dereference the pointer.
    ASSERT_TRUE(reference) << row.text;
    EXPECT_EQ(reference->GetFeatureRefType(), row.type) << row.text;
    EXPECT_EQ(Utf8(FeatureRef::GetDebugDisplayString(reference->GetFeatureRefType())), row.text);
    // The clone is made through the base pointer, so this shows that the concrete class is kept
    // and not cut down to the base.
    EXPECT_EQ(reference->Clone()->GetFeatureRefType(), row.type) << row.text;
  }
  // Numbers that name no type, here 0 and 13, must yield this fixed text instead of an exception.
  EXPECT_EQ(Utf8(FeatureRef::GetDebugDisplayString(0)), "UNKNOWN!");
  EXPECT_EQ(Utf8(FeatureRef::GetDebugDisplayString(13)), "UNKNOWN!");
}

// Asks each list twice for the same fact: once for the type it says it contains, once by making an
// item reference and looking at that reference's type.
TEST_F(FeatureRefTypeTest, ItemsOfAListAreServedByTheClassOfTheirSyntax) {
  struct Row {
    LONG list;
    FeatureRefEnum type;
  };
  const Row rows[] = {
      {kMediaList, FEATURE_REF_OPTION_FEATURE},       {kCounts, FEATURE_REF_INTEGER_FEATURE},
      {kWidths, FEATURE_REF_DIMENSION_FEATURE},       {kNames, FEATURE_REF_STRING_FEATURE},
      {kFlags, FEATURE_REF_BOOLEAN_FEATURE},          {kPageRanges, FEATURE_REF_RANGE_FEATURE},
      {kMarginList, FEATURE_REF_RANGE_OF_DIMENSION_FEATURE}, {kResolutions, FEATURE_REF_RESOLUTION_FEATURE},
      {kCovers, FEATURE_REF_LIST_OF_FEATURES},        {kBlobs, FEATURE_REF_BYTES_FEATURE},
      {kWhens, FEATURE_REF_DATETIME_FEATURE},
  };
  for (Row const& row : rows) {
    ListOfValuesRef list = List(row.list);
    EXPECT_EQ(list.GetContainedFeatureRefType(), row.type) << row.list;
    // The test puts nothing into the list first, so index 2 is only an address here, not a stored
    // item.
    std::unique_ptr<FeatureRef> item = list.GetFeature(2);
    EXPECT_EQ(item->GetFeatureRefType(), row.type) << row.list;
    // An index becomes an id by -(index + 1), so index 2 gives -3.
    EXPECT_TRUE(item->GetFeatureIdWithContextRef().IsEqual(Path({row.list, -3}))) << row.list;
  }
}

TEST_F(FeatureRefTypeTest, AReferenceToAWholeListAddressesItsFirstItem) {
  // A string reference to a list of strings reads and writes item 0; the list reference keeps the list.
  StringFeatureRef first(m_components, Path({kNames}));
  // The class of the reference decides how the path is completed: a string reference needs one
  // string, so {kNames} becomes {kNames, -1}.
  EXPECT_TRUE(first.GetFeatureIdWithContextRef().IsEqual(Path({kNames, -1})));
  // Writing through the completed path also creates the item, which the list below counts as its
  // only one.
  first.SetValue(CXString(u"alpha"));
  ListOfValuesRef list(m_components, Path({kNames}));
  EXPECT_TRUE(list.GetFeatureIdWithContextRef().IsEqual(Path({kNames})));
  EXPECT_EQ(list.GetNumItems(), 1u);
  CXString text;
  // Index 0 of the list and the string reference share the id -1, so text written through one is
  // read through the other.
  EXPECT_TRUE(list.GetStringFeature(0).GetValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
  EXPECT_EQ(Utf8(text), "alpha");
  // A list inside the path gets its item id too.
  IntegerFeatureRef nested(m_components, Path({kCovers, kCopies}));
  // An id is inserted only where a list is crossed without one. kCopies is not a list, so nothing
  // follows it.
  EXPECT_TRUE(nested.GetFeatureIdWithContextRef().IsEqual(Path({kCovers, -1, kCopies})));
}

// Built directly, an option reference accepts these syntaxes. The collection's generic getter
// still refuses kPaper, as a row of the next test shows.
TEST_F(FeatureRefTypeTest, OptionReferencesServeSyntaxesWithoutAClassOfTheirOwn) {
  EXPECT_NO_THROW(OptionFeatureRef(m_components, Path({kPaper})));
  EXPECT_NO_THROW(OptionFeatureRef(m_components, Path({kOpen})));
}

// Every refusal is ExceptionFeatureIsOfADifferentType with an empty message from a fixed line.
TEST_F(FeatureRefTypeTest, MismatchesThrowFromTheirLines) {
  struct Row {
    char const* function;
    // The line the exception itself reports. An edit that changes the reported number needs the
    // matching row changed with it.
    unsigned int line;
    // Wrapping the call delays it until the loop runs it inside the try block; the reference it
    // would return is dropped.
    std::function<void()> call;
  };
  // A named object, because the lambdas capture it by reference and run later, in the loop.
  ListOfFeaturesRef job = Job();
  // The collection's getters come in two overloads, one taking a feature id and one taking a path,
  // and each reports its own line: GetIntegerFeature gives 214 for F(kName) and 196 for
  // Path({kName}). The Create calls on a list are expected to report the matching Get function.
  const Row rows[] = {
      {"FeatureRef::FeatureRef", 103, [&] { IntegerFeatureRef(m_components, Path({kDuplex})); }},
      {"FeatureRef::FeatureRef", 103, [&] { ListOfValuesRef(m_components, Path({kCopies})); }},
      {"FeatureRef::FeatureRef", 103, [&] { ListOfValuesRef(m_components, Path({kMediaList, -1})); }},
      {"FeatureRef::FeatureRef", 103, [&] { IntegerFeatureRef(m_components, Path({1})); }},  // the wildcard
      // A page size is served by no other class; through the collection it cannot be reached.
      {"FeatureRef::FeatureRef", 103, [&] { job.GetFeature(Path({kPaper})); }},
      {"ListOfFeaturesRef::GetOptionFeature", 181, [&] { job.GetOptionFeature(F(kDuplex)); }},
      {"ListOfFeaturesRef::GetOptionFeature", 163, [&] { job.GetOptionFeature(Path({kDuplex})); }},
      {"ListOfFeaturesRef::GetListOfFeatures", 98, [&] { job.GetListOfFeatures(F(kCopies)); }},
      {"ListOfFeaturesRef::GetListOfFeatures", 80, [&] { job.GetListOfFeatures(Path({kCopies})); }},
      {"ListOfFeaturesRef::GetListOfValues", 148, [&] { job.GetListOfValues(F(kCopies)); }},
      {"ListOfFeaturesRef::GetListOfValues", 122, [&] { job.GetListOfValues(Path({kMediaList, -1})); }},
      {"ListOfFeaturesRef::GetIntegerFeature", 214, [&] { job.GetIntegerFeature(F(kName)); }},
      {"ListOfFeaturesRef::GetDimensionFeature", 229, [&] { job.GetDimensionFeature(Path({kCopies})); }},
      {"ListOfFeaturesRef::GetBooleanFeature", 280, [&] { job.GetBooleanFeature(F(kCopies)); }},
      {"ListOfFeaturesRef::GetStringFeature", 295, [&] { job.GetStringFeature(Path({kCopies})); }},
      {"ListOfFeaturesRef::GetResolutionFeature", 346, [&] { job.GetResolutionFeature(F(kCopies)); }},
      {"ListOfFeaturesRef::GetBytesFeature", 361, [&] { job.GetBytesFeature(Path({kCopies})); }},
      {"ListOfFeaturesRef::GetDateTimeFeature", 412, [&] { job.GetDateTimeFeature(F(kCopies)); }},
      {"ListOfFeaturesRef::GetRangeFeature", 427, [&] { job.GetRangeFeature(Path({kCopies})); }},
      {"ListOfFeaturesRef::GetRangeOfDimensionFeature", 478, [&] { job.GetRangeOfDimensionFeature(F(kCopies)); }},
      {"ListOfFeaturesRef::GetIntegerFeature", 196, [&] { job.GetIntegerFeature(Path({kName})); }},
      {"ListOfFeaturesRef::GetDimensionFeature", 247, [&] { job.GetDimensionFeature(F(kCopies)); }},
      {"ListOfFeaturesRef::GetBooleanFeature", 262, [&] { job.GetBooleanFeature(Path({kCopies})); }},
      {"ListOfFeaturesRef::GetStringFeature", 313, [&] { job.GetStringFeature(F(kCopies)); }},
      {"ListOfFeaturesRef::GetResolutionFeature", 328, [&] { job.GetResolutionFeature(Path({kCopies})); }},
      {"ListOfFeaturesRef::GetBytesFeature", 379, [&] { job.GetBytesFeature(F(kCopies)); }},
      {"ListOfFeaturesRef::GetDateTimeFeature", 394, [&] { job.GetDateTimeFeature(Path({kCopies})); }},
      {"ListOfFeaturesRef::GetRangeFeature", 445, [&] { job.GetRangeFeature(F(kCopies)); }},
      {"ListOfFeaturesRef::GetRangeOfDimensionFeature", 460, [&] { job.GetRangeOfDimensionFeature(Path({kCopies})); }},
      {"ListOfValuesRef::GetContainedFeatureRefType", 95, [&] { List(kPapers).GetContainedFeatureRefType(); }},
      {"ListOfValuesRef::GetListOfFeatures", 115, [&] { List(kCounts).GetListOfFeatures(0); }},
      {"ListOfValuesRef::GetOptionFeature", 134, [&] { List(kCounts).GetOptionFeature(0); }},
      {"ListOfValuesRef::GetIntegerFeature", 150, [&] { List(kNames).CreateIntegerFeature(); }},
      {"ListOfValuesRef::GetDimensionFeature", 166, [&] { List(kCounts).GetDimensionFeature(1); }},
      {"ListOfValuesRef::GetBooleanFeature", 182, [&] { List(kCounts).GetBooleanFeature(0); }},
      {"ListOfValuesRef::GetStringFeature", 198, [&] { List(kCounts).CreateStringFeature(4); }},
      {"ListOfValuesRef::GetResolutionFeature", 214, [&] { List(kCounts).GetResolutionFeature(0); }},
      {"ListOfValuesRef::GetBytesFeature", 230, [&] { List(kCounts).GetBytesFeature(0); }},
      {"ListOfValuesRef::GetDateTimeFeature", 246, [&] { List(kCounts).GetDateTimeFeature(0); }},
      {"ListOfValuesRef::GetRangeFeature", 262, [&] { List(kCounts).GetRangeFeature(0); }},
      {"ListOfValuesRef::GetRangeOfDimensionFeature", 278, [&] { List(kCounts).GetRangeOfDimensionFeature(0); }},
  };
  for (Row const& row : rows) {
    try {
      row.call();
      // Reached only when the call returned normally. The failure is not fatal, so the remaining
      // rows still run; an exception of another type is not caught here and ends the test.
      ADD_FAILURE() << row.function << " did not throw";
    } catch (ExceptionFeatureIsOfADifferentType const& error) {
      EXPECT_EQ(Utf8(error.GetExceptionLocationFunctionName()), row.function);
      EXPECT_EQ(error.GetExceptionLocationLineNumber(), row.line) << row.function;
    }
  }
}

// Looks features up by bare id. The id of a media-col member gains its parent, so kMediaType
// becomes {kMediaCol, kMediaType}, while a direct member of the job such as kCopies keeps a path
// of one element.
TEST_F(FeatureRefTypeTest, AMemberOfMediaColIsReachedThroughIt) {
  std::unique_ptr<FeatureRef> mediaType = Job().GetFeature(F(kMediaType));
  EXPECT_TRUE(mediaType->GetFeatureIdWithContextRef().IsEqual(Path({kMediaCol, kMediaType})));
  std::unique_ptr<FeatureRef> copies = Job().GetFeature(F(kCopies));
  EXPECT_TRUE(copies->GetFeatureIdWithContextRef().IsEqual(Path({kCopies})));
  // A list of values without an item id is the list; with one, the item.
  EXPECT_EQ(Job().GetFeature(F(kCounts))->GetFeatureRefType(), FEATURE_REF_LIST_OF_VALUES);
  // The id -2 selects the second item, so the answer changes from the list's class to the integer
  // class.
  EXPECT_EQ(Job().GetFeature(Path({kCounts, -2}))->GetFeatureRefType(), FEATURE_REF_INTEGER_FEATURE);
}

// Assignment takes over the path of the right-hand side but keeps the settings of the left-hand
// side.
TEST_F(FeatureRefTypeTest, AssignmentReaimsAReferenceInsideItsOwnSettings) {
  // A second settings object with an id of its own, SETTINGS_TEMP, so the reference can be asked
  // which settings it ended up in.
  Settings other(SettingsContext(SettingsInstanceId(SETTINGS_TEMP), &m_services.GetFeatureChangeObserverManagerRef(),
                                 &m_services.GetEventObserverManagerRef(), &m_services, nullptr, nullptr,
                                 &m_services.GetFeaturePoliciesRef(), nullptr, true, IOECONTEXT_EXCLUSIVE));
  FeatureRefComponents otherComponents(m_services, other, m_services.GetFeaturePoliciesRef(), m_capabilities, m_defaults);
  // The two numbers tell the outcomes apart: 7 sits at the new path in the current settings, and 3
  // at the old path in the other settings. Reading 7 therefore needs the new path together with
  // the old settings.
  Current().SetIntegerValue(Path({kCounts, -1}), 7);
  other.SetIntegerValue(Path({kCopies}), 3);

  IntegerFeatureRef reference(m_components, Path({kCopies}));
  reference = IntegerFeatureRef(otherComponents, Path({kCounts, -1}));
  EXPECT_TRUE(reference.GetFeatureIdWithContextRef().IsEqual(Path({kCounts, -1})));
  EXPECT_EQ(reference.GetSettingsInstanceId().GetSettingsEnum(), SETTINGS_CURRENT);
  // Starts at a number other than 7, so a read that leaves it untouched fails the comparison.
  int value = 0;
  EXPECT_TRUE(reference.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
  EXPECT_EQ(value, 7);
}

TEST_F(FeatureRefTypeTest, TheCollectionViewCountsItsMembersAndTheirJobTicketParts) {
  // The members get different roles: copies is only importable, media importable and exportable,
  // duplex only printed. Mixing up two of the roles would change an answer below.
  m_capabilities.members = {kCopies, kMedia, kDuplex};
  m_capabilities.importable = {kCopies, kMedia};
  m_capabilities.exportable = {kMedia};
  m_capabilities.printed = {kDuplex};
  // Without job-ticket support no member takes part.
  std::unique_ptr<ListOfFeaturesCapability const> plain = Job().GetListOfFeaturesCapabilities();
  EXPECT_EQ(plain->GetCapabilityType(), CAPABILITY_LIST_OF_FEATURES);
  EXPECT_EQ(plain->GetNumberOfFeatures(), 3u);
  EXPECT_TRUE(plain->IsSupported(F(kMedia)));
  EXPECT_FALSE(plain->IsSupported(F(kName)));
  // The three answers are joined by "or", so the expectation holds only when all of them are false
  // for the member.
  for (LONG member : m_capabilities.members) {
    EXPECT_FALSE(plain->IsLoadedFromJotf(F(member)) || plain->IsSavedInJotf(F(member)) || plain->IsPrintedInJotf(F(member)));
  }
  try {
    // Three members occupy the indexes 0 to 2, which makes 3 the first index out of bounds.
    plain->GetFeatureId(3);
    ADD_FAILURE() << "no throw past the last member";
  } catch (ExceptionIndexOutOfBounds const& error) {
    EXPECT_EQ(error.GetExceptionLocationLineNumber(), 147u);
  }

  // Supporting this one feature is what brings the job-ticket answers into play. The view is then
  // requested again, since the members are asked about while a view is being built.
  m_capabilities.supported = {Path({kPrintJotf})};
  std::unique_ptr<ListOfFeaturesCapability const> jotf = Job().GetListOfFeaturesCapabilities();
  // Index 0 is the first entry of the member list above, so the view keeps that order.
  EXPECT_EQ(jotf->GetFeatureId(0).GetFeatureEnum(), kCopies);
  EXPECT_TRUE(jotf->IsLoadedFromJotf(F(kCopies)));
  EXPECT_TRUE(jotf->IsLoadedFromJotf(F(kMedia)));
  EXPECT_FALSE(jotf->IsLoadedFromJotf(F(kDuplex)));
  EXPECT_TRUE(jotf->IsSavedInJotf(F(kMedia)));
  EXPECT_FALSE(jotf->IsSavedInJotf(F(kCopies)));
  EXPECT_TRUE(jotf->IsPrintedInJotf(F(kDuplex)));
  EXPECT_FALSE(jotf->IsPrintedInJotf(F(kMedia)));
}

// A member's own path: below a context it follows the context, in any other collection it takes
// the collection's place.
TEST_F(FeatureRefTypeTest, TheJobTicketTestsAskAboutEachMembersOwnPath) {
  // One member only, so that each collection causes exactly one question and the recorded path is
  // unambiguous.
  m_capabilities.members = {kCopies};
  m_capabilities.supported = {Path({kPrintJotf})};
  struct Row {
    FeatureIdWithContext collection;
    FeatureIdWithContext member;
  };
  // In the last row the collection {kFinishing, kMediaCol} does not end in a context, so kCopies
  // replaces its last element and the result is {kFinishing, kCopies}. The item {kCovers, -2} is a
  // context and keeps its whole path in front.
  const Row rows[] = {
      {FeatureIdWithContext(), Path({kCopies})},
      {Path({kFinishing}), Path({kFinishing, kCopies})},
      {Path({kCovers, -2}), Path({kCovers, -2, kCopies})},
      {Path({kFinishing, kMediaCol}), Path({kFinishing, kCopies})},
  };
  for (Row const& row : rows) {
    // Drops the question recorded for the previous row; otherwise the size check would fail from
    // the second row on.
    m_capabilities.askedImportable.clear();
    // The returned view is not used. Building it is what makes the capabilities record the
    // question.
    ListOfFeaturesRef(m_components, row.collection).GetListOfFeaturesCapabilities();
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(m_capabilities.askedImportable.size(), 1u);
    EXPECT_TRUE(m_capabilities.askedImportable[0].IsEqual(row.member));
  }
}

}  // namespace

// List-of-values references: the view of a list of option values, whether the list is given,
// held or missing, its values, its job-ticket text and its iteration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../attributes/tests/ModelFixture.h"
#include "ExceptionClasses.h"
#include "IntegerValue.h"
#include "ListOfValuesSettingsReference.h"
#include "OptionValue.h"

namespace {

using namespace model_fixture;

// Copies up to the first zero character, so the checks compare contents and not pointers.
std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

// Adds the options in the order given, which the order checks below rely on. The caller owns the
// list: a test that passes list.get() must keep it alive for as long as the reference is used,
// while release() hands it to a shared holder.
std::unique_ptr<ListOfValues> Options(std::vector<LONG> const& values) {
  auto list = std::make_unique<ListOfValues>();
  for (LONG v : values) list->AddAttributeValue(std::make_unique<OptionValue>(ValueId(Value(v))));
  return list;
}

std::vector<LONG> Enums(std::vector<ValueId> const& values) {
  std::vector<LONG> enums;
  for (ValueId const& v : values) enums.push_back(v.GetValueEnum());
  return enums;
}

TEST(ListOfValuesSettingsReferenceTest, AMissingListReadsAsEmpty) {
  ModelFixture model;
  // The three ways to have no list: nothing given, a null pointer, and an empty shared holder. The
  // flag differs between the last two and must not change the answers.
  for (ListOfValuesSettingsReference const& reference :
       {ListOfValuesSettingsReference(), ListOfValuesSettingsReference(nullptr, true),
        ListOfValuesSettingsReference(ListOfValuesSettingsReference::SharedListOfValues(), false)}) {
    EXPECT_EQ(reference.GetSize(), 0u);
    EXPECT_EQ(Text(reference.GetCpssDisplayStringForValueList()), u"");
    EXPECT_FALSE(reference.IsValueIdInList(ValueId(Value(kA4))));
    // The iterator is dereferenced here, so GetIterator has to return one even without a list. It
    // is invalid from the start, which ends a walk before its first GetValue.
    EXPECT_FALSE(reference.IsValid(*reference.GetIterator()));
  }
}

TEST(ListOfValuesSettingsReferenceTest, ValuesTextAndIterationInListOrder) {
  ModelFixture model;
  auto list = Options({kLetter, kA4});
  ListOfValuesSettingsReference reference(list.get(), true);
  EXPECT_TRUE(reference.GetFlag());
  EXPECT_EQ(reference.GetSize(), 2u);
  EXPECT_EQ(&reference.GetListOfValuesRef(), list.get());
  EXPECT_TRUE(reference.IsValueIdInList(ValueId(Value(kA4))));
  EXPECT_FALSE(reference.IsValueIdInList(ValueId(Value(kTray1))));
  EXPECT_EQ(Text(reference.GetCpssDisplayStringForValueList()), u"letter, a4");

  // Starts with a foreign value to show that the vector is replaced: appending would give tray1,
  // letter, a4.
  std::vector<ValueId> values = {ValueId(Value(kTray1))};
  reference.GetVectorOfValues(values);
  EXPECT_EQ(Enums(values), (std::vector<LONG>{kLetter, kA4}));
  EXPECT_EQ(Enums(*reference.GetSharedVectorOfValues().Get()), (std::vector<LONG>{kLetter, kA4}));

  std::vector<LONG> walked;
  auto it = reference.GetIterator();
  for (; reference.IsValid(*it); reference.Increment(*it)) walked.push_back(reference.GetValue(*it).GetValueEnum());
  EXPECT_EQ(walked, (std::vector<LONG>{kLetter, kA4}));
}

TEST(ListOfValuesSettingsReferenceTest, AHeldListLivesAsLongAsAnyCopy) {
  ModelFixture model;
  ListOfValuesSettingsReference copy;
  {
    // The list passes from the unique_ptr to the shared holder. When the block ends, the holder
    // and the first reference are gone and only the copy keeps the list alive.
    ListOfValuesSettingsReference::SharedListOfValues shared(Options({kA4}).release());
    ListOfValuesSettingsReference reference(shared, false);
    copy = reference;
  }
  ListOfValuesSettingsReference second(copy);
  EXPECT_EQ(second.GetSize(), 1u);
  EXPECT_TRUE(second.IsValueIdInList(ValueId(Value(kA4))));
}

TEST(ListOfValuesSettingsReferenceTest, ItemsThatAreNoValueOptionsAreRefused) {
  ModelFixture model;
  ListOfValues integers;
  integers.AddAttributeValue(std::make_unique<IntegerValue>(3));
  ListOfValuesSettingsReference reference(&integers, false);
  EXPECT_THROW(reference.IsValueIdInList(ValueId(Value(kA4))), ExceptionAttributeValueTypeMismatch);
  ListOfValues features;
  // The item class is right here, but it holds a feature and not a value, so checking the class
  // alone would not be enough to refuse it.
  features.AddAttributeValue(std::make_unique<OptionValue>(FeatureId(Feature(kCopies))));
  EXPECT_THROW(ListOfValuesSettingsReference(&features, false).GetCpssDisplayStringForValueList(),
               ExceptionAttributeValueTypeMismatch);
}

}  // namespace

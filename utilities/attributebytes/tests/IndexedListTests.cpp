// Tests of the indexed list: key order and its state bytes, duplicates, the typed getters'
// defaults and flags, collections, malformed states, and agreement with the Python reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "AbTestBytes.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "ExceptionClasses.h"
#include "TempRoot.h"

using abtest::Bytes;
using abtest::Hex;

namespace {

// Feature 10 specified boolean true, feature 30 specified integer 1, value 1 specified string "A".
constexpr char kFeature10[] = "02 0A 00 00 00 05 00 01";
constexpr char kFeature30[] = "02 1E 00 00 00 03 00 01 00 00 00";
constexpr char kValue1[] = "04 01 00 00 00 04 00 01 00 41 00";

AttributeBytes Feature10() { return AttributeBytes(AttributeBytesFeatureId(10), AttributeBytesBooleanValue(true)); }
AttributeBytes Feature30() { return AttributeBytes(AttributeBytesFeatureId(30), AttributeBytesIntegerValue(1)); }
AttributeBytes Value1() { return AttributeBytes(AttributeBytesValueId(1), AttributeBytesStringValue(u"A")); }

std::string StateOf(AttributeBytesIndexedList const& list) {
  ByteBuffer state;
  list.GetAttributeBytesIndexedListState(state);
  return Hex(state);
}

}  // namespace

TEST(IndexedList, StateFollowsKeyOrderWhateverTheOrderOfAdding) {
  const std::string expected =
      std::string("41 42 49 4C 41 42 52 4C ") + kFeature10 + " " + kFeature30 + " " + kValue1;
  std::array<int, 3> order = {0, 1, 2};
  do {
    AttributeBytesIndexedList list;
    for (int i : order) list.AddAttributeBytes(i == 0 ? Feature30() : i == 1 ? Feature10() : Value1());
    EXPECT_EQ(StateOf(list), expected);
    AttributeBytesIndexedListIterator it = list.GetIndexedListIterator();
    EXPECT_EQ(Hex(list.GetNextAttributeBytesFromIndexedListIterator(it).GetAttributeBytesState()), kFeature10);
    EXPECT_EQ(Hex(list.GetNextAttributeBytesFromIndexedListIterator(it).GetAttributeBytesState()), kFeature30);
    EXPECT_EQ(Hex(list.GetNextAttributeBytesFromIndexedListIterator(it).GetAttributeBytesState()), kValue1);
    EXPECT_FALSE(list.IsValidIndexedListIterator(it));
    EXPECT_THROW(list.GetNextAttributeBytesFromIndexedListIterator(it), ExceptionIndexOutOfBounds);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(IndexedList, StateRoundTripsAndEmptyListIsTheTwoSignatures) {
  AttributeBytesIndexedList empty;
  EXPECT_EQ(StateOf(empty), "41 42 49 4C 41 42 52 4C");
  EXPECT_TRUE(AttributeBytesIndexedList(Bytes("41 42 49 4C 41 42 52 4C")).IsEmpty());

  AttributeBytesIndexedList list;
  list.AddAttributeBytes(Value1());
  list.AddAttributeBytes(Feature10());
  ByteBuffer state;
  list.GetAttributeBytesIndexedListState(state);
  AttributeBytesIndexedList back(state);
  EXPECT_EQ(back.GetNumberOfAttributeBytes(), 2u);
  EXPECT_EQ(StateOf(back), Hex(state));
}

TEST(IndexedList, DuplicateAddRaisesAndKeepsTheFirstWhileSetReplaces) {
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(25), AttributeBytesBooleanValue(true)));
  EXPECT_THROW(list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(25), AttributeBytesIntegerValue(3))),
               ExceptionDuplicateAttributeId);
  EXPECT_EQ(list.GetNumberOfAttributeBytes(), 1u);
  EXPECT_TRUE(list.GetBooleanValue(AttributeBytesFeatureId(25), nullptr));

  list.SetAttributeBytes(AttributeBytesFeatureId(25), AttributeBytesIntegerValue(3));
  EXPECT_EQ(list.GetNumberOfAttributeBytes(), 1u);
  bool specified = false;
  EXPECT_EQ(list.GetIntegerValue(AttributeBytesFeatureId(25), &specified), 3);
  EXPECT_TRUE(specified);
}

TEST(IndexedList, ImportOfARepeatedIdentifierKeepsTheRecordsBeforeIt) {
  AttributeBytesRawList raw(Bytes(std::string("41 42 52 4C ") + kFeature10 + " " + kFeature30 + " " + kFeature10));
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(Value1());
  EXPECT_THROW(list.ImportFromRawList(raw), ExceptionDuplicateAttributeId);
  EXPECT_EQ(list.GetNumberOfAttributeBytes(), 2u);
  EXPECT_EQ(list.GetAttributeBytesPtr(AttributeBytesValueId(1)), nullptr) << "the import replaced the old records";
}

TEST(IndexedList, MalformedStatesRaiseTheNamedExceptions) {
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(Feature10());
  const std::string before = StateOf(list);
  EXPECT_THROW(list.ImportAttributeBytesIndexedListState(Bytes("41 42 49")), ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_THROW(list.ImportAttributeBytesIndexedListState(Bytes("41 42 52 4C 41 42 52 4C")),
               ExceptionMissingOrBadAttributeBytesFormat);
  EXPECT_THROW(list.ImportAttributeBytesIndexedListState(Bytes("41 42 49 4C 41 42 49 4C")),
               ExceptionMissingOrBadAttributeBytesFormat);
  EXPECT_THROW(list.ImportAttributeBytesIndexedListState(Bytes("41 42 49 4C 41 42")),
               ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_EQ(StateOf(list), before) << "a bad signature leaves the list unchanged";

  // Every cut of a valid state either reads a shorter list or raises a named exception.
  ByteBuffer full = Bytes(std::string("41 42 49 4C 41 42 52 4C ") + kFeature10 + " " + kValue1);
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    ByteBuffer part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    AttributeBytesIndexedList target;
    const bool atRecordEnd = cut == 8 || cut == 16;
    if (atRecordEnd) {
      EXPECT_NO_THROW(target.ImportAttributeBytesIndexedListState(part)) << cut;
    } else {
      EXPECT_THROW(target.ImportAttributeBytesIndexedListState(part), ExceptionNotEnoughBytesForDesiredDataType)
          << cut;
    }
  }
}

TEST(IndexedList, LookupByIdentifierAndIteratorsOfAnotherKind) {
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(Feature10());
  EXPECT_THROW(list.GetAttributeBytesRef(AttributeBytesFeatureId(11)), ExceptionFeatureNotFound);
  EXPECT_EQ(list.GetAttributeBytesPtr(AttributeBytesFeatureId(11)), nullptr);
  list.DeleteAttributesBytes(AttributeBytesFeatureId(11));
  EXPECT_EQ(list.GetNumberOfAttributeBytes(), 1u);
  EXPECT_TRUE(list.LengthIsExactlyOne());

  AttributeBytesRawListIterator raw(0);
  EXPECT_THROW(list.IsValid(raw), ExceptionAttributeValueTypeMismatch);
  EXPECT_THROW(list.GetNextAttributeBytes(raw), ExceptionAttributeValueTypeMismatch);
}

TEST(IndexedList, CopiesShareTheRecords) {
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(Feature10());
  AttributeBytesIndexedList copy(list);
  AttributeBytesIndexedList assigned;
  assigned = list;
  assigned = assigned;
  AttributeBytesIndexedList imported;
  imported.ImportFromOtherList(list);
  AttributeBytes const* record = list.GetAttributeBytesPtr(AttributeBytesFeatureId(10));
  EXPECT_EQ(copy.GetAttributeBytesPtr(AttributeBytesFeatureId(10)), record);
  EXPECT_EQ(assigned.GetAttributeBytesPtr(AttributeBytesFeatureId(10)), record);
  EXPECT_EQ(imported.GetAttributeBytesPtr(AttributeBytesFeatureId(10)), record);
}

TEST(IndexedList, TypedGettersGiveDefaultsAndFlags) {
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(7, false)));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(2), AttributeBytesBooleanValue(true)));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(3), AttributeBytesIntegerValue(7)));
  list.AddAttributeBytes(
      AttributeBytes(AttributeBytesFeatureId(4), AttributeBytesOptionValue(AttributeBytesNewValueId(u"A4"))));
  list.AddAttributeBytes(
      AttributeBytes(AttributeBytesFeatureId(5), AttributeBytesOptionValue(AttributeBytesValueId(12))));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(6), AttributeBytesRangeValue(-5, 10)));

  struct Case {
    LONG feature;
    LONG integer;
    bool specified;
  } const integers[] = {{1, 0, false}, {2, 0, false}, {3, 7, true}, {99, 0, false}};
  for (auto const& c : integers) {
    bool specified = !c.specified;
    EXPECT_EQ(list.GetIntegerValue(AttributeBytesFeatureId(c.feature), &specified), c.integer) << c.feature;
    EXPECT_EQ(specified, c.specified) << c.feature;
  }

  bool specified = false;
  EXPECT_EQ(list.GetOptionValue(AttributeBytesFeatureId(4), &specified), 5001);
  EXPECT_TRUE(specified);
  CXString name = u"unchanged";
  EXPECT_EQ(list.GetOptionValueOrNewId(AttributeBytesFeatureId(4), name, &specified), 10210);
  EXPECT_EQ(name, CXString(u"A4"));
  EXPECT_EQ(list.GetNewOptionValueId(AttributeBytesFeatureId(4), nullptr), CXString(u"A4"));
  name = u"unchanged";
  EXPECT_EQ(list.GetOptionValueOrNewId(AttributeBytesFeatureId(5), name, nullptr), 12);
  EXPECT_EQ(name, CXString(u"unchanged"));
  EXPECT_EQ(list.GetOptionValue(AttributeBytesFeatureId(99), &specified), 5001);
  EXPECT_FALSE(specified);

  LONG low = 1, high = 1;
  list.GetRangeOfIntegerValue(AttributeBytesFeatureId(6), low, high, nullptr);
  EXPECT_EQ(low, -5);
  EXPECT_EQ(high, 10);
  list.GetRangeOfIntegerValue(AttributeBytesFeatureId(3), low, high, nullptr);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(list.GetStringValue(AttributeBytesFeatureId(3), nullptr), CXString());
  ByteBuffer blob = Bytes("AA");
  list.GetDataBlobValue(AttributeBytesFeatureId(3), blob, nullptr);
  EXPECT_EQ(Hex(blob), "AA");

  // The raw lookup leaves the flag alone for a value of another type.
  specified = true;
  EXPECT_EQ(list.GetAttributeBytesValue(AttributeBytesFeatureId(2), AttributeBytesValue::ABVTE_INTEGER, &specified),
            nullptr);
  EXPECT_TRUE(specified);
}

TEST(IndexedList, PaperSizeCollectionWithOnlyTheWidth) {
  AttributeBytesRawList nested;
  nested.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(172),
                                          AttributeBytesDimensionValue(Dimension(Number(210), Dimension::MMs))));
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(50), AttributeBytesListValue(0, nested)));
  Dimension width, height(Number(5), Dimension::Inches);
  bool specified = true;
  list.GetPaperSizeValues(AttributeBytesFeatureId(50), width, height, &specified);
  EXPECT_DOUBLE_EQ(width.GetDoubleValue(Dimension::MMs), 210.0);
  EXPECT_DOUBLE_EQ(height.GetDoubleValue(Dimension::MMs), 0.0);
  EXPECT_EQ(height.GetUnits(), Dimension::HundredthsOfMMs);
  EXPECT_FALSE(specified);

  Dimension untouched(Number(1), Dimension::Inches);
  list.GetPaperSizeValues(AttributeBytesFeatureId(51), untouched, untouched, &specified);
  EXPECT_EQ(untouched.GetUnits(), Dimension::Inches);
}

TEST(IndexedList, ListsOfValuesAndFeatures) {
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(
      AttributeBytes(AttributeBytesListOfValuesItemId(0), AttributeBytesOptionValue(AttributeBytesValueId(7))));
  list.AddAttributeBytes(
      AttributeBytes(AttributeBytesListOfValuesItemId(1), AttributeBytesOptionValue(AttributeBytesNewValueId(u"X"))));
  list.AddAttributeBytes(
      AttributeBytes(AttributeBytesListOfValuesItemId(2), AttributeBytesOptionValue(AttributeBytesFeatureId(44))));
  auto values = list.GetListOfValues();
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(static_cast<LONG>(values[0].first), 7);
  EXPECT_EQ(static_cast<LONG>(values[1].first), 10210);
  EXPECT_EQ(values[1].second, CXString(u"X"));
  EXPECT_EQ(static_cast<LONG>(values[2].first), 5001);
  auto features = list.GetListOfFeatures();
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(static_cast<LONG>(features[0]), 44);
}

TEST(IndexedList, PythonReaderReadsTheState) {
  tlm::testing::TempRoot root;
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(Value1());
  list.AddAttributeBytes(Feature10());
  ByteBuffer state;
  list.GetAttributeBytesIndexedListState(state);
  auto json = abtest::PythonDecode(root.Path(), "abil", state);
  ASSERT_TRUE(json);
  EXPECT_EQ(*json,
            R"({"item":[{"id":{"kind":"feature","number":10},"value":{"specified":true,"type":"boolean","value":true}},)"
            R"({"id":{"kind":"value","number":1},"value":{"specified":true,"type":"string","value":"A"}}],"used":27})");
}

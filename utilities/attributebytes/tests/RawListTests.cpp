// Tests of the raw attribute-bytes list ("ABRL"): its state bytes, lazy parsing of records,
// iteration by offset, failures on short or foreign input, and agreement with the Python reader.
#include <gtest/gtest.h>

#include <memory>

#include "AbTestBytes.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "ExceptionClasses.h"
#include "TempRoot.h"

using abtest::Bytes;
using abtest::Hex;

namespace {

AttributeBytes FeatureTrue() { return AttributeBytes(AttributeBytesFeatureId(25), AttributeBytesBooleanValue(true)); }

TEST(AttributeBytesRawListTest, StateBytesAndShape) {
  struct Case {
    char const* state;
    bool empty, exactlyOne;
  };
  const Case cases[] = {
      {"41 42 52 4C", true, false},
      {"41 42 52 4C 02 19 00 00 00 05 00 01", false, true},
      {"41 42 52 4C 02 19 00 00 00 05 00 01 02 19 00 00 00 05 00 01", false, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.state);
    AttributeBytesRawList list(Bytes(c.state));
    EXPECT_EQ(list.IsEmpty(), c.empty);
    EXPECT_EQ(list.LengthIsExactlyOne(), c.exactlyOne);
    EXPECT_EQ(list.IsValid(*list.GetIterator()), !c.empty);
    EXPECT_EQ(Hex(list.GetAttributeBytesRawListState()), c.state);
  }
  AttributeBytesRawList built;
  EXPECT_EQ(Hex(built.GetAttributeBytesRawListState()), "41 42 52 4C");
  built.AddAttributeBytes(FeatureTrue());
  EXPECT_TRUE(built == AttributeBytesRawList(Bytes(cases[1].state)));
  AttributeBytesSharedPtr shared(new AttributeBytes(FeatureTrue()));
  built.AddAttributeBytes(shared);
  EXPECT_EQ(Hex(built.GetAttributeBytesRawListState()), cases[2].state);
  EXPECT_EQ(built.GetAttributeBytesRawListState().size(), 4u + 16u);
  built.DeleteAllAttributeBytes();
  EXPECT_TRUE(built.IsEmpty());
}

TEST(AttributeBytesRawListTest, ARecordThatCannotBeWrittenLeavesTheListAsItWas) {
  AttributeBytesRawList list;
  list.AddAttributeBytes(FeatureTrue());
  const AttributeBytes tooLong(AttributeBytesFeatureId(7),
                               AttributeBytesDimensionValue(Dimension(Number(1e12), Dimension::MMs)));
  EXPECT_THROW(list.AddAttributeBytes(tooLong), ExceptionInvalidArgument);
  EXPECT_EQ(Hex(list.GetAttributeBytesRawListState()), "41 42 52 4C 02 19 00 00 00 05 00 01");
  EXPECT_TRUE(list.LengthIsExactlyOne());
}

TEST(AttributeBytesRawListTest, IterationWalksRecordByRecord) {
  AttributeBytesRawList list;
  list.AddAttributeBytes(FeatureTrue());
  list.AddAttributeBytes(AttributeBytes(AttributeBytesNewValueId(u"A4"), AttributeBytesIntegerValue(-2)));
  list.AddAttributeBytes(FeatureTrue());  // repeated identifiers are kept

  AttributeBytesRawListIterator raw = list.GetRawListIterator();
  EXPECT_TRUE(*list.GetNextAttributeBytesFromRawListIterator(raw).Get() == FeatureTrue());
  EXPECT_EQ(raw.GetOffset(), 8u);
  EXPECT_TRUE(list.GetNextAttributeBytesFromRawListIterator(raw)->GetAttributeBytesId().IsEqual(
      AttributeBytesNewValueId(u"A4")));
  EXPECT_EQ(raw.GetOffset(), 8u + 13u);
  list.GetNextAttributeBytesFromRawListIterator(raw);
  EXPECT_FALSE(list.IsValidRawListIterator(raw));
  EXPECT_THROW(list.GetNextAttributeBytesFromRawListIterator(raw), ExceptionIndexOutOfBounds);

  std::unique_ptr<AttributeBytesListIterator> generic = list.GetIterator();
  int count = 0;
  while (list.IsValid(*generic)) {
    list.GetNextAttributeBytes(*generic);
    ++count;
  }
  EXPECT_EQ(count, 3);
  EXPECT_THROW(list.GetNextAttributeBytes(*generic), ExceptionIndexOutOfBounds);

  AttributeBytesRawList copy;
  copy.ImportFromOtherList(list);
  EXPECT_TRUE(copy == list);
  AttributeBytesRawList assigned = list;
  EXPECT_TRUE(assigned == list);
}

TEST(AttributeBytesRawListTest, OrderMattersForEquality) {
  AttributeBytes other(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(1));
  AttributeBytesRawList a, b;
  a.AddAttributeBytes(FeatureTrue());
  a.AddAttributeBytes(other);
  b.AddAttributeBytes(other);
  b.AddAttributeBytes(FeatureTrue());
  EXPECT_FALSE(a == b);
}

TEST(AttributeBytesRawListTest, ForeignOrShortStatesLeaveTheListUnchanged) {
  AttributeBytesRawList list;
  list.AddAttributeBytes(FeatureTrue());
  const ByteBuffer before = list.GetAttributeBytesRawListState();
  EXPECT_THROW(list.ImportAttributeBytesRawListState(Bytes("41 42 49 4C")), ExceptionMissingOrBadAttributeBytesFormat);
  EXPECT_THROW(list.ImportAttributeBytesRawListState(Bytes("41 42 4E 53 02 19 00 00 00 05 00 01")),
               ExceptionMissingOrBadAttributeBytesFormat);
  EXPECT_THROW(list.ImportAttributeBytesRawListState(Bytes("41 42 52")), ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_THROW(list.ImportAttributeBytesRawListState(Bytes("")), ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_EQ(list.GetAttributeBytesRawListState(), before);
}

TEST(AttributeBytesRawListTest, MalformedRecordsRaiseWhenReadAndLeaveTheIterator) {
  struct Bad {
    char const* state;
    bool unhandled;  // ExceptionUnhandledSyntax rather than not enough bytes
  };
  const Bad cases[] = {
      {"41 42 52 4C 02", false},
      {"41 42 52 4C 02 19 00 00 00", false},
      {"41 42 52 4C 02 19 00 00 00 05", false},
      {"41 42 52 4C 02 19 00 00 00 0A 00 FF FF FF 7F", false},
      {"41 42 52 4C 0A 19 00 00 00 05 00 01", true},
      {"41 42 52 4C 02 19 00 00 00 0E 00 01", true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.state);
    AttributeBytesRawList list(Bytes(c.state));
    EXPECT_FALSE(list.IsEmpty());
    std::unique_ptr<AttributeBytesListIterator> iterator = list.GetIterator();
    if (c.unhandled) {
      EXPECT_THROW(list.LengthIsExactlyOne(), ExceptionUnhandledSyntax);
      EXPECT_THROW(list.GetNextAttributeBytes(*iterator), ExceptionUnhandledSyntax);
    } else {
      EXPECT_THROW(list.LengthIsExactlyOne(), ExceptionNotEnoughBytesForDesiredDataType);
      EXPECT_THROW(list.GetNextAttributeBytes(*iterator), ExceptionNotEnoughBytesForDesiredDataType);
    }
    EXPECT_EQ(list.GetRawListIteratorFromGenericIterator(*iterator).GetOffset(), 0u);
  }
  // A good record followed by a bad one: the first is read, the iterator stays on the second.
  AttributeBytesRawList list(Bytes("41 42 52 4C 02 19 00 00 00 05 00 01 04 01"));
  std::unique_ptr<AttributeBytesListIterator> iterator = list.GetIterator();
  list.GetNextAttributeBytes(*iterator);
  EXPECT_THROW(list.GetNextAttributeBytes(*iterator), ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_EQ(list.GetRawListIteratorFromGenericIterator(*iterator).GetOffset(), 8u);
}

TEST(AttributeBytesRawListTest, IteratorsOfAnotherListKindAreRefused) {
  AttributeBytesRawList raw;
  raw.AddAttributeBytes(FeatureTrue());
  AttributeBytesIndexedList indexed;
  std::unique_ptr<AttributeBytesListIterator> foreign = indexed.GetIterator();
  EXPECT_THROW(raw.IsValid(*foreign), ExceptionAttributeValueTypeMismatch);
  EXPECT_THROW(raw.GetNextAttributeBytes(*foreign), ExceptionAttributeValueTypeMismatch);
}

TEST(AttributeBytesRawListTest, ImportFromIndexedListWritesKeyOrder) {
  AttributeBytesIndexedList indexed;
  indexed.AddAttributeBytes(AttributeBytes(AttributeBytesValueId(1), AttributeBytesIntegerValue(1)));
  indexed.AddAttributeBytes(FeatureTrue());
  AttributeBytesRawList raw;
  raw.AddAttributeBytes(FeatureTrue());
  raw.ImportFromIndexedList(indexed);
  EXPECT_EQ(Hex(raw.GetAttributeBytesRawListState()),
            "41 42 52 4C 02 19 00 00 00 05 00 01 04 01 00 00 00 03 00 01 00 00 00");
}

TEST(AttributeBytesRawListTest, ThePythonReaderAgreesBothWays) {
  tlm::testing::TempRoot root;
  AttributeBytesRawList inner;
  inner.AddAttributeBytes(AttributeBytes(AttributeBytesListOfValuesItemId(0), AttributeBytesOptionValue(AttributeBytesValueId(5))));
  AttributeBytesRawList list;
  list.AddAttributeBytes(FeatureTrue());
  list.AddAttributeBytes(AttributeBytes(AttributeBytesNameSpacesId(4), AttributeBytesListValue(0, inner)));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesNewFeatureId(u"\x00e9t\x00e9"), AttributeBytesStringValue(u"\x4e2d")));
  auto decoded = abtest::PythonDecode(root.Path(), "abrl", list.GetAttributeBytesRawListState());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded,
            R"({"item":[{"id":{"kind":"feature","number":25},"value":{"specified":true,"type":"boolean","value":true}},)"
            R"({"id":{"kind":"namespace","number":4},"value":{"kindOfList":0,"records":[{"id":{"kind":"listofvaluesitem",)"
            R"("number":0},"value":{"id":{"kind":"value","number":5},"specified":true,"type":"option"}}],)"
            R"("specified":true,"type":"list"}},{"id":{"kind":"newfeature","name":"\u00e9t\u00e9"},)"
            R"("value":{"specified":true,"type":"string","value":"\u4e2d"}}],"used":55})");

  auto written = abtest::PythonEncode(root.Path(), "abrl",
                                      R"({"records":[{"id":{"kind":"capability","feature":25,"type":24002},)"
                                      R"("value":{"type":"resolution","value":{"crossfeed":600,"feed":1200,"units":1}}},)"
                                      R"({"id":{"kind":"feature","number":25},"value":{"type":"boolean","value":true}}]})");
  ASSERT_TRUE(written.has_value());
  AttributeBytesRawList read(*written);
  AttributeBytesRawList expected;
  expected.AddAttributeBytes(AttributeBytes(AttributeBytesCapabilityId(25, 24002), AttributeBytesResolutionValue(600, 1200, 1)));
  expected.AddAttributeBytes(FeatureTrue());
  EXPECT_TRUE(read == expected);
  EXPECT_FALSE(read.LengthIsExactlyOne());
}

}  // namespace

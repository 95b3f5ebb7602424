// Tests of attribute-bytes records: the record bytes, parsing from a buffer and from a walk,
// ownership of the parts, equality and ordering, and agreement with the Python reader.
#include <gtest/gtest.h>

#include <memory>

#include "AbTestBytes.h"
#include "AttributeBytes.h"
#include "AttributeBytesListValue.h"
#include "ExceptionClasses.h"
#include "TempRoot.h"

using abtest::Bytes;
using abtest::Hex;

namespace {

AttributeBytes FeatureTrue() { return AttributeBytes(AttributeBytesFeatureId(25), AttributeBytesBooleanValue(true)); }

TEST(AttributeBytesTest, RecordBytesAreTheIdentifierThenTheValue) {
  struct Case {
    AttributeBytes record;
    char const* bytes;
  };
  Case cases[] = {
      {FeatureTrue(), "02 19 00 00 00 05 00 01"},
      {AttributeBytes(AttributeBytesNewFeatureId(u"x"), AttributeBytesStringValue(u"y", false)),
       "03 01 00 78 00 04 01 01 00 79 00"},
      {AttributeBytes(AttributeBytesCapabilityId(25, 24002), AttributeBytesRangeValue(-5, 10)),
       "07 C2 5D 19 00 00 00 06 00 FB FF FF FF 0A 00 00 00"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(Hex(c.record.GetAttributeBytesState()), c.bytes);
    ByteBuffer replaced = Bytes("01 02 03");
    c.record.GetAttributeBytesState(replaced);
    EXPECT_EQ(Hex(replaced), c.bytes);
    EXPECT_TRUE(AttributeBytes(Bytes(c.bytes)) == c.record);
  }
}

// A date-time record of the last second whose year a tm holds (year INT_MAX + 1900): its dump
// names that year whole.
TEST(AttributeBytesTest, DumpOfTheLatestDateTimeIsWhole) {
  const AttributeBytes record(Bytes("02 78 00 00 00 0C 00 7F A9 54 7C AB C2 F0 00"));
  const CXString dump = record.GetDumpDisplayString(false);
  const std::u16string text(dump, dump.GetLength());
  EXPECT_NE(text.find(u"ABVTE_DATETIME value <specified>: Value='2147485547-12-31T"), std::u16string::npos);
}

TEST(AttributeBytesTest, ImportIgnoresTrailingBytesAndReplacesTheIdentifierFirst) {
  AttributeBytes record(AttributeBytesValueId(1), AttributeBytesIntegerValue(7));
  record.ImportAttributeBytesState(Bytes("02 19 00 00 00 05 00 01 FF FF"));
  EXPECT_TRUE(record == FeatureTrue());

  // A value that cannot be read leaves the new identifier with the old value.
  AttributeBytes half(AttributeBytesValueId(1), AttributeBytesIntegerValue(7));
  EXPECT_THROW(half.ImportAttributeBytesState(Bytes("02 19 00 00 00")), ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_TRUE(half.GetAttributeBytesId().IsEqual(AttributeBytesFeatureId(25)));
  EXPECT_TRUE(half.GetAttributeBytesValue().IsEqual(AttributeBytesIntegerValue(7)));

  EXPECT_THROW(AttributeBytes(Bytes("02 19 00 00 00")), ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_THROW(AttributeBytes(Bytes("02 19 00 00 00 0D 00")), ExceptionUnhandledSyntax);
  EXPECT_THROW(AttributeBytes(Bytes("")), ExceptionNotEnoughBytesForDesiredDataType);
}

TEST(AttributeBytesTest, WalkReadsSuccessiveRecordsAndStopsAtTheFailingRead) {
  ByteBuffer two = Bytes("02 19 00 00 00 05 00 01 04 07 00 00 00 03 01 FE FF FF FF");
  abtest::Walk walk(two);
  AttributeBytesSharedPtr first = AttributeBytes::WalkBufferToCreateAttributeBytes(walk.position, walk.remaining);
  EXPECT_TRUE(*first.Get() == FeatureTrue());
  EXPECT_EQ(walk.Offset(), 8u);
  AttributeBytesSharedPtr second = AttributeBytes::WalkBufferToCreateAttributeBytes(walk.position, walk.remaining);
  EXPECT_TRUE(*second.Get() == AttributeBytes(AttributeBytesValueId(7), AttributeBytesIntegerValue(-2, false)));
  EXPECT_EQ(walk.remaining, 0u);
  EXPECT_TRUE(first.IsUnshared());

  struct Short {
    char const* bytes;
    std::size_t offset;
  };
  const Short cases[] = {{"02 19 00 00 00", 5}, {"02 19 00 00 00 05", 6}, {"02 19 00", 1}, {"02 19 00 00 00 0B 00 00 09 00 00 00 41 42 52 4C", 12}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.bytes);
    ByteBuffer buffer = Bytes(c.bytes);
    abtest::Walk failing(buffer);
    EXPECT_THROW(AttributeBytes::WalkBufferToCreateAttributeBytes(failing.position, failing.remaining),
                 ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(failing.Offset(), c.offset);
    EXPECT_EQ(failing.Offset() + failing.remaining, buffer.size());
  }
}

TEST(AttributeBytesTest, EqualityOrderingAndOwnership) {
  AttributeBytes yes = FeatureTrue();
  AttributeBytes no(AttributeBytesFeatureId(25), AttributeBytesBooleanValue(false));
  EXPECT_FALSE(yes == no);
  EXPECT_FALSE(yes < no);
  EXPECT_FALSE(no < yes);
  AttributeBytes later(AttributeBytesFeatureId(26), AttributeBytesBooleanValue(false));
  EXPECT_TRUE(yes < later);
  EXPECT_FALSE(later < yes);

  AttributeBytes copy = yes;
  copy.SetAttributeBytesValue(AttributeBytesBooleanValue(false));
  EXPECT_TRUE(copy == no);
  EXPECT_TRUE(yes == FeatureTrue());
  copy = copy;
  EXPECT_TRUE(copy == no);
  copy = yes;
  EXPECT_TRUE(copy == yes);

  AttributeBytes owned(std::make_unique<AttributeBytesNewValueId>(u"A4"), std::make_unique<AttributeBytesIntegerValue>(3));
  owned.SetAttributeBytesId(std::make_unique<AttributeBytesValueId>(9));
  owned.SetAttributeBytesId(std::unique_ptr<AttributeBytesId>());  // a null part is ignored
  EXPECT_EQ(Hex(owned.GetAttributeBytesState()), "04 09 00 00 00 03 00 03 00 00 00");
  EXPECT_THROW(AttributeBytes(std::unique_ptr<AttributeBytesId>(), AttributeBytesIntegerValue(1)), ExceptionInvalidArgument);

  EXPECT_EQ(abtest::Utf8(yes.GetDumpDisplayString()),
            "ID=ABIDE_FEATURE AttributeBytes Id: 25 (0x19) value=ABVTE_BOOLEAN value <specified>: Value=TRUE");
}

TEST(AttributeBytesTest, ThePythonReaderAgreesBothWays) {
  tlm::testing::TempRoot root;
  AttributeBytesRawList nested;
  nested.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(172), AttributeBytesDimensionValue(
                                                                            Dimension(Number(210.0), Dimension::MMs))));
  AttributeBytes record(AttributeBytesNewCapabilityId(u"Paper", 3), AttributeBytesListValue(2, nested));
  auto decoded = abtest::PythonDecode(root.Path(), "record", record.GetAttributeBytesState());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded,
            R"({"item":{"id":{"kind":"newcapability","name":"Paper","type":3},"value":{"kindOfList":2,"records":[)"
            R"({"id":{"kind":"feature","number":172},"value":{"specified":true,"type":"dimension","value":210000}}],)"
            R"("specified":true,"type":"list"}},"used":37})");

  auto written = abtest::PythonEncode(
      root.Path(), "record",
      R"({"id":{"kind":"value","number":-3},"value":{"type":"datablob","specified":false,"value":"00FF"}})");
  ASSERT_TRUE(written.has_value());
  EXPECT_TRUE(AttributeBytes(*written) ==
              AttributeBytes(AttributeBytesValueId(-3), AttributeBytesDataBlobValue(Bytes("00 FF"), false)));
}

}  // namespace

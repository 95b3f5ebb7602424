// Tests of the attribute-bytes values: exact wire bytes of every type, the specified flag, walks
// over short and crafted payloads, equality, ordering, and agreement with the Python reader.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "AbTestBytes.h"
#include "AttributeBytes.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesValue.h"
#include "AttributeBytesValueFactory.h"
#include "ExceptionClasses.h"
#include "TempRoot.h"

using abtest::Bytes;
using abtest::Hex;

namespace {

Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }
Dimension Thousandths(double value) { return Dimension(Number(value), Dimension::ThousandthsOfMMs); }

UtcTime Time(std::int64_t seconds) {
  UtcTime time;
  time.SetWithTime64(seconds);
  return time;
}

struct ValueCase {
  std::function<std::unique_ptr<AttributeBytesValue>()> make;
  char const* bytes;
  char const* json;  // what abdecode.py reads from the bytes
};

std::vector<ValueCase> const& ValueCases() {
  static std::vector<ValueCase> const cases = {
      {[] { return std::make_unique<AttributeBytesIntegerValue>(1); }, "03 00 01 00 00 00",
       R"({"specified":true,"type":"integer","value":1})"},
      {[] { return std::make_unique<AttributeBytesIntegerValue>(-2); }, "03 00 FE FF FF FF",
       R"({"specified":true,"type":"integer","value":-2})"},
      {[] { return std::make_unique<AttributeBytesBooleanValue>(true, false); }, "05 01 01",
       R"({"specified":false,"type":"boolean","value":true})"},
      {[] { return std::make_unique<AttributeBytesStringValue>(u"A"); }, "04 00 01 00 41 00",
       R"({"specified":true,"type":"string","value":"A"})"},
      {[] { return std::make_unique<AttributeBytesRangeValue>(-5, 10); }, "06 00 FB FF FF FF 0A 00 00 00",
       R"({"specified":true,"type":"range","value":[-5,10]})"},
      {[] { return std::make_unique<AttributeBytesDimensionValue>(Mm(210)); }, "08 00 50 34 03 00",
       R"({"specified":true,"type":"dimension","value":210000})"},
      {[] { return std::make_unique<AttributeBytesRangeOfDimensionValue>(Mm(1), Thousandths(-7)); },
       "07 00 E8 03 00 00 F9 FF FF FF", R"({"specified":true,"type":"rangeofdimension","value":[1000,-7]})"},
      {[] { return std::make_unique<AttributeBytesResolutionValue>(600, 1200, 1); },
       "09 00 B0 04 00 00 58 02 00 00 01 00",
       R"({"specified":true,"type":"resolution","value":{"crossfeed":600,"feed":1200,"units":1}})"},
      {[] { return std::make_unique<AttributeBytesDataBlobValue>(Bytes("AA BB CC")); }, "0A 00 03 00 00 00 AA BB CC",
       R"({"specified":true,"type":"datablob","value":"AABBCC"})"},
      {[] { return std::make_unique<AttributeBytesListValue>(0, AttributeBytesRawList()); },
       "0B 00 00 04 00 00 00 41 42 52 4C", R"({"kindOfList":0,"records":[],"specified":true,"type":"list"})"},
      {[] { return std::make_unique<AttributeBytesOptionValue>(AttributeBytesValueId(5)); }, "02 00 04 05 00 00 00",
       R"({"id":{"kind":"value","number":5},"specified":true,"type":"option"})"},
      {[] { return std::make_unique<AttributeBytesDateTimeValue>(Time(86400)); }, "0C 00 80 51 01 00 00 00 00 00",
       R"({"specified":true,"type":"datetime","value":86400})"},
  };
  return cases;
}

std::unique_ptr<AttributeBytesValue> Read(ByteBuffer bytes, std::size_t* used = nullptr) {
  abtest::Walk walk(bytes);
  auto value = AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(walk.position, walk.remaining);
  if (used) *used = walk.Offset();
  return value;
}

TEST(AttributeBytesValueTest, EveryTypeWritesAndReadsItsExactBytes) {
  for (auto const& c : ValueCases()) {
    SCOPED_TRACE(c.bytes);
    auto value = c.make();
    EXPECT_EQ(Hex(value->GetTypeAndValueState()), c.bytes);
    std::size_t used = 0;
    auto back = Read(Bytes(std::string(c.bytes) + " 77"), &used);
    EXPECT_EQ(used, Bytes(c.bytes).size());
    EXPECT_TRUE(back->IsEqual(*value));
    EXPECT_TRUE(value->Clone()->IsEqual(*value));
    EXPECT_EQ(back->IsList(), value->GetAttributeBytesValueType() == AttributeBytesValue::ABVTE_LIST);
  }
}

TEST(AttributeBytesValueTest, ReadingDetails) {
  // Any flag byte other than 00 reads as unspecified; any boolean byte other than 00 as true.
  auto boolean = Read(Bytes("05 00 07"));
  EXPECT_TRUE(boolean->IsSpecified());
  EXPECT_TRUE(static_cast<AttributeBytesBooleanValue&>(*boolean).GetValue());
  EXPECT_FALSE(Read(Bytes("03 02 00 00 00 00"))->IsSpecified());

  // A dimension reads back in thousandths of a millimetre.
  auto dimension = Read(Bytes("08 00 50 34 03 00"));
  Dimension d = static_cast<AttributeBytesDimensionValue&>(*dimension).GetValue();
  EXPECT_EQ(d.GetUnits(), Dimension::ThousandthsOfMMs);
  EXPECT_DOUBLE_EQ(d.GetValue().GetDoubleValue(), 210000.0);

  // Resolution: feed first on the wire, cross-feed first in the accessors.
  LONG crossFeed = 0, feed = 0;
  short units = 0;
  static_cast<AttributeBytesResolutionValue&>(*Read(Bytes("09 00 B0 04 00 00 58 02 00 00 01 00")))
      .GetValue(crossFeed, feed, units);
  EXPECT_EQ(crossFeed, 600);
  EXPECT_EQ(feed, 1200);
  EXPECT_EQ(units, 1);

  // The nested list is kept unparsed: a malformed record inside is not an error here.
  auto list = Read(Bytes("0B 00 05 05 00 00 00 41 42 52 4C 02"));
  EXPECT_EQ(list->GetListValue().GetKindOfList(), 5);
  AttributeBytesRawList nested;
  list->GetListValue().GetValue(nested);
  EXPECT_FALSE(nested.IsEmpty());
}

TEST(AttributeBytesValueTest, DimensionsRoundToWholeThousandths) {
  struct Rounding {
    double thousandths;
    char const* bytes;
  };
  const Rounding cases[] = {
      {0.5, "08 00 01 00 00 00"}, {-0.5, "08 00 FF FF FF FF"}, {0.49, "08 00 00 00 00 00"},
      {1.5, "08 00 02 00 00 00"}, {2147483647.0, "08 00 FF FF FF 7F"}, {-2147483648.0, "08 00 00 00 00 80"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.thousandths);
    EXPECT_EQ(Hex(AttributeBytesDimensionValue(Thousandths(c.thousandths)).GetTypeAndValueState()), c.bytes);
  }
  // 25.4 mm is an inch; hundredths of an inch are converted, not truncated.
  EXPECT_EQ(Hex(AttributeBytesDimensionValue(Dimension(Number(100.0), Dimension::HundredthsOfInches)).GetTypeAndValueState()),
            "08 00 38 63 00 00");
  // A length beyond what 32 bits of thousandths hold is refused, not wrapped.
  EXPECT_THROW(AttributeBytesDimensionValue(Thousandths(2147483648.0)).GetTypeAndValueState(), ExceptionInvalidArgument);
  EXPECT_THROW(AttributeBytesRangeOfDimensionValue(Mm(0), Mm(1e9)).GetTypeAndValueState(), ExceptionInvalidArgument);
}

TEST(AttributeBytesValueTest, ShortAndCraftedPayloadsRaiseAtTheFailingRead) {
  struct Short {
    char const* bytes;
    std::size_t offset;  // where the failing read found the walk
  };
  const Short cases[] = {
      {"", 0},
      {"03", 1},                                    // no flag byte
      {"03 00 01 00 00", 2},                        // short integer
      {"04 00 02 00 41 00", 4},                     // text shorter than its count
      {"04 00 00 80", 4},                           // count with bit 15 set
      {"06 00 01 00 00 00 02 00", 6},               // short high
      {"09 00 01 00 00 00 02 00 00 00 01", 10},     // short units
      {"0A 00 04 00 00 00 AA BB CC", 6},            // blob shorter than its length
      {"0A 00 FF FF FF FF", 6},                     // blob length of 4 GB
      {"0A 00 00 00 00 80 AA", 6},                  // blob length with the sign bit
      {"0B 00 00 05 00 00 00 41 42 52 4C", 7},      // list length exceeds what remains
      {"0B 00 00 FF FF FF FF 41 42 52 4C", 7},      // list length of 4 GB
      {"0B 00 00 03 00 00 00 41 42 52", 7},         // nested state without a whole signature
      {"0C 00 80 51 01 00 00 00 00", 2},            // seven of the eight time bytes
      {"02 00", 2},                                 // option without its identifier
      {"02 00 02 19 00", 3},                        // option with a short identifier
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.bytes);
    ByteBuffer buffer = Bytes(c.bytes);
    abtest::Walk walk(buffer);
    EXPECT_THROW(AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(walk.position, walk.remaining),
                 ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(walk.Offset(), c.offset);
    EXPECT_EQ(walk.Offset() + walk.remaining, buffer.size());
  }
  for (auto const& c : ValueCases()) {
    ByteBuffer full = Bytes(c.bytes);
    for (std::size_t n = 0; n < full.size(); ++n) {
      ByteBuffer prefix(full.begin(), full.begin() + static_cast<long>(n));
      EXPECT_THROW(Read(prefix), ExceptionNotEnoughBytesForDesiredDataType) << c.bytes << " cut at " << n;
    }
  }
  EXPECT_THROW(Read(Bytes("0B 00 00 04 00 00 00 41 42 49 4C")), ExceptionMissingOrBadAttributeBytesFormat);
  for (char const* bytes : {"00 00", "01 00", "0D 00", "FF 00"}) {
    ByteBuffer buffer = Bytes(bytes);
    abtest::Walk walk(buffer);
    EXPECT_THROW(AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(walk.position, walk.remaining),
                 ExceptionUnhandledSyntax);
    EXPECT_EQ(walk.Offset(), 1u);
  }
}

TEST(AttributeBytesValueTest, CopyIntoCallerMemoryChecksTheCapacity) {
  AttributeBytesIntegerValue value(1);
  unsigned char target[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_THROW(value.GetTypeAndValueState(target, 5), ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_EQ(Hex(ByteBuffer(target, 6)), "09 09 09 09 09 09");
  EXPECT_EQ(value.GetTypeAndValueState(target, 6), 6u);
  EXPECT_EQ(Hex(ByteBuffer(target, 6)), "03 00 01 00 00 00");
}

TEST(AttributeBytesValueTest, EqualityAndOrdering) {
  struct Order {
    std::unique_ptr<AttributeBytesValue> left, right;
    bool equal, leftFirst, rightFirst;
  };
  AttributeBytesRawList one;
  one.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(1), AttributeBytesBooleanValue(true)));
  Order cases[] = {
      {std::make_unique<AttributeBytesIntegerValue>(5, true), std::make_unique<AttributeBytesIntegerValue>(5, false),
       false, false, false},
      {std::make_unique<AttributeBytesIntegerValue>(-1), std::make_unique<AttributeBytesIntegerValue>(1), false, true,
       false},
      {std::make_unique<AttributeBytesIntegerValue>(99), std::make_unique<AttributeBytesStringValue>(u""), false, true,
       false},
      {std::make_unique<AttributeBytesBooleanValue>(false), std::make_unique<AttributeBytesBooleanValue>(true), false,
       true, false},
      {std::make_unique<AttributeBytesStringValue>(u"ab"), std::make_unique<AttributeBytesStringValue>(u"b"), false,
       true, false},
      {std::make_unique<AttributeBytesStringValue>(u"a"), std::make_unique<AttributeBytesStringValue>(u"ab"), false,
       true, false},
      {std::make_unique<AttributeBytesResolutionValue>(600, 600, 1),
       std::make_unique<AttributeBytesResolutionValue>(600, 600, 2), false, false, false},
      {std::make_unique<AttributeBytesResolutionValue>(1200, 300, 1),
       std::make_unique<AttributeBytesResolutionValue>(100, 600, 1), false, true, false},
      {std::make_unique<AttributeBytesRangeValue>(1, 9), std::make_unique<AttributeBytesRangeValue>(1, 10), false, true,
       false},
      {std::make_unique<AttributeBytesDataBlobValue>(Bytes("01 FF")),
       std::make_unique<AttributeBytesDataBlobValue>(Bytes("02")), false, true, false},
      {std::make_unique<AttributeBytesDataBlobValue>(Bytes("01")),
       std::make_unique<AttributeBytesDataBlobValue>(Bytes("01 00")), false, true, false},
      {std::make_unique<AttributeBytesDimensionValue>(Mm(210)),
       std::make_unique<AttributeBytesDimensionValue>(Thousandths(210000)), true, false, false},
      {std::make_unique<AttributeBytesDateTimeValue>(Time(1)), std::make_unique<AttributeBytesDateTimeValue>(Time(2)),
       false, true, false},
      {std::make_unique<AttributeBytesOptionValue>(AttributeBytesValueId(1)),
       std::make_unique<AttributeBytesOptionValue>(AttributeBytesFeatureId(9)), false, false, true},
      {std::make_unique<AttributeBytesListValue>(0, AttributeBytesRawList()),
       std::make_unique<AttributeBytesListValue>(0, one), false, false, false},
      {std::make_unique<AttributeBytesListValue>(0, one), std::make_unique<AttributeBytesListValue>(1, one), false,
       false, false},
      {std::make_unique<AttributeBytesListValue>(3, one), std::make_unique<AttributeBytesListValue>(3, one), true,
       false, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(abtest::Utf8(c.left->GetDumpDisplayString()) + " vs " + abtest::Utf8(c.right->GetDumpDisplayString()));
    EXPECT_EQ(c.left->IsEqual(*c.right), c.equal);
    EXPECT_EQ(c.right->IsEqual(*c.left), c.equal);
    EXPECT_EQ(c.left->LessThan(*c.right), c.leftFirst);
    EXPECT_EQ(c.right->LessThan(*c.left), c.rightFirst);
  }
}

TEST(AttributeBytesValueTest, TypeMismatchesAndFactory) {
  AttributeBytesIntegerValue integer(1);
  EXPECT_THROW(integer.GetListValue(), ExceptionAttributeValueTypeMismatch);
  AttributeBytesOptionValue option(AttributeBytesValueId(5));
  EXPECT_EQ(option.GetValueIdValue().GetValueId(), 5);
  EXPECT_THROW(option.GetFeatureIdValue(), ExceptionAttributeValueTypeMismatch);
  AttributeBytesOptionValue byDefault;
  EXPECT_EQ(Hex(byDefault.GetTypeAndValueState()), "02 00 06 00 00 00 00");
  EXPECT_THROW(byDefault.GetValueIdValue(), ExceptionAttributeValueTypeMismatch);

  for (int type = 2; type <= 12; ++type) {
    auto value =
        AttributeBytesValueFactory().CreateAttributeBytesValue(static_cast<AttributeBytesValue::AttributeBytesValueEnum>(type));
    EXPECT_EQ(value->GetAttributeBytesValueType(), type);
    EXPECT_TRUE(value->IsSpecified());
  }
  for (int type : {0, 1, 13, 255})
    EXPECT_THROW(AttributeBytesValueFactory().CreateAttributeBytesValue(
                     static_cast<AttributeBytesValue::AttributeBytesValueEnum>(type)),
                 ExceptionUnhandledSyntax);
}

TEST(AttributeBytesValueTest, DebuggingTexts) {
  struct Text {
    std::unique_ptr<AttributeBytesValue> value;
    char const* text;
  };
  Text cases[] = {
      {std::make_unique<AttributeBytesIntegerValue>(26, false), "ABVTE_INTEGER value <unspecified>: Value=26 (0x1a)"},
      {std::make_unique<AttributeBytesBooleanValue>(true), "ABVTE_BOOLEAN value <specified>: Value=TRUE"},
      {std::make_unique<AttributeBytesStringValue>(u"x"), "ABVTE_STRING value <specified>: Value='x'"},
      {std::make_unique<AttributeBytesRangeValue>(-1, 2), "ABVTE_RANGE value <specified>: Low Value=-1 High Value=2"},
      {std::make_unique<AttributeBytesResolutionValue>(600, 1200, 1),
       "ABVTE_RESOLUTION value <specified>: Cross-Feed Value=600, Feed Value=1200, Units Value=1"},
      {std::make_unique<AttributeBytesDataBlobValue>(ByteBuffer(80, 0x41)), "ABVTE_DATABLOB value <specified>: Value=80 bytes"},
      {std::make_unique<AttributeBytesListValue>(17, AttributeBytesRawList()),
       "ABVTE_LIST value <specified>: Value is a list (of type 17 / 0x11)"},
      {std::make_unique<AttributeBytesOptionValue>(AttributeBytesValueId(5)),
       "ABVTE_OPTION value <specified>: Value=ABIDE_VALUE AttributeBytes Id: 5 (0x5)"},
  };
  for (auto const& c : cases) EXPECT_EQ(abtest::Utf8(c.value->GetDumpDisplayString()), c.text);
}

TEST(AttributeBytesValueTest, ThePythonReaderAgreesBothWays) {
  tlm::testing::TempRoot root;
  abtest::ExpectPythonAgreesBothWays(
      root.Path(), "value", ValueCases(), [](AttributeBytesValue const& item) { return item.GetTypeAndValueState(); },
      [](abtest::Walk& walk) {
        return AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(walk.position, walk.remaining);
      });
}

}  // namespace

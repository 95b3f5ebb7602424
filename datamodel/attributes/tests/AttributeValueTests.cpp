// Attribute values: CPSS texts, equality with the specified flag, order within and across
// syntaxes, assignment and the change bracket that an owning attribute is told of.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BooleanValue.h"
#include "BytesValue.h"
#include "DateTimeValue.h"
#include "DimensionValue.h"
#include "ExceptionClasses.h"
#include "IntegerValue.h"
#include "OptionValue.h"
#include "PageSizeValue.h"
#include "RangeOfDimensionValue.h"
#include "RangeOfIntegerValue.h"
#include "ResolutionValue.h"
#include "StringValue.h"
#include "Transactor.h"

namespace {

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

Dimension Mm(double value) { return Dimension(Number(value), Dimension::MMs); }

ByteBuffer Bytes(std::initializer_list<unsigned char> bytes) {
  ByteBuffer buffer;
  buffer.assign(bytes.begin(), bytes.end());
  return buffer;
}

using Maker = std::function<std::unique_ptr<AttributeValue>()>;

template <class T, class... Args>
Maker Make(Args... args) {
  return [=] { return std::unique_ptr<AttributeValue>(new T(args...)); };
}

/// Counts what an owning attribute would record: one state per outermost change.
class RecordingTransactor : public Transactor {
 public:
  void BeginChange() override {
    if (GetChangeDepth() == 0) ++m_recorded;
    ++m_begins;
    Transactor::BeginChange();
  }
  int m_recorded = 0;
  int m_begins = 0;
};

TEST(AttributeValueTest, CpssTextOfEverySyntax) {
  struct Case {
    char const* what;
    Maker make;
    char16_t const* text;
  };
  const Case cases[] = {
      {"true", Make<BooleanValue>(true), u"true"},
      {"false", Make<BooleanValue>(false), u"false"},
      {"negative", Make<IntegerValue>(-42), u"-42"},
      {"zero", Make<IntegerValue>(0), u"0"},
      {"600", Make<IntegerValue>(600), u"600"},
      {"text", Make<StringValue>(CXString(u"A4 plain")), u"A4 plain"},
      {"bytes", Make<BytesValue>(Bytes({0x0A, 0xFF})), u"0AFF"},
      {"no bytes", Make<BytesValue>(ByteBuffer()), u""},
      // Lengths in whole hundredths of a millimetre, rounded half away from zero.
      {"210 mm", Make<DimensionValue>(Mm(210)), u"21000"},
      {"8.5 in", Make<DimensionValue>(Dimension(Number(8.5), Dimension::Inches)), u"21590"},
      {"4 um", Make<DimensionValue>(Mm(0.004)), u"0"},
      {"5 um", Make<DimensionValue>(Mm(0.005)), u"1"},
      {"int range", Make<RangeOfIntegerValue>(1L, 999L), u"1x999"},
      {"reversed range", Make<RangeOfIntegerValue>(10L, 2L), u"2x10"},
      {"dimension range", Make<RangeOfDimensionValue>(Mm(100), Mm(216)), u"10000x21600"},
      {"resolution", Make<ResolutionValue>(600L, 1200L, 3L), u"600x1200x3"},
      {"empty page size", Make<PageSizeValue>(), u"0x0"},
      {"no option", Make<OptionValue>(), u""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Text(c.make()->GetAsCpssString()), c.text);
  }
}

TEST(AttributeValueTest, BooleanFromText) {
  struct Case {
    char16_t const* text;
    bool value;
  };
  const Case cases[] = {{u"true", true}, {u"TRUE", true}, {u"1", true},   {u"yes", true},   {u"True", false},
                        {u"Yes", false}, {u"0", false},   {u"", false},   {u"false", false}, {u" yes", false}};
  for (Case const& c : cases) {
    BooleanValue value{CXString(c.text)};
    EXPECT_EQ(value.GetBoolean(), c.value) << Text(CXString(c.text)).size();
    EXPECT_TRUE(value.IsSpecified());
  }
}

TEST(AttributeValueTest, OrderAcrossAndWithinSyntaxes) {
  struct Case {
    char const* what;
    Maker a;
    Maker b;
    bool aLess;
    bool bLess;
  };
  const Case cases[] = {
      // Across syntaxes the syntax number decides, whatever the content.
      {"integer before dimension", Make<IntegerValue>(1000), Make<DimensionValue>(Mm(0)), true, false},
      {"string before boolean", Make<StringValue>(CXString(u"z")), Make<BooleanValue>(false), true, false},
      {"option before integer", Make<OptionValue>(), Make<IntegerValue>(-5), true, false},
      {"int range before page size", Make<RangeOfIntegerValue>(5L, 6L), Make<PageSizeValue>(), true, false},
      {"page size before resolution", Make<PageSizeValue>(), Make<ResolutionValue>(1L, 1L, 3L), true, false},
      {"bytes before date", Make<BytesValue>(Bytes({0xFF})), Make<DateTimeValue>(UtcTime()), true, false},
      // Within a syntax the content decides; the flag plays no part.
      {"false before true", Make<BooleanValue>(false), Make<BooleanValue>(true), true, false},
      {"signed integers", Make<IntegerValue>(-1), Make<IntegerValue>(0), true, false},
      {"unspecified 5 and 5", Make<IntegerValue>(), Make<IntegerValue>(0), false, false},
      {"prefix first", Make<StringValue>(CXString(u"ab")), Make<StringValue>(CXString(u"abc")), true, false},
      {"code units", Make<StringValue>(CXString(u"B")), Make<StringValue>(CXString(u"a")), true, false},
      {"byte prefix", Make<BytesValue>(Bytes({0x01})), Make<BytesValue>(Bytes({0x01, 0x00})), true, false},
      {"unsigned bytes", Make<BytesValue>(Bytes({0x01, 0xFF})), Make<BytesValue>(Bytes({0x02})), true, false},
      {"micrometres", Make<DimensionValue>(Mm(0.004)), Make<DimensionValue>(Mm(0.006)), true, false},
      {"same micrometre", Make<DimensionValue>(Mm(0.004)), Make<DimensionValue>(Mm(0.0044)), false, false},
      {"range lower first", Make<RangeOfIntegerValue>(1L, 9L), Make<RangeOfIntegerValue>(2L, 3L), true, false},
      {"range then upper", Make<RangeOfIntegerValue>(1L, 3L), Make<RangeOfIntegerValue>(1L, 9L), true, false},
      {"dimension range", Make<RangeOfDimensionValue>(Mm(1), Mm(5)), Make<RangeOfDimensionValue>(Mm(1), Mm(6)), true,
       false},
      {"resolution cross-feed", Make<ResolutionValue>(300L, 1200L, 3L), Make<ResolutionValue>(600L, 600L, 3L), true,
       false},
      {"resolution feed", Make<ResolutionValue>(600L, 600L, 3L), Make<ResolutionValue>(600L, 1200L, 3L), true, false},
      {"resolution units ignored", Make<ResolutionValue>(600L, 600L, 3L), Make<ResolutionValue>(600L, 600L, 4L), false,
       false},
      {"option values", Make<OptionValue>(ValueId(static_cast<DataModelIds::tagValueEnum>(42))),
       Make<OptionValue>(ValueId(static_cast<DataModelIds::tagValueEnum>(43))), true, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = c.a();
    auto b = c.b();
    EXPECT_EQ(a->LessThan(*b), c.aLess);
    EXPECT_EQ(b->LessThan(*a), c.bLess);
  }
}

TEST(AttributeValueTest, EqualityCountsTheSpecifiedFlag) {
  IntegerValue specified(5);
  IntegerValue unspecified(5);
  unspecified.SetIsSpecified(false);
  EXPECT_FALSE(specified.IsEqual(unspecified));
  EXPECT_TRUE(specified.IsEqual(IntegerValue(5)));
  EXPECT_FALSE(specified.IsEqual(StringValue(CXString(u"5"))));
  EXPECT_TRUE(DimensionValue(Mm(0.004)).IsEqual(DimensionValue(Mm(0.0044))));
  EXPECT_FALSE(ResolutionValue(600, 600, 3).IsEqual(ResolutionValue(600, 600, 4)));
  // Empty values are unspecified; content constructors make specified ones.
  EXPECT_FALSE(IntegerValue().IsSpecified());
  EXPECT_FALSE(PageSizeValue().IsSpecified());
  EXPECT_TRUE(RangeOfIntegerValue(1, 2).IsSpecified());
}

TEST(AttributeValueTest, AssignCopiesFlagAndContentOfTheSameSyntaxOnly) {
  IntegerValue target(7);
  EXPECT_FALSE(target.Assign(StringValue(CXString(u"x"))));
  EXPECT_EQ(target.GetInteger(), 7);
  EXPECT_TRUE(target.IsSpecified());

  EXPECT_TRUE(target.Assign(IntegerValue()));
  EXPECT_EQ(target.GetInteger(), 0);
  EXPECT_FALSE(target.IsSpecified());

  EXPECT_TRUE(target.Assign(target));

  RangeOfDimensionValue range(Mm(300), Mm(200));
  EXPECT_TRUE(range.GetLowerBound() == Mm(200));
  RangeOfDimensionValue copy;
  EXPECT_TRUE(copy.Assign(range));
  EXPECT_TRUE(copy.IsEqual(range));
  std::unique_ptr<AttributeValue> clone = range.Clone();
  EXPECT_TRUE(clone->IsEqual(range));
  EXPECT_EQ(clone->GetTransactor(), nullptr);
}

TEST(AttributeValueTest, RangesKeepTheirBoundsInOrder) {
  RangeOfIntegerValue integers(10, 2);
  EXPECT_EQ(integers.GetLowerBound(), 2);
  EXPECT_EQ(integers.GetUpperBound(), 10);
  integers.SetRange(7, 3);
  EXPECT_EQ(integers.GetLowerBound(), 3);
  EXPECT_EQ(Text(integers.GetLowerBoundAsCpssString()), u"3");
  EXPECT_EQ(Text(integers.GetUpperBoundAsCpssString()), u"7");

  // Bounds that round to the same micrometre keep their order and their units.
  RangeOfDimensionValue close(Mm(0.0044), Mm(0.0041));
  EXPECT_DOUBLE_EQ(close.GetLowerBound().GetValue().GetDoubleValue(), 0.0044);
  RangeOfDimensionValue mixed(Dimension(Number(1.0), Dimension::Inches), Mm(20));
  EXPECT_EQ(mixed.GetLowerBound().GetUnits(), Dimension::MMs);
  EXPECT_EQ(Text(mixed.GetUpperBoundAsCpssString()), u"2540");
}

TEST(AttributeValueTest, DumpTexts) {
  EXPECT_EQ(Text(IntegerValue(5).GetDumpDisplayString(false)), u"AVTE_INTEGER is Specified: 5");
  EXPECT_EQ(Text(StringValue().GetDumpDisplayString(false)), u"AVTE_STRING is Unspecified: ''");
  EXPECT_EQ(Text(BooleanValue(true).GetDumpDisplayString(false)), u"AVTE_BOOLEAN is Specified: true");
  EXPECT_EQ(Text(RangeOfIntegerValue(1, 2).GetDumpDisplayString(false)), u"AVTE_RANGEOFINTEGER is Specified: (1, 2)");
  // The resolution dump lists the feed direction first.
  EXPECT_EQ(Text(ResolutionValue(600, 1200, 3).GetDumpDisplayString(false)),
            u"AVTE_RESOLUTION is Specified: (1200, 600, UNITS_DPI)");
  EXPECT_EQ(Text(ResolutionValue(600, 1200, 7).GetDumpDisplayString(false)),
            u"AVTE_RESOLUTION is Specified: (1200, 600, )");
  EXPECT_EQ(Text(PageSizeValue().GetDumpDisplayString(false)),
            u"AVTE_PAGESIZE is Unspecified: (0.00,0.00) in millimeters");
  EXPECT_EQ(Text(AttributeValue::GetDebugDisplayString(static_cast<AttributeValue::AttributeValueEnum>(15))),
            u"UNKNOWN!");
}

TEST(AttributeValueTest, NonListsRefuseTheListInterface) {
  IntegerValue value(1);
  EXPECT_FALSE(value.IsList());
  EXPECT_THROW(value.GetListValue(), ExceptionAttributeValueTypeMismatch);
}

// ---- The change bracket -----------------------------------------------------------------------

TEST(AttributeValueChangeTest, EverySetterAndAssignIsRecordedOnce) {
  struct Case {
    char const* what;
    Maker make;
    std::function<void(AttributeValue&)> change;
  };
  const Case cases[] = {
      {"SetInteger", Make<IntegerValue>(1), [](AttributeValue& v) { static_cast<IntegerValue&>(v).SetInteger(2); }},
      {"SetString", Make<StringValue>(), [](AttributeValue& v) { static_cast<StringValue&>(v).SetString(u"x"); }},
      {"SetDimension", Make<DimensionValue>(),
       [](AttributeValue& v) { static_cast<DimensionValue&>(v).SetDimension(Mm(3)); }},
      {"SetRange", Make<RangeOfIntegerValue>(),
       [](AttributeValue& v) { static_cast<RangeOfIntegerValue&>(v).SetRange(9, 1); }},
      {"SetRange of lengths", Make<RangeOfDimensionValue>(),
       [](AttributeValue& v) { static_cast<RangeOfDimensionValue&>(v).SetRange(Mm(9), Mm(1)); }},
      {"SetIsSpecified", Make<IntegerValue>(1), [](AttributeValue& v) { v.SetIsSpecified(false); }},
      {"SetValue", Make<OptionValue>(),
       [](AttributeValue& v) {
         static_cast<OptionValue&>(v).SetValue(std::make_unique<ValueId>(static_cast<DataModelIds::tagValueEnum>(42)));
       }},
      {"Assign integer", Make<IntegerValue>(1), [](AttributeValue& v) { v.Assign(IntegerValue(3)); }},
      {"operator= of a string", Make<StringValue>(),
       [](AttributeValue& v) { static_cast<StringValue&>(v) = StringValue(CXString(u"y")); }},
      {"Assign resolution", Make<ResolutionValue>(), [](AttributeValue& v) { v.Assign(ResolutionValue(1, 2, 3)); }},
      // A page size that belongs to an attribute is recorded like every other value, so undo
      // restores it.
      {"Assign page size", Make<PageSizeValue>(), [](AttributeValue& v) { v.Assign(PageSizeValue()); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingTransactor owner;
    auto value = c.make();
    value->ProcessTransactorChange(&owner);
    c.change(*value);
    EXPECT_EQ(owner.m_recorded, 1);
    EXPECT_EQ(owner.GetChangeDepth(), 0u);
  }
}

TEST(AttributeValueChangeTest, RefusedOrForeignChangesTellNoOne) {
  RecordingTransactor owner;
  OptionValue option;  // the wildcard: it may not become specified
  option.ProcessTransactorChange(&owner);
  option.SetIsSpecified(true);
  EXPECT_FALSE(option.IsSpecified());
  EXPECT_FALSE(option.Assign(IntegerValue(1)));
  EXPECT_EQ(owner.m_begins, 0);

  IntegerValue free(1);  // no transactor: changes, tells no one
  free.SetInteger(4);
  EXPECT_EQ(free.GetInteger(), 4);

  // Clones and copies start without the owner.
  IntegerValue owned(1);
  owned.ProcessTransactorChange(&owner);
  EXPECT_EQ(owned.Clone()->GetTransactor(), nullptr);
  EXPECT_EQ(IntegerValue(owned).GetTransactor(), nullptr);
}

// ---- Option values -----------------------------------------------------------------------------

TEST(OptionValueTest, SpecifiedExactlyWhileAnOptionIsChosen) {
  const ValueId v42(static_cast<DataModelIds::tagValueEnum>(42));
  OptionValue option;
  EXPECT_FALSE(option.IsSpecified());
  option.SetIsSpecified(true);
  EXPECT_FALSE(option.IsSpecified());
  option.SetValue(v42.Clone());
  EXPECT_TRUE(option.IsSpecified());
  option.SetValue(std::make_unique<ValueId>());
  EXPECT_FALSE(option.IsSpecified());

  OptionValue chosen(v42);
  EXPECT_TRUE(chosen.IsSpecified());
  chosen.SetIsSpecified(false);
  EXPECT_TRUE(chosen.GetValueIdValueIncludeUnspecified().IsWildcard());
  EXPECT_EQ(chosen.GetValueIdValue().GetValueEnum(), 42);

  // Equal identifiers with different flags are not equal, and neither is less.
  OptionValue specified(v42);
  EXPECT_FALSE(specified.IsEqual(chosen));
  EXPECT_FALSE(specified.LessThan(chosen));
  EXPECT_FALSE(chosen.LessThan(specified));
}

TEST(OptionValueTest, KindChecksAndSharing) {
  OptionValue holdsValue(ValueId(static_cast<DataModelIds::tagValueEnum>(42)));
  EXPECT_THROW(holdsValue.GetFeatureIdValue(), ExceptionAttributeValueTypeMismatch);
  EXPECT_THROW(holdsValue.GetFeatureIdValueAsSharedPtr(), ExceptionAttributeValueTypeMismatch);
  EXPECT_EQ(holdsValue.GetFeatureIdIfFeature(), nullptr);
  ASSERT_NE(holdsValue.GetValueIdIfValue(), nullptr);
  EXPECT_EQ(holdsValue.GetValueIdIfValue()->GetValueEnum(), 42);

  OptionValue holdsFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(7)));
  EXPECT_THROW(holdsFeature.GetValueIdValue(), ExceptionAttributeValueTypeMismatch);
  EXPECT_EQ(holdsFeature.GetFeatureIdValue().GetFeatureEnum(), 7);
  EXPECT_EQ(holdsFeature.GetValueIdIfValue(), nullptr);
  ASSERT_NE(holdsFeature.GetFeatureIdIfFeature(), nullptr);
  EXPECT_EQ(holdsFeature.GetFeatureIdIfFeature()->GetFeatureEnum(), 7);
  EXPECT_TRUE(holdsFeature.IsSpecified());

  // The shared constructor shares; copies clone.
  OptionValue::SharedAttributeId shared(new ValueId(static_cast<DataModelIds::tagValueEnum>(9)));
  OptionValue sharing(shared);
  EXPECT_EQ(&sharing.GetValue(), shared.Get());
  OptionValue copy(sharing);
  EXPECT_NE(&copy.GetValue(), shared.Get());
  copy.SetValue(std::make_unique<ValueId>(static_cast<DataModelIds::tagValueEnum>(10)));
  EXPECT_EQ(sharing.GetValueIdValue().GetValueEnum(), 9);
  OptionValue assigned;
  assigned = sharing;
  EXPECT_NE(&assigned.GetValue(), shared.Get());
  EXPECT_TRUE(assigned.IsEqual(sharing));
  auto cast = sharing.GetValueIdValueAsSharedPtr();
  EXPECT_EQ(cast.Get(), shared.Get());
}

}  // namespace

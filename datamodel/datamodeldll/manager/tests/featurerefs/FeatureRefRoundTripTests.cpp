// Every typed reference reads back what it wrote, and builds its default as a value of its class.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "BooleanFeatureRef.h"
#include "BytesFeatureRef.h"
#include "DateTimeFeatureRef.h"
#include "DimensionFeatureRef.h"
#include "FeatureRefFixture.h"
#include "IntegerFeatureRef.h"
#include "OptionFeatureRef.h"
#include "RangeFeatureRef.h"
#include "RangeOfDimensionFeatureRef.h"
#include "ResolutionFeatureRef.h"
#include "StringFeatureRef.h"

using namespace refs_fixture;

namespace {

// Checks the typed references against a fresh model in three steps: a value written is read back,
// a default has the syntax of the reference's class, and a date without a default still yields a
// usable time. Each test builds its references from m_components and a path, so reads and writes
// go through the settings of that test's own model. No test here fills the fake's supported paths,
// so it reports every feature as unsupported; reads pass kAny so that this does not get in the
// way.
constexpr FeatureRef::UnsupportedFeatureAssertEnum kAny = FeatureRef::UFAE_IGNORE_UNSUPPORTED;

class FeatureRefRoundTripTest : public RefTest {};

// Counts in thousandths of a millimetre despite the short name: Mm(2100) is 2.1 mm.
Dimension Mm(int thousandths) { return Dimension(Number(thousandths), Dimension::ThousandthsOfMMs); }

// Each row writes to a feature of its own, so no row depends on what another one left behind. The
// lambdas capture c by reference and run inside this function, while it is still alive.
TEST_F(FeatureRefRoundTripTest, WhatIsWrittenIsReadBack) {
  struct Row {
    char const* what;
    std::function<bool()> writeAndCompare;
  };
  FeatureRefComponents const& c = m_components;
  const Row rows[] = {
      {"boolean", [&] {
         BooleanFeatureRef ref(c, Path({kDuplex}));
         ref.SetValue(true);
         // Starts as the opposite of what was written, so a read that reports success without
         // filling the value still fails the row. The integer row does the same with 0 against -3.
         bool value = false;
         return ref.GetValue(value, kAny) && value;
       }},
      {"bytes", [&] {
         BytesFeatureRef ref(c, Path({kBlob}));
         ByteBuffer const bytes(4, 0x11);
         ref.SetValue(bytes);
         ByteBuffer value;
         return ref.GetValue(value, kAny) && value == bytes;
       }},
      {"date and time", [&] {
         DateTimeFeatureRef ref(c, Path({kWhen}));
         UtcTime when;
         // A fixed past moment, because a default-constructed UtcTime holds the current time; the
         // value read into below therefore differs from it until the read fills it.
         when.SetWithTime64(1700000000);
         ref.SetValue(when);
         UtcTime value;
         return ref.GetValue(value, kAny) && value == when;
       }},
      {"dimension", [&] {
         DimensionFeatureRef ref(c, Path({kWidth}));
         ref.SetValue(Mm(2100));
         Dimension value;
         return ref.GetValue(value, kAny) && value == Mm(2100);
       }},
      {"integer", [&] {
         IntegerFeatureRef ref(c, Path({kCopies}));
         ref.SetValue(-3);
         int value = 0;
         return ref.GetValue(value, kAny) && value == -3;
       }},
      {"option", [&] {
         OptionFeatureRef ref(c, Path({kMedia}));
         ref.SetValue(V(kLetter), true, false);
         ValueId value;
         return ref.GetValue(value, kAny) && value.GetValueEnum() == kLetter;
       }},
      {"range", [&] {
         RangeFeatureRef ref(c, Path({kPages}));
         // The two ends differ, so a reference that swapped them or stored one twice would fail.
         // The dimension range and the 1200 by 600 resolution work the same way.
         ref.SetValue(2, 9);
         int low = 0;
         int high = 0;
         return ref.GetValue(low, high, kAny) && low == 2 && high == 9;
       }},
      {"range of dimension", [&] {
         RangeOfDimensionFeatureRef ref(c, Path({kMargins}));
         ref.SetValue(Mm(10), Mm(20));
         Dimension low;
         Dimension high;
         return ref.GetValue(low, high, kAny) && low == Mm(10) && high == Mm(20);
       }},
      {"resolution", [&] {
         ResolutionFeatureRef ref(c, Path({kResolution}));
         ref.SetValue(1200, 600, Resolution::kUnitsDpcm);
         int crossFeed = 0;
         int feed = 0;
         int units = 0;
         return ref.GetValue(crossFeed, feed, units, kAny) && crossFeed == 1200 && feed == 600 &&
                units == Resolution::kUnitsDpcm;
       }},
      {"string", [&] {
         StringFeatureRef ref(c, Path({kName}));
         ref.SetValue(CXString(u"report"));
         CXString value;
         return ref.GetValue(value, kAny) && value.Compare(CXString(u"report")) == 0;
       }},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's text
  // tells which class failed.
  for (Row const& row : rows) EXPECT_TRUE(row.writeAndCompare()) << row.what;
}

TEST_F(FeatureRefRoundTripTest, DefaultsAreBuiltAsValuesOfTheReferencesClass) {
  struct Row {
    std::unique_ptr<FeatureRef> reference;
    AV::AttributeValueEnum syntax;
  };
  FeatureRefComponents const& c = m_components;
  // Not const and filled in place, since each row owns its reference through a unique_ptr and
  // cannot be copied. The syntax beside each reference is the one its feature has in the
  // dictionary.
  Row rows[] = {
      {std::make_unique<BooleanFeatureRef>(c, Path({kDuplex})), AV::AVTE_BOOLEAN},
      {std::make_unique<BytesFeatureRef>(c, Path({kBlob})), AV::AVTE_BYTES},
      {std::make_unique<DateTimeFeatureRef>(c, Path({kWhen})), AV::AVTE_DATETIME},
      {std::make_unique<DimensionFeatureRef>(c, Path({kWidth})), AV::AVTE_DIMENSION},
      {std::make_unique<IntegerFeatureRef>(c, Path({kCopies})), AV::AVTE_INTEGER},
      {std::make_unique<OptionFeatureRef>(c, Path({kMedia})), AV::AVTE_OPTION},
      {std::make_unique<RangeFeatureRef>(c, Path({kPages})), AV::AVTE_RANGEOFINTEGER},
      {std::make_unique<RangeOfDimensionFeatureRef>(c, Path({kMargins})), AV::AVTE_RANGEOFDIMENSION},
      {std::make_unique<ResolutionFeatureRef>(c, Path({kResolution})), AV::AVTE_RESOLUTION},
      {std::make_unique<StringFeatureRef>(c, Path({kName})), AV::AVTE_STRING},
  };
  for (Row const& row : rows) {
    std::unique_ptr<AttributeValue> value = row.reference->GetDefaultAttributeValue();
    // Stops the test here, because the next lines dereference the pointer.
    ASSERT_TRUE(value);
    EXPECT_EQ(value->GetAttributeValueType(), row.syntax);
    // No default has been set yet, so the value has the right class but holds nothing.
    EXPECT_FALSE(value->IsSpecified()) << row.syntax;
  }
  // Must follow the loop, which expects kCopies to have no default. The check after it shows only
  // that the value is now specified, not that it is 6.
  StandardDefaults().SetIntegerValue(Path({kCopies}), 6);
  EXPECT_TRUE(IntegerFeatureRef(c, Path({kCopies})).GetDefaultAttributeValue()->IsSpecified());
}

TEST_F(FeatureRefRoundTripTest, ADateWithoutDefaultIsTodayAtNoon) {
  UtcTime value;
  // Moves the value away from the current time it was constructed with, so today's date below can
  // only come from the read.
  value.SetWithTime64(0);
  // The read reports false, as nothing was set, and yet fills the value with the fallback that the
  // rest of the test examines.
  EXPECT_FALSE(DateTimeFeatureRef(m_components, Path({kWhen})).GetValue(value, kAny));
  // Noon is meant in the local time zone, so both times are converted before their fields are
  // compared.
  std::tm const local = value.GetTimeInCurrentTimeZone();
  std::tm const now = UtcTime().GetTimeInCurrentTimeZone();
  EXPECT_EQ(local.tm_hour, 12);
  EXPECT_EQ(local.tm_min, 0);
  EXPECT_EQ(local.tm_sec, 0);
  EXPECT_EQ(local.tm_yday, now.tm_yday);
}

}  // namespace

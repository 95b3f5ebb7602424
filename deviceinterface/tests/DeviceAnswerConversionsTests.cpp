// Tests of the conversions of device answers: row numbers of object identifiers, job states and
// SNMP DateAndTime texts, each as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceAnswerConversions.h"

namespace {

using namespace DeviceAnswerConversions;

std::string Narrow(CXString const& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
  return out;
}

TEST(DeviceAnswerConversions, RowNumberIsTheNumberAfterTheLastDot) {
  struct Case {
    std::string oid;
    std::int32_t row;
  } const cases[] = {
      {"1.3.6.1.2.1.43.18.1.1.8.1.12", 12},
      {"1.3.6.1.2.1.43.8.2.1.2.1.10", 10},  // rows are numbers, not one character
      {"1.3.6.1.2.1.43.8.2.1.2.1.123456", 123456},
      {"17", -1},
      {"7", -1},
      {"", -1},
      {".10", -1},  // a dot in the first place does not count
      {"1.", 0},
      {"1.-5", -5},
      {"1. 42x", 42},  // atoi's reading: spaces, digits, the rest ignored
      {"1.99999999999999999999", INT32_MAX},
      {"1.2.3.abc", 0},
  };
  for (Case const& c : cases) EXPECT_EQ(GetRowNumberFromOid(c.oid.data(), c.oid.size()), c.row) << c.oid;
  EXPECT_EQ(GetRowNumberFromOid(nullptr, 4), -1);
  // Only the given length is read: a buffer without a terminator, and a longer text cut short.
  char const unterminated[] = {'1', '.', '3', '4'};
  EXPECT_EQ(GetRowNumberFromOid(unterminated, sizeof unterminated), 34);
  EXPECT_EQ(GetRowNumberFromOid("1.2.345", 5), 3);
}

TEST(DeviceAnswerConversions, JobStateValues) {
  struct Case {
    std::int32_t code, value;
  } const cases[] = {
      {3, 8355}, {7, 8355}, {6, 10100}, {8, 8354}, {11, 8354}, {12, 8354}, {13, 8356},
      {17, 8359}, {99, 8357}, {5, 0},   {0, 0},    {-1, 0},   {100, 0},
  };
  for (Case const& c : cases) EXPECT_EQ(GetJobStateValueFromDeviceCode(c.code), c.value) << c.code;
}

TEST(DeviceAnswerConversions, DateAndTimeAsIsoText) {
  struct Case {
    std::vector<WCHAR> units;
    std::string text;
  } const cases[] = {
      {{7, 218, 3, 4, 13, 5, 9, 0}, "2010-03-04T13:05:09"},
      {{7, 218, 3, 4, 13, 5, 9, 3, u'+', 1, 0}, "2010-03-04T13:05:09"},  // tenths and zone unused
      {{7, 218, 3, 4, 13, 5, 9, 3, u'-', 14, 59}, "2010-03-04T13:05:09"},
      {{0x107, 0x1DA, 0x103, 0x104, 0x10D, 0x105, 0x109, 0x100}, "2010-03-04T13:05:09"},  // low bytes only
      {{7, 227, 12, 31, 23, 59, 60, 0}, "2019-12-31T23:59:60"},  // a leap second as the device gave it
      {{7, 228, 2, 29, 0, 0, 0, 0}, "2020-02-29T00:00:00"},     // a leap day
      // Only the two lengths of a DateAndTime are read.
      {{7, 218, 3, 4, 13, 5, 9}, ""},
      {{7, 218, 3, 4, 13, 5}, ""},
      {{7, 218, 3, 4, 13, 5, 9, 0, u'+'}, ""},
      {{7, 218, 3, 4, 13, 5, 9, 0, u'+', 1, 0, 0}, ""},
      {{}, ""},
      // Every field outside its range makes the date unknown, never a different date.
      {{0x31, 0x2E, 51, 46, 54, 46, 49, 0}, ""},  // what a device sent for a job: year 12590, month 51
      {{0, 0, 1, 1, 0, 0, 0, 0}, ""},            // year 0
      {{7, 218, 0, 4, 13, 5, 9, 0}, ""},         // month 0
      {{7, 218, 13, 4, 13, 5, 9, 0}, ""},
      {{7, 218, 3, 0, 13, 5, 9, 0}, ""},         // day 0
      {{7, 218, 4, 31, 13, 5, 9, 0}, ""},        // 31 April
      {{7, 229, 2, 29, 13, 5, 9, 0}, ""},        // 29 February of a common year
      {{7, 218, 3, 4, 24, 5, 9, 0}, ""},
      {{7, 218, 3, 4, 13, 60, 9, 0}, ""},
      {{7, 218, 3, 4, 13, 5, 61, 0}, ""},
      {{7, 218, 3, 4, 13, 5, 9, 10}, ""},        // tenths
      {{7, 218, 3, 4, 13, 5, 9, 0, u'*', 1, 0}, ""},  // zone direction
      {{7, 218, 3, 4, 13, 5, 9, 0, u'+', 15, 0}, ""},
      {{7, 218, 3, 4, 13, 5, 9, 0, u'+', 1, 60}, ""},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Narrow(GetDateTextFromDateAndTime(c.units.data(), c.units.size())), c.text)
        << c.text << " (" << c.units.size() << " units)";
  EXPECT_EQ(Narrow(GetDateTextFromDateAndTime(nullptr, 8)), "");
  // Octets no real device sends stay bounded and do not fail.
  std::vector<WCHAR> const wild{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Narrow(GetDateTextFromDateAndTime(wild.data(), wild.size())), "");
}

}  // namespace

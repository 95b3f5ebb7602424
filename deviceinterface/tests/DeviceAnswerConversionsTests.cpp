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
      {{7, 218, 3, 4, 13, 5, 9}, "2010-03-04T13:05:09"},
      {{7, 218, 3, 4, 13, 5, 9, 3, u'+', 1, 0}, "2010-03-04T13:05:09"},  // tenths and zone unused
      {{0x107, 0x1DA, 0x103, 0x104, 0x10D, 0x105, 0x109}, "2010-03-04T13:05:09"},  // low bytes only
      {{7, 227, 12, 31, 23, 59, 60}, "2019-12-31T23:59:60"},  // a leap second as the device gave it
      {{7, 218, 3, 4, 13, 5}, ""},                            // too short
      {{}, ""},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Narrow(GetDateTextFromDateAndTime(c.units.data(), c.units.size())), c.text) << c.text;
  EXPECT_EQ(Narrow(GetDateTextFromDateAndTime(nullptr, 7)), "");
  // Octets no real device sends stay bounded and do not fail.
  std::vector<WCHAR> const wild{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_LT(GetDateTextFromDateAndTime(wild.data(), wild.size()).GetLength(), 64);
}

}  // namespace

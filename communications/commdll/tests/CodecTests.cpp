// The version 1 codec: integer and length encodings, a whole GET message, and the readers'
// refusal of answers that are not a version 0 GetResponse without error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CSNMPWrapper.h"

namespace {

std::vector<unsigned char> SetInteger(std::int32_t value) {
  unsigned char buffer[CSNMPWrapper::kMaxMessageLength] = {};
  int n = CSNMPWrapper::BuildSetRequest(buffer, "c", "1.3", 2, reinterpret_cast<void const*>(static_cast<std::intptr_t>(value)), 0, 1);
  // The value follows the binding's OID "1.3" (06 01 2B) to the end of the message.
  unsigned char const oid[] = {0x06, 0x01, 0x2B};
  unsigned char* at = std::search(buffer, buffer + n, oid, oid + 3);
  return std::vector<unsigned char>(at + 3, buffer + n);
}

TEST(SnmpCodec, IntegersEncodeInTheFewestBytes) {
  struct Case {
    std::int32_t value;
    std::vector<unsigned char> bytes;
  } cases[] = {{0, {2, 1, 0}},           {127, {2, 1, 0x7F}},        {128, {2, 2, 0, 0x80}},
               {300, {2, 2, 1, 0x2C}},   {-1, {2, 1, 0xFF}},         {-129, {2, 2, 0xFF, 0x7F}}};
  for (auto const& c : cases) EXPECT_EQ(SetInteger(c.value), c.bytes) << c.value;
}

TEST(SnmpCodec, GetMessageIsWrittenAsSpecified) {
  unsigned char buffer[CSNMPWrapper::kMaxMessageLength] = {};
  int n = CSNMPWrapper::BuildGetRequest(buffer, "public", "1.3.6.1.2.1.1.2.0", 1);
  std::vector<unsigned char> expected = {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 'p',  'u',  'b',  'l',  'i',  'c',
                                         0xA0, 0x19, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E,
                                         0x30, 0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};
  ASSERT_EQ(n, 40);
  EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + n), expected);
}

TEST(SnmpCodec, LongLengthsAndLargeSubIdentifiers) {
  unsigned char buffer[CSNMPWrapper::kMaxMessageLength] = {};
  std::string text(200, 'x');
  int n = CSNMPWrapper::BuildSetRequest(buffer, "c", "1.3.2000", 4, text.c_str(), -1, 1);
  ASSERT_GT(n, 0);
  std::vector<unsigned char> message(buffer, buffer + n);
  unsigned char const header[] = {0x04, 0x81, 0xC8};  // a length of 200 takes two bytes
  EXPECT_NE(std::search(message.begin(), message.end(), header, header + 3), message.end());
  unsigned char const oid[] = {0x06, 0x03, 0x2B, 0x8F, 0x50};
  EXPECT_NE(std::search(message.begin(), message.end(), oid, oid + 5), message.end());
  EXPECT_EQ(CSNMPWrapper::BuildSetRequest(buffer, "c", "1.3", 0x40, nullptr, 0, 1), -1);
  // Three exact bytes of a counted OCTET STRING, whatever they hold.
  n = CSNMPWrapper::BuildSetRequest(buffer, "c", "1.3", 4, "a\0bc", 3, 1);
  EXPECT_EQ(std::vector<unsigned char>(buffer + n - 5, buffer + n), (std::vector<unsigned char>{4, 3, 'a', 0, 'b'}));
}

// A GetResponse with one INTEGER binding, its version, PDU tag and error status adjustable.
std::vector<unsigned char> Answer(unsigned char version, unsigned char pdu, unsigned char status) {
  return {0x30, 0x1C, 0x02, 0x01, version, 0x04, 0x01, 'c', pdu,  0x14, 0x02, 0x01, 0x07, 0x02, 0x01, status,
          0x02, 0x01, 0x00, 0x30, 0x09, 0x30, 0x07, 0x06, 0x02, 0x2B, 0x06, 0x02, 0x01, 0x2A};
}

TEST(SnmpCodec, ReadersTakeOnlyVersionZeroResponsesWithoutError) {
  auto good = Answer(0, 0xA2, 0);
  std::int32_t id = 0;
  char oid[512];
  EXPECT_EQ(CSNMPWrapper::ResponseType(good.data(), static_cast<int>(good.size()), 0, &id, oid), 2);
  EXPECT_EQ(id, 7);
  EXPECT_STREQ(oid, "1.3.6");
  std::int32_t value = 0;
  EXPECT_EQ(CSNMPWrapper::ResponseData(good.data(), static_cast<int>(good.size()), 0, &value), 42);
  EXPECT_EQ(CSNMPWrapper::ResponseType(good.data(), static_cast<int>(good.size()), 1, nullptr, nullptr), 0);
  for (auto bad : {Answer(1, 0xA2, 0), Answer(0, 0xA0, 0), Answer(0, 0xA2, 2)}) {
    EXPECT_EQ(CSNMPWrapper::ResponseType(bad.data(), static_cast<int>(bad.size()), 0, nullptr, nullptr), -1);
    EXPECT_EQ(CSNMPWrapper::ResponseData(bad.data(), static_cast<int>(bad.size()), 0, &value), -1);
  }
  for (std::size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_EQ(CSNMPWrapper::ResponseType(good.data(), static_cast<int>(cut), 0, nullptr, nullptr), -1) << cut;
}

}  // namespace

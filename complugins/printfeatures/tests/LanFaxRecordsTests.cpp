// The LAN-fax job's records byte for byte: fax options, cover sheet and recipient as golden hex
// from their tables of fields, texts cut at their fields, the recipient-type table, and the
// rendering side's recipient list with its mailbox texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LanFaxRecords.h"

namespace {

/// One field of a record table: where it lies and what a test writes there.
struct Field {
  // Byte offset from the start of the record. The tables give it as a literal, so a moved field in
  // the record class shows up as a hex mismatch.
  std::size_t offset;
  // Expected() reads this for number fields only. In a text row it records the field's size, NUL
  // included, and the value must fit in it.
  std::size_t width;      // bytes
  bool text;              // UTF-16, NUL-terminated
  std::int32_t number;    // for number fields
  std::u16string value;   // for text fields
};

/// The expected bytes: zeros, then each field little-endian or as UTF-16 units.
std::vector<BYTE> Expected(std::size_t size, std::vector<Field> const& fields) {
  // The zero fill also supplies the NUL after each text and the bytes that no field covers, so a
  // stray write into a gap fails the comparison.
  std::vector<BYTE> bytes(size, 0);
  for (Field const& f : fields) {
    if (f.text) {
      for (std::size_t i = 0; i < f.value.size(); ++i) {
        bytes[f.offset + 2 * i] = static_cast<BYTE>(f.value[i] & 0xFF);
        bytes[f.offset + 2 * i + 1] = static_cast<BYTE>(f.value[i] >> 8);
      }
    } else {
      // Converting to unsigned first makes a negative number come out as two's complement: -2 is
      // 0xFFFFFFFE and gives FE FF FF FF. The width must not exceed 4, since a shift by 32 or more
      // is undefined.
      auto const v = static_cast<std::uint32_t>(f.number);
      for (std::size_t i = 0; i < f.width; ++i) bytes[f.offset + i] = static_cast<BYTE>(v >> (8 * i));
    }
  }
  return bytes;
}

// Two digits per byte, so a difference at digit k of a failure message lies in byte k / 2.
std::string Hex(BYTE const* bytes, std::size_t count) {
  static char const digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// The length comes from the record's type, so comparing with Expected(size, ...) checks the
// record's size as well as its content.
template <std::size_t N>
std::string Hex(LanFaxRecord<N> const& r) {
  return Hex(r.data(), N);
}
std::string Hex(std::vector<BYTE> const& v) { return Hex(v.data(), v.size()); }
std::string Hex(ByteBuffer const& v) { return Hex(v.data(), v.size()); }

CXString X(std::u16string const& s) { return CXString(s.c_str()); }

}  // namespace

TEST(LanFaxRecords, FaxOptionsRecordIsByteExact) {
  FaxOptionsRecord r;
  r.Set(FaxOptionsRecord::kCoverSheet, 8211);
  r.Set(FaxOptionsRecord::kRecipientInfo, 8360);
  r.Set(FaxOptionsRecord::kSenderInfo, -2);
  // Four different bytes make the order visible: 04 03 02 01.
  r.Set(FaxOptionsRecord::kConfirmation, 0x01020304);
  r.Set(FaxOptionsRecord::kOutputQuality, 7);
  r.Set(FaxOptionsRecord::kSendSpeed, 0x7FFFFFFF);
  // The three flags lie on consecutive bytes, 28 to 30, hence the one-byte setter instead of
  // Set().
  r.SetByte(FaxOptionsRecord::kDelayedSend, 1);
  r.SetByte(FaxOptionsRecord::kUsePrefix, 1);
  r.SetByte(FaxOptionsRecord::kUseCreditCard, 1);
  r.Set(FaxOptionsRecord::kPrefix, X(u"9#"));
  r.Set(FaxOptionsRecord::kChargeNumber, X(u"CN-1234"));
  r.Set(FaxOptionsRecord::kSendTime, X(u"20270102104500"));
  // Bytes 12-15, 31 and 106-107 belong to no row and must stay zero. The send time fills its field
  // exactly: 14 digits and a NUL are 15 units, or 30 bytes.
  std::vector<Field> const table = {
      {0, 4, false, 8211, {}},        {4, 4, false, 8360, {}},        {8, 4, false, -2, {}},
      {16, 4, false, 0x01020304, {}}, {20, 4, false, 7, {}},          {24, 4, false, 0x7FFFFFFF, {}},
      {28, 1, false, 1, {}},          {29, 1, false, 1, {}},          {30, 1, false, 1, {}},
      {32, 10, true, 0, u"9#"},       {42, 34, true, 0, u"CN-1234"},  {76, 30, true, 0, u"20270102104500"},
  };
  EXPECT_EQ(Hex(r), Hex(Expected(108, table)));
  EXPECT_TRUE(r.CoverSheetOn());
  EXPECT_EQ(FaxOptionsRecord::kRenderOffset + FaxOptionsRecord::kRenderSize, FaxOptionsRecord::kSize);
}

TEST(LanFaxRecords, CoverSheetRecordIsByteExact) {
  CoverSheetRecord r;
  r.Set(CoverSheetRecord::kName, X(u"Ann Sender"));
  r.Set(CoverSheetRecord::kFaxNumber, X(u"+44 20 7946 0000"));
  r.Set(CoverSheetRecord::kOrganization, X(u"Org\u00e9"));
  r.Set(CoverSheetRecord::kVoiceNumber, X(u"555-0100"));
  r.Set(CoverSheetRecord::kEmail, X(u"ann@example.org"));
  r.Set(CoverSheetRecord::kText, X(u"Custom"));
  r.Set(CoverSheetRecord::kWatermarkText, X(u"12"));
  r.Set(CoverSheetRecord::kWatermarkNumber, 12);
  r.Set(CoverSheetRecord::kDrawMode, 7170);
  r.Set(CoverSheetRecord::kMediaWidth, 2159);
  r.Set(CoverSheetRecord::kMediaLength, 2794);
  // The watermark text ends at 566 and its number starts at 568, so two zero bytes lie between
  // them. The other fields follow each other without a gap.
  std::vector<Field> const table = {
      {0, 64, true, 0, u"Ann Sender"},  {64, 94, true, 0, u"+44 20 7946 0000"}, {158, 120, true, 0, u"Org\u00e9"},
      {278, 94, true, 0, u"555-0100"},  {372, 120, true, 0, u"ann@example.org"}, {492, 64, true, 0, u"Custom"},
      {556, 10, true, 0, u"12"},        {568, 4, false, 12, {}},                 {572, 4, false, 7170, {}},
      {576, 4, false, 2159, {}},        {580, 4, false, 2794, {}},
  };
  EXPECT_EQ(Hex(r), Hex(Expected(584, table)));
}

TEST(LanFaxRecords, RecipientRecordIsByteExact) {
  RecipientRecord r;
  r.Set(RecipientRecord::kId, 41);
  r.Set(RecipientRecord::kName, X(u"Bob"));
  r.Set(RecipientRecord::kFaxNumber, X(u"0123"));
  r.Set(RecipientRecord::kOrganization, X(u"Acme"));
  r.Set(RecipientRecord::kVoiceNumber, X(u"99"));
  r.Set(RecipientRecord::kEmail, X(u"b@x"));
  r.Set(RecipientRecord::kMailbox, 7);
  r.Set(RecipientRecord::kType, 3);
  // These rows leave no gap: each offset is the previous offset plus its width, up to 500 + 4 =
  // 504.
  std::vector<Field> const table = {
      {0, 4, false, 41, {}},        {4, 64, true, 0, u"Bob"},   {68, 94, true, 0, u"0123"},
      {162, 120, true, 0, u"Acme"}, {282, 94, true, 0, u"99"},  {376, 120, true, 0, u"b@x"},
      {496, 4, false, 7, {}},       {500, 4, false, 3, {}},
  };
  EXPECT_EQ(Hex(r), Hex(Expected(504, table)));
}

// A text longer than its field keeps field - 1 units and a NUL and touches nothing beyond; a
// field read from bytes without a NUL stops at its end.
TEST(LanFaxRecords, TextsAreCutAtTheirFields) {
  RecipientRecord r;
  // Set before the long name on purpose: the name field spans bytes 4 to 67 and the fax number
  // starts at 68, so 80 uncut units (160 bytes) would overwrite it.
  r.Set(RecipientRecord::kFaxNumber, X(u"A"));
  r.Set(RecipientRecord::kName, X(std::u16string(80, u'n')));
  EXPECT_EQ(std::u16string(r.Get(RecipientRecord::kName)), std::u16string(31, u'n'));
  // Bytes 62 and 63 of the name field are its 32nd and last unit, which has to hold the NUL.
  EXPECT_EQ(r.GetByte(4 + 62), 0);
  EXPECT_EQ(r.GetByte(4 + 63), 0);
  EXPECT_EQ(std::u16string(r.Get(RecipientRecord::kFaxNumber)), u"A");

  std::vector<BYTE> full(RecipientRecord::kSize, 0x41);  // 'A' and 0x41: no terminator anywhere
  RecipientRecord const raw(full.data(), full.size());
  EXPECT_EQ(r.Get(RecipientRecord::kName).GetLength(), 31);
  // Reading reserves no place for a NUL: all 32 units of the 64-byte field count, whereas a text
  // written through Set() has at most 31.
  EXPECT_EQ(raw.Get(RecipientRecord::kName).GetLength(), 32);
  EXPECT_EQ(raw.Get(RecipientRecord::kEmail).GetLength(), 60);
  // Ten bytes cover the id and three units of the name; the fax number at 68 lies wholly in the
  // zero-filled part.
  RecipientRecord const shortRaw(full.data(), 10);  // the rest zero-filled
  EXPECT_EQ(shortRaw.Get(RecipientRecord::kFaxNumber).GetLength(), 0);
}

TEST(LanFaxRecords, RecipientTypeTable) {
  struct Case {
    std::int32_t value;
    std::int32_t index;
  } const toIndex[] = {{20248, 0}, {20249, 1}, {20250, 2}, {20251, 3}, {20252, 4}, {5001, 1}, {0, 1}, {20253, 1}};
  for (Case const& c : toIndex) EXPECT_EQ(RecipientRecord::TypeIndexOf(c.value), c.index) << c.value;
  struct Back {
    std::int32_t index;
    std::int32_t value;
  } const toValue[] = {{0, 20248}, {1, 20249}, {2, 20250}, {3, 20251}, {4, 20252}, {5, 20249}, {7, 20249}, {-1, 20249}};
  for (Back const& c : toValue) EXPECT_EQ(RecipientRecord::TypeValueOf(c.index), c.value) << c.index;
}

TEST(LanFaxRecords, ImportedListBufferHoldsCountRecordsAndOneSpareRecord) {
  ImportedRecipientList list;
  // An empty list still has its 4-byte count and the spare record: 4 + 504.
  EXPECT_EQ(list.GetBytes().size(), 508u);
  RecipientRecord r;
  r.Set(RecipientRecord::kName, X(u"N"));
  list.Add(r);
  list.Add(r);
  ByteBuffer const bytes = list.GetBytes();
  // An assertion that stops the test, because the lines below read at fixed offsets up to the last
  // of these 1516 bytes.
  ASSERT_EQ(bytes.size(), 2u * 504 + 508);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(Hex(bytes.data() + 4, 504), Hex(r));
  // The spare record starts after the count and both records, at 1012, and is all zero: 504 bytes
  // are 1008 digits.
  EXPECT_EQ(Hex(bytes.data() + 4 + 2 * 504, 504), std::string(1008, '0'));
}

// The rendering side's list: count, then fax number (47 units) and mailbox text (4 units) per
// recipient, 108 bytes beyond. A mailbox outside 0-999, the unspecified 5001 among them, is
// empty: three digits of 1234 would name mailbox 123.
TEST(LanFaxRecords, RenderSideRecipientList) {
  auto recipient = [](std::u16string const& fax, std::int32_t mailbox) {
    RecipientRecord r;
    r.Set(RecipientRecord::kFaxNumber, X(fax));
    r.Set(RecipientRecord::kMailbox, mailbox);
    return r;
  };
  // The 108 bytes include the count: 4 for it and 104 of zero tail, which remain even without
  // recipients.
  EXPECT_EQ(Hex(BuildRenderRecipientList({})), std::string(216, '0'));

  struct Case {
    std::int32_t mailbox;
    // Both edges of the range are tried from each side: -1 and 0, 999 and 1000. Three digits and
    // the NUL fill the four units exactly.
    std::u16string text;
  } const cases[] = {{5001, u""}, {7, u"7"}, {999, u"999"}, {1234, u""}, {0, u"0"}, {-1, u""}, {1000, u""}};
  for (Case const& c : cases) {
    ByteBuffer const bytes = BuildRenderRecipientList({recipient(u"555 0100", c.mailbox)});
    std::vector<Field> const table = {
        {0, 4, false, 1, {}}, {4, 94, true, 0, u"555 0100"}, {4 + 94, 8, true, 0, c.text}};
    EXPECT_EQ(Hex(bytes), Hex(Expected(102 + 108, table))) << c.mailbox;
  }

  std::vector<RecipientRecord> many;
  // Fax numbers repeat from N0 to N9 while the mailbox equals the position, so the mailbox
  // identifies a record.
  for (int i = 0; i < 1000; ++i) many.push_back(recipient(u"N" + std::u16string(1, u'0' + i % 10), i));
  ByteBuffer const bytes = BuildRenderRecipientList(many);
  ASSERT_EQ(bytes.size(), 1000u * 102 + 108);
  // A count above 255 needs its second byte: 1000 is 0x03E8, stored as E8 03.
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 1000);
  // Start of the last record, 102 bytes each (94 for the fax number, 8 for the mailbox). Position
  // 999 has fax N9, as 999 % 10 is 9, and mailbox 999.
  std::size_t const at = 4 + 999 * 102;
  EXPECT_EQ(Hex(bytes.data() + at, 102),
            Hex(Expected(102, {{0, 94, true, 0, u"N9"}, {94, 8, true, 0, u"999"}})));
  // The tail begins at 102004 and its 104 bytes end exactly at the buffer's size, 102108.
  EXPECT_EQ(Hex(bytes.data() + 4 + 1000 * 102, 104), std::string(208, '0'));
}

// Tests of the client job data: items in a job's parameter text, their value encoding, and the
// round trip through the spooler's job.
#include <string>

#include <gtest/gtest.h>

#include "ClientJobDataReaderWriter.h"
#include "SpoolerFixture.h"

namespace {

using namespace spoolertest;

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

// Opens the encoding for the tests.
class Codec : public ClientJobDataReaderWriter {
 public:
  using ClientJobDataReaderWriter::ClientJobDataReaderWriter;
  using ClientJobDataReaderWriter::EncodeCharsDisallowedInValues;
  using ClientJobDataReaderWriter::RestoreCharsDisallowedInValues;
};

// The text the earlier form of the writer made: every code unit on its own, no escapes.
std::u16string PlainEncoded(std::u16string const& text) {
  std::u16string out;
  for (char16_t c : text) {
    unsigned low = c & 0xFFu;
    out.push_back(static_cast<char16_t>(((c & 0xFF00u) | ((low & 0xFu) << 4) | (low >> 4)) + 0x3000u));
  }
  return out;
}

class ClientJobDataTest : public SpoolerFixture {
 protected:
  void SetUp() override {
    SpoolerFixture::SetUp();
    m_printer = std::make_unique<Handle>(kPrinter, PRINTER_ALL_ACCESS);
    std::u16string document = u"document";
    DOC_INFO_1W doc{W(document), nullptr, nullptr};
    m_job = ::StartDocPrinterW(m_printer->get(), 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(m_job, 0u);
  }
  void TearDown() override {
    if (m_printer) ::EndDocPrinter(m_printer->get());
  }
  // Writes the job's parameter text as another program would.
  void SetParameters(std::u16string const& text) {
    DWORD needed = 0;
    ::GetJobW(m_printer->get(), m_job, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(::GetJobW(m_printer->get(), m_job, 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<JOB_INFO_2W*>(buffer.data());
    info->pParameters = W(text);
    info->Position = JOB_POSITION_UNSPECIFIED;
    ASSERT_TRUE(::SetJobW(m_printer->get(), m_job, 2, buffer.data(), 0));
  }
  HANDLE printer() const { return m_printer->get(); }

  std::unique_ptr<Handle> m_printer;
  DWORD m_job = 0;
};

TEST_F(ClientJobDataTest, ValuesRoundTripThroughTheJobWithoutTheFormatsCharacters) {
  std::u16string const values[] = {
      u"plain",
      u"a=b;c d\te",
      u"\uD55C\uAD6D\uC5B4 \uD150\uD3B3",  // Hangul, with syllables that map onto "=" (U+D0D3) and ";"
      u"\uD000\uD002\uD0D3\uD0B3\uFFFF\uD7A3",  // units that map onto NUL, blank, "=", ";" and the marker
      u"\U0001F600 emoji",
      u"",
      std::u16string(3000, u'\uD0D3') + u"\uB9C8\uC9C0\uB9C9",  // long, most units escaped
  };
  {
    ClientJobDataReaderWriter writer(printer(), m_job);
    int item = 1;
    for (auto const& value : values) writer.AddToParameterList(item++, CXString(value.c_str()));
    writer.AddToParameterList(50, LONG(-42));
    writer.CommitAdditions();
    CXString const& text = writer.GetParameterText();
    // Only the entries' own syntax: one "=" and one ";" per entry, no white space.
    int equals = 0, semicolons = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
      equals += text[i] == u'=';
      semicolons += text[i] == u';';
      EXPECT_FALSE(text[i] == u' ' || text[i] == u'\t' || text[i] == 0x3000 || text[i] == 0x2002) << i;
    }
    EXPECT_EQ(equals, 8);
    EXPECT_EQ(semicolons, 8);
  }
  ClientJobDataReaderWriter reader(printer(), m_job);
  int item = 1;
  for (auto const& value : values) {
    CXString read;
    EXPECT_TRUE(reader.GetStringFromParameterList(item++, read));
    EXPECT_EQ(Text(read), value);
  }
  LONG number = 0;
  EXPECT_TRUE(reader.GetLongFromParameterList(50, number));
  EXPECT_EQ(number, -42);
}

TEST_F(ClientJobDataTest, TextOfTheEarlierWriterIsStillDecoded) {
  std::u16string const old = u"Report 2010-06-07 \u00E9t\u00E9 \uAC00\uB098";
  std::u16string const encoded = PlainEncoded(old);
  EXPECT_EQ(Text(Codec::RestoreCharsDisallowedInValues(CXString(encoded.c_str()))), old);
  SetParameters(u"S3=" + encoded + u";L4=7;");
  ClientJobDataReaderWriter reader(printer(), m_job);
  CXString read;
  EXPECT_TRUE(reader.GetStringFromParameterList(3, read));
  EXPECT_EQ(Text(read), old);
}

TEST_F(ClientJobDataTest, EncodingMatchesTheEarlierFormWhereItCouldCarryTheText) {
  std::u16string const text = u"=; AZaz09\u00FF\uAC00";
  EXPECT_EQ(Text(Codec::EncodeCharsDisallowedInValues(CXString(text.c_str()))), PlainEncoded(text));
  EXPECT_EQ(Text(Codec::EncodeCharsDisallowedInValues(CXString(u"="))), u"\u30D3");
}

TEST_F(ClientJobDataTest, ItemsAreFoundByExactNumberNewestFirst) {
  ClientJobDataReaderWriter data(printer(), m_job);
  data.AddToParameterList(15, CXString(u"fifteen"));
  data.AddToParameterList(5, CXString(u"five"));
  data.AddToParameterList(7, CXString(u"first"));
  data.AddToParameterList(7, CXString(u"second"));
  CXString value;
  EXPECT_TRUE(data.GetStringFromParameterList(7, value));
  EXPECT_EQ(Text(value), u"second");
  EXPECT_TRUE(data.RemoveFromParameterList(7));
  EXPECT_TRUE(data.GetStringFromParameterList(7, value));
  EXPECT_EQ(Text(value), u"first");

  EXPECT_FALSE(data.RemoveFromParameterList(1));
  EXPECT_TRUE(data.RemoveFromParameterList(5));
  EXPECT_FALSE(data.GetStringFromParameterList(5, value));
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_TRUE(data.GetStringFromParameterList(15, value));
  EXPECT_EQ(Text(value), u"fifteen");
}

TEST_F(ClientJobDataTest, ExistingTextIsReadAsTheFormatSays) {
  struct Case {
    std::u16string parameters;
    int item;
    bool found;
    LONG expected;
  } const cases[] = {
      {u"L1=-42;", 1, true, -42},
      {u"L1=12ab;", 1, true, 12},
      {u"L1=abc;", 1, true, 0},
      {u"L1 = 3 4 ;", 1, true, 34},  // white space dropped at construction
      {u"L2=5", 2, false, 0},        // no closing ";"
      {u"L12=9;", 2, false, 0},
      {u"S3=x;L3=8;", 3, true, 8},
  };
  for (auto const& c : cases) {
    SetParameters(c.parameters);
    ClientJobDataReaderWriter data(printer(), m_job);
    LONG value = 99;
    EXPECT_EQ(data.GetLongFromParameterList(c.item, value), c.found) << std::string(c.parameters.begin(), c.parameters.end());
    EXPECT_EQ(value, c.expected);
  }
  SetParameters(u"S2=abc");
  ClientJobDataReaderWriter open(printer(), m_job);
  CXString text;
  EXPECT_FALSE(open.GetStringFromParameterList(2, text));
  EXPECT_FALSE(open.RemoveFromParameterList(2));
}

TEST_F(ClientJobDataTest, BytesTravelAsBase64) {
  ClientJobDataReaderWriter data(printer(), m_job);
  unsigned char const raw[] = {0, 1, 2, 0xFE, 0xFF, '=', ';', ' '};
  data.AddToParameterList(9, ByteBuffer(raw, sizeof raw));
  ByteBuffer bytes;
  EXPECT_TRUE(data.GetByteBufferFromParameterList(9, bytes));
  EXPECT_EQ(bytes, ByteBuffer(raw, sizeof raw));

  data.AddToParameterList(10, CXString(u"not*base64!"));
  ByteBuffer untouched(raw, 2);
  EXPECT_FALSE(data.GetByteBufferFromParameterList(10, untouched));
  EXPECT_FALSE(data.GetByteBufferFromParameterList(11, untouched));
  EXPECT_EQ(untouched, ByteBuffer(raw, 2));
}

TEST_F(ClientJobDataTest, NothingIsWrittenWithoutCommitOrWithoutAJob) {
  {
    ClientJobDataReaderWriter data(printer(), m_job);
    data.AddToParameterList(1, LONG(1));
  }
  ClientJobDataReaderWriter again(printer(), m_job);
  LONG value = 0;
  EXPECT_FALSE(again.GetLongFromParameterList(1, value));

  ClientJobDataReaderWriter missing(printer(), m_job + 1000);
  missing.AddToParameterList(1, LONG(1));
  missing.CommitAdditions();
  EXPECT_TRUE(missing.GetLongFromParameterList(1, value));
}

}  // namespace

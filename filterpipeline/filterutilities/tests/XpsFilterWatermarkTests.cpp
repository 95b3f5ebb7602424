// The XPS filter's watermark reader: the record per watermark type, user texts that hold tag
// characters read back whole, the draw mode's source, the job's sealed values opened only as the
// job's user, and the filter's thread given back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ClientJobDataReaderWriter.h"
#include "DataEncrypter.h"
#include "FilterThreadSupport.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "UTF8Ini.h"
#include "WatermarkIni.h"
#include "WatermarkJobText.h"
#include "XpsFilterPrintTicketWatermarkImpl.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/security.h"

namespace {

using PrintSchema::Watermark::WatermarkData;

using tlm::testing::Text;
using tlm::testing::ThreadImpersonates;

class XpsFilterWatermarkTest : public ::testing::Test {
 protected:
  XpsFilterWatermarkTest() : printer_(u"Filter Desk", u"Filter Driver") {
    HANDLE process = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_IMPERSONATE, &process));
    EXPECT_TRUE(DuplicateToken(process, SecurityImpersonation, &token_));
    CloseHandle(process);
  }
  ~XpsFilterWatermarkTest() override { CloseHandle(token_); }

  /// The record of `data` read by a fresh reader of the test's printer.
  WatermarkData Parse(CXString const& data, LPCWSTR printer = u"Filter Desk", bool* found = nullptr) {
    reader_.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CXString(printer), token_);
    HRESULT status = E_FAIL;
    bool foundHere = false;
    WatermarkData record = reader_.ParseWatermarkData(&data, &foundHere, &status);
    EXPECT_EQ(status, foundHere ? S_OK : S_FALSE);
    if (found) *found = foundHere;
    return record;
  }

  tlm::testing::TempRoot root_;
  tlm::testing::TestPrinter printer_;
  HANDLE token_ = nullptr;
  XpsFilterPrintTicketWatermarkImpl reader_;
};

TEST_F(XpsFilterWatermarkTest, RecordPerWatermarkType) {
  struct Case {
    LPCWSTR data;
    LONG type;
    bool found;
    LONG density;
    LONG scale;
    LPCWSTR text;
    LPCWSTR image;
  } const cases[] = {
      {u"<Type>0</Type><Density>40</Density><TlmWmText>DRAFT</TlmWmText>", 0, true, 40, 1, u"DRAFT", u""},
      {u"<Type>-1</Type><TlmWmText>COPY</TlmWmText>", 0, true, 0, 1, u"COPY", u""},  // -1 is text
      {u"<Type>2</Type><Density>70</Density><Scale>3</Scale><ImageFile>C:\\a.bmp</ImageFile>", 2, true, 70, 3, u"",
       u"C:\\a.bmp"},
      {u"<Type>2</Type><ImageFile>C:\\b.bmp</ImageFile>", 2, true, 0, 1, u"", u"C:\\b.bmp"},  // scale 1 when missing
      {u"<Type>4</Type><TlmWmText>ignored</TlmWmText>", 4, true, 0, 1, u"", u""},
      {u"<Density>40</Density><TlmWmText>DRAFT</TlmWmText>", 4, true, 0, 1, u"", u""},  // no "Type": none
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.data).size()) + " " + std::to_string(c.type));
    bool found = false;
    WatermarkData record = Parse(CXString(c.data), u"Filter Desk", &found);
    EXPECT_EQ(record.type, c.type);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(record.density, c.density);
    EXPECT_EQ(record.scale, c.scale);
    EXPECT_EQ(Text(record.text.text), Text(c.text));
    EXPECT_EQ(Text(record.image.imagePath), Text(c.image));
    EXPECT_EQ(record.userToken, token_);
  }
}

TEST_F(XpsFilterWatermarkTest, TextFontAndColourOfATextWatermark) {
  WatermarkData record = Parse(CXString(
      u"<Type>0</Type><TlmWmText>X</TlmWmText><FontHeight>36</FontHeight><FontEsc>450</FontEsc>"
      u"<FontWeight>700</FontWeight><FontItalic>1</FontItalic><Red>255</Red><Green>16</Green><Blue>1</Blue>"
      u"<XOffset>2</XOffset><FontFace>DejaVu Sans</FontFace>"));
  EXPECT_EQ(record.text.font.lfHeight, -48);  // 36 points at 96 per inch
  EXPECT_EQ(record.text.font.lfEscapement, 450);
  EXPECT_EQ(record.text.font.lfOrientation, 450);
  EXPECT_DOUBLE_EQ(record.fontAngle, -45.0);
  EXPECT_EQ(record.text.font.lfWeight, 700);
  EXPECT_EQ(record.text.font.lfItalic, 1);
  EXPECT_EQ(Text(record.text.color), u"#FF1001");
  EXPECT_EQ(record.xOffset, 192);
  EXPECT_EQ(Text(record.text.font.lfFaceName), u"DejaVu Sans");
}

// User texts with the characters of the tags themselves, written by the job side from the user's
// watermark file and read back by the filter.
TEST_F(XpsFilterWatermarkTest, TextsHoldingTagCharactersReadBackIntact) {
  constexpr char16_t kFile[] = u"C:\\wm\\TlmWmV5.ini";
  std::filesystem::create_directories(tlm::platform::MapPath(kFile).parent_path());
  LPCWSTR const texts[] = {u"A</TlmWmText><Type>2</Type>", u"x < y", u"R&D", u"\"quoted\" 'too'", u"&lt;"};
  LPCWSTR const faces[] = {u"Face</FontFace>", u"<", u"A & B", u"A \"Q\" B", u"&amp;"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    UTF8Ini ini;
    ini.WritePrivateProfileStringW(u"1", u"Watermark Type", u"0", kFile);
    ini.WritePrivateProfileStringW(u"1", u"Text", texts[i], kFile);
    ini.WritePrivateProfileStringW(u"1", u"FontFaceName", faces[i], kFile);
    ini.WritePrivateProfileStringW(u"1", u"FontHeight", u"20", kFile);
    CXString item = WatermarkJobText::BuildWatermarkItem(WatermarkIni(CXString(kFile)), 1, 37, 0);
    WatermarkData record = Parse(item);
    EXPECT_EQ(record.type, 0);
    EXPECT_EQ(Text(record.text.text), Text(texts[i]));
    EXPECT_EQ(Text(record.text.font.lfFaceName), Text(faces[i]));
    EXPECT_EQ(record.text.pointSize, 20);
  }
}

TEST_F(XpsFilterWatermarkTest, DrawModeComesFromTheTextOnlyForTheCoverSheet) {
  struct Case {
    LPCWSTR data;
    LONG drawMode;
  } const cases[] = {
      {u"<IniDataType>38</IniDataType><DrawMode>7171</DrawMode><Type>4</Type>", 1},
      {u"<IniDataType>38</IniDataType><DrawMode>7170</DrawMode><Type>4</Type>", 0},
      // Any other kind takes the driver's setting (behind the page without one).
      {u"<IniDataType>37</IniDataType><DrawMode>7171</DrawMode><Type>4</Type>", 0},
  };
  for (Case const& c : cases) EXPECT_EQ(Parse(CXString(c.data)).drawMode, c.drawMode) << c.drawMode;
}

TEST_F(XpsFilterWatermarkTest, ThreadIsGivenBackAsItWas) {
  // Not impersonating before: not impersonating after, on the full path and on the early exit.
  ASSERT_FALSE(ThreadImpersonates());
  Parse(CXString(u"<Type>0</Type><TlmWmText>T</TlmWmText>"));
  EXPECT_FALSE(ThreadImpersonates());
  bool found = true;
  WatermarkData missing = Parse(CXString(u"<Type>0</Type>"), u"No Such Printer", &found);
  EXPECT_EQ(missing.type, 4);
  EXPECT_FALSE(found);
  EXPECT_FALSE(ThreadImpersonates());

  // Impersonating before: the same token again after.
  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  Parse(CXString(u"<Type>0</Type><TlmWmText>T</TlmWmText>"));
  EXPECT_TRUE(ThreadImpersonates());
  RevertToSelf();
}

TEST_F(XpsFilterWatermarkTest, NullDataAndUnusableTokenAnswerNoWatermark) {
  HRESULT status = S_OK;
  bool found = true;
  reader_.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CXString(u"Filter Desk"), token_);
  EXPECT_EQ(reader_.ParseWatermarkData(nullptr, &found, &status).type, 4);
  EXPECT_EQ(status, E_POINTER);
  EXPECT_FALSE(found);

  reader_.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CXString(u"Filter Desk"),
                     INVALID_HANDLE_VALUE);
  CXString data(u"<Type>0</Type>");
  EXPECT_EQ(reader_.ParseWatermarkData(&data, &found, &status).type, 4);
  EXPECT_FALSE(found);
}

TEST_F(XpsFilterWatermarkTest, RecordIsKeptUntilTheTicketsChange) {
  CXString first(u"<Type>0</Type><TlmWmText>one</TlmWmText>"), second(u"<Type>2</Type>");
  reader_.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CXString(u"Filter Desk"), token_);
  EXPECT_EQ(reader_.ParseWatermarkData(&first, nullptr, nullptr).type, 0);
  EXPECT_EQ(reader_.ParseWatermarkData(&second, nullptr, nullptr).type, 0);
  reader_.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CXString(u"Filter Desk"), token_);
  EXPECT_EQ(reader_.ParseWatermarkData(&second, nullptr, nullptr).type, 2);
}

// The passcode and accounting values a job keeps sealed for its owner: the filter acting for the
// job's user opens them; acting for another account of the machine it finds none, and a value
// some writer left in the clear is no secret to trust. The thread acts for nobody afterwards.
TEST_F(XpsFilterWatermarkTest, SealedJobValuesOpenOnlyAsTheJobsUser) {
  std::u16string document = u"payroll", datatype = u"RAW";
  DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
  DWORD const job = StartDocPrinterW(printer_.Get(), 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  struct Secret {
    int item;
    LPCWSTR text;
  } const secrets[] = {{30, u"73914682"}, {13, u"acct-5590217"}, {25, u"billing;=code 88"}};
  {
    ClientJobDataReaderWriter list(printer_.Get(), job);
    for (Secret const& secret : secrets) list.AddToParameterList(secret.item, DataEncrypter::EncryptString(CXString(secret.text)));
    list.AddToParameterList(14, CXString(u"1234"));  // in the clear
    list.CommitAdditions();
  }
  HANDLE const stranger = tlm::platform::MakeTokenHandle(u"S-1-22-1-4242424");
  ASSERT_NE(stranger, nullptr);
  struct Reader {
    HANDLE token;
    bool opens;
  } const readers[] = {{token_, true}, {stranger, false}, {INVALID_HANDLE_VALUE, false}};
  for (Reader const& r : readers) {
    SCOPED_TRACE(r.opens);
    reader_.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CXString(u"Filter Desk"), r.token);
    for (Secret const& secret : secrets) {
      CXString value(u"left over");
      EXPECT_EQ(reader_.GetSecretClientJobData(job, secret.item, value), r.opens) << secret.item;
      EXPECT_EQ(Text(value), r.opens ? Text(secret.text) : u"") << secret.item;
      EXPECT_FALSE(ThreadImpersonates());
    }
    CXString clear(u"left over");
    EXPECT_FALSE(reader_.GetSecretClientJobData(job, 14, clear));
    EXPECT_TRUE(Text(clear).empty());
    EXPECT_FALSE(reader_.GetSecretClientJobData(job, 31, clear));  // no such item
  }
  // A filter already acting for someone gets that token back.
  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  reader_.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CXString(u"Filter Desk"), stranger);
  CXString value;
  EXPECT_FALSE(reader_.GetSecretClientJobData(job, 30, value));
  EXPECT_TRUE(ThreadImpersonates());
  RevertToSelf();
  CloseHandle(stranger);
  EndDocPrinter(printer_.Get());
}

}  // namespace

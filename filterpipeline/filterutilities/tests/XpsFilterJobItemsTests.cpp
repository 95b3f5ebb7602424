// A print job's watermark as the XPS filter gets it: `tlmhost job print` on a sample printer of an
// XPS driver writes the job's watermark item from the user's watermark file, and the filter's
// reader, acting for the job's user, reads it back whole, whatever the user's texts hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../../host/tests/TlmhostRun.h"
#include "CXString.h"
#include "FilterThreadSupport.h"
#include "TempRoot.h"
#include "UTF8Ini.h"
#include "User.h"
#include "XpsFilterPrintTicketWatermarkImpl.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/security.h"

namespace {

using PrintSchema::Watermark::WatermarkData;

constexpr char kPrinter[] = "Xps Desk";
constexpr char16_t kPrinter16[] = u"Xps Desk";

using tlm::testing::Text;
using tlm::testing::ThreadImpersonates;

/// One watermark of the user's file, as the watermark dialog writes it.
struct Watermark {
  LPCWSTR type;  // "Watermark Type"; null: the key is missing
  LPCWSTR text;
  LPCWSTR face;
  LPCWSTR image;
};

class XpsFilterJobItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", "Talmo Model 31"}).exitCode, 0);
    // The sample printer's driver as an XPS driver: the job's items go to an XPS filter.
    ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "xPDL", "xps"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "xBaseDriverCaps", "0400000000000000", "--type",
                       "REG_BINARY"}).exitCode, 0);
    HANDLE process = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_IMPERSONATE, &process));
    ASSERT_TRUE(DuplicateToken(process, SecurityImpersonation, &token_));
    CloseHandle(process);
  }
  void TearDown() override {
    if (token_) CloseHandle(token_);
  }
  tlm::testing::TlmhostRun Tlmhost(std::vector<std::string> args) {
    return tlm::testing::RunTlmhost(root_.Path(), std::move(args));
  }

  /// Writes the user's watermark file with `marks` as watermarks 1, 2, ...
  void WriteWatermarks(std::vector<Watermark> const& marks) {
    CXString const file = User::GetUserApplicationDirectory() + CXString(u"\\Talmo\\TlmWmV5.ini");
    std::filesystem::create_directories(tlm::platform::MapPath(static_cast<LPCWSTR>(file)).parent_path());
    UTF8Ini ini;
    ini.WritePrivateProfileStringW(u"General", u"Version", u"1", file);
    ini.WritePrivateProfileStringW(u"General", u"NextID", std::u16string(1, u'1' + marks.size()).c_str(), file);
    for (std::size_t i = 0; i < marks.size(); ++i) {
      std::u16string const section(1, static_cast<char16_t>(u'1' + i));
      Watermark const& m = marks[i];
      ini.WritePrivateProfileStringW(section.c_str(), u"Name", (u"Mark " + section).c_str(), file);
      if (m.type) ini.WritePrivateProfileStringW(section.c_str(), u"Watermark Type", m.type, file);
      ini.WritePrivateProfileStringW(section.c_str(), u"Text", m.text, file);
      ini.WritePrivateProfileStringW(section.c_str(), u"TimeStampFormat", u"2", file);
      ini.WritePrivateProfileStringW(section.c_str(), u"FontFaceName", m.face, file);
      ini.WritePrivateProfileStringW(section.c_str(), u"FontHeight", u"30", file);
      ini.WritePrivateProfileStringW(section.c_str(), u"Density", u"60", file);
      ini.WritePrivateProfileStringW(section.c_str(), u"Scale", u"3", file);
      ini.WritePrivateProfileStringW(section.c_str(), u"BmpFile", m.image, file);
    }
  }

  /// Prints one page with watermark `number` chosen; the job's number.
  DWORD PrintWithWatermark(int number) {
    std::string const devmode = (root_.Path() / "job.devmode").string();
    auto const set = Tlmhost({"devmode", "settings", kPrinter, "tlmd-watermark=" + std::to_string(number)});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    auto const shown = Tlmhost({"devmode", "show", kPrinter, "--user", "--out", devmode});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    auto const printed = Tlmhost({"job", "print", kPrinter, "--pages", "1", "--devmode", devmode});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    if (printed.out.rfind("printed job ", 0) != 0) return 0;
    return static_cast<DWORD>(std::stoul(tlm::testing::PrintedJob(printed.out)));
  }

  tlm::testing::TempRoot root_;
  HANDLE token_ = nullptr;
};

// Every kind of watermark the user's file holds reaches the filter as its record: a text, a time
// stamp, an image and no watermark, and a watermark whose type the file does not say (a text).
// Texts, faces and paths holding the tags' own characters come back as they were typed.
TEST_F(XpsFilterJobItemsTest, JobsWatermarkReadBackPerType) {
  struct Case {
    Watermark mark;
    LONG type;
    LPCWSTR text;   // null: the time stamp's text, not empty
    LPCWSTR image;
  } const cases[] = {
      {{u"0", u"A</TlmWmText><Type>2</Type>", u"Face</FontFace>", u"C:\\a.bmp"}, 0, u"A</TlmWmText><Type>2</Type>", u""},
      {{u"0", u"x < y & \"q\" 'z'", u"A & B", u"C:\\a.bmp"}, 0, u"x < y & \"q\" 'z'", u""},
      {{u"1", u"ignored", u"Arial", u"C:\\a.bmp"}, 1, nullptr, u""},
      {{u"2", u"ignored", u"Arial", u"C:\\wm\\R&D <1>.bmp"}, 2, u"", u"C:\\wm\\R&D <1>.bmp"},
      {{u"4", u"ignored", u"Arial", u"C:\\a.bmp"}, 4, u"", u""},
      {{nullptr, u"no type", u"Arial", u"C:\\a.bmp"}, 0, u"no type", u""},
  };
  std::vector<Watermark> marks;
  for (Case const& c : cases) marks.push_back(c.mark);
  WriteWatermarks(marks);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Case const& c = cases[i];
    SCOPED_TRACE(i + 1);
    DWORD const job = PrintWithWatermark(static_cast<int>(i + 1));
    ASSERT_NE(job, 0u);
    XpsFilterPrintTicketWatermarkImpl reader;
    reader.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CXString(kPrinter16), token_);
    CXString item;
    ASSERT_TRUE(reader.GetClientJobData(job, 37, item));
    bool found = false;
    HRESULT status = E_FAIL;
    WatermarkData const record = reader.ParseWatermarkData(&item, &found, &status);
    EXPECT_FALSE(ThreadImpersonates());
    EXPECT_TRUE(found);
    EXPECT_EQ(record.type, c.type);
    if (c.text) {
      EXPECT_EQ(Text(record.text.text), Text(c.text));
    } else {
      EXPECT_FALSE(Text(record.text.text).empty()) << "the time stamp";
    }
    EXPECT_EQ(Text(record.image.imagePath), Text(c.image));
    EXPECT_EQ(record.density, c.type == 4 ? 0 : 60);
    if (c.type == 0) {
      EXPECT_EQ(Text(record.text.font.lfFaceName), Text(c.mark.face));
      EXPECT_EQ(record.text.pointSize, 30);
    }
    if (c.type == 2) {
      EXPECT_EQ(record.scale, 3);
    }
  }
}

// No watermark chosen: the job carries no watermark item, and the filter finds none.
TEST_F(XpsFilterJobItemsTest, JobWithoutWatermarkHasNoItem) {
  WriteWatermarks({{u"0", u"unused", u"Arial", u""}});
  DWORD const job = PrintWithWatermark(0);
  ASSERT_NE(job, 0u);
  XpsFilterPrintTicketWatermarkImpl reader;
  reader.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CXString(kPrinter16), token_);
  CXString item;
  EXPECT_FALSE(reader.GetClientJobData(job, 37, item));
  EXPECT_FALSE(reader.GetClientJobData(job, 39, item)) << "no fax job";
}

}  // namespace

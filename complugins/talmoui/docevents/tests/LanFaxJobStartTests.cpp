// A fax job's start on the application's side, over the real LAN-fax feature: the recipients
// dialog wanted, a job still without recipients refused (with its warning only where windows may
// be shown), the fax escapes of an accepted job, and the job information items 37 to 39 built
// from the job's settings, the user's watermark files and the fax data file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../tests/JobAttributes.h"
#include "../../../printfeatures/tests/LanFaxFeatureFixture.h"
#include "../../tests/DevmodeWithAttributes.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "FaxDataFile.h"
#include "JobDataEscapes.h"
#include "JobInformationItems.h"
#include "LanFaxJobStart.h"
#include "LanFaxVerticalFeature.h"
#include "PersistentAttributes.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "UTF8Ini.h"
#include "WatermarkIni.h"
#include "WatermarkJobText.h"
#include "XDevmode.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

using namespace tlm::testing::job_attributes;

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"Fax Start Desk";
constexpr std::uint32_t kOptionsEscape = 0xF43575CFu, kRecipientsEscape = 0xF43575CCu;


std::u16string U16(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text), text.GetLength()); }

/// The unescaped value of `tag` in an item, "<missing>" without it.
std::u16string Tag(CXString const& item, LPCWSTR tag) {
  CXString value;
  return WatermarkJobText::ReadTag(item, tag, value) ? U16(value) : u"<missing>";
}

/// What the job's settings say, as the tests vary them.
struct JobSettings {
  LONG jobType = 7894;  // fax
  LPCWSTR watermark = nullptr;       // feature 155's keyword, none when null
  LPCWSTR coverWatermark = nullptr;  // feature 365's keyword, none when null
  bool drawMode = true;              // feature 372 set (to 7171)
};

std::vector<AttributeBytes> Attributes(JobSettings const& s) {
  std::vector<AttributeBytes> list = {Option(36, s.jobType)};
  if (s.watermark) list.push_back(NewValue(155, s.watermark));
  std::vector<AttributeBytes> cover = {Text(366, u"Ann <Sender>"), Text(369, u"555 0199"), Text(370, u"a&b@example.org"),
                                       Text(364, u"To: \"Bob\""), Integer(375, 215900), Integer(376, 279400)};
  if (s.coverWatermark) cover.push_back(NewValue(365, s.coverWatermark));
  if (s.drawMode) cover.push_back(Option(372, 7171));
  list.push_back(Collection(332, {Option(334, 8211), Option(335, 8360), Option(336, 8370), Collection(363, cover)}));
  return list;
}

/// A DEVMODE whose private part holds the job's attribute list.
std::vector<BYTE> MakeDevmode(JobSettings const& s) {
  AttributeBytesRawList list;
  for (AttributeBytes const& a : Attributes(s)) list.AddAttributeBytes(a);
  return tlm::testing::DevmodeWithAttributes(kPrinter, list);
}

/// A fax data file (version 5) with a note and recipients of these names.
std::string DataFileText(std::vector<std::u16string> const& names, std::u16string const& note) {
  FaxDataFile file;
  file.SetNumber("General", "Version", 5);
  std::vector<BYTE> noteBytes;
  for (char16_t c : note) {
    noteBytes.push_back(static_cast<BYTE>(c & 0xFF));
    noteBytes.push_back(static_cast<BYTE>(c >> 8));
  }
  noteBytes.insert(noteBytes.end(), {0, 0});
  file.SetNumber("Cover Sheet Note", "Size", static_cast<long long>(noteBytes.size()));
  file.SetStruct("Cover Sheet Note", "Text", noteBytes.data(), noteBytes.size());
  file.SetNumber("General", "Recipients", static_cast<long long>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    RecipientRecord r;
    r.Set(RecipientRecord::kName, CXString(names[i].c_str()));
    r.Set(RecipientRecord::kFaxNumber, CXString(u"555 01"));
    file.SetStruct("Recipients", "Recipient_" + std::to_string(i + 1), r.data(), RecipientRecord::kSize);
  }
  return file.Serialize();
}

class LanFaxJobStartTest : public tlm::testing::LanFaxFeatureFixture<LanFaxVerticalFeature> {
 protected:
  LanFaxJobStartTest() : LanFaxFeatureFixture(kPrinter, u"Fax Start Driver", 0x80) {}
  /// A device context with a started job, marked as the start of the document marks a fax job.
  HDC StartJob(std::vector<BYTE> const& devmode) {
    DWORD job = 0;
    return StartFaxJob(devmode, job);
  }
};

// Whether the job may go on: a fax job goes only with recipients in its data file; where it has
// none, a process that may show windows warns once (tone and a top-most box with the tables'
// texts), any other refuses quietly. A print job, a job without a device context and the cover
// sheet's own job (item 11) want no dialog; nor does the XPS path, which has no device context.
TEST_F(LanFaxJobStartTest, RecipientsDecideWhetherAFaxJobGoesOn) {
  struct Case {
    char const* what;
    LONG jobType;
    bool recipients;  // a data file naming two recipients; else none
    int dc;  // 1: the job's device context, 0: none, -1: the XPS path's
    bool coverSheetJob;
    bool interactive;
    LanFaxJobStart::DialogKind wanted;
    bool goesOn;
    bool warned;
  } const cases[] = {
      {"a print job", 7890, false, 1, false, true, LanFaxJobStart::kNoDialog, true, false},
      {"fax with recipients", 7894, true, 1, false, true, LanFaxJobStart::kNoDialog, true, false},
      {"fax without recipients", 7894, false, 1, false, true, LanFaxJobStart::kDialog, false, true},
      {"fax without recipients, no windows", 7894, false, 1, false, false, LanFaxJobStart::kDialog, false, false},
      {"no device context", 7894, false, 0, false, true, LanFaxJobStart::kNoDialog, true, false},
      {"the XPS path", 7894, false, -1, false, true, LanFaxJobStart::kNoDialog, true, false},
      {"the cover sheet's own job", 7894, false, 1, true, true, LanFaxJobStart::kNoDialog, true, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.recipients)
      PutDataFile(DataFileText({u"Ann", u"Bob"}, u""));
    else
      fs::remove(data_);
    JobSettings settings;
    settings.jobType = c.jobType;
    std::vector<BYTE> const dm = MakeDevmode(settings);
    HDC dc = StartJob(dm);
    if (c.coverSheetJob) {
      DWORD const mark = 2;
      EXPECT_TRUE(EscapeSetJobData(dc, 11, reinterpret_cast<BYTE const*>(&mark), 4));
    }
    tlm::platform::ScopedRecordingMessageBoxHost boxes;
    tlm::platform::ClearRecordedBeeps();
    LanFaxJobStart start(feature_);
    LanFaxJobStart::DialogKind const wanted =
        start.DialogWanted(c.dc == 1    ? dc
                           : c.dc == 0 ? nullptr
                                       : reinterpret_cast<HDC>(static_cast<std::intptr_t>(-1)),
                           reinterpret_cast<DEVMODEW const*>(dm.data()));
    EXPECT_EQ(wanted, c.wanted);
    EXPECT_EQ(start.RecipientsReady(wanted, c.interactive, nullptr), c.goesOn);
    auto const calls = boxes->Calls();
    ASSERT_EQ(calls.size(), c.warned ? 1u : 0u);
    EXPECT_EQ(tlm::platform::RecordedBeeps().size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(calls[0].text, u"This fax has no recipients. Choose at least one recipient in the fax settings, then "
                               u"print again.");
      EXPECT_EQ(calls[0].caption, u"LAN Fax");
      EXPECT_EQ(calls[0].type & (MB_TOPMOST | MB_ICONWARNING), MB_TOPMOST | MB_ICONWARNING);
    }
    EndDoc(dc);
    DeleteDC(dc);
  }
}

// An accepted fax job hands its options and recipients to the rendering side; a refused one is
// aborted and its data file goes with it.
TEST_F(LanFaxJobStartTest, StartSendsTheFaxAndAbortDropsItsDataFile) {
  std::vector<BYTE> const dm = MakeDevmode({});
  auto const* devmode = reinterpret_cast<DEVMODEW const*>(dm.data());
  PutDataFile(DataFileText({u"Ann"}, u""));
  HDC dc = StartJob(dm);
  LanFaxJobStart start(feature_);
  start.StartJob(dc, devmode, nullptr, nullptr);
  std::vector<std::uint32_t> codes;
  for (auto const& [code, bytes] : tlm::platform::RecordedFaxEscapes(dc)) codes.push_back(code);
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{kRecipientsEscape, kOptionsEscape}));
  EndDoc(dc);
  DeleteDC(dc);

  PutDataFile(DataFileText({u"Ann"}, u""));
  LanFaxVerticalFeature fresh;
  fresh.Initialize(printer_->Get(), nullptr, false);
  LanFaxJobStart(fresh).AbortJob(devmode, nullptr);
  EXPECT_FALSE(fs::exists(data_));
}

// Items 37 to 39 of a job as its settings choose them: the document watermark from the user's
// watermark file, the cover sheet's watermark (with its draw mode) from the fax watermark file,
// and the fax description with the notes and recipients of the data file; every user text read
// back whole.
TEST_F(LanFaxJobStartTest, JobInformationItemsFollowTheJobsSettings) {
  constexpr char16_t kWatermarks[] = u"C:\\wm\\TlmWmV5.ini", kFaxWatermarks[] = u"C:\\wm\\TlmFaxWmV5.ini";
  fs::create_directories(tlm::platform::MapPath(kWatermarks).parent_path());
  UTF8Ini ini;
  ini.WritePrivateProfileStringW(u"3", u"Watermark Type", u"0", kWatermarks);
  ini.WritePrivateProfileStringW(u"3", u"Text", u"Q&A </TlmWmText>", kWatermarks);
  ini.WritePrivateProfileStringW(u"2", u"Watermark Type", u"2", kFaxWatermarks);
  ini.WritePrivateProfileStringW(u"2", u"BmpFile", u"C:\\logo <1>.bmp", kFaxWatermarks);
  WatermarkIni const watermarks{CXString(kWatermarks)}, faxWatermarks{CXString(kFaxWatermarks)};

  struct Case {
    char const* what;
    JobSettings settings;
    std::vector<int> items;
    LONG drawMode;
  } const cases[] = {
      {"a print job without watermark", {7890, nullptr, u"2", true}, {}, 0},
      {"a print job with a watermark", {7890, u"3", u"2", true}, {37}, 0},
      {"a fax with both watermarks", {7894, u"3", u"2", true}, {37, 38, 39}, 7171},
      {"a fax, cover watermark without draw mode", {7894, nullptr, u"2", false}, {38, 39}, 7172},
      {"a fax without watermarks", {7894, u"0", nullptr, true}, {39}, 0},
  };
  PutDataFile(DataFileText({u"Ann </RecipientNames>", u"Bob & Co"}, u"Call <me> & \"you\""));
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    AttributeBytesRawList raw;
    for (AttributeBytes const& a : Attributes(c.settings)) raw.AddAttributeBytes(a);
    AttributeBytesIndexedList list;
    list.ImportFromRawList(raw);
    JobInformationItems::Settings settings = JobInformationItems::ReadSettings(list, nullptr);
    LanFaxJobStart(feature_).FillJobDescription(settings.fax);
    auto const items = JobInformationItems::Build(settings, watermarks, &faxWatermarks);
    std::vector<int> ids;
    for (auto const& [id, text] : items) ids.push_back(id);
    ASSERT_EQ(ids, c.items);
    for (auto const& [id, text] : items) {
      if (id == 37) {
        EXPECT_EQ(Tag(text, u"IniDataType"), u"37");
        EXPECT_EQ(Tag(text, u"TlmWmText"), u"Q&A </TlmWmText>");
      }
      if (id == 38) {
        EXPECT_EQ(Tag(text, u"IniDataType"), u"38");
        EXPECT_EQ(Tag(text, u"DrawMode"), c.drawMode == 7171 ? u"7171" : u"7172");
        EXPECT_EQ(Tag(text, u"Type"), u"2");
        EXPECT_EQ(Tag(text, u"ImageFile"), u"C:\\logo <1>.bmp");
      }
      if (id == 39) {
        EXPECT_EQ(Tag(text, u"PaperSizeX"), u"816");  // 215.9 mm in 1/96 inch
        EXPECT_EQ(Tag(text, u"Name"), u"Ann <Sender>");
        EXPECT_EQ(Tag(text, u"Email"), u"a&b@example.org");
        EXPECT_EQ(Tag(text, u"CoversheetNotes"), u"Call <me> & \"you\"");
        EXPECT_EQ(Tag(text, u"RecipientInfo"), u"8360");
        EXPECT_EQ(Tag(text, u"RecipientNames"), u"Ann </RecipientNames>; Bob & Co");
      }
    }
  }
}

}  // namespace

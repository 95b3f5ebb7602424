// The forms records of the private device capability 0xFFF5: their content from the page sizes
// and the forms database, the 152-byte layout, and when the cached records are built again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataCache.h"
#include "MSDeviceCapabilities.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

constexpr WORD kDcPapers = 2;

std::u16string Name(_tag_FormsInfoRec const& record) {
  return std::u16string(record.name, std::find(record.name, record.name + 64, u'\0'));
}

class FormsRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    ASSERT_TRUE(OpenPrinterW(nullptr, &server_, &admin));
    AddForm(u"Talmo Banner", 100000, 600000);
  }
  void TearDown() override {
    if (server_) ClosePrinter(server_);
  }
  void AddForm(std::u16string name, LONG cx, LONG cy) {
    FORM_INFO_1W form{FORM_USER, name.data(), {cx, cy}, {0, 0, cx, cy}};
    ASSERT_TRUE(AddFormW(server_, 1, reinterpret_cast<LPBYTE>(&form)));
  }
  /// The records as a caller reads them: the count, then a buffer of that many and ten more.
  std::vector<_tag_FormsInfoRec> Answer(MSDeviceCapabilities& capabilities) {
    DWORD count = 0;
    EXPECT_TRUE(capabilities.GetDeviceCapability(kFormsInfoCapability, nullptr, count));
    std::vector<_tag_FormsInfoRec> records(count + 10);
    DWORD written = 0;
    EXPECT_TRUE(capabilities.GetDeviceCapability(kFormsInfoCapability, records.data(), written));
    EXPECT_EQ(written, count);
    records.resize(written);
    return records;
  }
  /// The 1-based position of a form in the forms database, 0 when absent.
  WORD FormNumber(std::u16string const& name) {
    DWORD needed = 0, count = 0;
    EnumFormsW(server_, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumFormsW(server_, 1, buffer.data(), needed, &needed, &count));
    auto const* forms = reinterpret_cast<FORM_INFO_1W const*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
      if (std::u16string(forms[i].pName) == name) return static_cast<WORD>(i + 1);
    return 0;
  }

  tlm::testing::TempRoot root_;
  HANDLE server_ = nullptr;
};

// Each kind of record as a caller reads it: standard sizes and envelopes from the page sizes,
// the user form under its position in the forms database, and the custom-size record last.
TEST_F(FormsRecordsTest, AnswersOneRecordPerSizeWithTheUserFormsAndTheCustomSizeLast) {
  MSDeviceCapabilities capabilities;
  capabilities.PrepareForPrinter(server_, nullptr, false, false, 0, 0, nullptr, false);
  std::vector<_tag_FormsInfoRec> const records = Answer(capabilities);
  ASSERT_GT(records.size(), 3u);
  WORD const banner = FormNumber(u"Talmo Banner");
  ASSERT_NE(banner, 0);
  struct Case {
    DWORD value, type;
    WORD paper, form;
    DWORD width, height;
  };
  Case const cases[] = {
      {6430, FormsInfoTypes::kStandard, 1, 0, 2159, 2794},      // Letter, inch sides rounded to tenths
      {6436, FormsInfoTypes::kStandard, 9, 0, 2100, 2970},      // A4
      {6441, FormsInfoTypes::kEnvelope, 20, 0, 1048, 2413},     // envelope #10
      {0, FormsInfoTypes::kUserForm, banner, banner, 1000, 6000},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.value);
    auto found = std::find_if(records.begin(), records.end(), [&](_tag_FormsInfoRec const& record) {
      return record.type == c.type && record.value == c.value;
    });
    ASSERT_NE(found, records.end());
    EXPECT_EQ(found->paperNumber, c.paper);
    EXPECT_EQ(found->formNumber, c.form);
    EXPECT_EQ(found->width, c.width);
    EXPECT_EQ(found->height, c.height);
  }
  EXPECT_EQ(Name(*std::find_if(records.begin(), records.end(),
                               [](auto const& record) { return record.type == FormsInfoTypes::kUserForm; })),
            u"Talmo Banner");
  _tag_FormsInfoRec const& custom = records.back();
  EXPECT_EQ(custom.type, FormsInfoTypes::kCustomSize);
  EXPECT_EQ(custom.paperNumber, 256);
  EXPECT_EQ(custom.formNumber, 256);
  EXPECT_EQ(custom.value, 6730u);
  EXPECT_FALSE(Name(custom).empty());
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](auto const& record) { return record.type == FormsInfoTypes::kCustomSize; }),
            1);
  for (_tag_FormsInfoRec const& record : records) {
    EXPECT_LE(record.width, record.height) << std::string(Name(record).begin(), Name(record).end());
    EXPECT_EQ(record.name[63], u'\0');
  }
}

// A form name longer than the record holds is cut to 63 units and still ends in NUL; a form
// measured sideways is turned so that its height is the longer side.
TEST_F(FormsRecordsTest, CutsLongNamesAndTurnsLandscapeForms) {
  std::u16string const longName(80, u'W');
  AddForm(longName, 300000, 200000);
  MSDeviceCapabilities capabilities;
  capabilities.PrepareForPrinter(server_, nullptr, false, false, 0, 0, nullptr, false);
  std::vector<_tag_FormsInfoRec> const records = Answer(capabilities);
  auto found = std::find_if(records.begin(), records.end(),
                            [](auto const& record) { return record.name[0] == u'W'; });
  ASSERT_NE(found, records.end());
  EXPECT_EQ(Name(*found), longName.substr(0, 63));
  EXPECT_EQ(found->width, 2000u);
  EXPECT_EQ(found->height, 3000u);
}

// The records are built once and kept: a form added later shows only after the stored answers
// are dropped or the capabilities are prepared for another printer; a cleared object answers
// nothing until it is prepared again, and no other index is answered here.
TEST_F(FormsRecordsTest, KeepsTheRecordsUntilDroppedAndAnswersOnlyWhenPrepared) {
  MSDeviceCapabilities capabilities;
  DWORD result = 77;
  EXPECT_FALSE(capabilities.GetDeviceCapability(kFormsInfoCapability, nullptr, result));
  EXPECT_EQ(result, 77u);
  capabilities.PrepareForPrinter(server_, nullptr, false, false, 0, 0, nullptr, false);
  EXPECT_FALSE(capabilities.GetDeviceCapability(kDcPapers, nullptr, result));
  EXPECT_EQ(result, 77u);
  std::size_t const before = Answer(capabilities).size();
  EXPECT_TRUE(capabilities.IsPublished());
  AddForm(u"Late Form", 120000, 180000);
  EXPECT_EQ(Answer(capabilities).size(), before) << "answered from the cached records";
  capabilities.DropStoredAnswers();
  EXPECT_FALSE(capabilities.IsPublished());
  EXPECT_TRUE(capabilities.GetFormsRecords().empty());
  EXPECT_EQ(Answer(capabilities).size(), before + 1);

  AddForm(u"Later Form", 130000, 190000);
  capabilities.PrepareForPrinter(server_, nullptr, false, false, 0, 0, nullptr, false);
  EXPECT_EQ(Answer(capabilities).size(), before + 1) << "the same printer keeps its records";
  HANDLE other = nullptr;
  PRINTER_DEFAULTSW use{nullptr, nullptr, SERVER_ACCESS_ENUMERATE};
  ASSERT_TRUE(OpenPrinterW(nullptr, &other, &use));
  capabilities.PrepareForPrinter(other, nullptr, false, false, 0, 0, nullptr, false);
  EXPECT_EQ(Answer(capabilities).size(), before + 2);
  ClosePrinter(other);

  capabilities.Clear();
  EXPECT_FALSE(capabilities.IsPrepared());
  result = 77;
  EXPECT_FALSE(capabilities.GetDeviceCapability(kFormsInfoCapability, nullptr, result));
  EXPECT_EQ(result, 77u);
}

// Without a usable printer the records still list the page sizes and the custom size.
TEST_F(FormsRecordsTest, AnswersThePageSizesWithoutAFormsDatabase) {
  MSDeviceCapabilities capabilities;
  capabilities.PrepareForPrinter(nullptr, nullptr, false, false, 0, 0, nullptr, false);
  std::vector<_tag_FormsInfoRec> const records = Answer(capabilities);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().type, FormsInfoTypes::kCustomSize);
  EXPECT_TRUE(std::none_of(records.begin(), records.end(),
                           [](auto const& record) { return record.type == FormsInfoTypes::kUserForm; }));
}

// The ten capability cache values of the printer: kept while the guard is set, deleted in the
// current store when it is lifted (the machine's, or the calling context's), the other store left.
TEST(DeviceCapabilitiesCache, DeletedOnlyWithoutTheGuardAndOnlyInTheCurrentStore) {
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer(u"Capability Desk", u"Capability Driver");
  struct Case {
    char const* what;
    bool guard, machineWide;
    bool machineLeft, contextLeft;
  } const cases[] = {
      {"guard set, machine store", true, true, true, true},
      {"guard set, context store", true, false, true, true},
      {"guard lifted, machine store", false, true, false, true},
      {"guard lifted, context store", false, false, true, false},
  };
  auto count = [&](HKEY hive) {
    DataCache cache(printer.Get(), hive, MSDeviceCapabilities::kCacheSeed, false);
    int found = 0;
    for (WCHAR const* name : MSDeviceCapabilities::kCacheValueNames) found += cache.DoesCacheExist(name) ? 1 : 0;
    return found;
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      DataCache cache(printer.Get(), hive, MSDeviceCapabilities::kCacheSeed, false);
      for (WCHAR const* name : MSDeviceCapabilities::kCacheValueNames)
        ASSERT_TRUE(cache.SetCachedValue(name, 1L, false));
    }
    ASSERT_EQ(count(HKEY_LOCAL_MACHINE), 10);
    ASSERT_EQ(count(HKEY_CURRENT_USER), 10);
    MSDeviceCapabilities capabilities;
    capabilities.PrepareForPrinter(printer.Get(), nullptr, false, false, 0, 1, nullptr, false);
    capabilities.PublishCapabilities();
    capabilities.SetCacheDeletionGuard(c.guard);
    capabilities.UseMachineWideStore(c.machineWide);
    EXPECT_EQ(capabilities.GetStoreHive(), c.machineWide ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
    capabilities.DeleteCachedDeviceCapabilities();
    EXPECT_EQ(count(HKEY_LOCAL_MACHINE), c.machineLeft ? 10 : 0);
    EXPECT_EQ(count(HKEY_CURRENT_USER), c.contextLeft ? 10 : 0);
    EXPECT_EQ(capabilities.IsPublished(), c.guard) << "the answers kept here go with the values";
  }
}

}  // namespace

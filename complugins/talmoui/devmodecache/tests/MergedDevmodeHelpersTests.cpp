// The two helpers of the merge path: which private DEVMODEs take the calling application's name
// and version, and the merge caches dropped when the user's colour rights are gone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Application.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "DeviceSettingsManager.h"
#include "Devmode1stLevelCache.h"
#include "DevmodeCacheSupport.h"
#include "DevmodeInMemoryCache.h"
#include "MergedDevmodeHelpers.h"
#include "Printer.h"
#include "SpoolerFixture.h"
#include "XDevmode.h"
#include "tlmwin/registry.h"

namespace {

using namespace spoolertest;

constexpr WORD kBasePart = 120;

ByteBuffer PrivateDevmode() {
  ByteBuffer bytes(sizeof(DEVMODEW) + kBasePart + XDevmode::kOemDevmodeSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kBasePart + XDevmode::kOemDevmodeSize;
  WORD offset = kBasePart;
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &offset, 2);
  XDevmode::ClearOemDevmode(bytes.data() + sizeof(DEVMODEW) + kBasePart);
  return bytes;
}

// A DEVMODE naming another application keeps it; one naming none or one that merges for anyone
// takes this application's name and version.
TEST(StampApplicationTest, OnlyADevmodeOfNoParticularApplicationIsStamped) {
  tlm::testing::TempRoot root;
  CXString const self = Application().GetCallingApplicationFilename();
  struct Case {
    char16_t const* stored;  // nullptr: no property 2
    bool stamped;
  } const cases[] = {{nullptr, true}, {u"", true}, {u"explorer.exe", true}, {u"PrintUI.exe", true},
                     {u"winword.exe", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.stored ? DevmodeCacheSupport::Narrow(CXString(c.stored)) : std::string("(none)"));
    ByteBuffer bytes = PrivateDevmode();
    XDevmode part;
    part.AttachDevmode(reinterpret_cast<DEVMODEW*>(bytes.data()));
    ASSERT_TRUE(part.IsAttached());
    if (c.stored) part.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, CXString(c.stored));
    EXPECT_EQ(StampApplicationIntoPrivateDevmode(part), c.stamped);
    CXString name, version;
    part.GetStringPropertyValue(XDevmode::kPropertyDataSourceText, name);
    EXPECT_EQ(name.Compare(c.stamped ? self : CXString(c.stored)), 0) << DevmodeCacheSupport::Narrow(name);
    EXPECT_EQ(part.GetStringPropertyValue(20, version), c.stamped);
  }
}

class ColourRightsTest : public SpoolerFixture {
 protected:
  void SetUp() override {
    SpoolerFixture::SetUp();
    HKEY talmo = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &talmo, nullptr));
    ::RegCloseKey(talmo);
    printer_ = std::make_unique<Handle>(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(nullptr, printer_->get());
    mergedDms_ = Devmode1stLevelCache(printer_->get()).GetMergedDmsPath();
  }
  void TearDown() override {
    DevmodeInMemoryCache::GetInstance().Drop(Devmode1stLevelCache(printer_->get()).GetFirstLevelPath());
    printer_.reset();
  }
  void StoreDeviceSettings(LONG access, char16_t const* groups) {
    AttributeBytesRawList list;
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(658), AttributeBytesOptionValue(AttributeBytesValueId(access))));
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(659), AttributeBytesStringValue(CXString(groups))));
    Printer owner(printer_->get());
    ASSERT_TRUE(DeviceSettingsManager(owner).SaveUpdatedDeviceSettingsFromDataModel(list));
  }
  void SetMembership(DWORD value) {
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, mergedDms_, u"LastGroupMembership", REG_DWORD,
                                               &value, sizeof value));
  }
  DWORD Membership() {
    DWORD value = 99, size = sizeof value;
    ::RegGetValueW(HKEY_CURRENT_USER, mergedDms_, u"LastGroupMembership", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
  }
  bool HasSecondLevel() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, mergedDms_ + u"\\2ndLevel", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
  }
  std::unique_ptr<Handle> printer_;
  CXString mergedDms_;
};

// Colour by group without a group the user belongs to (no group named: no rights): a user who
// had the rights loses the cached DEVMODEs; one who never had them keeps them; a device that does
// not restrict colour is not looked at.
TEST_F(ColourRightsTest, TheCachesGoWhenTheColourRightsAreLost) {
  struct Case {
    char const* name;
    LONG access;
    DWORD before;
    bool cleared;
    DWORD after;
  } const cases[] = {
      {"rights lost", 9466, 1, true, 0},
      {"never had them", 9466, 0, false, 0},
      {"colour for everyone", 9467, 1, false, 1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    StoreDeviceSettings(c.access, u"");
    SetMembership(c.before);
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, mergedDms_ + u"\\2ndLevel\\1-2", u"1-2", REG_SZ,
                                               u"I001_C00000000_T00000000", 50));
    EXPECT_FALSE(ClearMergedDevmodesOnColourRightsLoss(printer_->get()));
    EXPECT_EQ(HasSecondLevel(), !c.cleared);
    EXPECT_EQ(Membership(), c.after);
  }
}

}  // namespace

// The remembered passcode on its way from the data model into a DEVMODE and the two DEVMODE cache
// levels: the DEVMODE's attribute state, the user's registry and the slot file hold it only
// sealed, and unsealing the DEVMODE's settings gives it back; a model built over the DEVMODE
// takes its settings back, the passcode unsealed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "Application.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesRawList.h"
#include "DataEncrypter.h"
#include "Devmode1stLevelCache.h"
#include "DevmodeInMemoryCache.h"
#include "DevmodeMergeCache.h"
#include "FeatureIdWithContext.h"
#include "HiveValue.h"
#include "ICapabilitiesIntegrator.h"
#include "MsFeatureManager.h"
#include "OptionFeatureRef.h"
#include "BytesFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "PasscodeDatabase.h"
#include "PersistentAttributes.h"
#include "SavedStateSecrets.h"
#include "SourceDataIntegratorInterfaces.h"
#include "SpoolerFixture.h"
#include "User.h"
#include "UserPreferenceVerticalFeature.h"
#include "XDevmode.h"
#include "tlmwin/registry.h"

namespace {

using namespace spoolertest;

constexpr WORD kBasePart = 120;
constexpr char kPasscode[] = "864209";
constexpr int kPendra = 8430;

FeatureId F(LONG feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }
FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  auto it = features.begin();
  FeatureIdWithContext path(F(*it));
  for (++it; it != features.end(); ++it) path.PushFeature(F(*it));
  return path;
}

/// A DEVMODE of the test printer with an empty private part behind a base-driver part.
ByteBuffer MakeDevmode(CXString const& application) {
  ByteBuffer bytes(sizeof(DEVMODEW) + kBasePart + XDevmode::kOemDevmodeSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  std::memcpy(dm->dmDeviceName, kPrinter, sizeof(kPrinter));
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kBasePart + XDevmode::kOemDevmodeSize;
  WORD offset = kBasePart;
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &offset, 2);
  XDevmode::ClearOemDevmode(bytes.data() + sizeof(DEVMODEW) + kBasePart);
  XDevmode part;
  part.AttachDevmode(dm);
  part.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, application);
  EXPECT_TRUE(part.WritePropertyBag());
  return bytes;
}

DEVMODEW* Dm(ByteBuffer& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }

bool Holds(ByteBuffer const& bytes, std::string const& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

/// The document settings a DEVMODE's attribute state holds, as stored (raw-list state).
ByteBuffer StoredSettings(ByteBuffer devmode) {
  XDevmode part;
  if (!part.AttachDevmode(Dm(devmode))) return ByteBuffer();
  SharedPtr<ByteBuffer> state = part.GetPropertyBagValue(XDevmode::kPropertyAttributeState);
  if (!state.Get()) return ByteBuffer();
  AttributeBytesRawList list;
  PersistentAttributes(*state.Get(), false, nullptr)
      .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list);
  return list.GetAttributeBytesRawListState();
}

/// The saved-job passcode of those settings once unsealed for this user.
std::string UnsealedSavePassword(ByteBuffer const& settings) {
  AttributeBytesIndexedList list, disposition, info, item;
  list.ImportFromRawList(SavedStateSecrets::Unseal(AttributeBytesRawList(settings)));
  if (!list.GetCollection(AttributeBytesFeatureId(202), disposition) ||
      !disposition.GetCollection(AttributeBytesFeatureId(203), info) ||
      !info.GetCollection(AttributeBytesListOfValuesItemId(0), item))
    return "(no 640)";
  ByteBuffer bytes;
  item.GetDataBlobValue(AttributeBytesFeatureId(640), bytes, nullptr);
  return std::string(bytes.begin(), bytes.end());
}

// Both passcodes with the same limits, and the job type.
void PasscodeDevice(SourceDataIntegratorInterfaces& integrator) {
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  caps.AddSupportedFeatures(FeatureIdWithContext(), {F(36), F(638), F(202)}, true);
  caps.SetSupportedValues(Path({36}), {ValueId(static_cast<DataModelIds::tagValueEnum>(7891)),
                                       ValueId(static_cast<DataModelIds::tagValueEnum>(7895))},
                          true);
  caps.AddSupportedFeatures(Path({202}), {F(203)}, true);
  caps.AddSupportedFeatures(Path({202, 203}), {F(640)}, true);
  for (FeatureIdWithContext const& path : {Path({638}), Path({202, 203, 640})}) {
    caps.SetIntegerRange(path, 4, 8);
    caps.SetSupportedCharacters(path, u"0123456789");
  }
}

/// The feature manager of a DEVMODE, as the workflow gives it to the model.
std::unique_ptr<MsFeatureManager> MapperOf(ByteBuffer& devmode, XDevmode& part) {
  part.AttachDevmode(Dm(devmode));
  return std::make_unique<MsFeatureManager>(
      nullptr,
      std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, Dm(devmode), MsDevmodeBase::DriverWords{0x40, 0, 0}, 5),
      &part, nullptr);
}

class DevmodePasscodeTest : public SpoolerFixture {
 protected:
  void SetUp() override {
    SpoolerFixture::SetUp();
    HKEY talmo = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &talmo, nullptr));
    ::RegCloseKey(talmo);
    printer_ = std::make_unique<Handle>(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(nullptr, printer_->get());
    User user(u"PrinterDriver");
    ASSERT_TRUE(user.StoreUserDataBytesInRegistry(
        u"UserPreferenceVerticalFeature", u"PasscodeDatabase", false,
        PasscodeDatabase::Write({{0, u"", DataEncrypter::EncryptString(CXString(kPasscode))}}), true));
    ASSERT_TRUE(user.StoreUserDataLongInRegistry(u"UserPreferenceVerticalFeature", u"PasscodeManagement", false, 0, true));
  }
  void TearDown() override {
    DevmodeInMemoryCache::GetInstance().Drop(Devmode1stLevelCache(printer_->get()).GetFirstLevelPath());
    printer_.reset();
  }
  HANDLE printer() const { return printer_->get(); }

  std::unique_ptr<Handle> printer_;
};

// A device that takes both passcodes with the same limits, so the preference fills 638 and 640.
// The workflow writes the model into the DEVMODE; the DEVMODE then goes into both cache levels.
TEST_F(DevmodePasscodeTest, TheDevmodeAndBothCacheLevelsHoldThePasscodeOnlySealed) {
  ManagerFixture fixture;
  std::vector<std::string> trace;
  TracingDataSource device("device", trace);
  device.integrate = PasscodeDevice;
  UserPreferenceVerticalFeature preferences(kPendra);
  std::vector<DataSource*> sources{&device, &preferences};
  fixture.manager->PopulateFromSourceData(sources, false);
  ASSERT_EQ(preferences.GetPasscodeMode(), 4) << "one passcode fills both features";

  ByteBuffer devmode = MakeDevmode(Application().GetCallingApplicationFilename());
  {
    XDevmode part;
    ASSERT_TRUE(part.AttachDevmode(Dm(devmode)));
    MsFeatureManager mapper(nullptr,
                            std::make_unique<MsDevmodeUsingReverseEngineering>(
                                nullptr, Dm(devmode), MsDevmodeBase::DriverWords{0x40, 0, 0}, 5),
                            &part, nullptr);
    mapper.WriteDevmode(fixture.manager->GetFeatureServices());
  }
  ByteBuffer const settings = StoredSettings(devmode);
  ASSERT_FALSE(settings.empty()) << "the model's settings are in the DEVMODE";
  EXPECT_FALSE(Holds(settings, kPasscode)) << "no passcode in the clear in the DEVMODE's settings";
  EXPECT_EQ(UnsealedSavePassword(settings), kPasscode) << "the saved-job passcode is kept, sealed";

  // Both cache levels take the DEVMODE as it is, and give back only the sealed passcode.
  std::uint32_t const hash = 0x5EA1u;
  Devmode1stLevelCache(printer()).WriteDevmodeToCache(hash, Dm(devmode));
  DevmodeMergeCache merge(printer());
  ASSERT_GT(merge.WriteDevmodeToCache(0x1111u, 0x2222u, Dm(devmode)), 0);
  DevmodeInMemoryCache::GetInstance().Drop(Devmode1stLevelCache(printer()).GetFirstLevelPath());
  ByteBuffer first, second;
  Devmode1stLevelCache(printer()).TryToGetMergedDevmodeFrom1stLevelCache(hash, first);
  ASSERT_TRUE(DevmodeMergeCache(printer()).TryToGetAppIndependentMergedDevmodeFromCache(
      static_cast<DWORD>(devmode.size()), 0x2222u, second));
  for (ByteBuffer const* cached : {&first, &second}) {
    ByteBuffer const stored = StoredSettings(*cached);
    EXPECT_FALSE(Holds(stored, kPasscode));
    EXPECT_EQ(UnsealedSavePassword(stored), kPasscode);
  }

  // The registry's own file and every file of the root, the slot file among them.
  auto const hive = m_root.Path() / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
  std::string const dump = tlm::testing::RunProgram({"sqlite3", hive.string(), "SELECT hex(data) FROM key_values"}).output;
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump.find("383634323039"), std::string::npos) << "the passcode's bytes in the hive";
  for (auto const& file : std::filesystem::recursive_directory_iterator(m_root.Path())) {
    if (!file.is_regular_file()) continue;
    for (char const* encoding : {"s", "l"}) {
      std::string const found =
          tlm::testing::RunProgram({"strings", "-a", "-n", "6", "-e", encoding, file.path().string()}).output;
      EXPECT_EQ(found.find(kPasscode), std::string::npos) << file.path();
    }
  }
}

// The settings a DEVMODE carries come back into a model built over it: the job type as it was
// chosen, the saved-job passcode unsealed, without the preference that filled it.
TEST_F(DevmodePasscodeTest, AModelBuiltOverTheDevmodeTakesItsSettingsBack) {
  ByteBuffer devmode = MakeDevmode(Application().GetCallingApplicationFilename());
  {
    ManagerFixture fixture;
    std::vector<std::string> trace;
    TracingDataSource device("device", trace);
    device.integrate = PasscodeDevice;
    UserPreferenceVerticalFeature preferences(kPendra);
    std::vector<DataSource*> sources{&device, &preferences};
    fixture.manager->PopulateFromSourceData(sources, false);
    fixture.manager->GetFeatures().GetOptionFeature(Path({36})).SetValue(
        ValueId(static_cast<DataModelIds::tagValueEnum>(7895)), true, false);
    XDevmode part;
    MapperOf(devmode, part)->WriteDevmode(fixture.manager->GetFeatureServices());
  }
  ManagerFixture fixture;
  std::vector<std::string> trace;
  TracingDataSource device("device", trace);
  device.integrate = PasscodeDevice;
  XDevmode part;
  std::unique_ptr<MsFeatureManager> mapper = MapperOf(devmode, part);
  std::vector<DataSource*> sources{&device, mapper.get()};
  fixture.manager->PopulateFromSourceData(sources, false);
  ListOfFeaturesRef current = fixture.manager->GetFeatures();
  EXPECT_EQ(current.GetOptionFeature(Path({36})).GetValue().GetValueEnum(), 7895);
  ByteBuffer passcode;
  current.GetBytesFeature(Path({202, 203, 640})).GetValue(passcode, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  EXPECT_EQ(std::string(passcode.begin(), passcode.end()), kPasscode);
}

}  // namespace

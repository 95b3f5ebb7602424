// The LAN-fax feature object: its printer events (the user's driver folder, the fax data file and
// its keep flags, the phonebook file type), its job-start hook in the spooler, and its life in a
// real data model with and without fax among the device's job types.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "EventId.h"
#include "EventNotification.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "BooleanFeatureRef.h"
#include "ByteBuffer.h"
#include "WatermarkStore.h"
#include "RegistryKey.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "User.h"
#include "ValueId.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "tlmwin/gdi.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

namespace fs = std::filesystem;
using namespace DataModelIds;

fs::path Mapped(CXString const& path) { return tlm::platform::MapPath(std::u16string_view(path, path.GetLength())); }

bool ClassKeyExists(char16_t const* key) {
  RegistryKey classes(HKEY_CLASSES_ROOT, false);
  return RegistryKey::OpenRegistryKey(classes, key, KEY_READ) != nullptr;
}

/// A printer of the test's own root and a desktop of its own, the feature made for the printer.
class LanFaxFeatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", (root_.Path() / "xdgdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_.Path() / "xdgconfig").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_.Path() / "no system data").c_str(), 1);
    printer_ = std::make_unique<tlm::testing::TestPrinter>(u"Fax Desk", u"Fax Driver");
    feature_.Initialize(printer_->Get(), nullptr, false);
    talmo_ = Mapped(User::GetUserApplicationDirectory()) / "Talmo";
  }
  void TearDown() override {
    tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
    for (char const* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) unsetenv(name);
  }
  /// A fax data file with recipients kept in it.
  void WriteDataFile() {
    fs::create_directories(talmo_);
    std::ofstream(Mapped(feature_.GetFaxDataFilePath())) << "[General]\nVersion=5\n";
    feature_.SetKeepFileFlags(true, true);
  }

  tlm::testing::TempRoot root_;
  std::unique_ptr<tlm::testing::TestPrinter> printer_;
  LanFaxVerticalFeature feature_;
  fs::path talmo_;
};

// The data file lies in the user's driver folder, named by the CRC-32 of the printer's name.
TEST_F(LanFaxFeatureTest, TheDataFileAndWatermarkIniLieInTheUsersDriverFolder) {
  fs::path const data = Mapped(feature_.GetFaxDataFilePath());
  EXPECT_EQ(data.parent_path(), talmo_);
  EXPECT_TRUE(data.filename().string().starts_with("tfd")) << data;
  EXPECT_EQ(data.extension(), ".fax");
  EXPECT_EQ(Mapped(feature_.GetFaxWatermarkIniPath()), talmo_ / "TlmFaxWmV5.ini");
  EXPECT_TRUE(std::u16string_view(feature_.GetFaxPreferencesKey(), feature_.GetFaxPreferencesKey().GetLength())
                  .ends_with(u"\\FaxPreferences"));
}

// Each printer event: whether the user's folder is made, the data file and its keep flags go,
// and the phonebook file type is registered.
TEST_F(LanFaxFeatureTest, PrinterEvents) {
  struct Case {
    INT event;
    bool folderMade, dataDropped, registered;
  } const cases[] = {
      {2, false, true, false},     // connection deleted
      {3, true, true, true},       // initialise
      {4, false, true, false},     // printer deleted
      {5, true, true, true},       // cache refresh
      {6, false, false, false},    // cache deleted: nothing
      {7, false, false, false},    // attributes changed: nothing
      {10500, true, true, true},   // upgrade
      {10501, true, true, true},   // forced installation
      {1, false, false, false},    // connection added: nothing
  };
  mode_t const umaskBefore = ::umask(022);  // the usual one, which leaves a new folder open to all
  for (Case const& c : cases) {
    SCOPED_TRACE(c.event);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u".tpb");
    WriteDataFile();
    feature_.ProcessPrinterEvent(c.event);
    EXPECT_EQ(!fs::exists(Mapped(feature_.GetFaxDataFilePath())), c.dataDropped);
    EXPECT_EQ(!feature_.KeepsRecipients() && !feature_.KeepsCoverSheetNotes(), c.dataDropped);
    EXPECT_EQ(ClassKeyExists(u".tpb"), c.registered);

    fs::remove_all(talmo_);
    feature_.ProcessPrinterEvent(c.event);
    EXPECT_EQ(fs::is_directory(talmo_), c.folderMade);
    if (c.folderMade) {
      // The folder holds the user's fax recipients: private whatever the umask, and one made
      // open before is closed.
      EXPECT_EQ(fs::status(talmo_).permissions() & fs::perms::all, fs::perms::owner_all);
      fs::permissions(talmo_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
      feature_.ProcessPrinterEvent(c.event);
      EXPECT_EQ(fs::status(talmo_).permissions() & fs::perms::all, fs::perms::owner_all);
    }
  }
  ::umask(umaskBefore);
}

// At job start in the spooler the hook returns 0 and leaves the job's data and the fax file be.
TEST_F(LanFaxFeatureTest, StartFaxJobInTheSpoolerTouchesNothing) {
  WriteDataFile();
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
  EXPECT_EQ(feature_.StartFaxJob(nullptr, nullptr, 7), 0);
  EXPECT_TRUE(fs::exists(Mapped(feature_.GetFaxDataFilePath())));
  EXPECT_TRUE(feature_.KeepsRecipients());
  EXPECT_TRUE(feature_.KeepsCoverSheetNotes());
  // Outside the spooler a job without its DEVMODE item is no fax job either.
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
  EXPECT_EQ(feature_.StartFaxJob(nullptr, nullptr, 7), 0);
  EXPECT_TRUE(fs::exists(Mapped(feature_.GetFaxDataFilePath())));
}

// A job DEVMODE item cut short of the private part its DEVMODE claims is no fax job: nothing is
// read beyond the item (AddressSanitizer watches), and the fax file stays.
TEST_F(LanFaxFeatureTest, AJobDevmodeItemShorterThanItsDevmodeClaimsIsNoFaxJob) {
  WriteDataFile();
  std::vector<BYTE> devmode(sizeof(DEVMODEW), 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = 4000;
  dm->dmSpecVersion = DM_SPECVERSION;
  HDC dc = CreateDCW(nullptr, u"Fax Desk", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  VirtualizedPDevJobDataMgr jobData(dc, printer_->Get());
  ASSERT_TRUE(jobData.SetJobDevmode(ByteBuffer(devmode.data(), static_cast<DWORD>(devmode.size()))));
  // The job is marked as the start of a document marks it, so the fax job reads its DEVMODE.
  ASSERT_TRUE(jobData.SetJobDataInt(19, 0x474B5321u));
  EXPECT_EQ(feature_.StartFaxJob(nullptr, dc, 7), 0);
  EXPECT_TRUE(fs::exists(Mapped(feature_.GetFaxDataFilePath())));
  DeleteDC(dc);
}

// ---- In a data model ---------------------------------------------------------------------------

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

constexpr LONG kJobType = 36, kHelpPath = 696, kNormalPrint = 7890, kFax = 7894, kWatermarkEdit = 2150;

/// A device source offering the job types, and the LAN-fax feature as the plug-in lists it.
struct FaxModel {
  explicit FaxModel(std::vector<LONG> const& jobTypes) : device("device", trace) {
    device.integrate = [jobTypes](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kJobType), true);
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kHelpPath), true);
      // The fax collection with its recipients, as a fax device offers it.
      caps.AddSupportedFeature(FeatureIdWithContext(), F(332), true);
      caps.AddSupportedFeature(FeatureIdWithContext(F(332)), F(377), true);
      std::vector<ValueId> values;
      for (LONG value : jobTypes) values.push_back(V(value));
      caps.SetSupportedValues(FeatureIdWithContext(F(kJobType)), values, false);
    };
    feature.Initialize(nullptr, &fixture.product, false);
    std::vector<DataSource*> sources{&feature, &device};
    fixture.manager->PopulateFromSourceData(sources, false);
  }
  bool Supported(LONG id) {
    return fixture.manager->GetCapabilitiesIntegrator().IsFeatureSupported(FeatureIdWithContext(F(id)), true, true);
  }

  std::vector<std::string> trace;
  ManagerFixture fixture;
  TracingDataSource device;
  LanFaxVerticalFeature feature;
};

// Only a device that takes fax jobs wakes the feature: its private features come with the
// capability change; without fax nothing is added.
TEST(LanFaxFeatureModel, OnlyAFaxDeviceGetsTheFeaturesAdditions) {
  tlm::testing::TempRoot root;
  struct Case {
    char const* what;
    std::vector<LONG> jobTypes;
    bool fax;
  } const cases[] = {
      {"normal print and fax", {kNormalPrint, kFax}, true},
      {"normal print only", {kNormalPrint}, false},
      {"no job types", {}, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    FaxModel model(c.jobTypes);
    EXPECT_EQ(model.feature.IsFaxSupported(), c.fax);
    EXPECT_EQ(model.Supported(kWatermarkEdit), c.fax);

    // The settings it follows, and the driver events it answers, only on a fax device.
    FeatureServices& services = model.fixture.manager->GetFeatureServices();
    if (!c.jobTypes.empty()) services.GetOptionFeature(FeatureIdWithContext(F(kJobType))).SetValue(V(c.jobTypes.back()), true, false);
    services.GetStringFeature(FeatureIdWithContext(F(kHelpPath))).SetValue(CXString(u"C:\\help\\fax.chm"));
    int window = 0;
    services.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_TAB_ACTIVATED), &window));
    EXPECT_EQ(model.feature.GetJobType(), c.fax ? kFax : 5001);
    EXPECT_EQ(model.feature.GetHelpPath() == CXString(u"C:\\help\\fax.chm"), c.fax);
    EXPECT_EQ(model.feature.GetOwnerWindow() == reinterpret_cast<HWND>(&window), c.fax);
  }
}

// The private-feature step over a fax device: the private features and their lists, the
// defaults, the cover-sheet watermark list of the spooler and of a user, and a second
// notification that finds what the first made.
class LanFaxPrivateFeatureModel : public ::testing::Test {
 protected:
  void TearDown() override { tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0); }
  tlm::testing::TempRoot root_;
};

std::vector<LONG> SupportedValues(FaxModel& model, FeatureIdWithContext const& path) {
  std::vector<ValueId> values;
  model.fixture.manager->GetCapabilitiesIntegrator().GetSupportedValues(path, values);
  std::vector<LONG> numbers;
  for (ValueId const& v : values) numbers.push_back(v.GetValueEnum());
  return numbers;
}

FeatureIdWithContext CoverSheet(LONG member) {
  FeatureIdWithContext path(F(332));
  path.PushSetting(F(363));
  path.PushSetting(F(member));
  return path;
}

TEST_F(LanFaxPrivateFeatureModel, PrivateFeaturesTheirValuesAndDefaults) {
  FaxModel model({kNormalPrint, kFax});
  struct Member {
    LONG feature;
    bool member;
  } const members[] = {{2301, true}, {2302, true}, {2300, false /* no charge number */}, {2299, true}, {2304, true},
                       {2303, true}, {2298, true}, {2150, true},  {2151, true}};
  for (Member const& m : members) EXPECT_EQ(model.Supported(m.feature), m.member) << m.feature;
  EXPECT_EQ(SupportedValues(model, FeatureIdWithContext(F(2304))), (std::vector<LONG>{20239, 20240, 20241}));
  EXPECT_EQ(SupportedValues(model, FeatureIdWithContext(F(2303))), (std::vector<LONG>{20236, 20237, 20238}));
  EXPECT_EQ(SupportedValues(model, FeatureIdWithContext(F(2298))), (std::vector<LONG>{20245, 20246, 20247}));
  FeatureIdWithContext recipientType(F(332));
  recipientType.PushSetting(F(377));
  recipientType.PushSetting(F(2317));
  EXPECT_EQ(SupportedValues(model, recipientType), (std::vector<LONG>{20248, 20249, 20250, 20251, 20252}));

  ListOfFeaturesRef defaults = model.fixture.manager->GetDefaultSettings();
  struct OptionDefault {
    FeatureIdWithContext path;
    char16_t const* keyword;
  } const options[] = {
      {FeatureIdWithContext(F(2304)), u"tlmd-priv-ui-default-phonebook-personal"},
      {FeatureIdWithContext(F(2303)), u"tlmd-priv-ui-phonebook-personal"},
      {FeatureIdWithContext(F(2298)), u"tlmd-priv-ui-lanfax-ldap-status-disabled"},
      {CoverSheet(372), u"blended"},
  };
  for (OptionDefault const& d : options) {
    ValueId value;
    ASSERT_TRUE(defaults.GetOptionFeature(d.path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
    EXPECT_EQ(value, ValueId::GetValueIdForStringValue(d.path.GetFeatureId(), CXString(d.keyword)));
  }
  bool flag = false;
  ASSERT_TRUE(defaults.GetBooleanFeature(F(351)).GetValue(flag, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
  EXPECT_TRUE(flag) << "the duplicate-recipient prompt is on";
  ASSERT_TRUE(defaults.GetBooleanFeature(F(353)).GetValue(flag, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
  EXPECT_FALSE(flag) << "recipients are not kept";
  ValueId watermark;
  ASSERT_TRUE(defaults.GetOptionFeature(CoverSheet(365)).GetValue(watermark, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
  EXPECT_EQ(watermark.GetValueEnum(), model.feature.GetNoWatermarkValue());

  // A second notification finds the features and values the first made.
  model.feature.AddPrivateFeatures();
  EXPECT_EQ(SupportedValues(model, FeatureIdWithContext(F(2304))), (std::vector<LONG>{20239, 20240, 20241}));
  EXPECT_EQ(SupportedValues(model, CoverSheet(365)), (std::vector<LONG>{model.feature.GetNoWatermarkValue()}));
}

// The spooler offers only the no-watermark value; a user's process the watermarks of the file
// the watermark store wrote, each by its position, after the no-watermark value.
TEST_F(LanFaxPrivateFeatureModel, TheCoverSheetWatermarkList) {
  LanFaxVerticalFeature probe;
  fs::path const ini = Mapped(probe.GetFaxWatermarkIniPath());
  fs::create_directories(ini.parent_path());
  ASSERT_EQ(Add3PreExistingWm(probe.GetFaxWatermarkIniPath()), 3);
  {
    tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
    FaxModel spooler({kFax});
    EXPECT_EQ(SupportedValues(spooler, CoverSheet(365)), (std::vector<LONG>{spooler.feature.GetNoWatermarkValue()}));
    tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
  }
  FaxModel user({kFax});
  std::vector<LONG> const values = SupportedValues(user, CoverSheet(365));
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], user.feature.GetNoWatermarkValue());
  std::vector<int> positions;
  for (LONG value : values) {
    CXString const keyword = ValueId(static_cast<tagValueEnum>(value)).GetValueName();
    std::string digits;
    for (int i = 0; i < keyword.GetLength(); ++i) digits.push_back(static_cast<char>(keyword[i]));
    positions.push_back(std::stoi(digits));
    EXPECT_TRUE(user.feature.CoversheetWatermarkExists(positions.back()));
  }
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(user.feature.CoversheetWatermarkExists(4));
  EXPECT_FALSE(user.feature.CoversheetWatermarkExists(-1));
}

}  // namespace

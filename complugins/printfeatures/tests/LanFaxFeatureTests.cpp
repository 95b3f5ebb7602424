// The LAN-fax feature object: its printer events (the user's driver folder, the fax data file and
// its keep flags, the phonebook file type), its job-start hook in the spooler, and its life in a
// real data model with and without fax among the device's job types.
#include <gtest/gtest.h>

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
#include "RegistryKey.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "User.h"
#include "ValueId.h"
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
  }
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

}  // namespace

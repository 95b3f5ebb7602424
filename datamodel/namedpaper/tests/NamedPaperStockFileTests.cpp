// The named papers' stock files: the user's file written on OK only after a change (checked with
// xmllint), the import and export round trip, imports held back until "media" is supported, a
// scratch paper dropped never reaching the file, the printer file's name from the device address
// and the refresh's event carrying only a path inside the user's folder.
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "EventNotification.h"
#include "IObserver.h"
#include "NamedPaperFixture.h"
#include "NamedPaperServices.h"
#include "NamedPaperStockFiles.h"
#include "SelectedNamedPaperItems.h"
#include "TalmoException.h"

namespace {

namespace fs = std::filesystem;
using namespace named_paper;
using named_paper_fixture::Name;
using named_paper_fixture::NamedPaperFixture;
using named_paper_fixture::Utf8;

/// xmllint's answer for `arguments`, or nothing when it fails or is not installed.
std::optional<std::string> Xmllint(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xmllint");
  return tlm::testing::RunTool(arguments);
}

bool HaveXmllint() { return Xmllint({"--version"}).has_value(); }

/// Records the paths that event 21115 carries.
class RefreshRecorder : public IObserver {
 public:
  void ProcessNotification(INotification const& notification, unsigned int) override {
    auto const* event = dynamic_cast<EventNotification const*>(&notification);
    if (event && event->GetEventId().GetEventEnum() == DataModelIds::EVENT_LOAD_NAMED_PAPER_FROM_DEVICE &&
        event->GetParam())
      paths.push_back(Utf8(*static_cast<CXString const*>(event->GetParam())));
  }
  std::vector<std::string> paths;
};

struct NamedPaperStockFiles : NamedPaperFixture {
  void ActivateUserList() { S().SetOptionValue(PathOf(kActiveNamedPaperList), Value(kNamedPaperUser)); }
  void SendUiEvent(DataModelIds::EventEnum event) { M().ProcessEvent(EventNotification(EventId(event))); }
  fs::path UserFile() { return StockFolderOnDisk() / "TlmUserStocks.vdp"; }
  /// Adds a paper the way the editor does: a scratch paper, named and added.
  void AddPaper(NamedPaperServices& services, std::string const& name) {
    std::unique_ptr<NamedPaperItem> scratch = services.CreateTemporaryNamedPaperItem(SelectedNamedPaperItems());
    scratch->SetNameInSettings(Name(name));
    services.AddNamedPaper(std::move(scratch));
  }
  /// The count of the papers (entries of the user's list) in a written file, by xmllint's XPath.
  std::string PaperCount(fs::path const& file) {
    std::optional<std::string> const count =
        Xmllint({"--nonet", "--xpath", "count(/vcdl/current-settings/tlmd-user-paper-col/media-col-database/value)", file.string()});
    return count ? tlm::testing::Chomp(*count) : "xmllint failed";
  }
};

TEST_F(NamedPaperStockFiles, OkWritesTheUserFileOnlyAfterAChange) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  SupportMedia();
  ActivateUserList();
  NamedPaperServices& services = M().GetNamedPaperServices();
  EXPECT_TRUE(services.GetNamedPaperItemList().IsEmpty());
  SendUiEvent(DataModelIds::EVENT_DRIVER_UI_MAIN_OK);
  EXPECT_FALSE(fs::exists(UserFile())) << "nothing changed, nothing is written";

  AddPaper(services, "Letterhead");
  SendUiEvent(DataModelIds::EVENT_DRIVER_UI_MAIN_OK);
  ASSERT_TRUE(fs::exists(UserFile()));
  EXPECT_TRUE(Xmllint({"--nonet", "--noout", UserFile().string()}).has_value());
  EXPECT_EQ(PaperCount(UserFile()), "1");

  fs::remove(UserFile());
  SendUiEvent(DataModelIds::EVENT_DRIVER_UI_MAIN_APPLY);
  EXPECT_FALSE(fs::exists(UserFile())) << "a second OK without a change writes nothing";
}

// What one model writes, the next one reads: names and attributes come back in name order.
TEST_F(NamedPaperStockFiles, TheUserFileReadsBackAsItWasWritten) {
  SupportMedia();
  ActivateUserList();
  {
    NamedPaperServices& services = M().GetNamedPaperServices();
    services.GetNamedPaperItemList();
    AddPaper(services, "Zebra");
    AddPaper(services, "apple");
    NamedPaperItem* apple = services.FindUserDefinedPaper(Name("apple"));
    ASSERT_NE(apple, nullptr);
    S().SetOptionValue(Below(apple->GetFeatureIdWithContext(), {kMediaCol, kMediaColor}), Value(6751));
    SendUiEvent(DataModelIds::EVENT_DRIVER_UI_MAIN_OK);
  }
  ASSERT_TRUE(fs::exists(UserFile()));
  ManagerFixture next;
  std::vector<DataSource*> none;
  next.manager->PopulateFromSourceData(none, true);
  next.manager->GetCapabilitiesIntegrator().AddSupportedFeature(FeatureIdWithContext(), Feature(kMedia), true);
  next.manager->GetCurrentSettingsRef().SetOptionValue(PathOf(kActiveNamedPaperList), Value(kNamedPaperUser));
  NamedPaperItemList& list = next.manager->GetNamedPaperServices().GetNamedPaperItemList();
  EXPECT_EQ(Names(list), "apple,Zebra");
  ValueId color = Value(kUnspecifiedValue);
  next.manager->GetCurrentSettingsRef().GetOptionValue(
      Below(list.GetItem(0).GetFeatureIdWithContext(), {kMediaCol, kMediaColor}), color);
  EXPECT_EQ(color.GetValueEnum(), 6751);
}

constexpr char kUserStocks[] = R"(<?xml version="1.0" encoding="utf-8"?>
<vcdl cpss-version="2.05" version="2.0" xml:lang="en-US">
  <current-settings>
    <tlmd-user-paper-col syntax="collection">
      <media-col-database syntax="1setOf">
        <value syntax="collection">
          <media-key syntax="name" xml:space="preserve">My Letterhead</media-key>
        </value>
      </media-col-database>
    </tlmd-user-paper-col>
  </current-settings>
</vcdl>
)";

/// Both stock files in place for the device at 10.1.2.3: the user's, and the printer's as the
/// stock-library client leaves it.
void PlaceBothStockFiles() {
  fs::create_directories(NamedPaperFixture::StockFolderOnDisk());
  std::ofstream(NamedPaperFixture::StockFolderOnDisk() / "TlmUserStocks.vdp") << kUserStocks;
  fs::copy_file(fs::path(TLM_SOURCE_DIR) / "datamodel/namedpaper/tests/data/PrinterStockLibrary.vdp",
                NamedPaperFixture::StockFolderOnDisk() / "TlmPrinterStocks_10_1_2_3.vdp");
}

// Before "media" is supported nothing is imported and the list shows what the settings hold; the
// capability change makes the next call import both files.
TEST_F(NamedPaperStockFiles, NothingIsImportedUntilMediaIsSupported) {
  PlaceBothStockFiles();
  S().SetStringValue(PathOf(kDeviceAddress), CXString(u"10.1.2.3"));
  NamedPaperServices& services = M().GetNamedPaperServices();
  EXPECT_TRUE(services.GetNamedPaperItemList().IsEmpty());
  EXPECT_FALSE(services.DeviceNeedsToBeQueried());
  EXPECT_EQ(S().GetListValueCount(ListPath(true)), 0u);

  SupportMedia();
  M().NotifyObservers();
  EXPECT_EQ(Names(services.GetNamedPaperItemList()), "blue labels,Glossy Cover,Tray Plain 80");
  EXPECT_EQ(S().GetListValueCount(ListPath(true)), 1u) << "the user's file is imported too";
  EXPECT_NE(services.FindUserDefinedPaper(Name("My Letterhead")), nullptr);
  EXPECT_FALSE(services.DeviceNeedsToBeQueried());
}

// A printer file that is missing asks for the device; one without an address asks for nothing.
TEST_F(NamedPaperStockFiles, AMissingPrinterFileAsksForTheDevice) {
  for (char16_t const* address : {u"10.1.2.3", u""}) {
    ManagerFixture model;
    std::vector<DataSource*> none;
    model.manager->PopulateFromSourceData(none, true);
    model.manager->GetCapabilitiesIntegrator().AddSupportedFeature(FeatureIdWithContext(), Feature(kMedia), true);
    model.manager->GetCurrentSettingsRef().SetStringValue(PathOf(kDeviceAddress), CXString(address));
    NamedPaperServices& services = model.manager->GetNamedPaperServices();
    services.GetNamedPaperItemList();
    EXPECT_EQ(services.DeviceNeedsToBeQueried(), *address != 0);
  }
}

// A scratch paper that is dropped (the editor cancelled) takes its entry with it: the next OK
// writes only the papers the user added.
TEST_F(NamedPaperStockFiles, AScratchPaperDroppedNeverReachesTheFile) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  SupportMedia();
  ActivateUserList();
  NamedPaperServices& services = M().GetNamedPaperServices();
  services.GetNamedPaperItemList();
  AddPaper(services, "Kept");
  services.CreateTemporaryNamedPaperItem(SelectedNamedPaperItems()).reset();
  {
    // An edit that cannot take its item (nothing selected) drops it as well.
    std::unique_ptr<NamedPaperItem> scratch = services.CreateTemporaryNamedPaperItem(SelectedNamedPaperItems());
    services.EditAndCreateNamedPaper(SelectedNamedPaperItems(), Name("Never"), std::move(scratch));
  }
  AddPaper(services, "Also kept");
  SendUiEvent(DataModelIds::EVENT_DRIVER_UI_MAIN_OK);
  EXPECT_EQ(PaperCount(UserFile()), "2");
  EXPECT_EQ(S().GetListValueCount(ListPath(true)), 2u);
  EXPECT_EQ(Names(services.GetNamedPaperItemList()), "Also kept,Kept");
  ExpectEveryItemOnItsOwnEntry(services.GetNamedPaperItemList());
}

TEST(NamedPaperStockFileNames, TheDeviceAddressBecomesASafeFileName) {
  struct Case {
    char16_t const* address;
    char16_t const* path;
  } const cases[] = {
      {u"10.1.2.3", u"F\\TlmPrinterStocks_10_1_2_3.vdp"},
      {u"", u""},
      {u"fe80::1", u"F\\TlmPrinterStocks_fe80__1.vdp"},
      {u"../x", u"F\\TlmPrinterStocks____x.vdp"},
      {u"a\\b", u"F\\TlmPrinterStocks_a_b.vdp"},
      {u"printer-7.example", u"F\\TlmPrinterStocks_printer-7_example.vdp"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Utf8(PrinterStockFilePath(CXString(u"F"), CXString(c.address))), Utf8(CXString(c.path))) << Utf8(CXString(c.address));
}

// The refresh hands the device interface only the mapped name inside the user's folder.
TEST_F(NamedPaperStockFiles, TheRefreshSendsOnlyAPathInsideTheStockFolder) {
  SupportMedia();
  RefreshRecorder recorder;
  M().RegisterObserver(recorder, EventId(DataModelIds::EVENT_LOAD_NAMED_PAPER_FROM_DEVICE), 26022);
  S().SetStringValue(PathOf(kDeviceAddress), CXString(u"../../x"));
  NamedPaperServices& services = M().GetNamedPaperServices();
  services.GetNamedPaperItemList();
  EXPECT_TRUE(services.DeviceNeedsToBeQueried());
  M().ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_UI_NAMED_PAPER_REFRESH)));
  M().UnregisterObserver(recorder, EventId(DataModelIds::EVENT_LOAD_NAMED_PAPER_FROM_DEVICE), 26022);
  ASSERT_EQ(recorder.paths.size(), 1u);
  EXPECT_EQ(recorder.paths[0], Utf8(StockFolder()) + "\\TlmPrinterStocks_______x.vdp");
  EXPECT_TRUE(IsInsideStockFolder(CXString(tlm::platform::Utf8ToUtf16(recorder.paths[0]).c_str())));
  EXPECT_FALSE(services.DeviceNeedsToBeQueried());
}

// A stock file of an earlier editor that kept an unnamed scratch paper: the import drops it, so
// it is neither listed nor written back.
TEST_F(NamedPaperStockFiles, AnUnnamedPaperOfAnImportedFileIsDropped) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  fs::create_directories(StockFolderOnDisk());
  std::ofstream(UserFile()) << R"(<?xml version="1.0" encoding="utf-8"?>
<vcdl cpss-version="2.05" version="2.0" xml:lang="en-US">
  <current-settings>
    <tlmd-user-paper-col syntax="collection">
      <media-col-database syntax="1setOf">
        <value syntax="collection"><media-key syntax="name" xml:space="preserve">First</media-key></value>
        <value syntax="collection"><media-color syntax="keyword">white</media-color></value>
        <value syntax="collection"><media-key syntax="name" xml:space="preserve">Last</media-key></value>
      </media-col-database>
    </tlmd-user-paper-col>
  </current-settings>
</vcdl>
)";
  SupportMedia();
  ActivateUserList();
  NamedPaperServices& services = M().GetNamedPaperServices();
  EXPECT_EQ(Names(services.GetNamedPaperItemList()), "First,Last");
  EXPECT_EQ(S().GetListValueCount(ListPath(true)), 2u);
  ExpectEveryItemOnItsOwnEntry(services.GetNamedPaperItemList());
  AddPaper(services, "Middle");
  SendUiEvent(DataModelIds::EVENT_DRIVER_UI_MAIN_OK);
  EXPECT_EQ(PaperCount(UserFile()), "3");
}

// A user stock file that is no regular file of a readable size, or a link, is refused without
// reading it (a FIFO would hang the import) and without importing; the papers stay usable, and
// the refusal is kept for the caller to show.
TEST_F(NamedPaperStockFiles, AStockFileThatIsNoRegularFileIsRefused) {
  SupportMedia();
  ActivateUserList();
  fs::path const outside = root.Path() / "elsewhere.vdp";
  std::ofstream(outside) << kUserStocks;
  struct Case {
    char const* what;
    std::function<void(fs::path const&)> make;
  } const cases[] = {
      {"a FIFO", [](fs::path const& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a folder", [](fs::path const& file) { fs::create_directories(file / "inside"); }},
      {"a link to a file elsewhere", [&outside](fs::path const& file) { fs::create_symlink(outside, file); }},
      {"larger than any stock file", [](fs::path const& file) {
         std::ofstream(file) << kUserStocks;
         fs::resize_file(file, kMaxStockFileBytes + 1);
       }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ManagerFixture model;
    std::vector<DataSource*> none;
    model.manager->PopulateFromSourceData(none, true);
    model.manager->GetCapabilitiesIntegrator().AddSupportedFeature(FeatureIdWithContext(), Feature(kMedia), true);
    fs::create_directories(StockFolderOnDisk());
    fs::remove_all(UserFile());
    c.make(UserFile());
    NamedPaperServices& services = model.manager->GetNamedPaperServices();
    EXPECT_NO_THROW(services.GetNamedPaperItemList());
    EXPECT_EQ(Utf8(services.GetUserStockFault()), "the stock file is no regular file of a readable size");
    EXPECT_EQ(model.manager->GetCurrentSettingsRef().GetListValueCount(ListPath(true)), 0u);
    fs::remove_all(UserFile());
  }
}

}  // namespace

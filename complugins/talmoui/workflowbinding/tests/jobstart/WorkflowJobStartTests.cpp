// The workflow's steps at the start of a fax job: its print-time hook and its start-of-job
// operation (given the job's DEVMODE and the recipients dialog wanted); either refusing cancels
// the job and aborts the fax job, whose data file goes with it. The queue is read with tlmhost.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../tests/DevmodeWithAttributes.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "LanFaxJobStart.h"
#include "LanFaxVerticalFeature.h"
#include "PersistentAttributes.h"
#include "PrintFeatureJobStart.h"
#include "ScriptedJobStart.h"
#include "TestPrinter.h"
#include "TlmhostRun.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "WorkflowBase.h"
#include "WorkflowJobStart.h"
#include "WorkflowObjectWithReusableDataModel.h"
#include "XDevmode.h"
#include "tlmwin/gdi.h"
#include "tlmwin/paths.h"

namespace {

namespace fs = std::filesystem;

// Listed() spells this name again as a narrow string for tlmhost; the two must stay the same.
constexpr char16_t kPrinter[] = u"Workflow Fax Desk";

/// A workflow whose hook and start-of-job operation answer as the test says; it records what
/// the start-of-job operation was given.
class ScriptedWorkflow final : public WorkflowBase {
 public:
  INT hookAnswer = 0;
  BOOL startAnswer = TRUE;
  int startCalls = 0;
  PVOID startDevmode = nullptr;
  // Stays -1 when the operation was not called or was given no buffer, so a real dialog value can
  // be told from both.
  int startDialog = -1;

  LONG DocumentPropertySheets(PPROPSHEETUI_INFO, LPARAM) override { return 0; }
  LONG DevicePropertySheets(PPROPSHEETUI_INFO, LPARAM) override { return 0; }
  // This answer is what the print-time hook step goes by: 0 lets the job go on, 1 refuses it.
  INT DoNothing(HANDLE, ULONG_PTR, ULONG_PTR) override { return hookAnswer; }
  INT DocumentEventOperation(INT, HANDLE, ULONG_PTR, ULONG_PTR) override { return 0; }
  // Stands for the start-of-job operation. The last argument is read as a pointer to an int, the
  // dialog wanted; the int is copied here, so the later check does not depend on the caller's
  // buffer still existing.
  BOOL RunSettingsUI(HANDLE, PVOID devmode, ApplicationFeatureServicesBase*, PVOID buffers) override {
    ++startCalls;
    startDevmode = devmode;
    startDialog = buffers ? *static_cast<int const*>(buffers) : -1;
    return startAnswer;
  }
  BOOL CreateUIManager(INT) override { return TRUE; }
  void SetUIMode(INT) override {}
  void SetPrinterHandle(HANDLE) override {}
  INT GetWorkFlowType() override { return 1; }
  ProductStringLoader* GetProductStringLoader() override { return nullptr; }
  ProductData* GetProductDataObj() override { return nullptr; }
  BOOL GetIntegerValueFromDevmode(DEVMODEW const*, INT, LONG&) override { return FALSE; }
  BOOL GetStringValueFromDevmode(DEVMODEW const*, INT, LPWSTR, DWORD) override { return FALSE; }
  HRESULT NotImplemented(PVOID) override { return E_NOTIMPL; }
  void InstantiateDatamodel(INT, INT) override {}
  void LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager*, INT, INT) override {}
  BOOL UpdatePublicAndPrivateDevmodeWithDataModelData() override { return TRUE; }
  BOOL UpdateRegistryWithDataModelData(PVOID, PVOID, PVOID) override { return TRUE; }
  void SetDevmode(DEVMODEW*) override {}
  BOOL LoadCommonlyUsedFeaturesFromXmlConfigFile() override { return TRUE; }
  DataSourceProvider* GetDevmodeReader() override { return nullptr; }
  DataModelManager* GetDataModelManager() override { return nullptr; }
};

/// A DEVMODE whose private part makes the job a fax job.
std::vector<BYTE> FaxDevmode() {
  // The list holds a single attribute, feature 36 with the value id 7894, and that alone marks the
  // job as a fax.
  AttributeBytesRawList list;
  list.AddAttributeBytes(
      AttributeBytes(AttributeBytesFeatureId(36), AttributeBytesOptionValue(AttributeBytesValueId(7894))));
  return tlm::testing::DevmodeWithAttributes(u"", list);
}

class WorkflowJobStartTest : public tlm::testing::ScriptedJobStart {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function, so the lines below run
    // even then.
    ScriptedJobStart::SetUp();
    // Both folders are moved below the temporary root, so the test leaves the user's own data and
    // configuration alone.
    setenv("XDG_DATA_HOME", (root.Path() / "xdgdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root.Path() / "xdgconfig").c_str(), 1);
    // Made here and not as a plain member, so that the printer is created after the environment is
    // set.
    printer = std::make_unique<tlm::testing::TestPrinter>(kPrinter, u"Workflow Fax Driver");
  }
  void TearDown() override {
    // The environment belongs to the whole process and would otherwise reach later tests. The
    // variables are removed, not put back to earlier values.
    for (char const* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) unsetenv(name);
    ScriptedJobStart::TearDown();
  }
  /// Whether the printer lists job `id`, by tlmhost.
  bool Listed(DWORD id) {
    auto const run = tlm::testing::RunTlmhost(root.Path(), {"job", "list", "Workflow Fax Desk"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The tab is part of the match: job 1 looks for "1" and a tab, so a line for job 12 does not
    // count.
    for (std::string const& line : tlm::testing::Lines(run.out))
      if (line.rfind(std::to_string(id) + "\t", 0) == 0) return true;
    return false;
  }

  // Declared in the derived class, so it is destroyed before the base's root, in which it lives.
  std::unique_ptr<tlm::testing::TestPrinter> printer;
};

TEST_F(WorkflowJobStartTest, ARefusingWorkflowCancelsTheJobAndAbortsItsFax) {
  struct Case {
    char const* what;
    INT hook;
    BOOL start;
    bool goesOn;
    int startCalls;  ///< the start-of-job operation runs only after an accepting hook
  } const cases[] = {
      {"both accept", 0, TRUE, true, 1},
      {"the hook refuses", 1, TRUE, false, 0},
      {"the start-of-job operation fails", 0, FALSE, false, 1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    LanFaxVerticalFeature feature;
    feature.Initialize(printer->Get(), nullptr, false);
    // The feature gives a Windows path; MapPath turns it into the host path that the filesystem
    // calls need.
    fs::path const data = tlm::platform::MapPath(static_cast<LPCWSTR>(feature.GetFaxDataFilePath()));
    fs::create_directories(data.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // job starts. Whether it still exists afterwards shows if the fax was aborted.
    std::ofstream(data, std::ios::binary) << "[General]\nVersion=5\n";

    // An EMF job leaves the queue when it is cancelled.
    HDC const dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW info{sizeof(DOCINFOW), u"Fax", nullptr, u"NT EMF 1.008", 0};
    int const job = StartDocW(dc, &info);
    ASSERT_GT(job, 0);

    // The vector owns the bytes that dm points into, so it must outlive the job description and
    // the steps that use dm.
    std::vector<BYTE> devmode = FaxDevmode();
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    WorkflowObjectWithReusableDataModel features;
    PrintFeatureJobStart::Job start;
    start.printer = printer->Get();
    start.dc = dc;
    start.jobId = static_cast<DWORD>(job);
    start.devmode = dm;
    PrintFeatureJobStart checks(features, start);
    LanFaxJobStart fax(feature);
    ScriptedWorkflow workflow;
    workflow.hookAnswer = c.hook;
    workflow.startAnswer = c.start;
    // The steps tie together the scripted answers, the job's cancelling and the fax's aborting,
    // all built afresh for each case so that no refusal carries over.
    WorkflowJobStart steps(workflow, checks, fax, dm);
    // The && keeps the order: when the hook answers 1, StartOfJob is not reached and startCalls
    // stays 0.
    bool const goesOn =
        steps.PrintTimeHook(printer->Get(), true) && steps.StartOfJob(printer->Get(), nullptr, LanFaxJobStart::kDialog);

    EXPECT_EQ(goesOn, c.goesOn);
    EXPECT_EQ(checks.Cancelled(), !c.goesOn);
    EXPECT_EQ(workflow.startCalls, c.startCalls);
    if (c.startCalls) {
      // Compares addresses: the operation must get the job's own DEVMODE, not a copy.
      EXPECT_EQ(workflow.startDevmode, dm);
      EXPECT_EQ(workflow.startDialog, LanFaxJobStart::kDialog);
    }
    // The data file and the queue entry share one expectation: both remain when the job goes on,
    // and both are gone after either refusal.
    EXPECT_EQ(fs::exists(data), c.goesOn);
    EXPECT_EQ(Listed(static_cast<DWORD>(job)), c.goesOn);
    EndDoc(dc);
    DeleteDC(dc);
    // An accepted case leaves its data file behind; after a refusal there is none, and remove then
    // just returns false.
    fs::remove(data);
  }
}

}  // namespace

// Benchmarks of the plug-in's workflow binding: a data model built through the loaded workflow
// engine (load, instantiate, release) beside the same model built directly, and the configuration
// policy's records copied from the first read beside read anew.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CommonFeatureConfigMgr.h"
#include "DataModelManager.h"
#include "DeviceInterface.h"
#include "Printer.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "WorkflowBase.h"
#include "WorkflowDeviceInterface.h"
#include "WorkflowObjectWithReusableDataModel.h"
#include "tlmwin/files.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

// A printer whose stored choice is the traditional workflow.
struct WorkflowFixture {
  WorkflowFixture() : printer(u"Bench", u"Bench driver") {
    DWORD choice = 1;
    // The choice is stored when the fixture is built, so it is in place before LoadWorkflow is
    // given this printer.
    SetPrinterDataW(printer.Get(), const_cast<LPWSTR>(u"XWorkflowDLL"), REG_DWORD, reinterpret_cast<LPBYTE>(&choice),
                    sizeof choice);
  }
  // The root comes before the printer, so it exists first and goes last.
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer;
};

void BM_WorkflowLoadInstantiateRelease(benchmark::State& state) {
  WorkflowFixture fixture;
  for (auto _ : state) {
    WorkflowObjectWithReusableDataModel workflow;
    // Declared after the workflow, the lock is released before the workflow is destroyed. Both end
    // with the round, so the release is part of the measured time.
    WorkflowObjectWithReusableDataModelLock lock(workflow);
    if (!workflow.LoadWorkflow(fixture.printer.Get())) {
      // SkipWithError records the failure but does not leave the loop, so the break is needed to
      // keep the calls below from running on a workflow that did not load.
      state.SkipWithError("the workflow engine did not load");
      break;
    }
    workflow.InstantiateDatamodel(1, 1);
    benchmark::DoNotOptimize(workflow.GetWorkflowPtr()->GetDataModelManager());
  }
}
BENCHMARK(BM_WorkflowLoadInstantiateRelease)->Unit(benchmark::kMicrosecond);

// What InstantiateDatamodel makes, made here: product data, strings, device interface, manager.
void BM_DataModelManagerDirect(benchmark::State& state) {
  WorkflowFixture fixture;
  CXString name;
  // The name is the same in each round, so it is read once, outside the timing.
  Printer(fixture.printer.Get()).GetPrinterName(fixture.printer.Get(), name);
  for (auto _ : state) {
    ProductData product(fixture.printer.Get(), CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
    ProductStringLoader loader(product);
    // Not handed to the manager below; it is made because its cost belongs to the comparison. It
    // receives a pointer to product, which is declared earlier and so outlives it.
    std::unique_ptr<DeviceInterface> device = MakeWorkflowDeviceInterface(fixture.printer.Get(), name, &product);
    DataModelManager manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, product.GetPrinterModelProductDataFolder(), loader,
                             nullptr, false, false);
    benchmark::DoNotOptimize(&manager);
  }
}
BENCHMARK(BM_DataModelManagerDirect)->Unit(benchmark::kMicrosecond);

struct PolicyFixture {
  PolicyFixture() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Talmo\\PrinterDriver\\V5.0\\Configuration", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    WCHAR const path[] = u"C:\\Repo";
    // The size counts bytes with the terminator: 7 characters plus 1, at 2 bytes each, is 16.
    RegSetValueExW(key, u"RepositoryUNCPath", 0, REG_SZ, reinterpret_cast<BYTE const*>(path), sizeof path);
    RegCloseKey(key);
    // CreateFileW does not create missing directories, so the folder has to exist before the
    // policy file is written.
    CreateDirectoryW(u"C:\\Repo", nullptr);
    char const policy[] =
        "<ConfigurationPolicy><Feature Name=\"Color\"><Queue Name=\"*\"><Setting Name=\"Monochrome\" "
        "Behavior=\"EnforcedSetting\"/></Queue></Feature><Feature Name=\"DeviceCommunication\"><Queue Name=\"*\">"
        "<Setting Name=\"DisableBiDi\" Behavior=\"EnforcedDefault\"/></Queue></Feature></ConfigurationPolicy>";
    HANDLE file = CreateFileW(u"C:\\Repo\\CommonConfiguration.xml", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // One less than the array size leaves out the terminating zero, so the file ends with the
    // closing tag.
    WriteFile(file, policy, sizeof policy - 1, &written, nullptr);
    CloseHandle(file);
  }
  tlm::testing::TempRoot root;
};

void BM_EnforcedFeatureSettingsCached(benchmark::State& state) {
  PolicyFixture fixture;
  CommonFeatureConfigMgr manager(CXString(u"M1"), CXString(u"Q1"), 1);
  std::vector<EnforcedFeatureRecord> records;
  // This call does the first read, so the loop times later calls on the same manager. No break is
  // needed: after SkipWithError ahead of the loop, the loop runs no rounds.
  if (!manager.GetEnforcedFeatureSettings(records)) state.SkipWithError("the policy gave no records");
  for (auto _ : state) {
    // Clearing gives each call an empty vector but keeps its capacity, so regrowing the array is
    // not timed.
    records.clear();
    benchmark::DoNotOptimize(manager.GetEnforcedFeatureSettings(records));
  }
}
BENCHMARK(BM_EnforcedFeatureSettingsCached);

void BM_EnforcedFeatureSettingsFirstRead(benchmark::State& state) {
  PolicyFixture fixture;
  std::vector<EnforcedFeatureRecord> records;
  for (auto _ : state) {
    // Making the manager inside the loop is what turns each call into a first read; moved outside,
    // this would measure the same as the cached benchmark. The policy file stays unchanged between
    // rounds.
    CommonFeatureConfigMgr manager(CXString(u"M1"), CXString(u"Q1"), 1);
    records.clear();
    if (!manager.GetEnforcedFeatureSettings(records)) {
      state.SkipWithError("the policy gave no records");
      break;
    }
  }
}
BENCHMARK(BM_EnforcedFeatureSettingsFirstRead);

}  // namespace

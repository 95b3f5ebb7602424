// The base driver's core helper found for a printer of an installed driver: the printer's
// base-driver module is loaded, its print-ticket provider bound to the printer, which publishes
// the helper to the plug-in, and the helper answers by keyword; once the manager is gone the
// process keeps no helper whose code may unload, and outside an application nothing is loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreHelperRegistry.h"
#include "IPrintCoreHelperManager.h"
#include "TempRoot.h"
#include "TlmhostRun.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

using tlm::testing::RunTlmhost;

class CoreHelperBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(RunTlmhost(root_.Path(), {"install"}).exitCode, 0);
    ASSERT_EQ(RunTlmhost(root_.Path(), {"printer", "add", "Office PCL", "--model", "Talmo Model 31"}).exitCode, 0);
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office PCL"), &printer_, nullptr));
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
  }
  std::vector<BYTE> Devmode() {
    LONG const size = DocumentPropertiesW(nullptr, printer_, nullptr, nullptr, nullptr, 0);
    std::vector<BYTE> out(static_cast<std::size_t>(std::max<LONG>(size, 0)));
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, nullptr, reinterpret_cast<PDEVMODEW>(out.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    return out;
  }

  tlm::testing::TempRoot root_;
  HANDLE printer_ = nullptr;
};

TEST_F(CoreHelperBindingTest, BindingTheBaseDriversProviderPublishesItsHelperForThePrinter) {
  std::vector<BYTE> dm = Devmode();
  {
    IPrintCoreHelperManager manager;
    IPrintCoreHelper* helper = manager.GetIPrintCoreHelper(printer_);
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(manager.HasPrintTicketProvider());
    EXPECT_EQ(manager.GetIPrintCoreHelper(printer_), helper);  // found once, kept
    PCSTR option = nullptr;
    ASSERT_EQ(helper->GetOption(reinterpret_cast<DEVMODEW const*>(dm.data()), static_cast<DWORD>(dm.size()),
                                "Resolution", &option),
              S_OK);
    ASSERT_NE(option, nullptr);
    // Another manager of the process finds the same helper without binding again.
    IPrintCoreHelperManager second;
    EXPECT_EQ(second.GetIPrintCoreHelper(printer_), helper);
    EXPECT_FALSE(second.HasPrintTicketProvider());
  }
  // The provider let the plug-in go, and the plug-in its helper: none is kept for the printer.
  EXPECT_EQ(CoreHelperRegistry::Instance().Find(printer_, nullptr), nullptr);
}

// A helper kept for a handle goes with the handle: once it is closed no later handle of that
// value finds it, while the printer's other handles keep theirs.
TEST_F(CoreHelperBindingTest, AClosedHandleKeepsNoHelper) {
  IPrintCoreHelperManager manager;
  IPrintCoreHelper* helper = manager.GetIPrintCoreHelper(printer_);
  ASSERT_NE(helper, nullptr);
  HANDLE other = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office PCL"), &other, nullptr));
  IPrintCoreHelperManager::RegisterIPrintCoreHelper(other, nullptr, helper);
  CoreHelperRegistry& registry = CoreHelperRegistry::Instance();
  IPrintCoreHelper* kept = registry.Find(other, nullptr);
  ASSERT_EQ(kept, helper);
  kept->Release();
  ASSERT_TRUE(ClosePrinter(other));
  IPrintCoreHelper* stale = registry.Find(other, nullptr);
  EXPECT_EQ(stale, nullptr);
  if (stale) stale->Release();
  IPrintCoreHelper* still = registry.Find(printer_, nullptr);
  EXPECT_EQ(still, helper);
  if (still) still->Release();
}

TEST_F(CoreHelperBindingTest, OutsideAnApplicationNoProviderIsLoaded) {
  for (PRINT_EXECUTION_CONTEXT context : {PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE}) {
    tlm::platform::SetPrintExecutionContext(context, 0);
    IPrintCoreHelperManager manager;
    EXPECT_EQ(manager.GetIPrintCoreHelper(printer_), nullptr) << context;
    EXPECT_FALSE(manager.HasPrintTicketProvider()) << context;
  }
}

// A handle no printer has: the driver's files are unknown, nothing is loaded, no helper.
TEST_F(CoreHelperBindingTest, AnUnknownPrinterGetsNoHelper) {
  IPrintCoreHelperManager manager;
  EXPECT_EQ(manager.GetIPrintCoreHelper(reinterpret_cast<HANDLE>(0x7777)), nullptr);
  EXPECT_FALSE(manager.HasPrintTicketProvider());
}

}  // namespace

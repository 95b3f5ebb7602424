// The printer's workflow library: its choice from the driver's files and the stored value (read
// back by sqlite3 from the registry's file), its loading from the plug-in's own folder (seen in
// the process's mappings) and the use-count locks that decide when the data model goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ExceptionClasses.h"
#include "AdvSecurePrintVerticalFeature.h"
#include "DataSourceProviderWithDataSources.h"
#include "FinishingVerticalFeature.h"
#include "HiveValue.h"
#include "JobAccountingVerticalFeature.h"
#include "MsFeatureManager.h"
#include "LanFaxVerticalFeature.h"
#include "MSDeviceCapabilities.h"
#include "PrintWarningVerticalFeature.h"
#include "RunSelfAs.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "UserPreferenceVerticalFeature.h"
#include "WatermarkVerticalFeature.h"
#include "WorkflowBase.h"
#include "WorkflowObject.h"
#include "WorkflowObjectWithReusableDataModel.h"
#include "WorkflowPrinter.h"
#include "XDevmode.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::testing::Hex16;
using tlm::testing::WorkflowPrinter;
using tlm::testing::RunProgram;

bool Mapped(std::string const& library) {
  std::ifstream maps("/proc/self/maps");
  std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return text.find("/" + library) != std::string::npos;
}

class WorkflowBindingTest : public ::testing::Test {
 protected:
  /// "type:hex" of the printer's "XWorkflowDLL" as the registry's own file holds it; empty when none.
  std::string StoredChoice(std::string const& printer) {
    return RunProgram({"sqlite3", "-separator", ":", (root_.Path() / "registry.db").string(),
                       "SELECT v.type, hex(v.data) FROM key_values v JOIN keys k ON v.key = k.id JOIN keys p ON "
                       "k.parent = p.id WHERE hex(k.name) = '" + Hex16("PrinterDriverData") + "' AND hex(p.name) = '" +
                           Hex16(printer) + "' AND hex(v.name) = '" + Hex16("XWorkflowDLL") + "'"})
        .output;
  }
  tlm::testing::TempRoot root_;
};

TEST_F(WorkflowBindingTest, TheChoiceComesFromTheStoredValueOrTheDriversWorkflowFile) {
  enum Stored { None, Dword, Text };
  struct Case {
    char const* file;   // the driver's dependent workflow file
    Stored stored;
    DWORD value;
    bool asUser;        // a handle that may not write printer data
    int choice;         // DetermineWorkflowDllType's answer when the stored value leaves it open
    bool loads;         // a workflow object exists afterwards
    char const* mapped; // the library mapped while it is loaded
    char const* after;  // "XWorkflowDLL" afterwards
  } const cases[] = {
      {"tlmflow.dll", None, 0, false, 1, true, "libtlmflow.so", "4:01000000"},
      {"TLMFLOW.DLL", None, 0, false, 1, true, "libtlmflow.so", "4:01000000"},
      {"tlmflow.dll", Dword, 0, false, 1, true, "libtlmflow.so", "4:01000000"},
      {"tlmflow.dll", Text, 0, false, 1, true, "libtlmflow.so", "4:01000000"},
      {"", Dword, 1, false, 0, true, "libtlmflow.so", "4:01000000"},
      // The outside libraries make no object: nothing stays loaded.
      {"TlmWfWuKq.dll", None, 0, false, 2, false, nullptr, "4:02000000"},
      {"TLMWFUVKQ.DLL", None, 0, false, 3, false, nullptr, "4:03000000"},
      {"", Dword, 3, false, 0, false, nullptr, "4:03000000"},
      // Outside 1 to 3 nothing is loaded, whatever the driver names.
      {"tlmflow.dll", Dword, 5, false, 1, false, nullptr, "4:05000000"},
      {"", None, 0, false, 0, false, nullptr, ""},
      {"other.dll", None, 0, false, 0, false, nullptr, ""},
      // A refused write leaves the choice uncached; the library still loads.
      {"tlmflow.dll", None, 0, true, 1, true, "libtlmflow.so", ""},
  };
  int n = 0;
  for (Case const& c : cases) {
    std::string const name = "Workflow " + std::to_string(++n);
    SCOPED_TRACE(name);
    WorkflowPrinter printer(tlm::platform::Utf8ToUtf16(name), tlm::platform::Utf8ToUtf16(c.file));
    DWORD value = c.value;
    char16_t text[] = u"1";
    if (c.stored == Dword) {
      ASSERT_EQ(SetPrinterDataW(printer.Admin(), const_cast<LPWSTR>(u"XWorkflowDLL"), REG_DWORD,
                                reinterpret_cast<LPBYTE>(&value), 4), 0u);
    }
    if (c.stored == Text) {
      ASSERT_EQ(SetPrinterDataW(printer.Admin(), const_cast<LPWSTR>(u"XWorkflowDLL"), REG_SZ,
                                reinterpret_cast<LPBYTE>(text), sizeof text), 0u);
    }
    HANDLE const handle = c.asUser ? printer.User() : printer.Admin();
    {
      WorkflowObject workflow;
      EXPECT_EQ(workflow.LoadWorkflow(handle), c.loads);
      EXPECT_EQ(workflow.IsWorkflowOpen(), c.loads);
      EXPECT_EQ(workflow.GetLibrary() != nullptr, c.loads);
      if (c.mapped) {
      EXPECT_TRUE(Mapped(c.mapped));
    }
      EXPECT_FALSE(Mapped("libtlmwfwuKq.so"));
      EXPECT_FALSE(Mapped("libtlmwfuvKq.so"));
      if (c.loads) {
      EXPECT_EQ(workflow.GetWorkFlowType(), 1);
    }
    }
    EXPECT_FALSE(Mapped("libtlmflow.so")) << "unmapped once the last holder released it";
    EXPECT_EQ(StoredChoice(name), c.after);
    if (c.stored != Dword) {
      EXPECT_EQ(DetermineWorkflowDllType(handle), c.choice);
    }
    if (c.asUser) {
      EXPECT_EQ(StoredChoice(name), "") << "chosen again, still not cached";
    }
  }
}

TEST_F(WorkflowBindingTest, LoadWorkflowTwiceLoadsOnce) {
  WorkflowPrinter printer(u"Twice", u"tlmflow.dll");
  WorkflowObject workflow;
  ASSERT_TRUE(workflow.LoadWorkflow(printer.Admin()));
  WorkflowBase* const object = workflow.GetWorkflowPtr();
  HMODULE const library = workflow.GetLibrary();
  // Loading the workflow stores the choice; a second load that bound anew would find it and
  // make a new object.
  EXPECT_TRUE(workflow.LoadWorkflow(printer.Admin()));
  EXPECT_EQ(workflow.GetWorkflowPtr(), object);
  EXPECT_EQ(workflow.GetLibrary(), library);
  workflow.UnloadWorkflow();
  EXPECT_FALSE(Mapped("libtlmflow.so"));
  EXPECT_THROW(workflow.GetWorkFlowType(), ExceptionWorkflowObjectNotInitialized);
}

// The printer has no text library of its own: binding the workflow must leave the thread with
// the maker's English texts, whatever it held before, for the features the workflow builds.
TEST_F(WorkflowBindingTest, APrinterWithoutItsOwnTextLibraryLeavesTheThreadWithTheMakersTexts) {
  WorkflowPrinter printer(u"Texts", u"tlmflow.dll");
  struct Case {
    char const* name;
    bool boundBefore;
  } const cases[] = {{"thread bound to English before", true}, {"thread unbound before", false}};
  for (Case const& c : cases) {
    std::u16string text;
    bool instance = false;
    std::thread([&] {
      if (c.boundBefore) TextResourceLoader::InitializeEnglishFromCurrentModulePath();
      WorkflowObject workflow;
      if (!workflow.LoadWorkflow(printer.Admin())) return;
      instance = TextResourceLoader::GetInstance() != nullptr;
      CXString const loaded = TextResourceLoader::LoadStringW(35003);
      text.assign(static_cast<LPCWSTR>(loaded), loaded.GetLength());
    }).join();
    EXPECT_TRUE(instance) << c.name;
    EXPECT_EQ(text, u"Printer Driver") << c.name;
  }
}

TEST_F(WorkflowBindingTest, NestedLocksReleaseTheModelOnceWhenTheOuterLockEnds) {
  WorkflowPrinter printer(u"Locks", u"tlmflow.dll");
  WorkflowObjectWithReusableDataModel wrapper;
  {
    WorkflowObjectWithReusableDataModelLock outer(wrapper);
    ASSERT_TRUE(wrapper.LoadWorkflow(printer.Admin()));
    EXPECT_EQ(wrapper.GetWorkflowPtr()->GetDevmodeReader(), static_cast<DataSourceProvider*>(&wrapper));
    {
      WorkflowObjectWithReusableDataModelLock inner(wrapper);
      EXPECT_EQ(wrapper.GetUseCount(), 2);
    }
    EXPECT_TRUE(wrapper.IsWorkflowOpen()) << "the inner lock keeps the model";
    EXPECT_TRUE(Mapped("libtlmflow.so"));
  }
  EXPECT_EQ(wrapper.GetUseCount(), 0);
  EXPECT_FALSE(wrapper.IsWorkflowOpen());
  EXPECT_FALSE(Mapped("libtlmflow.so"));

  // An owner that keeps the model between calls starts at 1: no lock releases it.
  WorkflowObjectWithReusableDataModel kept;
  kept.SetUseCount(1);
  {
    WorkflowObjectWithReusableDataModelLock lock(kept);
    ASSERT_TRUE(kept.LoadWorkflow(printer.Admin()));
  }
  EXPECT_TRUE(kept.IsWorkflowOpen());
}

// Wrappers of their own on several threads, nested locks each, over the same library: every
// wrapper's model goes once, when its outer lock ends, and the library is unmapped at the last.
TEST_F(WorkflowBindingTest, ConcurrentWrappersEachReleaseTheirModelOnce) {
  WorkflowPrinter printer(u"Concurrent", u"tlmflow.dll");
  constexpr int kThreads = 4, kRounds = 20;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      WorkflowObjectWithReusableDataModel wrapper;
      for (int round = 0; round < kRounds; ++round) {
        WorkflowObjectWithReusableDataModelLock outer(wrapper);
        if (!wrapper.LoadWorkflow(printer.Admin())) ++failures[t];
        {
          WorkflowObjectWithReusableDataModelLock inner(wrapper);
        }
        if (!wrapper.IsWorkflowOpen()) ++failures[t];
      }
      if (wrapper.IsWorkflowOpen() || wrapper.GetLibrary()) ++failures[t];
    });
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << t;
#if !defined(__SANITIZE_THREAD__)
  // Under ThreadSanitizer the loader has been seen keeping the engine mapped after every wrapper
  // gave its library back (about one run in 16, and still after one more load and release):
  // there, the wrappers' own handles above are what is checked.
  EXPECT_FALSE(Mapped("libtlmflow.so"));
#endif
}

// A library of the workflow's name on the library search path, with none in the program's own
// folder: nothing is loaded, the search path is never consulted.
TEST(WorkflowBindingChild, ASameNamedLibraryOnTheSearchPathIsNeverLoaded) {
  if (!std::getenv("TLM_WORKFLOW_SEARCH_CHILD")) GTEST_SKIP() << "runs only as the child of the test below";
  tlm::testing::TempRoot root;
  WorkflowPrinter printer(u"Search", u"tlmflow.dll");
  WorkflowObject workflow;
  EXPECT_FALSE(workflow.LoadWorkflow(printer.Admin()));
  EXPECT_THROW(workflow.GetWorkFlowType(), ExceptionWorkflowObjectNotInitialized);
  EXPECT_FALSE(Mapped("libtlmflow.so"));
}

TEST_F(WorkflowBindingTest, ASameNamedLibraryOnTheSearchPathIsNeverLoaded) {
  namespace fs = std::filesystem;
  fs::path const bin = fs::read_symlink("/proc/self/exe").parent_path();
  ASSERT_TRUE(fs::exists(bin / "libtlmflow.so")) << "the engine lies on the child's library path";
  // The child runs from a folder of its own holding the program only; the library path is this
  // program's folder, which holds the engine.
  EXPECT_EQ(tlm::testing::RunSelfAs("workflowbinding_tests", "WorkflowBindingChild.ASameNamedLibraryOnTheSearchPathIsNeverLoaded",
                                    {"TLM_WORKFLOW_SEARCH_CHILD=1"}, "tlmwfsearch"),
            0);
}

// A DEVMODE without the driver's private part, on a fresh wrapper: the printer's user default
// DEVMODE stands in for it (the answer stays false); without one the manager cannot be made.
TEST_F(WorkflowBindingTest, ADevmodeWithoutThePrivatePartGivesWayToTheUsersDefault) {
  WorkflowPrinter printer(u"Defaults", u"tlmflow.dll");
  DEVMODEW foreign{};
  foreign.dmSize = sizeof foreign;
  foreign.dmFields = DM_COPIES;
  foreign.dmCopies = 2;
  {
    WorkflowObjectWithReusableDataModel wrapper;
    ASSERT_TRUE(wrapper.LoadWorkflow(printer.Admin()));
    EXPECT_THROW(wrapper.CreateMsFeatureManagerFromDevmode(printer.Admin(), &foreign, nullptr, nullptr),
                 ExceptionWorkflowObjectCreateMsFeatureMgrFailed)
        << "the printer has no DEVMODE of its own yet";
  }
  // The user's default: the public part, a private part whose word at 8 points at the plug-in's part.
  constexpr WORD kPartOffset = 16;
  std::vector<BYTE> stored(sizeof(DEVMODEW) + kPartOffset + XDevmode::kOemDevmodeSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(stored.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(kPartOffset + XDevmode::kOemDevmodeSize);
  dm->dmFields = DM_COPIES;
  dm->dmCopies = 7;
  BYTE* extra = stored.data() + sizeof(DEVMODEW);
  extra[8] = kPartOffset;
  for (int i = 0; i < 4; ++i) {
    extra[kPartOffset + i] = static_cast<BYTE>(XDevmode::kOemDevmodeSize >> (8 * i));
    extra[kPartOffset + 4 + i] = static_cast<BYTE>(XDevmode::kSignature >> (8 * i));
  }
  PRINTER_INFO_9W info{dm};
  ASSERT_TRUE(SetPrinterW(printer.User(), 9, reinterpret_cast<LPBYTE>(&info), 0));
  WorkflowObjectWithReusableDataModel wrapper;
  ASSERT_TRUE(wrapper.LoadWorkflow(printer.Admin()));
  EXPECT_FALSE(wrapper.CreateMsFeatureManagerFromDevmode(printer.Admin(), &foreign, nullptr, nullptr));
  ASSERT_NE(wrapper.GetMsFeatureManager(), nullptr);
  DEVMODEW const* used = wrapper.GetMsFeatureManager()->GetPublicDevmode();
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->dmCopies, 7) << "the user's default, not the foreign DEVMODE";
  EXPECT_EQ(foreign.dmCopies, 2);
}

// Every stand-in answers as its callers expect until its own behaviour is built: the engine's
// operations through the loaded library, and the print features the plug-in lists.
TEST_F(WorkflowBindingTest, EveryStandInAnswersAsItsCallersExpect) {
  WorkflowPrinter printer(u"Stand-ins", u"tlmflow.dll");
  WorkflowObject workflow;
  ASSERT_TRUE(workflow.LoadWorkflow(printer.Admin()));
  WorkflowBase* const engine = workflow.GetWorkflowPtr();
  ASSERT_NE(engine, nullptr);
  DataSourceProviderWithDataSources provider;
  DEVMODEW devmode{};
  devmode.dmSize = sizeof devmode;
  LONG number = 7;
  WCHAR text[8] = u"kept";
  DWORD result = 0xABCD;
  struct Case {
    char const* call;
    std::function<long long()> answer;
    long long expected;
  } const cases[] = {
      // The engine: no page, no UI, no registry write; of a DEVMODE's items only the passcodes'
      // limits, which come from the printer's model.
      {"DocumentPropertySheets", [&] { return engine->DocumentPropertySheets(nullptr, 0); }, 1},
      {"DevicePropertySheets", [&] { return engine->DevicePropertySheets(nullptr, 0); }, 1},
      {"DoNothing", [&] { return engine->DoNothing(printer.Admin(), 1, 2); }, 0},
      {"RunSettingsUI", [&] { return engine->RunSettingsUI(printer.Admin(), &devmode, nullptr, nullptr); }, TRUE},
      {"CreateUIManager", [&] { return engine->CreateUIManager(1); }, TRUE},
      {"GetWorkFlowType", [&] { return engine->GetWorkFlowType(); }, 1},
      {"GetIntegerValueFromDevmode", [&] { return engine->GetIntegerValueFromDevmode(&devmode, 9, number); }, FALSE},
      {"  ... leaves the value", [&] { return number; }, 7},
      {"GetStringValueFromDevmode", [&] { return engine->GetStringValueFromDevmode(&devmode, 9, text, 8); }, FALSE},
      {"NotImplemented", [&] { return engine->NotImplemented(&devmode); }, E_NOTIMPL},
      {"UpdateRegistryWithDataModelData", [&] { return engine->UpdateRegistryWithDataModelData(nullptr, nullptr, nullptr); }, TRUE},
      {"UpdatePublicAndPrivateDevmode without a model",
       [&] { return engine->UpdatePublicAndPrivateDevmodeWithDataModelData(); }, FALSE},
      {"LoadCommonlyUsedFeaturesFromXmlConfigFile", [&] { return engine->LoadCommonlyUsedFeaturesFromXmlConfigFile(); }, TRUE},
      {"GetDevmodeReader of an object made with 0", [&] { return engine->GetDevmodeReader() != nullptr; }, 0},
      {"GetDataModelManager before InstantiateDatamodel", [&] { return engine->GetDataModelManager() != nullptr; }, 0},
      // A passcode's limits of a printer whose model takes no passcode: none.
      {"GetIntegerValueFromDevmode, the longest passcode",
       [&] { return engine->GetIntegerValueFromDevmode(&devmode, 3, number); }, FALSE},
      {"  ... leaves the value", [&] { return number; }, 7},
      {"GetStringValueFromDevmode, the passcode's characters",
       [&] { return engine->GetStringValueFromDevmode(&devmode, 4, text, 8); }, FALSE},
      // The print features: without a data model no accounting system and no passcode job, so
      // every job is accepted without a dialog, even where nobody could answer one.
      {"accounting DoJobStartCheck",
       [&] { return provider.GetJobAccountingFeature()->DoJobStartCheck(printer.Admin(), nullptr, &devmode, false); }, 1},
      {"secure print DoJobStartCheck",
       [&] { return provider.GetSecurePrintFeature()->DoJobStartCheck(nullptr, &devmode, CXString(), CXString()); }, 1},
      {"finishing DoJobStartCheck", [&] { return provider.GetFinishingFeature()->DoJobStartCheck(nullptr, &devmode); }, 1},
      {"watermark DoJobStartCheck", [&] { return provider.GetWatermarkFeature()->DoJobStartCheck(nullptr, &devmode); }, 1},
      {"user preference DoJobStartCheck",
       [&] { return provider.CreateUserPreferenceFeature(5001)->DoJobStartCheck(nullptr, &devmode); }, 1},
      // Device capabilities: any index but the forms records leaves the base driver's answer.
      {"device capabilities DC_PAPERS",
       [&] {
         MSDeviceCapabilities* capabilities = provider.GetDeviceCapabilities();
         capabilities->PrepareForPrinter(printer.Admin(), nullptr, false, false, 0, 1, nullptr, false);
         return capabilities->GetDeviceCapability(DC_PAPERS, nullptr, result);
       },
       0},
      {"  ... leaves the result", [&] { return result; }, 0xABCD},
  };
  for (auto const& c : cases) EXPECT_EQ(c.answer(), c.expected) << c.call;
  EXPECT_EQ(std::u16string(text), u"kept");
}

}  // namespace

// Tests of DriverLoadedContext: the kind of process from the print-execution data the spooler
// reports and from the executable's name (before Windows 7), as tables run in child processes of
// this program, and the queries on each kind.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DriverLoadedContext.h"
#include "RunSelfAs.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/spooler.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; *text; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// The kind and the answers of every query, as one line: "SPOOLER 010100" (application or
// splwow64, spooler, isolation host, filter pipeline, spooler or pipeline, splwow64, unknown).
std::string Describe(DriverLoadedContext const& context) {
  std::string flags;
  for (bool b : {context.IsApplicationOrSplWow64Context(), context.IsSpoolerContext(),
                 context.IsPrintIsolationHostContext(), context.IsFilterPipelineExeContext(),
                 context.IsSpoolerOrFilterPipelineExeContext(), context.IsSplWow64(), context.IsUnknownContext()})
    flags.push_back(b ? '1' : '0');
  return Narrow(DriverLoadedContext::GetContextNameForDebugSpew()) + " " + flags;
}

TEST(DriverLoadedContext, ThisTestProgramIsAnApplication) {
  tlm::testing::TempRoot root;
  DriverLoadedContext context;
  EXPECT_EQ(Describe(context), "APPLICATION 1000000");
  EXPECT_EQ(context.GetProcessIdOfCallingApplication(), 0u);
  EXPECT_EQ(context.GetDriverLoadedContextByReverseEngineering(), DriverLoadedContext::ContextApplication);
}

// Run under another executable name by the test below; prints its description and answers
// through the exit status whether it matched the expected one.
TEST(DriverLoadedContextChild, Describe) {
  const char* expected = std::getenv("TLM_EXPECT_DESCRIPTION");
  if (!expected) GTEST_SKIP() << "runs only as the child of KindFromTheExecutableName";
  EXPECT_EQ(Describe(DriverLoadedContext()), expected);
}

using tlm::testing::RunSelfAs;

// Run by the test below: reports the context given in the environment, as the printing system
// does at the start of its processes, and checks the description and the client's process id.
TEST(DriverLoadedContextChild, Reported) {
  const char* reported = std::getenv("TLM_REPORTED_CONTEXT");
  if (!reported) GTEST_SKIP() << "runs only as the child of KindFromThePrintExecutionData";
  tlm::platform::SetPrintExecutionContext(static_cast<PRINT_EXECUTION_CONTEXT>(std::atoi(reported)), 4242);
  DriverLoadedContext context;
  EXPECT_EQ(Describe(context), std::getenv("TLM_EXPECT_DESCRIPTION"));
  EXPECT_EQ(context.GetProcessIdOfCallingApplication(), static_cast<DWORD>(std::atoi(std::getenv("TLM_EXPECT_PID"))));
}

TEST(DriverLoadedContext, KindFromThePrintExecutionData) {
  tlm::testing::TempRoot root;
  struct Case {
    std::string executable;
    int reported;
    std::string description;
  } cases[] = {
      {"winword.exe", PRINT_EXECUTION_CONTEXT_APPLICATION, "APPLICATION 1000000"},
      {"winword.exe", PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, "SPOOLER 0100100"},
      {"winword.exe", PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST, "PRINTISOLATIONHOST_AS_SPOOLER 0110100"},
      {"winword.exe", PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE, "FILTERPIPELINE 0001100"},
      {"splwow64.exe", PRINT_EXECUTION_CONTEXT_WOW64, "SPLWOW64 1000010"},
      {"spoolsv.exe", PRINT_EXECUTION_CONTEXT_WOW64, "SPLWOW64 1000010"},  // the report wins over the name
      {"winword.exe", 5, "APPLICATION 1000000"},                          // a context added later
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunSelfAs(c.executable, "DriverLoadedContextChild.Reported",
                        {"TLM_REPORTED_CONTEXT=" + std::to_string(c.reported),
                         "TLM_EXPECT_DESCRIPTION=" + c.description, "TLM_EXPECT_PID=4242"}),
              0)
        << c.executable << " " << c.reported;
  }
}

TEST(DriverLoadedContext, BeforeWindows7TheNameDecidesAndNoClientIsKnown) {
  tlm::testing::TempRoot root;
  tlm::platform::HostProfile::Set("system", "major_version", "6");
  tlm::platform::HostProfile::Set("system", "minor_version", "0");
  EXPECT_EQ(RunSelfAs("PRINTISOLATIONHOST.EXE", "DriverLoadedContextChild.Reported",
                      {"TLM_REPORTED_CONTEXT=4", "TLM_EXPECT_DESCRIPTION=PRINTISOLATIONHOST_AS_SPOOLER 0110100",
                       "TLM_EXPECT_PID=0"}),
            0);
}

TEST(DriverLoadedContext, KindFromTheExecutableName) {
  tlm::testing::TempRoot root;  // the children use it too
  // Windows Vista: the printing system reports nothing, the executable's name decides.
  tlm::platform::HostProfile::Set("system", "major_version", "6");
  tlm::platform::HostProfile::Set("system", "minor_version", "0");
  struct Case {
    std::string executable;
    std::string description;
  } cases[] = {
      {"spoolsv.exe", "SPOOLER 0100100"},
      {"SpoolSV.EXE", "SPOOLER 0100100"},
      {"PrintIsolationHost.exe", "PRINTISOLATIONHOST_AS_SPOOLER 0110100"},
      {"PRINTISOLATIONHOST.EXE", "PRINTISOLATIONHOST_AS_SPOOLER 0110100"},
      {"splwow64.exe", "SPLWOW64 1000010"},
      {"printfilterpipelinesvc.exe", "FILTERPIPELINE 0001100"},
      {"winword.exe", "APPLICATION 1000000"},
      {"spoolsv.exe.bak", "APPLICATION 1000000"},
      {"spoolsv", "APPLICATION 1000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunSelfAs(c.executable, "DriverLoadedContextChild.Describe", {"TLM_EXPECT_DESCRIPTION=" + c.description}),
              0)
        << c.executable;
  }
}

}  // namespace

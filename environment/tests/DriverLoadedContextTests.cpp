// Tests of DriverLoadedContext: the kind of process from the executable's name, as a table run
// in child processes of this program started under each name, and the queries on each kind.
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

TEST(DriverLoadedContext, KindFromTheExecutableName) {
  tlm::testing::TempRoot root;  // the children use it too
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

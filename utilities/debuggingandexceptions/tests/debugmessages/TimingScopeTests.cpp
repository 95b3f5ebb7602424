// Tests of timing and trace scopes: the timing level follows nested scopes, the end lowers what
// the start raised, the gap and sub-level warnings, and the tracer's exit identifier.
#include <sys/ptrace.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DebugMessageManager.h"
#include "DebuggerOutput.h"
#include "ManagerTestSupport.h"
#include "RunSelfAs.h"
#include "TalmoTimingScope.h"
#include "TraceScope.h"

namespace {

using Categories = DebugMessageCategories;
using debugtest::SplitLines;

class TimingScopeTest : public debugtest::ManagerTest {
 protected:
  void SetUp() override {
    UseLog(manager_);
    config().SetPerformanceMeasurementEnabled(true);
    config().SetIndentPerfMsgsByLevel(false);
  }
  DebugMessageConfiguration& config() { return manager_.GetDebugMessageConfiguration(); }
  void Start(unsigned long tick, char16_t const* function, bool report = false) {
    manager_.NotifyTimingScopeStarted(tick, Categories(), Categories(), CXString(), CXString(u"C:\\src\\t.cpp"), 1,
                                      CXString(function), report);
  }
  void End(unsigned long start, unsigned long end, char16_t const* function) {
    manager_.NotifyTimingScopeEnded(start, end, Categories(), Categories(), CXString(), CXString(u"C:\\src\\t.cpp"), 1,
                                    CXString(function));
  }
  std::vector<std::string> Lines() {
    manager_.CloseDebugMessageOutput();
    return SplitLines(Log());
  }
  TalmoTimingWorker& Time(TalmoTimingScope& scope, char16_t const* function, bool report = true) {
    return scope.InitiateTiming(manager_, u"C:\\src\\t.cpp", 1, function, Categories(Categories::kPerf), Categories(),
                                u"", report);
  }

  DebugMessageManager manager_;
};

bool StartsWith(std::string const& text, std::string const& prefix) { return text.rfind(prefix, 0) == 0; }

TEST_F(TimingScopeTest, NestedScopesReportTheirLevels) {
  {
    TalmoTimingScope outer;
    Time(outer, u"Outer");
    EXPECT_EQ(manager_.GetTimingLevel(), 1);
    {
      TalmoTimingScope inner;
      Time(inner, u"Inner");
      EXPECT_EQ(manager_.GetTimingLevel(), 2);
    }
    EXPECT_EQ(manager_.GetTimingLevel(), 1);
  }
  EXPECT_EQ(manager_.GetTimingLevel(), 0);
  std::vector<std::string> lines = Lines();
  std::vector<std::string> perf;
  for (std::string const& line : lines)
    if (StartsWith(line, "*PERF")) perf.push_back(line);
  ASSERT_EQ(perf.size(), 4u);
  EXPECT_TRUE(StartsWith(perf[0], "*PERF L0* Starting (")) << perf[0];
  EXPECT_TRUE(StartsWith(perf[1], "*PERF L1* Starting (")) << perf[1];
  EXPECT_TRUE(StartsWith(perf[2], "*PERF L1* ")) << perf[2];
  EXPECT_NE(perf[2].find(" in Inner"), std::string::npos);
  EXPECT_TRUE(StartsWith(perf[3], "*PERF L0* ")) << perf[3];
  EXPECT_NE(perf[3].find(" in Outer"), std::string::npos);
}

TEST_F(TimingScopeTest, TheEndLowersTheLevelEvenWhenMeasurementIsOff) {
  config().SetPerformanceMeasurementEnabled(false);
  config().SetPerfGapSinceLastOperationWithoutWarning(0);
  for (int i = 0; i < 3; ++i) {
    TalmoTimingScope scope;
    Time(scope, u"Quiet", false);
    EXPECT_EQ(manager_.GetTimingLevel(), 1);
  }
  EXPECT_EQ(manager_.GetTimingLevel(), 0);
  {
    // Measurement switched off while a scope is open: its end still lowers the level.
    config().SetPerformanceMeasurementEnabled(true);
    TalmoTimingScope scope;
    Time(scope, u"Switched", false);
    config().SetPerformanceMeasurementEnabled(false);
  }
  EXPECT_EQ(manager_.GetTimingLevel(), 0);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(TimingScopeTest, ASecondInitiateStartsBeforeTheFirstEnds) {
  {
    TalmoTimingScope scope;
    Time(scope, u"First");
    Time(scope, u"Second");
    EXPECT_EQ(manager_.GetTimingLevel(), 1);
    EXPECT_TRUE(scope.IsTimingInitiated());
  }
  EXPECT_EQ(manager_.GetTimingLevel(), 0);
  std::vector<std::string> perf;
  for (std::string const& line : Lines())
    if (StartsWith(line, "*PERF")) perf.push_back(line);
  ASSERT_EQ(perf.size(), 4u);
  EXPECT_NE(perf[0].find("Starting") , std::string::npos);
  EXPECT_NE(perf[0].find("First"), std::string::npos);
  EXPECT_NE(perf[1].find("Starting"), std::string::npos);
  EXPECT_NE(perf[1].find("Second"), std::string::npos);
  EXPECT_NE(perf[2].find(" in First"), std::string::npos);
  EXPECT_NE(perf[3].find(" in Second"), std::string::npos);
}

TEST_F(TimingScopeTest, AGapAboveTheThresholdIsReportedOnce) {
  config().SetPerfGapSinceLastOperationWithoutWarning(50);
  config().SetLastOperationTimeAndAccountedForTime(1000, 0, 0);
  Start(1030, u"A");      // 30 ms: no warning, not asked to be shown
  End(1030, 1030, u"A");  // 0 ms, shown by default
  Start(1110, u"B");      // 80 ms after the last end: warned, and shown without being asked
  Start(1200, u"C");      // no end since: no second warning
  std::vector<std::string> lines = Lines();
  std::string const warning =
      "**** There are 80ms of unmeasured time between the end of the last snapshot (1030ms) and the start of this "
      "snapshot (1110ms). This is larger than the threshhold, 50ms. There's significant unaccounted for time here.";
  std::vector<std::string> const expected = {
      "*PERF L0*               ~0ms (30ms since last) (session 1030ms, 1.030s) in A", "", "", "", warning, "",
      "*PERF L0* Starting (80ms since last snapshot) B"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(manager_.GetTimingLevel(), 2);
}

TEST_F(TimingScopeTest, WithoutAThresholdTheStartLineStillShowsTheGap) {
  config().SetPerfGapSinceLastOperationWithoutWarning(0);
  End(100, 300, u"Prior");
  Start(450, u"Next", true);
  std::vector<std::string> const expected = {
      "*PERF L0*   200ms (0.200sec) (100ms since last) (session 300ms, 0.300s) in Prior",
      "*PERF L0* Starting (150ms since last snapshot) Next"};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(TimingScopeTest, TimeInnerScopesDoNotCoverIsReportedBeforeTheOuterLine) {
  config().SetPerfGapSinceLastOperationWithoutWarning(0);
  config().SetPerfUnaccountedForTimeInSubLevelWithoutWarning(200);
  Start(1000, u"Outer");
  Start(1100, u"Inner");
  End(1100, 1150, u"Inner");
  Start(1200, u"Inner");
  End(1200, 1250, u"Inner");
  End(1000, 1500, u"Outer");
  std::string const warning =
      "**** There are 400ms of unmeasured time as measured by scopes embedded within this one, 100ms, and total time "
      "spent in this scope, 500ms. This is larger than the threshhold, 200ms. There's significant unaccounted for "
      "time here.";
  std::vector<std::string> const expected = {
      "*PERF L1*    50ms (0.050sec) (1100ms since last) (session 1150ms, 1.150s) in Inner",
      "*PERF L1*    50ms (0.050sec) (50ms since last) (session 1250ms, 1.250s) in Inner",
      "", "", "", warning, "",
      "*PERF L0*   500ms (0.500sec) (250ms since last) (session 1500ms, 1.500s) in Outer"};
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(config().GetNumberOfPerformanceLevels(), 1u);
  EXPECT_EQ(manager_.GetTimingLevel(), 0);
}

TEST_F(TimingScopeTest, AZeroDurationHiddenStillRecordsItsEnd) {
  config().SetShowPerformanceDurationsOfZero(false);
  config().SetPerfGapSinceLastOperationWithoutWarning(50);
  config().SetLastOperationTimeAndAccountedForTime(4980, 0, 0);
  Start(5000, u"Z");
  End(5000, 5000, u"Z");
  Start(5040, u"Next");  // 60 ms after 4980 but 40 after the hidden end: no warning
  EXPECT_TRUE(Lines().empty());
}

TEST_F(TimingScopeTest, ScopesOfOtherThreadsLeaveTheLevelAlone) {
  std::thread other([this] {
    TalmoTimingScope scope;
    Time(scope, u"Away");
    EXPECT_EQ(manager_.GetTimingLevel(), 0);
  });
  other.join();
  EXPECT_EQ(manager_.GetTimingLevel(), 0);
  for (std::string const& line : Lines()) EXPECT_TRUE(StartsWith(line, "[2nd Thrd] *PERF L0* ")) << line;
}

// The exit status of the traced child when the system refuses to let it be traced.
constexpr int kCannotBeTraced = 77;

// Run by the next test in a child whose parent traces it, as a debugger would.
TEST_F(TimingScopeTest, UnderADebuggerChild) {
  if (!std::getenv("TLM_TIMING_TRACED")) GTEST_SKIP() << "runs only as a child of NoWarningUnderADebugger";
  if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) std::_Exit(kCannotBeTraced);
  ASSERT_TRUE(DebuggerOutput::IsDebuggerAttached());
  config().SetPerfGapSinceLastOperationWithoutWarning(50);
  config().SetPerfUnaccountedForTimeInSubLevelWithoutWarning(200);
  config().SetLastOperationTimeAndAccountedForTime(1000, 0, 0);
  Start(1110, u"Outer");  // a gap of 110 ms: no warning, so no start line either
  Start(1200, u"Inner");
  End(1200, 1250, u"Inner");
  End(1110, 1700, u"Outer");  // 540 ms its inner scope does not cover: no warning
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[0], "*PERF L1*    50ms ")) << lines[0];
  EXPECT_TRUE(StartsWith(lines[1], "*PERF L0*   590ms ")) << lines[1];
}

TEST_F(TimingScopeTest, NoWarningUnderADebugger) {
  std::string sanitizer = "ASAN_OPTIONS=";
  if (char const* options = std::getenv("ASAN_OPTIONS")) sanitizer += std::string(options) + ":";
  sanitizer += "detect_leaks=0";  // the leak checker cannot run in a traced process
  int status = tlm::testing::RunSelfAs("traced", "TimingScopeTest.UnderADebuggerChild",
                                       {"TLM_TIMING_TRACED=1", sanitizer});
  if (status == kCannotBeTraced) GTEST_SKIP() << "this system does not let a process be traced";
  EXPECT_EQ(status, 0);
}

TEST(TraceScope, KeepsTheExitIdentifierOfTheLatestTracer) {
  TraceScope scope;
  scope.SetExitIdentifier(3);  // no tracer yet: nothing happens
  Tracer& first = scope.InitiateTracing(u"C:\\src\\t.cpp", 1, u"F", Categories(), Categories(), u"m", false);
  EXPECT_FALSE(first.IsExitIdentifierSet());
  Tracer& second = scope.InitiateTracing(u"C:\\src\\t.cpp", 2, u"G", Categories(), Categories(), u"n", true);
  scope.SetExitIdentifier(42);
  EXPECT_TRUE(second.IsExitIdentifierSet());
  EXPECT_EQ(std::u16string(second.GetExitIdentifierText()), u"(42)");
  EXPECT_EQ(std::u16string(second.GetMessage()), u"n");
}

}  // namespace

// Tests of the debug-message manager: the filter, the counters and the parts of a line.
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "DebugMessageManager.h"
#include "ManagerTestSupport.h"

namespace {

using debugtest::ConfigKey;
using debugtest::Message;
using Categories = DebugMessageCategories;

// Masks that the tables below combine. The filter rows use kCbrs as a category that their included
// lists do not name.
constexpr std::uint64_t kErrors = Categories::kErrors;
constexpr std::uint64_t kPerf = Categories::kPerf;
constexpr std::uint64_t kTrace = Categories::kTraceMsg;
constexpr std::uint64_t kCbrs = 1ull << 55;

class DebugMessageManagerTest : public debugtest::ManagerTest {
 protected:
  // The line one message makes in a fresh manager set up by `setup`.
  std::string LineOf(std::function<void(DebugMessageManager&)> const& setup, TalmoDebugMessage const& message,
                     std::uint64_t categories = 0, bool timing = false) {
    // Removes what an earlier call logged, so that the text returned holds this message alone even
    // when a test calls LineOf several times.
    std::filesystem::remove(LogPath());
    DebugMessageManager manager;
    // The log is chosen before setup runs, so setup has the last word on the configuration, and
    // both come before the message.
    UseLog(manager);
    setup(manager);
    manager.AddMessage(timing, Categories(categories), Categories(), message);
    // The output is closed before the file is read, so the result does not depend on when the
    // manager lets go of the file.
    manager.CloseDebugMessageOutput();
    return Log();
  }
};

TEST_F(DebugMessageManagerTest, AManagerCompletesTheKeyOrlenthDebugConfig) {
  { DebugMessageManager manager; }
  HKEY key = nullptr;
  // RegOpenKeyExW opens a key but does not create one, so the manager, already destroyed here,
  // must have left the key in place.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, debugtest::kConfigKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD count = 0;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(count, 56u);
}

// Normally one allowed category is enough: perf with cbrs passes when perf is allowed. With
// allRequired the same message fails because of cbrs, yet errors with cbrs passes, as an allowed
// errors category suffices. With tracing off, a tracemsg message is refused even though perf is
// allowed too. With beepOnError, an errors message also passes where only msgbeep is allowed.
TEST_F(DebugMessageManagerTest, FilterFollowsTheAllowedCategories) {
  struct Case {
    char16_t const* included;
    bool allRequired;
    bool tracing;
    bool beepOnError;
    std::uint64_t categories;
    bool passes;
  } const cases[] = {
      {u"", false, true, false, kErrors, false},  // the default allows nothing
      {u"errors,perf", false, true, false, kErrors, true},
      {u"errors,perf", false, true, false, kPerf | kCbrs, true},
      {u"errors,perf", true, true, false, kPerf | kCbrs, false},
      {u"errors,perf", true, true, false, kErrors | kCbrs, true},
      {u"errors,perf", false, true, false, kCbrs, false},
      {u"tracemsg,perf", false, false, false, kTrace | kPerf, false},
      {u"tracemsg,perf", false, true, false, kTrace | kPerf, true},
      {u"msgbeep", false, true, true, kErrors, true},
      {u"msgbeep", false, true, false, kErrors, false},
      {u"all", true, true, false, 0, true},
  };
  // All rows share this manager, so each sets every switch; a switch left out would keep its value
  // from the row before.
  DebugMessageManager manager;
  DebugMessageConfiguration& c = manager.GetDebugMessageConfiguration();
  ConfigKey key;
  for (Case const& k : cases) {
    key.SetString(u"IncludedMsgCategories", k.included);
    // The reload comes before the setters because it reads settings from the key and could replace
    // what they set.
    c.GetLatestConfigurationInformation();
    c.SetAllCategoriesRequired(k.allRequired);
    c.SetTracingEnabled(k.tracing);
    c.SetBeepOnError(k.beepOnError);
    // Any recognisable mask will do: the check after the call shows that the filter leaves its
    // second argument unchanged.
    Categories second(0x55);
    EXPECT_EQ(manager.AllowsMessageWithTheseCategories(Categories(k.categories), second), k.passes)
        << debugtest::Narrow(k.included) << " " << k.categories;
    EXPECT_EQ(second.GetMask(), 0x55u);
  }
}

TEST_F(DebugMessageManagerTest, CountersChangeOnlyOnTheMainThreadAndStayAtOrAboveZero) {
  DebugMessageManager manager;
  EXPECT_TRUE(manager.IsInitialized());
  // Each counter is already 0, and lowering it must not take it below that.
  manager.DecrementIndentLevel();
  manager.DecrementTimingLevel();
  manager.DecrementDisableCount();
  EXPECT_EQ(manager.GetIndentLevel(), 0);
  EXPECT_EQ(manager.GetTimingLevel(), 0);
  EXPECT_TRUE(manager.IsEnabled());

  // This also tests the lower limit: had the disable count dropped to -1 above, one increment
  // would bring it to 0 and the manager would still be enabled.
  manager.IncrementDisableCount();
  EXPECT_FALSE(manager.IsEnabled());
  std::thread other([&manager] {
    // From another thread these calls do nothing. Otherwise this decrement would enable the
    // manager again and the two levels would become 1.
    manager.DecrementDisableCount();
    manager.IncrementTimingLevel();
    manager.IncrementIndentLevel();
  });
  other.join();
  EXPECT_FALSE(manager.IsEnabled());
  EXPECT_EQ(manager.GetTimingLevel(), 0);
  EXPECT_EQ(manager.GetIndentLevel(), 0);
  manager.DecrementDisableCount();
  EXPECT_TRUE(manager.IsEnabled());
}

TEST_F(DebugMessageManagerTest, SwitchesOfTheConfiguration) {
  DebugMessageManager manager;
  DebugMessageConfiguration& c = manager.GetDebugMessageConfiguration();
  EXPECT_FALSE(manager.IsPerformanceMeasurementEnabledByConfiguration());
  // Performance is measured when either switch is on: this one for XMsg messages, or the separate
  // one set further down. Messages in general stay disabled in both cases.
  c.SetXMsgMessagesEnabled(true);
  EXPECT_FALSE(manager.AreMessagesEnabledByConfiguration());
  EXPECT_TRUE(manager.AreXMsgMessagesEnabledByConfiguration());
  EXPECT_TRUE(manager.IsPerformanceMeasurementEnabledByConfiguration());
  c.SetXMsgMessagesEnabled(false);
  c.SetPerformanceMeasurementEnabled(true);
  EXPECT_FALSE(manager.AreXMsgMessagesEnabledByConfiguration());
  EXPECT_TRUE(manager.IsPerformanceMeasurementEnabledByConfiguration());
}

TEST_F(DebugMessageManagerTest, LinesShowThePartsTheConfigurationAsksFor) {
  using Setup = std::function<void(DebugMessageManager&)>;
  // The return type must be spelled out. Without it the lambda would return a copy, and the
  // setters would change that copy instead of the manager's configuration.
  auto config = [](DebugMessageManager& m) -> DebugMessageConfiguration& { return m.GetDebugMessageConfiguration(); };
  Setup sourcePlace = [&](DebugMessageManager& m) {
    config(m).SetShowFileName(true);
    config(m).SetShowMethod(true);
    config(m).SetShowLineNumber(true);
  };
  // The default minimum widths right-align the names: 19 blanks and "a.cpp" make 24, 36 blanks and
  // "Open" make 40. The "()" comes on top of the method's width. The line number that follows
  // takes five characters: ".   7" for 7 and five blanks for 0.
  std::string const place = std::string(19, ' ') + "a.cpp " + std::string(36, ' ') + "Open()";
  struct Case {
    char const* what;
    Setup setup;
    TalmoDebugMessage message;
    std::uint64_t categories;
    std::string line;
  } const cases[] = {
      {"bare text", [](DebugMessageManager&) {}, Message(u"hello"), 0, "hello\r\n"},
      {"file, method, line", sourcePlace, Message(u"hello"), 0, place + ".   7> hello\r\n"},
      {"line 0", sourcePlace, Message(u"hello", 0), 0, place + "     > hello\r\n"},
      {"line only", [&](DebugMessageManager& m) { config(m).SetShowLineNumber(true); }, Message(u"x", 12345), 0,
       "12345> x\r\n"},
      {"file part of a POSIX path",
       [&](DebugMessageManager& m) {
         config(m).SetShowFileName(true);
         // With a minimum of 1 the five characters of "b.cpp" get no padding, so the line shows
         // plainly that the folders were removed.
         config(m).SetMinFilenameWidth(1);
       },
       TalmoDebugMessage(CXString(u"x"), CXString(u"/work/src/b.cpp"), 3, CXString(u"F")), 0, "b.cpp> x\r\n"},
      {"narrow file part",
       [&](DebugMessageManager& m) {
         config(m).SetShowFileName(true);
         config(m).SetMinFilenameWidth(3);
         // The maximum cuts "a.cpp" to its first three characters, and a minimum of 3 then adds no
         // blanks.
         config(m).SetMaxFilenameWidth(3);
       },
       Message(u"x"), 0, "a.c> x\r\n"},
      {"error highlight",
       [&](DebugMessageManager& m) {
         config(m).SetHighLightErrors(true);
         config(m).SetShowFileName(true);
         // Width 8 gives three blanks and "a.cpp". The text below the highlight starts after 10
         // blanks, 8 for the name and 2 for "> ", and so lines up with the word above it.
         config(m).SetMinFilenameWidth(8);
       },
       Message(u"boom"), kErrors, "   a.cpp> *ERROR*\r\n\r\n" + std::string(10, ' ') + "boom\r\n\r\n"},
      {"no highlight without errors", [&](DebugMessageManager& m) { config(m).SetHighLightErrors(true); },
       Message(u"calm"), kPerf, "calm\r\n"},
      {"categories", [&](DebugMessageManager& m) { config(m).SetShowCategories(true); }, Message(u"hello"),
       kErrors | kPerf, "[ errors perf ] hello\r\n"},
      {"indent level",
       [](DebugMessageManager& m) {
         // Each indent level adds four blanks, so two levels put eight before the text.
         m.IncrementIndentLevel();
         m.IncrementIndentLevel();
       },
       Message(u"deep"), 0, "        deep\r\n"},
  };
  // Each row runs in a manager of its own. Rows such as "calm" expect no file name, so they also
  // show that switches set for earlier rows do not carry over.
  for (Case const& c : cases) EXPECT_EQ(LineOf(c.setup, c.message, c.categories), c.line) << c.what;
}

// Timing lines use the timing level, three blanks each, so level 2 gives six. With the switch off
// they get none, not even for the indent level of 1. Ordinary lines ignore the timing level and
// show only the four blanks of that indent level.
TEST_F(DebugMessageManagerTest, TimingLinesIndentByTimingLevel) {
  auto levels = [](bool indent) {
    return [indent](DebugMessageManager& m) {
      m.IncrementTimingLevel();
      m.IncrementTimingLevel();
      m.IncrementIndentLevel();
      m.GetDebugMessageConfiguration().SetIndentPerfMsgsByLevel(indent);
    };
  };
  EXPECT_EQ(LineOf(levels(true), Message(u"t"), 0, true), "      t\r\n");
  EXPECT_EQ(LineOf(levels(false), Message(u"t"), 0, true), "t\r\n");
  EXPECT_EQ(LineOf(levels(false), Message(u"t"), 0, false), "    t\r\n");
}

TEST_F(DebugMessageManagerTest, LinesOfOtherThreadsAreMarkedAndNotIndented) {
  DebugMessageManager manager;
  UseLog(manager);
  // On the main thread this level would put four blanks before the text; the line from the other
  // thread must carry the mark instead.
  manager.IncrementIndentLevel();
  std::thread other([&manager] { manager.AddMessage(false, Categories(), Categories(), Message(u"away")); });
  other.join();
  manager.CloseDebugMessageOutput();
  EXPECT_EQ(Log(), "[2nd Thrd] away\r\n");
}

// These parts change from run to run, so patterns check only their form. regex_match must cover
// the whole line, which means an additional part or a missing line end fails too.
TEST_F(DebugMessageManagerTest, ProcessDateAndTimeParts) {
  using Setup = std::function<void(DebugMessageManager&)>;
  auto config = [](DebugMessageManager& m) -> DebugMessageConfiguration& { return m.GetDebugMessageConfiguration(); };
  struct Case {
    char const* pattern;
    Setup setup;
  } const cases[] = {
      {R"(^[0-9a-f]{4,}:[0-9a-f]{4,} x\r\n$)", [&](DebugMessageManager& m) { config(m).SetShowProcessId(true); }},
      {R"(^\([ -~]{8}\) x\r\n$)", [&](DebugMessageManager& m) { config(m).SetShowProcessName(true); }},
      {R"(^\d\d/\d\d/\d\d x\r\n$)", [&](DebugMessageManager& m) { config(m).SetShowDate(true); }},
      {R"(^\d\d:\d\d:\d\d x\r\n$)", [&](DebugMessageManager& m) { config(m).SetShowTime(true); }},
      {R"(^\d\d:\d\d:\d\d\.\d\d x\r\n$)",
       [&](DebugMessageManager& m) {
         config(m).SetShowTime(true);
         config(m).SetShowTimeWithHuundredthsOfSecond(true);
       }},
      {R"(^\d\d:\d\d:\d\d\.\d\d\d x\r\n$)",
       [&](DebugMessageManager& m) {
         config(m).SetShowTime(true);
         config(m).SetShowTimeWithHuundredthsOfSecond(true);
         // Measuring performance adds a third digit to the fraction, so a time ending in .78 would
         // end in .789, for instance.
         config(m).SetPerformanceMeasurementEnabled(true);
       }},
  };
  for (Case const& c : cases) {
    std::string line = LineOf(c.setup, Message(u"x"));
    EXPECT_TRUE(std::regex_match(line, std::regex(c.pattern))) << c.pattern << " vs " << line;
  }
}

TEST_F(DebugMessageManagerTest, ContextAndComputerNameParts) {
  ConfigKey key;
  // This switch goes through the key and not through a setter, so it must be stored before LineOf
  // builds the manager that reads it.
  key.SetBool(u"ShowContext", true);
  std::string line = LineOf([](DebugMessageManager&) {}, Message(u"x"));
  EXPECT_EQ(line, "APPLICATION x\r\n");
  // Must be switched off again, as the key outlives the first manager and its part would otherwise
  // appear in the second line as well.
  key.SetBool(u"ShowContext", false);
  key.SetBool(u"ShowComputerName", true);
  line = LineOf([](DebugMessageManager&) {}, Message(u"x"));
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(^\S{1,16} x\r\n$)"))) << line;
}

TEST_F(DebugMessageManagerTest, LongLinesAreCutToTheLineCapacity) {
  // Longer than a line can hold, so the last 3617 characters are lost.
  std::u16string text(20000, u'y');
  std::string line = LineOf([](DebugMessageManager&) {}, Message(text.c_str()));
  // 16383 characters and the terminator: the text is cut, its line end with it.
  EXPECT_EQ(line, std::string(16383, 'y'));
}

}  // namespace

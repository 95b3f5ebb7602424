// Tests of the debug log file: created 0640, appended to and never truncated, lines of two
// processes or two writers that never interleave, links and other non-files refused.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DebugMessageManager.h"
#include "ManagerTestSupport.h"
#include "RunSelfAs.h"
#include "tlmwin/ui.h"

namespace {

namespace fs = std::filesystem;
using debugtest::Message;
using Categories = DebugMessageCategories;

constexpr int kLinesPerWriter = 300;
constexpr std::size_t kLineLength = 3000;

std::u16string WriterLine(char tag) { return std::u16string(kLineLength, static_cast<char16_t>(tag)); }

// Every line of the file is one writer's whole line (after `prefix`), as many as each wrote.
void ExpectWholeLines(std::string const& content, std::vector<char> const& tags, std::string const& prefix = "") {
  std::vector<std::string> lines = debugtest::SplitLines(content);
  EXPECT_EQ(content.size(), lines.size() * (prefix.size() + kLineLength + 2));
  for (char tag : tags) {
    std::size_t whole = 0;
    for (std::string const& line : lines)
      if (line == prefix + std::string(kLineLength, tag)) ++whole;
    EXPECT_EQ(whole, static_cast<std::size_t>(kLinesPerWriter)) << tag;
  }
  EXPECT_EQ(lines.size(), tags.size() * kLinesPerWriter);
}

class DebugLogFileTest : public debugtest::ManagerTest {};

TEST_F(DebugLogFileTest, ANewLogIsMadeWithMode0640WhateverTheUmask) {
  mode_t previous = ::umask(077);
  {
    DebugMessageManager manager;
    UseLog(manager);
    manager.AddMessage(false, Categories(), Categories(), Message(u"one"));
  }
  ::umask(previous);
  struct stat info {};
  ASSERT_EQ(::stat(LogPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Log(), "one\r\n");
}

TEST_F(DebugLogFileTest, AnExistingLogIsAppendedToByEveryManager) {
  { std::ofstream(LogPath(), std::ios::binary) << "before\r\n"; }
  for (char16_t const* text : {u"first", u"second"}) {
    DebugMessageManager manager;
    UseLog(manager);
    manager.AddMessage(false, Categories(), Categories(), Message(text));
  }
  EXPECT_EQ(Log(), "before\r\nfirst\r\nsecond\r\n");
}

TEST_F(DebugLogFileTest, TwoWritersInOneProcessNeverInterleave) {
  // Two managers hold two descriptors of the file, as two processes would.
  DebugMessageManager a, b;
  UseLog(a);
  UseLog(b);
  auto write = [](DebugMessageManager& manager, char tag) {
    std::u16string text = WriterLine(tag);
    for (int i = 0; i < kLinesPerWriter; ++i)
      manager.AddMessage(false, Categories(), Categories(), Message(text.c_str()));
  };
  std::thread first(write, std::ref(a), 'a');
  std::thread second(write, std::ref(b), 'b');
  first.join();
  second.join();
  a.CloseDebugMessageOutput();
  b.CloseDebugMessageOutput();
  ExpectWholeLines(Log(), {'a', 'b'}, "[2nd Thrd] ");
}

// Run by the next test in two child processes at once.
TEST(DebugLogFileChild, Writer) {
  char const* tag = std::getenv("TLM_DEBUG_LOG_WRITER");
  if (!tag) GTEST_SKIP() << "runs only as a child of TwoProcessesNeverInterleave";
  DebugMessageManager manager;
  manager.GetDebugMessageConfiguration().SetUseLogFile(true);
  manager.GetDebugMessageConfiguration().SetLogFileName(CXString(u"C:\\debug.log"));
  std::u16string text = WriterLine(tag[0]);
  for (int i = 0; i < kLinesPerWriter; ++i) manager.AddMessage(false, Categories(), Categories(), Message(text.c_str()));
}

TEST_F(DebugLogFileTest, TwoProcessesNeverInterleave) {
  std::vector<int> results(2, -1);
  std::thread first([&] { results[0] = tlm::testing::RunSelfAs("logwriter", "DebugLogFileChild.Writer", {"TLM_DEBUG_LOG_WRITER=p"}); });
  std::thread second([&] { results[1] = tlm::testing::RunSelfAs("logwriter", "DebugLogFileChild.Writer", {"TLM_DEBUG_LOG_WRITER=q"}); });
  first.join();
  second.join();
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  ExpectWholeLines(Log(), {'p', 'q'});
}

TEST_F(DebugLogFileTest, LinksAndNonFilesAreRefusedAndReportedForEachLine) {
  fs::path target = Root() / "elsewhere.txt";
  struct Case {
    char const* what;
    std::function<void(fs::path const&)> make;
  } const cases[] = {
      {"symbolic link", [&](fs::path const& log) { fs::create_symlink(target, log); }},
      {"hard link", [&](fs::path const& log) { fs::create_hard_link(target, log); }},
      {"folder", [](fs::path const& log) { fs::create_directory(log); }},
      {"pipe", [](fs::path const& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(target, std::ios::binary) << "precious"; }
    fs::remove_all(LogPath());
    c.make(LogPath());
    tlm::platform::ScopedRecordingMessageBoxHost boxes;
    {
      DebugMessageManager manager;
      UseLog(manager);
      manager.AddMessage(false, Categories(), Categories(), Message(u"one"));
      manager.AddMessage(false, Categories(), Categories(), Message(u"two"));
    }
    EXPECT_EQ(debugtest::ReadFile(target), "precious");
    auto calls = boxes->Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (auto const& call : calls) {
      EXPECT_EQ(call.text.rfind(u"CreateFile(C:\\debug.log) failed in DebugMessageManager::OutputDebugMessageString(). ", 0), 0u);
      EXPECT_EQ(call.caption.rfind(u"Debug Message Manager Error", 0), 0u);
      EXPECT_NE(call.type & MB_ICONERROR, 0u);
    }
    fs::remove_all(LogPath());
  }
}

TEST_F(DebugLogFileTest, AMissingFolderIsReportedAndTheOtherOutputsStillGetTheLine) {
  tlm::platform::ScopedRecordingMessageBoxHost boxes;
  DebugMessageManager manager;
  DebugMessageConfiguration& c = manager.GetDebugMessageConfiguration();
  c.SetUseLogFile(true);
  c.SetUseMessageBox(true);
  c.SetLogFileName(CXString(u"C:\\no\\such\\folder\\debug.log"));
  manager.AddMessage(false, Categories(), Categories(), Message(u"seen"));
  auto calls = boxes->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, u"seen\r\n");
  EXPECT_EQ(calls[0].caption.rfind(u"Talmo Debug Message", 0), 0u);
  EXPECT_EQ(calls[0].type & (MB_TASKMODAL | MB_ICONERROR), MB_TASKMODAL | MB_ICONERROR);
  EXPECT_NE(calls[1].text.find(u"failed in DebugMessageManager::OutputDebugMessageString()"), std::u16string::npos);
}

}  // namespace

// Tests of the debug log file: created 0640, appended to and never truncated, lines of two
// processes or two writers that never interleave, links and other non-files refused.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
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
#include "tlmwin/SystemRoot.h"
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
    ::testing::internal::CaptureStderr();
    {
      DebugMessageManager manager;
      UseLog(manager);
      manager.AddMessage(false, Categories(), Categories(), Message(u"one"));
      manager.AddMessage(false, Categories(), Categories(), Message(u"two"));
    }
    std::string const debugger = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(debugtest::ReadFile(target), "precious");
    auto calls = boxes->Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (auto const& call : calls) {
      EXPECT_EQ(call.text.rfind(u"CreateFile(C:\\debug.log) failed in DebugMessageManager::OutputDebugMessageString(). ", 0), 0u);
      EXPECT_EQ(call.caption.rfind(u"Debug Message Manager Error", 0), 0u);
      EXPECT_NE(call.type & MB_ICONERROR, 0u);
    }
    // The same report went to the debugger once per line.
    std::string const report = "CreateFile(C:\\debug.log) failed in DebugMessageManager::OutputDebugMessageString(). ";
    std::size_t first = debugger.find(report);
    ASSERT_NE(first, std::string::npos) << debugger;
    EXPECT_NE(debugger.find(report, first + 1), std::string::npos) << debugger;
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
  ::testing::internal::CaptureStderr();
  manager.AddMessage(false, Categories(), Categories(), Message(u"seen"));
  std::string const debugger = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(debugger.rfind("CreateFile(C:\\no\\such\\folder\\debug.log) failed", 0), 0u) << debugger;
  auto calls = boxes->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, u"seen\r\n");
  EXPECT_EQ(calls[0].caption.rfind(u"Talmo Debug Message", 0), 0u);
  EXPECT_EQ(calls[0].type & (MB_TASKMODAL | MB_ICONERROR), MB_TASKMODAL | MB_ICONERROR);
  EXPECT_NE(calls[1].text.find(u"failed in DebugMessageManager::OutputDebugMessageString()"), std::u16string::npos);
}

// Holds the process's file-size limit at `bytes` for its lifetime; SIGXFSZ is ignored meanwhile so
// that a write past the limit fails with EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(FileSizeLimit const&) = delete;
  FileSizeLimit& operator=(FileSizeLimit const&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

TEST_F(DebugLogFileTest, AShortOrFailedWriteIsReportedWithTheBytesWritten) {
  tlm::platform::ScopedRecordingMessageBoxHost boxes;
  {
    DebugMessageManager manager;
    UseLog(manager);
    FileSizeLimit limit(10);
    manager.AddMessage(false, Categories(), Categories(), Message(u"0123456789abcdef"));  // 18 bytes, 10 fit
    manager.AddMessage(false, Categories(), Categories(), Message(u"more"));              // nothing fits
  }
  EXPECT_EQ(Log(), "0123456789");
  auto calls = boxes->Calls();
  ASSERT_EQ(calls.size(), 2u);
  std::u16string const head = u"WriteFile() failed in DebugMessageManager::OutputDebugMessageString(). ";
  EXPECT_EQ(calls[0].text.rfind(head + u"It returned True and wrote 10 bytes (wanted 18). ", 0), 0u)
      << debugtest::Narrow(calls[0].text);
  EXPECT_EQ(calls[1].text.rfind(head + u"It returned False and wrote 0 bytes (wanted 6). ", 0), 0u)
      << debugtest::Narrow(calls[1].text);
  for (auto const& call : calls) EXPECT_EQ(call.caption.rfind(u"Debug Message Manager Error", 0), 0u);
}

TEST_F(DebugLogFileTest, LinesAreWrittenInTheAnsiCodePageAndCutToFitItsBytes) {
  {
    DebugMessageManager manager;
    UseLog(manager);
    manager.AddMessage(false, Categories(), Categories(), Message(u"caf\u00e9 \u20ac"));
  }
  EXPECT_EQ(Log(), "caf\xe9 \x80\r\n");  // code page 1252

  std::filesystem::remove(LogPath());
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "65001");
  {
    // Two bytes a character: of a line of 16383 characters only the longest prefix whose bytes
    // fit with the terminator into 16384 is written, and no character is split.
    DebugMessageManager manager;
    UseLog(manager);
    std::u16string text(20000, u'\u00e9');
    manager.AddMessage(false, Categories(), Categories(), Message(text.c_str()));
    // A character outside the basic plane is never split from its second half.
    std::u16string pairs = std::u16string(8190, u'\u00e9') + u"a";
    for (int i = 0; i < 10; ++i) pairs += u"\U0001F600";
    manager.AddMessage(false, Categories(), Categories(), Message(pairs.c_str()));
  }
  std::string expected;
  for (int i = 0; i < 8191; ++i) expected += "\xc3\xa9";
  for (int i = 0; i < 8190; ++i) expected += "\xc3\xa9";
  expected += "a";  // 16381 bytes: a four-byte character does not fit any more
  EXPECT_EQ(Log(), expected);
}

}  // namespace

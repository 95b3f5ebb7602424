// Tests of the UI area: message boxes through the dialog host, session messages, the window
// table and the interactive-process test.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/ui.h"

extern char** environ;

namespace {

using tlm::platform::ScopedRecordingMessageBoxHost;

TEST(MessageBoxButtons, DefaultButtonOfEachSet) {
  struct Case {
    UINT type;
    int expected;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_DEFBUTTON2, IDOK},  // beyond the set: the first button
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
      {MB_YESNO | MB_DEFBUTTON4, IDYES},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
      {7, 0},
      {0xF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(tlm::platform::DefaultButtonId(c.type), c.expected) << std::hex << c.type;
}

TEST(MessageBox, GoesThroughTheHostWithItsArguments) {
  ScopedRecordingMessageBoxHost host;
  HWND owner = tlm::platform::WindowTable::Create(u"Owner");
  host->Script({IDNO});
  EXPECT_EQ(MessageBoxW(owner, u"Text", u"Caption", MB_YESNO | MB_ICONWARNING), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);  // unscripted: default

  auto calls = host->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, owner);
  EXPECT_EQ(calls[0].text, u"Text");
  EXPECT_EQ(calls[0].caption, u"Caption");
  EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONWARNING);
  EXPECT_EQ(calls[1].text, u"");
  EXPECT_EQ(calls[1].caption, u"Error");
  tlm::platform::WindowTable::Destroy(owner);
}

TEST(MessageBox, RefusesAStaleOwnerAndAnUnknownButtonSet) {
  ScopedRecordingMessageBoxHost host;
  HWND stale = tlm::platform::WindowTable::Create(u"Gone");
  tlm::platform::WindowTable::Destroy(stale);

  SetLastError(0);
  EXPECT_EQ(MessageBoxW(stale, u"t", u"c", MB_OK), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", 9), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
  EXPECT_TRUE(host->Calls().empty());
}

TEST(MessageBox, LogHostWritesOneLineAndAnswersTheDefault) {
  tlm::platform::LogMessageBoxHost host;
  testing::internal::CaptureStderr();
  int answer = host.Show(nullptr, u"First line\r\n\r\nSecond\tline", u"Printer \u00e9", MB_YESNO | MB_DEFBUTTON2);
  std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(written, "tlm: Printer \xc3\xa9: First line    Second line\n");
}

TEST(MessageBox, DefaultHostIsTheLogWhenNoneIsSet) {
  tlm::platform::SetMessageBoxHost(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"Body", u"Title", MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tlm: Title: Body\n");
}

TEST(SessionMessage, UsesByteLengthsAndTheSameHost) {
  ScopedRecordingMessageBoxHost host;
  WCHAR title[] = u"Title-ignored";
  WCHAR message[] = u"Message";
  DWORD response = 0;
  ASSERT_TRUE(WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, title, 5 * sizeof(WCHAR), message,
                              sizeof(message), MB_OKCANCEL | MB_DEFBUTTON2, 0, &response, TRUE));
  EXPECT_EQ(response, static_cast<DWORD>(IDCANCEL));
  ASSERT_TRUE(WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, 1, title, 3, message, 2, MB_OK, 0, &response, FALSE));
  EXPECT_EQ(response, static_cast<DWORD>(IDASYNC));

  auto calls = host->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].caption, u"Title");
  EXPECT_EQ(calls[0].text, u"Message");  // the terminator inside the count ends the text
  EXPECT_EQ(calls[0].owner, nullptr);
  EXPECT_EQ(calls[1].caption, u"T");  // an odd byte count is cut to whole characters
  EXPECT_EQ(calls[1].text, u"M");

  int otherServer = 0;
  EXPECT_FALSE(WTSSendMessageW(&otherServer, 1, title, 2, message, 2, MB_OK, 0, &response, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, 1, title, 2, message, 2, MB_OK, 0, nullptr, TRUE));
  EXPECT_EQ(host->Calls().size(), 2u);
}

TEST(WindowTable, TextsParentsAndAncestors) {
  using tlm::platform::WindowTable;
  HWND owner = WindowTable::Create(u"Application");
  HWND popup = WindowTable::Create(u"Print Settings", nullptr, owner);
  HWND child = WindowTable::Create(u"", popup);
  ASSERT_TRUE(owner && popup && child);

  WCHAR buffer[8];
  EXPECT_EQ(GetWindowTextW(popup, buffer, 6), 5);  // at most nMaxCount - 1 characters
  EXPECT_EQ(std::u16string(buffer), u"Print");
  EXPECT_EQ(GetWindowTextLengthW(popup), 14);
  EXPECT_EQ(GetWindowTextW(child, buffer, 8), 0);
  EXPECT_TRUE(SetWindowTextW(child, u"Tab"));
  EXPECT_EQ(GetWindowTextW(child, buffer, 8), 3);

  EXPECT_EQ(GetParent(child), popup);
  EXPECT_EQ(GetParent(popup), owner);  // a top-level window answers its owner
  EXPECT_EQ(GetParent(owner), nullptr);
  EXPECT_EQ(GetAncestor(child, GA_PARENT), popup);
  EXPECT_EQ(GetAncestor(popup, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetAncestor(child, GA_ROOT), popup);
  EXPECT_EQ(GetAncestor(child, GA_ROOTOWNER), owner);
  EXPECT_TRUE(IsWindow(GetDesktopWindow()));

  EXPECT_TRUE(WindowTable::Destroy(owner));  // takes the owned and child windows along
  for (HWND w : {owner, popup, child}) EXPECT_FALSE(IsWindow(w));
  SetLastError(0);
  EXPECT_EQ(GetWindowTextW(popup, buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(WindowTable::Destroy(GetDesktopWindow()));
  EXPECT_EQ(WindowTable::Create(u"orphan", popup), nullptr);
}

TEST(WindowTable, ActiveWindowBelongsToItsThread) {
  using tlm::platform::WindowTable;
  HWND window = WindowTable::Create(u"Main");
  WindowTable::SetForeground(window);
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(GetActiveWindow(), window);
  HWND seenByOther = reinterpret_cast<HWND>(1);
  std::thread([&] { seenByOther = GetActiveWindow(); }).join();
  EXPECT_EQ(seenByOther, nullptr);
  WindowTable::Destroy(window);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST(InteractiveProcess, OverrideAndHostProfile) {
  tlm::testing::TempRoot root;
  tlm::platform::SetInteractiveOverride(true);
  tlm::platform::HostProfile::Set("ui", "interactive", "off");
  EXPECT_TRUE(tlm::platform::IsInteractiveProcess());
  tlm::platform::SetInteractiveOverride(std::nullopt);
  EXPECT_FALSE(tlm::platform::IsInteractiveProcess());
  tlm::platform::HostProfile::Set("ui", "interactive", "On");
  EXPECT_TRUE(tlm::platform::IsInteractiveProcess());
  tlm::platform::SetInteractiveOverride(false);
  EXPECT_FALSE(tlm::platform::IsInteractiveProcess());
  tlm::platform::SetInteractiveOverride(std::nullopt);
}

// Run in a child process by the test below: answers through the exit status.
TEST(InteractiveProcessChild, Report) {
  if (!std::getenv("TLM_UI_CHILD")) GTEST_SKIP() << "runs only as the child of AutoFromDisplayAndTerminal";
  std::_Exit(tlm::platform::IsInteractiveProcess() ? 11 : 10);
}

// Runs this program as a child with the given display variables and no terminal at all.
int RunChild(const std::vector<std::string>& extraEnvironment) {
  std::vector<std::string> env{"TLM_UI_CHILD=1"};
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
    env.push_back(entry);
  }
  env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=InteractiveProcessChild.Report";
  char* argv[] = {self.data(), filter.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InteractiveProcess, AutoFromDisplayAndTerminal) {
  tlm::testing::TempRoot root;  // the child reads "interactive = auto" from this root's profile
  EXPECT_EQ(RunChild({}), 10);
  EXPECT_EQ(RunChild({"DISPLAY=:0"}), 11);
  EXPECT_EQ(RunChild({"WAYLAND_DISPLAY=wayland-0"}), 11);
  EXPECT_EQ(RunChild({"DISPLAY="}), 10);
}

}  // namespace

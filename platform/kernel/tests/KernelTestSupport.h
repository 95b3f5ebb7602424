// Shared pieces of the kernel tests: the helper program, files the helper writes, outside tools.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tlmwin/commandline.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace tlm::testing {

/// The folder of the test program, where the build also puts the helper and the test library.
inline std::filesystem::path BinFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

inline std::filesystem::path HelperPath() { return BinFolder() / "platform_kernel_helper"; }

inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Waits up to 10 s for a file the helper writes (it writes it whole and renames it into place).
inline bool WaitForFile(const std::filesystem::path& file) {
  for (int i = 0; i < 2000; ++i) {
    if (std::filesystem::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

/// The NUL-separated texts of a file.
inline std::vector<std::string> SplitNul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\0') continue;
    parts.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

/// Runs an outside tool with an argument vector and extra environment entries; answers its output.
inline std::string RunCapture(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; rc == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  if (rc == 0) waitpid(pid, &status, 0);
  return out;
}

/// The helper program started through CreateProcessW with `arguments` after its quoted name;
/// killed (if still running) and its handles closed at the end.
class HelperProcess {
 public:
  explicit HelperProcess(const std::u16string& arguments) {
    std::u16string line = u"\"" + tlm::platform::UnmapPath(HelperPath()) + u"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                              &startup, &info_);
  }
  ~HelperProcess() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 10000);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  bool Started() const { return started_; }
  HANDLE Process() const { return info_.hProcess; }
  const PROCESS_INFORMATION& Info() const { return info_; }
  /// Waits for the end and answers the exit code (STILL_ACTIVE when it did not end in 10 s).
  DWORD ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(info_.hProcess, 10000) == WAIT_OBJECT_0) GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION info_{};
  BOOL started_ = FALSE;
};

/// A Linux path as a command-line argument (quoted).
inline std::u16string Quoted(const std::filesystem::path& path) {
  return tlm::platform::QuoteCommandLineArgument(tlm::platform::Utf8ToUtf16(path.string()));
}

/// Sets TZ for the lifetime of the object.
class ScopedTz {
 public:
  explicit ScopedTz(const char* zone) {
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTz() {
    if (old_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", old_.c_str(), 1);
    tzset();
  }

 private:
  std::string old_;
};

/// Restores the current directory at the end of a test.
class ScopedCwd {
 public:
  ScopedCwd() : saved_(std::filesystem::current_path()) {}
  ~ScopedCwd() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

}  // namespace tlm::testing

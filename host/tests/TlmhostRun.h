// Test helper: runs the built tlmhost as its own process, with an argument vector and no terminal.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace tlm::testing {

/// What a tlmhost run answered.
struct TlmhostRun {
  int exitCode;
  std::string out;
  std::string err;
};

/// The job number `tlmhost job print` reports ("printed job N of ..."); empty for another text.
inline std::string PrintedJob(std::string const& printed) {
  constexpr std::string_view kPrinted = "printed job ";
  if (printed.compare(0, kPrinted.size(), kPrinted) != 0) return {};
  return printed.substr(kPrinted.size(), printed.find(' ', kPrinted.size()) - kPrinted.size());
}

/// The lines of a program's output, without their line ends.
inline std::vector<std::string> Lines(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The cells of a line of a listing, split at `separator`.
inline std::vector<std::string> Split(std::string const& text, char separator) {
  std::vector<std::string> cells;
  std::istringstream in(text);
  for (std::string cell; std::getline(in, cell, separator);) cells.push_back(cell);
  return cells;
}

inline std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The path of the built tlmhost.
inline std::string TlmhostProgram() {
  const char* bin = std::getenv("TLM_BIN_DIR");
  return std::string(bin ? bin : TLM_BINARY_DIR "/bin") + "/tlmhost";
}

/// Starts "tlmhost ARGS..." without waiting for it, with /dev/null as its input and `out` and
/// `err` (files, opened anew) as its output: the process id, or -1 when it could not start.
inline pid_t StartTlmhost(std::vector<std::string> args, const std::string& out = "/dev/null",
                          const std::string& err = "/dev/null", int stdoutFd = -1) {
  std::string program = TlmhostProgram();
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

/// Runs "tlmhost ARGS..." with /dev/null as its input; its output goes through files of `dir`,
/// or standard output to `stdoutFd` when one is given (its `out` is then empty).
/// Whether a program's error output holds a sanitizer's report, or the crash of LeakSanitizer's own
/// exit scan: the run's exit code alone (1, as for a refused command) would not tell it apart from
/// an ordinary failure, and the test run reruns a test that failed by the scan's crash alone.
inline bool HoldsSanitizerReport(const std::string& err) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                           "ERROR: ThreadSanitizer", "runtime error: ",
                           "LeakSanitizer has encountered a fatal error"})
    if (err.find(mark) != std::string::npos) return true;
  return false;
}

inline TlmhostRun RunTlmhost(const std::filesystem::path& dir, std::vector<std::string> args, int stdoutFd = -1) {
  std::string outFile = (dir / "tlmhost.out").string(), errFile = (dir / "tlmhost.err").string();
  std::string command = "tlmhost";
  for (const auto& arg : args) command += " " + arg;
  pid_t pid = StartTlmhost(std::move(args), outFile, errFile, stdoutFd);
  if (pid < 0) return {-1, "", "cannot start " + TlmhostProgram()};
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  TlmhostRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                 stdoutFd >= 0 ? std::string() : ReadWholeFile(outFile), ReadWholeFile(errFile)};
  if (HoldsSanitizerReport(run.err)) ADD_FAILURE() << command << " reported:\n" << run.err;
  return run;
}

}  // namespace tlm::testing

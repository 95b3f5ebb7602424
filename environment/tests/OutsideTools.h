// Test helpers shared by the environment test groups: the build's bin folder, whole files written
// and read, and outside tools found on PATH and run by argument vector, each run bounded in time.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tlm::testing {

/// The build's folder of programs and libraries: the one ctest names, else the build's own (a test
/// program run by hand or as one process).
inline std::filesystem::path BuildBinFolder() {
  char const* bin = std::getenv("TLM_BIN_DIR");
  return bin && *bin ? std::filesystem::path(bin) : std::filesystem::path(TLM_BINARY_DIR) / "bin";
}

/// Writes `text` as the whole of `file`, making its folder first.
inline void WriteFile(std::filesystem::path const& file, std::string const& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

/// The whole of a file; empty when it cannot be read.
inline std::string ReadFile(std::filesystem::path const& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The full path of a program on PATH; empty when it is not installed.
inline std::string FindTool(std::string const& name) {
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(path, folder, ':')) {
    std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

/// What a tool run answered: its exit code and its output and errors together.
struct ToolRun {
  int exitCode = -1;
  std::string out;
};

/// Runs a program with an argument vector in `folder`; its output goes through a file there. A
/// run that outlasts `seconds` is killed and answers exit code -1.
inline ToolRun RunTool(std::vector<std::string> args, std::filesystem::path const& folder, int seconds = 20) {
  std::filesystem::path output = folder / ".tool.out";
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ToolRun run;
  if (rc != 0) return run;
  int status = 0;
  bool exited = false;
  for (int waited = 0; waited < seconds * 100; ++waited) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      exited = true;
      break;
    }
    if (done < 0 && errno != EINTR) break;
    ::usleep(10000);
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  run.exitCode = exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(output);
  std::filesystem::remove(output);
  return run;
}

}  // namespace tlm::testing

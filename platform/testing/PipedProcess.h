// Test helper: a helper program of the build started with an argument vector, its standard output
// read line by line through a pipe; killed at the end of the test if it still runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tlm::testing {

class PipedProcess {
 public:
  /// Starts `name` from the build's bin folder with `args`, with `environment` ("NAME=value") in
  /// place of the test's own when given; throws when it cannot be started.
  PipedProcess(const std::string& name, std::vector<std::string> args,
               const std::optional<std::vector<std::string>>& environment = std::nullopt) {
    const char* bin = std::getenv("TLM_BIN_DIR");
    std::string program = std::string(bin ? bin : TLM_BINARY_DIR "/bin") + "/" + name;
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (environment) {
      for (const auto& e : *environment) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
    }
    // Close-on-exec, so a program that another thread starts meanwhile holds no end of this pipe.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
    if (rc != 0) pid_ = -1;
    if (pid_ <= 0 || !out_) throw std::runtime_error("cannot start " + program);
  }
  ~PipedProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (out_) fclose(out_);
  }
  PipedProcess(const PipedProcess&) = delete;
  PipedProcess& operator=(const PipedProcess&) = delete;

  /// The next line of output; false at its end.
  bool Line(std::string& line) {
    char text[256];
    if (!out_ || !fgets(text, sizeof text, out_)) return false;
    line = text;
    return true;
  }
  void Kill() { kill(pid_, SIGKILL); }
  /// Waits for the end of the process and answers its wait status.
  int Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

}  // namespace tlm::testing

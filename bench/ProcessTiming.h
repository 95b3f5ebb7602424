// Benchmark helper: programs started with an argument vector (no shell), their output to
// /dev/null, timed one run at a time (wall time, and the CPU time and page faults the kernel
// counted for the process); the median of such times.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace tlm::bench {

// What the kernel counted for one finished process: its CPU time (user and system) and page faults.
struct ProcessUsage {
  double cpuSeconds = 0;
  long pageFaults = 0;
};

// Runs a program with an argument vector (no shell), its output to /dev/null; true when it exits 0.
// `usage`, when given, receives what the process used.
inline bool Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment = {},
                ProcessUsage* usage = nullptr) {
  std::vector<std::string> env(extraEnvironment);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy(args);
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  rusage used{};
  while (wait4(pid, &status, 0, &used) < 0 && errno == EINTR) {
  }
  if (usage) {
    auto seconds = [](timeval const& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    usage->cpuSeconds = seconds(used.ru_utime) + seconds(used.ru_stime);
    usage->pageFaults = used.ru_minflt + used.ru_majflt;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds one run takes; negative when it failed.
inline double Timed(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                    ProcessUsage* usage = nullptr) {
  auto start = std::chrono::steady_clock::now();
  bool ok = Run(args, env, usage);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return ok ? took.count() : -1.0;
}

inline std::filesystem::path BinFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace tlm::bench

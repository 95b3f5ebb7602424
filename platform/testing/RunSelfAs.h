// Test helper: runs the current test program under another executable name, for behaviour that
// depends on the name of the process (the kind of host the driver is loaded in), or under its
// own name with an environment of the test's.
#pragma once

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace tlm::testing {

/// Runs this program as `name` (a hard link or copy in a temporary folder beside it, whose name
/// starts with `folder`) with only the test `test` and the extra environment entries; answers the
/// child's exit status, or -1.
inline int RunSelfAs(const std::string& name, const std::string& test, const std::vector<std::string>& extra,
                     const std::string& folder = "tlmkind") {
  namespace fs = std::filesystem;
  fs::path self = fs::read_symlink("/proc/self/exe");
  std::string pattern = (self.parent_path() / (folder + ".XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return -1;
  fs::path made = pattern;
  fs::path program = made / name;
  std::error_code ec;
  fs::create_hard_link(self, program, ec);
  if (ec) fs::copy_file(self, program, ec);

  std::vector<std::string> env = extra;
  std::string libraryPath = "LD_LIBRARY_PATH=" + self.parent_path().string();
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("LD_LIBRARY_PATH=", 0) == 0)
      libraryPath.append(1, ':').append(entry, 16);
    else
      env.push_back(entry);
  }
  env.push_back(libraryPath);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program.string(), filter = "--gtest_filter=" + test;
  char* argv[] = {path.data(), filter.data(), nullptr};
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) == 0) waitpid(pid, &status, 0);
  fs::remove_all(made, ec);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Runs this program, under its own name, with only the test `test` and the environment entries
/// `extra` ("NAME=value"), which replace the program's own entries of those names; answers the
/// child's exit status, or -1.
inline int RunSelfWith(const std::string& test, const std::vector<std::string>& extra) {
  namespace fs = std::filesystem;
  std::vector<std::string> env = extra;
  auto replaced = [&](std::string const& entry) {
    for (std::string const& given : extra) {
      std::size_t const equals = given.find('=');
      if (equals != std::string::npos && entry.compare(0, equals + 1, given, 0, equals + 1) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string(), filter = "--gtest_filter=" + test;
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tlm::testing

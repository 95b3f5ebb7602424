// Test helpers of the files area: a fresh root with the work folder C:\work, owned handles and text files.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace tlm::files_test {

namespace fs = std::filesystem;

/// Closes a handle at the end of a scope.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void Close() {
    if (valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

/// A fresh system root whose C:\work folder is empty.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Work()); }

  fs::path Work() const { return root_.Path() / "c/work"; }
  const fs::path& Root() const { return root_.Path(); }
  /// The Windows name of an entry of C:\work.
  static std::u16string W(std::string_view name) {
    return u"C:\\work\\" + tlm::platform::Utf8ToUtf16(name);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Work() / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Work() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static HANDLE Open(const std::u16string& name, DWORD access, DWORD share = FILE_SHARE_READ,
                     DWORD disposition = OPEN_EXISTING, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
  }

 private:
  tlm::testing::TempRoot root_;
};

/// The standard output of a program run with an argument vector (outside tools that confirm results).
inline std::string RunTool(std::vector<std::string> argv) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  if (spawned == 0) ::waitpid(pid, nullptr, 0);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace tlm::files_test

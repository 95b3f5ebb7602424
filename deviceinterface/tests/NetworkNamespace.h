// Test helper: runs some tests of the same program again inside a network namespace it makes (a
// /23 on a veth whose other end is down, so that an address of it never answers, not even with
// a refusal). Where no namespace can be made the caller skips and says so.
#pragma once

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace tlm::testing {

/// Set in the child that runs inside the namespace.
inline constexpr char kNetworkNamespaceChild[] = "TLM_DETECTION_NETNS_CHILD";
/// The exit code of a child that could not make the namespace.
inline constexpr int kNetworkNamespaceSkipped = 77;
/// An address of the namespace's network where nothing answers.
inline constexpr char16_t kNeverAnsweringAddress[] = u"10.77.0.9";

inline bool InNetworkNamespaceChild() { return std::getenv(kNetworkNamespaceChild) != nullptr; }

namespace detail {

inline bool WriteProcFile(char const* path, std::string const& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out.flush());
}

// A new network namespace (with a user namespace when not root) holding 10.77.0.1/23.
inline bool EnterNetworkNamespace() {
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWNET | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0) return false;
  if (uid != 0 && (!WriteProcFile("/proc/self/setgroups", "deny") ||
                   !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                   !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
    return false;
  return std::system("ip link set lo up && ip link add v0 type veth peer name v1 && ip link set v0 up && "
                     "ip addr add 10.77.0.1/23 dev v0") == 0;
}

}  // namespace detail

/// Runs this program with `filter` inside a new network namespace; the child's exit code
/// (kNetworkNamespaceSkipped when no namespace could be made), or -1 when it did not exit.
inline int RunInNetworkNamespace(char const* filter) {
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (!detail::EnterNetworkNamespace()) ::_exit(kNetworkNamespaceSkipped);
    ::setenv(kNetworkNamespaceChild, "1", 1);
    std::string const option = std::string("--gtest_filter=") + filter;
    ::execl("/proc/self/exe", "namespace-child", option.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tlm::testing

// The device detection against an address where nothing answers, inside a network namespace the
// test makes (a /23 on a veth whose other end is down: no reply, not even a refusal). Where no
// namespace can be made the test is skipped and says so.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BasicDeviceDetection.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/SystemRoot.h"

namespace {

constexpr char kChildVariable[] = "TLM_DETECTION_NETNS_CHILD";
constexpr int kSkipped = 77;

bool WriteFile(char const* path, std::string const& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out.flush());
}

// A new network namespace (with a user namespace when not root) holding 10.77.0.1/23.
bool EnterNamespace() {
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWNET | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0) return false;
  if (uid != 0 && (!WriteFile("/proc/self/setgroups", "deny") ||
                   !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                   !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
    return false;
  return std::system("ip link set lo up && ip link add v0 type veth peer name v1 && ip link set v0 up && "
                     "ip addr add 10.77.0.1/23 dev v0") == 0;
}

TEST(DetectionNamespace, ANeverAnsweringAddressIsNotLive) {
  if (std::getenv(kChildVariable)) GTEST_SKIP() << "runs only in its own process";
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!EnterNamespace()) ::_exit(kSkipped);
    ::setenv(kChildVariable, "1", 1);
    ::execl("/proc/self/exe", "deviceinterface_wsd_tests", "--gtest_filter=DetectionNamespaceChild.*", nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkipped)
    GTEST_SKIP() << "no network namespace with a veth pair can be made here (unshare or ip refused)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the detection inside the namespace failed (its output is above)";
}

TEST(DetectionNamespaceChild, NeverAnsweringAddress) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside the namespace of DetectionNamespace";
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer(u"Namespace Printer", u"Namespace Driver");
  ProductData product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
  BasicDeviceDetection detection(CXString(u"public"));
  auto start = std::chrono::steady_clock::now();
  detection.Initialize(ThreadedBidi::TERMINATION_MODE_4, CXString(u"10.77.0.9"), &product);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(detection.IsConnectionLive());
  EXPECT_TRUE(detection.GetModelString().IsEmpty());
  EXPECT_FALSE(detection.GetBidiSuccessStatus());
  EXPECT_LT(took, std::chrono::seconds(30)) << "the detection ends by its time limits";
}

}  // namespace

// The device detection against an address where nothing answers, inside a network namespace the
// test makes (a /23 on a veth whose other end is down: no reply, not even a refusal). Where no
// namespace can be made the test is skipped and says so.
#include <gtest/gtest.h>

#include <chrono>

#include "../NetworkNamespace.h"
#include "BasicDeviceDetection.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/SystemRoot.h"

namespace {

TEST(DetectionNamespace, ANeverAnsweringAddressIsNotLive) {
  if (tlm::testing::InNetworkNamespaceChild()) GTEST_SKIP() << "runs only in its own process";
  int const code = tlm::testing::RunInNetworkNamespace("DetectionNamespaceChild.*");
  if (code == tlm::testing::kNetworkNamespaceSkipped)
    GTEST_SKIP() << "no network namespace with a veth pair can be made here (unshare or ip refused)";
  EXPECT_EQ(code, 0) << "the detection inside the namespace failed (its output is above)";
}

TEST(DetectionNamespaceChild, NeverAnsweringAddress) {
  if (!tlm::testing::InNetworkNamespaceChild()) GTEST_SKIP() << "runs inside the namespace of DetectionNamespace";
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer(u"Namespace Printer", u"Namespace Driver");
  ProductData product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
  BasicDeviceDetection detection(CXString(u"public"));
  auto start = std::chrono::steady_clock::now();
  detection.Initialize(ThreadedBidi::TERMINATION_MODE_4, CXString(tlm::testing::kNeverAnsweringAddress), &product);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(detection.IsConnectionLive());
  EXPECT_TRUE(detection.GetModelString().IsEmpty());
  EXPECT_FALSE(detection.GetBidiSuccessStatus());
  EXPECT_LT(took, std::chrono::seconds(30)) << "the detection ends by its time limits";
}

}  // namespace

// InstalledPackageTest: a test over a system root of its own in which the built driver package is
// installed, as a user's first `tlmhost install` leaves it; skipped where the package is not built.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace tlm::testing {

template <class Base = ::testing::Test>
class InstalledPackageTest : public Base {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  }
  /// A tlmhost run in the test's root and home.
  TlmhostRun Tlmhost(std::vector<std::string> args) { return RunTlmhost(m_root.Path(), std::move(args)); }

  TempRoot m_root;
};

}  // namespace tlm::testing

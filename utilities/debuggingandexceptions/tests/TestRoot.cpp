// Gives the whole test program a temporary system root, so that nothing reads or creates the
// user's own (the code page and the interactive setting live in its host profile).
#include <gtest/gtest.h>

#include <memory>

#include "TempRoot.h"

namespace {

class TempRootEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { root_ = std::make_unique<tlm::testing::TempRoot>(); }
  void TearDown() override { root_.reset(); }

 private:
  std::unique_ptr<tlm::testing::TempRoot> root_;
};

[[maybe_unused]] ::testing::Environment* const kRoot = ::testing::AddGlobalTestEnvironment(new TempRootEnvironment);

}  // namespace

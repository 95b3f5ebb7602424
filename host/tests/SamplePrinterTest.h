// A test of a model command on a printer of the sample model Talmo Model 31, installed into a
// system root of the test's own; skipped when the driver package is not built.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace tlm::testing {

inline constexpr char kSamplePrinter[] = "Talmo Model 31";

class SamplePrinterTest : public ::testing::Test {
 protected:
  static constexpr char const* kPrinter = kSamplePrinter;

  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return RunTlmhost(m_root.Path(), std::move(args)); }
  /// The lines of "model constraints PRINTER OPTIONS...", which must succeed.
  std::vector<std::string> Constraints(std::vector<std::string> const& options) {
    std::vector<std::string> args = {"model", "constraints", kPrinter};
    args.insert(args.end(), options.begin(), options.end());
    TlmhostRun const run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Lines(run.out);
  }
  /// Writes `text` into the file `name` of the test's root.
  std::filesystem::path Write(std::string const& name, std::string const& text) {
    std::filesystem::path const path = m_root.Path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  /// The installed product file `name` (HostSettings.tsv) of the test's root.
  std::filesystem::path ProductFile(char const* name) {
    for (auto const& entry : std::filesystem::recursive_directory_iterator(m_root.Path()))
      if (entry.path().filename() == name) return entry.path();
    return {};
  }
  TempRoot m_root;
};

}  // namespace tlm::testing

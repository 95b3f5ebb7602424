// The saved-state file of `tlmhost model settings`: bytes that are not saved state are refused
// with the file named, and a save that cannot be written leaves the earlier file whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "Talmo Model 31";

class ModelStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  tlm::testing::TlmhostRun Tlmhost(std::vector<std::string> args) {
    return tlm::testing::RunTlmhost(m_root.Path(), std::move(args));
  }
  fs::path Write(std::string const& name, std::string const& bytes) {
    fs::path path = m_root.Path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  tlm::testing::TempRoot m_root;
};

TEST_F(ModelStateFile, BytesThatAreNotSavedStateAreRefused) {
  struct Case {
    char const* name;
    std::string bytes;
  };
  Case const cases[] = {{"empty", ""},
                        {"text", "copies=3\n"},
                        {"signature only", "ABNS"},
                        {"signature and garbage", std::string("ABNS\x01\x00\x00\x00\xff\xff\xff\x7f", 12)}};
  for (Case const& c : cases) {
    fs::path const file = Write("bad.state", c.bytes);
    auto run = Tlmhost({"model", "settings", kPrinter, "--from-state", file.string()});
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_NE(run.err.find("not a valid state file"), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(file.string()), std::string::npos) << c.name << ": " << run.err;
  }
  auto missing = Tlmhost({"model", "settings", kPrinter, "--from-state", (m_root.Path() / "absent").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no such state file"), std::string::npos) << missing.err;
}

TEST_F(ModelStateFile, FailedSaveLeavesTheEarlierFileWhole) {
  fs::path const file = m_root.Path() / "model.state";
  ASSERT_EQ(Tlmhost({"model", "settings", kPrinter, "--save-state", file.string()}).exitCode, 0);
  auto const saved = fs::file_size(file);
  ASSERT_GT(saved, 4u);
  // A folder in place of the temporary file makes the save fail before the rename.
  fs::create_directory(m_root.Path() / "model.state.partial");
  fs::create_directory(m_root.Path() / "model.state.partial" / "keep");
  auto run = Tlmhost({"model", "settings", kPrinter, "--save-state", file.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot write the state file"), std::string::npos) << run.err;
  EXPECT_EQ(fs::file_size(file), saved);
}

}  // namespace

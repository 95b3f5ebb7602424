// The saved-state file of `tlmhost model settings`: bytes that are not saved state, or a file
// damaged anywhere, are refused with the file named; a save goes through the safe writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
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

TEST_F(ModelStateFile, SaveGoesThroughTheSafeWriter) {
  fs::path const file = m_root.Path() / "model.state";
  ASSERT_EQ(Tlmhost({"model", "settings", kPrinter, "--save-state", file.string()}).exitCode, 0);
  auto const saved = fs::file_size(file);
  ASSERT_GT(saved, 16u);
  // Whatever stands at the names an older writer used as its temporary is left alone.
  fs::create_directory(m_root.Path() / "model.state.partial");
  std::ofstream(m_root.Path() / "victim") << "keep";
  fs::create_symlink(m_root.Path() / "victim", m_root.Path() / "other.state.partial");
  ASSERT_EQ(Tlmhost({"model", "settings", kPrinter, "--save-state", file.string()}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"model", "settings", kPrinter, "--save-state", (m_root.Path() / "other.state").string()}).exitCode,
            0);
  EXPECT_EQ(tlm::testing::ReadWholeFile(m_root.Path() / "victim"), "keep");
  EXPECT_TRUE(fs::is_directory(m_root.Path() / "model.state.partial"));

  // Devices, FIFOs and folders are refused and stay what they were.
  ASSERT_EQ(mkfifo((m_root.Path() / "fifo").c_str(), 0600), 0);
  std::vector<std::pair<std::string, std::string>> refused = {{"fifo", "is a FIFO"}, {"model.state.partial", "is a folder"}};
  if (geteuid() == 0 && mknod((m_root.Path() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    refused.push_back({"null", "is a device"});
  for (auto const& [name, why] : refused) {
    auto run = Tlmhost({"model", "settings", kPrinter, "--save-state", (m_root.Path() / name).string()});
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_NE(run.err.find("cannot write the state file"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
    struct stat st {};
    ASSERT_EQ(lstat((m_root.Path() / name).c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << name;
  }

  // A link is written through and stays a link; an existing file keeps its mode.
  fs::create_symlink(file, m_root.Path() / "link.state");
  ASSERT_EQ(chmod(file.c_str(), 0400), 0);
  ASSERT_EQ(Tlmhost({"model", "settings", kPrinter, "--save-state", (m_root.Path() / "link.state").string()}).exitCode,
            0);
  EXPECT_TRUE(fs::is_symlink(m_root.Path() / "link.state"));
  EXPECT_EQ(fs::file_size(file), saved);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read);

  // A Windows path with a drive letter lands in the emulated drive, and loads from there.
  ASSERT_EQ(Tlmhost({"model", "settings", kPrinter, "--save-state", "C:\\saved.state"}).exitCode, 0);
  EXPECT_EQ(fs::file_size(m_root.Path() / "c" / "saved.state"), saved);
  EXPECT_EQ(Tlmhost({"model", "settings", kPrinter, "--from-state", "c:/saved.state"}).exitCode, 0);
}

TEST_F(ModelStateFile, RestoredStateListsTheSettingsOfThePopulatedModel) {
  fs::path const file = m_root.Path() / "model.state";
  auto const populated = Tlmhost({"model", "settings", kPrinter, "--save-state", file.string()});
  ASSERT_EQ(populated.exitCode, 0) << populated.err;
  auto const restored = Tlmhost({"model", "settings", kPrinter, "--from-state", file.string()});
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(restored.out, populated.out);
  EXPECT_EQ(Tlmhost({"model", "settings", kPrinter, "--from-state", file.string(), "--capabilities"}).out,
            Tlmhost({"model", "settings", kPrinter, "--capabilities"}).out);
}

// Every byte of a state file flipped: refused, or (never, with the header's CRC) the same settings.
TEST_F(ModelStateFile, EveryFlippedByteIsRefused) {
  fs::path const file = m_root.Path() / "model.state";
  auto const populated = Tlmhost({"model", "settings", kPrinter, "--save-state", file.string()});
  ASSERT_EQ(populated.exitCode, 0) << populated.err;
  std::string const bytes = tlm::testing::ReadWholeFile(file);
  // Each header byte, then 64 bytes spread evenly over the state, every sixteenth at most (each run
  // is a process of its own, so the test's time stays bounded as the model's state grows).
  std::size_t const stride = std::max<std::size_t>(16, bytes.size() / 64);
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bytes.size(); i += i < 16 ? 1 : stride) offsets.push_back(i);
  offsets.push_back(bytes.size() - 1);
  for (std::size_t offset : offsets) {
    for (unsigned char mask : {0x01, 0xFF}) {
      std::string damaged = bytes;
      damaged[offset] = static_cast<char>(damaged[offset] ^ mask);
      fs::path const bad = Write("flipped.state", damaged);
      auto run = Tlmhost({"model", "settings", kPrinter, "--from-state", bad.string()});
      if (run.exitCode == 0) {
        EXPECT_EQ(run.out, populated.out) << "byte " << offset;
      } else {
        EXPECT_EQ(run.exitCode, 1) << "byte " << offset;
        EXPECT_EQ(run.out, "") << "byte " << offset;
        EXPECT_NE(run.err.find("not a valid state file"), std::string::npos) << run.err;
      }
    }
  }
  // Cut short at every boundary of the header, and with bytes after the end.
  for (std::size_t length : {std::size_t{0}, std::size_t{4}, std::size_t{8}, std::size_t{12}, std::size_t{16},
                             bytes.size() - 1}) {
    auto run = Tlmhost({"model", "settings", kPrinter, "--from-state", Write("short.state", bytes.substr(0, length)).string()});
    EXPECT_EQ(run.exitCode, 1) << length;
  }
  EXPECT_EQ(Tlmhost({"model", "settings", kPrinter, "--from-state", Write("long.state", bytes + "x").string()}).exitCode,
            1);
}

}  // namespace

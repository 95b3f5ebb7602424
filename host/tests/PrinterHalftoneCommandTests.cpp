// tlmhost printer halftone: the matrix a watermark job on a printer of a sample model carries,
// the printer's test override replacing or emptying it, and the record of the bytes in use read
// back through the printer data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

constexpr char kPrinter[] = "Talmo Model 31";

class PrinterHalftoneCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  void Set(std::string const& value, std::string const& data, std::string const& type) {
    TlmhostRun const run = Tlmhost({"printer", "data", "set", kPrinter, value, data, "--type", type});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  /// The record of the bytes in use, as printer data get prints it.
  std::string Record() {
    return Tlmhost({"printer", "data", "get", kPrinter, "TestHalftoneOutput_Actual_Data_Used"}).out;
  }
  tlm::testing::TempRoot m_root;
};

TEST_F(PrinterHalftoneCommand, OverrideReplacesOrEmptiesTheMatrixAndRecordsIt) {
  // The model's PCL XL driver has no family entry: the default, and no record without an override.
  TlmhostRun run = Tlmhost({"printer", "halftone", kPrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find("key\t")), "size\t256\t256\nbytes\t65536\nsource\tdefault\n");
  EXPECT_EQ(Tlmhost({"printer", "data", "get", kPrinter, "TestHalftoneOutput_Actual_Data_Used"}).exitCode, 1);

  Set("TestHalftone_Enable", "1", "REG_DWORD");
  Set("TestHalftone_SizeX", "4", "REG_DWORD");
  Set("TestHalftone_SizeY", "4", "REG_DWORD");
  Set("TestHalftone_Data", "000102030405060708090A0B0C0D0E0F", "REG_BINARY");
  run = Tlmhost({"printer", "halftone", kPrinter});
  EXPECT_EQ(run.out.substr(0, run.out.find("key\t")), "size\t4\t4\nbytes\t16\nsource\toverride\n");
  EXPECT_EQ(Record(), "000102030405060708090A0B0C0D0E0F\n");

  Set("TestHalftone_Data", "00010203", "REG_BINARY");  // not 4 x 4 bytes: the override is off
  run = Tlmhost({"printer", "halftone", kPrinter});
  EXPECT_EQ(run.out.substr(0, run.out.find("key\t")), "size\t256\t256\nbytes\t65536\nsource\tdefault\n");

  Set("TestHalftone_Enable", "2", "REG_DWORD");
  run = Tlmhost({"printer", "halftone", kPrinter});
  EXPECT_EQ(run.out.substr(0, run.out.find("key\t")), "size\t0\t0\nbytes\t0\nsource\toverride\n");
  EXPECT_EQ(Record(), "Unidrv used a default halftone, not a Talmo custom halftone.\n");
}

TEST_F(PrinterHalftoneCommand, RefusesWrongUse) {
  for (std::vector<std::string> const& args : std::vector<std::vector<std::string>>{
           {"printer", "halftone"}, {"printer", "halftone", kPrinter, "extra"}, {"printer", "halftone", ""}}) {
    TlmhostRun const run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 2) << args.size();
    EXPECT_EQ(run.out, "");
  }
  TlmhostRun const run = Tlmhost({"printer", "halftone", "No Such Printer"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
}

}  // namespace

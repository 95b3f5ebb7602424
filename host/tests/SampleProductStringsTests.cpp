// The product strings of what the described sample printers offer for the job's output: each
// output bin a printer offers and its output delivery unit have a text from the string tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "InstalledPackageTest.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::Split;
using tlm::testing::TlmhostRun;

class SampleProductStrings : public tlm::testing::InstalledPackageTest<> {};

}  // namespace

TEST_F(SampleProductStrings, EachOfferedOutputBinAndTheOutputDeliveryUnitHaveTheirText) {
  // The numbers of the output bin's values (feature 139), from the value dictionary.
  TlmhostRun const values = Tlmhost({"dict", "values"});
  ASSERT_EQ(values.exitCode, 0) << values.err;
  std::map<std::string, std::string> binValues;  // keyword -> value number
  for (std::string const& line : Lines(values.out)) {
    std::vector<std::string> const cells = Split(line, '\t');
    if (cells.size() < 5) continue;
    for (std::string const& feature : Split(cells[2], ','))
      if (feature == "139") binValues[cells[4]] = cells[1];
  }
  for (char const* model : {"Talmo Model 22", "Talmo Model 23", "Talmo Model 33", "Talmo Model 07", "Talmo Model 09"}) {
    SCOPED_TRACE(model);
    ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
    TlmhostRun const strings = Tlmhost({"dict", "strings", model});
    ASSERT_EQ(strings.exitCode, 0) << strings.err;
    std::map<std::string, std::string> texts;  // "feature N" or "value N" -> text
    for (std::string const& line : Lines(strings.out)) {
      std::vector<std::string> const cells = Split(line, '\t');
      if (cells.size() > 3) texts[cells[0] + " " + cells[1]] = cells[3];
    }
    EXPECT_EQ(texts["feature 263"], "Output Device");
    TlmhostRun const capabilities = Tlmhost({"model", "settings", model, "--capabilities"});
    ASSERT_EQ(capabilities.exitCode, 0) << capabilities.err;
    std::size_t bins = 0;
    for (std::string const& line : Lines(capabilities.out)) {
      std::vector<std::string> const cells = Split(line, '\t');
      if (cells.size() < 4 || cells[0] != "output-bin-supported") continue;
      for (std::string const& bin : Split(cells[3], ',')) {
        ++bins;
        ASSERT_EQ(binValues.count(bin), 1u) << bin;
        EXPECT_FALSE(texts["value " + binValues[bin]].empty()) << bin << " has no product string";
      }
    }
    EXPECT_GE(bins, 3u);
  }
}

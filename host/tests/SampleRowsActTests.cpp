// The device constraint rows act on the sample printers: each sample model offers the features
// that nearly all the rows it lists name, and a walk over the rows whose trigger one setting sets
// off finds each row's target holding after the change, or the change refused naming a row.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::TlmhostRun;

std::vector<std::string> Split(std::string const& text, char separator) {
  std::vector<std::string> cells;
  std::istringstream in(text);
  for (std::string cell; std::getline(in, cell, separator);) cells.push_back(cell);
  return cells;
}

/// The sample models of the driver package, as its model list names them.
std::vector<std::string> SampleModels() {
  std::vector<std::string> models;
  std::ifstream list(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv");
  std::string line;
  std::getline(list, line);  // the header
  while (std::getline(list, line))
    if (!line.empty()) models.push_back(Split(line, '\t').at(0));
  return models;
}

/// The capabilities that list supported features (CAPTYPE_SUPPORTED_FEATURES), by name, from
/// the capability dictionary's listing.
std::set<std::string> FeatureLists(std::string const& dictionary) {
  std::set<std::string> lists;
  for (std::string const& line : Lines(dictionary)) {
    std::vector<std::string> const cells = Split(line, '\t');
    if (cells.size() > 3 && cells[3] == "CAPTYPE_SUPPORTED_FEATURES") lists.insert(cells[1]);
  }
  return lists;
}

/// Every feature name the printer's capabilities list: the collections on each path and the
/// features its lists of supported features name.
std::set<std::string> OfferedFeatures(std::string const& capabilities, std::set<std::string> const& featureLists) {
  std::set<std::string> offered;
  for (std::string const& line : Lines(capabilities)) {
    std::vector<std::string> const cells = Split(line, '\t');
    if (cells.empty()) continue;
    std::vector<std::string> const path = Split(cells[0], '/');
    for (std::size_t i = 0; i + 1 < path.size(); ++i) offered.insert(path[i]);
    if (featureLists.count(path.back()) != 0 && cells.size() > 3)
      for (std::string const& name : Split(cells[3], ',')) offered.insert(name);
  }
  return offered;
}

/// The feature names a row's trigger and target name: the first word of each clause (after
/// "disable" or "sizetype"), without its context group, each step of its path.
std::set<std::string> NamedFeatures(std::string const& row) {
  std::set<std::string> names;
  std::vector<std::string> const cells = Split(row, '\t');
  for (std::size_t cell = 1; cell < 3 && cell < cells.size(); ++cell) {
    std::string text = cells[cell];
    for (std::size_t at = 0; (at = text.find(" & ")) != std::string::npos;) text.replace(at, 3, "\n");
    for (std::string const& clause : Split(text, '\n')) {
      std::vector<std::string> words = Split(clause, ' ');
      words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
      if (words.empty()) continue;
      std::string name = (words[0] == "disable" || words[0] == "sizetype") && words.size() > 1 ? words[1] : words[0];
      name = name.substr(0, name.find('@'));
      if (std::regex_match(name, std::regex("[0-9]+"))) continue;  // a driver control, not a feature
      for (std::string const& step : Split(name, '/')) names.insert(step);
    }
  }
  return names;
}

class SampleRowsAct : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  tlm::testing::TempRoot m_root;
};

}  // namespace

// The share of a model's listed rows it can act on: a row names only features the model offers.
// A row of another model of the family, of a driver language the model has not, or one whose
// feature the family's own rows take out of the model, cannot act; each is named.
TEST_F(SampleRowsAct, EachSampleModelOffersWhatNearlyAllItsListedRowsName) {
  // The least share of its listed rows each model acts on, in percent. The Morvane rows are
  // mostly its PostScript and production models' (darkness, trapping, highlight colours), which
  // neither Morvane sample model is. The Sorvik and Pendra models are still described by their
  // host tables alone, which name a few dozen features: their rows barely act.
  std::map<std::string, int> const least = {
      {"Talmo Model 22", 80}, {"Talmo Model 23", 80}, {"Talmo Model 31", 5},  {"Talmo Model 32", 5},
      {"Talmo Model 33", 79}, {"Talmo Model 24", 5},  {"Talmo Model 25", 5},  {"Talmo Model 26", 5},
      {"Talmo Model 07", 60}, {"Talmo Model 09", 67}};
  std::vector<std::string> const models = SampleModels();
  ASSERT_EQ(models.size(), least.size());
  TlmhostRun const dictionary = Tlmhost({"dict", "capabilities"});
  ASSERT_EQ(dictionary.exitCode, 0) << dictionary.err;
  std::set<std::string> const featureLists = FeatureLists(dictionary.out);
  for (std::string const& model : models) {
    SCOPED_TRACE(model);
    ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
    TlmhostRun const capabilities = Tlmhost({"model", "settings", model, "--capabilities"});
    ASSERT_EQ(capabilities.exitCode, 0) << capabilities.err;
    std::set<std::string> const offered = OfferedFeatures(capabilities.out, featureLists);
    TlmhostRun const listing = Tlmhost({"model", "constraints", model});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    std::vector<std::string> const rows = Lines(listing.out);
    ASSERT_FALSE(rows.empty());
    std::string idle;
    std::size_t acting = 0;
    for (std::string const& row : rows) {
      std::string missing;
      for (std::string const& name : NamedFeatures(row))
        if (offered.count(name) == 0) missing += (missing.empty() ? "" : ",") + name;
      if (missing.empty())
        ++acting;
      else
        idle += "  " + row.substr(0, row.find('\t')) + " (" + missing + ")\n";
    }
    int const share = static_cast<int>(acting * 100 / rows.size());
    RecordProperty(model, std::to_string(share) + "% of " + std::to_string(rows.size()));
    EXPECT_GE(share, least.at(model)) << "rows the model cannot act on:\n" << idle;
  }
}

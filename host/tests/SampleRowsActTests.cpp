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
/// "disable", "size" or "sizetype"), without its context group, each step of its path.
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
      std::string name =
          (words[0] == "disable" || words[0] == "sizetype" || words[0] == "size") && words.size() > 1 ? words[1] : words[0];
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
  // neither Morvane sample model is. Model 31 is still described by its host table alone, which
  // names a few dozen features: its rows barely act.
  std::map<std::string, int> const least = {
      {"Talmo Model 22", 80}, {"Talmo Model 23", 80}, {"Talmo Model 31", 5},  {"Talmo Model 32", 80},
      {"Talmo Model 33", 79}, {"Talmo Model 24", 80}, {"Talmo Model 25", 80}, {"Talmo Model 26", 80},
      {"Talmo Model 07", 59}, {"Talmo Model 09", 66}};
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

namespace {

/// "feature = 1234 [-,-,-]" or "feature != 1234 [-,-,-]": a job feature, its operator and a value
/// number; false for any other clause.
bool SimpleClause(std::string const& text, std::string& feature, std::string& op, std::string& value) {
  std::smatch match;
  static std::regex const clause("([a-z0-9-]+) (=|!=) ([0-9]+) \\[-,-,-\\]");
  if (!std::regex_match(text, match, clause)) return false;
  feature = match[1], op = match[2], value = match[3];
  return true;
}

}  // namespace

// The walk: for each row whose trigger is one job feature at one value and whose target is one
// job feature, the trigger's value is set; then the target holds, or the change is refused
// naming a row. A trigger value the printer does not offer cannot set the row off, and a target
// feature or value it does not offer cannot hold: such rows are named, not walked.
TEST_F(SampleRowsAct, AChangeThatSetsOffARowsTriggerLeavesItsTargetHolding) {
  TlmhostRun const dictionary = Tlmhost({"dict", "values"});
  ASSERT_EQ(dictionary.exitCode, 0);
  std::map<std::string, std::string> names;  // value number -> keyword
  for (std::string const& line : Lines(dictionary.out)) {
    std::vector<std::string> const cells = Split(line, '\t');
    if (cells.size() > 4) names[cells[1]] = cells[4];
  }
  for (char const* model : {"Talmo Model 33", "Talmo Model 09"}) {
    SCOPED_TRACE(model);
    ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
    TlmhostRun const listing = Tlmhost({"model", "constraints", model});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    // What the printer offers of each job feature: its supported values.
    std::map<std::string, std::vector<std::string>> offered;
    for (std::string const& line : Lines(Tlmhost({"model", "settings", model, "--capabilities"}).out)) {
      std::vector<std::string> const cells = Split(line, '\t');
      if (cells.size() > 3 && cells[0].size() > 10 && cells[0].find('/') == std::string::npos &&
          cells[0].compare(cells[0].size() - 10, 10, "-supported") == 0)
        offered[cells[0].substr(0, cells[0].size() - 10)] = Split(cells[3], ',');
    }
    std::size_t walked = 0, held = 0;
    std::string failed, idle;
    for (std::string const& row : Lines(listing.out)) {
      std::vector<std::string> const cells = Split(row, '\t');
      std::string trigger, triggerOp, triggerValue, target, targetOp, targetValue;
      if (cells.size() < 3 || !SimpleClause(cells[1], trigger, triggerOp, triggerValue) || triggerOp != "=" ||
          !SimpleClause(cells[2], target, targetOp, targetValue) || names.count(triggerValue) == 0 ||
          names.count(targetValue) == 0)
        continue;
      std::string const label = row.substr(0, row.find('\t'));
      auto const values = offered.find(target);
      if (values == offered.end() || (targetOp == "=" && targetValue != "5001" &&
                                      std::find(values->second.begin(), values->second.end(), names[targetValue]) ==
                                          values->second.end())) {
        idle += " " + label;
        continue;
      }
      std::string const state = (m_root.Path() / "walk.state").string();
      fs::remove(state);
      TlmhostRun const set = Tlmhost({"model", "set", model, trigger + "=" + names[triggerValue], "--save-state", state});
      if (set.exitCode == 1) continue;  // a value the printer does not offer
      ++walked;
      if (set.exitCode == 3 && set.err.find("Constraint #") != std::string::npos) {
        ++held;
        continue;
      }
      if (set.exitCode != 0) {
        failed += "  " + label + ": exit " + std::to_string(set.exitCode) + "\n";
        continue;
      }
      TlmhostRun const settings = Tlmhost({"model", "settings", model, "--from-state", state});
      std::string value = "unspecified";
      for (std::string const& line : Lines(settings.out)) {
        std::vector<std::string> const setting = Split(line, '\t');
        if (setting.size() > 3 && setting[0] == target)
          value = setting[2] == "unspecified" ? "unspecified" : setting[3];
      }
      bool const holds = targetOp == "=" ? value == names[targetValue] : value != names[targetValue];
      if (holds)
        ++held;
      else
        failed += "  " + label + ": " + target + " is " + value + "\n";
    }
    RecordProperty(model, std::to_string(held) + " of " + std::to_string(walked) + " walked rows hold; cannot act:" + idle);
    EXPECT_GT(walked, 20u);
    EXPECT_EQ(held, walked) << "rows whose target did not hold:\n" << failed;
  }
}

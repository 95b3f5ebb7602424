// The device constraint rows act on the sample printers: each sample model offers the features
// that nearly all the rows it lists name, and a walk over every row whose trigger a change can set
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
#include <thread>
#include <vector>

#include "InstalledPackageTest.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::Split;
using tlm::testing::TlmhostRun;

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

/// One clause of a listed row: a setting's path, its operator and the values it names (value
/// numbers, or true and false).
struct Clause {
  std::string path, op;
  std::vector<std::string> values;
};

/// The clauses of a row's trigger or target, "path = 1234 [-,-,-] & path != {1,2} [-,-,-]";
/// false when one is of another kind (a size, a comparison with a feature, a context group).
bool Clauses(std::string text, std::vector<Clause>& clauses) {
  static std::regex const clause("([a-z0-9/-]+) (=|!=) (\\{[0-9,]+\\}|[0-9]+|true|false) \\[-,-,-\\]");
  for (std::size_t at = 0; (at = text.find(" & ")) != std::string::npos;) text.replace(at, 3, "\n");
  for (std::string const& part : Split(text, '\n')) {
    std::smatch match;
    if (!std::regex_match(part, match, clause)) return false;
    std::string values = match[3];
    if (values.front() == '{') values = values.substr(1, values.size() - 2);
    clauses.push_back({match[1], match[2], Split(values, ',')});
  }
  return !clauses.empty();
}

/// What one sample printer offers and how it stands: the supported values of each setting, by
/// path, and each setting's factory value ("unspecified" for none).
struct Printer {
  std::map<std::string, std::vector<std::string>> supported;
  std::map<std::string, std::string> settings;
};

/// The value a listing line of model settings gives: its value, or "unspecified".
std::string ListedValue(std::vector<std::string> const& cells) {
  return cells.size() > 3 && cells[2] != "unspecified" ? cells[3] : "unspecified";
}

/// The keyword a row's value number stands for: true and false as they stand, 5001 as
/// "unspecified", an unknown number as an empty text.
std::string Keyword(std::map<std::string, std::string> const& names, std::string const& value) {
  if (value == "true" || value == "false") return value;
  if (value == "5001") return "unspecified";
  auto const name = names.find(value);
  return name == names.end() ? std::string() : name->second;
}

/// Whether a row's whole outcome is that the model lacks features, and it holds: every trigger
/// clause is true at every value the printer supports for its setting (so the trigger is fixed
/// true, its factory value included), every target clause asks a feature the printer does not
/// offer to be unspecified, and the printer indeed has no value for it. Such a row holds at every
/// setting the printer can take, and where its trigger's setting has a single value the engine
/// satisfies it by taking the feature out of the capabilities: it acts on the model even though it
/// names a feature the model lacks. A row that keeps the capabilities, or is a preference, does
/// not take features out.
bool TakesOutWhatTheModelLacks(std::string const& row, Printer const& printer, std::set<std::string> const& offered,
                               std::map<std::string, std::string> const& names) {
  std::vector<std::string> const cells = Split(row, '\t');
  std::vector<Clause> trigger, target;
  if (cells.size() < 4 || !Clauses(cells[1], trigger) || !Clauses(cells[2], target)) return false;
  if (cells[3].rfind("type=- ", 0) != 0 || cells[3].find("CRE_PREVENT_CAPABILITY_REMOVAL") != std::string::npos)
    return false;
  for (Clause const& clause : trigger) {
    auto const supported = printer.supported.find(clause.path);
    auto const factory = printer.settings.find(clause.path);
    if (supported == printer.supported.end() || factory == printer.settings.end()) return false;
    std::vector<std::string> values = supported->second;
    values.push_back(factory->second);
    for (std::string const& value : values) {
      bool named = false;
      for (std::string const& number : clause.values) named = named || Keyword(names, number) == value;
      if (named != (clause.op == "=")) return false;
    }
  }
  for (Clause const& clause : target) {
    std::string const feature = clause.path.substr(clause.path.rfind('/') + 1);
    auto const setting = printer.settings.find(clause.path);
    if (clause.op != "=" || clause.values != std::vector<std::string>{"5001"} || offered.count(feature) != 0 ||
        (setting != printer.settings.end() && setting->second != "unspecified"))
      return false;
  }
  return true;
}

/// What `model settings` lists of a printer: the supported values of each setting (from its
/// capabilities) and each setting's factory value.
template <class Run>
Printer ReadPrinter(Run const& tlmhost, std::string const& model) {
  Printer printer;
  for (std::string const& line : Lines(tlmhost({"model", "settings", model, "--capabilities"}).out)) {
    std::vector<std::string> const cells = Split(line, '\t');
    if (cells.size() > 3 && cells[0].size() > 10 && cells[0].compare(cells[0].size() - 10, 10, "-supported") == 0)
      printer.supported[cells[0].substr(0, cells[0].size() - 10)] = Split(cells[3], ',');
  }
  for (std::string const& line : Lines(tlmhost({"model", "settings", model}).out)) {
    std::vector<std::string> const cells = Split(line, '\t');
    if (!cells.empty()) printer.settings[cells[0]] = ListedValue(cells);
  }
  return printer;
}

/// The value dictionary's keywords by value number.
template <class Run>
std::map<std::string, std::string> ValueNames(Run const& tlmhost) {
  std::map<std::string, std::string> names;
  for (std::string const& line : Lines(tlmhost({"dict", "values"}).out)) {
    std::vector<std::string> const cells = Split(line, '\t');
    if (cells.size() > 4) names[cells[1]] = cells[4];
  }
  return names;
}

class SampleRowsAct : public tlm::testing::InstalledPackageTest<> {};

}  // namespace

// The share of a model's listed rows it acts on: a row names only features the model offers, or
// its whole outcome is that the model lacks a feature, and that holds: its trigger is true at
// every value the printer can be set to (a PCL XL driver is never PostScript, a monochrome
// printer's colour is always grey) and each feature its target asks to be unspecified is indeed
// neither offered nor set. Such a row is the one that takes the feature out. A row of another
// model of the family, of a driver language the model has not, or one that depends on a feature
// the model lacks, cannot act; each is named.
TEST_F(SampleRowsAct, EachSampleModelOffersWhatNearlyAllItsListedRowsName) {
  // The least share of its listed rows each model acts on, in percent. The Morvane product is
  // one PCL XL driver: the rows that follow from its PostScript models' darkness cannot act on
  // it, and on Model 07, its monochrome model, neither can the family's colour rows that follow
  // from a colour setting (trap widths, highlight colours, colour access).
  std::map<std::string, int> const least = {
      {"Talmo Model 22", 80}, {"Talmo Model 23", 80}, {"Talmo Model 31", 80}, {"Talmo Model 32", 80},
      {"Talmo Model 33", 80}, {"Talmo Model 24", 80}, {"Talmo Model 25", 80}, {"Talmo Model 26", 80},
      {"Talmo Model 07", 80}, {"Talmo Model 09", 85}};
  std::vector<std::string> const models = SampleModels();
  ASSERT_EQ(models.size(), least.size());
  TlmhostRun const dictionary = Tlmhost({"dict", "capabilities"});
  ASSERT_EQ(dictionary.exitCode, 0) << dictionary.err;
  std::set<std::string> const featureLists = FeatureLists(dictionary.out);
  auto const tlmhost = [this](std::vector<std::string> args) { return Tlmhost(std::move(args)); };
  std::map<std::string, std::string> const names = ValueNames(tlmhost);
  ASSERT_FALSE(names.empty());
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
    Printer const printer = ReadPrinter(tlmhost, model);
    std::string idle, takingOut;
    std::size_t acting = 0;
    for (std::string const& row : rows) {
      std::string missing;
      for (std::string const& name : NamedFeatures(row))
        if (offered.count(name) == 0) missing += (missing.empty() ? "" : ",") + name;
      if (missing.empty()) {
        ++acting;
      } else if (TakesOutWhatTheModelLacks(row, printer, offered, names)) {
        ++acting;
        takingOut += " " + row.substr(0, row.find('\t'));
      } else {
        idle += "  " + row.substr(0, row.find('\t')) + " (" + missing + ")\n";
      }
    }
    int const share = static_cast<int>(acting * 100 / rows.size());
    RecordProperty(model, std::to_string(share) + "% of " + std::to_string(rows.size()) +
                              "; acting by what the model lacks:" + takingOut);
    EXPECT_GE(share, least.at(model)) << "rows the model cannot act on:\n" << idle;
  }
}

namespace {

/// What walking one model's rows found.
struct Walk {
  std::size_t walked = 0, held = 0;
  std::string failed, idle;
};

/// Walks the rows of `model` listed in `rows`: a change that sets off each row's trigger (every
/// clause of it at once), then the row's targets hold, or the change was refused. A row whose
/// trigger the printer cannot be set to, or whose target it does not offer, is named idle.
Walk WalkRows(std::filesystem::path const& dir, std::string const& model, std::vector<std::string> const& rows,
              Printer const& printer, std::map<std::string, std::string> const& names) {
  Walk walk;
  auto keyword = [&names](std::string const& value) { return Keyword(names, value); };
  auto offers = [&printer](std::string const& path, std::string const& value) {
    auto const values = printer.supported.find(path);
    if (value == "true" || value == "false") return printer.settings.count(path) != 0;
    return values != printer.supported.end() &&
           std::find(values->second.begin(), values->second.end(), value) != values->second.end();
  };
  std::filesystem::path const state = dir / "walk.state";
  for (std::string const& row : rows) {
    std::vector<std::string> const cells = Split(row, '\t');
    std::string const label = row.substr(0, row.find('\t'));
    std::vector<Clause> trigger, target;
    if (cells.size() < 3 || !Clauses(cells[1], trigger) || !Clauses(cells[2], target)) continue;
    // The change: each trigger clause's path at a value it names (=) or at one it does not (!=).
    std::vector<std::string> assignments;
    bool settable = true;
    for (Clause const& clause : trigger) {
      std::string chosen;
      if (clause.op == "=") {
        for (std::string const& value : clause.values)
          if (chosen.empty() && keyword(value) != "unspecified" && offers(clause.path, keyword(value))) chosen = keyword(value);
      } else {
        auto const values = printer.supported.find(clause.path);
        if (values != printer.supported.end())
          for (std::string const& value : values->second) {
            bool named = false;
            for (std::string const& number : clause.values) named = named || keyword(number) == value;
            if (chosen.empty() && !named) chosen = value;
          }
      }
      settable = settable && !chosen.empty();
      auto const factory = printer.settings.find(clause.path);
      if (factory == printer.settings.end() || factory->second != chosen) assignments.push_back(clause.path + "=" + chosen);
    }
    bool holdable = true;
    for (Clause const& clause : target) {
      holdable = holdable && printer.settings.count(clause.path) != 0;
      if (clause.op == "=")
        for (std::string const& value : clause.values)
          holdable = holdable && (keyword(value) == "unspecified" || offers(clause.path, keyword(value)));
    }
    if (!settable || !holdable) {
      walk.idle += " " + label;
      continue;
    }
    // A trigger the factory settings already set off needs no change: the targets hold in them.
    TlmhostRun set{0, "", ""};
    if (!assignments.empty()) {
      std::filesystem::remove(state);
      std::vector<std::string> args{"model", "set", model};
      args.insert(args.end(), assignments.begin(), assignments.end());
      args.insert(args.end(), {"--save-state", state.string()});
      set = tlm::testing::RunTlmhost(dir, args);
    }
    if (set.exitCode == 1) {  // a value the printer does not offer after all
      walk.idle += " " + label;
      continue;
    }
    ++walk.walked;
    if (set.exitCode == 3 && set.err.find("did not stand") != std::string::npos) {
      ++walk.held;  // refused, naming what took the change back: nothing changed
      continue;
    }
    if (set.exitCode != 0) {
      walk.failed += "  " + label + ": exit " + std::to_string(set.exitCode) + "\n";
      continue;
    }
    std::map<std::string, std::string> after = printer.settings;
    for (std::string const& line : Lines(set.out)) {
      std::vector<std::string> const setting = Split(line, '\t');
      if (!setting.empty()) after[setting[0]] = ListedValue(setting);
    }
    std::string wrong;
    for (Clause const& clause : target) {
      bool named = false;
      for (std::string const& value : clause.values) named = named || keyword(value) == after[clause.path];
      if (named != (clause.op == "=")) wrong += " " + clause.path + " is " + after[clause.path];
    }
    if (wrong.empty())
      ++walk.held;
    else
      walk.failed += "  " + label + ":" + wrong + "\n";
  }
  return walk;
}

}  // namespace

// The walk over every sample model: for each row whose trigger and target are settings at listed
// values, a change sets off every clause of the trigger at once; then the targets hold, or the
// change is refused naming what took it back. A row whose trigger the printer cannot be set to,
// or whose target it does not offer, cannot act: such rows are named, not walked. A trigger the
// factory settings set off is checked in them without a change. The models are walked side by
// side, each through tlmhost runs of its own.
TEST_F(SampleRowsAct, AChangeThatSetsOffARowsTriggerLeavesItsTargetHolding) {
#if defined(__SANITIZE_THREAD__)
  // The walk's threads only wait for tlmhost runs; its outcomes are the other builds' to check,
  // and its hundreds of runs outlast the test's limit under ThreadSanitizer.
  GTEST_SKIP() << "the row walk runs in the builds without ThreadSanitizer";
#endif
  auto const tlmhost = [this](std::vector<std::string> args) { return Tlmhost(std::move(args)); };
  std::map<std::string, std::string> const names = ValueNames(tlmhost);
  ASSERT_FALSE(names.empty());
  std::vector<std::string> const models = SampleModels();
  std::vector<std::vector<std::string>> rows(models.size());
  std::vector<Printer> printers(models.size());
  for (std::size_t i = 0; i < models.size(); ++i) {
    std::string const& model = models[i];
    ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
    TlmhostRun const listing = Tlmhost({"model", "constraints", model});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    rows[i] = Lines(listing.out);
    printers[i] = ReadPrinter(tlmhost, model);
  }
  std::vector<Walk> walks(models.size());
  std::vector<std::thread> walkers;
  std::size_t const width = 10;
  for (std::size_t first = 0; first < models.size(); first += width) {
    for (std::size_t i = first; i < std::min(models.size(), first + width); ++i) {
      fs::path const dir = m_root.Path() / ("walk " + std::to_string(i));
      fs::create_directories(dir);
      walkers.emplace_back([&, i, dir] { walks[i] = WalkRows(dir, models[i], rows[i], printers[i], names); });
    }
    for (std::thread& walker : walkers) walker.join();
    walkers.clear();
  }
  for (std::size_t i = 0; i < models.size(); ++i) {
    SCOPED_TRACE(models[i]);
    Walk const& walk = walks[i];
    RecordProperty(models[i], std::to_string(walk.held) + " of " + std::to_string(walk.walked) +
                                  " walked rows hold; cannot act:" + walk.idle);
    EXPECT_GT(walk.walked, 20u);
    EXPECT_EQ(walk.held, walk.walked) << "rows whose target did not hold:\n" << walk.failed;
  }
}

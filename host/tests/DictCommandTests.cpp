// tlmhost dict against the table files: the dictionaries that the built library makes, dumped by
// the command, hold every row of every table file, in the order of building, column by column.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, separator)) cells.push_back(cell);
  if (!line.empty() && line.back() == separator) cells.push_back("");
  return cells;
}

// The lines of a text whose every line ends with a newline.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The rows of one table file as the dump writes them: the table's name, then the cells in the
// dump's column order (an optional column a file leaves out is empty).
std::vector<std::string> ExpectedRows(const fs::path& file, const std::string& table,
                                      const std::vector<std::string>& columns) {
  std::vector<std::string> rows;
  std::ifstream in(file);
  if (!in) return rows;  // a table without a file is empty
  std::vector<std::string> header;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells = Split(line, '\t');
    if (header.empty()) {
      header = cells;
      for (const auto& name : header)
        EXPECT_NE(std::find(columns.begin(), columns.end(), name), columns.end()) << file << ": column " << name;
      continue;
    }
    std::string row = table;
    for (const auto& column : columns) {
      auto at = std::find(header.begin(), header.end(), column);
      std::string cell = at == header.end() ? std::string() : cells.at(static_cast<std::size_t>(at - header.begin()));
      // A list of features may have blanks after its commas; the dump writes none.
      if (column == "sameValues" || column == "features") std::erase(cell, ' ');
      row += "\t" + cell;
    }
    rows.push_back(row);
  }
  return rows;
}

struct Dictionary {
  const char* command;
  const char* folder;
  std::vector<std::string> tables;  // in the order the dictionary adds them
};

class DictCommand : public ::testing::Test {
 protected:
  tlm::testing::TlmhostRun Tlmhost(std::vector<std::string> args) {
    return tlm::testing::RunTlmhost(root_.Path(), std::move(args));
  }
  tlm::testing::TempRoot root_;
};

TEST_F(DictCommand, TheDumpOfEachDictionaryIsItsTableFilesInTheOrderOfBuilding) {
  const Dictionary dictionaries[] = {
      {"features", "features", {"core", "lanFax", "media", "finishing", "cbrAndQnmf", "misc", "context"}},
      {"values",
       "values",
       {"some", "stock", "inputTray", "moreStatus", "ms", "color", "finishing", "lanFax", "more", "more2"}},
      {"capabilities",
       "capabilities",
       {"first", "additional1", "additional2", "additional3", "additional4", "additional5", "additional6"}},
  };
  fs::path tables = fs::path(TLM_SOURCE_DIR) / "datamodel/datamodeldll/dictionaries/tables";
  for (const Dictionary& d : dictionaries) {
    SCOPED_TRACE(d.command);
    tlm::testing::TlmhostRun run = Tlmhost({"dict", d.command});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> dumped = Lines(run.out);
    ASSERT_FALSE(dumped.empty());
    std::vector<std::string> columns = Split(dumped.front(), '\t');
    ASSERT_EQ(columns.front(), "table");
    columns.erase(columns.begin());
    dumped.erase(dumped.begin());

    std::vector<std::string> expected;
    for (const auto& table : d.tables) {
      auto rows = ExpectedRows(tables / d.folder / (table + ".tsv"), table, columns);
      expected.insert(expected.end(), rows.begin(), rows.end());
    }
    // The first line that differs says more than two vectors of a thousand lines.
    for (std::size_t i = 0; i < std::min(dumped.size(), expected.size()); ++i)
      ASSERT_EQ(dumped[i], expected[i]) << "entry " << i + 1;
    EXPECT_EQ(dumped.size(), expected.size());
  }
}

TEST_F(DictCommand, TheCoreFeaturesAreDumpedWithEveryColumn) {
  tlm::testing::TlmhostRun run = Tlmhost({"dict", "features"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A list row inside a collection: its item name, the list's name and the collection.
  EXPECT_NE(run.out.find("core\t730\tvalue\tnatural-language-adjustment-string\tAVTE_STRING\tDM_MODE_DOCUMENT\t"),
            std::string::npos);
  EXPECT_NE(run.out.find("\tDNE_XXX_DEFAULT_NAME\tECPSS_1SETOF_TEXT\t\t728\n"), std::string::npos);
  // The two features that list each other and themselves as sharing their values.
  EXPECT_NE(run.out.find("\tECPSS_KEYWORD\t470,8\t\n"), std::string::npos);
}

TEST_F(DictCommand, WrongUseShowsTheUsage) {
  for (std::vector<std::string> args : {std::vector<std::string>{"dict"}, {"dict", "feature"},
                                        {"dict", "features", "values"}}) {
    tlm::testing::TlmhostRun run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "usage: tlmhost dict features|values|capabilities\n");
  }
}

}  // namespace

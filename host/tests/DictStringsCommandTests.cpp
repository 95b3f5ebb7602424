// tlmhost dict strings on printers of the sample models: one line per feature and value of the
// generated dictionaries in build order, each with the text the product-string loader gives in
// this process for the same printer; and the wrong uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FeatureDictionaryTables.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "TlmhostRun.h"
#include "ValueDictionaryTables.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

// Gives UTF-8, the encoding in which the expected lines are compared with the command's output.
std::string Narrow(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

// The lines `tlmhost dict strings` should print for an open printer, computed in this process.
std::string ExpectedDump(HANDLE printer) {
  // Builds the product data from the open printer, then the text resources, then the loader, and
  // writes the features before the values. The function returns a string, so its checks are
  // EXPECTs, since a fatal ASSERT works only in a void function; after a failed check it carries
  // on.
  ProductData product(printer, CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
  EXPECT_TRUE(product.IsValidated());
  // The printer's own text resources are tried first; the English ones are loaded only when that
  // fails.
  if (!TextResourceLoader::Initialize(printer, false)) {
    EXPECT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
  }
  ProductStringLoader loader(product);
  std::ostringstream out;
  FeatureDictionaryTables const& f = FeatureDictionaryTables::Generated();
  // The order of this list is the order of the lines, and the dump is compared as one string, so
  // moving a table breaks the test. A row with a list name is written under that name, any other
  // under its plain name.
  for (FeatureTable const* table : {&f.core, &f.lanFax, &f.media, &f.finishing, &f.cbrAndQnmf, &f.misc, &f.context})
    for (std::size_t i = 0; i < table->count; ++i)
      out << "feature\t" << table->rows[i].feature << "\t"
          << tlm::platform::Utf16ToUtf8(table->rows[i].listName ? table->rows[i].listName : table->rows[i].name) << "\t"
          << Narrow(loader.GetStringForFeature(table->rows[i].feature)) << "\n";
  // Value rows have no list name to prefer, so the second column is the number and the third
  // always the row's name.
  ValueDictionaryTables const& v = ValueDictionaryTables::Generated();
  for (ValueTable const* table :
       {&v.some, &v.stock, &v.inputTray, &v.moreStatus, &v.ms, &v.color, &v.finishing, &v.lanFax, &v.more, &v.more2})
    for (std::size_t i = 0; i < table->count; ++i)
      out << "value\t" << table->rows[i].value << "\t" << tlm::platform::Utf16ToUtf8(table->rows[i].name) << "\t"
          << Narrow(loader.GetStringForValue(table->rows[i].value)) << "\n";
  return out.str();
}

// The text column of every line, by kind and number.
std::map<std::string, std::string> TextsOf(std::string const& dump) {
  // A line of "feature", 46, a name and "2-Sided Printing" is stored as "feature 46" with that
  // text. Should a kind and number occur twice, the later line wins.
  std::map<std::string, std::string> texts;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      cells.push_back(line.substr(start, tab - start));
    // The rest after the last tab is a cell even when it is empty, so a value without a text still
    // has four cells and is stored with "".
    cells.push_back(line.substr(start));
    // A tab or newline inside a text would change the number of cells; such a line is reported and
    // left out of the map.
    EXPECT_EQ(cells.size(), 4u) << line;
    if (cells.size() == 4) texts[cells[0] + " " + cells[1]] = cells[3];
  }
  return texts;
}

class DictStringsCommand : public ::testing::Test {
 protected:
  // Each test starts with the driver package installed under its own root. A skip or a failed
  // install here keeps the test's body from running.
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  }
  // Every run in a test shares one root, so a later command sees the printers that an earlier one
  // added.
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  tlm::testing::TempRoot m_root;
};

// Adds one printer per model, compares its whole dump with the one computed here, and keeps the
// texts by model for the literal checks at the end.
TEST_F(DictStringsCommand, PrintsEveryFeatureAndValueWithItsProductString) {
  struct Case {
    char const* model;
    char const* entry;  // kind and number; checked when the built dictionaries hold it
    char const* text;
  } const cases[] = {
      {"Talmo Model 25", "feature 46", "2-Sided Printing"},  // Pendra, product QKBN
      {"Talmo Model 25", "feature 263", "Output Device"},
      {"Talmo Model 25", "value 6381", "Top Tray"},
      {"Talmo Model 25", "value 6856", "Lightweight Glossy Cardstock"},
      {"Talmo Model 25", "value 7153", "Tray 1 (Multi-Purpose)"},
      {"Talmo Model 22", "value 6384", "Right Middle Tray"},  // Cavrel, product QKAE
      {"Talmo Model 22", "value 6010", "RGB"},
      {"Talmo Model 31", "value 6010", "RGB Color"},  // Sorvik, product QKAV
      {"Talmo Model 31", "value 9860", ""},
  };
  std::map<std::string, std::map<std::string, std::string>> dumps;
  for (char const* model : {"Talmo Model 25", "Talmo Model 22", "Talmo Model 31"}) {
    SCOPED_TRACE(model);
    // The printer is named after its model, so one string serves as printer name, model and key of
    // the dumps.
    ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
    TlmhostRun run = Tlmhost({"dict", "strings", model});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    HANDLE printer = nullptr;
    // A mutable copy, because OpenPrinterW takes a pointer to non-const characters.
    std::u16string name = tlm::platform::Utf8ToUtf16(model);
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    // The expected dump is itself computed, so a wrong text from ProductStringLoader could pass
    // here; the literal texts in the table above guard against that. The check is not fatal, so
    // the handle is closed even after a mismatch.
    EXPECT_EQ(run.out, ExpectedDump(printer));
    ClosePrinter(printer);
    dumps[model] = TextsOf(run.out);
  }
  for (Case const& c : cases) {
    auto const& texts = dumps[c.model];
    auto found = texts.find(c.entry);
    if (found != texts.end()) {
      EXPECT_EQ(found->second, c.text) << c.model << " " << c.entry;
    }
  }
}

TEST_F(DictStringsCommand, WrongUsesAndPrintersWithoutAModelAreRefused) {
  ASSERT_EQ(Tlmhost({"printer", "add", "Plain"}).exitCode, 0);  // the universal driver: no product data
  // Exit code 2 goes with a malformed command line, 1 with a well-formed one whose printer cannot
  // be opened or has no model.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the first line of stderr
  } const cases[] = {
      {{"dict"}, 2, "usage: tlmhost dict features|values|capabilities"},  // the dictionaries' own dump
      {{"dict", "strings"}, 2, "usage: tlmhost dict strings PRINTER"},
      {{"dict", "strings", "A", "B"}, 2, "usage: tlmhost dict strings PRINTER"},
      {{"dict", "strings", "--model", "X"}, 2, "tlmhost dict: unknown option --model"},
      {{"dict", "strings", "Nowhere"}, 1, "tlmhost dict: cannot open printer 'Nowhere': The printer name is invalid."
       " No printer of that name is installed; `tlmhost printer list` lists them."},
      {{"dict", "strings", "Plain"},
       1,
       "tlmhost dict: printer 'Plain' is not of a model of the installed driver package"},
  };
  for (Case const& c : cases) {
    TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
    // A refused command must leave stdout empty, with its message on stderr alone.
    EXPECT_EQ(run.out, "") << c.args.back();
    // Only the first line is compared; when there is no newline, find gives npos and substr keeps
    // the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err) << c.args.back();
  }
}

}  // namespace

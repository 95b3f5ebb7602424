// The table generator run on small tables of its own: the enumerators it makes from the rows, the
// optional last column, and the tables it refuses before anything is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../../../../utilities/utilitiesdll/tests/OutsideTool.h"

namespace {

namespace fs = std::filesystem;

// The header line has 26 columns and no newline at its end, so a test can append a further column
// before ending the line.
constexpr char kFeatureColumns[] =
    "feature\tname\tlistName\tsyntax\tmode\tcapabilitySource\trequired\tmutability\tstatus\tjotfCapable\t"
    "codeDriven\tsaveInDevMode\tloadFromDevMode\tsavedSettings\tloadSettings\tsaveDefaults\tloadDefaults\t"
    "driverDefaults\tstockList\tvalidateCapabilities\tkind\tparentType\tmanagedParentType\tdefaultName\tcpssSyntax\t"
    "sameValues";

// A feature row of the columns above: everything but its number and names as the common row.
std::string FeatureRow(char const* feature, char const* name, char const* listName = "") {
  // The string closes with a tab, which leaves the 26th cell, sameValues, empty. A test that adds
  // the memberOf column therefore appends "\t728" as a 27th cell, or "\t" for an empty one, and
  // ends the row itself.
  return std::string(feature) + "\t" + name + "\t" + listName +
         "\tAVTE_OPTION\tDM_MODE_DOCUMENT\tE_CAPSOURCE_DEVICE\tRE_MAY_BE_REQUIRED\tME_ALWAYS_MUTABLE\tSE_NOT_STATUS\t"
         "JCE_JOTF_NONE\tCDE_NOT_CODE_DRIVEN\tSIDE_SAVE_IN_DEVMODE\tLDE_LOAD_DEVMODE_AFFECTS\t"
         "SSSE_ADD_TO_SAVED_SETTINGS\tLSSE_LOAD_SETTINGS_AFFECTS\tSDSE_ADD_TO_DEFAULT_SETTINGS\t"
         "LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS\tDDSE_DRIVER_DEFAULTS_AFFECTS\tSLPE_NOT_IN_STOCK_LIST\t"
         "VCE_FULLY_VALIDATED\tKFE_NORMAL\tPFE_NOT_A_PARENT\tMPE_NOT_A_PARENT\tDNE_NO_DEFAULT_NAME\tECPSS_KEYWORD\t";
}

// GoogleTest makes a new fixture for each test, so every test starts with an empty set of tables.
// Generate writes them into the folder and runs the script, and Read then brings back what the
// script wrote there.
class TableGenerator : public ::testing::Test {
 protected:
  // The process id in the folder's name keeps test processes that run at the same time out of each
  // other's files.
  TableGenerator() : folder_(fs::temp_directory_path() / ("tlm-generator-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_);
  }
  ~TableGenerator() override { fs::remove_all(folder_); }

  // Runs the generator over the given tables (name and text); true when it succeeded.
  bool Generate(char const* kind, std::vector<std::pair<std::string, std::string>> const& tables) {
    // Results of an earlier run go first. Otherwise a refused run could leave the previous files
    // in place, and the checks that nothing was written would see them. Removing a file that does
    // not exist is no error.
    fs::remove(Output());
    fs::remove(Enumerators());
    std::vector<std::string> command = {"python3",    TLM_SOURCE_DIR "/tools/GenerateDictionaryTables.py",
                                        "--kind",     kind,
                                        "--function", "F",
                                        "--output",   Output().string(),
                                        "--enumerators", Enumerators().string()};
    // Tables reach the script as name=path in the order given, and the enumerator tests rely on
    // that order.
    for (auto const& [name, text] : tables) {
      fs::path file = folder_ / (name + ".tsv");
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before the script opens it.
      std::ofstream(file) << text;
      command.push_back(name + "=" + file.string());
    }
    return tlm::testing::RunTool(command).has_value();
  }

  fs::path Output() const { return folder_ / "out.cpp"; }
  fs::path Enumerators() const { return folder_ / "out.inc"; }
  // A file that cannot be opened reads as empty text, so a search for expected output in it fails
  // instead of throwing.
  std::string Read(fs::path const& file) const {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path folder_;
};

}  // namespace

TEST_F(TableGenerator, FeatureEnumeratorsComeFromTheUniqueNamesInTheOrderOfBuilding) {
  // Feature 60 is an item named "value" in the list "page-ranges", and its enumerator comes from
  // the list. "a-b" and "a.b" both turn into A_B, hence the suffixes 61 and 7.
  std::string core = std::string(kFeatureColumns) + "\n" + FeatureRow("43", "copies") + "\n" +
                     FeatureRow("60", "value", "page-ranges") + "\n" + FeatureRow("61", "a-b") + "\n";
  std::string media = std::string(kFeatureColumns) + "\n" + FeatureRow("7", "a.b") + "\n" +
                      FeatureRow("5", "2-up") + "\n";
  ASSERT_TRUE(Generate("feature", {{"core", core}, {"media", media}}));
  // One search string spans both tables, so it also proves the order: core before media, and 7
  // before 5 as in the rows, not by number.
  std::string enumerators = Read(Enumerators());
  // Two names that make one enumerator both carry their number.
  EXPECT_NE(enumerators.find("  FE_COPIES = 43,\n  FE_PAGE_RANGES = 60,\n  FE_A_B_61 = 61,\n  FE_A_B_7 = 7,\n"
                             "  FE_2_UP = 5,\n"),
            std::string::npos)
      << enumerators;
}

TEST_F(TableGenerator, ValueEnumeratorsAreTheKeywordAndTheNumber) {
  // Three rows are named "none" or hold characters an identifier cannot have. The number at the
  // end keeps 5510 and 5530 apart, and "application/vnd.hp-PCL" becomes upper case with
  // underscores.
  std::string some = "value\tfeatures\tsyntax\tname\n5001\t1\tAVTE_OPTION\tunspecified\n"
                     "5510\t59\tAVTE_OPTION\tnone\n8631\t236\tAVTE_OPTION\tapplication/vnd.hp-PCL\n";
  std::string more = "value\tfeatures\tsyntax\tname\n5530\t63,67\tAVTE_OPTION\tnone\n";
  ASSERT_TRUE(Generate("value", {{"some", some}, {"more", more}}));
  EXPECT_NE(Read(Enumerators()).find("  VE_UNSPECIFIED_5001 = 5001,\n  VE_NONE_5510 = 5510,\n"
                                     "  VE_APPLICATION_VND_HP_PCL_8631 = 8631,\n  VE_NONE_5530 = 5530,\n"),
            std::string::npos)
      << Read(Enumerators());
}

TEST_F(TableGenerator, TheCollectionColumnIsOptionalAndNamesTheCollectionByItsRow) {
  std::string header = std::string(kFeatureColumns) + "\tmemberOf\n";
  // Row 728 has an empty memberOf cell, while row 729 names 728 as its collection. The output must
  // carry both the number and that row's name.
  std::string rows = FeatureRow("728", "language-col") + "\t\n" + FeatureRow("729", "version") + "\t728\n";
  ASSERT_TRUE(Generate("feature", {{"core", header + rows}}));
  EXPECT_NE(Read(Output()).find("728, u\"language-col\"}"), std::string::npos) << Read(Output());
  // A table without the column: no row is a member.
  ASSERT_TRUE(Generate("feature", {{"core", std::string(kFeatureColumns) + "\n" + FeatureRow("728", "language-col") +
                                                "\n"}}));
  EXPECT_NE(Read(Output()).find("0, nullptr}"), std::string::npos);
}

TEST_F(TableGenerator, RefusesNumbersTwiceAndUnknownCollectionsWritingNothing) {
  // Unless a case is about the header, its rows are well formed, and repeated numbers come with
  // different names, so the number alone is the clash. "043" must count as 43, and "col" is
  // refused although a row has that name.
  std::string header = std::string(kFeatureColumns) + "\tmemberOf\n";
  struct Case {
    char const* what;
    char const* kind;
    std::vector<std::pair<std::string, std::string>> tables;
  } cases[] = {
      {"a feature in two tables", "feature",
       {{"core", header + FeatureRow("43", "copies") + "\t\n"}, {"misc", header + FeatureRow("43", "copies2") + "\t\n"}}},
      {"a feature twice, once with a leading zero", "feature",
       {{"core", header + FeatureRow("43", "copies") + "\t\n" + FeatureRow("043", "copies2") + "\t\n"}}},
      {"a collection without a row", "feature", {{"core", header + FeatureRow("729", "version") + "\t728\n"}}},
      {"a collection that is no number", "feature",
       {{"core", header + FeatureRow("728", "col") + "\t\n" + FeatureRow("729", "version") + "\tcol\n"}}},
      {"a column twice", "feature", {{"core", header.substr(0, header.size() - 1) + "\tname\n"}}},
      {"a value twice", "value",
       {{"some", "value\tfeatures\tsyntax\tname\n5510\t59\tAVTE_OPTION\tnone\n"},
        {"more", "value\tfeatures\tsyntax\tname\n5510\t63\tAVTE_OPTION\tnone\n"}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Generate(c.kind, c.tables));
    // Generate deleted both files before the run, so one that exists here was written by the
    // refused run.
    EXPECT_FALSE(fs::exists(Output()));
    EXPECT_FALSE(fs::exists(Enumerators()));
  }
}

// The generated tables against their TSV sources: a dictionary built from the fixture tables,
// dumped back in the same form, gives the same rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "FeatureServices.h"
#include "FixtureDictionaries.h"
#include "TalmoUtilities.h"

namespace {

// The dumps are compared with the bytes read from the table files, so the dictionary's UTF-16 text
// is converted to UTF-8 first.
std::string Utf8(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

// The data lines of a fixture table (the header and comments left out).
std::vector<std::string> DataLines(char const* table) {
  // The path starts at the source folder fixed at build time, so the test does not depend on the
  // folder it is run from.
  std::ifstream in(std::string(TLM_SOURCE_DIR) + "/datamodel/datamodeldll/dictionaries/tests/fixtures/" + table);
  // A file that cannot be opened is reported by name and the function goes on to return no lines.
  EXPECT_TRUE(in.good()) << table;
  std::vector<std::string> lines;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    // Comments and empty lines are passed over before the header is looked for, so a comment at
    // the top of a table is not mistaken for the header.
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    lines.push_back(line);
  }
  return lines;
}

// Writes the feature numbers in list order with commas between them, as the tables do: a list of
// 101 and 102 gives "101,102", and an empty list gives empty text.
std::string Features(FeatureIdList const& list) {
  std::string text;
  for (unsigned int i = 0; i < list.GetNumberOfFeatures(); ++i)
    text += (i ? "," : "") + std::to_string(list.GetFeature(i).GetFeatureEnum());
  return text;
}

// A value row in its table's column order: value features syntax name.
std::string DumpValue(ValueDictionaryEntry const& entry) {
  return std::to_string(entry.GetValueEnum()) + "\t" + Features(entry.GetAssociatedFeatures()) + "\t" +
         Utf8(AttributeValue::GetDebugDisplayString(entry.GetSyntax())) + "\t" + Utf8(entry.GetValueName());
}

// A capability row: name feature type form valueKind syntax scope.
std::string DumpCapability(CapabilityDictionaryEntry const& entry) {
  // The form column has no field of its own in the entry. It is worked out from the nested
  // attribute id: any level at all makes it "list", none makes it "plain".
  bool list = !entry.GetNestedAttributeId().GetLevels().empty();
  return Utf8(entry.GetUniqueName()) + "\t" + std::to_string(entry.GetFeatureEnum()) + "\t" +
         Utf8(CapabilityId::GetCapTypeDebugDisplayString(entry.GetCapabilityTypeEnum())) + "\t" +
         (list ? "list" : "plain") + "\t" + Utf8(AttributeValue::GetDebugDisplayString(entry.GetSyntax())) + "\t" +
         Utf8(CpssSyntax::GetDebugDisplayString(entry.GetCpssSyntax().GetSyntaxEnum())) + "\t" +
         Utf8(FeatureServices::GetDebugDisplayStringForSpecScopeEnum(entry.GetSpecScopeEnum()));
}

}  // namespace

TEST(DictionaryTables, TheBuiltValueDictionaryDumpsAsItsTables) {
  ValueDictionary dictionary(FixtureValueTables());
  // The table supplies only the row order and the key for each lookup; every dumped column comes
  // from the dictionary's entry. A column lost while the dictionary was built therefore shows up
  // as a difference.
  ValueDictionaryTables const& tables = FixtureValueTables();
  struct Case {
    char const* file;
    ValueTable const& table;
  } cases[] = {{"values/some.tsv", tables.some}, {"values/stock.tsv", tables.stock}};
  for (Case const& c : cases) {
    std::vector<std::string> dumped;
    for (std::size_t i = 0; i < c.table.count; ++i)
      dumped.push_back(DumpValue(dictionary.GetValueEntryRef(V(c.table.rows[i].value))));
    // Whole lists are compared, so a missing, additional or displaced row fails as well as a wrong
    // column.
    EXPECT_EQ(dumped, DataLines(c.file)) << c.file;
  }
  EXPECT_EQ(tables.color.count, 0u);  // a table without a file is empty
}

TEST(DictionaryTables, TheBuiltCapabilityDictionaryDumpsAsItsTables) {
  CapabilityDictionary dictionary(FixtureCapabilityTables());
  CapabilityDictionaryTables const& tables = FixtureCapabilityTables();
  struct Case {
    char const* file;
    CapabilityTable const& table;
  } cases[] = {{"capabilities/first.tsv", tables.first}, {"capabilities/additional3.tsv", tables.additional3}};
  // A capability is looked up by its feature and type together, unlike a value, whose number is
  // enough.
  for (Case const& c : cases) {
    std::vector<std::string> dumped;
    for (std::size_t i = 0; i < c.table.count; ++i)
      dumped.push_back(DumpCapability(dictionary.GetCapabilityEntryRef(F(c.table.rows[i].feature), c.table.rows[i].type)));
    EXPECT_EQ(dumped, DataLines(c.file)) << c.file;
  }
}

TEST(DictionaryTables, TheBuiltFeatureDictionaryHoldsEveryRowAsWritten) {
  FeatureDictionary dictionary(FixtureFeatureTables());
  FeatureDictionaryTables const& tables = FixtureFeatureTables();
  std::vector<std::string> lines = DataLines("features/core.tsv");
  // The loop uses one index for the file's lines and the table's rows, so the test stops here
  // unless there are equally many.
  ASSERT_EQ(lines.size(), tables.core.count);
  for (std::size_t i = 0; i < tables.core.count; ++i) {
    FeatureTableRow const& row = tables.core.rows[i];
    FeatureDictionaryEntry const& entry = dictionary.GetFeatureEntryRef(F(row.feature));
    // Builds the first four columns: number, leaf name, list name and syntax. A row without a list
    // name must have an empty column there, not the unique name the entry would answer.
    std::string dumped = std::to_string(row.feature) + "\t" + Utf8(entry.GetFeatureLeafName()) + "\t" +
                         (row.listName ? Utf8(entry.GetUniqueName()) : "") + "\t" +
                         Utf8(AttributeValue::GetDebugDisplayString(entry.GetSyntax()));
    // Only the start of the line is compared, because the columns in the middle are not dumped.
    EXPECT_EQ(lines[i].substr(0, dumped.size()), dumped);
    // The end of the line is found by the tab before the first "ECPSS_" name. Adding 1 skips that
    // tab, and what remains must be that name, a tab and the features with the same values.
    EXPECT_EQ(Utf8(CpssSyntax::GetDebugDisplayString(entry.GetCpssSyntax().GetSyntaxEnum())) + "\t" +
                  Features(entry.GetFeaturesWithSameValues()),
              lines[i].substr(lines[i].find("\tECPSS_") + 1));
    // These two are compared as enumerators with the generated row, not with the text of the file.
    EXPECT_EQ(entry.GetDefaultNameEnum(), row.defaultName);
    EXPECT_EQ(entry.GetParentFeatureTypeEnum(), row.parentType);
  }
  EXPECT_EQ(tables.deprecatedCount, 3u);
  EXPECT_TRUE(dictionary.IsDeprecatedFeature(F(940)));
}

TEST(DictionaryTables, TheDriversDeprecatedFeaturesAndCapabilitySetsAreBuiltIn) {
  EXPECT_EQ(FeatureDictionaryTables::Generated().deprecatedCount, 166u);
  CapabilityDictionaryTables const& capabilities = CapabilityDictionaryTables::Generated();
  EXPECT_EQ(capabilities.scopeExceptions.count, 5u);
  EXPECT_EQ(capabilities.rangeNames.count, 3u);
  EXPECT_EQ(capabilities.possibleNames.count, 25u);
  // Built without fixture tables, unlike the dictionaries in the tests above.
  FeatureDictionary features;
  for (long feature : {1L, 7L, 12L, 14L, 940L}) EXPECT_TRUE(features.IsDeprecatedFeature(F(feature)));
  // 11 and 941 lie next to deprecated numbers, so a check that took a whole range as deprecated
  // would fail here.
  for (long feature : {162L, 941L, 11L}) EXPECT_FALSE(features.IsDeprecatedFeature(F(feature)));
}

TEST(DictionaryTables, TheGeneratorRefusesAMalformedTableWithItsLine) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs that happen at the same time out of each other's
  // folder.
  fs::path folder = fs::temp_directory_path() / ("tlm-tables-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Each text departs from the well-formed table in one respect. In the first, header and row both
  // lack the syntax column; in the second, the header has four columns and the row three.
  struct Case {
    char const* what;
    char const* text;
  } cases[] = {
      {"a missing column", "value\tfeatures\tname\n5001\t1\tunspecified\n"},
      {"a row of the wrong width", "value\tfeatures\tsyntax\tname\n5001\t1\tAVTE_OPTION\n"},
      {"a feature that is no number", "value\tfeatures\tsyntax\tname\n5001\tone\tAVTE_OPTION\tx\n"},
      {"an enumerator of another form", "value\tfeatures\tsyntax\tname\n5001\t1\tavte-option\tx\n"},
      {"text outside printable ASCII", "value\tfeatures\tsyntax\tname\n5001\t1\tAVTE_OPTION\tcaf\xc3\xa9\n"},
  };
  fs::path output = folder / "out.cpp";
  // Writes the text as the input table, runs the generator on it and tells whether the run gave a
  // result. The stream is a temporary that closes at the end of its statement, so the table is
  // completely written before the tool reads it.
  auto generates = [&](char const* text) {
    std::ofstream(folder / "some.tsv") << text;
    return tlm::testing::RunTool({"python3", TLM_SOURCE_DIR "/tools/GenerateDictionaryTables.py", "--kind", "value",
                                  "--function", "F", "--output", output.string(), "some=" + (folder / "some.tsv").string()})
        .has_value();
  };
  // The well-formed table the cases spoil is taken: each refusal below is the generator's verdict.
  ASSERT_TRUE(generates("value\tfeatures\tsyntax\tname\n5001\t1\tAVTE_OPTION\tx\n"));
  // The accepted table may have left an output file, which would make the check for its absence
  // below fail for the wrong reason.
  fs::remove(output);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(generates(c.text));
    // A refusal must also leave no output behind, or a later build step could pick up a partial
    // table.
    EXPECT_FALSE(fs::exists(output));
  }
  fs::remove_all(folder);
}

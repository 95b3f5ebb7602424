// Tests of the mapping-file reader, of the matching rules of model mapping records and of the
// cached-mappings record.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MappingData.h"

namespace {

// Covers the path of a model mapping from text to lookup: the reader joins the lines of a group
// into one "KEY=value;" text per model, a MappingData record answers by key, model name or object
// id, and a byte record stores the whole map to be read back. The tests feed literal data to each
// step and share no state. Parse runs the reader and copies its map into standard strings, which
// compare directly with the expected literals.
std::map<std::u16string, std::u16string> Parse(std::u16string const& text) {
  std::map<CXString, CXString> parsed;
  MappingData::ParseMappingText(CXString(text.c_str()), parsed);
  std::map<std::u16string, std::u16string> plain;
  for (auto const& [key, value] : parsed) plain.emplace(static_cast<LPCWSTR>(key), static_cast<LPCWSTR>(value));
  return plain;
}

using Mappings = std::map<std::u16string, std::u16string>;

struct ParseCase {
  char const* what;
  std::u16string text;
  Mappings expected;
};

TEST(MappingFileFormat, GroupsAndLinesReadAsTheFormatSays) {
  // Results are compared as whole maps, so a model too many fails as well. In the first ALL_MODELS
  // case A and B are named again in the same group, yet get RATEDSPEED=9 once, and C gets it
  // without being named there. ALL_MODELS itself is not a key in the results. Where a bad line
  // ends the file, what came before stays: after "X:" model A is kept with an empty text.
  ParseCase const cases[] = {
      {"bare line feeds", u"Model: A\nRATEDSPEED: 45\nFAMPATH: QKAV", {{u"A", u"RATEDSPEED=45;FAMPATH=QKAV;"}}},
      {"carriage returns", u"Model: A\r\nRATEDSPEED: 45\r\nFAMPATH: QKAV\r\n", {{u"A", u"RATEDSPEED=45;FAMPATH=QKAV;"}}},
      {"blanks around key and value", u"Model:    Talmo Model 31  \n  RATEDSPEED  :  45 \n", {{u"Talmo Model 31", u"RATEDSPEED=45;"}}},
      {"comments and empty lines skipped", u"comment; remark\n\nModel: A\ncomment; x\nX: 1\n", {{u"A", u"X=1;"}}},
      {"entries before the first model dropped", u"X: 1\nModel: A\nY: 2\n", {{u"A", u"Y=2;"}}},
      {"two models share a group", u"Model: A\nModel: B\nX: 1\n", {{u"A", u"X=1;"}, {u"B", u"X=1;"}}},
      {"ALL_MODELS last gives every model so far its entries",
       u"Model: A\nModel: B\nX: 1\nModel: C\nY: 2\nModel: A\nModel: B\nModel: ALL_MODELS\nRATEDSPEED: 9\n",
       {{u"A", u"X=1;RATEDSPEED=9;"}, {u"B", u"X=1;RATEDSPEED=9;"}, {u"C", u"Y=2;RATEDSPEED=9;"}}},
      {"ALL_MODELS first appends to earlier models, the new model gets the entry once",
       u"Model: A\nX: 1\nModel: ALL_MODELS\nModel: C\nZ: 3\n", {{u"A", u"X=1;Z=3;"}, {u"C", u"Z=3;"}}},
      {"a repeated model appends its group", u"Model: A\nX: 1\nModel: B\nY: 2\nModel: A\nZ: 3\n",
       {{u"A", u"X=1;Z=3;"}, {u"B", u"Y=2;"}}},
      {"a line without a colon ends the file", u"Model: A\nX: 1\nbroken line\nModel: B\nY: 2\n", {{u"A", u"X=1;"}}},
      {"an empty value ends the file", u"Model: A\nX:\nModel: B\nY: 2\n", {{u"A", u""}}},
      {"a last comment line without colon ends the file", u"Model: A\nX: 1\ncomment; end", {{u"A", u"X=1;"}}},
      {"a last comment line with a colon is an entry", u"Model: A\nX: 1\ncomment; a: b", {{u"A", u"X=1;comment; a=b;"}}},
      {"the model key is case-sensitive", u"model: A\nX: 1\n", {}},
      {"system object ids stay part of the key", u"Model: A, 1.2.3 ,4.5\nX: 1\n", {{u"A, 1.2.3 ,4.5", u"X=1;"}}},
  };
  for (ParseCase const& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.what;
}

TEST(MappingData, KeySplitsIntoModelAndTrimmedIds) {
  MappingData record(u"Talmo Model 31 , 1.3.6.1.4.1.51234.1 ,, 1.3.6.2", u"X=1;");
  // The key is cut at its commas. Ids lose their outer blanks, while the model keeps the one
  // before the comma; two commas in a row yield an empty id that holds its place.
  EXPECT_EQ(CXString(u"Talmo Model 31 "), record.GetModel());
  ASSERT_EQ(3u, record.GetSysObjectIds().size());
  EXPECT_EQ(CXString(u"1.3.6.1.4.1.51234.1"), record.GetSysObjectIds()[0]);
  EXPECT_EQ(CXString(u""), record.GetSysObjectIds()[1]);
  EXPECT_EQ(CXString(u"1.3.6.2"), record.GetSysObjectIds()[2]);
}

TEST(MappingData, GetDataIsAPlainTextSearch) {
  MappingData record(u"A", u"CONTROLLERFAMILY=Y;CONTROLLERFAMILY_ALT=G;NOTE=SPEED=3;RATEDSPEED=45;LAST=x");
  // SPEED gives 3 because its first hit lies in the value of NOTE, ahead of RATEDSPEED=45. LAST
  // has no closing semicolon, so its value runs to the end of the text.
  struct {
    char16_t const* key;
    char16_t const* expected;
  } const cases[] = {
      {u"CONTROLLERFAMILY", u"Y"}, {u"CONTROLLERFAMILY_ALT", u"G"}, {u"SPEED", u"3"},  // found inside an earlier value
      {u"RATEDSPEED", u"45"},      {u"LAST", u"x"},                 {u"MISSING", u""},
  };
  for (auto const& c : cases) EXPECT_EQ(CXString(c.expected), record.GetData(c.key, nullptr));
  EXPECT_EQ(CXString(), MappingData(u"A", u"KEY-without-equals").GetData(u"KEY", nullptr));
}

TEST(MappingData, MatchesModelWordByWordWithoutTheMakersName) {
  MappingData record(u"Talmo Model31", u"");
  // Case counts, word order does not. Two blanks in a row, or one at either end, add an empty word
  // that the record lacks, so the match fails.
  struct {
    char16_t const* name;
    bool matches;
  } const cases[] = {
      {u"Model31", true},        {u"Talmo Model31", true}, {u"Model31 Talmo", true},
      {u"model31", false},       {u"Talmo  Model31", false},  // the empty word counts
      {u" Model31", false},      {u"Model31 X", false},    {u"", false},
  };
  for (auto const& c : cases)
    EXPECT_EQ(c.matches, record.MatchesModel(c.name));
  EXPECT_FALSE(MappingData(u"Talmo Model 31", u"").MatchesModel(u"Talmo Model 31 "));
  EXPECT_TRUE(MappingData(u"Talmo Model 31", u"").MatchesModel(u"Model 31"));
}

TEST(MappingData, MatchesSysObjectIdByWholeDottedParts) {
  MappingData record(u"A, 1.3.6.1.4.1.51234.1.2, 1.3.6.1.4.1.51234.9", u"");
  // A stored id must be the start of the asked one and stop at a dot or at its end: the pattern
  // ending in 1.2 accepts 1.2.31 but not 1.23. An id that is shorter or has a part in front does
  // not match.
  struct {
    char16_t const* id;
    bool matches;
  } const cases[] = {
      {u"1.3.6.1.4.1.51234.1.2", true},      {u"1.3.6.1.4.1.51234.1.2.31", true}, {u"1.3.6.1.4.1.51234.9.7.7", true},
      {u"1.3.6.1.4.1.51234.1.23", false},    {u"1.3.6.1.4.1.51234.1", false},     {u"9.1.3.6.1.4.1.51234.1.2", false},
      {u"", false},
  };
  for (auto const& c : cases) EXPECT_EQ(c.matches, record.MatchesSysObjectId(c.id));
  EXPECT_FALSE(MappingData(u"A", u"").MatchesSysObjectId(u"1.3.6"));  // no patterns
}

}  // namespace

namespace {

TEST(CachedMappings, RecordRoundTripsAndCutsLongTextsTo16Bits) {
  std::map<CXString, CXString> mappings = {{u"B", u"X=1;"}, {u"A, 1.2", u""}};
  ByteBuffer record = MappingData::WriteCachedMappings(mappings);
  // Count, then key and text of each entry in key order, UTF-16LE with 16-bit byte lengths.
  std::vector<unsigned char> const expected = {2, 0, 0, 0,                                                   // count
                               12, 0, 'A', 0, ',', 0, ' ', 0, '1', 0, '.', 0, '2', 0, 0, 0,  // "A, 1.2", ""
                               2,  0, 'B', 0, 8,   0, 'X', 0, '=', 0, '1', 0, ';', 0};       // "B", "X=1;"
  EXPECT_EQ(expected, std::vector<unsigned char>(record.begin(), record.end()));
  std::vector<std::pair<CXString, CXString>> entries;
  ASSERT_TRUE(MappingData::ReadCachedMappings(record, entries));
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(CXString(u"A, 1.2"), entries[0].first);
  EXPECT_EQ(CXString(u"X=1;"), entries[1].second);

  // A text of 32769 characters (65538 bytes) keeps the length 2 and its first character.
  std::u16string longText(32769, u'L');
  // 65538 is 65536 + 2, so 16 bits keep 2, and just those two bytes of text are stored. Length and
  // data thus agree, which a reader needs to find the next entry.
  ByteBuffer cut = MappingData::WriteCachedMappings({{u"K", CXString(longText.c_str())}});
  EXPECT_EQ(4u + 2 + 2 + 2 + 2, cut.size());
  entries.clear();
  ASSERT_TRUE(MappingData::ReadCachedMappings(cut, entries));
  EXPECT_EQ(CXString(u"L"), entries[0].second);
}

TEST(CachedMappings, DamagedRecordKeepsTheEntriesBeforeTheDamage) {
  ByteBuffer record = MappingData::WriteCachedMappings({{u"A", u"X=1;"}, {u"B", u"Y=2;"}});
  // The count takes 4 bytes and each entry 2 + 2 + 2 + 8 = 14, so the record has 32. Cut to 18 it
  // holds the first entry whole and still fails, because the count promises two; cut to 31 the
  // second entry is dropped rather than returned in part.
  struct {
    std::size_t keep;
    std::size_t entries;
  } const cases[] = {{0, 0}, {3, 0}, {4 + 2 + 2 + 2 + 8, 1}, {record.size() - 1, 1}};
  for (auto const& c : cases) {
    std::vector<std::pair<CXString, CXString>> entries;
    EXPECT_FALSE(MappingData::ReadCachedMappings(ByteBuffer(record.begin(), record.begin() + c.keep), entries));
    EXPECT_EQ(c.entries, entries.size()) << c.keep;
  }
  // A count far beyond the bytes reads what is there.
  record[3] = 0x7F;
  // The count is now 0x7F000002, as its last byte is the highest. Reading has to stop at the end
  // of the bytes, returning both entries but reporting failure.
  std::vector<std::pair<CXString, CXString>> entries;
  EXPECT_FALSE(MappingData::ReadCachedMappings(record, entries));
  EXPECT_EQ(2u, entries.size());
}

}  // namespace

// The general tables of the generated value dictionary (the first table and the last two): how
// many rows each adds and where its groups begin, the values each of their features owns, and
// keyword lookups of values that share names with those of other features.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "ExceptionClasses.h"
#include "FixtureDictionaries.h"

namespace {

std::vector<long> Enums(FeatureIdList const& list) {
  std::vector<long> enums;
  for (unsigned int i = 0; i < list.GetNumberOfFeatures(); ++i) enums.push_back(list.GetFeature(i).GetFeatureEnum());
  return enums;
}

std::vector<long> Range(long first, long last) {
  std::vector<long> values;
  for (long value = first; value <= last; ++value) values.push_back(value);
  return values;
}

class GeneralValueTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_dictionary = new ValueDictionary(); }
  static void TearDownTestSuite() {
    delete s_dictionary;
    s_dictionary = nullptr;
  }
  static ValueDictionaryTables const& Tables() { return ValueDictionaryTables::Generated(); }

  // The value enums a feature owns in the built dictionary, sorted.
  static std::vector<long> ValuesOf(long feature) {
    std::vector<long> values;
    if (!s_dictionary->AnyExist(F(feature))) return values;
    for (ValueDictionaryEntry const* entry : s_dictionary->GetValueEntryRefs(F(feature)))
      values.push_back(entry->GetValueEnum());
    std::sort(values.begin(), values.end());
    return values;
  }

  static ValueDictionary* s_dictionary;
};

ValueDictionary* GeneralValueTables::s_dictionary = nullptr;

}  // namespace

TEST_F(GeneralValueTables, EachTableAddsItsRowsAsKeywordsInTheirGroups) {
  // Where each group of rows begins: its table, the row's place, its value enum and keyword.
  struct Case {
    char const* table;
    ValueTable const& rows;
    std::size_t row;
    long value;
    char16_t const* name;
  } cases[] = {
      {"some", Tables().some, 0, 5001, u"unspecified"},      // job, document and image values
      {"some", Tables().some, 144, 5461, u"right-hand-fold"},
      {"some", Tables().some, 145, 5473, u"fast-draft"},     // quality, output, layout, environment
      {"some", Tables().some, 302, 7492, u"drv-units-inches"},
      {"some", Tables().some, 303, 7280, u"drv-saved-settings-default-settings"},  // saved settings, options
      {"some", Tables().some, 457, 9831, u"keen-eservices"},
      {"more", Tables().more, 0, 7788, u"not-installed"},  // finishers, job states, families, languages
      {"more", Tables().more, 163, 7903, u"create-background-form"},
      {"more", Tables().more, 164, 8070, u"saved-job"},  // colour, device, job and restriction values
      {"more", Tables().more, 329, 9932, u"application/vnd.talmo-vcdl+xml"},
      {"more2", Tables().more2, 0, 10208, u"portrait"},
      {"more2", Tables().more2, 1, 10209, u"landscape"},
  };
  EXPECT_EQ(Tables().some.count, 458u);
  EXPECT_EQ(Tables().more.count, 330u);
  EXPECT_EQ(Tables().more2.count, 2u);
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.row));
    ASSERT_LT(c.row, c.rows.count);
    EXPECT_EQ(c.rows.rows[c.row].value, c.value);
    EXPECT_EQ(s_dictionary->GetValueEntryRef(V(c.value)).GetValueName(), CXString(c.name));
  }
  for (ValueTable const* table : {&Tables().some, &Tables().more, &Tables().more2})
    for (std::size_t i = 0; i < table->count; ++i) {
      ValueDictionaryEntry const& entry = s_dictionary->GetValueEntryRef(V(table->rows[i].value));
      EXPECT_EQ(entry.GetSyntax(), AttributeValue::AVTE_OPTION) << table->rows[i].value;
      EXPECT_EQ(entry.GetDisplayString(), entry.GetValueName()) << table->rows[i].value;
    }
}

TEST_F(GeneralValueTables, GeneratedValuesRunFrom5001To10209AndLeaveGaps) {
  ValueDictionaryTables const& t = Tables();
  LONG highest = 0, lowest = 1L << 30;
  for (ValueTable const* table : {&t.some, &t.stock, &t.inputTray, &t.moreStatus, &t.ms, &t.color, &t.finishing,
                                  &t.lanFax, &t.more, &t.more2})
    for (std::size_t i = 0; i < table->count; ++i) {
      highest = std::max(highest, table->rows[i].value);
      lowest = std::min(lowest, table->rows[i].value);
    }
  EXPECT_EQ(lowest, 5001);
  EXPECT_EQ(highest, 10209);
  EXPECT_EQ(t.more2.rows[t.more2.count - 1].value, 10209);  // the last value the dictionary adds
  for (long gap : {7806L, 7823L}) EXPECT_FALSE(s_dictionary->Exists(V(gap))) << gap;
}

// The features of these tables get no value from any other table: what a feature owns is
// exactly the rows that name it. The wildcard feature and the first group's features are left
// out, since other tables may add to them.
TEST_F(GeneralValueTables, AFeatureOwnsExactlyTheRowsThatNameIt) {
  std::map<long, std::set<long>> rowsOf;
  auto gather = [&](ValueTable const& table, std::size_t first) {
    for (std::size_t i = first; i < table.count; ++i)
      for (std::size_t n = 0; n < table.rows[i].featureCount; ++n)
        rowsOf[table.rows[i].features[n]].insert(table.rows[i].value);
  };
  gather(Tables().some, 145);
  gather(Tables().more, 0);
  gather(Tables().more2, 0);
  for (auto const& [feature, values] : rowsOf)
    EXPECT_EQ(ValuesOf(feature), std::vector<long>(values.begin(), values.end())) << feature;
}

TEST_F(GeneralValueTables, FeaturesOwnTheNumberOfValuesOfTheirLines) {
  struct Case {
    long feature;
    unsigned int count;
  } cases[] = {
      {639, 6},  {641, 6},  {844, 6},  {843, 6},  {848, 6},  {849, 6},  // password encryption
      {91, 61},  {92, 61},  {93, 61},                                  // halftones
      {139, 35},                                                       // output bins
      {237, 3},  {238, 3},  {436, 3},  {77, 3},   {762, 3},  {432, 3},  // units
      {268, 18}, {928, 18}, {262, 18}, {264, 8},  {269, 8},
      {263, 69}, {489, 3},  {418, 3},  {419, 2},  {750, 2},  {279, 7},  {868, 24}, {285, 5}, {574, 7}, {860, 28},
      {36, 14},  {646, 15}, {2292, 2}, {467, 1},  {541, 1},  {721, 1},
      {140, 0},  // "adjust-cyan-red" takes numbers, not keywords
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.feature);
    EXPECT_EQ(s_dictionary->NumberOfEntries(F(c.feature)), c.count);
    EXPECT_EQ(s_dictionary->AnyExist(F(c.feature)), c.count != 0);
  }
  EXPECT_THROW(s_dictionary->GetValueEntryRefs(F(140)), ExceptionUnknownKeyRequest);
  EXPECT_EQ(ValuesOf(285), Range(8430, 8434));
  EXPECT_EQ(ValuesOf(646), Range(8800, 8814));
  EXPECT_EQ(ValuesOf(2292), (std::vector<long>{9787, 9788}));  // a feature without a dictionary entry
  EXPECT_EQ(ValuesOf(628), (std::vector<long>{8835, 8836, 8837}));
  EXPECT_EQ(ValuesOf(612), ValuesOf(628));
  EXPECT_EQ(ValuesOf(613), ValuesOf(628));
}

TEST_F(GeneralValueTables, ValuesOfSeveralFeaturesKeepTheirFeaturesInLineOrder) {
  struct Case {
    long value;
    char16_t const* name;
    std::vector<long> features;
  } cases[] = {
      {5001, u"unspecified", {1}},
      {5410, u"collated", {45, 6}},
      {8793, u"md5", {639, 641, 844, 843, 848, 849}},
      {5640, u"none", {91, 92, 93}},
      {9551, u"use-pdl", {91, 92, 93}},
      {9440, u"center-bottom", {139}},
      {7610, u"on", {218, 217}},
      {7172, u"blended", {156, 372}},
      {7202, u"wm-type-text", {158, 373}},
      {8836, u"explorer", {612, 628, 613}},
      {7930, u"drv-prompt-at-device", {291, 428, 429, 482}},
      {9614, u"mismatch-size-fit-to-page", {714, 715}},
      {7491, u"drv-units-millimeters", {237, 238, 436, 77, 762, 432}},
      {7071, u"tesslar-adjustable", {151}},
      {7283, u"drv-saved-settings-app-settings", {220, 565}},
      {7842, u"768", {268, 928}},
      {7788, u"not-installed", {263}},
      {8001, u"PM", {41, 344}},
      {8012, u"tlmd-margins-tqm-ps-consistent-pagination", {311, 813}},
      {8420, u"use-document-name", {467, 541}},
      {5024, u"600 x 1200 x 3", {470, 8}},
      {8753, u"16422", {655, 619}},
      {9607, u"manual-check", {711, 854}},
      {10209, u"landscape", {934}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.value);
    ValueDictionaryEntry const& entry = s_dictionary->GetValueEntryRef(V(c.value));
    EXPECT_EQ(entry.GetValueName(), CXString(c.name));
    EXPECT_EQ(entry.GetDisplayString(), CXString(c.name));
    EXPECT_EQ(entry.GetSyntax(), AttributeValue::AVTE_OPTION);
    EXPECT_EQ(Enums(entry.GetAssociatedFeatures()), c.features);
    for (long feature : c.features)
      EXPECT_EQ(&s_dictionary->GetValueEntryRef(F(feature), CXString(c.name)), &entry) << feature;
  }
}

TEST_F(GeneralValueTables, AKeywordNamesTheValueOfItsOwnFeatureExactly) {
  struct Case {
    long feature;
    char16_t const* name;
    long value;  // 0: the feature has no value of that name
  } cases[] = {
      // "none" under many features, each its own value.
      {59, u"none", 5510}, {63, u"none", 5530}, {87, u"none", 5591}, {91, u"none", 5640}, {147, u"none", 6360},
      {449, u"none", 8180}, {639, u"none", 8790}, {820, u"none", 10167}, {239, u"none", 7620}, {814, u"none", 9816},
      {692, u"none", 9565}, {699, u"none", 9546}, {706, u"none", 9585}, {708, u"none", 9595}, {46, u"none", 0},
      // Same keywords of other features.
      {53, u"Disabled", 5490}, {54, u"Disabled", 8390}, {658, u"Disabled", 9467}, {691, u"Disabled", 9561},
      {52, u"standard", 5471}, {150, u"standard", 7060}, {692, u"standard", 9567}, {687, u"standard", 9540},
      {699, u"standard", 9545}, {706, u"standard", 9586},
      {52, u"automatic", 5475}, {139, u"automatic", 6380}, {671, u"automatic", 9517}, {57, u"automatic", 8410},
      {458, u"installed", 8301}, {756, u"installed", 9700}, {265, u"installed", 7835}, {651, u"installed", 9415},
      {263, u"installed", 7787}, {263, u"not-installed", 7788}, {489, u"not-installed", 8640},
      {263, u"sbm", 7813}, {489, u"sbm", 8642},
      {268, u"512", 7840}, {928, u"512", 7840},
      {470, u"600 x 1200 x 3", 5024}, {8, u"600 x 1200 x 3", 5024}, {470, u"1200 x 600 x 3", 5025},
      {470, u"600x1200x3", 0},
      {279, u"3", 10100}, {279, u"2", 0},
      {868, u"job-password-wait", 10199},
      {139, u"stacker1", 6387}, {139, u"stacker-1", 6403},
      // Case, underscores and prefixes stand as they were listed.
      {44, u"Use-Application-Copies", 5400}, {44, u"use-application-copies", 0},
      {236, u"application/vnd.hp-PCL", 8631}, {64, u"application/X-fast-reprint-and-dri", 5551},
      {767, u"On", 9736}, {58, u"On", 5500}, {218, u"on", 7610}, {218, u"On", 0},
      {52, u"600_DPI", 5476}, {2329, u"tlmd-allow-edit", 10095}, {2329, u"allow-edit", 0},
      {574, u"tlmd-qpd-family-v", 8844}, {574, u"tlmd-qpd-family_v", 0}, {574, u"tlmd-qpd-family_e_mono", 10181},
      {485, u"color-access-show_ui", 8602}, {62, u"apply-througout-job", 8150},
      {825, u"tlmd-device-clips-punched-media", 9825}, {253, u"drv-isnot-inbox", 7451},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.feature) + " " + tlm::platform::Utf16ToUtf8(c.name));
    EXPECT_EQ(s_dictionary->Exists(F(c.feature), CXString(c.name)), c.value != 0);
    if (c.value)
      EXPECT_EQ(s_dictionary->GetValueEntryRef(F(c.feature), CXString(c.name)).GetValueEnum(), V(c.value));
    else
      EXPECT_THROW(s_dictionary->GetValueEntryRef(F(c.feature), CXString(c.name)), ExceptionUnknownKeyRequest);
  }
}

TEST_F(GeneralValueTables, ValuesAreAddedInTheirLinesOrderNotByNumber) {
  // Consecutive rows of one table, as the dictionary adds them.
  struct Case {
    ValueTable const& table;
    std::vector<long> run;
  } cases[] = {
      {Tables().some, {10167, 10166, 10168}},
      {Tables().some, {5621, 5620, 5622}},
      {Tables().some, {5683, 5696, 5697, 5698, 5684}},
      {Tables().some, {7460, 7462, 7463, 7465, 7467, 7466, 7461, 7464, 7468}},
      {Tables().some, {7781, 7869, 7780, 8881}},
      {Tables().more, {8359, 8358, 8357, 8356, 8355, 8354, 10100}},
      {Tables().more, {7829, 8888, 7864}},
      {Tables().more, {9416, 9415}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.run.front());
    std::size_t at = 0;
    while (at < c.table.count && c.table.rows[at].value != c.run.front()) ++at;
    ASSERT_LE(at + c.run.size(), c.table.count);
    for (std::size_t i = 0; i < c.run.size(); ++i) EXPECT_EQ(c.table.rows[at + i].value, c.run[i]);
  }
}

// Keyword values belong to option features (for a list feature, to one whose items are options),
// so that a keyword read from outside finds its feature. Only the features present in this build's
// feature dictionary are checked; feature 2292 has no entry at all.
TEST_F(GeneralValueTables, TheFeaturesOfQualityOutputAndLaterValuesAreOptionFeatures) {
  FeatureDictionary features;
  struct Part {
    ValueTable const& table;
    std::size_t first, end;
  } parts[] = {
      {Tables().some, 145, 303}, {Tables().more, 0, Tables().more.count}, {Tables().more2, 0, Tables().more2.count}};
  for (Part const& part : parts)
    for (std::size_t i = part.first; i < part.end; ++i)
      for (std::size_t n = 0; n < part.table.rows[i].featureCount; ++n) {
        long feature = part.table.rows[i].features[n];
        if (!features.Exists(F(feature))) continue;
        EXPECT_EQ(features.GetFeatureEntryRef(F(feature)).GetSyntax(), AttributeValue::AVTE_OPTION) << feature;
      }
  EXPECT_FALSE(features.Exists(F(2292)));
}

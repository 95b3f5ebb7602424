// Tests of the product strings: which text number names a feature or value on fixture models of
// every controller family (a product cabinet made by gcab), callers' texts, and the texts loaded
// from the English text library.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "ProductData.h"
#include "ProductDataFixture.h"
#include "ProductStringLoader.h"
#include "ProductStringNumbers.h"
#include "TextResourceLoader.h"
#include "tlmwin/handles.h"
#include "tlmwin/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace productdatatest;
using tlm::testing::TempRoot;

// The fixture models: name, product id, controller family letter and further mapping entries.
struct FixtureModel {
  char const* model;
  char const* product;
  char const* family;
  char const* entries;
};
constexpr FixtureModel kModels[] = {
    {"Pendra Z110", "Z110", "M", ""},
    {"Pendra Z108", "Z108", "M", ""},
    {"Pendra QKBN", "QKBN", "M", ""},
    {"Cavrel QKAE", "QKAE", "E", "ZVTK_SUPPORT: 1.0\r\n"},
    {"Sorvik 1.2", "QKAV", "Y", "PLATFORMVERSION: 1.2\r\n"},
    {"Sorvik 1.3", "QKAV", "Y", "PLATFORMVERSION: 1.3\r\n"},
    {"Sorvik Stock", "QKAV", "Y", "PLATFORMVERSION: 5.2\r\n"},
    {"Sorvik Vont", "QKAV", "Y", "PLATFORMVERSION: 5.2\r\nVONT_SUPPORT: 1\r\n"},
    {"Sorvik QKAX", "QKAX", "Y", "PLATFORMVERSION: 5.2\r\n"},
    {"Sorvik QKAU", "QKAU", "Y", "PLATFORMVERSION: 5.2\r\nVONT_SUPPORT: 1\r\n"},
    {"Sorvik QKAY", "QKAY", "Y", "PLATFORMVERSION: 5.2\r\n"},
    {"Sorvik Z113", "Z113", "Y", "PLATFORMVERSION: 5.2\r\n"},
    {"Olvarin QKBD", "QKBD", "G", ""},
    {"Olvarin QKBG", "QKBG", "G", ""},
    {"Olvarin Zvtk", "QKBD", "G", "ZVTK_SUPPORT: 2.0\r\n"},
    {"Morvane QKBP", "QKBP", "D", ""},
    {"Morvane Zvtk", "QKBP", "D", "ZVTK_SUPPORT: 2.0\r\n"},
    {"Model QKAZ", "QKAZ", "Y", "VONT_SUPPORT: 1\r\n"},
    {"Model QKAT", "QKAT", "Y", "VONT_SUPPORT: 1\r\n"},
    {"Model QKBI", "QKBI", "Y", "VONT_SUPPORT: 1\r\n"},
    {"Model Z104", "Z104", "Y", "VONT_SUPPORT: 1\r\n"},
    {"Model QKBN Sorvik", "QKBN", "Y", "VONT_SUPPORT: 1\r\n"},
};

// One transient product of all fixture models, unpacked once for the whole suite.
class ProductStringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string gcab = tlm::testing::FindTool("gcab");
    if (gcab.empty()) return;
    s_root = std::make_unique<TempRoot>();
    fs::path tree = s_root->Path() / "tree";
    std::string map;
    for (FixtureModel const& m : kModels)
      map += std::string("Model: ") + m.model + "\r\nFAMPATH: " + m.product + "\r\nCONTROLLERFAMILY: " + m.family +
             "\r\n" + m.entries;
    WriteFile(tree / "V5.0" / "tlmFIXKq.map", map);
    fs::path cabinet = s_root->Path() / "c" / "tlmFIXKq.cab";
    fs::create_directories(cabinet.parent_path());
    if (RunTool({gcab, "-c", "-z", cabinet.string(), "V5.0/tlmFIXKq.map"}, tree).exitCode != 0) return;
    fs::create_directories(s_root->Path() / "c" / "strings");
    s_product = std::make_unique<ProductData>();
    s_ready =
        s_product->UnpackProductCabFile(CXString(tlm::platform::UnmapPath(cabinet).c_str()), CXString(u"C:\\strings"));
  }
  static void TearDownTestSuite() {
    s_product.reset();
    s_root.reset();
  }
  void SetUp() override {
    if (!s_ready) GTEST_SKIP() << "gcab is not installed or the fixture cabinet could not be made";
    tlm::platform::SystemRoot::Use(s_root->Path());
  }

  // The product data of a fixture model.
  static ProductData& Model(char const* name) {
    s_product->Initialize(INVALID_HANDLE_VALUE, CXString(tlm::platform::Utf8ToUtf16(name).c_str()),
                          ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    EXPECT_TRUE(s_product->IsValidated()) << name;
    return *s_product;
  }

  static std::unique_ptr<TempRoot> s_root;
  static std::unique_ptr<ProductData> s_product;
  static bool s_ready;
};

std::unique_ptr<TempRoot> ProductStringTest::s_root;
std::unique_ptr<ProductData> ProductStringTest::s_product;
bool ProductStringTest::s_ready = false;

}  // namespace

// The value and its expected text number on a model; 0: no product string.
struct ValueCase {
  char const* model;
  LONG value;
  UINT text;
};

TEST_F(ProductStringTest, ValueTextsFollowFamilyProductAndPlatform) {
  ValueCase const cases[] = {
      // Pendra: its own table first, then print quality, then the general table.
      {"Pendra Z110", 6381, 1741},
      {"Pendra QKBN", 6381, 10293},
      {"Pendra Z110", 6386, 1740},
      {"Pendra QKBN", 6386, 10294},
      {"Pendra QKBN", 6389, 10294},
      {"Pendra QKBN", 6405, 41310},
      {"Pendra QKBN", 6856, 32040},
      {"Pendra Z108", 5470, 1681},
      {"Pendra QKBN", 5470, 44001},
      {"Pendra QKBN", 5472, 607},
      {"Pendra QKBN", 7153, 300},
      {"Pendra Z108", 7153, 10349},
      {"Pendra QKBN", 20214, 300},
      {"Pendra QKBN", 20223, 14005},
      {"Pendra QKBN", 7899, 10080},
      {"Pendra QKBN", 8785, 10458},
      {"Pendra QKBN", 8786, 10457},
      // Cavrel: the stock table (no "VONT_SUPPORT"), then its own bins; colour texts of its own.
      {"Cavrel QKAE", 6807, 32011},
      {"Cavrel QKAE", 6384, 10304},
      {"Cavrel QKAE", 6405, 1451},
      {"Cavrel QKAE", 6381, 10293},
      {"Cavrel QKAE", 5474, 41300},
      {"Cavrel QKAE", 5472, 607},
      {"Cavrel QKAE", 6010, 344},
      {"Cavrel QKAE", 6012, 345},
      {"Cavrel QKAE", 6043, 345},
      {"Cavrel QKAE", 6061, 349},
      {"Cavrel QKAE", 7153, 10349},
      {"Cavrel QKAE", 20223, 10359},
      // Sorvik: the early platforms name their bins their own way, up to version 1.2.
      {"Sorvik 1.2", 6382, 10299},
      {"Sorvik 1.2", 6384, 10304},
      {"Sorvik 1.2", 6405, 1451},
      {"Sorvik 1.2", 6381, 10293},
      {"Sorvik 1.3", 6382, 10302},
      {"Sorvik 1.3", 6384, 44028},
      {"Sorvik 1.3", 6405, 44035},
      {"Sorvik 1.3", 6010, 379},
      {"Sorvik 1.3", 6012, 10552},
      {"Sorvik 1.3", 5474, 44005},
      {"Sorvik 1.3", 7899, 10087},
      {"Sorvik 1.3", 8260, 36057},
      // The stock table: no "VONT_SUPPORT" or the product QKAU, but never QKAX.
      {"Sorvik Stock", 6856, 10525},
      {"Sorvik Stock", 6820, 10527},
      {"Sorvik Vont", 6856, 42421},
      {"Sorvik Vont", 6820, 42414},
      {"Sorvik Vont", 6807, 44055},
      {"Sorvik QKAU", 6856, 10525},
      {"Sorvik QKAX", 6856, 42421},
      {"Sorvik QKAX", 6820, 32051},
      {"Sorvik QKAY", 6820, 42414},
      {"Sorvik QKAY", 6822, 32033},
      {"Sorvik QKAY", 6857, 42422},
      {"Sorvik Z113", 6809, 32032},
      {"Sorvik Z113", 6822, 32029},
      {"Sorvik Stock", 6809, 10001},
      // QKAX names three bins of its own and two trays.
      {"Sorvik QKAX", 6381, 40994},
      {"Sorvik QKAX", 6403, 10486},
      {"Sorvik QKAX", 6415, 40993},
      {"Sorvik QKAX", 6386, 44030},
      {"Sorvik QKAX", 7151, 388},
      {"Sorvik QKAX", 7157, 388},
      {"Sorvik QKAX", 20232, 388},
      // Olvarin and Morvane bins only without the job-ticket option ("ZVTK_SUPPORT" blank).
      {"Olvarin QKBD", 6381, 10303},
      {"Olvarin QKBD", 6389, 10298},
      {"Olvarin QKBG", 6389, 10302},
      {"Olvarin QKBD", 9440, 40993},
      {"Olvarin QKBD", 7158, 389},
      {"Olvarin QKBD", 5474, 41300},
      {"Olvarin Zvtk", 6381, 10293},
      {"Olvarin Zvtk", 6389, 44031},
      {"Olvarin Zvtk", 7158, 389},
      {"Morvane QKBP", 6380, 10292},
      {"Morvane QKBP", 6403, 41309},
      {"Morvane QKBP", 6413, 1597},
      {"Morvane QKBP", 7622, 10431},
      {"Morvane Zvtk", 6380, 264},
      {"Morvane Zvtk", 6403, 44033},
      // Product rules of the general table.
      {"Model Z104", 7151, 36065},
      {"Model Z104", 20232, 36065},
      {"Model QKBI", 6879, 42925},
      {"Sorvik 1.3", 6879, 42910},
      {"Model QKBI", 6881, 42926},
      {"Model QKAT", 8260, 10519},
      {"Model QKBN Sorvik", 8785, 10458},
      {"Sorvik 1.3", 8785, 11311},
      {"Sorvik 1.3", 7622, 40169},
      // Shared texts and runs of consecutive values.
      {"Sorvik 1.3", 6884, 264},
      {"Sorvik 1.3", 7165, 264},
      {"Sorvik 1.3", 5530, 10058},
      {"Sorvik 1.3", 7890, 10058},
      {"Sorvik 1.3", 6418, 11073},
      {"Sorvik 1.3", 6018, 11090},
      {"Sorvik 1.3", 6515, 31519},
      {"Sorvik 1.3", 6513, 31546},
      {"Sorvik 1.3", 6514, 31547},
      {"Sorvik 1.3", 7900, 41020},
      {"Sorvik 1.3", 6430, 31500},
      {"Sorvik 1.3", 6440, 31510},
      {"Sorvik 1.3", 6393, 1584},
      {"Sorvik 1.3", 6402, 1593},
      {"Sorvik 1.3", 7120, 502},
      {"Sorvik 1.3", 7146, 528},
      {"Sorvik 1.3", 8775, 41007},
      {"Sorvik 1.3", 8781, 41013},
      // Values outside every table.
      {"Sorvik 1.3", 9860, 0},
      {"Pendra QKBN", 9860, 0},
      {"Cavrel QKAE", 5001, 0},
  };
  for (ValueCase const& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.value));
    EXPECT_EQ(ProductStringNumbers(Model(c.model)).ForValue(c.value), c.text);
  }
}

TEST_F(ProductStringTest, FeatureTextsDependOnTheProductOnly) {
  ValueCase const cases[] = {
      {"Model QKAZ", 263, 42219},  {"Sorvik 1.3", 263, 40240},  {"Model QKAT", 458, 11165},
      {"Sorvik QKAY", 458, 11165}, {"Pendra QKBN", 458, 40244}, {"Cavrel QKAE", 36, 40998},
      {"Cavrel QKAE", 635, 40998}, {"Cavrel QKAE", 46, 40999},  {"Cavrel QKAE", 115, 41000},
      {"Cavrel QKAE", 143, 41000}, {"Cavrel QKAE", 193, 41001}, {"Morvane QKBP", 619, 11089},
      {"Morvane QKBP", 2, 0},      {"Morvane QKBP", 6381, 0},
  };
  for (ValueCase const& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.value));
    EXPECT_EQ(ProductStringNumbers(Model(c.model)).ForFeature(c.value), c.text);
  }
}

TEST_F(ProductStringTest, ACallersTextWinsAndTheFirstOneStays) {
  ASSERT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
  ProductStringLoader loader(Model("Pendra Z110"));
  EXPECT_EQ(loader.GetStringForValue(6381), CXString(u"Top Output Tray"));
  loader.SetStringForValue(6381, CXString(u"Upper Bin"));
  loader.SetStringForValue(6381, CXString(u"Second Name"));
  EXPECT_EQ(loader.GetStringForValue(6381), CXString(u"Upper Bin"));
  ProductStringLoader copy(loader);
  EXPECT_EQ(copy.GetStringForValue(6381), CXString(u"Upper Bin"));
  EXPECT_EQ(loader.GetStringForValue(6386), CXString(u"High-Capacity Stacker"));
  EXPECT_EQ(loader.GetStringForFeature(46), CXString(u"2-Sided Printing"));
  EXPECT_TRUE(loader.GetStringForValue(9860).IsEmpty());
  EXPECT_TRUE(loader.GetStringForFeature(1).IsEmpty());
  EXPECT_TRUE(loader.LoadStringW(999999).IsEmpty());
  EXPECT_EQ(loader.LoadStringW(41001), CXString(u"Paper Source"));
}

// Every text number of the tables names a text of the English library, and the general table
// holds each of its values once.
TEST(ProductStringTables, EveryTextNumberHasAnEnglishText) {
  ASSERT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
  ProductStringTables const& t = ProductStringTables::Generated();
  for (ProductStringTable const* table : {&t.features, &t.pendra, &t.stock, &t.quality, &t.sorvik, &t.cavrel, &t.qkax,
                                          &t.olvarin, &t.morvane, &t.general}) {
    ASSERT_GT(table->count, 0u);
    for (std::size_t i = 0; i < table->count; ++i)
      EXPECT_FALSE(TextResourceLoader::LoadStringW(table->rows[i].text).IsEmpty())
          << table->rows[i].key << " " << table->rows[i].text;
  }
  std::set<LONG> values;
  for (std::size_t i = 0; i < t.general.count; ++i) values.insert(t.general.rows[i].key);
  EXPECT_EQ(values.size(), 315u);
  // Rows without a rule end a value's rows: every value of the general table has a text on any printer.
  for (LONG value : values) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < t.general.count; ++i)
      if (t.general.rows[i].key == value) last = i;
    EXPECT_EQ(t.general.rows[last].families, 0u) << value;
    EXPECT_EQ(t.general.rows[last].productCount, 0u) << value;
  }
}

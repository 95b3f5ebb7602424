// Tests of product cabinets: the packed cabinets against cabextract, fixture cabinets made by
// gcab, the post-processing of an unpacked tree, damaged and escaping cabinets, and the
// mappings cached in the printer data.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CCabFileMpt.h"
#include "ProductData.h"
#include "ProductDataFixture.h"
#include "tlmwin/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace productdatatest;
using tlm::testing::TempRoot;

// Every file below a folder, relative, with its content.
std::map<std::string, std::string> TreeOf(fs::path const& folder) {
  std::map<std::string, std::string> tree;
  for (auto const& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) tree[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  return tree;
}

CXString Windows(fs::path const& path) { return CXString(tlm::platform::UnmapPath(path).c_str()); }

class ProductCabinetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_gcab = FindTool("gcab");
    m_cabextract = FindTool("cabextract");
    MakeColourFolder();
  }

  // A product cabinet "tlm<id>Kq.cab" made by gcab in `out` from a tree with a nested cabinet two
  // folders deep, a ".Libera" pair, a lone ".Libera" folder and colour profiles.
  void MakeFixtureCabinet(std::string const& id, fs::path const& out) {
    fs::path tree = m_root.Path() / ("tree-" + id);
    fs::path inner = m_root.Path() / ("inner-" + id);
    WriteFile(inner / "Deep.xml", "<Deep/>");
    ASSERT_EQ(0, RunTool({m_gcab, "-c", "-z", "Inner.cab", "Deep.xml"}, inner).exitCode);
    WriteFile(tree / "V5.0" / ("tlm" + id + ".map"),
              "Model: Talmo Model 90\r\nFAMPATH: " + id + "\r\nCONTROLLERFAMILY: Y\r\nMARG: " + id + "\\A\\B\\Deep.xml\r\n");
    fs::create_directories(tree / "V5.0" / id / "A" / "B");
    fs::copy_file(inner / "Inner.cab", tree / "V5.0" / id / "A" / "B" / "Inner.cab");
    WriteFile(tree / "V5.0" / id / "PWarden" / "One.xml", "one");
    WriteFile(tree / "V5.0" / id / "PWarden" / "Two.xml", "two");
    WriteFile(tree / "V5.0" / id / "PWarden" / "Sub" / "Three.xml", "three");
    WriteFile(tree / "V5.0" / id / "PWarden.LIBERA" / "Two.xml", "own two");
    WriteFile(tree / "V5.0" / id / ".Libera" / "Alone.xml", "alone");
    WriteFile(tree / "V5.0" / id / ("Plain" + id + ".icc"), "icc");
    WriteFile(tree / "V5.0" / id / ("Coated" + id + ".IcM"), "icm");
    std::vector<std::string> args = {m_gcab, "-c", "-z", (out / ("tlm" + id + "Kq.cab")).string()};
    for (auto const& [name, content] : TreeOf(tree)) args.push_back(name);
    ASSERT_EQ(0, RunTool(args, tree).exitCode);
  }

  TempRoot m_root;
  std::string m_gcab, m_cabextract;
};

TEST_F(ProductCabinetTest, PackedCabinetsAreListedByCabextractAndUnpackToTheSameTree) {
  if (m_cabextract.empty()) GTEST_SKIP() << "cabextract is not installed";
  if (!fs::exists(PackageFolder() / "tlmQKBNKq.cab")) GTEST_SKIP() << "the product cabinets are not built";
  for (char const* name : {"tlmQKAVKq.cab", "tlmQKBPKq.cab", "tlmQKAEKq.cab", "tlmQKBDKq.cab", "tlmQKBNKq.cab",
                           "tlmDTDKq.cab", "tlmJARKq.cab"}) {
    SCOPED_TRACE(name);
    fs::path cabinet = PackageFolder() / name;
    ToolRun listing = RunTool({m_cabextract, "-l", cabinet.string()}, m_root.Path());
    ASSERT_EQ(0, listing.exitCode) << listing.out;
    fs::path theirs = m_root.Path() / "theirs" / name, ours = m_root.Path() / "c" / "ours" / name;
    fs::create_directories(theirs);
    fs::create_directories(ours);
    ASSERT_EQ(0, RunTool({m_cabextract, "-q", "-d", theirs.string(), cabinet.string()}, m_root.Path()).exitCode);
    CCabFileMpt extractor;
    CXString from = Windows(cabinet), to = Windows(ours);
    int result = 0;
    ASSERT_EQ(1, extractor.ExtractCabFile(from, to, result, CCabFileMpt::eAlwaysOverwrite)) << result;
    EXPECT_EQ(TreeOf(theirs), TreeOf(ours));
    // The packed XML data files are well-formed; the PDL command tables are left out, as their
    // ampersand-named commands are no XML entities.
    std::string xmllint = FindTool("xmllint");
    for (auto const& [file, content] : TreeOf(theirs)) {
      if (xmllint.empty() || !file.ends_with(".xml") || file.ends_with("Pdl.xml")) continue;
      ToolRun check = RunTool({xmllint, "--noout", (theirs / file).string()}, m_root.Path());
      EXPECT_EQ(0, check.exitCode) << file << ": " << check.out;
    }
  }
  std::string listing = RunTool({m_cabextract, "-l", (PackageFolder() / "tlmQKBNKq.cab").string()}, m_root.Path()).out;
  for (char const* entry : {"V5.0/tlmQKBN.map", "V5.0/PendraPdl.xml", "V5.0/QKBN/Halftones.cab", "V5.0/QKBN/PWarden.Libera/Rules.xml",
                            "V5.0/QKBN/TlmQKBNPlain.icc"})
    EXPECT_NE(listing.find(entry), std::string::npos) << entry;
}

TEST_F(ProductCabinetTest, UnpackingPostProcessesTheTreeByDriverLanguage) {
  if (m_gcab.empty()) GTEST_SKIP() << "gcab is not installed";
  MakeFixtureCabinet("QKZA", m_root.Path());
  MakeFixtureCabinet("QKZB", m_root.Path());
  ProductPrinter pcl(m_root, u"Fixture PCL", "QKZA", m_root.Path(), "pclxl");
  ProductPrinter ps(m_root, u"Fixture PS", "QKZB", m_root.Path(), "postscript");
  fs::path colour = tlm::platform::SystemDirectory() / "spool" / "drivers" / "color";

  for (auto [printer, id, postScript] : {std::tuple{&pcl, "QKZA", false}, std::tuple{&ps, "QKZB", true}}) {
    SCOPED_TRACE(id);
    ProductData product(printer->Handle(), u"Talmo Model 90", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    ASSERT_TRUE(product.IsValidated());
    fs::path model = ProductDataFolder(m_root) / (std::string("tlm") + id + "Kq") / "V5.0" / id;
    // The nested cabinet two folders deep is unpacked in place and gone.
    EXPECT_EQ("<Deep/>", ReadFile(model / "A" / "B" / "Deep.xml"));
    EXPECT_FALSE(fs::exists(model / "A" / "B" / "Inner.cab"));
    ByteBuffer deep;
    EXPECT_TRUE(product.LoadFile(ProductData::INFO_MARG, deep));
    // The ".Libera" folder gets only the missing files; its own version stays.
    EXPECT_EQ("one", ReadFile(model / "PWarden.LIBERA" / "One.xml"));
    EXPECT_EQ("own two", ReadFile(model / "PWarden.LIBERA" / "Two.xml"));
    EXPECT_EQ("three", ReadFile(model / "PWarden.LIBERA" / "Sub" / "Three.xml"));
    // A folder named only ".Libera" has no source folder and is left as it is.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(model / ".Libera"), fs::directory_iterator()));
    // Colour profiles go to the colour folder for a PostScript driver only, whatever their case.
    std::string plain = std::string("Plain") + id + ".icc", coated = std::string("Coated") + id + ".IcM";
    EXPECT_EQ(!postScript, fs::exists(model / plain));
    EXPECT_EQ(!postScript, fs::exists(model / coated));
    EXPECT_EQ(postScript, fs::exists(colour / plain));
    EXPECT_EQ(postScript, fs::exists(colour / coated));
  }
}

TEST_F(ProductCabinetTest, DeletesAndMovesStayInsideTheUnpackedTree) {
  if (m_gcab.empty()) GTEST_SKIP() << "gcab is not installed";
  MakeFixtureCabinet("QKZG", m_root.Path());
  ProductPrinter ps(m_root, u"Linked PS", "QKZG", m_root.Path(), "postscript");
  ProductData product(ps.Handle(), u"QKZG", ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
  ASSERT_TRUE(product.UnpackProductCabFile(0));
  fs::path model = ProductDataFolder(m_root) / "tlmQKZGKq" / "V5.0" / "QKZG";
  ASSERT_TRUE(fs::is_directory(model));

  // A folder outside the tree with a cabinet and a colour profile, reached from inside the tree
  // through a link to the folder and links to the files.
  fs::path outside = m_root.Path() / "outside";
  fs::create_directories(outside);
  fs::copy_file(m_root.Path() / "inner-QKZG" / "Inner.cab", outside / "Keep.cab");
  WriteFile(outside / "Keep.icc", "keep");
  fs::create_directory_symlink(outside, model / "Linked");
  fs::create_symlink(outside / "Keep.cab", model / "Linked.cab");
  fs::create_symlink(outside / "Keep.icc", model / "Linked.icc");
  ASSERT_TRUE(product.UnpackProductCabFile(0));

  fs::path colour = tlm::platform::SystemDirectory() / "spool" / "drivers" / "color";
  EXPECT_EQ("keep", ReadFile(outside / "Keep.icc"));
  EXPECT_TRUE(fs::exists(outside / "Keep.cab"));
  EXPECT_FALSE(fs::exists(outside / "Deep.xml"));  // nothing unpacked beside the outside cabinet
  EXPECT_FALSE(fs::exists(model / "Deep.xml"));    // nor from the linked cabinet
  EXPECT_FALSE(fs::exists(colour / "Linked.icc"));
  EXPECT_FALSE(fs::exists(colour / "Keep.icc"));
  EXPECT_TRUE(fs::is_symlink(model / "Linked.cab"));
  EXPECT_TRUE(fs::is_symlink(model / "Linked.icc"));
  // The tree's own nested cabinet and profiles were processed as usual.
  EXPECT_EQ("<Deep/>", ReadFile(model / "A" / "B" / "Deep.xml"));
  EXPECT_TRUE(fs::exists(colour / "PlainQKZG.icc"));
}

TEST_F(ProductCabinetTest, DamagedAndEscapingCabinetsAreRefused) {
  if (m_gcab.empty()) GTEST_SKIP() << "gcab is not installed";
  MakeFixtureCabinet("QKZC", m_root.Path());
  std::string whole = ReadFile(m_root.Path() / "tlmQKZCKq.cab");
  WriteFile(m_root.Path() / "tlmQKZCKq.cab", whole.substr(0, whole.size() / 2));
  ProductPrinter damaged(m_root, u"Damaged", "QKZC", m_root.Path());
  ProductData product(damaged.Handle(), u"Talmo Model 90", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  EXPECT_FALSE(product.IsValidated());
  EXPECT_FALSE(product.HasProductCabBeenExtracted());

  // gcab leaves ".." out of the names it stores, so the escaping names are written over names of
  // the same length in gcab's cabinets (a file's name is not covered by any checksum).
  auto makeEscaping = [&](fs::path const& folder, std::string const& cabinet, std::string const& stored,
                          std::string const& escaping, std::vector<std::string> args) {
    WriteFile(folder / stored, "outside");
    args.insert(args.begin(), {m_gcab, "-c", "-z", cabinet, stored});
    ASSERT_EQ(0, RunTool(args, folder).exitCode);
    std::string bytes = ReadFile(folder / cabinet), windowsName = stored;
    std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
    std::size_t at = bytes.find(windowsName);
    ASSERT_NE(std::string::npos, at) << windowsName;
    bytes.replace(at, escaping.size(), escaping);
    WriteFile(folder / cabinet, bytes);
  };
  // A nested cabinet whose entry leads out of its folder, and a product cabinet whose entry
  // leads out of the product data folder.
  fs::path tree = m_root.Path() / "tree-QKZD";
  WriteFile(tree / "V5.0" / "tlmQKZD.map", "Model: Talmo Model 91\nFAMPATH: QKZD\n");
  makeEscaping(tree / "V5.0" / "QKZD" / "In", "Evil.cab", "XX/nested.txt", "..\\nested.txt", {});
  fs::remove(tree / "V5.0" / "QKZD" / "In" / "XX" / "nested.txt");
  fs::remove(tree / "V5.0" / "QKZD" / "In" / "XX");
  std::vector<std::string> args = {m_gcab, "-c", "-z", "tlmQKZDKq.cab"};
  for (auto const& [name, content] : TreeOf(tree)) args.push_back(name);
  ASSERT_EQ(0, RunTool(args, tree).exitCode);
  fs::rename(tree / "tlmQKZDKq.cab", m_root.Path() / "tlmQKZDKq.cab");
  ProductPrinter escaping(m_root, u"Escaping", "QKZD", m_root.Path());
  ProductData second(escaping.Handle(), u"Talmo Model 91", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  EXPECT_TRUE(second.IsValidated());  // the product cabinet itself is sound
  fs::path model = ProductDataFolder(m_root) / "tlmQKZDKq" / "V5.0" / "QKZD";
  EXPECT_FALSE(fs::exists(model / "nested.txt"));
  EXPECT_FALSE(fs::exists(model / "In" / "XX" / "nested.txt"));

  fs::path top = m_root.Path() / "tree-QKZF";
  WriteFile(top / "V5.0" / "tlmQKZF.map", "Model: Talmo Model 92\nFAMPATH: QKZF\n");
  makeEscaping(top, "tlmQKZFKq.cab", "XXXXX/top.txt", "..\\..\\top.txt", {"V5.0/tlmQKZF.map"});
  fs::rename(top / "tlmQKZFKq.cab", m_root.Path() / "tlmQKZFKq.cab");
  ProductPrinter outside(m_root, u"Outside", "QKZF", m_root.Path());
  ProductData third(outside.Handle(), u"Talmo Model 92", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  EXPECT_FALSE(third.IsValidated());
  EXPECT_FALSE(third.HasProductCabBeenExtracted());
  EXPECT_FALSE(fs::exists(ProductDataFolder(m_root).parent_path() / "top.txt"));
  EXPECT_FALSE(fs::exists(ProductDataFolder(m_root) / "top.txt"));
}

TEST_F(ProductCabinetTest, CachedMappingsAreWrittenOnPrinterEventsAndReadWithoutCabinet) {
  if (m_gcab.empty()) GTEST_SKIP() << "gcab is not installed";
  MakeFixtureCabinet("QKZE", m_root.Path());
  ProductPrinter printer(m_root, u"Cached", "QKZE", m_root.Path());
  printer.Printer().SetString(u"PrinterDriverData", u"PDMap-Old", u"x");
  Printer reader(printer.Handle());

  ProductData product(printer.Handle(), u"QKZE", ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
  EXPECT_FALSE(product.HasProductCabBeenExtracted());  // a product unique id alone unpacks nothing
  ASSERT_TRUE(product.UnpackProductCabFile(0));  // an application: nothing cached
  EXPECT_TRUE(product.HasProductCabBeenExtracted());
  EXPECT_EQ(nullptr, reader.GetPrinterDataW(u"XProductData"));
  ASSERT_TRUE(product.UnpackProductCabFile(3));
  EXPECT_NE(nullptr, reader.GetPrinterDataW(u"XProductData"));
  EXPECT_NE(nullptr, reader.GetPrinterDataW(u"PDMap-Old"));  // kept on an initialise event
  ASSERT_TRUE(product.UnpackProductCabFile(10500));
  EXPECT_EQ(nullptr, reader.GetPrinterDataW(u"PDMap-Old"));  // gone on an upgrade
  ASSERT_NE(nullptr, reader.GetPrinterDataW(u"XProductData"));
  ByteBuffer cached(reader.GetPrinterDataPtr(), reader.GetPrinterDataSize());

  // Another printer of a driver without the product cabinet finds the model in the cached value.
  ProductPrinter other(m_root, u"Cache Reader", "QKZE", m_root.Path() / "none");
  other.Printer().SetBytes(u"PrinterDriverData", u"XProductData", cached.data(), cached.size());
  ProductData fromCache(other.Handle(), u"Talmo Model 90", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  EXPECT_TRUE(fromCache.IsValidated());
  EXPECT_EQ(8434, fromCache.GetControllerFamily());

  // Damaged values contribute nothing and do not crash the reader.
  ByteBuffer cut(cached.begin(), cached.begin() + cached.size() / 2);
  for (auto [name, bytes] : {std::pair{u"Cut Cache", cut}, std::pair{u"Noise Cache", ByteBuffer(40, 0x5A)}}) {
    ProductPrinter damaged(m_root, name, "QKZE", m_root.Path() / "none");
    damaged.Printer().SetBytes(u"PrinterDriverData", u"XProductData", bytes.data(), bytes.size());
    ProductData none(damaged.Handle(), u"Talmo Model 90", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    EXPECT_FALSE(none.IsValidated());
  }
}

TEST_F(ProductCabinetTest, DtdAndArchiveCabinetsUnpackBesideTheDriver) {
  if (!fs::exists(PackageFolder() / "tlmDTDKq.cab")) GTEST_SKIP() << "the cabinets are not built";
  ProductPrinter printer(m_root, u"Shared Cabinets", "QKAV", PackageFolder());
  ProductData product(printer.Handle(), u"Talmo Model 31", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  EXPECT_TRUE(product.UnpackDtdCabFile(0));
  EXPECT_TRUE(product.UnpackJarCabFile(0));
  EXPECT_TRUE(fs::exists(DriverFolder(m_root) / "Talmo" / "DTDs" / "Placeholder.dtd"));
  // The archive cabinet holds the stock-library client when the build had a JDK, else its placeholder.
  bool const client = fs::exists(fs::path(TLM_BINARY_DIR) / "bin" / "tlmIppStk.jar");
  EXPECT_TRUE(fs::exists(DriverFolder(m_root) / (client ? "tlmIppStk.jar" : "Placeholder.txt")));
}

}  // namespace

// Tests of ProductData on printers of the packed sample products: identification, product
// information, unpacking and post-processing of product cabinets, and the cached mappings.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ProductData.h"
#include "ProductDataFixture.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace productdatatest;
using tlm::testing::TempRoot;

// A char16_t literal also works as the argument, because it converts to CXString on the way in;
// the model type test below relies on that for its trace text.
std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

// Each test gets a fresh root, so printers, drivers and unpacked cabinets of one test are not
// there for the next.
class ProductDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp returns from it and keeps the test body from running. This one cabinet
    // stands for the whole packed set; tests below also need QKBP, QKAE, QKBD and QKBN.
    if (!fs::exists(PackageFolder() / "tlmQKAVKq.cab")) GTEST_SKIP() << "the product cabinets are not built";
    // Runs before any test body makes a ProductPrinter, so the folder that takes colour profiles
    // is there when a cabinet is unpacked.
    MakeColourFolder();
  }
  TempRoot m_root;
};

// What the packed sample models answer.
struct ModelCase {
  std::string productId;
  char16_t const* model;
  char const* pdl;
  int family;
  int company;
  // A bit mask compared as a whole, so a surplus language fails the row just as a missing one
  // does: 0x40 | 0x80 expects exactly 0xC0.
  std::uint64_t languages;
  int ratedSpeed;
  double platformVersion;
  bool allowBw, allowMediaType, allowColourChange;
};

TEST_F(ProductDataTest, SampleModelsAnswerTheirProductInformation) {
  // The QKAE row asks for "Model 22" without the "Talmo" prefix that the other rows carry, so it
  // also covers the lookup by the short name.
  ModelCase const cases[] = {
      {"QKAV", u"Talmo Model 31", "pclxl", 8434, 8725, 0x40 | 0x80, 45, 5.2, true, true, true},
      {"QKBP", u"Talmo Model 09", "pclxl", 8432, 8725, 0x40 | 0x80 | 0x400, 75, 4.1, true, true, false},
      {"QKAE", u"Model 22", "hpgl2", 8431, 8726, 0x40, 55, 3.5, true, false, true},
      {"QKBD", u"Talmo Model 33", "pclxl", 8433, 8727, 0x40 | 0x100, 100, 6.0, true, true, false},
      {"QKBN", u"Talmo Model 25", "postscript", 8430, 8725, 0x200 | 0x40 | 0x80, 35, 7.0, true, true, true},
  };
  for (ModelCase const& c : cases) {
    SCOPED_TRACE(c.productId);
    // The driver name is derived from the printer name, so the id in it gives each row its own
    // printer and driver, although the rows share one root.
    ProductPrinter printer(m_root, tlm::platform::Utf8ToUtf16("Sample " + c.productId), c.productId, PackageFolder(), c.pdl);
    ProductData product(printer.Handle(), c.model, ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    // A failed ASSERT leaves the whole test, not just this row, so the rows after it go unchecked.
    ASSERT_TRUE(product.IsValidated());
    EXPECT_TRUE(product.HasProductCabBeenExtracted());
    EXPECT_EQ(c.productId, Narrow(product.GetPrinterProductUniqueId()));
    EXPECT_EQ(c.family, product.GetControllerFamily());
    EXPECT_EQ(c.company, product.GetCompanyName());
    EXPECT_EQ(c.languages, product.GetSupportedPDLS());
    EXPECT_EQ(c.ratedSpeed, product.GetRatedSpeed());
    EXPECT_DOUBLE_EQ(c.platformVersion, product.GetPlatformVersion());
    EXPECT_EQ(c.allowBw, product.AllowMonochromeDevmode());
    EXPECT_EQ(c.allowMediaType, product.IsMediaTypeInTraysAllowed());
    EXPECT_EQ(c.allowColourChange, product.AllowColorChangeOnDoc());
    ByteBuffer margins;
    ASSERT_TRUE(product.LoadFile(ProductData::INFO_MARG, margins));
    // The product attribute in the margins file carries the id, for instance product="QKAV", which
    // shows that the file came from this row's product and not from one unpacked earlier into the
    // same root.
    EXPECT_NE(std::string(margins.begin(), margins.end()).find("product=\"" + c.productId + "\""), std::string::npos);
    ByteBuffer table;
    EXPECT_TRUE(product.LoadFile(ProductData::INFO_PDL, table));
  }
}

TEST_F(ProductDataTest, EveryInfoTypeOfASampleModel) {
  ProductPrinter printer(m_root, u"Info Types", "QKAV", PackageFolder());
  ProductData product(printer.Handle(), u"Talmo Model 31", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  ASSERT_TRUE(product.IsValidated());
  CXString folder = product.GetPrinterModelProductDataFolder();
  struct InfoCase {
    int type;
    char const* info;  // null: GetInfo answers false, output untouched; "": an absent entry (false, emptied)
    char const* path;  // null: GetPath answers false; else the path below the folder with version
  } const cases[] = {
      {0, nullptr, "QKAV\\Model31.auto"}, {1, "Y", nullptr},    {2, "", nullptr},
      {3, nullptr, "QKAV\\Hotlinks.xml"},                      {4, "Talmo Model 31", nullptr},
      {5, nullptr, "SorvikPdl.xml"},  {6, nullptr, nullptr},   {7, "QKAV", "QKAV"},
      {8, "QKAV", nullptr},           {9, nullptr, "QKAV\\PWarden\\PWarden.xml"},
      {10, nullptr, "QKAV\\Model31.vcdl"},                  {11, "TM", nullptr},     {12, "5.2", nullptr},
      {13, "Color", nullptr},         {14, "45", nullptr},     {15, nullptr, "QKAV\\Margins.xml"},
      {16, "PCL6,PCL5", nullptr},     {17, "CMYK", nullptr},   {18, "2.0", nullptr},
      {19, "3.0", nullptr},           {20, "", nullptr},       {21, "Yes", nullptr},
      {22, nullptr, "QKAV\\Screens\\Halftones.xml"},           {23, "pcl6,xps", nullptr},
      {24, nullptr, nullptr},         {-1, nullptr, nullptr},
  };
  // The expected paths start one level above the product folder because type 5, "SorvikPdl.xml",
  // lies there and not below QKAV. The 5 is the backslash plus four letters. Type 7 then gives the
  // product folder itself.
  CXString versionFolder = folder.Left(folder.GetLength() - 5);  // without "\QKAV"
  // Type 7 is the one row that answers both calls. The last two rows, 24 and -1, are refused by
  // both and must leave both outputs alone.
  for (InfoCase const& c : cases) {
    SCOPED_TRACE(c.type);
    // The marker text tells an output that was left alone from one that was emptied. It is set
    // anew for each row, so an earlier answer cannot pass for a later one.
    CXString info(u"unchanged"), path(u"unchanged");
    // True only for a non-empty text: type 1 ("Y") expects true, type 2 ("") expects false with
    // the output emptied, and type 0 (null) expects false with "unchanged" kept.
    EXPECT_EQ(c.info && *c.info, product.GetInfo(static_cast<ProductData::InfoType>(c.type), info));
    EXPECT_EQ(c.info ? std::string(c.info) : "unchanged", Narrow(info));
    EXPECT_EQ(c.path != nullptr, product.GetPath(static_cast<ProductData::InfoType>(c.type), path));
    EXPECT_EQ(c.path ? Narrow(versionFolder) + "\\" + c.path : "unchanged", Narrow(path));
  }
  EXPECT_EQ(CXString(u"0x0A31"), product.GetInfo(CXString(u"USB_PRODUCT_ID")));
}

TEST_F(ProductDataTest, ModelTypesFindTheRecordOrFallBack) {
  ProductPrinter printer(m_root, u"Model Types", "QKAV", PackageFolder());
  // The stored model differs from the one most rows ask for, so a fallback shows up as Model 32
  // and a direct hit as Model 31.
  printer.Printer().SetString(u"PrinterDriverData", u"xModelId", u"Talmo Model 32");
  struct TypeCase {
    ProductData::_ModelType type;
    char16_t const* text;
    bool validated;
    char const* model;
  } const cases[] = {
      {ProductData::MODEL_TYPE_MODEL_NAME, u"Model 31", true, "Talmo Model 31"},
      {ProductData::MODEL_TYPE_MODEL_NAME, u"Unknown", true, "Talmo Model 32"},  // falls back to xModelId
      {ProductData::MODEL_TYPE_SYSOBJECTID, u"1.3.6.1.4.1.51234.1.2.31.5", true, "Talmo Model 31"},
      {ProductData::MODEL_TYPE_PRINTER_MODEL_ID, u"", true, "Talmo Model 32"},
      {ProductData::MODEL_TYPE_MODEL_NAME_ONLY, u"Unknown", false, ""},
      {ProductData::MODEL_TYPE_MODEL_NAME_ONLY, u"", false, ""},
      {ProductData::MODEL_TYPE_SYSOBJECTID_ONLY, u"1.3.6.1.4.1.51234.1.2.3", false, ""},
      {ProductData::MODEL_TYPE_USB_PRODUCT_ID, u"0x0A32", true, "Talmo Model 32"},
      {ProductData::MODEL_TYPE_USB_PRODUCT_ID, u"0x0a32", false, ""},
      {ProductData::MODEL_TYPE_USB_PRODUCT_ID, u"", false, ""},
      {ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, u"QKAW", false, ""},
  };
  // The _ONLY types fail where their plain forms may fall back. The USB id is matched by case, so
  // 0x0A32 is found and 0x0a32 is not. The object id ending in ".2.3" is the textual beginning of
  // the one that finds Model 31, yet finds nothing.
  for (TypeCase const& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    // A new object per row keeps a model found earlier from leaking into a row that expects none.
    // Initialize is called separately because a constructor could not return its result.
    ProductData product;
    EXPECT_EQ(c.validated, product.Initialize(printer.Handle(), c.text, c.type, CXString()));
    // Holds for the failing rows too: being initialized means that Initialize has run, not that a
    // model was found.
    EXPECT_TRUE(product.IsInitialized());
    EXPECT_EQ(c.model, Narrow(product.GetModelName()));
  }
  ProductData byId(printer.Handle(), u"QKAW", ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
  // The id comes back as it was passed in, although the printer itself is set up for QKAV. With no
  // model record behind it, the controller family is 5001, as in the test below.
  EXPECT_EQ(CXString(u"QKAW"), byId.GetPrinterProductUniqueId());
  EXPECT_EQ(5001, byId.GetControllerFamily());
}

TEST_F(ProductDataTest, PrinterWithoutProductIdIsNotValidated) {
  ProductPrinter printer(m_root, u"No Id", "QKAV", PackageFolder());
  ASSERT_TRUE(printer.Printer().Handle());
  // Takes away the value that ProductPrinter's constructor wrote, so it has to come before
  // Initialize. The cast is needed because the function takes a non-const string.
  DeletePrinterDataW(printer.Handle(), const_cast<LPWSTR>(u"xProdUID"));
  ProductData product;
  EXPECT_FALSE(product.Initialize(printer.Handle(), u"Talmo Model 31", ProductData::MODEL_TYPE_MODEL_NAME, CXString()));
  EXPECT_TRUE(product.IsInitialized());
  EXPECT_FALSE(product.IsValidated());
  for (int type = 0; type < 24; ++type) {
    CXString path;
    EXPECT_FALSE(product.GetPath(static_cast<ProductData::InfoType>(type), path));
  }
  EXPECT_EQ(5001, product.GetControllerFamily());
  EXPECT_EQ(5001, product.GetCompanyName());
  EXPECT_EQ(0, product.GetRatedSpeed());
  EXPECT_TRUE(product.AllowMonochromeDevmode());
  // Without a product data folder name the product cabinet goes into "Product Data" itself.
  EXPECT_FALSE(product.HasProductCabBeenExtracted());
  EXPECT_TRUE(product.UnpackProductCabFile(0));
  // The usual folder level "tlmQKAVKq" between "Product Data" and "V5.0" is absent here.
  EXPECT_TRUE(fs::exists(ProductDataFolder(m_root) / "V5.0" / "tlmQKAV.map"));
  EXPECT_TRUE(product.HasProductCabBeenExtracted());
}

// A numeric locale with the decimal comma: the system's, else one made by localedef in the root.
char const* UseGermanNumericLocale(TempRoot const& root) {
  if (char const* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return german;
  std::string localedef = FindTool("localedef");
  if (localedef.empty()) return nullptr;
  fs::path locales = root.Path() / "locales";
  fs::create_directories(locales);
  // The exit code is not looked at; whether the locale can be used is decided by the setlocale
  // call below.
  RunTool({localedef, "-i", "de_DE", "-f", "UTF-8", "-c", (locales / "de_DE.UTF-8").string()}, locales);
  // The C library looks for locales in LOCPATH while setlocale runs. The variable is removed right
  // after, so later lookups and child processes do not see the test's folder.
  setenv("LOCPATH", locales.c_str(), 1);
  char const* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  unsetenv("LOCPATH");
  return german;
}

TEST_F(ProductDataTest, PlatformVersionIgnoresTheDecimalCommaOfTheLocale) {
  ProductPrinter printer(m_root, u"Locale", "QKAV", PackageFolder());
  ProductData product(printer.Handle(), u"Talmo Model 31", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  // The product is set up before the locale changes, so only the version query runs under the
  // decimal comma. A failed setlocale changes nothing, so skipping here leaves no locale to
  // restore.
  if (!UseGermanNumericLocale(m_root)) GTEST_SKIP() << "no locale with the decimal comma can be had here";
  EXPECT_EQ(5.0, std::atof("5.2"));  // the locale is in force: the C run time stops at the "."
  // Copied into a string because a later setlocale call may overwrite the text it returned.
  std::string before = std::setlocale(LC_NUMERIC, nullptr);
  EXPECT_DOUBLE_EQ(5.2, product.GetPlatformVersion());
  EXPECT_EQ(before, std::setlocale(LC_NUMERIC, nullptr));  // the process's locale stays as it was
  // The locale belongs to the process, so later tests would inherit the comma. The checks above
  // are EXPECTs so that a failure still reaches this line.
  std::setlocale(LC_NUMERIC, "C");
}

// True when the spooler still knows the handle.
bool HandleIsOpen(HANDLE handle) {
  DWORD needed = 0;
  // Cleared first, so that an error left by an earlier call cannot be taken for the spooler's
  // answer.
  SetLastError(0);
  // With an empty buffer a known handle fails for lack of room, while an unknown one fails with a
  // different error.
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

TEST_F(ProductDataTest, CopiesShareTheModelAndKeepTheirOwnHandles) {
  ProductPrinter printer(m_root, u"Copies", "QKBN", PackageFolder(), "postscript");
  ProductData product(printer.Handle(), u"Talmo Model 24", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  ProductData copy;
  copy.CopyFromAnother(product, true, false);
  EXPECT_TRUE(copy.IsValidated());
  EXPECT_NE(copy.GetAssociatedPrinterHandle(), product.GetAssociatedPrinterHandle());
  EXPECT_EQ(8430, copy.GetControllerFamily());
  // A copy's own handle that comes back to it, by assignment or by Initialize, stays open.
  ProductData borrower = copy;
  // Copy construction passes the same handle on, unlike CopyFromAnother above, which gave the copy
  // one of its own.
  EXPECT_EQ(copy.GetAssociatedPrinterHandle(), borrower.GetAssociatedPrinterHandle());
  // Here the old and the new handle are the same one. Closing the old handle without comparing
  // them would leave the copy with a dead handle.
  copy = borrower;
  EXPECT_TRUE(HandleIsOpen(copy.GetAssociatedPrinterHandle()));
  EXPECT_TRUE(copy.Initialize(copy.GetAssociatedPrinterHandle(), u"Talmo Model 25", ProductData::MODEL_TYPE_MODEL_NAME,
                              CXString()));
  EXPECT_TRUE(HandleIsOpen(copy.GetAssociatedPrinterHandle()));

  ProductData handleless;
  ProductData keeper(printer.Handle(), u"Talmo Model 24", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  // Assigning from an object without a handle takes over its unvalidated state but not its missing
  // handle, so the keeper stays tied to the printer.
  keeper = handleless;
  EXPECT_EQ(printer.Handle(), keeper.GetAssociatedPrinterHandle());
  EXPECT_FALSE(keeper.IsValidated());
}

TEST_F(ProductDataTest, UpdateRegistryCopiesTheProductValues) {
  ProductPrinter printer(m_root, u"Registry Values", "QKBP", PackageFolder());
  ProductData product(printer.Handle(), u"Talmo Model 07", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  product.UpdateRegistryWithProductDataValues();
  // The values are read back from the printer data and not from the product object, so the checks
  // cover what was really written.
  Printer reader(printer.Handle());
  EXPECT_EQ(CXString(u"Monochrome"), reader.GetPrinterDataString(u"PrinterDriverData", u"xColor"));
  EXPECT_EQ(CXString(u"2.0"), reader.GetPrinterDataString(u"PrinterDriverData", u"XPCL6LangLevelLow"));
  // The current model is the one asked for, Model 07, while the list below also contains Model 09
  // of the same printer.
  EXPECT_EQ(CXString(u"Talmo Model 07"), reader.GetPrinterDataString(u"PrinterDriverData", u"xUPDCurrentModel"));
  std::set<CXString> models;
  product.EnumerateInstalledDriverModels(models);
  EXPECT_EQ(1u, models.count(CXString(u"Talmo Model 09")));
  EXPECT_EQ(1u, models.count(CXString(u"Talmo Sendara Driver")));
}

TEST_F(ProductDataTest, TransientUnpackingServesAModelWithoutPrinter) {
  // The folder "c" below the root is drive C: to the Windows paths, so this is the "C:\transient"
  // passed below.
  fs::path target = m_root.Path() / "c" / "transient";
  fs::create_directories(target);
  ProductData product;
  // Comes before Initialize because no printer leads to a cabinet here; the object has to know the
  // unpacked files first.
  ASSERT_TRUE(product.UnpackProductCabFile(
      CXString(tlm::platform::UnmapPath(PackageFolder() / "tlmQKAEKq.cab").c_str()),
      CXString(u"C:\\transient")));
  // Both INVALID_HANDLE_VALUE here and nullptr below are accepted as having no printer.
  EXPECT_TRUE(product.Initialize(INVALID_HANDLE_VALUE, u"Talmo Model 23", ProductData::MODEL_TYPE_MODEL_NAME, CXString()));
  EXPECT_EQ(8431, product.GetControllerFamily());
  ByteBuffer margins;
  EXPECT_TRUE(product.LoadFile(ProductData::INFO_MARG, margins));
  // Fallback model of a transient object.
  EXPECT_TRUE(product.Initialize(nullptr, u"Unknown", ProductData::MODEL_TYPE_MODEL_NAME, u"Talmo Model 22"));
  EXPECT_EQ(CXString(u"QKAE"), product.GetPrinterProductUniqueId());
}

}  // namespace

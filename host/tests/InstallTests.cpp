// tlmhost install and tlmhost printer add --model, run as their own processes; the printer they
// make is then asked for its product data in this process, as the driver asks on first use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PrintDriver.h"
#include "ProductData.h"
#include "TempRoot.h"
#include "TlmhostRun.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

class InstallCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }

  // An open handle on a printer of the root, closed at the end of the test.
  class PrinterHandle {
   public:
    explicit PrinterHandle(std::u16string name) {
      if (!OpenPrinterW(name.data(), &m_handle, nullptr)) m_handle = nullptr;
    }
    ~PrinterHandle() {
      if (m_handle) ClosePrinter(m_handle);
    }
    PrinterHandle(PrinterHandle const&) = delete;
    PrinterHandle& operator=(PrinterHandle const&) = delete;
    HANDLE Get() const { return m_handle; }

   private:
    HANDLE m_handle = nullptr;
  };

  tlm::testing::TempRoot m_root;
};

std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

// The folder of the installed drivers' files in the root.
fs::path InstalledDriverFolder(fs::path const& root) {
  for (auto const& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().filename() == "tlmQKAVKq.cab") return entry.path().parent_path();
  return {};
}

TEST_F(InstallCommand, InstallsEveryModelOfThePackageWithItsCabinets) {
  TlmhostRun install = Tlmhost({"install"});
  ASSERT_EQ(install.exitCode, 0) << install.err;
  for (char const* line : {"installed Talmo Model 31 (QKAV, pclxl)\n", "installed Talmo Model 25 (QKBN, postscript)\n",
                           "installed Talmo Model 09 (QKBP, pclxl)\n"})
    EXPECT_NE(install.out.find(line), std::string::npos) << line << install.out;

  fs::path folder = InstalledDriverFolder(m_root.Path());
  ASSERT_FALSE(folder.empty());
  for (char const* file : {"tlmQKAVKq.cab", "tlmQKBNKq.cab", "tlmDTDKq.cab", "tlmJARKq.cab", "tQKAVKq5.gpd",
                           "tQKBNKq5.ppd", "libtlmbase.so"})
    EXPECT_TRUE(fs::exists(folder / file)) << file;

  // A second install replaces the drivers and files in place.
  EXPECT_EQ(Tlmhost({"install"}).exitCode, 0);
  TlmhostRun missing = Tlmhost({"install", "--from", (m_root.Path() / "nowhere").string()});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("no driver package"), std::string::npos) << missing.err;
  EXPECT_NE(Tlmhost({"install", "--from"}).exitCode, 0);
}

TEST_F(InstallCommand, PrinterOfAModelUnpacksItsProductDataAndAnswers) {
  ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  TlmhostRun add = Tlmhost({"printer", "add", "Office 31", "--model", "Talmo Model 31"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  EXPECT_EQ(add.out, "added printer Office 31 on LPT1: with Talmo Model 31\n");
  TlmhostRun data = Tlmhost({"printer", "data", "list", "Office 31"});
  for (char const* line : {"xProdUID\tREG_SZ\tQKAV", "xModelId\tREG_SZ\tTalmo Model 31"})
    EXPECT_NE(data.out.find(line), std::string::npos) << line << "\n" << data.out;

  // Adding the printer unpacked its product data, as the printer-initialise event does, and
  // cached its mappings and product values in the printer data.
  for (char const* line : {"XProductData\tREG_BINARY\t", "xUPDCurrentModel\tREG_SZ\tTalmo Model 31", "xColor\tREG_SZ\tColor"})
    EXPECT_NE(data.out.find(line), std::string::npos) << line << "\n" << data.out;
  fs::path folder = InstalledDriverFolder(m_root.Path());
  EXPECT_TRUE(fs::exists(folder / "Talmo" / "Product Data" / "tlmQKAVKq" / "V5.0" / "tlmQKAV.map"));
  EXPECT_TRUE(fs::exists(folder / "Talmo" / "Product Data" / "tlmQKAVKq" / "V5.0" / "QKAV" / "Screens" / "Halftones.xml"));
  EXPECT_TRUE(fs::exists(folder / "Talmo" / "DTDs" / "Placeholder.dtd"));

  PrinterHandle printer(u"Office 31");
  ASSERT_NE(printer.Get(), nullptr);
  // The installer's model id identifies the model: no text needed.
  ProductData product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
  ASSERT_TRUE(product.IsValidated());
  EXPECT_TRUE(product.HasProductCabBeenExtracted());
  EXPECT_EQ("Talmo Model 31", Narrow(product.GetModelName()));
  EXPECT_EQ("QKAV", Narrow(product.GetPrinterProductUniqueId()));
  EXPECT_EQ(8434, product.GetControllerFamily());
  EXPECT_EQ(45, product.GetRatedSpeed());
  EXPECT_EQ(8725, product.GetCompanyName());
  EXPECT_EQ(std::uint64_t{0xc0}, product.GetSupportedPDLS());
  EXPECT_DOUBLE_EQ(5.2, product.GetPlatformVersion());
  EXPECT_TRUE(product.AllowColorChangeOnDoc());
  EXPECT_TRUE(product.AllowMonochromeDevmode());
  EXPECT_TRUE(product.IsMediaTypeInTraysAllowed());
  ByteBuffer margins;
  EXPECT_TRUE(product.LoadFile(ProductData::INFO_MARG, margins));

  // A printer of the PostScript sample model, named by its model.
  ASSERT_EQ(Tlmhost({"printer", "add", "Studio", "--model", "Talmo Model 25"}).exitCode, 0);
  PrinterHandle studio(u"Studio");
  ProductData postScript(studio.Get(), u"Talmo Model 25", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  ASSERT_TRUE(postScript.IsValidated());
  EXPECT_EQ(8430, postScript.GetControllerFamily());
  EXPECT_EQ(0x200u, postScript.GetSupportedPDLS() & 0x200);
}

TEST_F(InstallCommand, UnknownModelOrModelWithDriverIsRefused) {
  ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  TlmhostRun unknown = Tlmhost({"printer", "add", "Nowhere", "--model", "Talmo Model 99"});
  EXPECT_NE(unknown.exitCode, 0);
  EXPECT_NE(unknown.err.find("no installed model 'Talmo Model 99'"), std::string::npos) << unknown.err;
  EXPECT_EQ(Tlmhost({"printer", "add", "Both", "--model", "Talmo Model 31", "--driver", "X"}).exitCode, 2);
  EXPECT_EQ(Tlmhost({"printer", "list"}).out.find("Nowhere"), std::string::npos);

  // A package whose model list names a model that its INI file does not map: the driver fails the
  // initialise event, and the printer is refused and not left behind.
  fs::path package = m_root.Path() / "package";
  fs::copy(TLM_DRIVER_PACKAGE_DIR, package, fs::copy_options::recursive);
  std::ofstream(package / "tlmmodels.tsv", std::ios::app) << "Talmo Model 99\tQKAV\ttQKAVKq5.gpd\tpclxl\n";
  ASSERT_EQ(Tlmhost({"install", "--from", package.string()}).exitCode, 0);
  TlmhostRun stray = Tlmhost({"printer", "add", "Stray", "--model", "Talmo Model 99", "--port", "10.9.9.9"});
  EXPECT_EQ(stray.exitCode, 1);
  EXPECT_NE(stray.err.find("the driver of printer 'Stray' failed the event"), std::string::npos) << stray.err;
  EXPECT_EQ(stray.out, "");
  EXPECT_EQ(Tlmhost({"printer", "list"}).out.find("Stray"), std::string::npos);
  // Nor the port made for it.
  EXPECT_EQ(Tlmhost({"port", "list"}).out.find("IP_10.9.9.9"), std::string::npos);
}

// A driver whose installation stops half-way (its workflow library cannot be loaded: programs
// of a folder whose copy of it is broken) fails the add, naming where it stopped, and leaves no
// printer behind, nor its port.
TEST_F(InstallCommand, APrinterWhoseDriverInstallationStopsIsNotAdded) {
  fs::path const bin = m_root.Path() / "bin";
  fs::create_directories(bin);
  fs::path const built = fs::path(tlm::testing::TlmhostProgram()).parent_path();
  for (auto const& entry : fs::directory_iterator(built)) {
    if (!entry.is_regular_file() || entry.path().filename() == "libtlmflow.so") continue;
    std::error_code linked;
    fs::create_hard_link(entry.path(), bin / entry.path().filename(), linked);
    if (linked) fs::copy_file(entry.path(), bin / entry.path().filename());
  }
  std::ofstream(bin / "libtlmflow.so") << "\x7f" "ELF, but no library";
  ASSERT_EQ(setenv("TLM_BIN_DIR", bin.c_str(), 1), 0);
  struct Restore {
    ~Restore() { unsetenv("TLM_BIN_DIR"); }
  } restore;
  ASSERT_EQ(Tlmhost({"install", "--from", TLM_DRIVER_PACKAGE_DIR}).exitCode, 0);
  TlmhostRun const add = Tlmhost({"printer", "add", "Half", "--model", "Talmo Model 31", "--port", "10.9.9.8"});
  EXPECT_EQ(add.exitCode, 1);
  EXPECT_EQ(add.out, "");
  EXPECT_NE(add.err.find("cannot add printer 'Half': the driver's installation stopped at \"Phase1Done\""),
            std::string::npos)
      << add.err;
  EXPECT_EQ(Tlmhost({"printer", "list"}).out.find("Half"), std::string::npos);
  EXPECT_EQ(Tlmhost({"port", "list"}).out.find("IP_10.9.9.8"), std::string::npos);
}

TEST_F(InstallCommand, AFailedInstallChangesNothingAndALaterOneMergesTheModelList) {
  fs::path package = m_root.Path() / "package";
  fs::copy(TLM_DRIVER_PACKAGE_DIR, package, fs::copy_options::recursive);
  std::string header;
  {
    std::ifstream in(package / "tlmmodels.tsv");
    std::getline(in, header);
  }
  // The second model's data file is missing: the first model's driver goes again.
  std::ofstream(package / "tlmmodels.tsv") << header << "\nTalmo Model 31\tQKAV\ttQKAVKq5.gpd\tpclxl\n"
                                           << "Talmo Model 98\tQKAV\tmissing.gpd\tpclxl\n";
  TlmhostRun failed = Tlmhost({"install", "--from", package.string()});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find("cannot add the driver of 'Talmo Model 98'"), std::string::npos) << failed.err;
  EXPECT_EQ(Tlmhost({"driver", "list"}).out, "");
  for (auto const& entry : fs::recursive_directory_iterator(m_root.Path() / "drivers"))
    EXPECT_FALSE(entry.is_regular_file()) << "left behind: " << entry.path();

  // A package of one model after the whole one: the list keeps the earlier models.
  ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  std::ofstream(package / "tlmmodels.tsv") << header << "\nTalmo Model 97\tQKAV\ttQKAVKq5.gpd\tpclxl\n";
  ASSERT_EQ(Tlmhost({"install", "--from", package.string()}).exitCode, 0);
  // Every model is found in the list (97's product data does not name it, so its printer is refused later).
  for (char const* model : {"Talmo Model 31", "Talmo Model 25", "Talmo Model 97"}) {
    TlmhostRun add = Tlmhost({"printer", "add", std::string("Of ") + model, "--model", model});
    EXPECT_EQ(add.err.find("no installed model"), std::string::npos) << model << add.err;
  }

}

// The sample models work in the traditional workflow: their drivers list its engine, which the
// plug-in's choice of workflow finds among the driver's files.
TEST_F(InstallCommand, SampleDriversDependOnTheTraditionalWorkflowEngine) {
  ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  fs::path folder = InstalledDriverFolder(m_root.Path());
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::is_regular_file(folder / "tlmflow.dll"));
  for (char const* model : {"Talmo Model 31", "Talmo Model 25"}) {
    SCOPED_TRACE(model);
    std::string const name = std::string("Workflow of ") + model;
    ASSERT_EQ(Tlmhost({"printer", "add", name, "--model", model}).exitCode, 0);
    PrinterHandle printer(tlm::platform::Utf8ToUtf16(name));
    ASSERT_NE(printer.Get(), nullptr);
    std::string const file = Narrow(PrintDriver().GetDriverFiles(printer.Get(), 8, CXString()));
    EXPECT_EQ(file.substr(file.rfind('\\') + 1), "tlmflow.dll") << file;
  }

  // A package's model that names a workflow engine of its own is refused, and nothing of the
  // install stays.
  struct Case {
    char const* workflow;
    int exitCode;
    char const* file;  // in the driver folder afterwards
  } const cases[] = {
      {"", 0, nullptr},
      {"TLMFLOW.DLL", 0, "TLMFLOW.DLL"},
      {"../../escape.dll", 1, nullptr},
      {"other.dll", 1, nullptr},
  };
  int n = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.workflow);
    std::string const model = "Talmo Model 9" + std::to_string(++n);
    fs::path package = m_root.Path() / "package";
    fs::remove_all(package);
    fs::copy(TLM_DRIVER_PACKAGE_DIR, package, fs::copy_options::recursive);
    std::ofstream(package / "tlmmodels.tsv", std::ios::app)
        << model << "\tQKAV\ttQKAVKq5.gpd\tpclxl\t" << c.workflow << "\n";
    TlmhostRun install = Tlmhost({"install", "--from", package.string()});
    EXPECT_EQ(install.exitCode, c.exitCode) << install.err;
    if (c.exitCode != 0) {
      EXPECT_NE(install.err.find("unknown workflow engine '" + std::string(c.workflow) + "'"), std::string::npos)
          << install.err;
      EXPECT_EQ(Tlmhost({"driver", "list"}).out.find(model), std::string::npos);
      EXPECT_FALSE(fs::exists(m_root.Path() / "escape.dll"));
    }
    if (c.file) {
      EXPECT_TRUE(fs::is_regular_file(folder / c.file));
    }
  }
}

}  // namespace

// Tests of the capabilities-document helper and of the pack updates: the document before and
// after initialisation, manifests matched by system object id, one file per package from nginx,
// a failed package reported, and local paths only from a local repository.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "DCPUpdateHandler.h"
#include "DevCapInterface.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "User.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;
using tlm::platform::HostProfile;

std::string U8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }
ByteBuffer Bytes(std::string const& text) {
  return ByteBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<DWORD>(text.size()));
}
std::string Contents(CXString const& windowsPath) {
  std::ifstream in(tlm::platform::MapPath(static_cast<LPCWSTR>(windowsPath)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DevCapInterface, NoDocumentBeforeInitialisationOrWithoutAFile) {
  tlm::testing::TempRoot root;
  DevCapInterface helper;
  ByteBuffer document(3, 'x');
  CXString path(u"old");
  EXPECT_TRUE(helper.GetVcdl(document, path));
  EXPECT_TRUE(document.empty());
  EXPECT_TRUE(path.IsEmpty());
  // A printer of no model of the package: no file of the type, so no document, and nothing runs.
  tlm::testing::TestPrinter printer(u"Caps Printer", u"Caps Driver");
  ProductData product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
  helper.Initialize(ThreadedBidi::TERMINATION_MODE_4, CXString(u"127.0.0.1"), &product);
  EXPECT_TRUE(helper.GetVcdl(document, path));
  EXPECT_TRUE(document.empty());
  EXPECT_FALSE(helper.GetBidiSuccessStatus());
}

constexpr char kManifest[] =
    "<?xml version=\"1.0\"?><Manifest>"
    "<Product><SystemObjectId>1.3.6.1.4.1.51234.1.4.22</SystemObjectId>"
    "<Content><FileURL>http://127.0.0.1/packs/a.zip</FileURL></Content></Product>"
    "<Product><SystemObjectId>1.3.6.1.4.1.51234.1.4.23</SystemObjectId>"
    "<Content><FileURL>http://127.0.0.1/packs/other.zip</FileURL></Content></Product>"
    "<Group><Product><SystemObjectId>1.3.6.1.4.1.51234.1.4.22</SystemObjectId>"
    "<Content><FileURL>http://127.0.0.1/packs/b.zip</FileURL></Content></Product></Group>"
    "<Product><SystemObjectId>1.3.6.1.4.1.51234.1.4.22</SystemObjectId></Product>"
    "</Manifest>";

TEST(DCPManifest, ProductsMatchedBySystemObjectId) {
  struct Case {
    char const* manifest;
    char16_t const* device;
    bool matched;
    std::vector<std::string> locations;
  } const cases[] = {
      {kManifest, u"1.3.6.1.4.1.51234.1.4.22", true,
       {"http://127.0.0.1/packs/a.zip", "http://127.0.0.1/packs/b.zip"}},
      {kManifest, u"1.3.6.1.4.1.51234.1.4.23", true, {"http://127.0.0.1/packs/other.zip"}},
      {kManifest, u"1.3.6.1.4.1.51234.1.4.2", false, {}},  // exact text only
      // A matching product without content adds nothing and answers false.
      {"<M><Product><SystemObjectId>1.2</SystemObjectId></Product></M>", u"1.2", false, {}},
      {"<M><Product><SystemObjectId>1.2</SystemObjectId><Content/></Product></M>", u"1.2", true, {}},
      {"not xml", u"1.2", false, {}},
  };
  for (Case const& c : cases) {
    std::vector<CXString> found;
    bool parsed = false;
    EXPECT_EQ(DCPUpdateHandler::FindPackageLocations(Bytes(c.manifest), CXString(c.device), found, parsed), c.matched)
        << c.manifest;
    std::vector<std::string> locations;
    for (CXString const& location : found) locations.push_back(U8(location));
    EXPECT_EQ(locations, c.locations) << c.manifest;
  }
}

class DCPUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nginx.Ready());
    HostProfile::Set("network", "ports", "80:" + std::to_string(nginx.HttpPort()));
    fs::create_directories(nginx.Document("packs"));
    std::ofstream(nginx.Document("packs/a.zip"), std::ios::binary) << "pack A";
    std::ofstream(nginx.Document("packs/b.zip"), std::ios::binary) << "pack B";
    std::ofstream(nginx.Document("manifest.xml"), std::ios::binary) << kManifest;
  }
  void Setting(char16_t const* name, CXString const& value) {
    User(CXString(u"PrinterDriver"))
        .StoreUserDataStringInRegistry(CXString(u"DeviceCompatibilityPack"), CXString(name), false, value, false);
  }

  tlm::testing::TempRoot root;
  tlm::testing::Nginx nginx{root.Path() / "nginx"};
};

// Each package in a file of its own (they used to share one fixed file, where only the last one
// stayed); the files are the user's, each made new.
TEST_F(DCPUpdateTest, EachPackageInAFileOfItsOwn) {
  Setting(u"ManifestAddress", CXString(u"http://127.0.0.1/manifest.xml"));
  DCPUpdateHandler handler(CXString(u"1.3.6.1.4.1.51234.1.4.22"));
  ASSERT_TRUE(handler.DownloadDCPManifest());
  EXPECT_EQ(U8(handler.GetManifestPath()), "http://127.0.0.1/manifest.xml");
  ASSERT_TRUE(handler.ParseDCPManifest());
  ASSERT_TRUE(handler.DownloadDCP());
  ASSERT_EQ(handler.GetPackageFiles().size(), 2u);
  EXPECT_EQ(Contents(handler.GetPackageFiles()[0]), "pack A");
  EXPECT_EQ(Contents(handler.GetPackageFiles()[1]), "pack B");
  EXPECT_NE(U8(handler.GetPackageFiles()[0]), U8(handler.GetPackageFiles()[1]));
  EXPECT_NE(U8(handler.GetPackageFiles()[0]).find("DeviceCompatibilityPacks"), std::string::npos);
  // A second run makes new files and leaves the first ones.
  CXString first = handler.GetPackageFiles()[0];
  ASSERT_TRUE(handler.DownloadDCP());
  EXPECT_NE(U8(handler.GetPackageFiles()[0]), U8(first));
  EXPECT_EQ(Contents(first), "pack A");
}

// One package missing on the server: the others are stored and the answer is false.
TEST_F(DCPUpdateTest, AFailedPackageIsReported) {
  fs::remove(nginx.Document("packs/a.zip"));
  Setting(u"ManifestAddress", CXString(u"http://127.0.0.1/manifest.xml"));
  DCPUpdateHandler handler(CXString(u"1.3.6.1.4.1.51234.1.4.22"));
  ASSERT_TRUE(handler.DownloadDCPManifest());
  ASSERT_TRUE(handler.ParseDCPManifest());
  EXPECT_FALSE(handler.DownloadDCP());
  ASSERT_EQ(handler.GetPackageFiles().size(), 2u);
  EXPECT_TRUE(handler.GetPackageFiles()[0].IsEmpty());
  EXPECT_EQ(Contents(handler.GetPackageFiles()[1]), "pack B");
}

// A manifest from the network that names a local file gets nothing from it; the same manifest
// in a configured local repository copies the repository's own files, and none outside it.
TEST_F(DCPUpdateTest, LocalPathsOnlyFromALocalRepository) {
  fs::path repository = tlm::platform::MapPath(u"C:\\Repository");
  fs::create_directories(repository);
  std::ofstream(repository / "local.zip", std::ios::binary) << "local pack";
  std::ofstream(tlm::platform::MapPath(u"C:\\secret.txt"), std::ios::binary) << "secret";
  std::string manifest =
      "<Manifest><Product><SystemObjectId>1.2</SystemObjectId><Content><FileURL>C:\\Repository\\local.zip"
      "</FileURL></Content></Product><Product><SystemObjectId>1.2</SystemObjectId><Content><FileURL>"
      "C:\\Repository\\..\\secret.txt</FileURL></Content></Product><Product><SystemObjectId>1.2</SystemObjectId>"
      "<Content><FileURL>C:\\secret.txt</FileURL></Content></Product></Manifest>";
  std::ofstream(nginx.Document("local.xml"), std::ios::binary) << manifest;
  Setting(u"ManifestAddress", CXString(u"http://127.0.0.1/local.xml"));
  DCPUpdateHandler remote(CXString(u"1.2"));
  ASSERT_TRUE(remote.DownloadDCPManifest());
  ASSERT_TRUE(remote.ParseDCPManifest());
  EXPECT_FALSE(remote.DownloadDCP());
  for (CXString const& file : remote.GetPackageFiles()) EXPECT_TRUE(file.IsEmpty()) << U8(file);

  std::ofstream(repository / "manifest.xml", std::ios::binary) << manifest;
  Setting(u"RepositoryUNCPath", CXString(u"C:\\Repository\\manifest.xml"));
  DCPUpdateHandler local(CXString(u"1.2"));
  ASSERT_TRUE(local.DownloadDCPManifest());
  ASSERT_TRUE(local.ParseDCPManifest());
  EXPECT_FALSE(local.DownloadDCP()) << "the two files outside the repository are refused";
  ASSERT_EQ(local.GetPackageFiles().size(), 3u);
  EXPECT_EQ(Contents(local.GetPackageFiles()[0]), "local pack");
  EXPECT_TRUE(local.GetPackageFiles()[1].IsEmpty());
  EXPECT_TRUE(local.GetPackageFiles()[2].IsEmpty());
}

// A FIFO where the repository's manifest or a package belongs is never opened (it would block).
TEST_F(DCPUpdateTest, FifoInTheRepositoryIsNotOpened) {
  fs::path repository = tlm::platform::MapPath(u"C:\\Repository");
  fs::create_directories(repository);
  ASSERT_EQ(::mkfifo((repository / "manifest.xml").c_str(), 0600), 0);
  Setting(u"RepositoryUNCPath", CXString(u"C:\\Repository\\manifest.xml"));
  Setting(u"ManifestAddress", CXString(u"http://127.0.0.1/missing.xml"));
  DCPUpdateHandler handler(CXString(u"1.2"));
  EXPECT_FALSE(handler.DownloadDCPManifest());
}

// Without a manifest document: false, or the platform's failure when parse errors are shown.
TEST_F(DCPUpdateTest, UnreadableManifest) {
  std::ofstream(nginx.Document("manifest.xml"), std::ios::binary | std::ios::trunc) << "<unclosed";
  Setting(u"ManifestAddress", CXString(u"http://127.0.0.1/manifest.xml"));
  DCPUpdateHandler handler(CXString(u"1.2"));
  ASSERT_TRUE(handler.DownloadDCPManifest());
  EXPECT_FALSE(handler.ParseDCPManifest());
  User(CXString(u"PrinterDriver"))
      .StoreUserDataBytesInRegistry(CXString(u"DeviceCompatibilityPack"), CXString(u"ShowParseErrors"), false,
                                    ByteBuffer(1, 1), false);
  EXPECT_ANY_THROW(handler.ParseDCPManifest());
  Setting(u"ManifestAddress", CXString(u"http://127.0.0.1/missing.xml"));
  EXPECT_FALSE(handler.DownloadDCPManifest());
  Setting(u"ManifestAddress", CXString(u"file:///etc/passwd"));
  EXPECT_FALSE(handler.DownloadDCPManifest());
}

}  // namespace

// The UI plug-in's DEVMODE merge in front of the data model: a repeated input is answered from
// the first cache level, made for the calling application, without loading the workflow engine;
// a merged DEVMODE of no particular application becomes the caller's.
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Application.h"
#include "ByteBuffer.h"
#include "Hash32.h"
#include "PluginObjects.h"
#include "PrintDriver.h"
#include "SpoolerFixture.h"
#include "TlmhostRun.h"
#include "XDevmode.h"
#include "tlmwin/printoem.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

using namespace spoolertest;

constexpr WORD kBasePart = 120;
constexpr std::size_t kPartOffset = sizeof(DEVMODEW) + kBasePart;

std::vector<BYTE> MakeDevmode(short copies, CXString const& application) {
  std::vector<BYTE> bytes(kPartOffset + XDevmode::kOemDevmodeSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  std::memcpy(dm->dmDeviceName, kPrinter, sizeof(kPrinter));
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kBasePart + XDevmode::kOemDevmodeSize;
  dm->dmFields = DM_COPIES;
  dm->dmCopies = copies;
  WORD offset = kBasePart;
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &offset, 2);
  XDevmode::ClearOemDevmode(bytes.data() + kPartOffset);
  XDevmode part;
  part.AttachDevmode(dm);
  part.SetPropertyBagValue(XDevmode::kPropertyAttributeState, ByteBuffer(16, 0x33));
  if (!application.IsEmpty()) part.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, application);
  part.WritePropertyBag();
  return bytes;
}

bool Mapped(std::string const& library) {
  std::ifstream maps("/proc/self/maps");
  std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return text.find("/" + library) != std::string::npos;
}

class DevmodeMergeTest : public SpoolerFixture {
 protected:
  void SetUp() override {
    SpoolerFixture::SetUp();
    HKEY talmo = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &talmo, nullptr));
    ::RegCloseKey(talmo);
    printer_ = std::make_unique<Handle>(kPrinter, PRINTER_ALL_ACCESS);
    PrintDriver::SetInstallationState(printer_->get(), 32);
    std::string error;
    ui_ = tlm::testing::NewPluginUiObject(error);
    ASSERT_NE(ui_, nullptr) << error;
  }
  void TearDown() override {
    if (ui_) ui_->Release();
    printer_.reset();
  }
  /// Stores `merged` as the first level's answer for `input`, as another process would have.
  void Cache(std::vector<BYTE> const& input, std::vector<BYTE> const& merged) {
    std::uint32_t hash = Hash32::GetHash32(reinterpret_cast<DEVMODEW const*>(input.data()));
    char name[16];
    std::snprintf(name, sizeof name, "DM_%X", hash);
    CXString entry(name);
    CXString path = CXString(u"Software\\Talmo\\PrinterDriver\\V5.0\\Talmo Test Printer\\MergedDms\\1stLevel\\") + entry;
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, path, entry, REG_BINARY, merged.data(),
                                               static_cast<DWORD>(merged.size())));
  }
  /// The merge of `input` into a copy of itself, as the base driver asks for it.
  std::vector<BYTE> Merge(std::vector<BYTE> input) {
    std::vector<BYTE> out = input;
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer_->get();
    param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
    param.pPublicDMOut = reinterpret_cast<DEVMODEW*>(out.data());
    param.pOEMDMIn = input.data() + kPartOffset;
    param.pOEMDMOut = out.data() + kPartOffset;
    param.cbBufSize = XDevmode::kOemDevmodeSize;
    EXPECT_EQ(S_OK, ui_->DevMode(OEMDM_MERGE, &param));
    return out;
  }

  std::unique_ptr<Handle> printer_;
  IPrintOemUI2* ui_ = nullptr;
};

TEST_F(DevmodeMergeTest, ARepeatedInputIsAnsweredFromTheFirstLevelWithoutTheWorkflowEngine) {
  CXString application = Application().GetCallingApplicationFilename();
  std::vector<BYTE> input = MakeDevmode(1, application);
  Cache(input, MakeDevmode(9, application));
  std::vector<BYTE> merged = Merge(input);
  EXPECT_EQ(9, reinterpret_cast<DEVMODEW const*>(merged.data())->dmCopies);
  EXPECT_FALSE(Mapped("libtlmflow.so"));

  // Made for another application: a miss, and the merge itself answers.
  std::vector<BYTE> other = MakeDevmode(2, application);
  Cache(other, MakeDevmode(9, CXString(u"other.exe")));
  EXPECT_EQ(2, reinterpret_cast<DEVMODEW const*>(Merge(other).data())->dmCopies);
}

// A merged DEVMODE that names no application, or only the shell, is the calling application's
// from then on: its output and the first level's entry carry that application's name, so the
// entry answers the application's next request.
TEST_F(DevmodeMergeTest, AMergedDevmodeOfNoApplicationBecomesTheCallersOwn) {
  CXString const application = Application().GetCallingApplicationFilename();
  struct Case {
    WCHAR const* named;
    CXString expected;
  } const cases[] = {
      {u"", application},                // no name: stamped
      {u"explorer.exe", application},    // the shell merges for whoever prints next
      {u"other.exe", CXString(u"other.exe")},  // another application's stays its own
  };
  short copies = 40;
  for (Case const& c : cases) {
    std::vector<BYTE> input = MakeDevmode(++copies, CXString(c.named));
    std::vector<BYTE> merged = Merge(input);
    XDevmode part;
    part.AttachDevmode(reinterpret_cast<DEVMODEW*>(merged.data()));
    CXString stamped;
    SCOPED_TRACE(copies);
    EXPECT_TRUE(part.GetStringPropertyValue(XDevmode::kPropertyDataSourceText, stamped));
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(stamped)), std::u16string(static_cast<LPCWSTR>(c.expected)));

    std::uint32_t hash = Hash32::GetHash32(reinterpret_cast<DEVMODEW const*>(input.data()));
    char name[16];
    std::snprintf(name, sizeof name, "DM_%X", hash);
    CXString entry(name);
    CXString path = CXString(u"Software\\Talmo\\PrinterDriver\\V5.0\\Talmo Test Printer\\MergedDms\\1stLevel\\") + entry;
    std::vector<BYTE> kept(merged.size());
    DWORD size = static_cast<DWORD>(kept.size());
    ASSERT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, path, entry, RRF_RT_REG_BINARY, nullptr, kept.data(), &size));
    EXPECT_EQ(kept, merged) << "the first level keeps the stamped DEVMODE";
  }
}

// In the spooler a merged DEVMODE names one paper the printer's page sizes know: the paper id
// over the form name, tabloid-extra as tabloid, the sides width first, an unknown paper as the
// default size; the result is kept as the spooler's paper snapshot. A DEVMODE the spooler merged
// already (its marker in dmMediaType) is left as it is.
TEST_F(DevmodeMergeTest, TheSpoolersMergeResolvesThePaper) {
  struct Case {
    char const* what;
    DWORD fields;
    short paper, width, length;
    char16_t const* form;
    DWORD mediaType;
    DWORD fieldsOut;  // the paper bits of dmFields after the merge
    short paperOut, widthOut, lengthOut;
    std::u16string formOut;
  } const cases[] = {
      // The test printer has no product texts: its page sizes are named by their sides.
      {"id and form name: the id", DM_PAPERSIZE | DM_FORMNAME, 9, 0, 0, u"Letter", 0, DM_PAPERSIZE, 9, 2100, 2970,
       u"210 x 297 mm"},
      {"tabloid-extra", DM_PAPERSIZE, 3, 0, 0, u"", 0, DM_PAPERSIZE, 17, 2794, 4318, u"11 x 17"},
      {"sides, length first", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 2970, 2100, u"", 0, DM_PAPERWIDTH | DM_PAPERLENGTH, 0,
       2100, 2970, u""},
      {"form name only", DM_FORMNAME, 0, 0, 0, u"11 x 17", 0, DM_FORMNAME, 17, 2794, 4318, u"11 x 17"},
      // Without a data model there are no current units: A4.
      {"an id nobody knows", DM_PAPERSIZE, 999, 0, 0, u"", 0, DM_PAPERSIZE, 999, 2100, 2970, u"210 x 297 mm"},
      {"merged by the spooler already", DM_PAPERSIZE, 3, 5000, 10, u"", 0xBAADF00D, DM_PAPERSIZE, 3, 5000, 10, u""},
  };
  // The process acts as the spooler for this test only, whichever way it leaves.
  struct AsSpooler {
    AsSpooler() { tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0); }
    ~AsSpooler() { tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0); }
  } const asSpooler;
  short copies = 60;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> input = MakeDevmode(++copies, CXString(u"app.exe"));
    auto* dm = reinterpret_cast<DEVMODEW*>(input.data());
    dm->dmFields = DM_COPIES | c.fields;
    dm->dmPaperSize = c.paper;
    dm->dmPaperWidth = c.width;
    dm->dmPaperLength = c.length;
    std::copy(c.form, c.form + std::char_traits<char16_t>::length(c.form), dm->dmFormName);
    dm->dmMediaType = c.mediaType;
    std::vector<BYTE> merged = Merge(input);
    auto const* out = reinterpret_cast<DEVMODEW const*>(merged.data());
    EXPECT_EQ(out->dmFields & (DM_PAPERSIZE | DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH), c.fieldsOut);
    EXPECT_EQ(out->dmPaperSize, c.paperOut);
    EXPECT_EQ(out->dmPaperWidth, c.widthOut);
    EXPECT_EQ(out->dmPaperLength, c.lengthOut);
    EXPECT_EQ(std::u16string(out->dmFormName), c.formOut);
    XDevmode part;
    part.AttachDevmode(reinterpret_cast<DEVMODEW*>(merged.data()));
    SharedPtr<ByteBuffer> const snapshot = part.GetPropertyBagValue(XDevmode::kPropertyPaperSizeSnapshot);
    if (c.mediaType == 0) {
      ASSERT_TRUE(snapshot.Get());
      ASSERT_EQ(snapshot->size(), 20u);
      EXPECT_EQ((*snapshot.Get())[0] | (*snapshot.Get())[1] << 8, static_cast<WORD>(c.paperOut));
      EXPECT_EQ((*snapshot.Get())[16], 3) << "the spooler's origin";
    } else {
      EXPECT_FALSE(snapshot.Get()) << "no spooler merge";
    }
  }
}

// A merge through the data model by a plug-in object the base driver gave no core helper: the
// helper found by binding the base driver's own provider serves the whole merge, and is let go
// only with the data model that uses it.
TEST(DevmodeMergeWithoutAPublishedHelper, TheBoundHelperLivesAsLongAsTheMergesDataModel) {
  if (!std::filesystem::exists(std::filesystem::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
    GTEST_SKIP() << "the driver package is not built";
  tlm::testing::TempRoot root;
  ASSERT_EQ(tlm::testing::RunTlmhost(root.Path(), {"install"}).exitCode, 0);
  ASSERT_EQ(tlm::testing::RunTlmhost(root.Path(), {"printer", "add", "Merge Printer", "--model", "Talmo Model 31"}).exitCode, 0);
  std::u16string name = u"Merge Printer";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  LONG const size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  ASSERT_GT(size, 0);
  std::vector<BYTE> input(static_cast<std::size_t>(size));
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<PDEVMODEW>(input.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  auto* in = reinterpret_cast<DEVMODEW*>(input.data());
  in->dmCopies = 7;  // an input no cache level knows
  in->dmFields |= DM_COPIES;
  input.resize(std::size_t{in->dmSize} + in->dmDriverExtra);
  in = reinterpret_cast<DEVMODEW*>(input.data());
  std::vector<BYTE> out = input;

  std::string error;
  IPrintOemUI2* ui = tlm::testing::NewPluginUiObject(error);
  ASSERT_NE(ui, nullptr) << error;
  OEMDMPARAM param{};
  param.cbSize = sizeof param;
  param.hPrinter = printer;
  param.pPublicDMIn = in;
  param.pPublicDMOut = reinterpret_cast<DEVMODEW*>(out.data());
  param.pOEMDMIn = XDevmode::GetOemDevmodeFromDevmode(in);
  param.pOEMDMOut = XDevmode::GetOemDevmodeFromDevmode(reinterpret_cast<DEVMODEW*>(out.data()));
  param.cbBufSize = XDevmode::kOemDevmodeSize;
  EXPECT_EQ(S_OK, ui->DevMode(OEMDM_MERGE, &param));
  EXPECT_EQ(7, reinterpret_cast<DEVMODEW const*>(out.data())->dmCopies);
  XDevmode part;
  part.AttachDevmode(reinterpret_cast<DEVMODEW*>(out.data()));
  EXPECT_TRUE(part.HasAttributeStateProperty()) << "the data model wrote the merged DEVMODE";
  ui->Release();
  ClosePrinter(printer);
}

}  // namespace

// The base-driver host in this process: DocumentPropertiesW and DeviceCapabilitiesW through the
// module the installed drivers name, its DEVMODEs on a PCL and a PostScript printer, its core
// helper's options by keyword, and a property-sheet call's option items and pages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BaseDriver.h"
#include "CoreHelper.h"
#include "PrivatePart.h"
#include "TempRoot.h"
#include "TlmhostRun.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

using tlm::testing::RunTlmhost;
using tlm::testing::TempRoot;

constexpr DWORD kPlugInSize = 5956;
constexpr DWORD kPlugInSignature = 0x544C4E31;

struct Printer {
  char const* name;
  char const* model;
  BaseDriverKind const& kind;
};

class BaseDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(RunTlmhost(root_.Path(), {"install"}).exitCode, 0);
    for (Printer const& printer : Printers())
      ASSERT_EQ(RunTlmhost(root_.Path(), {"printer", "add", printer.name, "--model", printer.model}).exitCode, 0);
  }
  void TearDown() override {
    for (HANDLE handle : handles_) ClosePrinter(handle);
  }
  static std::vector<Printer> Printers() {
    return {{"Office PCL", "Talmo Model 31", BaseDriverKind::Pcl()},
            {"Office PS", "Talmo Model 24", BaseDriverKind::PostScript()}};
  }
  HANDLE Open(std::u16string name) {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &handle, nullptr));
    handles_.push_back(handle);
    return handle;
  }
  static std::u16string U16(char const* text) { return std::u16string(text, text + std::strlen(text)); }
  // The DEVMODE DocumentPropertiesW gives, with `input` merged when given.
  static std::vector<BYTE> Devmode(HANDLE printer, DEVMODEW* input = nullptr) {
    LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    std::vector<BYTE> out(static_cast<std::size_t>(std::max<LONG>(size, 0)));
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<PDEVMODEW>(out.data()), input,
                                  DM_OUT_BUFFER | (input ? DM_IN_BUFFER : 0)),
              IDOK);
    return out;
  }

  TempRoot root_;
  std::vector<HANDLE> handles_;
};

// Public part, the driver's private part, then the plug-in's part where the plug-in looks for
// it: at the offset the private part names at 114 (PCL) or 8 (PostScript).
TEST_F(BaseDriverTest, BuildsEveryDevmodeAsPublicThenPrivateThenThePlugInsPart) {
  for (Printer const& printer : Printers()) {
    SCOPED_TRACE(printer.name);
    HANDLE handle = Open(U16(printer.name));
    std::vector<BYTE> dm = Devmode(handle);
    ASSERT_EQ(dm.size(), sizeof(DEVMODEW) + printer.kind.privateSize + kPlugInSize);
    auto const* pub = reinterpret_cast<DEVMODEW const*>(dm.data());
    EXPECT_EQ(pub->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(pub->dmDriverExtra, printer.kind.privateSize + kPlugInSize);
    EXPECT_EQ(std::u16string(pub->dmDeviceName), U16(printer.name));
    EXPECT_EQ(pub->dmICMMethod, 4u) << "the plug-in's default";
    BYTE const* part = FindPrivatePart(printer.kind, pub, dm.size());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(ReadDword(part + printer.kind.plugInSizeOffset), kPlugInSize);
    WORD offset = ReadWord(part + printer.kind.plugInOffsetField);
    ASSERT_EQ(offset, printer.kind.privateSize);
    BYTE const* plugIn = part + offset;
    EXPECT_EQ(ReadDword(plugIn), kPlugInSize);
    EXPECT_EQ(ReadDword(plugIn + 4), kPlugInSignature);

    EXPECT_EQ(DeviceCapabilitiesW(U16(printer.name).c_str(), nullptr, DC_SIZE, nullptr, nullptr), 220);
    EXPECT_EQ(DeviceCapabilitiesW(U16(printer.name).c_str(), nullptr, DC_EXTRA, nullptr, nullptr),
              static_cast<int>(printer.kind.privateSize + kPlugInSize));
    EXPECT_EQ(DeviceCapabilitiesW(U16(printer.name).c_str(), nullptr, DC_BINS, nullptr, nullptr), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  }
}

// The private capability 0xFFF5 answers the plug-in's forms records: the count without an
// output, then 152-byte little-endian records in a buffer of that many and ten more, the page
// sizes first, a user form of the forms database under its name, the custom-size record last.
TEST_F(BaseDriverTest, AnswersTheFormsRecordsOfThePrivateCapability) {
  constexpr WORD kForms = 0xFFF5;
  constexpr std::size_t kRecord = 152;
  std::u16string banner = u"Talmo Banner";
  {
    HANDLE server = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    ASSERT_TRUE(OpenPrinterW(nullptr, &server, &admin));
    FORM_INFO_1W form{FORM_USER, banner.data(), {100000, 600000}, {0, 0, 100000, 600000}};
    EXPECT_TRUE(AddFormW(server, 1, reinterpret_cast<LPBYTE>(&form)));
    ClosePrinter(server);
  }
  auto word = [](BYTE const* at) { return static_cast<DWORD>(at[0] | at[1] << 8); };
  auto dword = [&](BYTE const* at) { return word(at) | word(at + 2) << 16; };
  auto name = [](BYTE const* record) {
    std::u16string text;
    for (std::size_t i = 0; i < 64; ++i) {
      char16_t unit = static_cast<char16_t>(record[24 + 2 * i] | record[25 + 2 * i] << 8);
      if (unit == 0) break;
      text.push_back(unit);
    }
    return text;
  };
  for (Printer const& printer : Printers()) {
    SCOPED_TRACE(printer.name);
    std::u16string device = U16(printer.name);
    int const count = DeviceCapabilitiesW(device.c_str(), nullptr, kForms, nullptr, nullptr);
    ASSERT_GT(count, 2);
    std::vector<BYTE> buffer((static_cast<std::size_t>(count) + 10) * kRecord, 0xCC);
    ASSERT_EQ(DeviceCapabilitiesW(device.c_str(), nullptr, kForms, reinterpret_cast<LPWSTR>(buffer.data()), nullptr),
              count);
    EXPECT_EQ(buffer[count * kRecord], 0xCC) << "nothing written past the records";
    BYTE const* last = buffer.data() + (count - 1) * kRecord;
    EXPECT_EQ(word(last), 256u);
    EXPECT_EQ(word(last + 2), 256u);
    EXPECT_EQ(dword(last + 12), 6730u);
    EXPECT_EQ(dword(last + 20), 25008u);
    bool letter = false, user = false;
    for (int i = 0; i < count; ++i) {
      BYTE const* record = buffer.data() + i * kRecord;
      EXPECT_LE(dword(record + 4), dword(record + 8));
      if (dword(record + 12) == 6430 && dword(record + 20) == 25001) {
        letter = true;
        EXPECT_EQ(word(record), 1u);
        EXPECT_EQ(dword(record + 4), 2159u);
        EXPECT_EQ(dword(record + 8), 2794u);
        // The product's name, which the forms database does not hold, then the same size under
        // the spooler's form name, which it holds first.
        EXPECT_EQ(name(record), u"Letter (8.5 x 11 in)");
        EXPECT_EQ(word(record + 2), 0u);
        ASSERT_LT(i + 1, count);
        BYTE const* alias = record + kRecord;
        EXPECT_EQ(dword(alias + 20), 25004u);
        EXPECT_EQ(name(alias), u"Letter");
        EXPECT_EQ(word(alias + 2), 1u);
        EXPECT_EQ(word(alias), word(record));  // paper number, sides, value and units the same
        for (int offset : {4, 8, 12, 16}) EXPECT_EQ(dword(alias + offset), dword(record + offset)) << offset;
      }
      if (dword(record + 20) == 25005 && name(record) == banner) {
        user = true;
        EXPECT_EQ(dword(record + 4), 1000u);
        EXPECT_EQ(dword(record + 8), 6000u);
        EXPECT_NE(word(record + 2), 0u);
      }
    }
    EXPECT_TRUE(letter);
    EXPECT_TRUE(user);
  }
}

// Every capability the plug-in takes part in goes through its device capabilities: where they
// have no answer of their own (all but the forms records so far) the base driver's stands, asked
// again and again, before and after the forms records were built.
TEST_F(BaseDriverTest, CapabilitiesThePlugInHasNoAnswerForKeepTheBaseDriversOwn) {
  struct Case {
    WORD capability;
    int answer;
  } const cases[] = {
      {DC_FIELDS, static_cast<int>(DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE |
                                   DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_COLLATE | DM_FORMNAME)},
      // The papers the page streams name by their own media, each a built-in form of the printer's.
      {DC_PAPERS, 15}, {DC_PAPERNAMES, 15}, {DC_PAPERSIZE, 15},
      {DC_DUPLEX, 1}, {DC_COPIES, 999}, {DC_COLLATE, 1}, {DC_BINS, -1},
      {DC_ORIENTATION, 90},  // not one the plug-in answers
      {0xFFF0, -1}, {0xFFFD, -1},
  };
  for (Printer const& printer : Printers()) {
    SCOPED_TRACE(printer.name);
    std::u16string const device = U16(printer.name);
    for (int round = 0; round < 2; ++round) {
      for (Case const& c : cases)
        EXPECT_EQ(DeviceCapabilitiesW(device.c_str(), nullptr, c.capability, nullptr, nullptr), c.answer) << c.capability;
      EXPECT_GT(DeviceCapabilitiesW(device.c_str(), nullptr, 0xFFF5, nullptr, nullptr), 2);
    }
  }
}

// The forms records come only from a driver whose installation is complete (a state above 15)
// and a printer whose driver lists the plug-in's files; the fields and collation are answered
// in every state.
TEST_F(BaseDriverTest, ThePrivateCapabilityWaitsForACompleteInstallation) {
  constexpr WORD kForms = 0xFFF5;
  std::u16string const device = U16(Printers()[0].name);
  HANDLE admin = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(device.c_str()), &admin, &all));
  handles_.push_back(admin);
  auto setState = [&](std::u16string const& text) {
    ASSERT_EQ(SetPrinterDataExW(admin, u"PrinterDriverData", u"xInstallCompleted", REG_SZ,
                                reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text.c_str())),
                                static_cast<DWORD>((text.size() + 1) * 2)),
              static_cast<DWORD>(ERROR_SUCCESS));
  };
  struct Case {
    char16_t const* state;
    bool answered;
  } const cases[] = {
      {u"PHASE2CDONE", true},  // 32: installed
      {u"no, phase1done", false},  // 1
      {u"", false},
      {u"Yes", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.state, c.state + std::char_traits<char16_t>::length(c.state)));
    setState(c.state);
    int const count = DeviceCapabilitiesW(device.c_str(), nullptr, kForms, nullptr, nullptr);
    if (c.answered)
      EXPECT_GT(count, 2);
    else
      EXPECT_EQ(count, -1) << "the base driver's own answer";
    EXPECT_EQ(DeviceCapabilitiesW(device.c_str(), nullptr, DC_COLLATE, nullptr, nullptr), 1);
  }
}

// A DEVMODE of the driver keeps its options and its plug-in part; another driver's gives its
// public fields and a fresh plug-in part; a DEVMODE whose private part claims a plug-in part
// larger than it holds is no DEVMODE of the driver and is never read past its end.
TEST_F(BaseDriverTest, MergesItsOwnDevmodeAndConvertsAForeignOne) {
  for (Printer const& printer : Printers()) {
    SCOPED_TRACE(printer.name);
    HANDLE handle = Open(U16(printer.name));
    std::vector<BYTE> own = Devmode(handle);
    auto* ownDm = reinterpret_cast<DEVMODEW*>(own.data());
    ownDm->dmOrientation = DMORIENT_LANDSCAPE;
    BYTE* part = FindPrivatePart(printer.kind, ownDm, own.size());
    part[printer.kind.optionsOffset] = 1;                  // the first feature's second option
    part[printer.kind.optionsOffset + 1] = 200;            // out of range: the default
    BYTE* plugIn = part + printer.kind.privateSize;
    plugIn[20] = 0x5A;                                     // a reserved byte the merge copies
    std::vector<BYTE> merged = Devmode(handle, ownDm);
    auto const* mergedDm = reinterpret_cast<DEVMODEW const*>(merged.data());
    EXPECT_EQ(mergedDm->dmOrientation, DMORIENT_LANDSCAPE);
    BYTE const* mergedPart = FindPrivatePart(printer.kind, mergedDm, merged.size());
    ASSERT_NE(mergedPart, nullptr);
    EXPECT_EQ(mergedPart[printer.kind.optionsOffset], 1);
    EXPECT_EQ(mergedPart[printer.kind.optionsOffset + 1], printer.kind.features[1].defaultOption);
    EXPECT_EQ(mergedPart[printer.kind.privateSize + 20], 0x5A);

    // Another driver's: only a public part of an older size, landscape, 3 copies.
    std::vector<BYTE> foreign(156, 0);
    auto* foreignDm = reinterpret_cast<DEVMODEW*>(foreign.data());
    foreignDm->dmSize = 156;
    foreignDm->dmFields = DM_ORIENTATION | DM_COPIES | DM_DUPLEX;
    foreignDm->dmOrientation = DMORIENT_LANDSCAPE;
    foreignDm->dmCopies = 3;
    foreignDm->dmDuplex = 9;  // no duplex mode: the default stays
    std::vector<BYTE> converted = Devmode(handle, foreignDm);
    auto const* convertedDm = reinterpret_cast<DEVMODEW const*>(converted.data());
    EXPECT_EQ(convertedDm->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(convertedDm->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(convertedDm->dmCopies, 3);
    EXPECT_EQ(convertedDm->dmDuplex, DMDUP_SIMPLEX);
    BYTE const* convertedPart = FindPrivatePart(printer.kind, convertedDm, converted.size());
    ASSERT_NE(convertedPart, nullptr);
    EXPECT_EQ(ReadDword(convertedPart + printer.kind.privateSize + 4), kPlugInSignature);
    EXPECT_EQ(convertedPart[printer.kind.privateSize + 20], 0);

    // A private part that claims more than the DEVMODE holds.
    std::vector<BYTE> lying(own.begin(), own.begin() + sizeof(DEVMODEW) + printer.kind.privateSize + 64);
    auto* lyingDm = reinterpret_cast<DEVMODEW*>(lying.data());
    lyingDm->dmDriverExtra = static_cast<WORD>(printer.kind.privateSize + 64);
    std::vector<BYTE> fromLying = Devmode(handle, lyingDm);
    EXPECT_EQ(reinterpret_cast<DEVMODEW const*>(fromLying.data())->dmOrientation, DMORIENT_LANDSCAPE);
    BYTE const* fromLyingPart = FindPrivatePart(printer.kind, reinterpret_cast<DEVMODEW const*>(fromLying.data()),
                                                fromLying.size());
    ASSERT_NE(fromLyingPart, nullptr);
    EXPECT_EQ(fromLyingPart[printer.kind.optionsOffset], printer.kind.features[0].defaultOption);
  }
}

// A merge the driver remembers answers the same settings again, yet only with the settings: a
// later DEVMODE's other bytes in the plug-in's part stay that DEVMODE's own.
TEST_F(BaseDriverTest, ARememberedMergeKeepsTheCallersOtherBytes) {
  for (Printer const& printer : Printers()) {
    SCOPED_TRACE(printer.name);
    HANDLE handle = Open(U16(printer.name));
    std::vector<BYTE> own = Devmode(handle);
    auto* ownDm = reinterpret_cast<DEVMODEW*>(own.data());
    BYTE* part = FindPrivatePart(printer.kind, ownDm, own.size());
    ASSERT_NE(part, nullptr);
    part[printer.kind.optionsOffset] = 1;
    BYTE* plugIn = part + printer.kind.privateSize;
    for (BYTE const reserved : {BYTE{0x5A}, BYTE{0x33}, BYTE{0x00}}) {
      SCOPED_TRACE(static_cast<int>(reserved));
      plugIn[20] = reserved;
      std::vector<BYTE> merged = Devmode(handle, ownDm);
      BYTE const* mergedPart =
          FindPrivatePart(printer.kind, reinterpret_cast<DEVMODEW const*>(merged.data()), merged.size());
      ASSERT_NE(mergedPart, nullptr);
      EXPECT_EQ(mergedPart[printer.kind.optionsOffset], 1);
      EXPECT_EQ(mergedPart[printer.kind.privateSize + 20], reserved);
    }
  }
}

// What the driver names as its configuration file decides: no library there keeps the spooler's
// own answers; a library without the entries fails, naming the missing entry.
TEST_F(BaseDriverTest, APrinterWhoseDriverNamesNoModuleKeepsTheSpoolersAnswers) {
  std::filesystem::path notes = root_.Path() / "notes.txt";
  std::ofstream(notes) << "not a library\n";
  std::filesystem::path library = std::filesystem::path(TLM_BINARY_DIR) / "bin" / "libtlmbase.so";
  struct Case {
    char const* driver;
    std::filesystem::path config;
    LONG size;
    DWORD error;
  } const cases[] = {
      {"Plain Text", notes, static_cast<LONG>(sizeof(DEVMODEW)), 0},
      {"Wrong Library", library, -1, ERROR_PROC_NOT_FOUND},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.driver);
    std::u16string name = U16(c.driver), environment = u"Windows x64", driverFile = u"unidrv.dll";
    std::u16string data = tlm::platform::UnmapPath(notes), config = tlm::platform::UnmapPath(c.config);
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = environment.data();
    info.pDriverPath = driverFile.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) << GetLastError();
    std::string printer = std::string("Queue ") + c.driver;
    ASSERT_EQ(RunTlmhost(root_.Path(), {"printer", "add", printer, "--driver", c.driver}).exitCode, 0);
    HANDLE handle = Open(U16(printer.c_str()));
    SetLastError(0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, nullptr, nullptr, nullptr, 0), c.size);
    if (c.size < 0) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

// The core helper answers the kind's options by keyword and refuses a call naming an unknown
// feature or option whole.
TEST_F(BaseDriverTest, TheCoreHelperSetsAndGetsOptionsByKeyword) {
  HANDLE handle = Open(u"Office PCL");
  std::vector<BYTE> dm = Devmode(handle);
  auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
  auto* helper = new CoreHelper(BaseDriverKind::Pcl());
  struct Case {
    std::vector<PRINT_FEATURE_OPTION> pairs;
    HRESULT result;
    char const* stapling;
    char const* bin;
  } const cases[] = {
      {{{"Stapling", "TwoLeft"}, {"OutputBin", "Lower"}}, S_OK, "TwoLeft", "Lower"},
      {{{"Stapling", "None"}, {"OutputBin", "Sideways"}}, E_INVALIDARG, "TwoLeft", "Lower"},
      {{{"Colour", "Red"}}, E_INVALIDARG, "TwoLeft", "Lower"},
      {{{"Stapling", "TopLeft"}}, S_OK, "TopLeft", "Lower"},
  };
  for (Case const& c : cases) {
    DWORD written = 99, result = 99;
    EXPECT_EQ(helper->SetOptions(devmode, static_cast<DWORD>(dm.size()), TRUE, c.pairs.data(),
                                 static_cast<DWORD>(c.pairs.size()), &written, &result),
              c.result);
    EXPECT_EQ(written, c.result == S_OK ? c.pairs.size() : 0u);
    PCSTR option = nullptr;
    ASSERT_EQ(helper->GetOption(devmode, static_cast<DWORD>(dm.size()), "Stapling", &option), S_OK);
    EXPECT_STREQ(option, c.stapling);
    ASSERT_EQ(helper->GetOption(devmode, static_cast<DWORD>(dm.size()), "OutputBin", &option), S_OK);
    EXPECT_STREQ(option, c.bin);
  }
  PCSTR option = nullptr;
  // A buffer said to end before the private part does.
  EXPECT_EQ(helper->GetOption(devmode, sizeof(DEVMODEW) + 10, "Stapling", &option), E_INVALIDARG);
  PCSTR* list = nullptr;
  DWORD count = 0;
  ASSERT_EQ(helper->EnumFeatures(&list, &count), S_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_STREQ(list[2], "Resolution");
  ASSERT_EQ(helper->EnumOptions("Resolution", &list, &count), S_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_STREQ(list[1], "1200dpi");
  EXPECT_EQ(helper->EnumOptions("Colour", &list, &count), E_INVALIDARG);
  helper->Release();
}

// A document property-sheet call: the plug-in asks for no items of its own, hides every item of
// the driver but the form name, and adds no pages: its workflow, bound for the sample model's
// driver, adds none, and without a workflow the call fails.
TEST_F(BaseDriverTest, APropertySheetCallOffersTheItemsAndRecordsThePages) {
  HANDLE handle = Open(u"Office PCL");
  BaseDriver driver(BaseDriverKind::Pcl(), handle, u"Office PCL");
  std::vector<BYTE> dm = driver.Default();
  PropertySheetRecord record = driver.DocumentPropertySheets(dm);
  EXPECT_EQ(record.plugInItems, 0u);
  ASSERT_EQ(record.items.size(), BaseDriver::DocumentOptionItems().size());
  for (OPTITEM const& item : record.items)
    EXPECT_EQ((item.Flags & OPTIF_HIDE) != 0, item.DMPubID != DMPUB_FORMNAME) << int(item.DMPubID);
  EXPECT_TRUE(record.pages.empty());
  EXPECT_EQ(record.initResult, S_OK);
  EXPECT_EQ(record.destroyResult, S_OK);
  // A stored choice that loads no workflow: the call fails.
  {
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office PCL"), &admin, &all));
    handles_.push_back(admin);
    DWORD none = 5;
    ASSERT_EQ(SetPrinterDataW(admin, const_cast<LPWSTR>(u"XWorkflowDLL"), REG_DWORD, reinterpret_cast<LPBYTE>(&none),
                              sizeof none),
              0u);
    BaseDriver unbound(BaseDriverKind::Pcl(), handle, u"Office PCL");
    PropertySheetRecord failed = unbound.DocumentPropertySheets(dm);
    EXPECT_TRUE(failed.pages.empty());
    EXPECT_EQ(failed.initResult, E_FAIL);
  }
  // Through DocumentPropertiesW a prompt that adds no page is refused, not answered with IDOK.
  std::vector<BYTE> out(dm.size());
  EXPECT_EQ(DocumentPropertiesW(nullptr, handle, nullptr, reinterpret_cast<PDEVMODEW>(out.data()), nullptr,
                                DM_OUT_BUFFER | DM_IN_PROMPT),
            -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

}  // namespace

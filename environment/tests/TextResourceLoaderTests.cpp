// Tests of TextResourceLoader: the UI language, the library path of a language with its fallback
// to English, binding threads to shared libraries, texts by number, and the user-message and
// number texts that load through it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "DeviceSettingsManager.h"
#include "Number.h"
#include "OutsideTools.h"
#include "PrintDriver.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "TextResourceLoader.h"
#include "UserMessageTexts.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kFile[] = u"tlmtxtKq.dll";

std::u16string Str(CXString const& s) { return std::u16string(static_cast<LPCWSTR>(s), s.GetLength()); }

// Runs `work` on a thread of its own, so that every binding starts from a thread without library.
template <class Work>
void OnNewThread(Work work) {
  std::thread thread(work);
  thread.join();
}

// A language data folder of the test's root with a copy of the maker's text library in each of
// the given language folders.
class LanguageFolder {
 public:
  LanguageFolder(tlm::testing::TempRoot const& root, std::string const& name, std::vector<std::string> const& languages)
      : m_folder(root.Path() / "c" / name) {
    fs::path library = tlm::testing::BuildBinFolder() / "libtlmtxtKq.so";
    for (std::string const& language : languages) {
      fs::create_directories(m_folder / language);
      fs::copy_file(library, m_folder / language / "tlmtxtKq.dll");
    }
  }
  CXString Windows() const { return CXString(tlm::platform::UnmapPath(m_folder).c_str()); }
  CXString Library(char16_t const* language) const { return Windows() + u"\\" + language + u"\\" + kFile; }
  void AddEmptyFolder(std::string const& language) const { fs::create_directories(m_folder / language); }

 private:
  fs::path m_folder;
};

class TextResourceLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { tlm::platform::HostProfile::Set("locale", "ui_language", "1031"); }  // German
  tlm::testing::TempRoot root_;
};

TEST(TextResourceLoaderLanguageTest, MapsUiLanguagesToCodes) {
  const struct {
    LANGID language;
    char16_t const* code;
  } cases[] = {{0x0409, u"en-us"}, {0x0809, u"en-us"},  {0x0407, u"de"},     {0x0C07, u"de"},     {0x0816, u"pt-br"},
               {0x0416, u"pt-br"}, {0x0804, u"zh-CHS"}, {0x1004, u"zh-CHS"}, {0x0404, u"zh-CHT"}, {0x0C04, u"zh-CHT"},
               {0x040F, u"en-us"}, {0x0414, u"no"},     {0x0814, u"no"},     {0x0422, u"uk"},     {0x041D, u"sv"},
               {0x0403, u"ca-es"}, {0x0411, u"ja"},     {0x0418, u"ro"},     {0x0000, u"en-us"}};
  for (auto const& c : cases)
    EXPECT_EQ(Str(TextResourceLoader::GetLanguageCodeForLangId(c.language)), c.code) << std::hex << c.language;
}

TEST_F(TextResourceLoaderTest, TheUsersUiLanguageComesFromTheSystem) {
  EXPECT_EQ(Str(TextResourceLoader::GetCurrentUserUILanguage()), u"de");
  tlm::platform::HostProfile::Set("locale", "ui_language", "2070");  // Portuguese (Portugal)
  EXPECT_EQ(Str(TextResourceLoader::GetCurrentUserUILanguage()), u"pt-br");
}

TEST_F(TextResourceLoaderTest, ChoosesTheLanguageFolderOfTheSettingWithEnglishFirstAsFallback) {
  LanguageFolder folder(root_, "langs", {"fr", "en-us", "de"});
  const struct {
    long option;
    char16_t const* language;
  } cases[] = {
      {TextResourceLoader::LanguageFeatureAbsent, u"de"},  // the user's UI language
      {TextResourceLoader::LanguageUseSystem, u"de"},
      {9870, u"fr"},
      {9865, u"de"},
      {9866, u"el"},      // "el", not installed
      {9885, u"zh-chs"},  // not installed
      {TextResourceLoader::LanguageResourceIds, u"tlmd-language-resource-ids"},
      {4711, u""},
  };
  for (auto const& c : cases) {
    CXString path = TextResourceLoader::GenerateTextDllFilePath(folder.Windows(), CXString(kFile), c.option, nullptr);
    bool installed = std::u16string(c.language) == u"de" || std::u16string(c.language) == u"fr";
    EXPECT_EQ(Str(path), Str(folder.Library(installed ? c.language : u"en-us"))) << c.option;
  }
}

TEST_F(TextResourceLoaderTest, WithoutEnglishTheFirstListedLanguageIsUsed) {
  LanguageFolder folder(root_, "noenglish", {"fr"});
  folder.AddEmptyFolder("it");
  std::vector<CXString> installed;
  TextResourceLoader::DetermineInstalledLanguageList(folder.Windows(), CXString(kFile), installed);
  ASSERT_EQ(installed.size(), 1u) << "only folders that hold the library";
  EXPECT_EQ(Str(installed[0]), u"fr");
  CXString path = TextResourceLoader::GenerateTextDllFilePath(folder.Windows(), CXString(kFile), 9867, nullptr);
  CXString base = folder.Windows() + u"\\";
  EXPECT_EQ(Str(path).rfind(Str(base), 0), 0u);
  EXPECT_TRUE(Str(path) == Str(folder.Library(u"fr")) || Str(path) == Str(folder.Library(u"it")))
      << "the first folder the listing returns";
  EXPECT_TRUE(TextResourceLoader::UnpackLanguagesCabFile(folder.Windows() + u"\\missing.cab", folder.Windows()));
}

TEST_F(TextResourceLoaderTest, BindsThreadsToSharedLibrariesWithTheirLanguage) {
  LanguageFolder folder(root_, "bind", {"en-us", "de"});
  CXString german = folder.Library(u"de"), english = folder.Library(u"en-us");
  HINSTANCE first = nullptr, second = nullptr, third = nullptr;
  std::size_t librariesBefore = 0, librariesAfter = 0;
  OnNewThread([&] {
    EXPECT_EQ(TextResourceLoader::GetInstance(), nullptr);
    EXPECT_TRUE(TextResourceLoader::LoadStringW(35003).IsEmpty());
    EXPECT_TRUE(TextResourceLoader::GetCurrentLanguage().IsEmpty());
    ASSERT_TRUE(TextResourceLoader::Initialize(german, false));
    first = TextResourceLoader::GetInstance();
    EXPECT_EQ(Str(TextResourceLoader::GetCurrentLanguage()), u"de");
    EXPECT_EQ(Str(TextResourceLoader::LoadStringW(35003)), u"Printer Driver");
    EXPECT_EQ(Str(TextResourceLoader::LoadStringFromResourceIdString(CXString(u"35003 and more"))), u"Printer Driver");

    EXPECT_TRUE(TextResourceLoader::Initialize(english, false));
    EXPECT_EQ(TextResourceLoader::GetInstance(), first) << "a bound thread keeps its library";
    EXPECT_TRUE(TextResourceLoader::Initialize(english, true));
    EXPECT_EQ(Str(TextResourceLoader::GetCurrentLanguage()), u"en-us");
    EXPECT_NE(TextResourceLoader::GetInstance(), first);
  });
  OnNewThread([&] {
    OwnedCriticalResource lock(TextResourceLoader::m_soResourceLoaderResource, __FILE__, __LINE__);
    librariesBefore = TextResourceLoader::m_oLoadedDllsByPath.size();
  });
  OnNewThread([&] {
    ASSERT_TRUE(TextResourceLoader::Initialize(german, false));
    second = TextResourceLoader::GetInstance();
    EXPECT_EQ(Str(TextResourceLoader::GetCurrentLanguage()), u"de");
  });
  OnNewThread([&] {
    ASSERT_TRUE(TextResourceLoader::Initialize(german, false));
    third = TextResourceLoader::GetInstance();
    OwnedCriticalResource lock(TextResourceLoader::m_soResourceLoaderResource, __FILE__, __LINE__);
    librariesAfter = TextResourceLoader::m_oLoadedDllsByPath.size();
  });
  EXPECT_EQ(second, first) << "threads of one path share one library";
  EXPECT_EQ(third, first);
  EXPECT_EQ(librariesAfter, librariesBefore) << "no second load of a path";
}

TEST_F(TextResourceLoaderTest, AFailedBindingLeavesTheThreadWithoutLibrary) {
  LanguageFolder folder(root_, "fail", {"en-us"});
  OnNewThread([&] {
    ASSERT_TRUE(TextResourceLoader::Initialize(folder.Library(u"en-us"), false));
    EXPECT_FALSE(TextResourceLoader::Initialize(folder.Library(u"de"), true));
    EXPECT_EQ(TextResourceLoader::GetInstance(), nullptr);
    WCHAR buffer[8] = {u'#'};
    EXPECT_EQ(TextResourceLoader::LoadStringW(35003, buffer, sizeof(buffer)), E_FAIL);
    EXPECT_EQ(buffer[0], 0);
  });
  OnNewThread([&] {
    EXPECT_FALSE(TextResourceLoader::Initialize(folder.Windows() + u"\\en-us\\", false)) << "a folder is no library";
  });
}

TEST_F(TextResourceLoaderTest, AThreadWhoseLanguageLibraryIsMissingGetsEnglish) {
  LanguageFolder folder(root_, "fallback", {"en-us", "fr"});
  OnNewThread([&] {
    ASSERT_TRUE(TextResourceLoader::InitializeFromDesignatedStartingPath(folder.Windows(), CXString(kFile), false));
    EXPECT_EQ(Str(TextResourceLoader::GetCurrentLanguage()), u"en-us") << "German is not installed";
    EXPECT_EQ(Str(TextResourceLoader::LoadStringW(35003)), u"Printer Driver");
  });
  OnNewThread([&] {
    EXPECT_FALSE(TextResourceLoader::Initialize(folder.Library(u"de"), false));
    // The user messages bind the maker's English library beside tlmbase.
    EXPECT_EQ(Str(LoadUserMessageText(35003)), u"Printer Driver");
    EXPECT_EQ(Str(TextResourceLoader::GetCurrentLanguage()), u"en-us");
    EXPECT_NE(TextResourceLoader::GetInstance(), nullptr);
  });
}

TEST_F(TextResourceLoaderTest, APathOfFewerThanThreePartsLeavesTheLanguageEmpty) {
  OnNewThread([&] {
    ASSERT_TRUE(TextResourceLoader::Initialize(CXString(u"tlmdtxtKq.dll"), false));
    EXPECT_TRUE(TextResourceLoader::GetCurrentLanguage().IsEmpty());
    EXPECT_EQ(Str(TextResourceLoader::LoadStringW(35003)), u"Printer Driver");
  });
}

TEST_F(TextResourceLoaderTest, WorkerThreadsBorrowTheFirstThreadsLibrary) {
  LanguageFolder folder(root_, "borrow", {"en-us"});
  OnNewThread([&] { ASSERT_TRUE(TextResourceLoader::Initialize(folder.Library(u"en-us"), false)); });
  HINSTANCE expected = nullptr;
  CXString language;
  {
    OwnedCriticalResource lock(TextResourceLoader::m_soResourceLoaderResource, __FILE__, __LINE__);
    expected = TextResourceLoader::m_oLoadedDlls.begin()->second->GetInstance();
    language = TextResourceLoader::m_oLoadedLanguages.begin()->second;
  }
  OnNewThread([&] {
    EXPECT_TRUE(TextResourceLoader::InitializeByUsingFirstAvailableThreadData());
    EXPECT_EQ(TextResourceLoader::GetInstance(), expected);
    EXPECT_EQ(Str(TextResourceLoader::GetCurrentLanguage()), Str(language));
  });
}

TEST_F(TextResourceLoaderTest, DisplayNamesOfLanguagesComeFromTheLibrary) {
  OnNewThread([&] {
    ASSERT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
    const struct {
      char16_t const* code;
      char16_t const* name;
    } cases[] = {{u"no", u"Norwegian"}, {u"nl", u"Dutch"}, {u"de", u"German"}, {u"zh-chs", u"Chinese (Simplified)"},
                 {u"zh-CHS", u""},      {u"NL", u""},      {u"xx", u""}};
    for (auto const& c : cases)
      EXPECT_EQ(Str(TextResourceLoader::GetTranslatedStringForLanguage(CXString(c.code))), c.name)
          << Str(CXString(c.code)).size();
  });
}

TEST_F(TextResourceLoaderTest, LocalisedNumbersUseTheLibrarysTexts) {
  OnNewThread([&] {
    Number number(-1234567.891);
    EXPECT_EQ(Str(number.GetStringValue(2, 0.499999, true, false, true)), u"-1,234,567.89")
        << "no library: plain forms";
    ASSERT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
    EXPECT_EQ(Str(number.GetStringValue(2, 0.499999, true, false, true)), u"-1,234,567.89");
    EXPECT_EQ(Str(Number(-0.25).GetStringValue(1, 0.499999, false, false, true)), u"-0.3");
    EXPECT_EQ(Str(Number(1200.5).GetStringValue(2, 0.499999, true, true, true)), u"1,200.5");
  });
}

// A printer of the test's spooler whose text library choice the tests set.
class PrinterWithTexts : public tlm::testing::TestPrinter {
 public:
  PrinterWithTexts() : tlm::testing::TestPrinter(u"Talmo Text Printer", u"Talmo Text Driver") {}
  void SetResourceChoice(std::u16string const& value) {
    EXPECT_EQ(SetPrinterDataExW(Get(), u"PrinterDriverData", u"xResDll", REG_SZ,
                                reinterpret_cast<LPBYTE>(const_cast<char16_t*>(value.c_str())),
                                static_cast<DWORD>((value.size() + 1) * 2)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
};

TEST_F(TextResourceLoaderTest, ThePrintersDataChoosesTheBrandsLibrary) {
  PrinterWithTexts printer;
  EXPECT_TRUE(TextResourceLoader::GetCompanySpecificLanguageDllFileName(printer.Get()).IsEmpty()) << "no value";
  const struct {
    char16_t const* value;
    char16_t const* file;
  } cases[] = {{u"VS", u"tlmftxtKq.dll"},
               {u"D", u"tlmdtxtKq.dll"},
               {u"Tq", u"tlmtxtKq.dll"},
               {u"vs", u""},
               {u"TQ", u""},
               {u"", u""}};
  for (auto const& c : cases) {
    printer.SetResourceChoice(c.value);
    EXPECT_EQ(Str(TextResourceLoader::GetCompanySpecificLanguageDllFileName(printer.Get())), c.file)
        << Str(CXString(c.value)).size();
  }
}

TEST_F(TextResourceLoaderTest, APrintersThreadsUseItsInstalledLanguages) {
  PrinterWithTexts printer;
  printer.SetResourceChoice(u"Tq");
  CXString languageData = PrintDriver::GetTalmoDriverDataFilePathFromHandle(printer.Get()) + u"\\Language Data\\V5.0";
  fs::path linux = tlm::platform::MapPath(std::u16string_view(languageData, languageData.GetLength()));
  // Each language's own library, as the sample cabinet holds them: a process keeps a library per
  // path, and the tests below find these paths again.
  for (auto const& [language, library] : {std::pair{"en-us", "libtlmtxtKq.so"}, std::pair{"de", "libtlmtxtKq_de.so"}}) {
    fs::create_directories(linux / language);
    fs::copy_file(tlm::testing::BuildBinFolder() / library, linux / language / "tlmtxtKq.dll");
  }
  std::vector<CXString> installed;
  TextResourceLoader::DetermineInstalledLanguageList(printer.Get(), installed);
  EXPECT_EQ(installed.size(), 2u);
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer.Get())), Str(languageData + u"\\de\\tlmtxtKq.dll"));
  OnNewThread([&] {
    ASSERT_TRUE(TextResourceLoader::Initialize(printer.Get(), false));
    EXPECT_EQ(Str(TextResourceLoader::GetCurrentLanguage()), u"de");
  });
  tlm::platform::HostProfile::Set("locale", "ui_language", "1036");  // French: not installed
  OnNewThread([&] {
    ASSERT_TRUE(TextResourceLoader::Initialize(printer.Get(), false));
    EXPECT_EQ(Str(TextResourceLoader::GetCurrentLanguage()), u"en-us");
    EXPECT_EQ(Str(TextResourceLoader::LoadStringW(35003)), u"Printer Driver");
  });
  printer.SetResourceChoice(u"unknown");
  OnNewThread([&] { EXPECT_FALSE(TextResourceLoader::Initialize(printer.Get(), false)) << "no library file name"; });
}

// Stores the printer's language setting ("tlmd-language") in its device settings.
void StoreLanguageOption(HANDLE handle, LONG option) {
  AttributeBytesRawList list;
  list.AddAttributeBytes(
      AttributeBytes(AttributeBytesFeatureId(860), AttributeBytesOptionValue(AttributeBytesValueId(option))));
  Printer printer(handle);
  ASSERT_TRUE(DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(list));
}

// The sample language cabinet of the build (V5.0\en-us and V5.0\de of the maker's library).
const fs::path kSampleCabinet = fs::path(TLM_BINARY_DIR) / "share" / "tlm" / "driver" / "tlmtxtKq.cab";

// Libraries stay loaded per path for the life of the process, and every test's driver folder has
// the same Windows path: like the tests above, this one counts on a process of its own (ctest).
TEST_F(TextResourceLoaderTest, TheStoredLanguageComesFromTheUnpackedLanguageCabinet) {
  if (std::string tool = tlm::testing::FindTool("cabextract"); !tool.empty()) {
    std::string listing = tlm::testing::RunTool({tool, "-l", kSampleCabinet.string()}, root_.Path()).out;
    EXPECT_NE(listing.find("V5.0/de/tlmtxtKq.dll"), std::string::npos) << listing;
    EXPECT_NE(listing.find("V5.0/en-us/tlmtxtKq.dll"), std::string::npos) << listing;
  }
  tlm::platform::HostProfile::Set("locale", "ui_language", "1036");  // French: not in the cabinet
  PrinterWithTexts printer;
  printer.SetResourceChoice(u"Tq");
  CXString cabinet = PrintDriver().GetDriverFiles(printer.Get(), 28, CXString());
  ASSERT_FALSE(cabinet.IsEmpty());
  fs::copy_file(kSampleCabinet, tlm::platform::MapPath(std::u16string_view(cabinet, cabinet.GetLength())));
  CXString languageData = PrintDriver::GetTalmoDriverDataFilePathFromHandle(printer.Get()) + u"\\Language Data\\V5.0";

  // Nothing stored: the user's language, which is not installed, then the first installed one
  // of what the cabinet brought.
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer.Get())),
            Str(languageData + u"\\en-us\\tlmtxtKq.dll"));
  std::vector<CXString> installed;
  TextResourceLoader::DetermineInstalledLanguageList(printer.Get(), installed);
  EXPECT_EQ(installed.size(), 2u);

  StoreLanguageOption(printer.Get(), 9865);  // "de"
  CXString german = TextResourceLoader::GenerateTextDllFilePath(printer.Get());
  EXPECT_EQ(Str(german), Str(languageData + u"\\de\\tlmtxtKq.dll"));
  OnNewThread([&] {
    ASSERT_TRUE(TextResourceLoader::Initialize(printer.Get(), false));
    EXPECT_EQ(Str(TextResourceLoader::GetCurrentLanguage()), u"de");
    EXPECT_EQ(Str(TextResourceLoader::LoadStringW(35003)), u"Druckertreiber");
    EXPECT_EQ(Str(TextResourceLoader::GetTranslatedStringForLanguage(u"de")), u"Deutsch");
  });

  // A language the cabinet lacks falls back to English; "use the system" follows the UI language.
  const struct {
    LONG option;
    char16_t const* folder;
  } cases[] = {{9883, u"sv"}, {9860, u"fr"}, {9887, u"tlmd-language-resource-ids"}};
  for (auto const& c : cases) {
    StoreLanguageOption(printer.Get(), c.option);
    EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer.Get())),
              Str(languageData + u"\\en-us\\tlmtxtKq.dll"))
        << c.option;
  }
  StoreLanguageOption(printer.Get(), 9860);
  tlm::platform::HostProfile::Set("locale", "ui_language", "1031");
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer.Get())), Str(german)) << "use the system: German";
}

TEST_F(TextResourceLoaderTest, UnpackingReplacesOnlyFilesThatAreNotUpToDateAndAnswersTrueWithoutCabinet) {
  PrinterWithTexts printer;
  EXPECT_TRUE(TextResourceLoader::UnpackLanguagesCabFile(printer.Get())) << "no xResDll: no cabinet";
  fs::path target = root_.Path() / "c" / "languages";
  CXString destination(tlm::platform::UnmapPath(target).c_str());
  CXString missing(tlm::platform::UnmapPath(root_.Path() / "c" / "none.cab").c_str());
  EXPECT_TRUE(TextResourceLoader::UnpackLanguagesCabFile(missing, destination));
  EXPECT_FALSE(fs::exists(target / "V5.0"));

  CXString cabinet(tlm::platform::UnmapPath(root_.Path() / "c" / "tlmtxtKq.cab").c_str());
  fs::copy_file(kSampleCabinet, root_.Path() / "c" / "tlmtxtKq.cab");
  ASSERT_TRUE(TextResourceLoader::UnpackLanguagesCabFile(cabinet, destination));
  fs::path german = target / "V5.0" / "de" / "tlmtxtKq.dll";
  ASSERT_TRUE(fs::is_regular_file(german));
  EXPECT_EQ(fs::file_size(german), fs::file_size(tlm::testing::BuildBinFolder() / "libtlmtxtKq_de.so"));
  // A changed copy with another time is replaced; the unpacked copy (the entry's time) is kept.
  tlm::testing::WriteFile(german, "changed");
  fs::last_write_time(german, fs::last_write_time(german) - std::chrono::hours(30));
  ASSERT_TRUE(TextResourceLoader::UnpackLanguagesCabFile(cabinet, destination));
  EXPECT_NE(tlm::testing::ReadFile(german), "changed");
}

// The printer's stored language option, as the resolution reads it (5001 when none is stored).
long StoredOption(HANDLE handle) {
  Printer printer(handle);
  DeviceSettingsManager settings(printer);
  return settings.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(860), nullptr);
}

// The printer's library path resolved from the folder, file name and option without keeping.
CXString UnkeptPath(HANDLE printer) {
  CXString folder = PrintDriver::GetTalmoDriverDataFilePathFromHandle(printer) + u"\\Language Data\\V5.0";
  return TextResourceLoader::GenerateTextDllFilePath(
      folder, TextResourceLoader::GetCompanySpecificLanguageDllFileName(printer), StoredOption(printer), printer);
}

fs::path LinuxPath(CXString const& windows) {
  return tlm::platform::MapPath(std::u16string_view(windows, windows.GetLength()));
}

// Lets the folders and files just written be still long enough that a resolution of them is kept.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

// A printer with the maker's library choice and the sample language cabinet in its driver folder.
struct PrinterWithCabinet {
  PrinterWithCabinet() {
    printer.SetResourceChoice(u"Tq");
    cabinet = PrintDriver().GetDriverFiles(printer.Get(), 28, CXString());
    fs::copy_file(kSampleCabinet, LinuxPath(cabinet));
    languageData = PrintDriver::GetTalmoDriverDataFilePathFromHandle(printer.Get()) + u"\\Language Data\\V5.0";
  }
  CXString Library(char16_t const* language) const { return languageData + u"\\" + language + u"\\tlmtxtKq.dll"; }
  PrinterWithTexts printer;
  CXString cabinet;
  CXString languageData;
};

TEST_F(TextResourceLoaderTest, AKeptPathIsAnsweredUntilTheLanguageSettingTheUiLanguageOrTheCabinetChanges) {
  tlm::platform::HostProfile::Set("locale", "ui_language", "1036");  // French: not in the cabinet
  PrinterWithCabinet fixture;
  HANDLE printer = fixture.printer.Get();
  CXString const english = fixture.Library(u"en-us"), german = fixture.Library(u"de");
  fs::path const germanCopy = LinuxPath(german);

  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(english)) << "unpacked now";
  EXPECT_EQ(Str(UnkeptPath(printer)), Str(english));
  Settle();
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(english)) << "kept from here on";

  // A copy changed in place, its folder as it was: the kept answer does no cabinet work.
  tlm::testing::WriteFile(germanCopy, "changed");
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(english));
  EXPECT_EQ(tlm::testing::ReadFile(germanCopy), "changed") << "the cabinet was unpacked again";

  // The cabinet written again: the next call unpacks it, which replaces the changed copy.
  Settle();
  fs::copy_file(kSampleCabinet, LinuxPath(fixture.cabinet), fs::copy_options::overwrite_existing);
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(english));
  EXPECT_NE(tlm::testing::ReadFile(germanCopy), "changed") << "the changed cabinet was not unpacked";
  Settle();

  // The language setting, the user's UI language, and the setting changed on another thread:
  // each is seen by the next call, and every answer is the one resolved without keeping.
  const struct {
    char const* step;
    std::function<void()> change;
    CXString expected;
  } steps[] = {
      {"German stored", [&] { StoreLanguageOption(printer, 9865); }, german},
      {"Swedish stored, not installed", [&] { StoreLanguageOption(printer, 9883); }, english},
      {"the system's language stored", [&] { StoreLanguageOption(printer, 9860); }, english},
      {"the UI language German", [&] { tlm::platform::HostProfile::Set("locale", "ui_language", "1031"); }, german},
      {"the UI language French", [&] { tlm::platform::HostProfile::Set("locale", "ui_language", "1036"); }, english},
      {"German stored by another thread", [&] { std::thread([&] { StoreLanguageOption(printer, 9865); }).join(); },
       german},
  };
  for (auto const& step : steps) {
    step.change();
    EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(step.expected)) << step.step;
    Settle();
    EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(step.expected)) << step.step << ", kept";
    EXPECT_EQ(Str(UnkeptPath(printer)), Str(step.expected)) << step.step;
  }

  // The answer's language folder taken away: resolved again, unpacked again, the same answer.
  Settle();
  fs::remove_all(germanCopy.parent_path());
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(german));
  EXPECT_TRUE(fs::is_regular_file(germanCopy));
}

TEST_F(TextResourceLoaderTest, ThreadsResolvingWhileAnotherChangesTheSettingGetAnAnswerOfASetting) {
  PrinterWithCabinet fixture;
  HANDLE printer = fixture.printer.Get();
  CXString const english = fixture.Library(u"en-us"), german = fixture.Library(u"de");
  StoreLanguageOption(printer, 9866);  // "el": not installed, English
  TextResourceLoader::GenerateTextDllFilePath(printer);
  Settle();

  std::vector<std::thread> readers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      for (int i = 0; i < 40; ++i) {
        std::u16string path = Str(TextResourceLoader::GenerateTextDllFilePath(printer));
        if (path != Str(english) && path != Str(german)) ++wrong;
      }
    });
  std::thread writer([&] {
    for (int i = 0; i < 10; ++i) StoreLanguageOption(printer, i % 2 ? 9866 : 9865);
  });
  writer.join();
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  // The last setting (English) on every thread afterwards, kept or not.
  Settle();
  for (int t = 0; t < 3; ++t)
    OnNewThread([&] { EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(english)); });
  EXPECT_EQ(Str(UnkeptPath(printer)), Str(english));
}

TEST_F(TextResourceLoaderTest, ACabinetThatIsALinkIsUnpackedAgainWhenTheLinkNamesAnotherFile) {
  tlm::platform::HostProfile::Set("locale", "ui_language", "1036");  // French: not in the cabinet
  PrinterWithCabinet fixture;
  HANDLE printer = fixture.printer.Get();
  fs::path const link = LinuxPath(fixture.cabinet);
  fs::path const first = root_.Path() / "c" / "first.cab", second = root_.Path() / "c" / "second.cab";
  fs::copy_file(kSampleCabinet, first);
  fs::copy_file(kSampleCabinet, second);
  fs::remove(link);
  fs::create_symlink(first, link);
  fs::path const germanCopy = LinuxPath(fixture.Library(u"de"));

  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(fixture.Library(u"en-us")));
  Settle();
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(fixture.Library(u"en-us")));
  tlm::testing::WriteFile(germanCopy, "changed");
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(fixture.Library(u"en-us")));
  ASSERT_EQ(tlm::testing::ReadFile(germanCopy), "changed") << "kept: no cabinet work";

  // The link moved to another file of the same size and content: its identity tells.
  fs::remove(link);
  fs::create_symlink(second, link);
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(fixture.Library(u"en-us")));
  EXPECT_NE(tlm::testing::ReadFile(germanCopy), "changed") << "the other cabinet was not unpacked";

  // The link left dangling: resolved again, the answer of the unpacked folders as before.
  Settle();
  fs::remove(second);
  EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(fixture.Library(u"en-us")));
  EXPECT_EQ(Str(UnkeptPath(printer)), Str(fixture.Library(u"en-us")));
}

TEST_F(TextResourceLoaderTest, AFifoWhereTheCabinetBelongsNeverHoldsTheResolutionUp) {
  tlm::platform::HostProfile::Set("locale", "ui_language", "1036");
  PrinterWithCabinet fixture;
  fs::path const cabinet = LinuxPath(fixture.cabinet);
  fs::remove(cabinet);
  ASSERT_EQ(::mkfifo(cabinet.c_str(), 0600), 0);
  std::atomic<int> answered{0};
  std::thread worker([&] {
    for (int call = 0; call < 2; ++call) {
      HANDLE printer = fixture.printer.Get();
      EXPECT_EQ(Str(TextResourceLoader::GenerateTextDllFilePath(printer)), Str(UnkeptPath(printer)));
      ++answered;
      Settle();
    }
  });
  for (int i = 0; i < 100 && answered < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(answered.load(), 2) << "the resolution waits for a writer of the FIFO";
  if (answered < 2) ::close(::open(cabinet.c_str(), O_WRONLY | O_NONBLOCK));  // lets it go
  worker.join();
}

}  // namespace

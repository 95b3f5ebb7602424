// Resources of modules: LoadStringW with every buffer case, FindResourceW and its companions for
// string blocks and binary resources, the language fallback, and the errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/resources.h"
#include "tlmwin/unicode.h"

using tlm::platform::HostProfile;
using tlm::testing::TempRoot;

namespace {

const std::filesystem::path kData = std::filesystem::path(TLM_SOURCE_DIR) / "platform/resources/tests/data";

std::string FileBytes(const std::string& name) {
  std::ifstream in(kData / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh root with the user-interface language given, and the test library loaded.
class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(u"tlmresourcetestmod.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  static void UseLanguage(WORD language) { HostProfile::Set("locale", "ui_language", std::to_string(language)); }

  std::u16string String(UINT id) {
    WCHAR buffer[2048];
    int n = LoadStringW(module_, id, buffer, 2048);
    return std::u16string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
  }
  std::string Bytes(LPCWSTR type, LPCWSTR name, WORD language = 0) {
    HRSRC found = FindResourceExW(module_, type, name, language);
    if (!found) return "missing " + std::to_string(GetLastError());
    const void* data = LockResource(LoadResource(module_, found));
    if (!data) return "unloaded";
    return std::string(static_cast<const char*>(data), SizeofResource(module_, found));
  }

  TempRoot root_;
  HMODULE module_ = nullptr;
};

}  // namespace

TEST_F(Resources, LoadStringCopiesWhatFitsAndTerminates) {
  const std::u16string one = u"One";  // id 1
  struct Case {
    int size;
    int answer;
    std::u16string text;
  } cases[] = {
      {64, 3, u"One"}, {4, 3, u"One"}, {3, 2, u"On"}, {2, 1, u"O"}, {1, 0, u""},
  };
  for (const Case& c : cases) {
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    SetLastError(0);
    EXPECT_EQ(LoadStringW(module_, 1, buffer, c.size), c.answer) << c.size;
    EXPECT_EQ(std::u16string(buffer), c.text) << c.size;
    if (c.size < 64) {
      EXPECT_EQ(buffer[c.size], u'#') << "nothing is written beyond the buffer, size " << c.size;
    }
    EXPECT_EQ(GetLastError(), 0u);
  }
}

TEST_F(Resources, LoadStringWithSizeZeroAnswersAPointerIntoTheModule) {
  const WCHAR* text = nullptr;
  ASSERT_EQ(LoadStringW(module_, 16, reinterpret_cast<LPWSTR>(&text), 0), 25);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text, 25), u"First of the second block");
  // The same text is answered again from the same place: it lives in the library.
  const WCHAR* again = nullptr;
  LoadStringW(module_, 16, reinterpret_cast<LPWSTR>(&again), 0);
  EXPECT_EQ(again, text);
}

TEST_F(Resources, LoadStringReadsEscapesLongTextsAndEveryIdOfABlock) {
  struct Case {
    UINT id;
    std::u16string text;
  } cases[] = {
      {2, u"Tab\there, line\nbreak, back\\slash"},
      {15, u"Last of the first block"},
      {16, u"First of the second block"},
      {200, u"\u00E9t\u00E9 \U0001F600 and \U0001F600"},
      {300, std::u16string(255, u'a')},
      {303, std::u16string(1000, u'd')},
      {65535, u"The highest id"},
      {65536 + 1, u"One"},  // only the low 16 bits of an id count
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.id), c.text) << c.id;
}

TEST_F(Resources, MissingStringsAnswerZeroAndAnEmptyText) {
  struct Case {
    UINT id;
    DWORD error;
  } cases[] = {
      {3, ERROR_RESOURCE_NAME_NOT_FOUND},     // a free slot of a block that exists
      {5000, ERROR_RESOURCE_NAME_NOT_FOUND},  // a block that does not exist
      {0, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Case& c : cases) {
    WCHAR buffer[8] = {u'#', u'#'};
    SetLastError(0);
    EXPECT_EQ(LoadStringW(module_, c.id, buffer, 8), 0) << c.id;
    EXPECT_EQ(buffer[0], 0) << c.id;
    EXPECT_EQ(GetLastError(), c.error) << c.id;
  }
  WCHAR buffer[8];
  SetLastError(0);
  EXPECT_EQ(LoadStringW(module_, 1, nullptr, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(LoadStringW(module_, 1, buffer, -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Resources, TheProgramAndModulesWithoutResources) {
  WCHAR buffer[64];
  EXPECT_EQ(LoadStringW(nullptr, 7, buffer, 64), 22);
  EXPECT_EQ(std::u16string(buffer), u"Seven from the program");
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 7, buffer, 64), 22);
  EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 64), 0) << "the library's strings are not the program's";

  // The platform library embeds no resources; its dependencies' directories are not its own.
  HMODULE platform = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&LoadStringW), &platform));
  SetLastError(0);
  EXPECT_EQ(LoadStringW(platform, 1, buffer, 64), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  EXPECT_EQ(FindResourceW(platform, MAKEINTRESOURCEW(7), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST_F(Resources, BinaryResourcesByIdNameAndType) {
  struct Case {
    LPCWSTR type;
    LPCWSTR name;
    std::string bytes;
  } cases[] = {
      {RT_RCDATA, MAKEINTRESOURCEW(7), FileBytes("payload.bin")},
      {RT_RCDATA, u"#7", FileBytes("payload.bin")},
      {u"#10", MAKEINTRESOURCEW(7), FileBytes("payload.bin")},
      {RT_RCDATA, u"Config", FileBytes("config.xml")},
      {RT_RCDATA, u"CONFIG", FileBytes("config.xml")},
      {u"BINARY_DATA", MAKEINTRESOURCEW(200), "english"},
      {u"binary_data", u"#200", "english"},
      {RT_MANIFEST, MAKEINTRESOURCEW(2), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Bytes(c.type, c.name), c.bytes);
  ASSERT_EQ(FileBytes("payload.bin").size(), 768u);

  HRSRC empty = FindResourceW(module_, MAKEINTRESOURCEW(2), RT_MANIFEST);
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(LoadResource(module_, empty), nullptr) << "a resource of no bytes still has an address";
  EXPECT_EQ(FreeResource(LoadResource(module_, empty)), FALSE);
}

TEST_F(Resources, StringTablesAreBlocksOfSixteenCountedStrings) {
  HRSRC block = FindResourceW(module_, MAKEINTRESOURCEW(1), RT_STRING);
  ASSERT_NE(block, nullptr);
  const auto* units = static_cast<const WCHAR*>(LockResource(LoadResource(module_, block)));
  DWORD size = SizeofResource(module_, block);
  ASSERT_NE(units, nullptr);
  // Slot 0 empty, slot 1 "One", slot 2 the escaped text (32), slots 3 to 14 empty, slot 15 (23).
  EXPECT_EQ(size, 2u * (16 + 3 + 32 + 23));
  EXPECT_EQ(units[0], 0);
  EXPECT_EQ(units[1], 3);
  EXPECT_EQ(std::u16string(units + 2, 3), u"One");
}

TEST_F(Resources, LanguageFallbackFollowsTheSystem) {
  struct Case {
    WORD uiLanguage;
    WORD asked;  // FindResourceExW's language; 0 the user-interface language
    std::string binary;
    std::u16string one;  // string 1
  } cases[] = {
      {1033, 0, "english", u"One"},
      {1031, 0, "neutral", u"Eins"},     // German, then neutral before English
      {0x0C07, 0, "neutral", u"Eins"},  // Austrian German takes the German strings
      {1036, 0, "neutral", u"One"},     // French: neutral binary, English strings
      {1031, 1033, "english", u"Eins"},
      {1033, 1031, "neutral", u"One"},
      {1033, 0x0409, "english", u"One"},
  };
  for (const Case& c : cases) {
    UseLanguage(c.uiLanguage);
    EXPECT_EQ(Bytes(u"BINARY_DATA", MAKEINTRESOURCEW(200), c.asked), c.binary) << c.uiLanguage << " " << c.asked;
    EXPECT_EQ(String(1), c.one) << c.uiLanguage;
  }
  // The German block is chosen whole: a string it lacks is missing in German, as with the system.
  UseLanguage(1031);
  EXPECT_EQ(String(2), u"");
  EXPECT_EQ(String(100), u"Hundert");
  HRSRC german = FindResourceExW(module_, RT_STRING, MAKEINTRESOURCEW(1), 1031);
  HRSRC english = FindResourceExW(module_, RT_STRING, MAKEINTRESOURCEW(1), 1033);
  ASSERT_NE(german, nullptr);
  ASSERT_NE(english, nullptr);
  EXPECT_NE(german, english);
}

TEST_F(Resources, FindErrorsAndForeignHandles) {
  struct Case {
    LPCWSTR type;
    LPCWSTR name;
    DWORD error;
  } cases[] = {
      {RT_RCDATA, MAKEINTRESOURCEW(99), ERROR_RESOURCE_NAME_NOT_FOUND},
      {RT_RCDATA, u"Absent", ERROR_RESOURCE_NAME_NOT_FOUND},
      {RT_DIALOG, MAKEINTRESOURCEW(7), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {u"OTHER_DATA", MAKEINTRESOURCEW(200), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {RT_RCDATA, nullptr, ERROR_INVALID_PARAMETER},
      {nullptr, MAKEINTRESOURCEW(7), ERROR_INVALID_PARAMETER},
      {RT_RCDATA, u"", ERROR_INVALID_PARAMETER},
      {RT_RCDATA, u"#0", ERROR_INVALID_PARAMETER},
      {RT_RCDATA, u"#70000", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(module_, c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // An HRSRC is only good with the module that found it.
  HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(7), RT_RCDATA);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(LoadResource(nullptr, found), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, found), 0u);
  HRSRC inside = reinterpret_cast<HRSRC>(reinterpret_cast<char*>(found) + 1);
  EXPECT_EQ(LoadResource(module_, inside), nullptr);
  EXPECT_EQ(LoadResource(module_, nullptr), nullptr);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST_F(Resources, AnUnloadedModuleAnswersAnErrorNotItsOldResources) {
  HMODULE extra = LoadLibraryW(u"tlmresourcetestmod.dll");
  ASSERT_EQ(extra, module_);
  FreeLibrary(extra);
  FreeLibrary(module_);
  HMODULE gone = module_;
  module_ = nullptr;
  WCHAR buffer[8];
  SetLastError(0);
  EXPECT_EQ(LoadStringW(gone, 1, buffer, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(FindResourceW(gone, MAKEINTRESOURCEW(7), RT_RCDATA), nullptr);
}

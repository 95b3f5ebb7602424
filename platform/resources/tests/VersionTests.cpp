// Version information: the record the build writes beside a library, read through the library's
// Windows path, and the errors for files without a record or with a broken one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/resources.h"
#include "tlmwin/unicode.h"

using tlm::platform::UnmapPath;
using tlm::testing::TempRoot;

namespace {

namespace fs = std::filesystem;

const fs::path kLibrary = fs::path(TLM_BINARY_DIR) / "bin/libtlmresourcetestmod.so";

std::vector<BYTE> BlockOf(const std::u16string& path) {
  DWORD handle = 99;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  return block;
}

std::u16string Text(const std::vector<BYTE>& block, const std::u16string& path) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length)) return u"<none>";
  EXPECT_GT(length, 0u);
  const auto* text = static_cast<const WCHAR*>(value);
  EXPECT_EQ(text[length - 1], 0) << "the length counts the terminator";
  return std::u16string(text, length - 1);
}

void Write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

TEST(VersionInfo, TheBuildsRecordAnswersFixedInfoTranslationAndTexts) {
  TempRoot root;
  std::vector<BYTE> block = BlockOf(UnmapPath(kLibrary));
  ASSERT_FALSE(block.empty()) << GetLastError();

  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00050006u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0x00070008u);
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_DLL));

  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  DWORD translation;
  std::memcpy(&translation, value, sizeof translation);
  EXPECT_EQ(translation, 0x04B00409u);

  struct Case {
    std::u16string path;
    std::u16string text;
  } cases[] = {
      {u"\\StringFileInfo\\040904B0\\FileVersion", u"1.2.3.4"},
      {u"\\StringFileInfo\\040904B0\\ProductVersion", u"5.6.7.8"},
      {u"\\StringFileInfo\\040904B0\\CompanyName", u"Talmo"},
      {u"\\StringFileInfo\\040904B0\\FileDescription", u"Resource test library"},
      {u"\\StringFileInfo\\040904B0\\ProductName", u"Resource tests"},
      {u"\\StringFileInfo\\040904B0\\InternalName", u"tlmresourcetestmod"},
      {u"\\StringFileInfo\\040904B0\\OriginalFilename", u"tlmresourcetestmod.dll"},
      {u"\\stringfileinfo\\040904b0\\FILEDESCRIPTION", u"Resource test library"},
      {u"\\StringFileInfo\\040904B0\\LegalCopyright", u"<none>"},
      {u"\\StringFileInfo\\040704B0\\FileVersion", u"<none>"},
      {u"\\Other", u"<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(block, c.path), c.text) << tlm::platform::Utf16ToUtf8(c.path);
}

TEST(VersionInfo, AFileOnTheMappedDriveIsFoundWithoutCase) {
  TempRoot root;
  fs::path folder = root.Path() / "c/Windows/System32/spool/drivers/x64/3";
  fs::create_directories(folder);
  fs::copy_file(kLibrary, folder / "tlmplug.dll");
  fs::copy_file(fs::path(kLibrary.string() + ".version"), folder / "tlmplug.dll.version");
  std::vector<BYTE> block = BlockOf(u"C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3\\TLMPLUG.DLL");
  ASSERT_FALSE(block.empty()) << GetLastError();
  EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904B0\\FileVersion"), u"1.2.3.4");
}

TEST(VersionInfo, FilesWithoutAGoodRecordAnswerTheReason) {
  TempRoot root;
  const std::string good = "[fixed]\nFileVersion = 1.2.3.4\n[strings]\nFileVersion = 1.2.3.4\n";
  struct Case {
    const char* name;
    std::optional<std::string> record;  // none: no record at all
    DWORD error;
  } cases[] = {
      {"norecord.dll", std::nullopt, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"badversion.dll", "[fixed]\nFileVersion = 1.2.x.4\n", ERROR_INVALID_DATA},
      {"bigpart.dll", "[fixed]\nFileVersion = 70000.0\n", ERROR_INVALID_DATA},
      {"fiveparts.dll", "[fixed]\nFileVersion = 1.2.3.4.5\n", ERROR_INVALID_DATA},
      {"twice.dll", "[strings]\nProductName = a\nproductname = b\n", ERROR_INVALID_DATA},
      {"noequals.dll", "[strings]\nProductName\n", ERROR_INVALID_DATA},
      {"nosection.dll", "FileVersion = 1.0\n", ERROR_INVALID_DATA},
      {"badlanguage.dll", "[translation]\nLanguage = 0x10000\n", ERROR_INVALID_DATA},
      {"toolong.dll", "[strings]\nComments = " + std::string(40000, 'x') + "\n", ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    Write(root.Path() / "c/files" / c.name, "MZ");
    if (c.record) Write(root.Path() / "c/files" / (std::string(c.name) + ".version"), *c.record);
    std::u16string path = u"C:\\files\\" + tlm::platform::Utf8ToUtf16(c.name);
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(path.c_str(), nullptr), 0u) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\files\\absent.dll", nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // A block that does not fit is not written at all.
  Write(root.Path() / "c/files/good.dll", "MZ");
  Write(root.Path() / "c/files/good.dll.version", good);
  DWORD size = GetFileVersionInfoSizeW(u"C:\\files\\good.dll", nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size, 0xAB);
  EXPECT_FALSE(GetFileVersionInfoW(u"C:\\files\\good.dll", 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(block[0], 0xAB);
  EXPECT_TRUE(GetFileVersionInfoW(u"C:\\files\\good.dll", 0, size, block.data()));
  EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904B0\\FileVersion"), u"1.2.3.4");
}

TEST(VersionInfo, QueriesNeverReadBeyondABrokenBlock) {
  TempRoot root;
  std::vector<BYTE> good = BlockOf(UnmapPath(kLibrary));
  ASSERT_FALSE(good.empty());
  // Every prefix of the block, with the root's length claiming only that prefix, and every child
  // length made too large: a query answers FALSE or a value inside the prefix.
  for (std::size_t cut = 0; cut <= good.size(); cut += 2) {
    std::vector<BYTE> broken(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    broken.resize(std::max<std::size_t>(cut, 2));
    WORD length = static_cast<WORD>(cut);
    std::memcpy(broken.data(), &length, sizeof length);
    for (const char16_t* path : {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904B0\\ProductName"}) {
      LPVOID value = nullptr;
      UINT size = 0;
      if (VerQueryValueW(broken.data(), path, &value, &size)) {
        const BYTE* at = static_cast<const BYTE*>(value);
        std::size_t bytes = path[1] == u'S' ? size * 2u : size;
        EXPECT_LE(at + bytes, broken.data() + cut) << cut;
      }
    }
  }
  LPVOID value = reinterpret_cast<LPVOID>(1);
  EXPECT_FALSE(VerQueryValueW(nullptr, u"\\", &value, nullptr));
  EXPECT_EQ(value, nullptr);
  EXPECT_FALSE(VerQueryValueW(good.data(), nullptr, &value, nullptr));
}

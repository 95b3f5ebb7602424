// Tests of ResourceLoader: loading a text library, strings of any length into texts and buffers,
// custom resources by id, and the ownership of the module through copies and moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "ByteBuffer.h"
#include "OutsideTools.h"
#include "ResourceLoader.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/resources.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kLibrary[] = u"tlmtxtKq.dll";

std::u16string Str(CXString const& s) { return std::u16string(static_cast<LPCWSTR>(s), s.GetLength()); }

// The text of `id` as the platform's loader answers it (pointer form, any length).
std::u16string PlatformText(HMODULE module, UINT id) {
  LPCWSTR text = nullptr;
  int length = ::LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::u16string(text, static_cast<std::size_t>(length)) : std::u16string();
}

TEST(ResourceLoaderTest, LoadsALibraryOnceAndItsStrings) {
  ResourceLoader loader;
  EXPECT_EQ(loader.GetInstance(), nullptr);
  ASSERT_TRUE(loader.LoadDll(CXString(kLibrary)));
  EXPECT_TRUE(loader.IsOwned());
  HINSTANCE module = loader.GetInstance();
  EXPECT_FALSE(loader.LoadDll(CXString(kLibrary))) << "a module is held already, even for the same path";
  EXPECT_EQ(loader.GetInstance(), module);

  EXPECT_EQ(Str(loader.LoadStringW(35003)), u"Printer Driver");
  std::u16string longText = PlatformText(module, 35005);
  ASSERT_GT(longText.size(), 100u);
  EXPECT_EQ(Str(loader.LoadStringW(35005)), longText);
  EXPECT_TRUE(loader.LoadStringW(64999).IsEmpty()) << "a missing string is empty, not a failure";

  ResourceLoader missing;
  EXPECT_FALSE(missing.LoadDll(CXString(u"Z:\\no\\such\\library.dll")));
  EXPECT_EQ(missing.GetInstance(), nullptr);
  EXPECT_FALSE(missing.IsOwned());
}

TEST(ResourceLoaderTest, CopiesStringsIntoBuffersOfBytes) {
  ResourceLoader loader;
  ASSERT_TRUE(loader.LoadDll(CXString(kLibrary)));
  // 42439 "German" (6 characters), 42444 "French" (6), 43460 "Norwegian" (9), 42436 "Catalan" (7).
  struct Case {
    UINT id;
    UINT bytes;
    HRESULT result;
    char16_t const* copied;
  } const cases[] = {
      {43460, 10, STRSAFE_E_INSUFFICIENT_BUFFER, u"Norw"},  // 4 characters and the terminator
      {42439, 14, S_OK, u"German"},
      {42439, 13, STRSAFE_E_INSUFFICIENT_BUFFER, u"Germa"},
      {42436, 2, STRSAFE_E_INSUFFICIENT_BUFFER, u""},
      {64999, 10, S_OK, u""},
  };
  for (Case const& c : cases) {
    WCHAR buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(loader.LoadStringW(c.id, buffer, c.bytes), c.result) << c.id << " in " << c.bytes;
    EXPECT_EQ(std::u16string(buffer), c.copied) << c.id << " in " << c.bytes;
  }
  WCHAR untouched[4] = {u'#', u'#', u'#', 0};
  EXPECT_EQ(loader.LoadStringW(42439, untouched, 1), E_INVALIDARG);
  EXPECT_EQ(untouched[0], u'#');
  EXPECT_EQ(loader.LoadStringW(42439, nullptr, 10), E_INVALIDARG);
}

TEST(ResourceLoaderTest, CustomResourcesUseTheLow16BitsOfTheirId) {
  ResourceLoader loader;
  ASSERT_TRUE(loader.LoadDll(CXString(kLibrary)));
  // The string table block that holds text 35003 is the resource (35003 / 16) + 1 of RT_STRING.
  UINT block = 35003 / 16 + 1;
  ByteBuffer bytes, wide;
  EXPECT_EQ(loader.LoadCustomResource(block, RT_STRING, bytes, false), S_OK);
  EXPECT_GT(bytes.size(), 0u);
  EXPECT_EQ(loader.LoadCustomResource(block + 0x10000u, RT_STRING, wide, true), S_OK);
  EXPECT_TRUE(bytes == wide);
  ByteBuffer none;
  EXPECT_EQ(loader.LoadCustomResource(MAKEINTRESOURCEW(200), u"BINARY_DATA", none, false), E_FAIL);

  tlm::testing::TempRoot root;
  fs::path target = root.Path() / "c" / "block.bin";
  CXString targetName(tlm::platform::UnmapPath(target).c_str());
  EXPECT_EQ(loader.UnpackCustomResourceToFile(7, CXString(u"BINARY_DATA"), targetName, false), E_FAIL);
  EXPECT_FALSE(fs::exists(target));
  ASSERT_EQ(loader.UnpackCustomResourceToFile(block, CXString(u"#6"), targetName, false), S_OK);  // "#6": RT_STRING
  std::ifstream in(target, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, std::string(bytes.begin(), bytes.end()));
}

TEST(ResourceLoaderTest, CopiesNeverOwnAndMovesHandTheModuleOver) {
  // A copy of its own, so that no other user of the library in this process holds it.
  tlm::testing::TempRoot root;
  fs::create_directories(root.Path() / "c" / "own");
  fs::copy_file(tlm::testing::BuildBinFolder() / "libtlmftxtKq.so", root.Path() / "c" / "own" / "tlmftxtKq.dll");
  std::u16string path = tlm::platform::UnmapPath(root.Path() / "c" / "own" / "tlmftxtKq.dll");
  ASSERT_EQ(GetModuleHandleW(path.c_str()), nullptr);
  {
    ResourceLoader original;
    ASSERT_TRUE(original.LoadDll(CXString(path.c_str())));
    HINSTANCE module = original.GetInstance();
    {
      ResourceLoader copy(original);
      EXPECT_EQ(copy.GetInstance(), module);
      EXPECT_FALSE(copy.IsOwned());
      ResourceLoader assigned;
      assigned = original;
      EXPECT_FALSE(assigned.IsOwned());
    }
    EXPECT_EQ(Str(original.LoadStringW(35003)), u"Printer Driver") << "the copies freed nothing";

    ResourceLoader moved(std::move(original));
    EXPECT_EQ(moved.GetInstance(), module);
    EXPECT_TRUE(moved.IsOwned());
    EXPECT_EQ(original.GetInstance(), nullptr);
    EXPECT_FALSE(original.IsOwned());

    ResourceLoader target;
    target = std::move(moved);
    EXPECT_TRUE(target.IsOwned());
    EXPECT_EQ(Str(target.LoadStringW(35003)), u"Printer Driver");
    target = std::move(target);
    EXPECT_TRUE(target.IsOwned()) << "a move onto itself keeps the module";

    ResourceLoader borrowed(module);
    EXPECT_FALSE(borrowed.IsOwned());
    borrowed.Unload();
    EXPECT_EQ(Str(target.LoadStringW(35003)), u"Printer Driver") << "a given module is never freed";
  }
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "freed exactly once, by its one owner";
}

}  // namespace

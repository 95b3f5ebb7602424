// Handle table, last error and the UTF-8/UTF-16 helpers.
#include <gtest/gtest.h>

#include <thread>

#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform;

namespace {
struct Probe : KernelObject {
  explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
  ~Probe() override { *destroyed_ = true; }
  bool* destroyed_;
};
}  // namespace

TEST(HandleTable, CloseReleasesAndStaleHandlesAreInvalid) {
  bool destroyed = false;
  HANDLE h = HandleTable::Insert(std::make_shared<Probe>(&destroyed));
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_NE(HandleTable::FindAs<Probe>(h), nullptr);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_TRUE(destroyed);
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(nullptr));
  // -1 is also the current process's pseudo-handle, which closes without effect.
  EXPECT_TRUE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_TRUE(CloseHandle(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2))));
  // A new object never gets the closed handle's value.
  bool other = false;
  HANDLE h2 = HandleTable::Insert(std::make_shared<Probe>(&other));
  EXPECT_NE(h2, h);
  CloseHandle(h2);
}

TEST(LastError, IsPerThread) {
  SetLastError(5);
  DWORD seen = 1;
  std::thread([&] { seen = GetLastError(); SetLastError(87); }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(GetLastError(), 5u);
}

TEST(HResult, FromWin32AndMacros) {
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), E_INVALIDARG);
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_EQ(HRESULT_CODE(E_OUTOFMEMORY), 14);
  EXPECT_EQ(HRESULT_FACILITY(E_OUTOFMEMORY), FACILITY_WIN32);
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(WCHAR), 2u);
  EXPECT_EQ(sizeof(FILETIME), 8u);
  EXPECT_EQ(sizeof(SYSTEMTIME), 16u);
}

TEST(Unicode, ConversionTable) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"AB", u"AB"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xED\x95\x9C\xEA\xB8\x80", u"\uD55C\uAE00"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
  }
}

TEST(Unicode, InvalidInputBecomesReplacement) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"\xC3", u"\uFFFD"},                   // truncated at the end
      {"\xE2\x82", u"\uFFFD"},               // truncated three-byte form
      {"\xC0\xAF", u"\uFFFD\uFFFD"},         // overlong
      {"\xED\xA0\x80", u"\uFFFD"},           // encoded surrogate
      {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"A\x80" "B", u"A\uFFFDB"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8.size();
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(Unicode, CaseInsensitiveComparison) {
  EXPECT_TRUE(EqualsNoCase(u"Software\\Talmo", u"SOFTWARE\\talmo"));
  EXPECT_TRUE(EqualsNoCase(u"\u00E9t\u00E9", u"\u00C9T\u00C9"));
  EXPECT_FALSE(EqualsNoCase(u"abc", u"abcd"));
  EXPECT_LT(CompareNoCase(u"abc", u"ABD"), 0);
  EXPECT_GT(CompareNoCase(u"b", u"A"), 0);
  EXPECT_EQ(Upcase(u"a\u00DF"), u"A\u00DF");
  EXPECT_EQ(Downcase(u"ABC"), u"abc");
  EXPECT_EQ(StrLen16(nullptr), 0u);
  EXPECT_EQ(StrLen16(u"abc"), 3u);
}

#include "tlmwin/memory.h"

TEST(Memory, SizesReallocationAndForeignPointers) {
  auto* p = static_cast<BYTE*>(LocalAlloc(LPTR, 10));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(LocalSize(p), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 0);
  p = static_cast<BYTE*>(LocalReAlloc(p, 100, LMEM_ZEROINIT));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(LocalSize(p), 100u);
  EXPECT_EQ(p[99], 0);
  EXPECT_EQ(LocalFree(p), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  void* h = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 3);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, h), 3u);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, h));
  EXPECT_EQ(HeapAlloc(reinterpret_cast<HANDLE>(1), 0, 3), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

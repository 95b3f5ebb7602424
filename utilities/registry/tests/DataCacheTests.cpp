// Tests of DataCache: the stored entry checked byte for byte (CRC against python3's zlib), CRC
// mismatches, short and missing entries, compression above 256 bytes, and printer-bound caches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../../../environment/tests/SpoolerFixture.h"
#include "../../utilitiesdll/tests/OutsideTool.h"
#include "DataCache.h"
#include "ExceptionClasses.h"
#include "RegistryProbe.h"
#include "RegistryShim.h"
#include "TempRoot.h"
#include "tlmwin/kernel.h"

using registrytest::ReadRaw;
using registrytest::WriteRaw;
using Bytes = std::vector<unsigned char>;

namespace {

std::u16string CacheKeyPath(std::u16string const& key) { return std::u16string(registrytest::kBase) + key; }

ByteBuffer Pattern(std::size_t size) {
  ByteBuffer bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>("abcabcabd"[i % 9]));
  return bytes;
}

ByteBuffer Noise(std::size_t size) {
  std::mt19937 random(7);
  ByteBuffer bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(random()));
  return bytes;
}

std::string Hex(Bytes const& bytes) {
  static char const digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

std::uint64_t FileTimeValue(FILETIME const& time) {
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

}  // namespace

TEST(DataCache, StoredEntryIsPayloadTimeAndZlibCrc) {
  tlm::testing::TempRoot root;
  DataCache cache(HKEY_CURRENT_USER, CXString(u"Settings\\"), 0x1234u, false);
  ByteBuffer payload = Pattern(40);
  FILETIME before{};
  ::GetSystemTimeAsFileTime(&before);
  ASSERT_TRUE(cache.SetCachedValue(u"Answer", payload, false));

  auto raw = ReadRaw(HKEY_CURRENT_USER, CacheKeyPath(u"Settings"), u"Answer");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, REG_BINARY);
  ASSERT_EQ(raw->bytes.size(), payload.size() + 12);
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), raw->bytes.begin()));
  std::uint64_t written = 0;
  for (int i = 7; i >= 0; --i) written = written << 8 | raw->bytes[payload.size() + i];
  EXPECT_GE(written, FileTimeValue(before));
  EXPECT_LT(written - FileTimeValue(before), 600000000ull);  // within a minute

  // zlib: the cache's CRC is the CRC-32 of the key's UTF-16 text with its terminator from the
  // seed, and each entry's CRC is the CRC-32 of the payload from the cache's CRC.
  std::string script =
      "import sys, zlib\n"
      "entry = bytes.fromhex(sys.stdin.read().strip())\n"
      "key = 'Settings'.encode('utf-16-le') + b'\\0\\0'\n"
      "cache = zlib.crc32(key, 0x1234 ^ 0xffffffff)\n"
      "crc = zlib.crc32(entry[:-12], cache ^ 0xffffffff)\n"
      "print(cache, int.from_bytes(entry[-4:], 'little') == crc)\n";
  auto answer = tlm::testing::RunTool({"python3", "-c", script}, {}, Hex(raw->bytes));
  if (!answer) GTEST_SKIP() << "python3 is not available";
  EXPECT_EQ(*answer, std::to_string(cache.GetCurrentCRC()) + " True\n");

  // The same key named without the backslash is the same cache.
  DataCache same(HKEY_CURRENT_USER, CXString(u"Settings"), 0x1234u, false);
  EXPECT_EQ(same.GetCurrentCRC(), cache.GetCurrentCRC());
  ByteBuffer read;
  FILETIME time{};
  same.GetCachedBytesValue(u"Answer", read, &time);
  EXPECT_EQ(read, payload);
  EXPECT_EQ(FileTimeValue(time), written);
}

TEST(DataCache, DamagedShortAndMissingEntries) {
  tlm::testing::TempRoot root;
  DataCache writer(CXString(u"Device"), 1u, false);
  ASSERT_TRUE(writer.SetCachedValue(u"Flag", true, false));
  ASSERT_TRUE(writer.SetCachedValue(u"Level", 77L, false));
  ASSERT_TRUE(writer.SetCachedValue(u"Name", CXString(u"Queue"), false));
  EXPECT_TRUE(writer.GetCachedBoolValue(u"Flag", false));
  EXPECT_EQ(writer.GetCachedLongValue(u"Level", 0), 77);
  EXPECT_EQ(writer.GetCachedStringValue(u"Name", CXString()), CXString(u"Queue"));

  // Another seed: every entry fails its check, but the write time is still reported.
  DataCache other(CXString(u"Device"), 2u, false);
  EXPECT_NE(other.GetCurrentCRC(), writer.GetCurrentCRC());
  FILETIME time{};
  EXPECT_EQ(other.GetCachedLongValue(u"Level", -1, &time), -1);
  EXPECT_NE(FileTimeValue(time), 0u);
  ByteBuffer out(3, 1);
  other.GetCachedBytesValue(u"Name", out, nullptr);
  EXPECT_TRUE(out.empty());

  // A changed payload byte fails the check.
  auto raw = ReadRaw(HKEY_CURRENT_USER, CacheKeyPath(u"Device"), u"Level");
  ASSERT_TRUE(raw);
  raw->bytes[0] ^= 1;
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, CacheKeyPath(u"Device"), u"Level", REG_BINARY, raw->bytes));
  EXPECT_EQ(writer.GetCachedLongValue(u"Level", -2), -2);

  // Eleven bytes are no entry: the output is emptied.
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, CacheKeyPath(u"Device"), u"Short", REG_BINARY, Bytes(11, 0)));
  out = ByteBuffer(3, 1);
  writer.GetCachedBytesValue(u"Short", out, nullptr);
  EXPECT_TRUE(out.empty());

  // A missing entry leaves the output and the time untouched.
  out = ByteBuffer(3, 1);
  FILETIME untouched{5, 6};
  writer.GetCachedBytesValue(u"Missing", out, &untouched);
  EXPECT_EQ(out, ByteBuffer(3, 1));
  EXPECT_TRUE(writer.GetCachedBoolValue(u"Missing", true, &untouched));
  EXPECT_EQ(untouched.dwLowDateTime, 5u);
  EXPECT_EQ(untouched.dwHighDateTime, 6u);
  writer.GetCachedBytesValue(nullptr, out, nullptr);
  EXPECT_EQ(out, ByteBuffer(3, 1));

  // A one-byte entry read as a long is the default, not a fault.
  EXPECT_EQ(writer.GetCachedLongValue(u"Flag", 9), 9);
}

TEST(DataCache, WritesThatStoreNothing) {
  tlm::testing::TempRoot root;
  registryshim::Scope shim;
  DataCache cache(CXString(u"Empty"), 3u, true);
  EXPECT_FALSE(cache.SetCachedValue(u"Nothing", ByteBuffer(), false));
  EXPECT_FALSE(cache.SetCachedValue(nullptr, ByteBuffer(1, 1), false));
  EXPECT_FALSE(ReadRaw(HKEY_CURRENT_USER, CacheKeyPath(u"Empty"), u"Nothing"));
  EXPECT_FALSE(cache.DoesCacheExist(u"Nothing"));

  // A refused registry write is reported, for plain and for compressed entries alike.
  shim->failWritesOf = u"Refused";
  EXPECT_FALSE(cache.SetCachedValue(u"Refused", ByteBuffer(4, 1), false));
  EXPECT_FALSE(cache.SetCachedValue(u"Refused", Pattern(1000), false));
  EXPECT_FALSE(cache.DoesCacheExist(u"Refused"));

  EXPECT_THROW(DataCache(CXString(u""), 1u, false), ExceptionDataCacheFailure);
  EXPECT_THROW(DataCache(CXString(u"\\"), 1u, false), ExceptionDataCacheFailure);
}

TEST(DataCache, CompressionAbove256BytesOnlyWhenItPays) {
  tlm::testing::TempRoot root;
  DataCache compressing(HKEY_CURRENT_USER, CXString(u"Big"), 9u, true);
  DataCache plain(HKEY_CURRENT_USER, CXString(u"Big"), 9u, false);
  struct Case {
    char16_t const* name;
    DataCache* cache;
    ByteBuffer bytes;
    bool compressed;
  } cases[] = {
      {u"Pattern300", &compressing, Pattern(300), true},
      {u"Pattern256", &compressing, Pattern(256), false},
      {u"Noise300", &compressing, Noise(300), false},
      {u"Plain300", &plain, Pattern(300), false},
  };
  for (auto& c : cases) {
    ASSERT_TRUE(c.cache->SetCachedValue(c.name, c.bytes, false));
    auto raw = ReadRaw(HKEY_CURRENT_USER, CacheKeyPath(u"Big"), c.name);
    ASSERT_TRUE(raw);
    std::string label(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    if (c.compressed) {
      EXPECT_LT(raw->bytes.size(), c.bytes.size() + 12) << label;
      EXPECT_EQ(std::string(raw->bytes.end() - 16, raw->bytes.end() - 12), "COM5") << label;
    } else {
      EXPECT_EQ(raw->bytes.size(), c.bytes.size() + 12) << label;
      EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), raw->bytes.begin())) << label;
    }
    ByteBuffer read;
    c.cache->GetCachedBytesValue(c.name, read, nullptr);
    EXPECT_EQ(read, c.bytes) << label;
    // Either cache reads either form.
    ByteBuffer other;
    (c.cache == &plain ? compressing : plain).GetCachedBytesValue(c.name, other, nullptr);
    EXPECT_EQ(other, c.bytes) << label;
  }
}

TEST(DataCache, DeleteEntriesAndTheKey) {
  tlm::testing::TempRoot root;
  DataCache cache(CXString(u"Gone"), 1u, false);
  ASSERT_TRUE(cache.SetCachedValue(u"A", 1L, false));
  ASSERT_TRUE(cache.SetCachedValue(u"B", 2L, false));
  EXPECT_TRUE(cache.DoesCacheExist(u"A"));
  cache.DeleteCache(u"A", false);
  EXPECT_FALSE(cache.DoesCacheExist(u"A"));
  EXPECT_TRUE(registrytest::KeyExists(HKEY_CURRENT_USER, CacheKeyPath(u"Gone")));
  cache.DeleteCache(u"B", true);
  EXPECT_FALSE(registrytest::KeyExists(HKEY_CURRENT_USER, CacheKeyPath(u"Gone")));
  cache.DeleteCache(nullptr, true);
  EXPECT_FALSE(cache.DoesCacheExist(nullptr));
}

class PrinterDataCache : public spoolertest::SpoolerFixture {};

TEST_F(PrinterDataCache, BoundToThePrinterAndItsDriver) {
  spoolertest::Handle printer(spoolertest::kPrinter);
  ASSERT_TRUE(printer.get());
  DataCache byHandle(printer.get(), CXString(u"Status\\"), 5u, false);
  DataCache byName(CXString(spoolertest::kPrinter), CXString(u"Status"), 5u, false);
  DataCache otherSeed(printer.get(), CXString(u"Status"), 6u, false);
  EXPECT_EQ(byHandle.GetCurrentCRC(), byName.GetCurrentCRC());
  EXPECT_NE(byHandle.GetCurrentCRC(), otherSeed.GetCurrentCRC());
  EXPECT_EQ(byHandle.GetCurrentCRC(), byHandle.GenerateNewCRC(printer.get(), 5u));

  ASSERT_TRUE(byHandle.SetCachedValue(u"Pages", 12L, false));
  EXPECT_TRUE(ReadRaw(HKEY_CURRENT_USER, CacheKeyPath(u"Talmo Test Printer\\Status"), u"Pages"));
  EXPECT_EQ(byName.GetCachedLongValue(u"Pages", 0), 12);
  EXPECT_EQ(otherSeed.GetCachedLongValue(u"Pages", -1), -1);

  // The printer key alone without a name.
  DataCache plain(printer.get(), 5u, false);
  ASSERT_TRUE(plain.SetCachedValue(u"Pages", 3L, false));
  EXPECT_TRUE(ReadRaw(HKEY_CURRENT_USER, CacheKeyPath(u"Talmo Test Printer"), u"Pages"));
  DataCache machine(printer.get(), HKEY_LOCAL_MACHINE, 5u, false);
  ASSERT_TRUE(machine.SetCachedValue(u"Pages", 4L, false));
  EXPECT_TRUE(ReadRaw(HKEY_LOCAL_MACHINE, CacheKeyPath(u"Talmo Test Printer"), u"Pages"));

  // The printer moves to another driver: entries written before read as empty, with their time.
  {
    DWORD needed = 0;
    ::GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(::GetPrinterW(printer.get(), 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    std::u16string other = spoolertest::kOtherDriver;
    info->pDriverName = other.data();
    spoolertest::Handle admin(spoolertest::kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_TRUE(::SetPrinterW(admin.get(), 2, buffer.data(), 0)) << ::GetLastError();
  }
  DataCache changed(printer.get(), CXString(u"Status"), 5u, false);
  EXPECT_NE(changed.GetCurrentCRC(), byHandle.GetCurrentCRC());
  FILETIME time{};
  EXPECT_EQ(changed.GetCachedLongValue(u"Pages", -3, &time), -3);
  EXPECT_NE(FileTimeValue(time), 0u);
}

TEST_F(PrinterDataCache, ConstructionFailures) {
  spoolertest::Handle printer(spoolertest::kPrinter);
  EXPECT_THROW(DataCache(static_cast<HANDLE>(nullptr), CXString(u"Name"), 1u, false), ExceptionDataCacheFailure);
  EXPECT_THROW(DataCache(INVALID_HANDLE_VALUE, 1u, false), ExceptionDataCacheFailure);
  EXPECT_THROW(DataCache(printer.get(), CXString(u""), 1u, false), ExceptionDataCacheFailure);
  EXPECT_THROW(DataCache(CXString(u""), CXString(u"Name"), 1u, false), ExceptionDataCacheFailure);
  EXPECT_THROW(DataCache(CXString(u"No Such Printer"), CXString(u"Name"), 1u, false), ExceptionDataCacheFailure);
  EXPECT_THROW(DataCache(CXString(u"No Such Printer"), HKEY_CURRENT_USER, 1u, false), ExceptionDataCacheFailure);
}

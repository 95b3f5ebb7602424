// The registry's values: the size protocol, stored bytes, typed reads, order, enumeration, several at once.
#include <gtest/gtest.h>

#include <cstring>

#include "RegistryTestSupport.h"
#include "TempRoot.h"
#include "tlmwin/registry.h"

using tlm::testing::CreateKey;
using tlm::testing::DwordBytes;
using tlm::testing::QueryBytes;
using tlm::testing::ScopedKey;
using tlm::testing::SetValue;
using tlm::testing::TextBytes;

namespace {

// A fresh key HKLM\SOFTWARE\Values of a fresh root.
class RegistryValues : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Values", key_), ERROR_SUCCESS); }
  HKEY Key() const { return key_.Get(); }

  std::vector<std::u16string> ValueNames() {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
      WCHAR name[64];
      DWORD size = 64;
      LSTATUS status = RegEnumValueW(Key(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
      if (status != ERROR_SUCCESS) {
        EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
        return names;
      }
      names.emplace_back(name, size);
    }
  }

  tlm::testing::TempRoot root_;
  ScopedKey key_;
};

}  // namespace

TEST_F(RegistryValues, QuerySizeProtocol) {
  ASSERT_EQ(SetValue(Key(), u"Ten", REG_BINARY, std::vector<BYTE>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), ERROR_SUCCESS);
  struct Case {
    const char* what;
    bool withBuffer;
    bool withSize;
    DWORD capacity;
    LSTATUS status;
    DWORD answeredSize;
  };
  const Case cases[] = {
      {"size asked", false, true, 0, ERROR_SUCCESS, 10},
      {"size asked, capacity ignored", false, true, 3, ERROR_SUCCESS, 10},
      {"exact fit", true, true, 10, ERROR_SUCCESS, 10},
      {"larger buffer", true, true, 64, ERROR_SUCCESS, 10},
      {"one short", true, true, 9, ERROR_MORE_DATA, 10},
      {"empty buffer", true, true, 0, ERROR_MORE_DATA, 10},
      {"buffer without size", true, false, 0, ERROR_INVALID_PARAMETER, 0},
      {"type only", false, false, 0, ERROR_SUCCESS, 0},
  };
  for (const Case& c : cases) {
    BYTE buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);
    DWORD size = c.capacity, type = 99;
    LSTATUS status = RegQueryValueExW(Key(), u"ten", nullptr, &type, c.withBuffer ? buffer : nullptr,
                                      c.withSize ? &size : nullptr);
    EXPECT_EQ(status, c.status) << c.what;
    if (status != ERROR_INVALID_PARAMETER) {
      EXPECT_EQ(type, REG_BINARY) << c.what;
      if (c.withSize) {
        EXPECT_EQ(size, c.answeredSize) << c.what;
      }
    }
    if (status == ERROR_SUCCESS && c.withBuffer) {
      EXPECT_EQ(buffer[9], 9) << c.what;
      EXPECT_EQ(buffer[10], 0xEE) << c.what;  // nothing written past the data
    }
  }
  DWORD size = 0, reserved = 0;
  EXPECT_EQ(RegQueryValueExW(Key(), u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExW(Key(), u"Ten", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExW(Key(), u"x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
}

TEST_F(RegistryValues, StoresExactlyTheBytesGiven) {
  std::vector<BYTE> big(1 << 20);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>(i * 7);
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  const Case cases[] = {
      {u"Text", REG_SZ, TextBytes(u"Gr\u00fc\u00dfe")},
      {u"Unterminated", REG_SZ, TextBytes(u"abc", false)},
      {u"OddLength", REG_SZ, std::vector<BYTE>{'a', 0, 'b'}},
      {u"Empty", REG_BINARY, {}},
      {u"Expand", REG_EXPAND_SZ, TextBytes(u"%TEMP%\\x")},
      {u"Multi", REG_MULTI_SZ, TextBytes(std::u16string(u"a\0bc\0", 5))},
      {u"Dword", REG_DWORD, DwordBytes(0xDEADBEEF)},
      {u"Big", REG_DWORD_BIG_ENDIAN, std::vector<BYTE>{0xDE, 0xAD, 0xBE, 0xEF}},
      {u"Qword", REG_QWORD, std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8}},
      {u"Odd type", 0x1234, std::vector<BYTE>{42}},
      {u"Megabyte", REG_BINARY, big},
      {nullptr, REG_NONE, std::vector<BYTE>{0}},
  };
  for (const Case& c : cases) ASSERT_EQ(SetValue(Key(), c.name, c.type, c.data), ERROR_SUCCESS);
  for (const Case& c : cases) {
    DWORD type = 99;
    EXPECT_EQ(QueryBytes(Key(), c.name, &type), c.data) << (c.name ? "named" : "default");
    EXPECT_EQ(type, c.type);
  }
  // The default value is the one without a name, whether null or empty.
  EXPECT_EQ(QueryBytes(Key(), u""), std::vector<BYTE>{0});
  ASSERT_EQ(RegDeleteValueW(Key(), u""), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(Key(), nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(Key(), nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, NamesIgnoreCaseAndKeepTheFirstSpelling) {
  std::u16string longest(16383, u'v'), tooLong(16384, u'v');
  ASSERT_EQ(SetValue(Key(), u"Count", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), u"COUNT", REG_DWORD, DwordBytes(2)), ERROR_SUCCESS);
  EXPECT_EQ(QueryBytes(Key(), u"cOuNt"), DwordBytes(2));
  EXPECT_EQ(ValueNames(), std::vector<std::u16string>{u"Count"});
  EXPECT_EQ(SetValue(Key(), longest.c_str(), REG_DWORD, DwordBytes(3)), ERROR_SUCCESS);
  EXPECT_EQ(SetValue(Key(), tooLong.c_str(), REG_DWORD, DwordBytes(3)), ERROR_INVALID_PARAMETER);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(Key(), tooLong.c_str(), nullptr, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryValues, EnumerateInTheOrderFirstSet) {
  for (const char16_t* name : {u"zeta", u"Alpha", u"mid", u"beta"})
    ASSERT_EQ(SetValue(Key(), name, REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), u"ALPHA", REG_SZ, TextBytes(u"again")), ERROR_SUCCESS);  // keeps its place
  ASSERT_EQ(RegDeleteValueW(Key(), u"ZETA"), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), u"Zeta", REG_DWORD, DwordBytes(2)), ERROR_SUCCESS);  // set anew: last
  EXPECT_EQ(ValueNames(), (std::vector<std::u16string>{u"Alpha", u"mid", u"beta", u"Zeta"}));
  EXPECT_EQ(RegDeleteValueW(Key(), u"zeta-not"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, EnumValueBuffers) {
  ASSERT_EQ(SetValue(Key(), u"Name5", REG_BINARY, std::vector<BYTE>{1, 2, 3}), ERROR_SUCCESS);
  struct Case {
    const char* what;
    DWORD nameCapacity;
    bool withData;
    DWORD dataCapacity;
    LSTATUS status;
    DWORD answeredData;
  };
  const Case cases[] = {
      {"all fits", 6, true, 3, ERROR_SUCCESS, 3},
      {"name one short", 5, true, 3, ERROR_MORE_DATA, 3},
      {"data short", 6, true, 2, ERROR_MORE_DATA, 3},
      {"data size asked", 6, false, 0, ERROR_SUCCESS, 3},
  };
  for (const Case& c : cases) {
    WCHAR name[16] = {};
    BYTE data[8] = {};
    DWORD nameSize = c.nameCapacity, dataSize = c.dataCapacity, type = 0;
    LSTATUS status = RegEnumValueW(Key(), 0, name, &nameSize, nullptr, &type, c.withData ? data : nullptr, &dataSize);
    EXPECT_EQ(status, c.status) << c.what;
    if (c.nameCapacity >= 6) {
      EXPECT_EQ(std::u16string(name), u"Name5") << c.what;
      EXPECT_EQ(nameSize, 5u) << c.what;
      EXPECT_EQ(dataSize, c.answeredData) << c.what;
      EXPECT_EQ(type, REG_BINARY) << c.what;
    }
  }
  WCHAR name[16];
  DWORD nameSize = 16, dataSize = 0;
  BYTE data[4];
  EXPECT_EQ(RegEnumValueW(Key(), 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumValueW(Key(), 0, name, &nameSize, nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEnumValueW(Key(), 0, nullptr, &nameSize, nullptr, nullptr, nullptr, &dataSize),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryValues, GetValueChecksTypesAndTerminatesText) {
  ASSERT_EQ(SetValue(Key(), u"Text", REG_SZ, TextBytes(u"abc", false)), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), u"Multi", REG_MULTI_SZ, TextBytes(std::u16string(u"a\0b", 3))), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), u"Dword", REG_DWORD, DwordBytes(7)), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), u"Bin4", REG_BINARY, std::vector<BYTE>{1, 2, 3, 4}), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), u"Bin8", REG_BINARY, std::vector<BYTE>(8, 1)), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), u"Link", REG_LINK, TextBytes(u"\\Registry\\x")), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), u"BigEndian", REG_DWORD_BIG_ENDIAN, DwordBytes(1)), ERROR_SUCCESS);
  struct Case {
    const char16_t* name;
    DWORD flags;
    LSTATUS status;
    DWORD size;
  };
  const Case cases[] = {
      {u"Text", RRF_RT_REG_SZ, ERROR_SUCCESS, 8},  // the terminator is added
      {u"Text", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, ERROR_SUCCESS, 8},
      {u"Text", RRF_RT_REG_DWORD, ERROR_UNSUPPORTED_TYPE, 0},
      {u"Multi", RRF_RT_REG_MULTI_SZ, ERROR_SUCCESS, 10},  // "a\0b\0\0"
      {u"Dword", RRF_RT_DWORD, ERROR_SUCCESS, 4},
      {u"Dword", RRF_RT_QWORD, ERROR_UNSUPPORTED_TYPE, 0},
      {u"Bin4", RRF_RT_DWORD, ERROR_SUCCESS, 4},
      {u"Bin8", RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, 0},
      {u"Bin8", RRF_RT_QWORD, ERROR_SUCCESS, 8},
      {u"Bin8", RRF_RT_REG_BINARY, ERROR_SUCCESS, 8},
      {u"Link", RRF_RT_ANY, ERROR_SUCCESS, 24},
      {u"BigEndian", RRF_RT_REG_DWORD | RRF_RT_REG_BINARY | RRF_RT_REG_NONE, ERROR_UNSUPPORTED_TYPE, 0},
      {u"Missing", RRF_RT_ANY, ERROR_FILE_NOT_FOUND, 0},
      {u"Dword", 0, ERROR_INVALID_PARAMETER, 0},
      {u"Dword", RRF_RT_ANY | RRF_SUBKEY_WOW6432KEY | RRF_SUBKEY_WOW6464KEY, ERROR_INVALID_PARAMETER, 0},
  };
  for (const Case& c : cases) {
    BYTE buffer[64] = {};
    DWORD size = sizeof buffer, type = 0;
    EXPECT_EQ(RegGetValueW(Key(), nullptr, c.name, c.flags, &type, buffer, &size), c.status)
        << std::hex << c.flags;
    if (c.status == ERROR_SUCCESS) {
      EXPECT_EQ(size, c.size) << std::hex << c.flags;
    }
  }

  WCHAR text[4];
  DWORD size = sizeof text;
  ASSERT_EQ(RegGetValueW(Key(), nullptr, u"Text", RRF_RT_REG_SZ, nullptr, text, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"abc");
  size = 6;  // room for the stored bytes, not for the terminator
  EXPECT_EQ(RegGetValueW(Key(), nullptr, u"Text", RRF_RT_REG_SZ | RRF_ZEROONFAILURE, nullptr, text, &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(text[0], u'\0');  // zeroed on failure
  size = 0;
  EXPECT_EQ(RegGetValueW(Key(), nullptr, u"Text", RRF_RT_ANY, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(RegGetValueW(Key(), nullptr, u"Text", RRF_RT_ANY, nullptr, text, nullptr), ERROR_INVALID_PARAMETER);

  // Through a subkey path, which the handle's own rights do not limit.
  ScopedKey readOnly, sub;
  ASSERT_EQ(CreateKey(Key(), u"Sub", sub), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(sub.Get(), u"In", REG_DWORD, DwordBytes(11)), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Values", 0, KEY_ENUMERATE_SUB_KEYS, readOnly.Out()),
            ERROR_SUCCESS);
  DWORD number = 0;
  size = sizeof number;
  EXPECT_EQ(RegGetValueW(readOnly.Get(), u"sub", u"in", RRF_RT_REG_DWORD, nullptr, &number, &size), ERROR_SUCCESS);
  EXPECT_EQ(number, 11u);
  EXPECT_EQ(RegGetValueW(readOnly.Get(), nullptr, u"Dword", RRF_RT_ANY, nullptr, &number, &size),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegGetValueW(Key(), u"NoSuchKey", u"In", RRF_RT_ANY, nullptr, &number, &size), ERROR_FILE_NOT_FOUND);
  size = sizeof number;
  EXPECT_EQ(SHGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Values\\Sub", u"In", nullptr, &number, &size),
            ERROR_SUCCESS);
}

TEST_F(RegistryValues, SetKeyValueCreatesTheSubkey) {
  DWORD seven = 7;
  ASSERT_EQ(RegSetKeyValueW(Key(), u"New\\Deeper", u"n", REG_DWORD, &seven, sizeof seven), ERROR_SUCCESS);
  ASSERT_EQ(SHSetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Values\\Shell", u"n", REG_DWORD, &seven, sizeof seven),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyValueW(Key(), nullptr, u"here", REG_DWORD, &seven, sizeof seven), ERROR_SUCCESS);
  DWORD number = 0, size = sizeof number;
  EXPECT_EQ(RegGetValueW(Key(), u"new\\deeper", u"N", RRF_RT_REG_DWORD, nullptr, &number, &size), ERROR_SUCCESS);
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(SHGetValueW(Key(), u"Shell", u"n", nullptr, &number, &size), ERROR_SUCCESS);
  EXPECT_EQ(QueryBytes(Key(), u"here"), DwordBytes(7));

  ScopedKey readOnly;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Values", 0, KEY_READ, readOnly.Out()), ERROR_SUCCESS);
  EXPECT_EQ(RegSetKeyValueW(readOnly.Get(), u"Other", u"n", REG_DWORD, &seven, sizeof seven), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetKeyValueW(readOnly.Get(), u"New\\Deeper", u"n", REG_DWORD, &seven, sizeof seven), ERROR_SUCCESS);
}

TEST_F(RegistryValues, QueryMultipleValues) {
  ASSERT_EQ(SetValue(Key(), u"A", REG_BINARY, std::vector<BYTE>{1, 2, 3}), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), u"B", REG_SZ, TextBytes(u"xy")), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(Key(), nullptr, REG_DWORD, DwordBytes(5)), ERROR_SUCCESS);
  WCHAR a[] = u"a", b[] = u"B";
  VALENTW entries[3] = {{b, 0, 0, 0}, {nullptr, 0, 0, 0}, {a, 0, 0, 0}};
  constexpr DWORD kTotal = 6 + 4 + 3;

  DWORD total = 0;
  EXPECT_EQ(RegQueryMultipleValuesW(Key(), entries, 3, nullptr, &total), ERROR_MORE_DATA);
  EXPECT_EQ(total, kTotal);
  std::vector<BYTE> buffer(kTotal + 8, 0xEE);
  total = kTotal - 1;
  EXPECT_EQ(RegQueryMultipleValuesW(Key(), entries, 3, reinterpret_cast<LPWSTR>(buffer.data()), &total),
            ERROR_MORE_DATA);
  EXPECT_EQ(total, kTotal);

  total = kTotal;
  ASSERT_EQ(RegQueryMultipleValuesW(Key(), entries, 3, reinterpret_cast<LPWSTR>(buffer.data()), &total),
            ERROR_SUCCESS);
  EXPECT_EQ(total, kTotal);
  const std::vector<BYTE> expected[] = {TextBytes(u"xy"), DwordBytes(5), {1, 2, 3}};
  const DWORD types[] = {REG_SZ, REG_DWORD, REG_BINARY};
  const BYTE* next = buffer.data();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[i].ve_type, types[i]);
    ASSERT_EQ(entries[i].ve_valuelen, expected[i].size());
    EXPECT_EQ(reinterpret_cast<const BYTE*>(entries[i].ve_valueptr), next);  // packed in order
    EXPECT_EQ(std::vector<BYTE>(next, next + entries[i].ve_valuelen), expected[i]);
    next += entries[i].ve_valuelen;
  }
  EXPECT_EQ(buffer[kTotal], 0xEE);

  WCHAR missing[] = u"missing";
  VALENTW withMissing[2] = {{a, 0, 0, 0}, {missing, 0, 0, 0}};
  total = static_cast<DWORD>(buffer.size());
  EXPECT_EQ(RegQueryMultipleValuesW(Key(), withMissing, 2, reinterpret_cast<LPWSTR>(buffer.data()), &total),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryMultipleValuesW(Key(), entries, 3, reinterpret_cast<LPWSTR>(buffer.data()), nullptr),
            ERROR_INVALID_PARAMETER);
}

// Tests of RegistryMultiValueOperations and the data maps: completing, reading and writing a set,
// type mismatches, the value limit and the entries' debug text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExceptionClasses.h"
#include "RegistryDataMap.h"
#include "RegistryProbe.h"
#include "RegistryKey.h"
#include "RegistryMultiValueOperations.h"
#include "TempRoot.h"
#include "TalmoUtilities.h"

using registrytest::ReadRaw;
using registrytest::TextBytes;
using registrytest::WriteRaw;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr char16_t kPath[] = u"Software\\Talmo\\PrinterDriver\\V5.0\\Config";

RegistryKey ConfigKey() {
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  return RegistryKey::CreateRegistryKey(hkcu, kPath, KEY_ALL_ACCESS, false);
}

// A configuration of one value of each kind, bound to its own members.
struct Config {
  bool flag = true;
  long level = 3;
  CXString name = CXString(u"default");
  ByteBuffer blob = ByteBuffer(2, 0xAB);
  RegistryMultiValueOperations set;

  Config() {
    set.AddBooleanValueToOperateOn(CXString(u"Flag"), &flag);
    set.AddLongValueToOperateOn(CXString(u"Level"), &level);
    set.AddStringValueToOperateOn(CXString(u"Name"), &name);
    set.AddBytesValueToOperateOn(CXString(u"Blob"), &blob);
  }
};

}  // namespace

TEST(RegistryMultiValue, ReadNeedsEveryValueAndEnsureWritesTheDefaults) {
  tlm::testing::TempRoot root;
  RegistryKey key = ConfigKey();
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"Level", REG_DWORD, {9, 0, 0, 0}));
  Config config;
  EXPECT_THROW(config.set.ReadAllFromRegistry(key), ExceptionRegistryRequest);

  config.set.EnsureAllValuesExist(key);
  // The value that was there keeps its content; the others receive the defaults.
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kPath, u"Level")->bytes, (Bytes{9, 0, 0, 0}));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kPath, u"Flag")->bytes, (Bytes{1}));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kPath, u"Name")->bytes, TextBytes(u"default"));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kPath, u"Blob")->type, REG_BINARY);

  config.set.ReadAllFromRegistry(key);
  EXPECT_EQ(config.level, 9);
  EXPECT_TRUE(config.flag);
  EXPECT_EQ(config.name, CXString(u"default"));
  EXPECT_EQ(config.blob, ByteBuffer(2, 0xAB));

  // Written back and read by a second set of the same names.
  config.flag = false;
  config.level = -1;
  config.name = u"changed";
  config.blob = ByteBuffer(300, 0x11);  // larger than the first read's buffer
  config.set.WriteAllToRegistry(key);
  Config other;
  other.set.ReadAllFromRegistry(key);
  other.set.ReadAllFromRegistry(key);  // repeated reads reuse the buffer
  EXPECT_FALSE(other.flag);
  EXPECT_EQ(other.level, -1);
  EXPECT_EQ(other.name, CXString(u"changed"));
  EXPECT_EQ(other.blob, ByteBuffer(300, 0x11));
}

TEST(RegistryMultiValue, ValuesOfAnotherTypeLeaveTheVariable) {
  tlm::testing::TempRoot root;
  RegistryKey key = ConfigKey();
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"Flag", REG_DWORD, {0, 0, 0, 0}));
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"Level", REG_SZ, TextBytes(u"12")));
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"Name", REG_BINARY, {0x41, 0}));
  // Text stored without its terminator is read within its length.
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"Blob", REG_SZ, {0x41, 0, 0x42, 0}));
  Config config;
  config.set.ReadAllFromRegistry(key);
  EXPECT_TRUE(config.flag);
  EXPECT_EQ(config.level, 3);
  EXPECT_EQ(config.name, CXString(u"default"));
  EXPECT_EQ(config.blob, ByteBuffer(2, 0xAB));

  RegistryMultiValueOperations texts;
  CXString unterminated;
  texts.AddStringValueToOperateOn(CXString(u"Blob"), &unterminated);
  texts.ReadAllFromRegistry(key);
  EXPECT_EQ(unterminated, CXString(u"AB"));
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"Blob", REG_SZ, {}));
  texts.ReadAllFromRegistry(key);
  EXPECT_TRUE(unterminated.IsEmpty());
}

TEST(RegistryMultiValue, NullVariablesAndTheLimit) {
  tlm::testing::TempRoot root;
  RegistryKey key = ConfigKey();
  RegistryMultiValueOperations empty;
  empty.AddLongValueToOperateOn(CXString(u"Ignored"), nullptr);
  empty.ReadAllFromRegistry(key);  // nothing registered: nothing read, nothing raised
  empty.EnsureAllValuesExist(key);
  EXPECT_FALSE(ReadRaw(HKEY_CURRENT_USER, kPath, u"Ignored"));

  std::vector<long> values(RegistryMultiValueOperations::kMaximumValues + 1, 0);
  RegistryMultiValueOperations full;
  for (std::size_t i = 0; i < RegistryMultiValueOperations::kMaximumValues; ++i) {
    values[i] = static_cast<long>(i);
    full.AddLongValueToOperateOn(TalmoUtilities::SafeFormatString(u"V%d", static_cast<int>(i)), &values[i]);
  }
  // The 101st value would move the entries that the maps refer to: it is refused.
  EXPECT_THROW(full.AddLongValueToOperateOn(CXString(u"Extra"), &values.back()), ExceptionInvalidArgument);
  full.EnsureAllValuesExist(key);
  EXPECT_EQ(key.GetCountOfValues(), 100);
  for (auto& v : values) v = -5;
  full.ReadAllFromRegistry(key);
  for (std::size_t i = 0; i < RegistryMultiValueOperations::kMaximumValues; ++i) EXPECT_EQ(values[i], static_cast<long>(i));
  EXPECT_EQ(values.back(), -5);
}

TEST(RegistryMultiValue, EntryDebugStrings) {
  std::u16string text = u"hi";
  ByteBuffer dword = ByteBuffer::createFromLongValue(5);
  unsigned char on = 1;
  WCHAR level[] = u"Level", name[] = u"Name", flag[] = u"Flag", big[] = u"Big", odd[] = u"Odd";
  struct Case {
    value_entW entry;
    char16_t const* expected;
  } const cases[] = {
      {{level, 4, reinterpret_cast<DWORD_PTR>(dword.data()), REG_DWORD}, u"name:Level type:REG_DWORD len:4 data:5"},
      {{name, 6, reinterpret_cast<DWORD_PTR>(text.c_str()), REG_SZ}, u"name:Name type:REG_SZ len:6 data:hi"},
      {{flag, 1, reinterpret_cast<DWORD_PTR>(&on), REG_BINARY}, u"name:Flag type:REG_BINARY len:1 data:true"},
      {{flag, 0, 0, REG_BINARY}, u"name:Flag type:REG_BINARY len:0 data:false"},
      {{big, 0, 0, REG_QWORD}, u"name:Big type:REG_QWORD len:0 data:<Interpretation not implemented!>"},
      {{odd, 0, 0, 99}, u"name:Odd type:<Unknown Type!> len:0 data:<Interpretation not implemented!>"},
  };
  for (auto const& c : cases)
    EXPECT_EQ(RegistryDataMap::GetValueEntryDebugString(c.entry), CXString(c.expected))
        << registrytest::Narrow(static_cast<LPCWSTR>(RegistryDataMap::GetValueEntryDebugString(c.entry)));
}

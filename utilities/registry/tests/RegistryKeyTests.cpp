// Tests of RegistryKey: stored forms, typed reads across types, open and create failures,
// rename, enumeration and the per-user hive tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ExceptionClasses.h"
#include "RegistryProbe.h"
#include "RegistryKey.h"
#include "RegistryShim.h"
#include "TempRoot.h"
#include "tlmwin/identity.h"

using registrytest::KeyExists;
using registrytest::ReadRaw;
using registrytest::TextBytes;
using registrytest::WriteRaw;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr char16_t kPath[] = u"Software\\Talmo\\PrinterDriver\\V5.0\\Tests";

// A key of kPath below HKEY_CURRENT_USER, created for the test.
RegistryKey TestKey(REGSAM access = KEY_ALL_ACCESS) {
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  return RegistryKey::CreateRegistryKey(hkcu, kPath, access, false);
}

}  // namespace

TEST(RegistryKey, WritesEachKindInItsStoredForm) {
  tlm::testing::TempRoot root;
  RegistryKey key = TestKey();
  key.SetBooleanValue(u"Flag", true);
  key.SetLongValue(u"Level", -2);
  key.SetStringValue(u"Name", CXString(u"Queue"));
  key.SetBytesValue(u"Blob", ByteBuffer(reinterpret_cast<unsigned char const*>("\x01\x02\x03"), 3));

  struct Case {
    char16_t const* name;
    DWORD type;
    Bytes bytes;
  } const cases[] = {
      {u"Flag", REG_BINARY, {1}},
      {u"Level", REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}},
      {u"Name", REG_SZ, TextBytes(u"Queue")},
      {u"Blob", REG_BINARY, {1, 2, 3}},
  };
  for (auto const& c : cases) {
    auto raw = ReadRaw(HKEY_CURRENT_USER, kPath, c.name);
    ASSERT_TRUE(raw) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    EXPECT_EQ(raw->type, c.type);
    EXPECT_EQ(raw->bytes, c.bytes);
  }
  EXPECT_TRUE(key.GetBooleanValue(u"Flag", false));
  EXPECT_EQ(key.GetLongValue(u"Level", 0), -2);
  EXPECT_EQ(key.GetStringValue(u"Name", CXString()), CXString(u"Queue"));
  EXPECT_EQ(key.GetBytesValue(u"Blob", ByteBuffer()).size(), 3u);
}

TEST(RegistryKey, TypedReadsOfForeignTypesAndEmptyValues) {
  tlm::testing::TempRoot root;
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"DwordOne", REG_DWORD, {1, 0, 0, 0}));
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"DwordHigh", REG_DWORD, {0, 1, 0, 0}));
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"Empty", REG_BINARY, {}));
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"OneByte", REG_BINARY, {7}));
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"EmptyText", REG_SZ, {}));
  RegistryKey key = TestKey(KEY_READ);

  // A Boolean is its first byte, whatever the type.
  EXPECT_TRUE(key.GetBooleanValue(u"DwordOne", false));
  EXPECT_FALSE(key.GetBooleanValue(u"DwordHigh", true));
  EXPECT_TRUE(key.GetBooleanValue(u"Missing", true));
  EXPECT_TRUE(key.GetBooleanValue(u"Empty", true));
  // A long: the default for a missing or empty value; a short value is not read past its end.
  EXPECT_EQ(key.GetLongValue(u"Empty", 42), 42);
  EXPECT_EQ(key.GetLongValue(u"Missing", 43), 43);
  EXPECT_EQ(key.GetLongValue(u"DwordHigh", 0), 256);
  EXPECT_EQ(key.GetLongValue(u"OneByte", 0), 7);
  // A present empty text is empty, not the default.
  EXPECT_EQ(key.GetStringValue(u"EmptyText", CXString(u"default")), CXString());
  EXPECT_EQ(key.GetStringValue(u"Missing", CXString(u"default")), CXString(u"default"));
  EXPECT_EQ(key.GetBytesValue(u"Missing", ByteBuffer(2, 9)), ByteBuffer(2, 9));
  EXPECT_TRUE(key.GetBytesValue(u"Empty", ByteBuffer(2, 9)).empty());
}

TEST(RegistryKey, DeniedReadsCountAsExistingButGiveDefaults) {
  tlm::testing::TempRoot root;
  ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, kPath, u"Level", REG_DWORD, {5, 0, 0, 0}));
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  std::unique_ptr<RegistryKey> writeOnly = RegistryKey::OpenRegistryKey(hkcu, kPath, KEY_SET_VALUE);
  ASSERT_TRUE(writeOnly);
  EXPECT_TRUE(writeOnly->DoesValueExist(u"Level"));
  EXPECT_TRUE(writeOnly->DoesValueExist(u"Missing"));  // denied as well: the key cannot say
  EXPECT_EQ(writeOnly->GetLongValue(u"Level", 9), 9);

  RegistryKey readable = TestKey(KEY_READ);
  EXPECT_TRUE(readable.DoesValueExist(u"Level"));
  EXPECT_FALSE(readable.DoesValueExist(u"Missing"));
}

TEST(RegistryKey, OpenAndCreateFailures) {
  tlm::testing::TempRoot root;
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  EXPECT_EQ(RegistryKey::OpenRegistryKey(hkcu, u"Software\\Missing", KEY_READ), nullptr);

  RegistryKey bogus(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7654)), false);
  EXPECT_THROW(RegistryKey::OpenRegistryKey(bogus, u"Anything", KEY_READ), ExceptionRegistryRequest);

  RegistryKey readOnly = TestKey(KEY_READ);
  CXString error(u"stale");
  EXPECT_EQ(RegistryKey::CreateRegistryKey(readOnly, u"New", KEY_WRITE, error, false), nullptr);
  EXPECT_EQ(error.Find(u"RegCreateKeyEx(New) failed! "), 0) << registrytest::Narrow(static_cast<LPCWSTR>(error));
  EXPECT_GT(error.GetLength(), 28);  // followed by the system's message
  EXPECT_THROW(RegistryKey::CreateRegistryKey(readOnly, u"New", KEY_WRITE, false), ExceptionRegistryRequest);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::u16string(kPath) + u"\\New"));

  std::unique_ptr<RegistryKey> made = RegistryKey::CreateRegistryKey(hkcu, u"Software\\Made", KEY_WRITE, error, true);
  ASSERT_TRUE(made);
  EXPECT_TRUE(error.IsEmpty());
  RegistryKey denied = TestKey(KEY_READ);
  EXPECT_THROW(denied.SetLongValue(u"Level", 1), ExceptionRegistryRequest);
}

TEST(RegistryKey, MovedKeysCloseOnce) {
  tlm::testing::TempRoot root;
  RegistryKey first = TestKey();
  RegistryKey second(std::move(first));
  EXPECT_TRUE(second.IsKeyValid());
  second.SetLongValue(u"Moved", 1);
  RegistryKey third(HKEY_LOCAL_MACHINE, false);
  third = std::move(second);
  third = std::move(third);  // itself: nothing happens
  EXPECT_EQ(third.GetLongValue(u"Moved", 0), 1);
  EXPECT_EQ(first.GetLongValue(u"Moved", 0), 1);  // the source keeps its handle value
}

TEST(RegistryKey, RenameValue) {
  tlm::testing::TempRoot root;
  RegistryKey key = TestKey();
  key.SetStringValue(u"Name", CXString(u"text"));
  key.SetLongValue(u"Old", 7);

  // Only the spelling changes: the value is deleted first and written under the new spelling.
  EXPECT_TRUE(key.RenameValue(u"Name", u"NAME"));
  std::vector<CXString> names;
  key.EnumValueNames(names);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], CXString(u"NAME"));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kPath, u"NAME")->bytes, TextBytes(u"text"));

  EXPECT_TRUE(key.RenameValue(u"Old", u"New"));
  EXPECT_FALSE(ReadRaw(HKEY_CURRENT_USER, kPath, u"Old"));
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kPath, u"New")->type, REG_DWORD);
  EXPECT_FALSE(key.RenameValue(u"Missing", u"Other"));
}

TEST(RegistryKey, FailedRenameKeepsTheValue) {
  tlm::testing::TempRoot root;
  registryshim::Scope shim;
  RegistryKey key = TestKey();
  key.SetLongValue(u"Name", 7);
  key.SetLongValue(u"Old", 8);

  // The write under the new spelling fails after the delete: the old value is put back.
  shim->failWritesOf = u"NAME";
  EXPECT_FALSE(key.RenameValue(u"Name", u"NAME"));
  auto kept = ReadRaw(HKEY_CURRENT_USER, kPath, u"Name");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->bytes, (Bytes{7, 0, 0, 0}));

  shim->failWritesOf = u"New";
  EXPECT_FALSE(key.RenameValue(u"Old", u"New"));
  EXPECT_TRUE(ReadRaw(HKEY_CURRENT_USER, kPath, u"Old"));
  EXPECT_FALSE(ReadRaw(HKEY_CURRENT_USER, kPath, u"New"));
}

TEST(RegistryKey, EnumerationCountsAndDeletes) {
  tlm::testing::TempRoot root;
  RegistryKey key = TestKey();
  EXPECT_FALSE(key.AnySubKeysExist());
  std::vector<CXString> names{CXString(u"stale")};
  key.EnumKeyNames(names);
  EXPECT_TRUE(names.empty());
  for (char16_t const* sub : {u"Beta", u"alpha", u"Gamma\\Deep"}) {
    RegistryKey child = RegistryKey::CreateRegistryKey(key, sub, KEY_WRITE, false);
    child.SetLongValue(u"v", 1);
  }
  key.SetLongValue(u"One", 1);
  key.SetLongValue(u"Two", 2);

  key.EnumKeyNames(names);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], CXString(u"alpha"));
  EXPECT_EQ(names[1], CXString(u"Beta"));
  EXPECT_EQ(names[2], CXString(u"Gamma"));
  EXPECT_EQ(key.GetCountOfSubKeys(), 3);
  EXPECT_EQ(key.GetCountOfValues(), 2);
  EXPECT_TRUE(key.AnySubKeysExist());

  EXPECT_EQ(key.DeleteKey(u"Gamma"), ERROR_ACCESS_DENIED);  // has a subkey
  EXPECT_EQ(key.DeleteKeyAndSubkeys(u"Gamma"), ERROR_SUCCESS);
  EXPECT_EQ(key.DeleteKey(u"Beta"), ERROR_SUCCESS);
  EXPECT_EQ(key.DeleteValue(u"One"), ERROR_SUCCESS);
  EXPECT_EQ(key.DeleteValue(u"One"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key.GetCountOfSubKeys(), 1);

  RegistryKey copy = RegistryKey::CreateRegistryKey(key, u"Copy", KEY_ALL_ACCESS, false);
  EXPECT_EQ(copy.CopyKeyAndSubkeysFrom(HKEY_CURRENT_USER, std::u16string(kPath).append(u"\\alpha").c_str()),
            ERROR_SUCCESS);
  EXPECT_EQ(copy.GetLongValue(u"v", 0), 1);

  RegistryKey invalid(nullptr, false);
  EXPECT_FALSE(invalid.IsKeyValid());
  invalid.EnumValueNames(names);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(invalid.GetCountOfValues(), 0);
  EXPECT_FALSE(invalid.AnySubKeysExist());
}

TEST(RegistryKey, WritePermissionOnThePerUserHive) {
  tlm::testing::TempRoot root;
  registryshim::Scope shim;
  // Without impersonation the process's own hive is tested.
  EXPECT_TRUE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software"));

  // An impersonated user whose hive may only be read: "Software" cannot be made there.
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(u"S-1-22-1-65534"));
  shim->readOnlyCurrentUser = true;
  EXPECT_FALSE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software"));
  shim->readOnlyCurrentUser = false;
  EXPECT_TRUE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
  tlm::platform::ClearThreadActingUser();
}

TEST(RegistryKey, DefaultUserHiveMarker) {
  tlm::testing::TempRoot root;
  std::u16string base = registrytest::kBase;
  EXPECT_FALSE(RegistryKey::IsHkcuRegistryHiveHkuDotDefault());
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base));  // the key is created on the way

  struct Case {
    std::u16string marker;
    bool expected;
  } const cases[] = {{u".default", true}, {u".DEFAULT", false}, {u"", false}, {u".default ", false}};
  for (auto const& c : cases) {
    ASSERT_TRUE(WriteRaw(HKEY_CURRENT_USER, base, u"Hive", REG_SZ, TextBytes(c.marker)));
    EXPECT_EQ(RegistryKey::IsHkcuRegistryHiveHkuDotDefault(), c.expected) << std::string(c.marker.begin(), c.marker.end());
  }
}

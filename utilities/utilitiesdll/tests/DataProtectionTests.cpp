// Data protection and obscuring: sealed round trips and refusals, the settings of the entropy
// and key table, the "Simple1" scrambling and DataObscurer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "DataEncrypter.h"
#include "DataObscurer.h"
#include "DataProtectionSettings.h"
#include "ExceptionClasses.h"
#include "TempRoot.h"
#include "tlmwin/crypt.h"
#include "tlmwin/errors.h"
#include "tlmwin/identity.h"
#include "tlmwin/memory.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace {

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }

ByteBuffer Bytes(std::string const& s) {
  return ByteBuffer(reinterpret_cast<unsigned char const*>(s.data()), static_cast<DWORD>(s.size()));
}

// Seals with the platform directly, with an entropy of the caller's choice.
ByteBuffer SealWith(ByteBuffer const& plain, std::vector<std::uint8_t> entropy) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()), const_cast<BYTE*>(plain.data())};
  DATA_BLOB ent{static_cast<DWORD>(entropy.size()), entropy.data()};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, u"QRT", &ent, nullptr, nullptr, 0, &out)) return ByteBuffer();
  ByteBuffer sealed(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return sealed;
}

// Runs `unseal` and answers whether it raised ExceptionDataEncrypterFailure from DecryptBytes.
template <class F>
bool RefusedByDecrypt(F unseal) {
  try {
    unseal();
  } catch (ExceptionDataEncrypterFailure const& e) {
    return Utf8(e.GetExceptionLocationFunctionName()) == "DataEncrypter::DecryptBytes" &&
           Utf8(e.GetExceptionLocationFileName()) == "utilities\\utilitiesdll\\dataencrypter" &&
           e.GetExceptionMesage().IsEmpty();
  }
  return false;
}

class DataEncrypterTest : public ::testing::Test {
 protected:
  void TearDown() override { tlm::platform::ClearThreadActingUser(); }
  tlm::testing::TempRoot root_;
};

}  // namespace

TEST_F(DataEncrypterTest, StringsAndBytesRoundTrip) {
  DataEncrypter scope;
  const char16_t* const texts[] = {u"", u"passcode 1234", u"\u00e9\u4e2d\U0001F600 \"quoted\"", u"x"};
  for (const char16_t* text : texts) {
    ByteBuffer sealed = DataEncrypter::EncryptString(CXString(text));
    EXPECT_FALSE(sealed.empty());
    EXPECT_EQ(Utf8(DataEncrypter::DecryptString(sealed)), Utf8(CXString(text)));
  }
  std::string large(70000, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31);
  for (std::string const& plain : {std::string(), std::string("\0\1\2", 3), large}) {
    ByteBuffer back = DataEncrypter::DecryptBytes(DataEncrypter::EncryptBytes(Bytes(plain)));
    EXPECT_EQ(std::string(back.begin(), back.end()), plain);
  }
}

TEST_F(DataEncrypterTest, EntropyNeedsNoLiveInstance) {
  ByteBuffer sealed;
  {
    DataEncrypter first;
    sealed = DataEncrypter::EncryptString(CXString(u"kept"));
  }
  // The instance that was alive while sealing is gone; others come and go on other threads.
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 20; ++k) {
        DataEncrypter local;
        if (Utf8(DataEncrypter::DecryptString(sealed)) != "kept") ++failures[i];
      }
    });
  for (auto& t : threads) t.join();
  for (int f : failures) EXPECT_EQ(f, 0);
  EXPECT_EQ(Utf8(DataEncrypter::DecryptString(sealed)), "kept");
}

TEST_F(DataEncrypterTest, RefusesOtherEntropyUserAndDamage) {
  ByteBuffer sealed = DataEncrypter::EncryptString(CXString(u"secret"));
  ByteBuffer otherEntropy = SealWith(ByteBuffer(CXString(u"secret")), {1, 2, 3});
  ASSERT_FALSE(otherEntropy.empty());
  EXPECT_TRUE(RefusedByDecrypt([&] { DataEncrypter::DecryptString(otherEntropy); }));
  EXPECT_TRUE(RefusedByDecrypt([&] { DataEncrypter::DecryptBytes(ByteBuffer()); }));
  EXPECT_TRUE(RefusedByDecrypt([&] { DataEncrypter::DecryptBytes(Bytes("not a sealed blob")); }));
  for (std::size_t i = 0; i < sealed.size(); i += 7) {
    ByteBuffer changed = sealed;
    changed[i] ^= 0x80;
    EXPECT_TRUE(RefusedByDecrypt([&] { DataEncrypter::DecryptBytes(changed); })) << "byte " << i;
  }
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(u"S-1-22-1-77777"));
  EXPECT_TRUE(RefusedByDecrypt([&] { DataEncrypter::DecryptString(sealed); }));
  tlm::platform::ClearThreadActingUser();
  EXPECT_EQ(Utf8(DataEncrypter::DecryptString(sealed)), "secret");
}

TEST_F(DataEncrypterTest, SealsWithTheDescriptionAndTheEntropySetting) {
  ByteBuffer sealed = DataEncrypter::EncryptBytes(Bytes("v"));
  auto entropy = DataProtectionSettings::Entropy();
  DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()};
  DATA_BLOB ent{static_cast<DWORD>(entropy.size()), entropy.data()};
  DATA_BLOB out{};
  LPWSTR description = nullptr;
  ASSERT_TRUE(CryptUnprotectData(&in, &description, &ent, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
  EXPECT_EQ(std::u16string(description), u"QRT");
  EXPECT_EQ(std::string(out.pbData, out.pbData + out.cbData), "v");
  LocalFree(description);
  LocalFree(out.pbData);
  // Without a setting the built-in defaults apply: three words with filler bytes, 30 keys.
  EXPECT_EQ(entropy, DataProtectionSettings::DefaultEntropy());
  EXPECT_EQ(entropy.size(), 42u);
  EXPECT_EQ(DataProtectionSettings::Simple1Keys(), DataProtectionSettings::DefaultSimple1Keys());
  EXPECT_EQ(DataProtectionSettings::Simple1Keys().size(), DataProtectionSettings::kSimple1KeyCount);
}

TEST(DataProtectionSettings, MachineSettingsAreReadAtFirstUse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process, so that the values are read for the first time after they are set.
  auto customValues = [] {
        tlm::testing::TempRoot root;
        HKEY key = nullptr;
        bool ok = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Talmo\\PrinterDriver\\DataProtection", 0, nullptr,
                                  0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS;
        std::vector<BYTE> zeros(30, 0), entropy = {9, 8, 7};
        ok = ok && RegSetValueExW(key, u"Simple1Keys", 0, REG_BINARY, zeros.data(), 30) == ERROR_SUCCESS;
        ok = ok && RegSetValueExW(key, u"Entropy", 0, REG_BINARY, entropy.data(), 3) == ERROR_SUCCESS;
        RegCloseKey(key);
        ByteBuffer plain = DataEncrypter::EncryptStringWithTalmoSimple1(CXString(u"AB"));
        ok = ok && plain.size() == 2 && plain[0] == 'A' && plain[1] == 'B';
        ByteBuffer sealed = DataEncrypter::EncryptBytes(Bytes("x"));
        DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()}, ent{3, entropy.data()}, out{};
        ok = ok && CryptUnprotectData(&in, nullptr, &ent, nullptr, nullptr, 0, &out) && out.cbData == 1;
        std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(customValues(), ::testing::ExitedWithCode(0), "");
  auto malformedValues = [] {
        tlm::testing::TempRoot root;
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Talmo\\PrinterDriver\\DataProtection", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
        std::vector<BYTE> shortTable(29, 0);
        DWORD notBinary = 5;
        RegSetValueExW(key, u"Simple1Keys", 0, REG_BINARY, shortTable.data(), 29);
        RegSetValueExW(key, u"Entropy", 0, REG_DWORD, reinterpret_cast<BYTE*>(&notBinary), 4);
        RegCloseKey(key);
        bool ok = DataProtectionSettings::Simple1Keys() == DataProtectionSettings::DefaultSimple1Keys() &&
                  DataProtectionSettings::Entropy() == DataProtectionSettings::DefaultEntropy();
        std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(malformedValues(), ::testing::ExitedWithCode(0), "");
}

TEST(DataEncrypterSimple1, ScramblesWithinTheKeyTable) {
  EXPECT_TRUE(DataEncrypter::EncryptStringWithTalmoSimple1(CXString()).empty());
  auto const& keys = DataProtectionSettings::Simple1Keys();
  for (int length : {1, 7, 29, 30}) {
    CXString text;
    for (int i = 0; i < length; ++i) text += static_cast<WCHAR>(u'a' + i % 26 + (i % 3 == 0 ? 0x100 : 0));
    ByteBuffer scrambled = DataEncrypter::EncryptStringWithTalmoSimple1(text);
    ASSERT_EQ(scrambled.size(), static_cast<std::size_t>(length));
    CXString carried;
    for (unsigned char b : scrambled) carried += static_cast<WCHAR>(b);
    ByteBuffer back = DataEncrypter::DecryptStringWithTalmoSimple1(carried);
    for (int i = 0; i < length; ++i) {
      EXPECT_EQ(scrambled[i], (text[i] & 0xFF) ^ keys[i]) << i;
      EXPECT_EQ(back[i], text[i] & 0xFF) << i;
    }
  }
  for (int length : {31, 100}) {
    try {
      DataEncrypter::EncryptStringWithTalmoSimple1(CXString(u'x', length));
      ADD_FAILURE() << length << " characters were scrambled";
    } catch (ExceptionInvalidArgument const& e) {
      EXPECT_EQ(Utf8(e.GetExceptionLocationFunctionName()), "DataEncrypter::EncryptStringWithTalmoSimple1");
    }
    EXPECT_THROW(DataEncrypter::DecryptStringWithTalmoSimple1(CXString(u'x', length)), ExceptionInvalidArgument);
  }
}

TEST(DataObscurer, EveryCharacterComesBackAndQuotesAndZerosStay) {
  for (unsigned key = 0; key < 32; ++key) {
    for (int c = 0; c < 256; ++c) {
      char ch = static_cast<char>(c);
      char once = DataObscurer::ObscureUnobscureChar(ch, key);
      EXPECT_EQ(DataObscurer::ObscureUnobscureChar(once, key), ch) << c << " key " << key;
      if (c == 0 || c == '"') {
        EXPECT_EQ(once, ch);
      } else {
        EXPECT_TRUE(once != '\0' && once != '"') << c;
      }
    }
  }
  for (unsigned key : {0u, 5u, 15u, 200u}) {
    for (unsigned c = 0; c < 0x10000; ++c) {
      auto ch = static_cast<WCHAR>(c);
      WCHAR once = DataObscurer::ObscureUnobscureWchar(ch, key);
      ASSERT_EQ(DataObscurer::ObscureUnobscureWchar(once, key), ch) << c << " key " << key;
      if (c == 0 || c == u'"') {
        ASSERT_EQ(once, ch);
      } else {
        ASSERT_TRUE(once != 0 && once != u'"') << c;
      }
    }
  }
  EXPECT_NE(DataObscurer::ObscureUnobscureWchar(u'A', 3), u'A');
}

TEST(DataObscurer, StringsComeBackWhole) {
  const CXString texts[] = {CXString(), CXString(u"password"), CXString(u"say \"hi\""), CXString(u"a\0b", 3),
                            CXString(u'z', 500)};
  for (CXString const& text : texts) {
    CXString once = DataObscurer::ObscureUnobscureCXString(text);
    ASSERT_EQ(once.GetLength(), text.GetLength());
    CXString twice = DataObscurer::ObscureUnobscureCXString(once);
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(twice), twice.GetLength()),
              std::u16string(static_cast<LPCWSTR>(text), text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i)
      if (text[i] == u'"' || text[i] == 0) {
        EXPECT_EQ(once[i], text[i]);
      }
  }
  EXPECT_NE(Utf8(DataObscurer::ObscureUnobscureCXString(CXString(u"password"))), "password");
}

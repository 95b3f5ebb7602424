// The store of remembered job passcodes: the management modes and the per-family values it takes
// over, the limits a passcode must meet, sealed and damaged entries, the database format read
// within its length, and no passcode in the clear in the registry's files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "DataEncrypter.h"
#include "FeatureIdWithContext.h"
#include "HiveValue.h"
#include "ICapabilitiesIntegrator.h"
#include "PasscodeDatabase.h"
#include "PasscodeManager.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "TextResourceLoader.h"
#include "User.h"

namespace {

constexpr WCHAR kSubKey[] = u"UserPreferenceVerticalFeature";
constexpr int kPendra = 8430;
constexpr int kOtherFamily = 8500;
constexpr char16_t kPrinterName[] = u"Passcode Printer";

std::string Narrow(CXString const& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

User DriverUser() { return User(u"PrinterDriver"); }

void PutBytes(WCHAR const* name, ByteBuffer const& bytes) {
  User user = DriverUser();
  ASSERT_TRUE(user.StoreUserDataBytesInRegistry(kSubKey, name, false, bytes, true));
}

void PutLong(CXString const& key, WCHAR const* name, long value) {
  User user = DriverUser();
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(key, name, false, value, true));
}

long GetLong(CXString const& key, WCHAR const* name) {
  User user = DriverUser();
  return user.GetUserDataLongFromRegistry(key, name, -99, true);
}

bool Exists(CXString const& key, WCHAR const* name) {
  User user = DriverUser();
  return user.DoesUserDataExistInRegistry(key, name, true);
}

class PasscodeStoreTest : public ::testing::Test {
 protected:
  PasscodeSource Source() const { return PasscodeSource(nullptr, printer_.Get()); }
  std::vector<PasscodeEntry> Stored() {
    User user = DriverUser();
    return PasscodeDatabase::Read(user.GetUserDataBytesFromRegistry(kSubKey, u"PasscodeDatabase", ByteBuffer(), true));
  }

  tlm::testing::TempRoot root_;
  tlm::testing::TestPrinter printer_{kPrinterName, u"Passcode Driver"};
};

// A user without values: not configured, no index; the first lookup searches the family's
// values and finds nothing, after which the store does not search them again.
TEST_F(PasscodeStoreTest, AUserWithoutValuesIsNotConfiguredAndFindsNothing) {
  PasscodeManager store(Source());
  EXPECT_EQ(store.GetManagementMode(), PasscodeManager::kModeNotConfigured);
  EXPECT_EQ(store.GetDatabaseIndex(), -1);
  EXPECT_EQ(Narrow(store.GetPrinterName()), "Passcode Printer");
  EXPECT_EQ(Narrow(store.GetSecurePrintPasscode(kPendra)), "");
  EXPECT_EQ(store.GetManagementMode(), PasscodeManager::kModeNothingFound);
  PutBytes(u"PasscodePd", DataEncrypter::EncryptString(u"2468"));
  EXPECT_EQ(Narrow(store.GetSecurePrintPasscode(kPendra)), "") << "mode 1 skips the family values";
  EXPECT_FALSE(Exists(kSubKey, u"PasscodeManagement")) << "nothing found, nothing written";
}

// A family value sealed for this user is taken over as entry 0 without a name, in single mode,
// the printer pointing at it; the time stamp is left alone.
TEST_F(PasscodeStoreTest, TakesOverTheFamilyValueAsEntryZero) {
  PutBytes(u"PasscodePd", DataEncrypter::EncryptString(u"2468"));
  {
    PasscodeManager store(Source());
    EXPECT_EQ(Narrow(store.GetSecurePrintPasscode(kOtherFamily)), "") << "another family has no values";
  }
  PasscodeManager store(Source());
  EXPECT_EQ(Narrow(store.GetSecurePrintPasscode(kPendra)), "2468");
  EXPECT_EQ(store.GetManagementMode(), PasscodeManager::kModeSingle);
  std::vector<PasscodeEntry> const entries = Stored();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].index, 0u);
  EXPECT_TRUE(entries[0].name.IsEmpty());
  EXPECT_EQ(Narrow(DataEncrypter::DecryptString(entries[0].passcode)), "2468");
  EXPECT_EQ(GetLong(kSubKey, u"PasscodeManagement"), 0);
  EXPECT_EQ(GetLong(u"Passcode Printer", u"PasscodeDatabaseIndex"), 0);
  EXPECT_FALSE(Exists(kSubKey, u"PasscodeTime"));
  EXPECT_TRUE(Exists(kSubKey, u"PasscodePd")) << "family values are never deleted";
}

// For the saved-job passcode the family's saved-job value is read first and wins; the secure-
// print passcode reads only the general one.
TEST_F(PasscodeStoreTest, TheSavedJobValueWinsForTheSavedJobPasscode) {
  PutBytes(u"PasscodePd", DataEncrypter::EncryptString(u"1111"));
  PutBytes(u"SavedJobPasscodePd", DataEncrypter::EncryptString(u"2222"));
  struct Case {
    bool savedJob;
    char const* expected;
  };
  for (Case c : {Case{true, "2222"}, Case{false, "1111"}}) {
    User user = DriverUser();
    user.DeleteUserDataInRegistry(kSubKey, u"PasscodeDatabase", true);
    user.DeleteUserDataInRegistry(u"Passcode Printer", u"PasscodeDatabaseIndex", true);
    user.DeleteUserDataInRegistry(kSubKey, u"PasscodeManagement", true);
    PasscodeManager store(Source());
    CXString const got = c.savedJob ? store.GetSavedJobPasscode(kPendra) : store.GetSecurePrintPasscode(kPendra);
    EXPECT_EQ(Narrow(got), c.expected) << (c.savedJob ? "saved job" : "secure print");
  }
}

// Single mode, a printer without index: the first entry is offered; a store replaces its
// passcode and keeps its index and name.
TEST_F(PasscodeStoreTest, SingleModeOffersAndReplacesTheFirstEntry) {
  PutBytes(u"PasscodeDatabase", PasscodeDatabase::Write({{0, u"Shared", DataEncrypter::EncryptString(u"8080")}}));
  PutLong(kSubKey, u"PasscodeManagement", 0);
  PasscodeManager store(Source());
  EXPECT_EQ(store.GetManagementMode(), PasscodeManager::kModeSingle);
  EXPECT_EQ(Narrow(store.GetSecurePrintPasscode(kPendra)), "8080");
  store.StorePasscode(u"", DataEncrypter::EncryptString(u"9090"), 0, 640, true);
  std::vector<PasscodeEntry> const entries = Stored();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(Narrow(entries[0].name), "Shared");
  EXPECT_EQ(Narrow(DataEncrypter::DecryptString(entries[0].passcode)), "9090");
  EXPECT_EQ(GetLong(u"Passcode Printer", u"PasscodeDatabaseIndex"), 0);
  EXPECT_FALSE(Exists(kSubKey, u"PasscodeTime")) << "only the secure-print passcode records the time";
}

// Per-printer mode: each store appends an entry with the next index, the printer follows the
// newest, an empty name becomes the text of unnamed entries with the index.
TEST_F(PasscodeStoreTest, PerPrinterModeAppendsConsecutiveEntries) {
  PutLong(kSubKey, u"PasscodeManagement", 5);
  PutBytes(u"PasscodeDatabase", PasscodeDatabase::Write({{0, u"", DataEncrypter::EncryptString(u"1")}}));
  for (char16_t const* passcode : {u"4711", u"4712"}) {
    PasscodeManager store(Source());
    EXPECT_EQ(store.GetManagementMode(), PasscodeManager::kModePerPrinter);
    store.StorePasscode(u"", DataEncrypter::EncryptString(passcode), 0, 638, false);
  }
  CXString const unnamed = TextResourceLoader::LoadStringW(40722);
  std::vector<PasscodeEntry> const entries = Stored();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(Narrow(entries[0].name), Narrow(unnamed + u"0")) << "entry 0 is named when another is added";
  EXPECT_EQ(entries[1].index, 1u);
  EXPECT_EQ(entries[2].index, 2u);
  EXPECT_EQ(Narrow(entries[1].name), Narrow(unnamed + u"1"));
  EXPECT_EQ(Narrow(entries[2].name), Narrow(unnamed + u"2"));
  EXPECT_EQ(GetLong(u"Passcode Printer", u"PasscodeDatabaseIndex"), 2);
  EXPECT_EQ(GetLong(kSubKey, u"PasscodeNextAvailableIndex"), 3);
  EXPECT_EQ(GetLong(kSubKey, u"PasscodeManagement"), 1);
  PasscodeManager store(Source());
  EXPECT_EQ(Narrow(store.GetSecurePrintPasscode(kPendra)), "4712");
}

// The time stamp: written by a secure-print store with the flag, read as the first 8 bytes,
// 0 when shorter.
TEST_F(PasscodeStoreTest, RecordsTheTimeOfTheSecurePrintPasscodeOnly) {
  PasscodeManager store(Source());
  EXPECT_EQ(store.GetPasscodeTime(), 0u);
  store.StorePasscode(u"", DataEncrypter::EncryptString(u"1234"), 0, 640, true);
  EXPECT_EQ(store.GetPasscodeTime(), 0u);
  FILETIME before{};
  GetSystemTimeAsFileTime(&before);
  store.StorePasscode(u"", DataEncrypter::EncryptString(u"1234"), 0, 638, true);
  std::uint64_t const start = static_cast<std::uint64_t>(before.dwHighDateTime) << 32 | before.dwLowDateTime;
  EXPECT_GE(store.GetPasscodeTime(), start);
  EXPECT_LT(store.GetPasscodeTime(), start + 600000000ull) << "within a minute";
  PutBytes(u"PasscodeTime", ByteBuffer(7, 0x11));
  EXPECT_EQ(store.GetPasscodeTime(), 0u);
}

// An entry that does not unseal (damaged, or sealed by another user or machine) reads as no
// passcode and stays in the database.
TEST_F(PasscodeStoreTest, AnEntryThatDoesNotUnsealReadsEmpty) {
  ByteBuffer damaged = DataEncrypter::EncryptString(u"5555");
  damaged.back() ^= 0x01;
  ByteBuffer foreign = DataEncrypter::EncryptString(u"6666");
  for (std::size_t i = 0; i < foreign.size(); ++i) foreign[i] = static_cast<unsigned char>(foreign[i] ^ (i * 37));
  for (ByteBuffer const& blob : {damaged, foreign, ByteBuffer()}) {
    PutBytes(u"PasscodeDatabase", PasscodeDatabase::Write({{0, u"x", blob}}));
    PutLong(u"Passcode Printer", u"PasscodeDatabaseIndex", 0);
    PasscodeManager store(Source());
    EXPECT_EQ(Narrow(store.GetSecurePrintPasscode(kPendra)), "");
    EXPECT_EQ(Stored().size(), 1u);
  }
}

// A passcode never reaches the registry's files in the clear: checked with sqlite3 over the
// hive's database and strings over every file of the root.
TEST_F(PasscodeStoreTest, NoPasscodeInTheClearInTheRegistryFiles) {
  PutBytes(u"PasscodePd", DataEncrypter::EncryptString(u"93817264"));
  {
    PasscodeManager store(Source());
    EXPECT_EQ(Narrow(store.GetSecurePrintPasscode(kPendra)), "93817264");
    store.StorePasscode(u"Desk", DataEncrypter::EncryptString(u"51728394"), 0, 638, true);
  }
  auto const hive = root_.Path() / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
  std::string const dump = tlm::testing::RunProgram({"sqlite3", hive.string(), "SELECT hex(data) FROM key_values"}).output;
  ASSERT_FALSE(dump.empty());
  for (std::string secret : {"93817264", "51728394"}) {
    std::string hex;
    for (unsigned char c : secret) {
      char b[4];
      std::snprintf(b, sizeof b, "%02X", c);
      hex += b;
    }
    EXPECT_EQ(dump.find(hex), std::string::npos) << secret;
    EXPECT_EQ(dump.find(tlm::testing::Hex16(secret)), std::string::npos) << secret;
    for (auto const& file : std::filesystem::recursive_directory_iterator(root_.Path())) {
      if (!file.is_regular_file()) continue;
      for (char const* encoding : {"s", "l"}) {
        std::string const found =
            tlm::testing::RunProgram({"strings", "-a", "-n", "6", "-e", encoding, file.path().string()}).output;
        EXPECT_EQ(found.find(secret), std::string::npos) << secret << " in " << file.path();
      }
    }
  }
}

// The limits of a data model: digits only and a length range for 638; an unsupported 640 keeps
// its defaults, which do not apply.
TEST(PasscodeLimitsTest, RefusesWhatTheDeviceDoesNotAllow) {
  tlm::testing::TempRoot root;
  ManagerFixture fixture;
  std::vector<std::string> trace;
  TracingDataSource device("device", trace);
  FeatureIdWithContext const jobPassword(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(638)));
  device.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {jobPassword.GetFeatureId()}, true);
    caps.SetSupportedCharacters(jobPassword, u"0123456789");
    caps.SetIntegerRange(jobPassword, 4, 8);
  };
  std::vector<DataSource*> sources{&device};
  fixture.manager->PopulateFromSourceData(sources, false);
  PasscodeSource const source(&fixture.manager->GetFeatureServices());
  struct Case {
    LONG feature;
    char16_t const* text;
    bool valid;
  };
  Case const cases[] = {
      {638, u"1234", true},       {638, u"12345678", true}, {638, u"123", false},  // below the minimum
      {638, u"123456789", false},                                                  // above the maximum
      {638, u"12a4", false},                                                       // a letter
      {2055, u"12a4", false},                                                      // the same feature
      {640, u"abc", true},         // unsupported: the defaults do not apply
      {640, u"", true},            {999, u"anything at all, any length", true},
  };
  for (Case const& c : cases)
    EXPECT_EQ(source.IsPasscodeValid(c.feature, c.text), c.valid) << c.feature << " " << Narrow(c.text);
  bool applies = false;
  EXPECT_EQ(source.GetMaximumLength(640, applies), 20);
  EXPECT_FALSE(applies);
  EXPECT_EQ(source.GetMaximumLength(638, applies), 8);
  EXPECT_TRUE(applies);
  EXPECT_EQ(Narrow(source.GetSupportedCharacters(640, applies)), "0123456789");
  EXPECT_FALSE(applies);
}

// The database format: what is written reads back, a trailing zero of a name is dropped, and a
// value cut short or with a count or length past its end keeps only the whole entries before.
TEST(PasscodeDatabaseTest, ReadsWithinTheValue) {
  std::vector<PasscodeEntry> const entries = {{0, u"Desk", ByteBuffer(5, 0xAB)}, {7, u"", ByteBuffer(3, 0xCD)}};
  ByteBuffer const whole = PasscodeDatabase::Write(entries);
  ASSERT_EQ(whole.size(), 4u + (4 + 2 + 8 + 2 + 5) + (4 + 2 + 0 + 2 + 3));
  std::vector<PasscodeEntry> back = PasscodeDatabase::Read(whole);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].index, 7u);
  EXPECT_EQ(Narrow(back[0].name), "Desk");
  EXPECT_EQ(back[0].passcode, entries[0].passcode);

  auto patched = [&](std::size_t at, std::vector<unsigned char> bytes) {
    ByteBuffer copy = whole;
    for (std::size_t i = 0; i < bytes.size(); ++i) copy[at + i] = bytes[i];
    return copy;
  };
  struct Case {
    char const* what;
    ByteBuffer value;
    std::size_t entries;
  };
  Case const cases[] = {
      {"empty", ByteBuffer(), 0},
      {"three bytes", ByteBuffer(3, 0), 0},
      {"count only", ByteBuffer(whole.begin(), whole.begin() + 4), 0},
      {"cut inside the second entry", ByteBuffer(whole.begin(), whole.end() - 1), 1},
      {"cut inside the first name", ByteBuffer(whole.begin(), whole.begin() + 12), 0},
      {"count past the end", patched(0, {0xFF, 0xFF, 0xFF, 0xFF}), 2},
      {"name length past the end", patched(8, {0xFF, 0xFF}), 0},
      {"passcode length past the end", patched(4 + 4 + 2 + 8, {0xFF, 0xFF}), 0},
      {"trailing garbage", [&] { ByteBuffer b = whole; b.push_back(1); return b; }(), 2},
  };
  for (Case const& c : cases) EXPECT_EQ(PasscodeDatabase::Read(c.value).size(), c.entries) << c.what;

  ByteBuffer terminated = PasscodeDatabase::Write({{1, CXString(u"Ab"), ByteBuffer()}});
  terminated[4 + 4] = 6;  // name of three units, the last one zero
  terminated.insert(terminated.begin() + 4 + 4 + 2 + 4, {0, 0});
  back = PasscodeDatabase::Read(terminated);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(Narrow(back[0].name), "Ab");
}

}  // namespace

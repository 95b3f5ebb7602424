// Data protection: round trips, bound description and entropy, refusals and the key files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/crypt.h"
#include "tlmwin/errors.h"
#include "tlmwin/identity.h"
#include "tlmwin/memory.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<BYTE>;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

DATA_BLOB BlobOf(Bytes& b) { return DATA_BLOB{static_cast<DWORD>(b.size()), b.empty() ? nullptr : b.data()}; }

// Seals and answers the blob's bytes (empty on failure, with the error kept).
Bytes Protect(Bytes plain, const char16_t* description, Bytes* entropy, DWORD flags = 0) {
  DATA_BLOB in = BlobOf(plain), out{};
  DATA_BLOB ent = entropy ? BlobOf(*entropy) : DATA_BLOB{};
  if (!CryptProtectData(&in, description, entropy ? &ent : nullptr, nullptr, nullptr, flags, &out)) return {};
  Bytes sealed(out.pbData, out.pbData + out.cbData);
  LocalFree(out.pbData);
  return sealed;
}

struct Opened {
  bool ok = false;
  DWORD error = 0;
  Bytes plain;
  std::u16string description;
};

Opened Unprotect(Bytes sealed, Bytes* entropy) {
  DATA_BLOB in = BlobOf(sealed), out{};
  DATA_BLOB ent = entropy ? BlobOf(*entropy) : DATA_BLOB{};
  LPWSTR description = nullptr;
  Opened r;
  SetLastError(0);
  r.ok = CryptUnprotectData(&in, &description, entropy ? &ent : nullptr, nullptr, nullptr,
                            CRYPTPROTECT_UI_FORBIDDEN, &out) != FALSE;
  r.error = GetLastError();
  if (r.ok) {
    r.plain.assign(out.pbData, out.pbData + out.cbData);
    r.description = description;
    LocalFree(out.pbData);
    LocalFree(description);
  }
  return r;
}

class DataProtection : public ::testing::Test {
 protected:
  void TearDown() override { tlm::platform::ClearThreadActingUser(); }
  tlm::testing::TempRoot root_;
  Bytes entropy_ = ToBytes("entropy of the caller");
};

fs::path UserKey(const fs::path& root) {
  return root / "users" / ("S-1-22-1-" + std::to_string(geteuid())) / "protect.key";
}

}  // namespace

TEST_F(DataProtection, RoundTripsWithDescriptionAndEntropy) {
  for (const std::string& text : {std::string(), std::string("x"), std::string(5000, 'q')}) {
    Bytes sealed = Protect(ToBytes(text), u"QRT", &entropy_);
    ASSERT_FALSE(sealed.empty());
    Opened r = Unprotect(sealed, &entropy_);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.plain, ToBytes(text));
    EXPECT_EQ(r.description, u"QRT");
  }
  // Without entropy and description as well; two seals of one text differ (fresh nonces).
  Bytes a = Protect(ToBytes("same"), nullptr, nullptr), b = Protect(ToBytes("same"), nullptr, nullptr);
  EXPECT_NE(a, b);
  Opened r = Unprotect(a, nullptr);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.description, u"");
}

TEST_F(DataProtection, DescriptionIsStoredInTheClear) {
  Bytes sealed = Protect(ToBytes("secret"), u"QRT", &entropy_);
  const char16_t* d = u"QRT";
  auto at = std::search(sealed.begin(), sealed.end(), reinterpret_cast<const BYTE*>(d),
                        reinterpret_cast<const BYTE*>(d) + 6);
  EXPECT_NE(at, sealed.end());
  EXPECT_EQ(std::search(sealed.begin(), sealed.end(), std::begin("secret"), std::end("secret") - 1), sealed.end());
}

TEST_F(DataProtection, RefusesWrongEntropyOtherUserAndEveryChangedByte) {
  Bytes sealed = Protect(ToBytes("passcode 1234"), u"QRT", &entropy_);
  ASSERT_FALSE(sealed.empty());
  Bytes other = ToBytes("another entropy");
  struct Case {
    const char* what;
    Bytes blob;
    Bytes* entropy;
  } cases[] = {
      {"other entropy", sealed, &other},
      {"no entropy", sealed, nullptr},
      {"truncated", Bytes(sealed.begin(), sealed.end() - 1), &entropy_},
      {"header only", Bytes(sealed.begin(), sealed.begin() + 12), &entropy_},
      {"empty", Bytes(), &entropy_},
      {"not a blob", ToBytes("plainly not a protected blob at all"), &entropy_},
  };
  for (auto& c : cases) {
    Opened r = Unprotect(c.blob, c.entropy);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
  }
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    Bytes changed = sealed;
    changed[i] ^= 0x01;
    Opened r = Unprotect(changed, &entropy_);
    EXPECT_FALSE(r.ok) << "byte " << i;
    EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_INVALID_DATA)) << "byte " << i;
  }
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(u"S-1-22-1-4242424"));
  Opened r = Unprotect(sealed, &entropy_);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_INVALID_DATA));
  // The other user's own blobs open for that user only.
  Bytes theirs = Protect(ToBytes("theirs"), u"QRT", &entropy_);
  EXPECT_TRUE(Unprotect(theirs, &entropy_).ok);
  tlm::platform::ClearThreadActingUser();
  EXPECT_FALSE(Unprotect(theirs, &entropy_).ok);
  EXPECT_TRUE(Unprotect(sealed, &entropy_).ok);
}

TEST_F(DataProtection, MachineScopeOpensForEveryUserOfTheMachine) {
  Bytes sealed = Protect(ToBytes("shared"), u"QRT", &entropy_, CRYPTPROTECT_LOCAL_MACHINE);
  ASSERT_FALSE(sealed.empty());
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(u"S-1-22-1-4242424"));
  Opened r = Unprotect(sealed, &entropy_);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.plain, ToBytes("shared"));
}

TEST_F(DataProtection, KeyFilesHaveTheirModesAndOneKeyServesConcurrentFirstUses) {
  std::vector<Bytes> sealed(8);
  std::vector<DWORD> errors(sealed.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < sealed.size(); ++i)
    threads.emplace_back([&, i] {
      sealed[i] = Protect(ToBytes("t" + std::to_string(i)), u"QRT", nullptr);
      errors[i] = GetLastError();
    });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    ASSERT_FALSE(sealed[i].empty()) << i << " error " << errors[i];
    Opened r = Unprotect(sealed[i], nullptr);
    ASSERT_TRUE(r.ok) << i;
    EXPECT_EQ(r.plain, ToBytes("t" + std::to_string(i)));
  }
  Protect(ToBytes("m"), nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE);
  struct stat st {};
  ASSERT_EQ(::stat(UserKey(root_.Path()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  ASSERT_EQ(::stat(UserKey(root_.Path()).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((root_.Path() / "protect" / "machine.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // No temporary files are left behind.
  std::size_t files = 0;
  for (auto& e : fs::directory_iterator(UserKey(root_.Path()).parent_path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(DataProtection, RefusesKeyFilesThatCannotBeTrusted) {
  fs::path key = UserKey(root_.Path());
  fs::create_directories(key.parent_path());
  fs::permissions(key.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
  fs::path planted = root_.Path() / "planted.key";
  std::ofstream(planted) << std::string(32, 'k');
  fs::permissions(planted, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);

  auto expectRefused = [&](const char* what) {
    Bytes plain = ToBytes("x");
    DATA_BLOB in = BlobOf(plain), out{};
    SetLastError(0);
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) << what;
    EXPECT_NE(GetLastError(), 0u) << what;
  };
  fs::create_symlink(planted, key);
  expectRefused("symbolic link");
  fs::remove(key);
  fs::create_hard_link(planted, key);
  expectRefused("hard link");
  fs::remove(key);
  std::ofstream(key) << std::string(32, 'k');
  fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
  expectRefused("readable by the group");
  fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  fs::resize_file(key, 31);
  expectRefused("short key");
  fs::remove(key);
  fs::permissions(key.parent_path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  expectRefused("open user folder");
}

TEST_F(DataProtection, ArgumentErrors) {
  Bytes plain = ToBytes("x");
  DATA_BLOB in = BlobOf(plain), out{}, dangling{4, nullptr};
  CRYPTPROTECT_PROMPTSTRUCT prompt{sizeof(CRYPTPROTECT_PROMPTSTRUCT), CRYPTPROTECT_PROMPT_ON_PROTECT, nullptr, u"?"};
  struct Case {
    const char* what;
    DATA_BLOB* in;
    DATA_BLOB* entropy;
    CRYPTPROTECT_PROMPTSTRUCT* prompt;
    DWORD flags;
    DATA_BLOB* out;
    DWORD error;
  } cases[] = {
      {"null in", nullptr, nullptr, nullptr, 0, &out, ERROR_INVALID_PARAMETER},
      {"null out", &in, nullptr, nullptr, 0, nullptr, ERROR_INVALID_PARAMETER},
      {"dangling in", &dangling, nullptr, nullptr, 0, &out, ERROR_INVALID_PARAMETER},
      {"dangling entropy", &in, &dangling, nullptr, 0, &out, ERROR_INVALID_PARAMETER},
      {"unknown flag", &in, nullptr, nullptr, 0x100, &out, ERROR_INVALID_FLAGS},
      {"prompt asked for", &in, nullptr, &prompt, 0, &out, ERROR_NOT_SUPPORTED},
  };
  for (auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(CryptProtectData(c.in, nullptr, c.entropy, nullptr, c.prompt, c.flags, c.out)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    SetLastError(0);
    EXPECT_FALSE(CryptUnprotectData(c.in, nullptr, c.entropy, nullptr, c.prompt, c.flags, c.out)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST_F(DataProtection, RefusesBlobsOfAnotherVersion) {
  Bytes sealed = Protect(ToBytes("v"), u"QRT", nullptr);
  ASSERT_GT(sealed.size(), 6u);
  sealed[4] = 2;  // version field
  Opened r = Unprotect(sealed, nullptr);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_INVALID_DATA));
}

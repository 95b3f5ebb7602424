// Enumeration by index and key descriptions: the answers stay right while keys change under an
// enumeration, and a call costs the same at every index of a large key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "RegistryTestSupport.h"
#include "TempRoot.h"
#include "tlmwin/registry.h"

using tlm::testing::CreateKey;
using tlm::testing::DwordBytes;
using tlm::testing::ScopedKey;
using tlm::testing::SetValue;

namespace {

std::u16string Name(const char* prefix, int i) {
  std::string text = prefix + std::to_string(i);
  return std::u16string(text.begin(), text.end());
}

// The name at index `i` of the key's values (or subkeys), or the status that ended it.
std::u16string ValueName(HKEY key, DWORD index, LSTATUS* status = nullptr) {
  WCHAR name[64];
  DWORD size = 64;
  LSTATUS s = RegEnumValueW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
  if (status) *status = s;
  return s == ERROR_SUCCESS ? std::u16string(name, size) : std::u16string();
}

std::u16string SubkeyName(HKEY key, DWORD index, LSTATUS* status = nullptr) {
  WCHAR name[64];
  DWORD size = 64;
  LSTATUS s = RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
  if (status) *status = s;
  return s == ERROR_SUCCESS ? std::u16string(name, size) : std::u16string();
}

DWORD ValueCount(HKEY key) {
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  return values;
}

DWORD SubkeyCount(HKEY key) {
  DWORD subkeys = 0;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  return subkeys;
}

// Runs `body` on a thread of its own, which has a connection of its own to the registry.
template <class Body>
void OnOtherConnection(Body body) {
  std::thread thread(body);
  thread.join();
}

// Sets `count` values "v0" ... of DWORD data.
void FillValues(HKEY key, int count) {
  for (int i = 0; i < count; ++i) ASSERT_EQ(SetValue(key, Name("v", i).c_str(), REG_DWORD, DwordBytes(i)), 0);
}

// The shortest of a few timings of `body`, in seconds.
template <class Body>
double Fastest(Body body) {
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto start = std::chrono::steady_clock::now();
    body();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

TEST(RegistryEnumeration, ChangesBetweenCallsAreSeenAtTheNextIndex) {
  tlm::testing::TempRoot root;
  ScopedKey key;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Enum", key), ERROR_SUCCESS);
  FillValues(key.Get(), 6);
  for (int i = 0; i < 6; ++i) {
    ScopedKey sub;
    ASSERT_EQ(CreateKey(key.Get(), Name("k", i).c_str(), sub), ERROR_SUCCESS);
  }
  EXPECT_EQ(ValueName(key.Get(), 0), u"v0");
  EXPECT_EQ(ValueName(key.Get(), 1), u"v1");
  EXPECT_EQ(ValueName(key.Get(), 1), u"v1");  // the same index again
  EXPECT_EQ(SubkeyName(key.Get(), 0), u"k0");
  EXPECT_EQ(SubkeyName(key.Get(), 1), u"k1");
  EXPECT_EQ(ValueCount(key.Get()), 6u);
  EXPECT_EQ(SubkeyCount(key.Get()), 6u);

  // Another connection deletes entries before the enumeration's place and adds some.
  OnOtherConnection([] {
    ScopedKey other;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Enum", 0, KEY_ALL_ACCESS, other.Out()), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(other.Get(), u"v0"), ERROR_SUCCESS);
    ASSERT_EQ(SetValue(other.Get(), u"v6", REG_DWORD, DwordBytes(6)), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(other.Get(), u"k0"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(other.Get(), u"k1"), ERROR_SUCCESS);
  });
  EXPECT_EQ(ValueName(key.Get(), 2), u"v3");
  EXPECT_EQ(SubkeyName(key.Get(), 2), u"k4");
  EXPECT_EQ(ValueCount(key.Get()), 6u);
  EXPECT_EQ(SubkeyCount(key.Get()), 4u);

  // A change through the same connection counts as well, and skipping ahead works.
  ASSERT_EQ(RegDeleteValueW(key.Get(), u"v3"), ERROR_SUCCESS);
  EXPECT_EQ(ValueName(key.Get(), 2), u"v4");
  EXPECT_EQ(ValueName(key.Get(), 4), u"v6");
  LSTATUS status = 0;
  ValueName(key.Get(), 5, &status);
  EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(ValueCount(key.Get()), 5u);

  // Volatile subkeys that end with the boot leave the count.
  ScopedKey volatileKey;
  ASSERT_EQ(CreateKey(key.Get(), u"k9", volatileKey, KEY_ALL_ACCESS, REG_OPTION_VOLATILE), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyCount(key.Get()), 5u);
  EXPECT_EQ(SubkeyName(key.Get(), 4), u"k9");
  ASSERT_EQ(tlm::platform::RegistrySimulateReboot(), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyCount(key.Get()), 4u);
  SubkeyName(key.Get(), 4, &status);
  EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);

  // A deleted key answers so, also where an enumeration of it had stood.
  ASSERT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Enum"), ERROR_SUCCESS);
  ValueName(key.Get(), 0, &status);
  EXPECT_EQ(status, ERROR_KEY_DELETED);
  SubkeyName(key.Get(), 3, &status);
  EXPECT_EQ(status, ERROR_KEY_DELETED);
}

TEST(RegistryEnumeration, EveryIndexAndEveryDescriptionCostsTheSameInALargeKey) {
  tlm::testing::TempRoot root;
  constexpr int kValues = 8000, kProbe = 400;
  ScopedKey large, small;
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Large", large), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Small", small), ERROR_SUCCESS);
  FillValues(large.Get(), kValues);
  FillValues(small.Get(), 10);

  // The last indices of an enumeration by increasing index cost what the first ones do.
  double first = 0, last = 0;
  first = Fastest([&] {
    for (DWORD i = 0; i < kProbe; ++i) ASSERT_FALSE(ValueName(large.Get(), i).empty());
  });
  last = Fastest([&] {
    ValueName(large.Get(), kValues - kProbe - 1);
    for (DWORD i = kValues - kProbe; i < kValues; ++i) ASSERT_FALSE(ValueName(large.Get(), i).empty());
  });
  EXPECT_LT(last, first * 3) << "first " << first << " s, last " << last << " s";

  // Describing an unchanged key costs the same whatever it holds.
  double describeSmall = Fastest([&] {
    for (int i = 0; i < kProbe; ++i) ValueCount(small.Get());
  });
  double describeLarge = Fastest([&] {
    for (int i = 0; i < kProbe; ++i) ValueCount(large.Get());
  });
  EXPECT_LT(describeLarge, describeSmall * 3) << "small " << describeSmall << " s, large " << describeLarge << " s";
  EXPECT_EQ(ValueCount(large.Get()), static_cast<DWORD>(kValues));
}

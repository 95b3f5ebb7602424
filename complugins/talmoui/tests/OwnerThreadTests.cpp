// The plug-in's owner thread over its registry values, with a base driver's UI module loaded or
// not: the plug-in file stays mapped while the thread holds it and goes within the grace time
// after the last UI object (or at once when no base-driver module is there to call it).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RunSelfAs.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/printoem.h"
#include "tlmwin/registry.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr CLSID kClsidOemUi = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
constexpr WCHAR kKey[] = u"Software\\Talmo\\PrinterDriver\\V5.0";
// What a slow machine (a sanitizer build) may add to a wait of the thread's.
constexpr auto kSlack = 2500ms;

fs::path BinFolder() {
  char const* bin = std::getenv("TLM_BIN_DIR");
  return bin ? fs::path(bin) : fs::path(TLM_BINARY_DIR) / "bin";
}

fs::path PluginFile() { return fs::canonical(BinFolder() / "tlmplug.so"); }

bool PluginMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string const file = PluginFile().string();
  for (std::string line; std::getline(maps, line);)
    if (line.size() >= file.size() && line.compare(line.size() - file.size(), file.size(), file) == 0) return true;
  return false;
}

// Waits up to `limit` for the plug-in to be unmapped; how long that took, or nothing.
std::optional<Clock::duration> WaitUnmapped(Clock::time_point from, Clock::duration limit) {
  while (Clock::now() - from < limit) {
    if (!PluginMapped()) return Clock::now() - from;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

struct Value {
  WCHAR const* name;
  DWORD type;
  DWORD number;
};

void WriteSettings(std::vector<Value> const& values) {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
  if (values.empty()) return;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  for (Value const& value : values) {
    if (value.type == REG_DWORD) {
      RegSetValueExW(key, value.name, 0, REG_DWORD, reinterpret_cast<BYTE const*>(&value.number), sizeof(DWORD));
    } else {
      std::u16string text = value.number ? u"1" : u"0";
      RegSetValueExW(key, value.name, 0, REG_SZ, reinterpret_cast<BYTE const*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    }
  }
  RegCloseKey(key);
}

// Loads the plug-in, makes and releases one UI plug-in object, and frees the plug-in again, as a
// base driver does for one call.
void OneBaseDriverCall() {
  std::u16string path = tlm::platform::UnmapPath(PluginFile());
  HMODULE plugin = LoadLibraryW(path.c_str());
  ASSERT_NE(plugin, nullptr) << GetLastError();
  using GetClassObject = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
  auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(plugin, "DllGetClassObject")));
  ASSERT_NE(get, nullptr);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(get(kClsidOemUi, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IUnknown* ui = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(&ui)), S_OK);
  if (ui) ui->Release();
  factory->Release();
  FreeLibrary(plugin);
}

constexpr WCHAR kDisable[] = u"DisableUiPluginOwnerThread";
constexpr WCHAR kMax[] = u"UiMaxMillisecondsForPluginOwnerThread";
constexpr WCHAR kInterval[] = u"UiCheckBaseDriverIntervalForPluginOwnerThread";

class OwnerThread : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(PluginMapped()) << "the plug-in is loaded before the test"; }
  // A base driver's UI module: a small real library under the name the owner thread looks for
  // (the test's driver module, which needs nothing but the platform beside it).
  HMODULE LoadBaseDriverModule() {
    fs::path copy = root_.Path() / "unidrvui.dll";
    fs::copy_file(BinFolder() / "libtlmeventdrivertest.so", copy, fs::copy_options::overwrite_existing);
    HMODULE module = LoadLibraryW(tlm::platform::UnmapPath(copy).c_str());
    EXPECT_NE(module, nullptr) << GetLastError();
    return module;
  }
  tlm::testing::TempRoot root_;
};

// Each row: the registry values, whether a base-driver module is loaded, a moment after the
// call at which the plug-in must still be mapped (none: it goes at once), and the time by which
// it must be gone (without the slack).
struct Case {
  char const* name;
  std::vector<Value> values;
  bool baseDriver;
  std::optional<std::chrono::milliseconds> mappedAt;
  std::chrono::milliseconds goneBy;
};

std::vector<Case> const& Cases() {
  static std::vector<Case> const cases = {
      {"switched off", {{kDisable, REG_DWORD, 1}}, true, std::nullopt, 0ms},
      {"no key: 250 ms, checked every 50", {}, true, 120ms, 250ms},
      // The two timing values count only under an explicit DWORD 0; another type is no value.
      {"switch as text is no switch", {{kDisable, REG_SZ, 1}, {kMax, REG_DWORD, 5000}}, true, 120ms, 250ms},
      {"grace 0 keeps 250; no checks", {{kDisable, REG_DWORD, 0}, {kMax, REG_DWORD, 0}, {kInterval, REG_DWORD, 0}},
       false, 120ms, 250ms},
      {"grace 1200 with the base driver loaded", {{kDisable, REG_DWORD, 0}, {kMax, REG_DWORD, 1200}}, true, 700ms,
       1200ms},
      // Without a base-driver module the first check ends the thread, long before its grace time.
      {"grace 6000 without the base driver", {{kDisable, REG_DWORD, 0}, {kMax, REG_DWORD, 6000}}, false, std::nullopt,
       0ms},
  };
  return cases;
}

// Runs `filter` of this program in a child process with `variable` set: each case loads the
// plug-in once in a process of its own, so that no plug-in is loaded again where an unloaded one
// lay (which the thread sanitizer cannot tell from a race).
void RunInChild(std::string const& filter, std::string const& variable) {
  EXPECT_EQ(tlm::testing::RunSelfWith(filter, {variable}), 0);
}

TEST_F(OwnerThread, HoldsThePluginForTheGraceTimeTheRegistryGivesAndNoLonger) {
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    SCOPED_TRACE(Cases()[i].name);
    RunInChild("OwnerThreadChild.OneCase", "TLM_OWNER_CASE=" + std::to_string(i));
  }
}

class OwnerThreadChild : public OwnerThread {};

// Started by HoldsThePluginForTheGraceTimeTheRegistryGivesAndNoLonger for one case.
TEST_F(OwnerThreadChild, OneCase) {
  char const* index = std::getenv("TLM_OWNER_CASE");
  if (!index) GTEST_SKIP() << "runs only as the child of HoldsThePluginForTheGraceTimeTheRegistryGivesAndNoLonger";
  Case const& c = Cases().at(std::stoul(index));
  SCOPED_TRACE(c.name);
  WriteSettings(c.values);
  HMODULE baseDriver = c.baseDriver ? LoadBaseDriverModule() : nullptr;
  OneBaseDriverCall();
  Clock::time_point released = Clock::now();
  // No thread: the base driver's reference was the last.
  if (c.values.size() == 1 && c.values[0].type == REG_DWORD && c.values[0].number == 1) {
    EXPECT_FALSE(PluginMapped()) << "an owner thread holds the plug-in though it is switched off";
  }
  if (c.mappedAt) {
    std::this_thread::sleep_until(released + *c.mappedAt);
    EXPECT_TRUE(PluginMapped()) << "the owner thread let go early";
  }
  auto gone = WaitUnmapped(released, c.goneBy + kSlack);
  EXPECT_TRUE(gone) << "the owner thread still holds the plug-in";
  if (gone && c.mappedAt) {
    EXPECT_GE(*gone, *c.mappedAt);
  }
  if (baseDriver) FreeLibrary(baseDriver);
}

// A UI object made during the grace time keeps the thread, and the grace time starts again in
// full after that object is gone.
TEST_F(OwnerThread, AUiObjectWithinTheGraceTimeStartsItAgain) {
  RunInChild("OwnerThreadChild.AgainWithinTheGraceTime", "TLM_OWNER_AGAIN=1");
}

TEST_F(OwnerThreadChild, AgainWithinTheGraceTime) {
  if (!std::getenv("TLM_OWNER_AGAIN")) GTEST_SKIP() << "runs only as the child of AUiObjectWithinTheGraceTimeStartsItAgain";
  WriteSettings({{kDisable, REG_DWORD, 0}, {kMax, REG_DWORD, 900}, {kInterval, REG_DWORD, 0}});
  OneBaseDriverCall();
  std::this_thread::sleep_for(450ms);
  ASSERT_TRUE(PluginMapped());
  OneBaseDriverCall();
  Clock::time_point released = Clock::now();
  std::this_thread::sleep_until(released + 700ms);  // past the first call's 900 ms
  EXPECT_TRUE(PluginMapped());
  EXPECT_TRUE(WaitUnmapped(released, 900ms + kSlack));
}

}  // namespace

// The plug-in's delay loader, seen through the one library it delay-loads here (the print-ticket
// provider, made by the class factory): a small real provider library in the plug-in's folder, in
// the driver folder's "3", in both or in neither; a library found nowhere raises (and is shown)
// only once the base library was recorded; the library path of the environment is never searched.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <system_error>
#include <filesystem>
#include <string>
#include <vector>

#include "RunSelfAs.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/printoem.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tlm::platform::MapPath;
using tlm::platform::UnmapPath;

constexpr CLSID kClsidOemPtProvider = {0x91723892, 0x45D2, 0x48E2, {0x9E, 0xC9, 0x56, 0x23, 0x79, 0xDA, 0xF9, 0x92}};
constexpr char kProviderFile[] = "libtlmticketprov.so";

fs::path BinFolder() {
  char const* bin = std::getenv("TLM_BIN_DIR");
  return bin ? fs::path(bin) : fs::path(TLM_BINARY_DIR) / "bin";
}

fs::path DriverVersionFolder() {
  WCHAR folder[MAX_PATH];
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
    return {};
  fs::path version = MapPath(folder) / "3";
  fs::create_directories(version);
  return fs::canonical(version);
}

// Copies the small provider library into `folder` under the provider's file name.
fs::path PlaceProvider(fs::path const& folder) {
  fs::create_directories(folder);
  fs::copy_file(BinFolder() / "tlmsmallticketprov.so", folder / kProviderFile, fs::copy_options::overwrite_existing);
  return fs::canonical(folder / kProviderFile);
}

bool IsLoaded(fs::path const& file) { return GetModuleHandleW(UnmapPath(file).c_str()) != nullptr; }

// The folder the process's base library is loaded from: a copy of the built one, loaded before
// anything else needs it, so that a plug-in copy beside it finds it loaded in its own folder.
class BaseFolder {
 public:
  static fs::path const& Get() {
    static BaseFolder folder;
    return folder.path_;
  }
  ~BaseFolder() {
    std::error_code ec;
    fs::remove_all(path_.parent_path(), ec);
  }

 private:
  BaseFolder() {
    std::string pattern = (fs::temp_directory_path() / "tlmdelaybase.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    path_ = fs::path(pattern) / "base";
    fs::create_directories(path_);
    fs::copy_file(BinFolder() / "libtlmbase.so", path_ / "libtlmbase.so");
    path_ = fs::canonical(path_);
    // The plug-in's own libraries, found by their names once loaded, the base library first.
    for (fs::path library : {path_ / "libtlmbase.so", BinFolder() / "libtlmmodel.so", BinFolder() / "libtlmnetlink.so"})
      LoadLibraryW(UnmapPath(library).c_str());
  }
  fs::path path_;
};

// A copy of the plug-in, loaded from the base library's folder when `baseBeside`, else from a
// folder of its own.
class PluginCopy {
 public:
  PluginCopy(fs::path const& folder, bool baseBeside) {
    fs::path own = baseBeside ? BaseFolder::Get() : folder;
    fs::create_directories(own);
    fs::copy_file(BinFolder() / "tlmplug.so", own / "tlmplug.so", fs::copy_options::overwrite_existing);
    module_ = LoadLibraryW(UnmapPath(own / "tlmplug.so").c_str());
  }
  ~PluginCopy() {
    if (module_) FreeLibrary(module_);
  }
  PluginCopy(PluginCopy const&) = delete;
  PluginCopy& operator=(PluginCopy const&) = delete;
  bool Ready() const { return module_ != nullptr; }
  // The factory's answer for a provider; the provider is released again at once.
  HRESULT MakeProvider() {
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    if (!get || get(kClsidOemPtProvider, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK) return E_UNEXPECTED;
    IUnknown* provider = nullptr;
    HRESULT result = factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, reinterpret_cast<void**>(&provider));
    if (provider) provider->Release();
    factory->Release();
    return result;
  }

 private:
  HMODULE module_ = nullptr;
};

class PluginDelayLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // No owner thread: the plug-in unloads with its last reference, its loader's libraries with it.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Talmo\\PrinterDriver\\V5.0", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD one = 1;
    RegSetValueExW(key, u"DisableUiPluginOwnerThread", 0, REG_DWORD, reinterpret_cast<BYTE const*>(&one), sizeof one);
    RegCloseKey(key);
    tlm::platform::SetInteractiveOverride(true);
  }
  void TearDown() override { tlm::platform::SetInteractiveOverride(std::nullopt); }
  tlm::testing::TempRoot root_;
};

TEST_F(PluginDelayLoad, TakesTheProviderFromItsOwnFolderThenTheDriverFolderAndRaisesOnlyOnceTheBaseIsIn) {
  struct Case {
    char const* name;
    bool own, driver, baseBeside;
    HRESULT result;
    char const* loadedFrom;  // "own", "driver" or null
    bool shown;              // the delay-load failure was raised and shown
  } const cases[] = {
      {"own folder", true, false, true, S_OK, "own", false},
      {"driver folder", false, true, true, S_OK, "driver", false},
      {"both: its own folder first", true, true, true, S_OK, "own", false},
      {"neither, base loaded: raised", false, false, true, E_FAIL, nullptr, true},
      {"neither, base not yet loaded: no raise", false, false, false, E_FAIL, nullptr, false},
      {"driver folder, base not yet loaded", false, true, false, S_OK, "driver", false},
  };
  int round = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path own = c.baseBeside ? BaseFolder::Get() : root_.Path() / ("plugin" + std::to_string(++round));
    fs::path driver = DriverVersionFolder();
    fs::remove(driver / kProviderFile);
    fs::remove(own / kProviderFile);
    fs::path ownCopy = c.own ? PlaceProvider(own) : fs::path();
    fs::path driverCopy = c.driver ? PlaceProvider(driver) : fs::path();
    tlm::platform::ScopedRecordingMessageBoxHost shown;
    {
      PluginCopy plugin(own, c.baseBeside);
      ASSERT_TRUE(plugin.Ready()) << GetLastError();
      EXPECT_EQ(plugin.MakeProvider(), c.result);
      std::string from = c.loadedFrom ? c.loadedFrom : "";
      if (c.own) {
        EXPECT_EQ(IsLoaded(ownCopy), from == "own");
      }
      if (c.driver) {
        EXPECT_EQ(IsLoaded(driverCopy), from == "driver");
      }
      EXPECT_EQ(shown->Calls().size(), c.shown ? 1u : 0u);
    }
    // Unloaded with the plug-in.
    if (c.own) {
      EXPECT_FALSE(IsLoaded(ownCopy));
    }
    if (c.driver) {
      EXPECT_FALSE(IsLoaded(driverCopy));
    }
  }
}

// Started by TheLibraryPathIsNeverSearched with the provider on LD_LIBRARY_PATH only.
TEST(PluginDelayLoadChild, TheLibraryPathIsNeverSearched) {
  char const* own = std::getenv("TLM_PLUGIN_OWN");
  if (!own) GTEST_SKIP() << "runs only as the child of TheLibraryPathIsNeverSearched";
  tlm::testing::TempRoot root;
  tlm::platform::SetInteractiveOverride(false);
  tlm::platform::ScopedRecordingMessageBoxHost shown;
  PluginCopy plugin(own, true);  // beside the base library: the failure raises
  ASSERT_TRUE(plugin.Ready()) << GetLastError();
  EXPECT_EQ(plugin.MakeProvider(), E_FAIL);
  EXPECT_FALSE(IsLoaded(fs::path(std::getenv("TLM_LIBRARY_PATH_COPY"))));
}

TEST_F(PluginDelayLoad, TheLibraryPathIsNeverSearched) {
  fs::path own = root_.Path() / "plugin";
  fs::path libraryPath = root_.Path() / "librarypath";
  fs::path copy = PlaceProvider(libraryPath);
  EXPECT_EQ(tlm::testing::RunSelfWith("PluginDelayLoadChild.TheLibraryPathIsNeverSearched",
                                      {"TLM_PLUGIN_OWN=" + own.string(), "LD_LIBRARY_PATH=" + libraryPath.string(),
                                       "TLM_LIBRARY_PATH_COPY=" + copy.string()}),
            0);
}

}  // namespace

// The plug-in as the printing system loads it: dlopen'ed, its class factory asked for every class
// and interface id, the objects' answers, and DllCanUnloadNow across every object's lifetime.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "TalmoPrintDriverApiHandler.h"
#include "TalmoPtProvider.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/printoem.h"
#include "tlmwin/resources.h"
#include "tlmwin/unicode.h"

namespace {

using GetClassObject = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNow = HRESULT (*)();

constexpr CLSID kClsidOemUi = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
constexpr CLSID kClsidOemPtProvider = {0x91723892, 0x45D2, 0x48E2, {0x9E, 0xC9, 0x56, 0x23, 0x79, 0xDA, 0xF9, 0x92}};
constexpr CLSID kClsidOemUiMxdc = {0x4E144300, 0x5B43, 0x4288, {0x93, 0x2A, 0x5E, 0x4D, 0xD6, 0xD8, 0x2B, 0xED}};
// Serves twice: as a class id the plug-in has no factory for, and as an interface id its factories
// refuse.
constexpr GUID kUnknownId = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

/// The plug-in, loaded from the build's folder for the whole test program.
class Plugin {
 public:
  // Each failed step leaves its pointer null and nothing is thrown, so Loaded() is the one place
  // that tells whether the load and both symbol lookups worked.
  Plugin() {
    std::string path = std::string(TLM_BINARY_DIR) + "/bin/tlmplug.so";
    // RTLD_NOW resolves the plug-in's symbols here, so a missing one fails the load and not some
    // later call in the middle of a test.
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) return;
    getClassObject = reinterpret_cast<GetClassObject>(dlsym(module_, "DllGetClassObject"));
    canUnloadNow = reinterpret_cast<CanUnloadNow>(dlsym(module_, "DllCanUnloadNow"));
  }
  // The first call loads the plug-in and later calls share it. The class has no destructor that
  // closes the module, so the function pointers stay valid until the process ends.
  static Plugin& Get() {
    static Plugin plugin;
    return plugin;
  }
  bool Loaded() const { return module_ && getClassObject && canUnloadNow; }

  GetClassObject getClassObject = nullptr;
  CanUnloadNow canUnloadNow = nullptr;

 private:
  void* module_ = nullptr;  // stays loaded: the plug-in's objects may outlive any one test
};

// The tests in one process share a single loaded plug-in and therefore its object and lock counts.
// A test that leaves an object or a lock behind makes the later checks for S_OK from CanUnload()
// fail too.
class PluginServer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Plugin::Get().Loaded()) << dlerror(); }
  // The caller owns the returned reference. EXPECT_EQ is used because ASSERT macros need a
  // function returning void; after a refusal the function still returns, with null if nothing was
  // written.
  IClassFactory* Factory(CLSID const& clsid = kClsidOemUi) {
    void* factory = nullptr;
    EXPECT_EQ(Plugin::Get().getClassObject(clsid, IID_IClassFactory, &factory), S_OK);
    return static_cast<IClassFactory*>(factory);
  }
  HRESULT CanUnload() { return Plugin::Get().canUnloadNow(); }
  tlm::testing::TempRoot root_;
};

// The last two rows separate the two refusals: a wrong class with a good interface id, then a good
// class with an interface its factory lacks.
TEST_F(PluginServer, ClassObjectsForTheThreeClassIdsOnly) {
  struct Case {
    char const* name;
    CLSID clsid;
    IID iid;
    HRESULT expected;
  } cases[] = {
      {"UI plug-in", kClsidOemUi, IID_IClassFactory, S_OK},
      {"print-ticket provider", kClsidOemPtProvider, IID_IClassFactory, S_OK},
      {"XPS converter", kClsidOemUiMxdc, IID_IUnknown, S_OK},
      {"unknown class", kUnknownId, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
      {"factory asked for another interface", kClsidOemUi, IID_IPrintOemUI2, E_NOINTERFACE},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a non-null dummy so that a refusal has to clear it. With a null start, a plug-in
    // that left the output untouched would pass the next check unnoticed.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(Plugin::Get().getClassObject(c.clsid, c.iid, &object), c.expected);
    EXPECT_EQ(object != nullptr, c.expected == S_OK);
    if (object) static_cast<IUnknown*>(object)->Release();
  }
  EXPECT_EQ(CanUnload(), S_OK);
}

TEST_F(PluginServer, CreateInstanceByInterfaceId) {
  struct Case {
    char const* name;
    IID iid;
    HRESULT expected;
    IID answersAlso;  // a second interface the object gives, proving what it is
  } cases[] = {
      {"UI plug-in", IID_IPrintOemUI2, S_OK, IID_IPrintOemUI},
      {"UI plug-in by IUnknown", IID_IUnknown, S_OK, IID_IPrintOemUI2},
      {"print-ticket provider", IID_IPrintOemPrintTicketProvider, S_OK, IID_IPrintOemPrintTicketProvider},
      {"XPS converter", IID_IPrintOemUIMXDC, S_OK, IID_IPrintOemUIMXDC},
      {"settings interface", IID_ITalmoDriverSettingsHelper, S_OK, IID_ITalmoDriverSettingsHelper},
      {"unknown interface", kUnknownId, E_NOINTERFACE, kUnknownId},
  };
  // Every factory is tried with every row, 18 combinations, and the expected answer never depends
  // on the class id: the interface id alone chooses the object that is made.
  for (CLSID const& clsid : {kClsidOemUi, kClsidOemPtProvider, kClsidOemUiMxdc}) {
    IClassFactory* factory = Factory(clsid);
    ASSERT_NE(factory, nullptr);
    for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      void* object = reinterpret_cast<void*>(1);
      EXPECT_EQ(factory->CreateInstance(nullptr, c.iid, &object), c.expected);
      if (c.expected != S_OK) {
        EXPECT_EQ(object, nullptr);
        continue;
      }
      ASSERT_NE(object, nullptr);
      auto* unknown = static_cast<IUnknown*>(object);
      void* again = nullptr;
      // A successful QueryInterface adds a reference, so the object now has two and needs both
      // releases below; otherwise the final CanUnload() would give S_FALSE.
      EXPECT_EQ(unknown->QueryInterface(c.answersAlso, &again), S_OK);
      static_cast<IUnknown*>(again)->Release();
      unknown->Release();
    }
    void* object = nullptr;
    // Any non-null outer object will do, and the factory is one at hand. The interface id asked
    // for succeeds without an outer object, so the refusal can only come from aggregation.
    auto* outer = reinterpret_cast<IUnknown*>(factory);
    EXPECT_EQ(factory->CreateInstance(outer, IID_IPrintOemUI2, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    factory->Release();
  }
  EXPECT_EQ(CanUnload(), S_OK);
}

TEST_F(PluginServer, CannotUnloadWhileAnObjectLivesOrALockIsHeld) {
  IClassFactory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  for (IID const& iid : {IID_IPrintOemUI2, IID_IPrintOemPrintTicketProvider, IID_IPrintOemUIMXDC,
                         IID_ITalmoDriverSettingsHelper}) {
    void* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid, &object), S_OK);
    auto* unknown = static_cast<IUnknown*>(object);
    EXPECT_EQ(CanUnload(), S_FALSE);
    // The count goes from 1 to 2 and back to 1. This catches a plug-in that counts an object out
    // at any Release instead of the last one.
    unknown->AddRef();
    unknown->Release();
    EXPECT_EQ(CanUnload(), S_FALSE) << "a reference is still held";
    unknown->Release();
    // The factory is still held here, so S_OK also shows that a factory reference alone does not
    // keep the plug-in loaded; only the objects it made and its locks do.
    EXPECT_EQ(CanUnload(), S_OK);
  }
  // With no object alive, the locks alone decide. They nest: two locks and one unlock leave one,
  // hence S_FALSE, and the second unlock brings back S_OK.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(CanUnload(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(CanUnload(), S_OK);
  factory->Release();
}

TEST_F(PluginServer, ProviderMethodsAreNotImplementedYet) {
  IClassFactory* factory = Factory(kClsidOemPtProvider);
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, &object), S_OK);
  auto* provider = static_cast<IPrintOemPrintTicketProvider*>(object);
  INT* versions = nullptr;
  INT count = 0;
  EXPECT_EQ(provider->GetSupportedVersions(nullptr, &versions, &count), E_NOTIMPL);
  EXPECT_EQ(provider->PublishPrintCapabilities(nullptr), E_NOTIMPL);
  provider->Release();
  factory->Release();
}

// What the base driver published to the UI object; its release, from the object's destructor,
// asks whether the plug-in could be unloaded at that moment.
class DriverUiProbe final : public IPrintOemDriverUI {
 public:
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
    if (riid != IID_IUnknown && riid != IID_IPrintOemDriverUI) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IPrintOemDriverUI*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++references; }
  STDMETHOD_(ULONG, Release)() override {
    // Every release overwrites the answer, so the value left at the end belongs to the last one,
    // which the test arranges to be the release from the UI object's destructor.
    unloadAtRelease = Plugin::Get().canUnloadNow();
    // Nothing is deleted at zero, because the probe lives on the test's stack.
    return --references;
  }
  STDMETHOD(DrvGetDriverSetting)(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) override { return E_NOTIMPL; }
  STDMETHOD(DrvUpgradeRegistrySetting)(HANDLE, PCSTR, PCSTR) override { return E_NOTIMPL; }
  STDMETHOD(DrvUpdateUISetting)(PVOID, PVOID, DWORD, DWORD) override { return E_NOTIMPL; }

  // The one reference is the test's own; a count back at 1 means the UI object returned what it
  // took.
  ULONG references = 1;
  // Neither S_OK nor S_FALSE, so a release that never happens cannot pass for an answer.
  HRESULT unloadAtRelease = E_UNEXPECTED;
};

// An object counts until its destructor has run: while the UI object lets go of what the base
// driver gave it, the plug-in cannot be unloaded; once it is gone, it can.
TEST_F(PluginServer, AnObjectCountsUntilItsDestructorHasRun) {
  IClassFactory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object), S_OK);
  factory->Release();
  auto* ui = static_cast<IPrintOemUI2*>(object);
  DriverUiProbe probe;
  ASSERT_EQ(ui->PublishDriverInterface(&probe), S_OK);
  ASSERT_EQ(probe.references, 2u);
  // This is the last reference, so the destructor runs inside this call and releases the probe
  // before the next line reads it.
  ui->Release();
  EXPECT_EQ(probe.references, 1u);
  EXPECT_EQ(probe.unloadAtRelease, S_FALSE) << "the object was counted out before its destructor ran";
  EXPECT_EQ(CanUnload(), S_OK);
}

// The job attributes of a DEVMODE are the layout feature's answer: the copies the DEVMODE asks
// for (one when it names none), one page a side; a level the layout does not know is refused.
TEST_F(PluginServer, JobAttributesComeFromTheLayout) {
  IClassFactory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object), S_OK);
  factory->Release();
  auto* ui = static_cast<IPrintOemUI2*>(object);
  // Row by row: the flag with 3 copies gives 3; without the flag the 3 is ignored and gives 1; the
  // flag with 0 copies is raised to 1; level 9 is refused, and its 0 is the zeroed structure left
  // untouched.
  struct Case {
    DWORD fields;
    short copies;
    DWORD level;
    HRESULT answer;
    DWORD expectedCopies;
  } const cases[] = {
      {DM_COPIES, 3, 1, S_OK, 3}, {0, 3, 2, S_OK, 1}, {DM_COPIES, 0, 4, S_OK, 1}, {DM_COPIES, 3, 9, E_INVALIDARG, 0},
  };
  for (Case const& c : cases) {
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmFields = c.fields;
    devmode.dmCopies = c.copies;
    // The largest of the structures used here: the lower levels are leading parts of it, so one
    // buffer and the same fields serve levels 1, 2 and 4.
    ATTRIBUTE_INFO_4 info{};
    EXPECT_EQ(ui->QueryJobAttributes(nullptr, &devmode, c.level, reinterpret_cast<LPBYTE>(&info)), c.answer) << c.level;
    EXPECT_EQ(info.dwJobNumberOfCopies, c.expectedCopies) << c.level;
    if (c.answer == S_OK) {
      EXPECT_EQ(info.dwDrvNumberOfPagesPerSide, 1u);
    }
  }
  ui->Release();
  EXPECT_EQ(CanUnload(), S_OK);
}

#if defined(__SANITIZE_ADDRESS__)
// The provider reports its death once its memory is given back, the last of its work.
TEST_F(PluginServer, TheProviderReportsItsDeathOnceItIsGone) {
  void* library = dlopen((std::string(TLM_BINARY_DIR) + "/bin/libtlmticketprov.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto size = reinterpret_cast<std::size_t (*)()>(dlsym(library, "TalmoPtProviderObjectSize"));
  auto construct = reinterpret_cast<IPrintOemPrintTicketProvider* (*)(void*, TalmoPtProviderServer const*)>(
      dlsym(library, "TalmoPtProviderConstruct"));
  ASSERT_TRUE(size && construct);
  // Static, as are the two below, because the callback must be a lambda without captures to
  // convert to a plain function pointer, and such a lambda can still reach static variables.
  static void* memory = nullptr;
  // Stays -1 if the death is never reported; the callback sets 1 when AddressSanitizer has marked
  // the memory as freed, and 0 when it is still in use.
  static int freedAtReport = -1;
  static TalmoPtProviderServer const server{nullptr, [] { freedAtReport = __asan_address_is_poisoned(memory); }};
  // The test supplies the memory but does not free it: the provider gives it back itself during
  // its last Release.
  memory = ::operator new(size());
  IPrintOemPrintTicketProvider* provider = construct(memory, &server);
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->Release(), 0u);
  EXPECT_EQ(freedAtReport, 1);
  // Closed only after that Release has returned, since the provider's code runs from this library.
  dlclose(library);
}
#endif

// The print-time dialogs start from the plug-in's own templates: the reader warning, the seven
// accounting layouts and the passcode dialog.
TEST_F(PluginServer, TheDialogTemplatesAreResourcesOfThePlugIn) {
  std::string const path = std::string(TLM_BINARY_DIR) + "/bin/tlmplug.so";
  HMODULE module = LoadLibraryW(tlm::platform::Utf8ToUtf16(path).c_str());
  ASSERT_NE(module, nullptr);
  for (WORD id : {8, 1, 2, 3, 4, 5, 6, 7, 104}) EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG), nullptr) << id;
  // An id without a template must give null, which shows that the lookups above really tell
  // present from absent.
  EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(9), RT_DIALOG), nullptr);
  FreeLibrary(module);
}

}  // namespace

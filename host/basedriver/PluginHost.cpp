// Loading the plug-in, making its UI plug-in object and publishing the base driver's helpers.
#include "PluginHost.h"

#include <string>

#include "CoreHelper.h"
#include "tlmwin/errors.h"

namespace {

// Loads the plug-in library and holds its UI object for the base driver. The constructor builds
// the library's path, gets a class factory from DllGetClassObject, makes the UI object, reads its
// signature and publishes the two helpers. A step that fails ends in a BaseDriverFailure, and what
// was already acquired is given back through Release, which the destructor uses too.
constexpr CLSID kClsidOemUi = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
constexpr char16_t kPlugInFile[] = u"tlmplug.so";
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, LPVOID*);

// The full path of the plug-in: beside the platform's own library, where the package's libraries are.
std::u16string PlugInPath() {
  HMODULE platform = GetModuleHandleW(u"kernel32.dll");
  char16_t path[MAX_PATH] = {};
  DWORD length = platform ? GetModuleFileNameW(platform, path, MAX_PATH) : 0;
  // A length of MAX_PATH means the path was cut off, so it is refused like a missing module.
  if (length == 0 || length >= MAX_PATH) throw BaseDriverFailure{ERROR_MOD_NOT_FOUND};
  std::u16string folder(path, length);
  std::size_t slash = folder.find_last_of(u'\\');
  if (slash == std::u16string::npos) throw BaseDriverFailure{ERROR_MOD_NOT_FOUND};
  // The backslash is kept: for C:\pkg\kernel32.dll it is at index 6, so seven characters stay and
  // the result is C:\pkg\tlmplug.so.
  return folder.substr(0, slash + 1) + kPlugInFile;
}

void Check(HRESULT result) {
  if (FAILED(result)) throw BaseDriverFailure{ERROR_DLL_INIT_FAILED};
}

}  // namespace

PluginHost::PluginHost(BaseDriverKind const& kind, BaseDriverUiObject const& uiObject) {
  std::u16string path = PlugInPath();
  module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_) throw BaseDriverFailure{GetLastError()};
  try {
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    if (!getClassObject) throw BaseDriverFailure{ERROR_PROC_NOT_FOUND};
    IClassFactory* factory = nullptr;
    Check(getClassObject(kClsidOemUi, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    HRESULT made = factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(&ui_));
    // The factory is released before the result is checked, so a failed CreateInstance does not
    // leak it.
    factory->Release();
    Check(made);
    DWORD needed = 0;
    Check(ui_->GetInfo(OEMGI_GETSIGNATURE, &signature_, sizeof signature_, &needed));
    // The older helper first, then the core helper, as a base driver that offers both does.
    driverUi_ = new DriverUiHelper(kind, uiObject);
    Check(ui_->PublishDriverInterface(driverUi_));
    coreHelper_ = new CoreHelper(kind);
    Check(ui_->PublishDriverInterface(coreHelper_));
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the cleanup has to happen
    // here.
    Release();
    throw;
  }
}

PluginHost::~PluginHost() { Release(); }

void PluginHost::Release() {
  // The UI object's code lives in the library, so it must be released before FreeLibrary. The null
  // checks let this run on a half-built host.
  if (ui_) ui_->Release();
  if (coreHelper_) coreHelper_->Release();
  if (driverUi_) driverUi_->Release();
  ui_ = nullptr;
  coreHelper_ = nullptr;
  driverUi_ = nullptr;
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

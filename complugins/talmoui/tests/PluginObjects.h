// The built plug-in's objects as the base driver makes them: tlmplug.so of the build tree loaded by
// path (and kept loaded), its class factory, and a UI object made through that factory.
#pragma once

#include <dlfcn.h>

#include <string>

#include "tlmwin/printoem.h"

namespace tlm::testing {

inline constexpr CLSID kClsidOemUi = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

/// The plug-in's class factory (a reference the caller releases); null with the reason in `error`.
inline IClassFactory* PluginClassFactory(std::string& error) {
  void* module = dlopen((std::string(TLM_BINARY_DIR) + "/bin/tlmplug.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    error = dlerror();
    return nullptr;
  }
  auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(dlsym(module, "DllGetClassObject"));
  void* factory = nullptr;
  if (!get || get(kClsidOemUi, IID_IClassFactory, &factory) != S_OK || !factory) {
    error = "the plug-in gives no class factory";
    return nullptr;
  }
  return static_cast<IClassFactory*>(factory);
}

/// A new UI object of the plug-in (a reference the caller releases); null with the reason in `error`.
inline IPrintOemUI2* NewPluginUiObject(std::string& error) {
  IClassFactory* factory = PluginClassFactory(error);
  if (!factory) return nullptr;
  void* object = nullptr;
  HRESULT const made = factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object);
  factory->Release();
  if (made != S_OK || !object) {
    error = "the factory makes no UI object";
    return nullptr;
  }
  return static_cast<IPrintOemUI2*>(object);
}

}  // namespace tlm::testing

// PluginHost: the plug-in as a base driver holds it: its file loaded, its UI plug-in object made
// through its class factory, told about the driver and handed the driver's two helpers.
#pragma once

#include "BaseDriverKind.h"
#include "DriverUiHelper.h"
#include "tlmwin/kernel.h"
#include "tlmwin/printoem.h"

/// Why the base driver cannot go on; the Windows error it answers with.
struct BaseDriverFailure {
  DWORD error;
};

class PluginHost {
 public:
  /// Loads "tlmplug.so" from the folder of the platform's libraries (a full path, no search),
  /// makes its UI plug-in object and publishes the helpers; BaseDriverFailure when any step fails.
  PluginHost(BaseDriverKind const& kind, BaseDriverUiObject const& uiObject);
  ~PluginHost();
  PluginHost(PluginHost const&) = delete;
  PluginHost& operator=(PluginHost const&) = delete;

  IPrintOemUI2& Ui() const { return *ui_; }
  HMODULE Module() const { return module_; }
  /// The signature the plug-in answered to GetInfo.
  DWORD Signature() const { return signature_; }

 private:
  void Release();

  HMODULE module_ = nullptr;
  IPrintOemUI2* ui_ = nullptr;
  IPrintCoreHelper* coreHelper_ = nullptr;
  IPrintOemDriverUI* driverUi_ = nullptr;
  DWORD signature_ = 0;
};

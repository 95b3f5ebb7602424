// BaseDriver: what the base driver's user-interface module does for one call of the spooler:
// every DEVMODE built as a base driver builds it (public part, its own private part, then the
// plug-in's part, sized, defaulted, converted or merged by the plug-in), the device capabilities
// it answers before the plug-in, and the option items and pages of a property-sheet call.
#pragma once

#include <string>
#include <vector>

#include "BaseDriverKind.h"
#include "DriverUiHelper.h"
#include "PluginHost.h"
#include "tlmwin/printoem.h"

/// What a property-sheet call did: the option items after the plug-in's CommonUIProp, the
/// number of items the plug-in added, the pages it added (each the function and its first
/// argument), and its answers to the init and destroy reasons.
struct PropertySheetRecord {
  struct Page {
    UINT function;
    LPARAM page;
  };
  std::vector<OPTITEM> items;
  DWORD plugInItems = 0;
  std::vector<Page> pages;
  HRESULT initResult = E_FAIL;
  HRESULT destroyResult = E_FAIL;
};

class BaseDriver {
 public:
  /// The base driver of `kind` for the printer (a handle the caller keeps open); loads the
  /// plug-in. BaseDriverFailure when it cannot.
  BaseDriver(BaseDriverKind const& kind, HANDLE printer, std::u16string printerName);
  BaseDriver(BaseDriver const&) = delete;
  BaseDriver& operator=(BaseDriver const&) = delete;

  /// The whole DEVMODE's size: public part, private part and the plug-in's part.
  DWORD DevmodeSize() const;
  /// The plug-in's part's size, as the plug-in answered the size request.
  DWORD PlugInSize() const { return plugInSize_; }
  /// The driver's default DEVMODE.
  std::vector<BYTE> Default();
  /// The default with `input` (`inputSize` bytes, its own sizes within them) merged in: a DEVMODE
  /// of this driver has its private and plug-in parts merged; any other is converted (its public
  /// fields taken, the plug-in's part converted from what follows its public part).
  std::vector<BYTE> Merge(DEVMODEW const* input, std::size_t inputSize);
  /// Whether `input` is a DEVMODE of this driver (its private part whole, the plug-in's part
  /// where and as large as this driver puts it).
  bool IsOwnDevmode(DEVMODEW const* input, std::size_t inputSize) const;
  /// The capability's answer, 0xFFFFFFFF when neither the driver nor the plug-in answers it.
  DWORD DeviceCapabilities(WORD capability, PVOID output, std::vector<BYTE> const& devmode);
  /// A document property-sheet call on `devmode` (a DEVMODE of this driver): the option items
  /// offered to the plug-in and the pages it adds. No window is shown.
  PropertySheetRecord DocumentPropertySheets(std::vector<BYTE>& devmode);
  /// A document event of a device context of the printer, handed to the plug-in; its result
  /// (DOCUMENTEVENT_UNSUPPORTED when the plug-in does not answer it).
  INT DocumentEvent(HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out);

  /// The option items the driver offers in document properties.
  static std::vector<OPTITEM> DocumentOptionItems();

 private:
  DEVMODEW* Public(std::vector<BYTE>& devmode) const { return reinterpret_cast<DEVMODEW*>(devmode.data()); }
  BYTE* PlugInPart(std::vector<BYTE>& devmode) const { return devmode.data() + sizeof(DEVMODEW) + kind_.privateSize; }
  OEMDMPARAM Param(std::vector<BYTE>& out, DEVMODEW* in, void* plugInIn);

  BaseDriverKind const& kind_;
  HANDLE printer_;
  std::u16string printerName_;
  BaseDriverUiObject uiObject_;
  PluginHost plugin_;
  DWORD plugInSize_ = 0;
};

// ModelsToDiscover: the models a discovery is looking for, and the filter that keeps only the
// discovered devices matching one of them.
#pragma once

#include <vector>

#include "CXString.h"

class PrintingDevice;

/// One wanted model.
struct _ModelToDiscover {
  CXString ModelName;    ///< the model's name
  CXString ModelTag;     ///< the caller's text, handed back in the USB devices that match
  CXString VendorId;     ///< USB vendor id
  CXString ProductId;    ///< USB product id
  CXString SysObjectId;  ///< the model's system object id
};

class ModelsToDiscover {
 public:
  ModelsToDiscover() = default;
  ModelsToDiscover(ModelsToDiscover const&) = default;
  ModelsToDiscover& operator=(ModelsToDiscover const&) = default;
  virtual ~ModelsToDiscover() = default;

  /// Appends the model unless one equal in all five texts is already held.
  void AddModelIfUnique(_ModelToDiscover& model);
  /// Removes, in place and keeping the order, the devices that match no wanted model; fills the
  /// empty fields of the USB devices that match. Without wanted models every device stays.
  void ValidateDiscoveredPrintingDevices(std::vector<PrintingDevice>& devices);

  std::vector<_ModelToDiscover> const& Models() const { return m_Models; }

 private:
  /// Whether `device` matches `model`; a USB device that matches takes the model's texts.
  static bool Matches(PrintingDevice& device, _ModelToDiscover const& model);

  std::vector<_ModelToDiscover> m_Models;
};

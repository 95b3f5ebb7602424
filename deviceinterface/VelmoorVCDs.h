// VelmoorVCDs: the background helper that reads the colour modes downloaded to a Pendra device
// and offers, under their own names, only the colour-correction values of modes it holds.
#pragma once

#include <cstdint>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "ThreadedBidi.h"

class ProductData;

class VelmoorVCDs : public ThreadedBidi {
 public:
  /// One colour mode of the device.
  struct _VCD {
    CXString name;
    std::int32_t type = 0;   ///< 0 CMYK, 1 RGB
    std::int32_t order = 0;  ///< position in its list, from 1
    std::int32_t slot = 0;   ///< the device's slot, 1 to 10
  };

  VelmoorVCDs();
  ~VelmoorVCDs() override;

  /// Remembers the integrator, copies the product data and, when the helper proceeds, shows
  /// values 6021 to 6030 and 6031 to 6040 with the localized texts 40056 to 40065.
  void UpdateDatamodelOverrideStrings(ProductData* productData, ICapabilitiesIntegrator* integrator);
  /// Pendra controllers (8430) whose feature 143 offers 6021.
  bool ProceedWithBidi() override;

  /// The modes the last download brought.
  std::vector<_VCD> GetDownloadedModes();

  /// The record whose slot plus 6020 is `value`; null when none is.
  static _VCD const* GetIndexedVCD(LONG value, std::vector<_VCD> const& list);

  /// Reads a CIM-XML answer: false when it lacks "ColorModeCount" (or does not parse: the
  /// parser's exception); true otherwise, with the modes of "TalmoCIM_DownloadedColorMode"
  /// instances appended (an instance without "ColorModeSlotIndex" is skipped).
  static bool ReadColorModes(ByteBuffer const& answer, std::vector<_VCD>& modes);
  /// The cache bytes of `modes` in their versioned form, which carries each mode's slot.
  static void WriteCacheBytes(std::vector<_VCD> const& modes, ByteBuffer& bytes);
  /// The modes of cache bytes of either form (the older one without slots takes them from the
  /// order), as far as whole entries lie within them.
  static void ReadCacheBytes(ByteBuffer const& bytes, std::vector<_VCD>& modes);

 protected:
  HANDLE RunDownloadThread() override;
  bool UpdateDataModelWithBidiInfo() override;
  bool UpdateDataModelWithCachedBidiInfo() override;
  bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
  bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

  /// Writes the seven colour features for `modes` (nothing without an integrator).
  void ApplyModes(std::vector<_VCD> const& modes);

 private:
  bool DownloadVCDs();

  std::vector<_VCD> m_downloadedModes;
  std::vector<_VCD> m_cachedModes;
};

// WatermarkJobStart: the print-time half of the watermark feature: whether a job on a printer
// device context takes a watermark, the flag word of the job's watermark, and the watermark's
// macro (with the job's halftone matrix and its sizes) sent to the rendering side.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "PclHalftone.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

class ProductData;

/// What the job's settings say about its watermark, as read from its DEVMODEs.
struct WatermarkJobSettings {
  int watermarkNumber = 0;           ///< the selected watermark; 0 none
  std::uint64_t pdlFlags = 0;        ///< 0x40 PCL XL, 0x80 HP-GL/2, 0x200 PostScript
  int drawMode = 7172;               ///< "tlmd-watermark-drawmode", "blended"
  int firstPageMode = 7481;          ///< "tlmd-watermark-firstpage", "wm-first-page-only-off"
  int graphicsMode = 5001;           ///< "tlmd-ms-uni-graphics-mode" (HP-GL/2 drivers)
  bool layoutActive = false;         ///< the layout manager's flag
  bool rightHandFold = false;        ///< "tlmd-booklet-image-order" is "right-hand-fold"
  int pageLayout = 7240;             ///< "tlmd-page-layout", "1-up"
  int orientation = 5011;            ///< the Windows orientation, "ms-landscape"
  int pageRotation = 5600;           ///< "page-rotation", "rotate-0"
  int controllerFamily = 5001;       ///< "tlmd-printer-controller-family"
  CXString applicationName;          ///< the printing program's executable name
  bool privateListPresent = false;   ///< the private DEVMODE has an attribute list
  bool marginsStandard = false;      ///< "tlmd-margins" is "tlmd-margins-standard"
  bool rawDataType = false;          ///< the job's data type is "raw"
  bool fax = false;                  ///< "tlmd-job-type" is fax
};

class WatermarkJobStart {
 public:
  /// The marker the start-of-document handling stores as job item 12 when a watermark feature exists.
  static constexpr DWORD kMarker = 0x474B5321u;
  /// The escape that carries the macro to the rendering side.
  static constexpr int kMacroEscape = static_cast<int>(0xF4357504u);
  /// The rendering side's answer whether it turns pages by 180 degrees itself.
  static constexpr int kRenderingQuery = static_cast<int>(0xF4357633u);

  /// Whether the job on `dc` takes the watermark work: its item 12 holds the marker and its
  /// skip item 11 is absent or 0.
  static bool JobWantsWatermark(HDC dc);

  /// The watermark flag word of the job; `renderingRotates` is the rendering side's answer to
  /// kRenderingQuery (bit 0x40000 is set when exactly one of it and "rotate-180" holds).
  static DWORD BuildFlags(WatermarkJobSettings const& job, bool renderingRotates);

  /// Sends the job's watermark macro on `dc`: nothing (S_FALSE) without a positive watermark
  /// number or a language of ours; on HP-GL/2 drivers a monochrome or fax job carries its halftone
  /// matrix (`halftone`, chosen for `printer`) with its sizes. E_FAIL when no macro is made or
  /// the escape fails.
  static HRESULT SendMacro(HDC dc, HANDLE printer, DEVMODEW const* devmode, CXString const& printerName,
                           CXString const& watermarkFile, WatermarkJobSettings const& job,
                           PclHalftoneJob const& halftone, ProductData* product);
};

// LayoutFeatureManager: the print features' layout: the job attributes the printing system asks
// for, the imageable area of a paper and whether a DEVMODE's job is laid out by the driver. A
// stand-in: one page per side, the DEVMODE's copies, zero margins; only a booklet is laid out.
#pragma once

#include "EmptyPrintFeature.h"
#include "tlmwin/printoem.h"

class MSDeviceCapabilities;
class ProductData;
class XDevmode;

class LayoutFeatureManager : public EmptyPrintFeature {
 public:
  /// Prepares the layout for the printer (metafile spooling or not).
  virtual void Initialize(HANDLE printer, bool metafile, ProductData* product) {
    m_printer = printer;
    m_metafile = metafile;
    m_product = product;
  }
  /// Fills the job attributes of level 1 to 4 for the DEVMODE: one page per side, its copies,
  /// the rest zero. E_INVALIDARG without attributes or DEVMODE, or for another level.
  virtual HRESULT QueryJobAttributes(HANDLE printer, DWORD level, LPBYTE attributes, DEVMODEW const* devmode,
                                     XDevmode* privateDevmode, MSDeviceCapabilities* capabilities,
                                     IPrintCoreHelper* helper);
  /// The imageable area of a paper size (four margins out, in the units asked); none known: zero.
  static void GetImageableAreaForPaperSize(ProductData* product, HANDLE printer, short paperSize, SIZEL const& size,
                                           LONG margins[4], int units);
  /// The layout flag of a DEVMODE: whether the driver lays the job's pages out itself (a booklet,
  /// "tlmd-booklet" true in its private attribute list). False without a DEVMODE or a list.
  static bool ReadLayoutSettings(DEVMODEW const* devmode);
  /// The margins (left, top, right, bottom) of a paper size on the printer; zero.
  static void GetImageableAreaMargins(HANDLE /*printer*/, short /*paperSize*/, LONG margins[4]) {
    margins[0] = margins[1] = margins[2] = margins[3] = 0;
  }

 private:
  HANDLE m_printer = nullptr;
  bool m_metafile = false;
  ProductData* m_product = nullptr;
};

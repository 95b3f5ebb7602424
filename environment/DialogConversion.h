// DialogConversion: converting between a dialog's units and pixels.
#pragma once

#include "tlmwin/types.h"

/// The dialog units of one dialog window: pixels from its dialog-unit mapping, dialog units
/// back by the factors measured on it.
class DialogConversion {
 public:
  /// No window, factors 0.
  DialogConversion();
  virtual ~DialogConversion();

  /// Holds `dialog` and measures its factors, unless the window held already still exists.
  void initDialogConversions(HWND dialog);
  /// Dialog units to pixels with the held window's mapping (a size as a rectangle from 0,0).
  RECT dialogUnitsToPixels(RECT const& units) const;
  SIZE dialogUnitsToPixels(SIZE const& units) const;
  /// Pixels to dialog units: each coordinate divided by its factor, truncated toward zero.
  RECT pixelsToDialogUnits(RECT const& pixels) const;
  SIZE pixelsToDialogUnits(SIZE const& pixels) const;

  HWND GetWindow() const { return m_hWnd; }
  double GetHorizontalFactor() const { return m_horizontalFactor; }
  double GetVerticalFactor() const { return m_verticalFactor; }

 private:
  HWND m_hWnd;
  double m_horizontalFactor;
  double m_verticalFactor;
};

// DialogConversion: measuring a dialog's unit factors and converting rectangles and sizes.
#include "DialogConversion.h"

#include "WindowSystem.h"
#include "tlmwin/ui.h"

namespace {

constexpr LONG kMeasure = 100000;

LONG Divide(LONG value, double factor) { return factor != 0.0 ? static_cast<LONG>(value / factor) : 0; }

}  // namespace

DialogConversion::DialogConversion() : m_hWnd(nullptr), m_horizontalFactor(0.0), m_verticalFactor(0.0) {}

DialogConversion::~DialogConversion() = default;

void DialogConversion::initDialogConversions(HWND dialog) {
  if (m_hWnd && ::IsWindow(m_hWnd)) return;
  m_hWnd = dialog;
  RECT measure = {0, 0, kMeasure, kMeasure};
  if (!WindowSystem::MapDialogRect(dialog, &measure)) {
    m_horizontalFactor = m_verticalFactor = 0.0;
    return;
  }
  m_horizontalFactor = measure.right / static_cast<double>(kMeasure);
  m_verticalFactor = measure.bottom / static_cast<double>(kMeasure);
}

RECT DialogConversion::dialogUnitsToPixels(RECT const& units) const {
  RECT pixels = units;
  WindowSystem::MapDialogRect(m_hWnd, &pixels);
  return pixels;
}

SIZE DialogConversion::dialogUnitsToPixels(SIZE const& units) const {
  RECT pixels = dialogUnitsToPixels(RECT{0, 0, units.cx, units.cy});
  return SIZE{pixels.right, pixels.bottom};
}

RECT DialogConversion::pixelsToDialogUnits(RECT const& pixels) const {
  return RECT{Divide(pixels.left, m_horizontalFactor), Divide(pixels.top, m_verticalFactor),
              Divide(pixels.right, m_horizontalFactor), Divide(pixels.bottom, m_verticalFactor)};
}

SIZE DialogConversion::pixelsToDialogUnits(SIZE const& pixels) const {
  return SIZE{Divide(pixels.cx, m_horizontalFactor), Divide(pixels.cy, m_verticalFactor)};
}

// BitmapButton: image area, hover tracking and paint choice of an image button.
#include "BitmapButton.h"

// Dialog units become pixels here. With base units 6 and 13, the default 10 by 9 area gives 10 * 6
// / 4 = 15 by 9 * 13 / 8 = 14 pixels, fractions dropped; GetOffsetX then yields (21 - 15) / 2 = 3.
void BitmapButton::Subclass(int baseUnitX, int baseUnitY, bool themed) {
  m_bThemed = themed;
  m_nImageWidth = m_nAreaWidth * baseUnitX / 4;
  m_nImageHeight = m_nAreaHeight * baseUnitY / 8;
}

void BitmapButton::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

void BitmapButton::OnMouseMove(bool programActive, bool buttonHeld) {
  if (!m_bThemed) return;  // the classic frames have no hover state
  if (!programActive) {
    m_bHovering = false;
    return;
  }
  // A move with a button held leaves the state as it was, so dragging onto the button does not
  // light it.
  if (!buttonHeld) m_bHovering = true;
}

BitmapButton::Paint BitmapButton::Draw(bool enabled, bool selected, bool focused) const {
  Paint paint{};
  if (m_bThemed) {
    // The first match wins: hover, then pressed, then disabled.
    if (m_bHovering) paint.background = Background::ThemedHot;
    else if (selected) paint.background = Background::ThemedPressed;
    else if (!enabled) paint.background = Background::ThemedDisabled;
    else paint.background = focused ? Background::ThemedDefaulted : Background::ThemedNormal;
  } else {
    paint.background = selected ? Background::ClassicPressed : !enabled ? Background::ClassicDisabled : Background::ClassicRaised;
  }
  paint.image = !enabled ? Image::Disabled : selected ? Image::NormalShifted : Image::Normal;
  paint.focusRectangle = focused;
  return paint;
}

// BitmapButton: the view properties of an owner-drawn image button: its images, size and the
// centred image area, its hover state (themed only) and what a paint draws.
#pragma once

class BitmapButton {
 public:
  /// What a paint draws: the background and which image.
  enum class Background { ThemedNormal, ThemedHot, ThemedPressed, ThemedDisabled, ThemedDefaulted, ClassicRaised,
                          ClassicPressed, ClassicDisabled };
  enum class Image { Normal, NormalShifted, Disabled };
  struct Paint {
    Background background;
    Image image;
    bool focusRectangle;
  };

  /// The sizes of the button (pixels) and of its image area (dialog units).
  BitmapButton(int width = 21, int height = 22, int areaWidth = 10, int areaHeight = 9)
      : m_nWidth(width), m_nHeight(height), m_nAreaWidth(areaWidth), m_nAreaHeight(areaHeight) {}

  void LoadBitmaps(int normalId, int disabledId = 0) {
    m_nNormal = normalId;
    m_nDisabled = disabledId;
  }
  int GetNormalImage() const { return m_nNormal; }
  int GetDisabledImage() const { return m_nDisabled; }
  /// Takes the button: the image area in pixels by the dialog's base units (pixels per 4
  /// horizontal and 8 vertical dialog units) and the offsets that centre it.
  void Subclass(int baseUnitX, int baseUnitY, bool themed);
  void SetSize(int width, int height);
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetOffsetX() const { return (m_nWidth - m_nImageWidth) / 2; }
  int GetOffsetY() const { return (m_nHeight - m_nImageHeight) / 2; }

  /// Mouse moves (with or without an active window of the program), leaving and focus loss.
  void OnMouseMove(bool programActive, bool buttonHeld);
  void OnMouseLeave() { m_bHovering = false; }
  bool IsHovering() const { return m_bHovering; }
  Paint Draw(bool enabled, bool selected, bool focused) const;

 private:
  int m_nWidth, m_nHeight, m_nAreaWidth, m_nAreaHeight;
  int m_nImageWidth = 0, m_nImageHeight = 0;
  int m_nNormal = 0, m_nDisabled = 0;
  bool m_bThemed = false;
  bool m_bHovering = false;
};

// AboutBox: the editor's About box: its caption, the program's name, version and copyright
// texts and its image.
#pragma once

class IEditorUi;

class AboutBox {
 public:
  static constexpr int kTemplate = 100;
  static constexpr int kTemplateRightToLeft = 32795;
  static constexpr int kImage = 255;
  /// The controls: the image's place, the program's name, the version, the copyright and the notice.
  static constexpr int kImagePlace = 1289, kName = 135, kVersion = 1286, kCopyright = 1288, kNotice = 1395;
  /// The first year of the copyright's range; the last is the year the program was built.
  static constexpr int kFirstYear = 2010;

  explicit AboutBox(IEditorUi& ui) : m_ui(ui) {}

  /// Puts the caption, the texts and the image on the box (WM_INITDIALOG).
  void Start();

 private:
  IEditorUi& m_ui;
};

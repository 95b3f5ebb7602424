// UIFileSelectionDialog: the request of an open or save file dialog (filter pairs, flags,
// default extension, title) and the checks the chosen name must pass before it is used.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "CXString.h"
#include "TextId.h"

class IEditorUi;

// The file dialog's flags, with their Windows values.
inline constexpr unsigned long OFN_READONLY = 0x1;
inline constexpr unsigned long OFN_OVERWRITEPROMPT = 0x2;
inline constexpr unsigned long OFN_HIDEREADONLY = 0x4;
inline constexpr unsigned long OFN_PATHMUSTEXIST = 0x800;
inline constexpr unsigned long OFN_FILEMUSTEXIST = 0x1000;
inline constexpr unsigned long OFN_NOREADONLYRETURN = 0x8000;
inline constexpr unsigned long OFN_EXPLORER = 0x80000;
/// The dialog's error for a name that does not pass its checks (FNERR_INVALIDFILENAME).
inline constexpr unsigned long FNERR_INVALIDFILENAME = 0x3002;

class UIFileSelectionDialog {
 public:
  enum Mode { ModeOpen = 0, ModeSave = 1 };
  /// A description and its pattern ("*.tpb; *.pb").
  using FilterPair = std::pair<CXString, CXString>;
  static constexpr int kMaxFileName = 260;

  UIFileSelectionDialog(Mode mode, CXString const& defaultExtension, CXString const& initialName, unsigned long flags,
                        std::vector<FilterPair> filter);
  virtual ~UIFileSelectionDialog() = default;

  /// Filter pairs from text numbers of the text library and patterns.
  /// A description (a text of the library) and its pattern.
  struct FilterText {
    tlm::texts::TextId text;
    CXString pattern;
  };
  static std::vector<FilterPair> BuildFilter(std::vector<FilterText> const& pairs);

  /// Sets the flags; OFN_EXPLORER is always among them.
  virtual void SetFlags(unsigned long flags) { m_nFlags = flags | OFN_EXPLORER; }
  /// Runs the dialog through the port; true when a name was chosen and passed the checks, else
  /// false with the error (0 for Cancel).
  virtual bool Show(IEditorUi& ui, unsigned long& error);
  /// A last check of the chosen name by the caller's kind of dialog.
  virtual bool Validate() { return true; }

  void SetTitle(CXString const& title) { m_sTitle = title; }
  void SetInitialFolder(CXString const& folder) { m_sInitialFolder = folder; }
  Mode GetMode() const { return m_eMode; }
  unsigned long GetFlags() const { return m_nFlags; }
  CXString const& GetTitle() const { return m_sTitle; }
  CXString const& GetDefaultExtension() const { return m_sDefaultExtension; }
  CXString const& GetInitialName() const { return m_sFileName; }
  std::vector<FilterPair> const& GetFilter() const { return m_oFilter; }
  /// The filter as the platform's file dialog takes it: "description", 0, "pattern", 0 for
  /// each pair, ending with one more 0.
  std::u16string FilterBuffer() const;
  /// The chosen path; empty when nothing was chosen.
  CXString GetPath() const { return m_bChosen ? m_sFileName : CXString(); }

  /// The name with the default extension when it has none; the error when the name breaks a
  /// flag (a missing folder or file, a read-only file, a folder or device instead of a file).
  static bool CheckChosen(CXString& path, unsigned long flags, CXString const& defaultExtension, unsigned long& error);

 private:
  Mode m_eMode;
  CXString m_sDefaultExtension;
  CXString m_sFileName;
  CXString m_sTitle;
  CXString m_sInitialFolder;
  unsigned long m_nFlags = OFN_EXPLORER;
  std::vector<FilterPair> m_oFilter;
  bool m_bChosen = false;
};

// ReaderWarningDialog: the plug-in host's warning dialog (template 8) that tells a user printing
// from the reader without its printing setting what may go wrong; built here until the host's
// dialogs are, through the platform's dialogs.
#pragma once

#include "CXString.h"
#include "tlmwin/ui.h"

/// What the user answered.
struct ReaderWarningAnswer {
  bool cancelled = true;       ///< closed any other way than OK
  bool firstOption = true;     ///< "Fix (Recommended)" chosen
  bool doNotShowAgain = false; ///< the check box ticked
};

class ReaderWarningDialog {
 public:
  /// The controls, for the dialog procedure and for tests that play the user.
  enum ControlId : int { kFixOption = 1001, kSecondOption = 1002, kThirdOption = 1003, kDoNotShow = 1004,
                         kMessage = 1005, kTitle = 1006 };

  /// The texts it shows: the title, the message and the four choices.
  ReaderWarningDialog(CXString const& title, CXString const& message, CXString const& fix, CXString const& second,
                      CXString const& third, CXString const& doNotShow);

  /// Shows the dialog modally on the calling thread and answers the user's choice.
  ReaderWarningAnswer Show();

 private:
  static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  CXString m_title, m_message, m_fix, m_second, m_third, m_doNotShow;
  ReaderWarningAnswer m_answer;
  bool m_firstOption = true;
  bool m_doNotShowAgain = false;
};

// InterpretedState: how the constraints leave a setting for the user interface: disabled,
// cleared or hidden, the texts of its information and CBR buttons, and the highest priority of
// the features that constrain it.
#pragma once

#include "CXString.h"

struct InterpretedState {
  InterpretedState() = default;
  InterpretedState(InterpretedState const& other) = default;
  /// Copies all six fields.
  InterpretedState& operator=(InterpretedState const& other) = default;

  bool m_bDisabled = false;
  bool m_bCleared = false;
  bool m_bHidden = false;
  CXString m_sInformationButtonMessage;
  CXString m_sCbrButtonMessage;
  LONG m_lHighestConstrainingPriority = 0;
};

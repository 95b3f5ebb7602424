// InterpretedState: how the constraints leave a setting for the user interface: disabled,
// cleared or hidden, the texts of its information and CBR buttons, and the highest priority of
// the features that constrain it.
#pragma once

#include "CXString.h"

struct InterpretedState {
  /// The priority that stands for no constraining feature.
  static constexpr LONG kNoConstrainingPriority = 10000000;

  InterpretedState() = default;
  InterpretedState(bool disabled, bool cleared, bool hidden, CXString const& information, CXString const& cbr,
                   LONG highestConstrainingPriority)
      : m_bDisabled(disabled),
        m_bCleared(cleared),
        m_bHidden(hidden),
        m_sInformationButtonMessage(information),
        m_sCbrButtonMessage(cbr),
        m_lHighestConstrainingPriority(highestConstrainingPriority) {}
  /// Neither cleared nor hidden, and no constraining priority.
  InterpretedState(bool disabled, CXString const& information, CXString const& cbr)
      : InterpretedState(disabled, false, false, information, cbr, kNoConstrainingPriority) {}
  InterpretedState(InterpretedState const& other) = default;
  /// Copies all six fields.
  InterpretedState& operator=(InterpretedState const& other) = default;
  virtual ~InterpretedState() = default;

  bool IsDisabled() const { return m_bDisabled; }
  bool IsCleared() const { return m_bCleared; }
  bool IsHidden() const { return m_bHidden; }
  CXString GetInfoBtnMsg() const { return m_sInformationButtonMessage; }
  CXString GetCbrBtnMsg() const { return m_sCbrButtonMessage; }
  bool HasInfoBtnMsg() const { return !m_sInformationButtonMessage.IsEmpty(); }
  bool HasCbrBtnMsg() const { return !m_sCbrButtonMessage.IsEmpty(); }
  LONG GetMaxConstrainingFeatPriority() const { return m_lHighestConstrainingPriority; }
  virtual void Dump() const {}

  bool m_bDisabled = false;
  bool m_bCleared = false;
  bool m_bHidden = false;
  CXString m_sInformationButtonMessage;
  CXString m_sCbrButtonMessage;
  LONG m_lHighestConstrainingPriority = 0;
};

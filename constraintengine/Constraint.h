// Constraint: what the four first-generation constraint classes share: their flags, their
// message and message request, and the operations the engine and the state information call.
#pragma once

#include <vector>

#include "CXString.h"
#include "ConstraintMkIIOptions.h"
#include "IConstraint.h"
#include "IConstraintMsgRequest.h"
#include "SharedPtr.h"

class ConstraintEngine;
class SettingIdWithContext;

class Constraint : public IConstraint {
 public:
  Constraint(CXString const& text, bool disablesNothing, bool disablesRegardlessOfPriority,
             bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
             SharedPtr<IConstraintMsgRequest> msgRequest, bool clearsSetting, bool preventsRollback, bool isCbr,
             ConstraintMkIIOptions::ConstraintDebugEnum debugOption);
  Constraint(Constraint const&) = delete;
  Constraint& operator=(Constraint const&) = delete;
  ~Constraint() override = default;

  virtual bool ClearsSetting() const { return clearsSetting; }
  virtual bool HidesSetting() const { return false; }
  virtual bool TracksOptionValueChanges() const { return false; }
  virtual void Dump() const {}
  /// The settings taking part in the role (0 or 1); the pointers stay valid while it lives.
  virtual std::vector<SettingIdWithContext const*> GetParticipatingSettings(LONG role) = 0;
  virtual bool Evaluate(SettingIdWithContext const& changed, ConstraintEngine& engine, bool hostInitialized,
                        LONG role, bool reverse) = 0;
  virtual bool IsUnidirectional() const { return false; }
  /// The engine's pass: 1 or 2.
  virtual LONG GetPriority() const { return 2; }

  /// The message, loaded once from the text resources when it is empty and has a number.
  CXString GetMessageText() const;
  SharedPtr<IConstraintMsgRequest> GetMsgRequest() const { return msgRequest; }
  ULONG GetInfoButtonMessageResourceId() const { return infoButtonMessageResourceId; }

  bool disablesNothing;
  bool disablesRegardlessOfPriority;
  bool preventsCapabilityRemoval;
  bool preventsRollback;
  bool isCbr;
  ConstraintMkIIOptions::ConstraintDebugEnum debugOption;

 protected:
  mutable CXString text;
  ULONG infoButtonMessageResourceId;
  SharedPtr<IConstraintMsgRequest> msgRequest;
  bool clearsSetting;
  CXString furtherText1;
  CXString furtherText2;
};

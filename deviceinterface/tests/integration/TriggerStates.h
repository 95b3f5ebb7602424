// Test helper: whether the trigger of each of a model's constraints holds now, by the row that
// made it.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "IConditionMkII.h"
#include "tlmwin/unicode.h"

/// Per origin ("set#label") whose text begins with `prefix`: true when the trigger holds in some
/// context of the row (a row over a context set is a constraint per context) and the engine can
/// run it there. A trigger over a value the model does not support is true yet never executable:
/// the engine never runs its row, so it does not hold for the row's purpose.
inline std::map<std::string, bool> TriggersByOrigin(ConstraintEngineMkII& engine, std::string_view prefix = {}) {
  std::map<std::string, bool> holds;
  for (ConstraintMkII* constraint : engine.GetConstraints()) {
    std::string const origin =
        tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(constraint->GetDebugOriginLocationString()));
    if (origin.rfind(prefix, 0) != 0) continue;
    IConditionMkII& trigger = constraint->GetTriggerCondition();
    DataModelIds::ConditionStateEnum const state = trigger.EvaluateCondition();
    IConditionMkII::ConditionExecutableStateEnum const executable = trigger.GetConditionExecutableState();
    bool const runs = executable != IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE &&
                      executable != IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES;
    holds[origin] |= runs && (state == DataModelIds::CSE_TRUE || state == DataModelIds::CSE_TRUE_AND_FIXED);
  }
  return holds;
}

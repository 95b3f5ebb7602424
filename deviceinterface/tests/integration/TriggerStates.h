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
/// context of the row (a row over a context set is a constraint per context).
inline std::map<std::string, bool> TriggersByOrigin(ConstraintEngineMkII& engine, std::string_view prefix = {}) {
  std::map<std::string, bool> holds;
  for (ConstraintMkII* constraint : engine.GetConstraints()) {
    std::string const origin =
        tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(constraint->GetDebugOriginLocationString()));
    if (origin.rfind(prefix, 0) != 0) continue;
    DataModelIds::ConditionStateEnum const state = constraint->GetTriggerCondition().EvaluateCondition();
    holds[origin] |= state == DataModelIds::CSE_TRUE || state == DataModelIds::CSE_TRUE_AND_FIXED;
  }
  return holds;
}

// DriverStateResult: taking results over, and the result and sentence of a reason.
#include "DriverStateResult.h"

std::unique_ptr<DriverStateResult> TakeDriverStateResult(std::unique_ptr<IDriverStateResult>& result) {
  auto* typed = dynamic_cast<DriverStateResult*>(result.get());
  if (typed == nullptr) return nullptr;
  result.release();
  return std::unique_ptr<DriverStateResult>(typed);
}

DriverStateResult const* RectificationReason::GetResult() const {
  return result != nullptr ? result : sharedResult.Get();
}

CXString RectificationReason::GetMessageText() const {
  DriverStateResult const* held = GetResult();
  if (held == nullptr) return CXString();
  CXString text = held->GetMessageText();
  if (!text.IsEmpty() && !mustHold) return CXString(u"The following is not true:\n") + text;
  return text;
}

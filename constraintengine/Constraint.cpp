// Constraint: construction and the message text.
#include "Constraint.h"

#include "TextResourceLoader.h"

// The message request arrives by value and is moved into the member, so the constraint takes over
// that share without adding another.
Constraint::Constraint(CXString const& text, bool disablesNothing, bool disablesRegardlessOfPriority,
                       bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                       SharedPtr<IConstraintMsgRequest> msgRequest, bool clearsSetting, bool preventsRollback,
                       bool isCbr, ConstraintMkIIOptions::ConstraintDebugEnum debugOption)
    : disablesNothing(disablesNothing),
      disablesRegardlessOfPriority(disablesRegardlessOfPriority),
      preventsCapabilityRemoval(preventsCapabilityRemoval),
      preventsRollback(preventsRollback),
      isCbr(isCbr),
      debugOption(debugOption),
      text(text),
      infoButtonMessageResourceId(infoButtonMessageResourceId),
      msgRequest(std::move(msgRequest)),
      clearsSetting(clearsSetting) {}

CXString Constraint::GetMessageText() const {
  // Text given at construction wins over the resource, and number 0 means there is no resource to
  // load. The result is kept in the mutable member; if it is empty, the next call loads again.
  if (text.IsEmpty() && infoButtonMessageResourceId != 0) text = TextResourceLoader::LoadStringW(infoButtonMessageResourceId);
  return text;
}

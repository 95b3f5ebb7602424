// BasicExecutionContext: the concrete execution context, its equality, order and display text.
#include "BasicExecutionContext.h"

#include <typeinfo>

#include "TalmoUtilities.h"

BasicExecutionContext::BasicExecutionContext(int contextId, CXString const& file, CXString const& function, int line,
                                             bool locationEmbeddedInMsg, CXString const& message)
    : ExecutionContextBase(contextId, file, function, line, locationEmbeddedInMsg, message) {}

BasicExecutionContext::BasicExecutionContext(BasicExecutionContext const& other) = default;

BasicExecutionContext& BasicExecutionContext::operator=(BasicExecutionContext const& other) = default;

BasicExecutionContext::~BasicExecutionContext() = default;

bool BasicExecutionContext::operator==(BasicExecutionContext const& other) const {
  return ExecutionContextBase::operator==(other);
}

bool BasicExecutionContext::operator<(BasicExecutionContext const& other) const {
  return ExecutionContextBase::operator<(other);
}

std::unique_ptr<ExecutionContextBase> BasicExecutionContext::Clone() const {
  return std::make_unique<BasicExecutionContext>(*this);
}

bool BasicExecutionContext::IsEqual(ExecutionContextBase const& other) const {
  if (typeid(other) != typeid(BasicExecutionContext)) return false;
  return *this == static_cast<BasicExecutionContext const&>(other);
}

bool BasicExecutionContext::LessThan(ExecutionContextBase const& other) const {
  return ExecutionContextBase::operator<(other);
}

CXString BasicExecutionContext::GetDumpDisplayString(bool includeMessage) const {
  CXString name = GetContextDebugDisplayString(false);
  bool withMessage = includeMessage && !GetMessageW().IsEmpty();
  if (IsLocationEmbeddedInMsg()) {
    if (withMessage)
      return TalmoUtilities::SafeFormatString(u"%s: %s", static_cast<LPCWSTR>(name),
                                              static_cast<LPCWSTR>(GetMessageW()));
    return TalmoUtilities::SafeFormatString(u"%s", static_cast<LPCWSTR>(name));
  }
  CXString location = GetSingleLineLocationString();
  if (withMessage)
    return TalmoUtilities::SafeFormatString(u"%s: %s (%s)", static_cast<LPCWSTR>(name),
                                            static_cast<LPCWSTR>(GetMessageW()), static_cast<LPCWSTR>(location));
  return TalmoUtilities::SafeFormatString(u"%s (%s)", static_cast<LPCWSTR>(name), static_cast<LPCWSTR>(location));
}

void BasicExecutionContext::Dump(bool) const {}

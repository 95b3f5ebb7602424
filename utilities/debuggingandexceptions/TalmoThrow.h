// The throw site of the exception family: TLM_THROW_EXCEPTION formats the message, offers the
// throw to the debugger hook and throws the factory's exception with the thread's stack.
#pragma once

#include "CXString.h"
#include "DebugMessageCategories.h"
#include "ExecutionContextStack.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "UtilitiesDllPerThreadStorage.h"

namespace TalmoThrowSite {

/// The message of an exception whose message arguments raised a fault while they were evaluated.
inline constexpr WCHAR kArgumentFaultMessage[] =
    u"A message argument was supplied, but the resulting string is empty. The argument list for this message "
    u"causes a crash. Some code that executes to marshal the arguments to pass to the format string method "
    u"causes a crash (e.g., a NULL pointer indirection). Look at the message arguments at the file and line "
    u"number indicated above.";

/// Formats the message (the fault text when evaluating its arguments throws), builds the debug
/// text "*Throwing* <class>: <message>", asks TalmoException::AllowForExceptionDebug with the
/// errors category, and throws the exception that `factory` makes with the thread's current
/// execution-context stack.
template <class Factory, class Format>
[[noreturn]] void Throw(WCHAR const* className, Factory factory, WCHAR const* file, int line, WCHAR const* function,
                        Format format) {
  CXString message;
  try {
    message = format();
  } catch (...) {
    message = kArgumentFaultMessage;
  }
  CXString debugFormat = CXString(u"*Throwing* ") + className + u": %s";
  CXString debugText = TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(debugFormat), static_cast<LPCWSTR>(message));
  ExecutionContextStack& stack = UtilitiesDllPerThreadStorage::GetExecutionContextStack();
  TalmoException::AllowForExceptionDebug(CXString(className), debugText, CXString(file), line, CXString(function),
                                         true, &stack, DebugMessageCategories(DebugMessageCategories::kErrors));
  throw factory(CXString(message), CXString(file), line, CXString(function), &stack);
}

}  // namespace TalmoThrowSite

/// Throws the exception class `Name` through its factory from this source line:
/// TLM_THROW_EXCEPTION(ExceptionRegistryRequest, u"RegistryKey::Open", u"Key %s", name).
/// The message arguments are evaluated inside the throw site's guard.
#define TLM_THROW_EXCEPTION(Name, function, ...)                                                          \
  ::TalmoThrowSite::Throw(u"" #Name, &Get##Name, u"" __FILE__, __LINE__, function,                         \
                          [&]() { return ::TalmoUtilities::SafeFormatString(__VA_ARGS__); })

// The raise of the print-ticket documents' failed results.
#include "TicketDocResult.h"

#include "CXString.h"
#include "TalmoComException.h"
#include "UtilitiesDllPerThreadStorage.h"

namespace {
// Throws what GetTalmoComException builds from this file's name, the caller's function and line,
// the result and the calling thread's context stack.
constexpr WCHAR kSourceFile[] = u"" __FILE__;
}

void RaiseTicketDocResult(HRESULT hr, const WCHAR* function, int line) {
  ExecutionContextStack& stack = UtilitiesDllPerThreadStorage::GetExecutionContextStack();
  throw GetTalmoComException(CXString(), CXString(kSourceFile), line, CXString(function), &stack, hr);
}

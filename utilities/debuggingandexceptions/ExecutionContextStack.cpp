// ExecutionContextStack: push, pop and the display texts of a thread's execution contexts.
#include "ExecutionContextStack.h"

#include "TalmoUtilities.h"
#include "tlmwin/kernel.h"

ExecutionContextStack::ExecutionContextStack() = default;

ExecutionContextStack::ExecutionContextStack(ExecutionContextStack const& other) = default;

ExecutionContextStack& ExecutionContextStack::operator=(ExecutionContextStack const& other) = default;

ExecutionContextStack::~ExecutionContextStack() = default;

void ExecutionContextStack::PushContext(ContextPointer context) { m_entries.push_back(context); }

void ExecutionContextStack::PopContext(ContextPointer) {
  if (!m_entries.empty()) m_entries.pop_back();
}

int ExecutionContextStack::GetDepth() const { return static_cast<int>(m_entries.size()); }

CXString ExecutionContextStack::GetMultiLineDisplayString(bool includeMessages) const {
  CXString text = TalmoUtilities::SafeFormatString(u"Execution context (Thread=0x%04lx) (%ld levels deep):\r\n",
                                                   static_cast<unsigned long>(GetCurrentThreadId()),
                                                   static_cast<long>(m_entries.size()));
  CXString indent;
  for (const ContextPointer& entry : m_entries) {
    indent += u"  ";
    text += TalmoUtilities::SafeFormatString(u"%s%s\r\n", static_cast<LPCWSTR>(indent),
                                             static_cast<LPCWSTR>(entry->GetDumpDisplayString(includeMessages)));
  }
  return text;
}

CXString ExecutionContextStack::GetMostRecentContextDisplayString(bool includeMessage) const {
  if (m_entries.empty()) return CXString(u"<No Context>");
  return m_entries.back()->GetDumpDisplayString(includeMessage);
}

void ExecutionContextStack::Dump(bool) const {}

void ExecutionContextStack::Dump(CXString const&, CXString const&, bool, std::uint64_t) const {}

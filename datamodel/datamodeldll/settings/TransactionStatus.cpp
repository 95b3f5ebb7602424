// TransactionStatus: ends of transactions and the diagnostic text.
#include "TransactionStatus.h"

#include <cstdint>

#include "TalmoUtilities.h"

void TransactionStatus::EndTransactionRequested(bool keepChanges) {
  // The count is unsigned, so a surplus end must stop at zero instead of wrapping round.
  if (m_uiOpenCount > 0) --m_uiOpenCount;
  // Ends with true, false, true leave false: a later keep cannot cancel an undo.
  if (m_bKeep) m_bKeep = keepChanges;
}

CXString TransactionStatus::GetDumpDisplayString() const {
  return TalmoUtilities::SafeFormatString(
      u"TransactionStatus(0x%lx): Transaction is %s with %ld BeginTransaction calls still in play. Expecting to %s "
      u"changes",
      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this)), IsOpen() ? u"OPEN" : u"CLOSED",
      static_cast<long>(m_uiOpenCount), m_bKeep ? u"KEEP" : u"UNDO");
}

// WorkProgress: the count of a long piece of work as its window shows it.
#include "WorkProgress.h"

#include "TalmoUtilities.h"

CXString WorkProgress::CountText() const {
  return TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(m_sCountText), Count());
}

// DateTimeValue: the texts of a moment.
#include "DateTimeValue.h"

CXString DateTimeValue::GetAsCpssString() const { return m_time.GetAsIso8601String(); }

CXString DateTimeValue::GetDumpDisplayString(bool verbose) const {
  return DumpWith(u"'" + m_time.GetDumpDisplayString(verbose) + u"'");
}

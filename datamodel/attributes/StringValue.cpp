// StringValue: the setter.
#include "StringValue.h"

void StringValue::SetString(CXString const& text) {
  BeginChange();
  m_sValue = text;
  SetIsSpecified(true);
  EndChange();
}

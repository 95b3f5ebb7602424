// OptionWithState: the display string comes from the value dictionary.
#include "OptionWithState.h"

#include "ValueDictionaryEntry.h"

CXString const& OptionWithState::GetOptionDisplayString() const { return m_value.GetValueDictionaryEntry().GetDisplayString(); }

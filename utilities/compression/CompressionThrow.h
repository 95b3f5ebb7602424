// The throw site of the compression classes: every exception they raise carries an empty message.
#pragma once

#include "ExceptionClasses.h"
#include "TalmoThrow.h"

/// Throws `Name` with an empty message from this source line, naming `function`.
#define TLM_COMPRESSION_THROW(Name, function)                                                  \
  ::TalmoThrowSite::Throw(u"" #Name, &Get##Name, u"" __FILE__, __LINE__, function,               \
                          []() { return ::TalmoUtilities::SafeFormatString(u""); })

// SpecialPagesThrow: raises a member of the exception family from the special pages with an empty
// message, naming the fixed source file and line that identify the place.
#pragma once

#include "ExceptionClasses.h"
#include "TalmoThrow.h"

/// Throws `Name` with an empty message from `source` (a path without extension) and `line`.
#define TLM_THROW_SPECIAL_PAGES(Name, source, line, function) \
  ::TalmoThrowSite::Throw(u"" #Name, &Get##Name, source, line, function, [] { return CXString(); })

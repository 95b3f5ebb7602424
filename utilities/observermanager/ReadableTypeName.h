// ReadableTypeName: the compiler's readable name of a run-time type, for the dump texts of
// observers and subjects.
#pragma once

#include <typeinfo>

#include "CXString.h"

/// The demangled name of `type` ("ObserverManager"), or the raw name when it cannot be demangled.
CXString ReadableTypeName(std::type_info const& type);

// QueryValue: a value pasted into a URL query, percent-encoded so that it stays one value.
#pragma once

#include <string>

#include "CXString.h"

/// `text` as UTF-8 with every byte but the unreserved ones as %XX, so that a user, domain,
/// language or application name can neither end its parameter nor add one.
std::u16string PercentEncodedQueryValue(CXString const& text);

// UrlQueryValue: a value pasted into the query of a request path to the device's web server.
#pragma once

#include "CXString.h"

/// `text` as UTF-8 with every byte but the unreserved ones as %XX, so that a value can neither
/// end its parameter nor add one.
CXString PercentEncodedQueryValue(CXString const& text);

// FormatWatermarkTimeStamp: the date and time text a time-stamp watermark draws.
#pragma once

#include "CXString.h"
#include "tlmwin/windows.h"

/// The print time (null or unconvertible: now) as local date, time, weekday and zone parts in the
/// locale's own forms, joined as the format (0 to 7; any other value is 0) asks.
CXString FormatWatermarkTimeStamp(FILETIME const* printTime, int format);

// The process's time zone (TZ) as the layer's time calls see it.
#pragma once

#include <cstdint>
#include <string>

namespace tlm::platform {

/// Seconds east of UTC of local time at a Unix time, with whether daylight time is in effect and
/// the zone's abbreviation. The caller runs tzset() first when TZ may have changed.
std::int64_t LocalOffsetSeconds(std::int64_t unixSeconds, bool* daylight = nullptr, std::string* abbreviation = nullptr);

}  // namespace tlm::platform

// Test helper: makes a time zone the process's own for a scope (TZ), and reads the instant of a
// local wall time in a zone from GNU date, as the zone's rules give it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "OutsideTool.h"

namespace tlm::testing {

/// Makes `zone` the process's zone for the lifetime of the object.
class ScopedZone {
 public:
  explicit ScopedZone(std::string const& zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone.c_str(), 1);
    tzset();
  }
  ~ScopedZone() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ScopedZone(ScopedZone const&) = delete;
  ScopedZone& operator=(ScopedZone const&) = delete;

 private:
  std::optional<std::string> previous_;
};

/// Seconds since 1970 of the local wall time `when` ("2026-03-29 10:30") in `zone`, by GNU date;
/// -1 when date fails.
inline std::int64_t InstantInZone(std::string const& when, std::string const& zone) {
  auto out = RunTool({"date", "-d", when, "+%s"}, {"TZ=" + zone, "LC_ALL=C"});
  if (!out) return -1;
  return std::stoll(*out);
}

}  // namespace tlm::testing

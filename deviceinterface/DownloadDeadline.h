// DownloadDeadline: the time a device download may take, from the machine's settings, and the
// moment one download must end by.
#pragma once

#include <chrono>
#include <cstdint>

/// One download's deadline: every wait for it, and every request it makes, ends by then.
class DownloadDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  /// The machine's limit of one download in milliseconds: HKLM\SOFTWARE\Talmo\utility\device,
  /// "DownloadDeadline" (REG_DWORD), 20 s when it is not set or not positive.
  static std::uint32_t ConfiguredLimitMs();

  /// A deadline `limitMs` from now.
  explicit DownloadDeadline(std::uint32_t limitMs) : m_end(Clock::now() + std::chrono::milliseconds(limitMs)) {}
  /// A deadline the configured limit from now.
  DownloadDeadline() : DownloadDeadline(ConfiguredLimitMs()) {}

  bool HasPassed() const { return Clock::now() >= m_end; }
  /// The milliseconds left, 0 once it has passed.
  std::uint32_t RemainingMs() const;
  Clock::time_point End() const { return m_end; }

 private:
  Clock::time_point m_end;
};

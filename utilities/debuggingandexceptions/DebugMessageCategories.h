// DebugMessageCategories: the 64-bit set of categories that every debug message carries.
#pragma once

#include <cstdint>

/// One bit per category (the bit numbers and names are DebugMessageCategoryHelper's). A plain
/// value, copied freely.
class DebugMessageCategories {
 public:
  /// The masks of the categories with fixed roles in the manager's filter and lines.
  static constexpr std::uint64_t kErrors = 1ull << 0;
  static constexpr std::uint64_t kMsgBeep = 1ull << 1;
  static constexpr std::uint64_t kTraceMsg = 1ull << 2;
  static constexpr std::uint64_t kXMsg = 1ull << 3;
  static constexpr std::uint64_t kPerf = 1ull << 4;
  static constexpr std::uint64_t kAll = ~0ull;

  constexpr DebugMessageCategories() = default;
  /// The set of the bits of `mask`.
  constexpr explicit DebugMessageCategories(std::uint64_t mask) : m_mask(mask) {}

  /// The bits of the set.
  constexpr std::uint64_t GetMask() const { return m_mask; }
  /// True when no bit is set.
  constexpr bool IsEmpty() const { return m_mask == 0; }
  /// True when the set shares a bit with `mask`.
  constexpr bool Contains(std::uint64_t mask) const { return (m_mask & mask) != 0; }

  /// The complement of all 64 bits.
  constexpr DebugMessageCategories operator~() const { return DebugMessageCategories(~m_mask); }
  constexpr DebugMessageCategories operator&(DebugMessageCategories const& other) const {
    return DebugMessageCategories(m_mask & other.m_mask);
  }
  constexpr DebugMessageCategories operator|(DebugMessageCategories const& other) const {
    return DebugMessageCategories(m_mask | other.m_mask);
  }
  constexpr bool operator==(DebugMessageCategories const& other) const { return m_mask == other.m_mask; }

 private:
  std::uint64_t m_mask = 0;
};

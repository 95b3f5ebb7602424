// SettingIdWithContextIndexChanger: gives a shared path a new item index right after a prefix
// (or in its last item), copy on write: other holders of the old path keep it unchanged.
#pragma once

#include <cstdint>

#include "SettingIdWithContextOperator.h"

/// Changes the item after `prefix` (none: the last item) to `index`.
class SettingIdWithContextIndexChanger : public SettingIdWithContextOperator {
 public:
  /// `prefix` may hold no path.
  SettingIdWithContextIndexChanger(SharedPath const& prefix, std::uint32_t index) : m_prefix(prefix), m_uiIndex(index) {}

  using SettingIdWithContextOperator::operator();
  /// Makes `path` hold a changed copy; false (nothing changed) when the prefix does not lead
  /// to an item.
  bool operator()(SharedPath& path) const override;

 private:
  SharedPath m_prefix;
  std::uint32_t m_uiIndex;
};

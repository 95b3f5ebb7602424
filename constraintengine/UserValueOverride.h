// UserValueOverride: a value the user set in a change that a constraint of the same change did not
// let stand: the setting, the user's value, and the constraint that changed it first; and the list
// an engine keeps of them, one a setting.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "AttributeValue.h"
#include "FeatureIdWithContext.h"
#include "SharedPtr.h"

struct UserValueOverride {
  FeatureIdWithContext setting;
  /// The value as the user set it; empty when the setting held none.
  SharedPtr<AttributeValue> userValue;
  /// The id of the MkII constraint, or the number (registration index) of the first-generation
  /// constraint, whose rectification changed the setting.
  std::uint32_t constraint = 0;

  /// Whether `current` (empty: no value) is still the user's value.
  bool IsHeldBy(AttributeValue const* current) const {
    AttributeValue const* user = userValue.Get();
    if (user == nullptr || current == nullptr) return user == current;
    return user->IsSpecified() == current->IsSpecified() && (!user->IsSpecified() || user->IsEqual(*current));
  }
};

/// The overrides an engine noted since it was last cleared, in the order noted, one a setting: the
/// first constraint to change a setting is the one named. Settings are looked up in an index, as
/// an engine notes one for every rectification of a user's value.
class UserValueOverrideList {
 public:
  bool IsNoted(FeatureIdWithContext const& setting) const { return m_settings.count(setting) > 0; }
  void Note(UserValueOverride entry) {
    if (!m_settings.insert(entry.setting).second) return;
    m_entries.push_back(std::move(entry));
  }
  /// The noted overrides whose setting no longer holds the user's value; `isHeld` tells whether
  /// a noted override's setting holds it now.
  template <class IsHeld>
  std::vector<UserValueOverride> Standing(IsHeld isHeld) const {
    std::vector<UserValueOverride> standing;
    for (UserValueOverride const& noted : m_entries)
      if (!isHeld(noted)) standing.push_back(noted);
    return standing;
  }
  void Clear() {
    m_entries.clear();
    m_settings.clear();
  }

 private:
  std::vector<UserValueOverride> m_entries;
  std::set<FeatureIdWithContext> m_settings;
};

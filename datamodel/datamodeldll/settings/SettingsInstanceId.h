// SettingsInstanceId: names a settings instance of a data model (current, defaults,
// capabilities ...) in registrations, notifications and queries; 23001 matches every instance.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "DataModelIds.h"

/// One settings instance, or the wildcard.
class SettingsInstanceId {
 public:
  SettingsInstanceId() = default;
  // Not explicit, so a bare enum value converts wherever an instance id is expected.
  SettingsInstanceId(DataModelIds::SettingsEnum settings) : m_eSettings(settings) {}
  SettingsInstanceId(SettingsInstanceId const& other) = default;
  SettingsInstanceId& operator=(SettingsInstanceId const& other) = default;

  DataModelIds::SettingsEnum GetSettingsEnum() const { return m_eSettings; }
  std::uint32_t GetValueForChecksum() const { return static_cast<std::uint32_t>(m_eSettings); }

  // Exact comparison: here the wildcard equals only itself, in step with the ordering below.
  bool operator==(SettingsInstanceId const& other) const { return m_eSettings == other.m_eSettings; }
  bool operator<(SettingsInstanceId const& other) const { return m_eSettings < other.m_eSettings; }
  // Symmetric but not transitive: current matches the wildcard and the wildcard matches default,
  // yet current does not match default. It therefore cannot replace operator== for keys.
  bool IsEqualWithWildcards(SettingsInstanceId const& other) const {
    return m_eSettings == other.m_eSettings || IsWildcard() || other.IsWildcard();
  }
  // The order of the operands matters: current against the wildcard is true, the wildcard against
  // current is false.
  bool IsEqualWithWildcardsOnlyOnRight(SettingsInstanceId const& other) const {
    return m_eSettings == other.m_eSettings || other.IsWildcard();
  }
  bool IsWildcard() const { return m_eSettings == DataModelIds::SETTINGS_ANY; }
  // Ends a walk up the parents after one step; GetParent on the wildcard returns the wildcard
  // again.
  bool HasParent() const { return !IsWildcard(); }
  /// Every instance's parent is the wildcard.
  SettingsInstanceId GetParent() const { return SettingsInstanceId(); }

  static CXString GetDebugDisplayString(DataModelIds::SettingsEnum settings);
  CXString GetEnumDebugDisplayString() const { return GetDebugDisplayString(m_eSettings); }
  void Dump(bool verbose) const {}

 private:
  DataModelIds::SettingsEnum m_eSettings = DataModelIds::SETTINGS_ANY;
};

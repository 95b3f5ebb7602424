// FeatureChangeId: the kind of a feature change in registrations and notifications; 22001
// matches every kind, 22013 every kind but a parent being set or created (22014).
#pragma once

#include <cstdint>

#include "CXString.h"
#include "DataModelIds.h"

/// One change kind, or a wildcard.
class FeatureChangeId {
 public:
  FeatureChangeId() = default;
  FeatureChangeId(DataModelIds::FeatureChangeEnum change) : m_eChange(change) {}
  FeatureChangeId(FeatureChangeId const& other) = default;
  FeatureChangeId& operator=(FeatureChangeId const& other) = default;

  DataModelIds::FeatureChangeEnum GetFeatureChangeEnum() const { return m_eChange; }
  std::uint32_t GetValueForChecksum() const { return static_cast<std::uint32_t>(m_eChange); }

  bool operator==(FeatureChangeId const& other) const { return m_eChange == other.m_eChange; }
  bool operator<(FeatureChangeId const& other) const { return m_eChange < other.m_eChange; }
  /// Symmetric: for comparing two registrations.
  bool IsEqualWithWildcards(FeatureChangeId const& other) const;
  /// The wildcards of `other` (the registration) only.
  bool IsEqualWithWildcardsOnlyOnRight(FeatureChangeId const& other) const;
  bool IsWildcard() const {
    return m_eChange == DataModelIds::FEAT_CHANGE_ANY ||
           m_eChange == DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED;
  }
  bool HasParent() const { return !IsWildcard(); }
  FeatureChangeId GetParent() const { return FeatureChangeId(); }

  /// The kind's name, or "UNKNOWN!".
  static CXString GetDebugDisplayString(DataModelIds::FeatureChangeEnum change);
  CXString GetEnumDebugDisplayString() const { return GetDebugDisplayString(m_eChange); }
  /// The name when `verbose`, else "FeatureChangeId=<number>".
  CXString GetDumpDisplayString(bool verbose) const;
  void Dump(bool) const {}

 private:
  DataModelIds::FeatureChangeEnum m_eChange = DataModelIds::FEAT_CHANGE_ANY;
};

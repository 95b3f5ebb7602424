// EventId: names one event of the data model in registrations and notifications; 21001
// matches every event.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "DataModelIds.h"

/// One event, or the wildcard.
class EventId {
 public:
  EventId() = default;
  EventId(DataModelIds::EventEnum event) : m_eEvent(event) {}

  DataModelIds::EventEnum GetEventEnum() const { return m_eEvent; }
  std::uint32_t GetValueForChecksum() const { return static_cast<std::uint32_t>(m_eEvent); }
  bool operator==(EventId const& other) const { return m_eEvent == other.m_eEvent; }
  bool operator<(EventId const& other) const { return m_eEvent < other.m_eEvent; }
  bool IsWildcard() const { return m_eEvent == DataModelIds::EVENT_ANY; }
  bool HasParent() const { return m_eEvent != DataModelIds::EVENT_ANY; }
  EventId GetParent() const { return EventId(); }
  /// Equal, or either is the wildcard.
  bool IsEqualWithWildcards(EventId const& other) const { return *this == other || IsWildcard() || other.IsWildcard(); }
  /// Equal, or `other` is the wildcard.
  bool IsEqualWithWildcardsOnlyOnRight(EventId const& other) const { return *this == other || other.IsWildcard(); }

  /// The event's name, or "UNKNOWN!" for a number without one.
  static CXString GetDebugDisplayString(DataModelIds::EventEnum event);
  /// "EventId: <name>".
  CXString GetDumpDisplayString() const;
  void Dump() const {}

 private:
  DataModelIds::EventEnum m_eEvent = DataModelIds::EVENT_ANY;
};

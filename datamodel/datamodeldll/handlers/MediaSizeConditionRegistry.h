// MediaSizeConditionRegistry: the media handler's registrations of one kind of media-size
// condition, each a copy of the condition and the value set computed for it, kept as a sequence
// in descending order of option path, the latest registration first among those of one path.
#pragma once

#include <vector>

#include "FeatureIdWithContext.h"
#include "SharedPtr.h"
#include "ValSet.h"

template <class Condition>
class MediaSizeConditionRegistry {
 public:
  struct Entry {
    SharedPtr<Condition> condition;
    SharedPtr<ValSet> values;
  };

  /// Adds an entry, also beside an equal one: every registration is kept. Entries are placed by
  /// the option paths' own order, never by the conditions' operator<, which orders nothing.
  Entry& Add(Condition const& condition, SharedPtr<ValSet> const& values) {
    FeatureIdWithContext const path = *condition.GetMediaSizeOptionFeature().Get();
    auto at = m_entries.begin();
    while (at != m_entries.end() && path.LessThan(*at->condition.Get()->GetMediaSizeOptionFeature().Get())) ++at;
    return *m_entries.insert(at, Entry{SharedPtr<Condition>(new Condition(condition)), values});
  }

  /// The entries in their order.
  std::vector<Entry> const& Entries() const { return m_entries; }

 private:
  std::vector<Entry> m_entries;
};

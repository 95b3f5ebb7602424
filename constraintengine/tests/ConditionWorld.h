// ConditionWorld: two option features (media and media-alt, values A to D, both at A), a list of
// options (page ranges, holding {B, C}) and an integer (copies) over the in-memory test host, and
// the helpers that define constraints of real conditions and reach their live, specialised copies.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Condition.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"
#include "MultiValueCondition.h"
#include "ValSet.h"

namespace condition_test {

using namespace engine_test;
using namespace model_fixture;
using namespace DataModelIds;

constexpr LONG kA = 6001, kB = 6002, kC = 6003, kD = 6004, kNone = 5001, kMissing = 6009;

inline ValSet Set(std::initializer_list<LONG> values) {
  ValSet set;
  for (LONG value : values) set.Add(ValueId(static_cast<tagValueEnum>(value)));
  return set;
}
inline ConstrainableFeature Feat(LONG feature) { return ConstrainableFeature(FeatureId(Feature(feature))); }

/// The model fixture's dictionaries, held before any world is built (a table's cases build a
/// world each).
struct ModelHolder {
  model_fixture::ModelFixture m_model;
};

struct ConditionWorld {
  EngineTestHost* m_host = new EngineTestHost;
  SharedPtr<IConstraintEngineMkIIHost> m_sharedHost{m_host};
  ConstraintEngineMkII m_engine{m_sharedHost};
  FeatureIdWithContext const m_media = Path({kMedia});
  FeatureIdWithContext const m_alt = Path({kMediaAlt});
  FeatureIdWithContext const m_list = Path({kPageRanges});
  FeatureIdWithContext const m_copies = Path({kCopies});

  ConditionWorld() {
    for (FeatureIdWithContext const& path : {m_media, m_alt}) {
      StoreRow& row = m_host->Row(path);
      row.option = true;
      row.options = {kA, kB, kC, kD};
      row.value = kA;
    }
    StoreRow& list = m_host->Row(m_list);
    list.multi = true;
    list.options = {kA, kB, kC, kD};
    list.list = {kB, kC};
    StoreRow& copies = m_host->Row(m_copies);
    copies.integer = true;
    copies.value = 1;
    copies.ranges = {{1, 999}};
    // Priorities by feature order: media ranks above media-alt, which ranks above the others.
    for (FeatureIdWithContext const& path : {m_media, m_alt, m_list, m_copies}) m_engine.AssignOrderNumber(path);
  }

  /// Adds a constraint of the two conditions.
  void Define(Condition const& trigger, Condition const& target, ConstraintMkIIOptions const& options = {}) {
    m_engine.AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, options)));
  }
  /// Initialises the engine and answers its first live constraint.
  ConstraintMkII& Live() {
    m_engine.Initialize();
    SharedPtr<FeatureInfo> job = Record(m_media)->GetParentFeatureInfo();
    if (job.Get()) m_host->Row(job->GetFeatureIdWithContext()).value = 1;  // the job holds a value
    std::vector<ConstraintMkII*> constraints = m_engine.GetConstraints();
    if (constraints.empty()) throw std::runtime_error("no live constraint");
    return *constraints.front();
  }
  /// The other side of a constraint built to reach one condition: media-alt is not D.
  static Condition Partner() {
    return Condition(MultiValueCondition(Feat(kMediaAlt), NOT_EQUAL_TO, Set({kD}), ConditionOptions()));
  }
  /// A live constraint whose trigger is the condition.
  IConditionMkII& LiveTrigger(Condition const& trigger, ConstraintMkIIOptions const& options = {}) {
    Define(trigger, Partner(), options);
    return Live().GetTriggerCondition();
  }
  /// A live constraint whose target is the condition.
  IConditionMkII& LiveTarget(Condition const& target, ConstraintMkIIOptions const& options = {}) {
    Define(Partner(), target, options);
    return Live().GetTargetCondition();
  }
  SharedPtr<FeatureInfo> Record(FeatureIdWithContext const& path) { return m_host->GetOrCreateFeatureInfo(path, true); }
  LONG Value(FeatureIdWithContext const& path) { return m_host->Row(path).value; }
  /// The host's log lines that start with the prefix.
  std::vector<std::string> Logged(std::string const& prefix) const {
    std::vector<std::string> lines;
    for (std::string const& line : m_host->log) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

}  // namespace condition_test

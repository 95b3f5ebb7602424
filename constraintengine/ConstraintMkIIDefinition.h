// ConstraintMkIIDefinition: one constraint as its writer states it: a trigger and a target
// condition and the options. When the engine is initialised the definition expands into one
// run-time constraint per matching set of feature instances, and later adds the constraints of
// list items that appear.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ConstraintEngineIds.h"
#include "CXString.h"
#include "FeatureIdWithContext.h"
#include "SharedPtr.h"

class Condition;
class ConstraintEngineMkII;
class ConstraintMkIIOptions;
class FeatureInfo;
class IConditionMkII;

class ConstraintMkIIDefinition {
 public:
  using RecordGroups = std::vector<SharedPtr<std::pair<std::vector<SharedPtr<FeatureInfo>>, std::size_t>>>;

  ConstraintMkIIDefinition();
  /// Shares the conditions' condition objects and copies the options.
  ConstraintMkIIDefinition(Condition const& trigger, Condition const& target, ConstraintMkIIOptions const& options);
  /// Shares trigger, target and options; a new id and an empty cache.
  ConstraintMkIIDefinition(ConstraintMkIIDefinition const& other);
  /// Copies the engine and the strings and shares the options; the conditions stay.
  ConstraintMkIIDefinition& operator=(ConstraintMkIIDefinition const& other);
  virtual ~ConstraintMkIIDefinition();

  /// Whether both a trigger and a target are held (a default-constructed definition has neither).
  bool HasConditions() const { return m_trigger.Get() && m_target.Get() && m_options.Get(); }
  IConditionMkII const& GetTriggerCondition() const { return *m_trigger.Get(); }
  IConditionMkII const& GetTargetCondition() const { return *m_target.Get(); }
  ConstraintMkIIOptions const& GetConstraintOptions() const { return *m_options.Get(); }
  CXString const& GetDebugOriginLocationString() const { return m_sLocation; }
  CXString const& GetDebugOriginMacroString() const { return m_sMacro; }
  std::uint32_t GetConstraintDefinitionId() const { return m_uiId; }
  DataModelIds::ObserverPriorityEnum GetPriority() const;

  DataModelIds::FeatureParticipationInConstraintEnum DoesFeatureParticipate(FeatureIdWithContext const& feature) const;
  void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const;
  /// The trigger's groups of records, then the target's; each cursor at its first record.
  void GetRepresentedFeatures(RecordGroups& groups) const;
  /// Stores the engine and initialises both conditions at the definition's priority.
  void Initialize(ConstraintEngineMkII* engine);
  /// Expands into run-time constraints, handed to the engine.
  void AddConstraints();
  /// Whether the list feature takes part; asked once per address.
  bool IsListOfCollectionsFeatureInvolved(SharedPtr<FeatureInfo>& list);
  /// Adds the constraints of the list's items from `firstNewItem` on.
  void AddMissingListOfCollectionsConstraints(SharedPtr<FeatureInfo>& list, std::uint32_t firstNewItem);

  void SetDebugOriginLocationString(CXString const& text) { m_sLocation = text; }
  void SetDebugOriginMacroString(CXString const& text) { m_sMacro = text; }
  /// "Added in <file> - Line: <line>" and "ADD_CONSTRAINT( <trigger>, <target> );".
  void SetDebugOriginStrings(WCHAR const* file, std::uint32_t line, WCHAR const* trigger, WCHAR const* target);

  bool operator==(ConstraintMkIIDefinition const& other) const { return this == &other; }
  bool operator<(ConstraintMkIIDefinition const& other) const { return m_uiId < other.m_uiId; }
  void Dump(bool, std::uint64_t) const {}

 private:
  struct AddressLess {
    bool operator()(SharedPtr<FeatureIdWithContext> const& a, SharedPtr<FeatureIdWithContext> const& b) const {
      return a->LessThan(*b.Get());
    }
  };
  static std::uint32_t NextId();
  /// The instance count of the groups; 0 when they do not line up.
  static std::size_t InstanceCount(RecordGroups const& groups);
  /// Builds the N constraints, handing over those that `keep` accepts.
  template <class Keep>
  void Expand(Keep keep);

  ConstraintEngineMkII* m_pEngine = nullptr;
  SharedPtr<IConditionMkII> m_trigger;
  SharedPtr<IConditionMkII> m_target;
  SharedPtr<ConstraintMkIIOptions> m_options;
  CXString m_sLocation;
  CXString m_sMacro;
  std::uint32_t m_uiId;
  std::map<SharedPtr<FeatureIdWithContext>, bool, AddressLess> m_listCache;

  // Models live on several threads: ids are drawn from one atomic counter.
  static std::atomic<std::uint32_t> s_uiNextConstraintDefinitionId;
};

// ConstraintEngineMkII: the second-generation constraint engine: the constraint definitions that
// every deliverable adds, the run-time constraints generated from them, the message generators,
// the order numbers from which feature priorities are made, and the item counts of lists of
// collections whose constraints exist. Its host runs the constraints.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "FeatureIdWithContext.h"
#include "FeatureOrderNumbers.h"
#include "IConstraintEngineMkIIHost.h"
#include "IConstraintMsgGenerator.h"
#include "IConstraintsIntegratorMkII.h"
#include "SharedPtr.h"

class ConstrainableFeature;
class ConstraintMkII;
class FeatureInfo;
class IStateInfoManager;
class StateInfoManagerMkII;

class ConstraintEngineMkII : public IConstraintsIntegratorMkII {
 public:
  /// The first number AssignOrderNumber hands out.
  static constexpr LONG kFirstOrderNumber = 11;

  explicit ConstraintEngineMkII(SharedPtr<IConstraintEngineMkIIHost> host);
  ConstraintEngineMkII(ConstraintEngineMkII const&) = delete;
  ConstraintEngineMkII& operator=(ConstraintEngineMkII const&) = delete;
  ~ConstraintEngineMkII() override;

  /// True when the setting "tlmd-use-1st-gen-constraint-engine" (722) is not supported.
  bool IsMkIIEngineInUse() override;
  // The first-generation adding operations are the interface's: they register nothing here.
  using IConstraintsIntegratorMkII::AddConstraint;
  /// Kept until the first run-time constraint exists; empty pointers and known numbers are ignored.
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override;
  /// Context sets are the first-generation engine's; this engine keeps none.
  void AddContextSet(SharedPtr<ContextSet>) override {}
  /// The first generator of a message type stays.
  void AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator> generator) override;
  virtual SharedPtr<IConstraintMsgGenerator> GetConstraintMsgGenerator(
      IConstraintMsgGenerator::ConstraintMsgTypeEnum type) const;
  virtual void Dump() const {}

  /// Hands the host the engine, then initialises and expands every definition in number order.
  void Initialize();
  bool IsInitialized() const { return m_bInitialized; }
  /// Keeps the constraint; it may remove capabilities only when both its conditions can take part.
  void AddConstraint(SharedPtr<ConstraintMkII> constraint);
  /// The state-information manager over the host's records, built on first request.
  IStateInfoManager* GetStateInfoManager();
  /// The number of an address, 0 when none.
  LONG GetOrderNumber(FeatureIdWithContext const& address) const;
  /// The number of the path of these features (job features left out), 0 when none.
  LONG GetOrderNumber(FeatureId const* first, FeatureId const* last) const;
  /// The next number; stored for the address unless it has one already.
  LONG AssignOrderNumber(FeatureIdWithContext const& address);
  /// AssignOrderNumber for each address in turn.
  void AssignOrderNumbers(std::vector<FeatureIdWithContext> const& addresses);
  /// The same, taking the numbers from `built` (made by AddInOrder of the same addresses from
  /// `builtFirst` when it was empty) when this engine has none yet.
  void AssignOrderNumbers(std::vector<FeatureIdWithContext> const& addresses, FeatureOrderNumbers const& built,
                          LONG builtFirst);
  /// When a list of collections has grown, its new items get their constraints.
  void EnsureListOfCollectionsConstraints(SharedPtr<FeatureInfo> const& record);

  IConstraintEngineMkIIHost& GetHost() const { return *m_host.Get(); }

  /// The records of the features that a definition's conditions represent, each interned feature's
  /// gathered once while definitions are expanded: between the expansions of one walk nothing
  /// changes the settings a gathering reads, and every record it makes is found again later.
  using RepresentedRecords = std::map<ConstrainableFeature const*, std::vector<SharedPtr<FeatureInfo>>>;
  /// The records gathered in the walk under way; null outside a walk.
  RepresentedRecords* GetRepresentedRecordsOfWalk() const { return m_pWalkRecords; }
  std::size_t GetDefinitionCount() const { return m_definitions.size(); }
  /// The definitions held, in the order of their ids (the order they were made).
  std::vector<SharedPtr<ConstraintMkIIDefinition>> GetDefinitions() const {
    return {m_definitions.begin(), m_definitions.end()};
  }
  /// The run-time constraints, in number order.
  std::vector<ConstraintMkII*> GetConstraints() const;

 private:
  struct DefinitionLess {
    bool operator()(SharedPtr<ConstraintMkIIDefinition> const& a, SharedPtr<ConstraintMkIIDefinition> const& b) const;
  };
  struct ConstraintLess {
    bool operator()(SharedPtr<ConstraintMkII> const& a, SharedPtr<ConstraintMkII> const& b) const;
  };
  struct AddressLess {
    bool operator()(FeatureIdWithContext const& a, FeatureIdWithContext const& b) const { return a.LessThan(b); }
  };

  /// Makes the walk's gathered records available while it lives; an inner walk keeps the outer's.
  class ExpansionWalk {
   public:
    explicit ExpansionWalk(ConstraintEngineMkII& engine);
    ~ExpansionWalk();
    ExpansionWalk(ExpansionWalk const&) = delete;
    ExpansionWalk& operator=(ExpansionWalk const&) = delete;

   private:
    ConstraintEngineMkII& m_engine;
    RepresentedRecords m_records;
    bool m_bOuter;
  };

  SharedPtr<bool> m_inUse;
  SharedPtr<IConstraintEngineMkIIHost> m_host;
  std::unique_ptr<StateInfoManagerMkII> m_stateInfo;
  std::set<SharedPtr<ConstraintMkIIDefinition>, DefinitionLess> m_definitions;
  std::set<SharedPtr<ConstraintMkII>, ConstraintLess> m_constraints;
  std::map<LONG, SharedPtr<IConstraintMsgGenerator>> m_generators;
  FeatureOrderNumbers m_orderNumbers;
  LONG m_lNextOrderNumber = kFirstOrderNumber;
  std::map<FeatureIdWithContext, std::uint32_t, AddressLess> m_listItemCounts;
  bool m_bInitialized = false;
  RepresentedRecords* m_pWalkRecords = nullptr;
};

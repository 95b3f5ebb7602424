// ConstraintEngine: the engine object that serves a data model as its constraints integrator,
// over its host and the second-generation engine. Until the first-generation engine is built it
// holds no constraints of its own: definitions, context sets and message generators go on to the
// second-generation engine.
#pragma once

#include <memory>
#include <vector>

#include "ConstraintEngineHost.h"
#include "IConstraintsIntegratorMkII.h"

class ConstraintEngineMkII;
class IConstraintMsgGenerator;
class FeatureIdWithContext;
class IStateInfoManager;
class ValueId;

class ConstraintEngine : public IConstraintsIntegratorMkII {
 public:
  /// The engine over its host, which it owns, and the second-generation engine (may be null).
  static std::unique_ptr<ConstraintEngine> Create(std::unique_ptr<ConstraintEngineHost> host,
                                                  ConstraintEngineMkII* engineMkII);
  ConstraintEngine(ConstraintEngine const&) = delete;
  ConstraintEngine& operator=(ConstraintEngine const&) = delete;
  ~ConstraintEngine() override;

  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override;
  void AddContextSet(SharedPtr<ContextSet> contexts) override;
  /// Hands the generator to the second-generation engine.
  void AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator> generator) override;

  ConstraintEngineHost& GetConstraintEngineHost() { return *m_host; }
  /// Forgets the results of earlier rectifications.
  virtual void ClearListOfPreviousResults() {}
  virtual bool AreFeatureRestrictionsActive() const { return m_bRestricted; }
  virtual void SetFeatureRestrictions(std::vector<FeatureIdWithContext> const& features);
  virtual void RemoveFeatureRestrictions() { m_bRestricted = false; }
  virtual IStateInfoManager* GetStateInfoManager() { return nullptr; }
  /// Registers the option value at the alias path as an alias of the value at the path.
  virtual void AddOptionConstrAlias(FeatureIdWithContext const& feature, ValueId const& value,
                                    FeatureIdWithContext const& aliasFeature, ValueId const& aliasValue);

 private:
  ConstraintEngine(std::unique_ptr<ConstraintEngineHost> host, ConstraintEngineMkII* engineMkII);

  std::unique_ptr<ConstraintEngineHost> m_host;
  ConstraintEngineMkII* m_pEngineMkII;
  bool m_bRestricted = false;
};

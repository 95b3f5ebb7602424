// ConstrainableFeature: what a condition constrains: one feature with the contexts in which the
// constraint applies to it (included or excluded), and the engine records of all its instances.
#pragma once

#include <cstdint>
#include <vector>

#include "ConstraintEngineIds.h"
#include "ContextSet.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "SharedPtr.h"

class ConstraintEngineMkII;
class FeatureInfo;

class ConstrainableFeature {
 public:
  /// The job feature with no context.
  ConstrainableFeature();
  /// The feature at job level.
  explicit ConstrainableFeature(DataModelIds::tagFeatureEnum feature);
  explicit ConstrainableFeature(FeatureId const& feature);
  /// The address's feature in the address's context.
  explicit ConstrainableFeature(FeatureIdWithContext const& address);
  /// The feature in the given context.
  ConstrainableFeature(FeatureId const& feature, FeatureIdWithContext const& context);
  ConstrainableFeature(FeatureId const& feature, ContextSet const& contexts,
                       DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude);
  /// Shares the set.
  ConstrainableFeature(FeatureId const& feature, SharedPtr<ContextSet> const& contexts,
                       DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude);
  ConstrainableFeature(ConstrainableFeature const& other) = default;
  ConstrainableFeature& operator=(ConstrainableFeature const& other);
  ~ConstrainableFeature() = default;

  FeatureId const& GetFeatureId() const { return m_feature; }
  ContextSetIterator GetContextSetIterator() const { return m_contexts->GetIterator(); }
  std::uint32_t GetNumberOfContexts() const { return m_contexts->GetSize(); }
  DataModelIds::tagSetIncludeOrExcludeEnum GetIncludeOrExcludeEnum() const { return m_eIncludeOrExclude; }
  ConstraintEngineMkII* GetConstraintEngineMkII() const { return m_pEngine; }

  void Initialize(ConstraintEngineMkII* engine) { m_pEngine = engine; }
  /// Whether the feature instance is one of this feature's.
  bool IsRepresented(FeatureIdWithContext const& instance) const;
  /// Whether the context concerns this feature: a listed context lies at or below it.
  bool IsContextInvolved(FeatureIdWithContext const& context) const;
  /// Appends the records of all instances (the engine's, created when missing); needs the engine.
  void GetAllRepresentedFeatures(std::vector<SharedPtr<FeatureInfo>>& records) const;

  bool operator==(ConstrainableFeature const& other) const;
  /// Feature enum, then context set, then include before exclude: a strict order.
  bool operator<(ConstrainableFeature const& other) const;
  void Dump(bool, std::uint64_t) const {}

 private:
  /// GetAllRepresentedFeatures without the walk's records.
  void GatherRepresentedFeatures(std::vector<SharedPtr<FeatureInfo>>& records) const;

  FeatureId m_feature;
  SharedPtr<ContextSet> m_contexts;
  DataModelIds::tagSetIncludeOrExcludeEnum m_eIncludeOrExclude = DataModelIds::SET_INCLUDE;
  ConstraintEngineMkII* m_pEngine = nullptr;
};

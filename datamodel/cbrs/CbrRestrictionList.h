// CbrRestrictionList: what one context-based restriction forbids, read from its "restricted"
// settings (with the special rules for job types, saved jobs and trays) and turned into the
// conditions of its constraints.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ConstraintEngineIds.h"
#include "FeatureId.h"
#include "SharedPtr.h"
#include "ValueId.h"

class CbrConstraintServices;
class CbrRestriction;
class Condition;
class DataModelObserverInterfaces;
class SettingIdWithContext;
class Settings;

class CbrRestrictionList {
 public:
  using SharedRestriction = SharedPtr<CbrRestriction>;
  using SharedPath = SharedPtr<SettingIdWithContext>;

  /// The restrictions of the item at `itemPath`; null when the item is invalid.
  static std::unique_ptr<CbrRestrictionList> CreateFromSettings(SettingIdWithContext const& itemPath,
                                                                Settings const& settings);

  CbrRestrictionList();
  CbrRestrictionList(CbrRestrictionList const& other);
  CbrRestrictionList& operator=(CbrRestrictionList const& other);
  ~CbrRestrictionList();

  std::uint32_t GetNumberOfCbrRestrictions() const { return static_cast<std::uint32_t>(m_restrictions.size()); }
  /// ExceptionIndexOutOfBounds at or beyond the count.
  CbrRestriction const& GetCbrRestriction(std::uint32_t index) const;
  /// The feature of the last restriction; the root feature when there is none.
  FeatureId GetTargetFeature() const;
  /// The values of all restrictions, in order.
  std::vector<ValueId> GetRestrictedValues() const;
  /// Only the restriction that forbids `value` of `feature`, without rollback.
  void ReplaceRestrictionList(FeatureId const& feature, ValueId const& value);
  /// Appends a restriction (shared).
  void AddCbrRestriction(SharedRestriction const& restriction);

  bool operator==(CbrRestrictionList const& other) const;

  /// The conditions of constraint `index`: every restriction but the last joins `trigger`, the
  /// last `target`. True when this was the last constraint of the list.
  bool PopulateConstraintConditions(CbrConstraintServices& services, DataModelObserverInterfaces& interfaces,
                                    unsigned int index, SharedPtr<Condition>& trigger, SharedPtr<Condition>& target,
                                    bool testOnly) const;

 private:
  /// One restriction's part of constraint `index`; false when the restriction makes more.
  bool PopulateConstraintCondition(CbrConstraintServices& services, DataModelObserverInterfaces& interfaces,
                                   unsigned int index, CbrRestriction const& restriction,
                                   SharedPtr<Condition>& condition, DataModelIds::tagComparisonEnum comparison,
                                   bool testOnly) const;
  bool PopulateFromSettings(SettingIdWithContext const& itemPath, Settings const& settings);
  bool GenerateCbrRestrictionsFromListOfSettings(Settings const& settings, std::vector<SharedPath> const& list,
                                                 bool isRestricted, std::vector<SharedPath>& candidates);
  void GenerateCbrRestrictionsFromSupportedFeatureList(Settings const& settings, SettingIdWithContext const& path,
                                                       bool isRestricted, bool mapJobTypes,
                                                       std::vector<SharedPath>& candidates);
  void AddCbrRestrictionToList(Settings const& settings, FeatureId const& feature, std::vector<ValueId> const& values,
                               bool notAllowed, std::vector<SharedPath>& candidates);

  std::vector<SharedRestriction> m_restrictions;
};

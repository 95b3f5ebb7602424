// CbrList: the context-based restrictions of one import, read from the CBR settings at one moment
// for one application, with the saved-job rule, the groups of a report and the constraints.
#pragma once

#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "FeatureId.h"
#include "SharedPtr.h"
#include "ValueId.h"

class CbrConstraintServices;
class CbrInstance;
class DataModelObserverInterfaces;
class JobCreationTimes;
class ProductStringLoader;
class SettingIdWithContext;
class Settings;

class CbrList {
 public:
  using SharedInstance = SharedPtr<CbrInstance>;

  /// The valid restrictions of the list below `where`; never null.
  static SharedPtr<CbrList> CreateFromSettings(SettingIdWithContext const& where, Settings const& settings,
                                               int const& timeDelta, ValueId const& currentApplication,
                                               std::tm const& now);

  CbrList();
  CbrList(CbrList const& other);
  CbrList& operator=(CbrList const& other);
  ~CbrList();

  /// Shares the instance.
  void AddCbrInstance(SharedInstance const& instance);
  /// Adds a copy.
  void AddCbrInstance(CbrInstance const& instance);
  std::uint32_t GetNumberOfCbrInstances() const { return static_cast<std::uint32_t>(m_instances.size()); }
  /// ExceptionIndexOutOfBounds at or beyond the count.
  CbrInstance const& GetCbrInstance(std::uint32_t index) const;

  /// The constraints of every instance, in order.
  void AddCbrConstraints(CbrConstraintServices& services, DataModelObserverInterfaces& interfaces, bool testOnly) const;
  /// Copies of the instances grouped by the display name of their target feature, in the order of
  /// each group's first instance, keyed by that instance's target feature.
  void GetCbrInstancesByTargetFeature(ProductStringLoader const& loader,
                                      std::vector<std::pair<FeatureId, CbrList>>& groups) const;
  /// Each instance's restricted values inserted at the front.
  void GetAllRestrictedValues(std::vector<ValueId>& values) const;
  /// Each instance's restricted and exempt applications inserted at the front.
  void GetAllApplicationRelatedValues(std::vector<ValueId>& restricted, std::vector<ValueId>& exempt) const;
  /// The merged times of every context with a time restriction; false when none has one.
  bool GetAllRestrictedDateTimes(JobCreationTimes& times) const;

 private:
  void PopulateFromSettings(SettingIdWithContext const& where, Settings const& settings, int timeDelta,
                            ValueId const& currentApplication, std::tm const& now);
  /// Saved jobs: restrictions of saving add restrictions of the saved-job types.
  void ApplySavedJobRule();

  std::vector<SharedInstance> m_instances;
};

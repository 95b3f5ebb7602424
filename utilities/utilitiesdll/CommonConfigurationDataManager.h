// CommonConfigurationDataManager: stored policy documents turned into lists of entries: the common
// configuration of a model and queue, and the mobile product's defaults merged with the
// administrator's enforced settings.
#pragma once

#include <vector>

#include "CXString.h"
#include "ConfigDataStruct.h"
#include "DefaultsConfigurationManager.h"

/// Stateless; XML errors are caught inside and reported as false or source 0.
class CommonConfigurationDataManager {
 public:
  CommonConfigurationDataManager() = default;
  virtual ~CommonConfigurationDataManager() = default;

  /// Appends the policy's entries for this model and queue; false only when the result cannot
  /// be read back.
  bool GetCommonConfigurationSettings(std::vector<ConfigDataStruct>& entries, CXString const& model,
                                      CXString const& queue, bool allowCheck);
  /// Appends the stored mobile defaults; true when the list then holds an entry.
  bool GetSdrDefaultsData(std::vector<ConfigDataStruct>& entries);
  /// Stores the entries as the mobile defaults; nothing is stored on a failure.
  void PersistSdrDefaultsData(std::vector<ConfigDataStruct> const& entries);
  /// Appends the administrator's configuration for the mobile product; its source.
  DefaultsConfigurationManager::CommonDefaultsSource GetAdminConfigurationDataForSdr(
      std::vector<ConfigDataStruct>& entries);
  /// The mobile defaults with the administrator's enforced settings put over them.
  bool GetSdrConfigurationSettings(std::vector<ConfigDataStruct>& entries);

  static const CXString s_EnforcedSetting;
};

// CommonFeatureConfigMgr: the administrator's configuration policy for common features, turned
// once into numeric policy records (context, feature, value kind, value, enforcement).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CXString.h"
#include "ConfigDataStruct.h"

class CommonConfigurationDataManager;

/// One enforced or defaulted feature value of the policy.
struct EnforcedFeatureRecord {
  std::uint32_t context;      ///< 1 document feature, 2 printer feature
  std::uint32_t featureId;
  std::uint32_t valueKind;
  std::uint32_t valueId;
  std::uint32_t enforcement;  ///< 0 none, 1 "EnforcedDefault", 2 "EnforcedSetting"
  friend bool operator==(EnforcedFeatureRecord const&, EnforcedFeatureRecord const&) = default;
};

class CommonFeatureConfigMgr {
 public:
  /// Mode 2 merges the mobile configuration with the common one; any other reads the common one.
  CommonFeatureConfigMgr(CXString const& firstId, CXString const& secondId, int mode);
  virtual ~CommonFeatureConfigMgr();
  CommonFeatureConfigMgr(CommonFeatureConfigMgr const&) = delete;
  CommonFeatureConfigMgr& operator=(CommonFeatureConfigMgr const&) = delete;

  /// The policy's records into `records`; read once, then copied. False when the policy is empty.
  bool GetEnforcedFeatureSettings(std::vector<EnforcedFeatureRecord>& records);

  /// The records one entry gives, in order; none for a setting name it does not know.
  static std::vector<EnforcedFeatureRecord> TranslateEntry(ConfigDataStruct const& entry);

 private:
  void ReadEntries();

  CXString m_firstId;
  CXString m_secondId;
  int m_mode;
  std::unique_ptr<CommonConfigurationDataManager> m_pManager;
  std::vector<ConfigDataStruct> m_commonEntries;
  std::vector<ConfigDataStruct> m_entries;
  std::vector<EnforcedFeatureRecord> m_records;
};

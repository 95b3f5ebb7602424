// AutoConfig: the background helper that learns a printer's installable options. It reads the
// model's auto-configuration mapping file, asks the device over SNMP for the objects the file
// names, maps the answers to feature values and sets them in the data model in one mass change.
#pragma once

#include <map>
#include <vector>

#include "AutoConfigInfo.h"
#include "ThreadedBidi.h"

class DeviceSnmpSession;

class AutoConfig : public ThreadedBidi {
 public:
  /// The seed of this helper's cache record (its own, not the common one).
  static constexpr unsigned long kAutoConfigCacheSeed = 0x41434647ul;

  explicit AutoConfig(CXString const& community);
  ~AutoConfig() override;

  bool AllowEmptyPortCaseToExecute() override;

  /// Appends, for each result that is not a variable and not empty, its feature name and value.
  void GetFeatureValuePairs(std::vector<CXString>& names, std::vector<CXString>& values);
  /// Takes the product data and applies the mapping file's defaults, with no device query.
  void SetDefaults(ProductData const& productData, FeatureServices& services);

  /// For tests and the host command: the entries of the last run, and the cached ones.
  std::vector<AutoConfigInfo> GetParsedList();
  std::vector<AutoConfigInfo> GetCachedList();

 protected:
  HANDLE RunDownloadThread() override;
  bool UpdateDataModelWithBidiInfo() override;
  bool UpdateDataModelWithCachedBidiInfo() override;
  bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
  bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

  /// The worker's work: the file, the parsing and the queries; true when every query ran.
  bool RunAutoConfig();
  /// The mapping file: the product data's file of the key "AUTO".
  virtual bool LoadMappingFile(ByteBuffer& file);

 private:
  bool GetAutoFile();
  void ParseAutoConfigMappings();
  bool ExecuteQueries(std::vector<AutoConfigInfo>& entries);
  void QueryEntry(DeviceSnmpSession& snmp, CXString const& address, AutoConfigInfo& entry);
  void UpdateDataModel_Internal(FeatureServices& services, std::vector<AutoConfigInfo> const& entries);
  static void MapQueryResult(AutoConfigInfo& entry, SimpleOID const& answer);

  std::vector<AutoConfigInfo> m_parsedList;
  std::vector<AutoConfigInfo> m_cachedList;
  struct CompareText {
    bool operator()(CXString const& a, CXString const& b) const { return a.Compare(b) < 0; }
  };
  std::map<CXString, CXString, CompareText> m_variables;
  ByteBuffer m_mappingFile;
  CXString m_community;
  bool m_firstRun = false;
};

// DataSourceProvider: the plug-in's side of the data-source exchange with the workflow engine:
// the list of data sources it hands out and, per printer, the data model's cached information
// blob and exported state, trusted only while the device's installable options are unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ByteBuffer.h"
#include "tlmwin/types.h"

class DataCache;
class DataSource;

/// One data source handed to the workflow: its kind and the object (null when its creation failed).
struct DataSourceListEntry {
  std::uint32_t kind;
  DataSource* source;
};

class DataSourceProvider {
 public:
  /// Answers of the checks: the blob matches the current options, does not, or cannot be judged.
  static constexpr std::uint8_t kStale = 0;
  static constexpr std::uint8_t kValid = 1;
  static constexpr std::uint8_t kUndecided = 255;

  DataSourceProvider();
  virtual ~DataSourceProvider();
  DataSourceProvider(DataSourceProvider const&) = delete;
  DataSourceProvider& operator=(DataSourceProvider const&) = delete;

  /// Appends the provider's data sources to `list`.
  virtual void GetDataSources(std::vector<DataSourceListEntry>& list) = 0;
  /// Stores the data model's information blob, then refreshes the installable-options stamp.
  virtual void SaveDataModelInfoNuggets(HANDLE printer, ByteBuffer const& bytes);
  /// Whether the stored information blob still fits the device's options.
  virtual std::uint8_t CheckDataModelInfoNuggets(HANDLE printer);
  /// Deletes the information blob and the stamp.
  virtual void DeleteDataModelInfoNuggets(HANDLE printer);
  /// The stored information blob; empty when there is none.
  virtual void GetDataModelInfoNuggets(HANDLE printer, ByteBuffer& bytes);
  /// Copies the machine-wide information blob and stamp into the current user's cache.
  virtual void CopyDataModelInfoNuggetsToUser(HANDLE printer);
  virtual void SaveDataModelState(HANDLE printer, ByteBuffer const& bytes);
  virtual std::uint8_t CheckDataModelState(HANDLE printer);
  virtual void DeleteDataModelState(HANDLE printer);
  virtual void GetDataModelState(HANDLE printer, ByteBuffer& bytes);

 private:
  DataCache* PortCache(HANDLE printer);
  DataCache& PrinterCache(HANDLE printer);
  void Save(HANDLE printer, WCHAR const* value, ByteBuffer const& bytes);
  std::uint8_t Check(HANDLE printer, WCHAR const* value);
  void Delete(HANDLE printer, WCHAR const* value);
  void Get(HANDLE printer, WCHAR const* value, ByteBuffer& bytes);
  void RefreshInstallableOptionsStamp(HANDLE printer);

  std::unique_ptr<DataCache> m_pDataCache;
};

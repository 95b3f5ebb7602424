// XMLConfigFileManager: the configuration policy reduced for one model and queue, kept in the
// data cache, and the configuration of the mobile driver product kept in the per-user data.
#pragma once

#include <memory>

#include "ByteBuffer.h"
#include "CXString.h"
#include "DefaultsConfigurationManager.h"

class DataCache;

/// Made for one request. Bad or missing policies are answered, never raised.
class XMLConfigFileManager {
 public:
  /// Builds the "XMLConfiguration" cache of the current user, or none when it cannot be made.
  XMLConfigFileManager();
  XMLConfigFileManager(XMLConfigFileManager const&) = delete;
  XMLConfigFileManager& operator=(XMLConfigFileManager const&) = delete;
  virtual ~XMLConfigFileManager();

  /// The normalised document for this model and queue; true when it is not empty.
  bool GetCommonConfigurationData(ByteBuffer& output, CXString const& model, CXString const& queue, bool allowCheck);
  /// The normalised document for the mobile driver product and where it came from.
  DefaultsConfigurationManager::CommonDefaultsSource GetSdrConfigData(ByteBuffer& output);

  static const CXString s_CacheName;
  static const CXString s_SdrSubKey;
  static const CXString s_SdrConfigFile;
  static const CXString s_SdrTimeStampLow;
  static const CXString s_SdrTimeStampHigh;
  static const CXString s_SdrModelAndQueue;

 protected:
  /// Parses the policy and reduces it for the model and queue into `output`; false (after an
  /// optional message box) on any failure.
  bool ParseConfigurationFile(ByteBuffer const& policy, ByteBuffer& output, CXString const& model,
                              CXString const& queue);
  /// Deletes the cached result and drops the cache for the rest of this object's life.
  void ClearCache();
  /// The machine-wide "ShowParseErrors", false when not set.
  bool ShouldPopMessageBoxOnException();

 private:
  void DeleteSdrValues();

  std::unique_ptr<DataCache> m_pCache;
};

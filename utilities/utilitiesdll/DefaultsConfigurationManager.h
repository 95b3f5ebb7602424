// DefaultsConfigurationManager: the administrator's configuration files in the repository folder
// named in the machine-wide registry: default sets per queue, model and family, and the common
// policy file with its per-user copy and refresh interval.
#pragma once

#include <cstdint>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"

/// Stateless; no operation raises for a missing repository, file or value.
class DefaultsConfigurationManager {
 public:
  /// Where a policy came from.
  enum CommonDefaultsSource {
    NoCommonDefaults = 0,        ///< no policy
    CommonDefaultsFromFile = 1,  ///< read anew from the file
    CommonDefaultsStored = 2,    ///< the stored copy, unchanged
  };

  DefaultsConfigurationManager() = default;
  virtual ~DefaultsConfigurationManager() = default;

  /// The first default set that exists among the queue's ".que", the model's ".mdl" (when the
  /// model is named) and the family's ".fam" (when the family is named); false when none does.
  /// Names with a path separator, ":" or ".." are not tried. Read failures raise.
  bool GetFullFeatureSetDefaults(CXString const& family, CXString const& model, CXString const& queue, ByteBuffer& out);
  /// The common policy: read anew when checking is allowed and due, else the per-user copy, which
  /// is used only while it equals the repository's file; a file that cannot be read gives no policy.
  CommonDefaultsSource GetCommonFeatureDefaults(ByteBuffer& out, bool allowCheck);
  /// The last-write time of the common policy file; false without one.
  bool GetConfigFileModifiedTime(FILETIME& out);

  /// Seconds since 1970.
  static std::int64_t GetCurrentTimeInSeconds();

  static const CXString s_CommonConfigFileName;

 protected:
  /// "RepositoryUNCPath", empty when not set.
  CXString GetConfigurationFilePathFromRegistry();
  /// "CacheExpirationInMinutes", 1440 when not set.
  long GetConfigurationTimeoutFromRegistry();
  /// Whether the last check lies more than the time-out in the past (or was never made).
  bool IsTimeToCheckForNewConfigurationFile();
  /// Records a check that found no file: the copy emptied, its time stamps gone.
  void HandleNoXMLConfigurationFile();

 private:
  /// Reads the common file into `out` and stores it as the per-user copy with its time.
  bool TakeCommonFile(CXString const& path, FILETIME const& fileTime, ByteBuffer& out);
};

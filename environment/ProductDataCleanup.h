// ProductDataCleanup: removal of the product-data folders of drivers that are gone and of the
// per-printer registry keys and DEVMODE cache files of printers that are gone.
#pragma once

#include <vector>

#include "CXString.h"

/// The static cleanup operations of the product data; ProductData offers them as its own.
class ProductDataCleanup {
 public:
  /// The registry hive a key cleanup works on.
  enum CleanupTarget {
    CLEANUP_DEFAULT_USER = 0,              ///< ".default" below HKEY_USERS
    CLEANUP_CURRENT_USER = 1,              ///< HKEY_CURRENT_USER, with the client's identity
    CLEANUP_LOCAL_MACHINE = 2,             ///< HKEY_LOCAL_MACHINE
    CLEANUP_TERMINAL_SERVER_INSTALL = 3,   ///< the terminal server's install hive
  };

  /// The product-data folder name of every installed driver of this system; false when the
  /// drivers cannot be enumerated.
  static bool EnumerateProductDataFoldersUsedByInstalledDrivers(std::vector<CXString>& folders);
  /// Deletes the product-data folders that no installed driver uses; false when the folders
  /// cannot be examined.
  static bool DeleteOrphanedProductDataFolders();
  /// The per-printer key name of every installed printer and connection; false when the
  /// printers cannot be enumerated.
  static bool EnumeratePerPrinterRegKeysForInstalledPrinters(std::vector<CXString>& keys);
  /// "<folder>Talmo\l2c_<hash of user>_<hash of printer key>.tmp"; creates "<folder>Talmo\".
  static CXString GenerateDmCacheFileName(CXString const& printerKey, CXString const& user, CXString const& folder);
  /// Deletes the per-printer keys (and their cache files) of printers that no longer exist in
  /// the target hive. False when the hive or the printers cannot be read, or on a failure.
  static bool DeleteOrphanedPerPrinterRegKeys(CleanupTarget target);
};

// MRUReaderWriter: per-user, per-printer lists of the values most recently entered for some
// features, newest first, kept as numbered string values in the driver's registry data.
#pragma once

#include <vector>

#include "CXString.h"
#include "tlmwin/types.h"

namespace DataModelIds {
enum tagFeatureEnum : LONG;
}  // namespace DataModelIds

/// One list of the table: its feature, its length and the name of its registry key.
struct _MRU_PERSISTENCE_DATA {
  DataModelIds::tagFeatureEnum feature;
  LONG maximumEntries;
  CXString listKeyName;
};

/// The lists of one printer. Every operation does nothing before Initialize or for a feature
/// without a list, and none raises: registry failures count as empty slots or skipped writes.
class MRUReaderWriter {
 public:
  MRUReaderWriter();

  /// Binds the object to the printer's registry key.
  void Initialize(CXString const& printerName);
  /// Appends the list's non-empty entries, newest first.
  void GetMostRecentlyUsedStrings(DataModelIds::tagFeatureEnum feature, std::vector<CXString>& values);
  /// Puts `value` at the front of the list, removing it from its old place (or dropping the
  /// oldest entry when it was not there).
  void UpdateMostRecentlyUsedValues(DataModelIds::tagFeatureEnum feature, CXString const& value);
  /// Deletes the list.
  void ClearMostRecentlyUsedValues(DataModelIds::tagFeatureEnum feature);

 private:
  _MRU_PERSISTENCE_DATA const* findMRUDataByFeature(DataModelIds::tagFeatureEnum feature) const;
  CXString ListKey(_MRU_PERSISTENCE_DATA const& list) const;

  int m_numberOfLists;
  CXString m_printerKey;
  bool m_initialized;
};

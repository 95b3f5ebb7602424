// PageSizeDimensionIndex: the page-size dictionary's index by the two sides of a size, whichever
// is given as the width.
#pragma once

#include "DictionaryIndexWithDuplicate.h"
#include "Dimension.h"
#include "PageSizeDictionaryEntry.h"

/// One key per size: its sides in whole millimetres, the long side above the short one.
class PageSizeDimensionIndex : public DictionaryIndexWithDuplicate<int, PageSizeDictionaryEntry> {
 public:
  PageSizeDimensionIndex() = default;
  ~PageSizeDimensionIndex() override = default;
  /// (long side + 1) * 65536 + short side for sides below 32768 mm, in 32-bit arithmetic.
  int CreateUniqueIdFromWidthAndLength(Dimension const& width, Dimension const& length) const;
  int GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int keyNumber, bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(int const& key) const override;
  void Dump() const override {}
};

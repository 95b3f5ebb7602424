// PageSizeTable: the rows of the predefined paper sizes, generated at build time from
// tables/pageSizes.tsv.
#pragma once

#include <cstddef>

#include "DataModelIds.h"
#include "tlmwin/types.h"

/// One predefined size as the page-size dictionary's constructor adds it.
struct PageSizeTableRow {
  LONG value;                     // the value enum of "tlmd-media-size-option"
  WCHAR const* name;              // its keyword, for review and dumps
  LONG width;                     // thousandths of a millimetre, the smaller side
  LONG length;                    // thousandths of a millimetre
  bool inches;                    // shown in inches, else in millimetres
  DataModelIds::PageSizeTypeEnum type;
  LONG paperId;                   // the DEVMODE paper-size number; 0 for none
  WCHAR const* adobeName;         // the PostScript page-size name; may be empty
  WCHAR const* printSchemaName;   // the PageMediaSize option name
  bool predefined;                // the predefined-option-name flag
};

struct PageSizeTable {
  PageSizeTableRow const* rows;
  std::size_t count;
  /// The rows of tables/pageSizes.tsv, in file order.
  static PageSizeTable const& Generated();
};

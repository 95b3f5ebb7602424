// The tables of product strings as the build makes them from their TSV files: for a feature or a
// value, the text numbers that name it, each for the families and products of its row.
#pragma once

#include <cstddef>

#include "tlmwin/types.h"

/// One text number of a feature or value. The row applies to a printer of one of its families (a
/// bit per family, counted from Pendra 8430; none: any) and one of its products (none: any).
struct ProductStringRow {
  LONG key;
  unsigned families;
  WCHAR const* const* products;
  std::size_t productCount;
  UINT text;
};

/// The rows of one table; the rows of an enum stand together, the first that applies wins.
struct ProductStringTable {
  ProductStringRow const* rows;
  std::size_t count;
};

/// Every table the product strings are chosen from, in the order a value tries them.
struct ProductStringTables {
  ProductStringTable features;
  ProductStringTable pendra;   // the Pendra family's output bins and paper types
  ProductStringTable stock;    // paper types of printers that name their stock the library's way
  ProductStringTable quality;  // print-quality texts of some families and products
  ProductStringTable sorvik;   // output bins of early Sorvik platforms
  ProductStringTable cavrel;   // output bins of the Cavrel family
  ProductStringTable qkax;     // output bins of the product QKAX
  ProductStringTable olvarin;  // output bins of Olvarin printers without the job-ticket option
  ProductStringTable morvane;  // output bins of Morvane printers without the job-ticket option
  ProductStringTable general;  // every other value's text

  /// The tables the build generated for the driver.
  static ProductStringTables const& Generated();
};

// The generated tables of the value dictionary as the build makes them from their TSV files.
#pragma once

#include <cstddef>

#include "AttributeValue.h"
#include "tlmwin/types.h"

/// One value row: its enum, its owning features in order, its syntax and keyword.
struct ValueTableRow {
  LONG value;
  LONG const* features;
  std::size_t featureCount;
  AttributeValue::AttributeValueEnum syntax;
  WCHAR const* name;
};

/// The rows of one table, in the order they are added.
struct ValueTable {
  ValueTableRow const* rows;
  std::size_t count;
};

/// The ten tables of the value dictionary, in the order the constructor adds them.
struct ValueDictionaryTables {
  ValueTable some;
  ValueTable stock;
  ValueTable inputTray;
  ValueTable moreStatus;
  ValueTable ms;
  ValueTable color;
  ValueTable finishing;
  ValueTable lanFax;
  ValueTable more;
  ValueTable more2;

  /// The tables the build generated for the driver.
  static ValueDictionaryTables const& Generated();
};

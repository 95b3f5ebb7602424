// The generated tables of the capability dictionary as the build makes them from their TSV files:
// the capability rows and the three sets of capability ids the naming rules read.
#pragma once

#include <cstddef>

#include "AttributeValue.h"
#include "CpssSyntax.h"
#include "DataModelIds.h"
#include "tlmwin/types.h"

/// One capability row. A list row describes one item of a list-valued capability.
struct CapabilityTableRow {
  WCHAR const* name;
  LONG feature;
  DataModelIds::CapabilityTypeEnum type;
  bool listForm;
  AttributeValue::AttributeValueEnum valueKind;
  CpssSyntax::CpssSyntaxEnum syntax;
  DataModelIds::SpecScopeEnum scope;
};

struct CapabilityTable {
  CapabilityTableRow const* rows;
  std::size_t count;
};

/// One member of a set of capability ids.
struct CapabilityIdRow {
  LONG feature;
  DataModelIds::CapabilityTypeEnum type;
};

struct CapabilityIdSet {
  CapabilityIdRow const* rows;
  std::size_t count;
};

/// The seven tables in the order the constructor adds them, and the three sets.
struct CapabilityDictionaryTables {
  CapabilityTable first;
  CapabilityTable additional1;
  CapabilityTable additional2;
  CapabilityTable additional3;
  CapabilityTable additional4;
  CapabilityTable additional5;
  CapabilityTable additional6;
  CapabilityIdSet scopeExceptions;
  CapabilityIdSet rangeNames;
  CapabilityIdSet possibleNames;

  /// The tables the build generated for the driver.
  static CapabilityDictionaryTables const& Generated();
};

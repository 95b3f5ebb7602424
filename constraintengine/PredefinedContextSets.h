// PredefinedContextSets: the table of the forty-five predefined context sets (generated from
// tables/contextSets.tsv) and the per-thread cache through which ContextSet's static functions
// build each set once on each thread.
#pragma once

#include <cstddef>

#include "ContextSet.h"

namespace PredefinedContextSets {

/// A member: the feature numbers of a path from the job root, outermost first, 0 after the last.
using PathRow = int[4];

/// A set of the table: its function's name, its cache key and its members' rows in the path table.
struct Entry {
  char16_t const* name;
  int key;
  std::size_t firstPath;
  std::size_t pathCount;
  ContextSet const& (*get)();
};

struct Table {
  Entry const* entries;
  std::size_t entryCount;
  PathRow const* paths;
  std::size_t pathCount;
};

/// The generated table, in the data file's order.
Table Generated();

/// The set of the key as cached for the calling thread, built and cached on first use; the key
/// must be one of the table's.
ContextSet const& Get(int key);

}  // namespace PredefinedContextSets

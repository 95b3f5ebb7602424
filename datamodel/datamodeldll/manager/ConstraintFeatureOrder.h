// ConstraintFeatureOrder: the fixed order in which both constraint engines rank features, as the
// build generates it from its table (tables/constraintFeatureOrder.tsv).
#pragma once

#include <span>

struct ConstraintFeatureOrder {
  /// One entry: the feature numbers of a path, outermost first, 0 after the last.
  struct Entry {
    long features[4];
  };
  /// Every entry in order, features that may not exist included.
  static std::span<Entry const> Entries();
};

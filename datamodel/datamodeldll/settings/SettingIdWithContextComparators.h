// SettingIdWithContextComparators: the conceptual order of setting paths (the elements' own
// order rather than their checksums), as a comparator and as the policy of shared paths.
#pragma once

#include "SettingIdWithContext.h"

/// The first's ConceptuallyLessThan of the second.
struct SettingIdWithContextConceptualLessThanComparator {
  bool operator()(SettingIdWithContext const& a, SettingIdWithContext const& b) const {
    return a.ConceptuallyLessThan(b);
  }
};

/// SharedPtr policy: equality by IsEqual, order by ConceptuallyLessThan.
struct SettingIdWithContextConceptualCompare {
  static bool IsEqual(SettingIdWithContext const* a, SettingIdWithContext const* b) { return a->IsEqual(*b); }
  static bool IsLess(SettingIdWithContext const* a, SettingIdWithContext const* b) {
    return a->ConceptuallyLessThan(*b);
  }
};

// SortedXmlOutputAttributeComparator: the order in which the attributes of one list are written
// as XML elements: "tlmd-job" first, then by feature name with each feature's capabilities
// before it; set items by their values.
#pragma once

class Attribute;

class SortedXmlOutputAttributeComparator {
 public:
  /// True when `a` is written before `b`; two attributes neither of which is before the other
  /// are one element, and the second is left out. Raises ExceptionInappropriateAttributeId for
  /// ids that cannot be elements.
  static bool LessThan(Attribute const& a, Attribute const& b);

  bool operator()(Attribute const* a, Attribute const* b) const { return LessThan(*a, *b); }
};

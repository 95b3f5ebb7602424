// AttributeFilter: decides which features and contexts a translator writes or reads. Only the
// base is here; the filters themselves come with the translators.
#pragma once

class AttributeFilter {
 public:
  AttributeFilter() = default;
  AttributeFilter(AttributeFilter const&) = default;
  AttributeFilter& operator=(AttributeFilter const&) = default;
  virtual ~AttributeFilter() = default;
};

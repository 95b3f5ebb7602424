// ContextSet: the members of a set of contexts.
#include "ContextSet.h"

#include <memory>

void ContextSet::Add(FeatureIdWithContext const& context) {
  auto copy = std::make_unique<FeatureIdWithContext>(context);
  SharedPtr<FeatureIdWithContext const> member(copy.get());
  copy.release();  // the shared pointer owns it now
  m_members.push_back(member);
}

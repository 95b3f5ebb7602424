// ContextFeatureInfo: the item counts of a list of collections.
#include "ContextFeatureInfo.h"

#include "IConstraintEngineMkIIHost.h"

ContextFeatureInfo::ContextFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine)
    : FeatureInfo(FIKE_CONTEXT, address, engine) {}

ContextFeatureInfo::~ContextFeatureInfo() = default;

std::uint32_t ContextFeatureInfo::GetItemCount() {
  if (!m_bItemCountRead) {
    m_uiItemCount = GetHost().GetListValueCount(GetFeatureIdWithContext());
    m_bItemCountRead = true;
  }
  return m_uiItemCount;
}

void ContextFeatureInfo::ResetCurrentValueCache() {
  if (m_bItemCountRead) m_uiFirstItemCount = m_uiItemCount;
  m_bItemCountRead = false;
  FeatureInfo::ResetCurrentValueCache();
}

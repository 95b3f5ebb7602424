// AttributeId: kind names and the resolution of generic list-item components.
#include "AttributeId.h"

#include "ListOfValuesItemId.h"

AttributeId::~AttributeId() = default;

CXString AttributeId::GetDumpDisplayString(bool) const { return GetTypeDebugDisplayString(); }

CXString AttributeId::GetDebugDisplayString(AttributeIdEnum kind) {
  switch (kind) {
    case AIE_FEATUREID: return CXString(u"Feature");
    case AIE_CAPABILITYID: return CXString(u"Capability");
    case AIE_LISTOFVALUESITEMID: return CXString(u"ItemId");
    case AIE_VALUEID: return CXString(u"ValueId");
  }
  return CXString(u"UNKNOWN!");
}

std::unique_ptr<AttributeId> AttributeId::ResolveToSpecificAttributeId(std::vector<ListOfValuesItemId>& indices) const {
  if (m_eType != AIE_LISTOFVALUESITEMID || indices.empty()) return Clone();
  auto resolved = std::make_unique<ListOfValuesItemId>(indices.front().GetItemIndex());
  indices.erase(indices.begin());
  return resolved;
}

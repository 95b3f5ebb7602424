// SharedAttributeIdCopy: the copy by the identifier's exact class.
#include "SharedAttributeIdCopy.h"

#include <typeinfo>

#include "CapabilityId.h"
#include "FeatureId.h"
#include "ListOfValuesItemId.h"

SharedPtr<AttributeId, AttributeIdCompare> SharedAttributeIdCopy(AttributeId const& id) {
  using Shared = SharedPtr<AttributeId, AttributeIdCompare>;
  // By the exact class: a class derived from one of these is copied whole by its own clone.
  std::type_info const& type = typeid(id);
  if (type == typeid(FeatureId)) return Shared::Make<FeatureId>(static_cast<FeatureId const&>(id));
  if (type == typeid(ListOfValuesItemId)) return Shared::Make<ListOfValuesItemId>(static_cast<ListOfValuesItemId const&>(id));
  if (type == typeid(CapabilityId)) return Shared::Make<CapabilityId>(static_cast<CapabilityId const&>(id));
  return Shared(id.Clone().release());
}

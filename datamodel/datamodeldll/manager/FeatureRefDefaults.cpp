// FeatureRefDefaults: the first item of a list-of-values default.
#include "FeatureRefDefaults.h"

#include "Attribute.h"
#include "ListOfValues.h"

// Unwraps a list default in checked steps, writing `specified` only on success, so each null
// return leaves the caller's flag untouched.
AttributeValue const* FeatureRefDefaults::FirstListItem(AttributeValue const* value,
                                                        AttributeValue::AttributeValueEnum syntax, bool& specified) {
  auto const* list = dynamic_cast<ListOfValues const*>(value);
  if (!list) return nullptr;
  // An untyped list passes here, so the first item's own type is still compared below.
  if (list->GetElementSyntax() != syntax && list->GetElementSyntax() != AttributeValue::AVTE_UNSPECIFIED) return nullptr;
  Attribute const* first = list->FindAttributeByIndex(0);
  AttributeValue const* item = first ? first->GetValue() : nullptr;
  if (!item || item->GetAttributeValueType() != syntax) return nullptr;
  specified = list->IsSpecified() && item->IsSpecified();
  return item;
}

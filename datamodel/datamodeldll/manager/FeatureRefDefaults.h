// FeatureRefDefaults: the reading of a default value that the typed references share: the
// first item of a list-of-values default, the fallback of a typed read to the default, and the
// default as a new value.
#pragma once

#include <memory>

#include "AttributeValue.h"
#include "FeatureRef.h"
#include "Settings.h"

namespace FeatureRefDefaults {

/// The first item of a list-of-values default whose items are of `syntax` or not yet typed;
/// `specified` receives the list's and the item's flag together. Null for any other value, an
/// empty list or a first item of another syntax.
AttributeValue const* FirstListItem(AttributeValue const* value, AttributeValue::AttributeValueEnum syntax,
                                    bool& specified);

/// The answer of a typed read of the settings tree that gave `state` into `parts`: a setting the
/// tree does not hold reads as `ref`'s default. True only for a specified stored value.
template <class Ref, class... Parts>
bool StoredOrDefault(int state, Ref const& ref, FeatureRef::UnsupportedFeatureAssertEnum assert, Parts&... parts) {
  if (state == Settings::SETTING_NOT_FOUND) ref.GetDefaultValue(parts..., assert);
  return state == Settings::SETTING_SPECIFIED;
}

/// `ref`'s default as a new value of class Value made of the parts its default getter fills
/// (starting from `parts`), flagged as the default is.
template <class Value, class Ref, class... Parts>
std::unique_ptr<AttributeValue> AsAttributeValue(Ref const& ref, Parts... parts) {
  const bool specified = ref.GetDefaultValue(parts..., FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  auto result = std::make_unique<Value>(parts...);
  result->SetIsSpecified(specified);
  return result;
}

}  // namespace FeatureRefDefaults

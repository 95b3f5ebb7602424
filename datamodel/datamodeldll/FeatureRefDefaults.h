// FeatureRefDefaults: the reading of a default value that the typed references share.
#pragma once

#include "AttributeValue.h"

namespace FeatureRefDefaults {

/// The first item of a list-of-values default whose items are of `syntax` or not yet typed;
/// `specified` receives the list's and the item's flag together. Null for any other value, an
/// empty list or a first item of another syntax.
AttributeValue const* FirstListItem(AttributeValue const* value, AttributeValue::AttributeValueEnum syntax,
                                    bool& specified);

}  // namespace FeatureRefDefaults

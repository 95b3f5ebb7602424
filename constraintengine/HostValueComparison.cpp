// HostValueComparison: the comparison rule, with the option-against-string retry.
#include "HostValueComparison.h"

#include <memory>

#include "AttributeValue.h"
#include "OptionValue.h"
#include "StringValue.h"
#include "ValueId.h"

namespace {

constexpr LONG kUnspecifiedValue = 5001;

bool Compare(AttributeValue const& value, AttributeValue const& reference, LONG comparison) {
  bool const equal = value.IsEqual(reference);
  bool const less = value.LessThan(reference);
  bool const neitherSpecified = !value.IsSpecified() && !reference.IsSpecified();
  switch (comparison) {
    case 1: return equal || neitherSpecified;
    case 2: return value.IsSpecified() != reference.IsSpecified() || !equal;
    case 3: return equal || less;
    case 4: return less;
    case 5: return !less;
    case 6: return !less && !equal;
    default: return false;
  }
}

/// The option value's text as a string value, when the other side is a string.
std::unique_ptr<AttributeValue> AsString(AttributeValue const& value, AttributeValue const& other) {
  if (value.GetAttributeValueType() != AttributeValue::AVTE_OPTION ||
      other.GetAttributeValueType() != AttributeValue::AVTE_STRING) {
    return nullptr;
  }
  return std::make_unique<StringValue>(value.GetAsCpssString());
}

}  // namespace

bool HostValueComparison::Satisfies(AttributeValue const* value, AttributeValue const* reference, LONG comparison) {
  OptionValue const unspecified(ValueId(static_cast<DataModelIds::tagValueEnum>(kUnspecifiedValue)));
  AttributeValue const& v = value != nullptr ? *value : unspecified;
  AttributeValue const& r = reference != nullptr ? *reference : unspecified;
  if (Compare(v, r, comparison)) return true;
  if (std::unique_ptr<AttributeValue> text = AsString(v, r)) return Compare(*text, r, comparison);
  if (std::unique_ptr<AttributeValue> text = AsString(r, v)) return Compare(v, *text, comparison);
  return false;
}

// AttributeValueFactory: makes an empty value of a syntax known only by its number.
#pragma once

#include <memory>

#include "AttributeValue.h"

/// Stateless; make one where it is needed.
class AttributeValueFactory {
 public:
  /// A new empty value of `syntax`, attached to no transactor; ExceptionUnhandledSyntax for a
  /// syntax it does not make.
  std::unique_ptr<AttributeValue> CreateAttributeValue(AttributeValue::AttributeValueEnum syntax) const;
};

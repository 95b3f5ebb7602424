// AttributeBytesValueFactory: makes the default value of a type number read from the wire.
#pragma once

#include <memory>

#include "AttributeBytesValue.h"

/// Stateless maker of default values by type.
class AttributeBytesValueFactory {
 public:
  AttributeBytesValueFactory() = default;
  ~AttributeBytesValueFactory() {}
  /// A new default value of types 2 to 12; any other number raises ExceptionUnhandledSyntax.
  std::unique_ptr<AttributeBytesValue> CreateAttributeBytesValue(AttributeBytesValue::AttributeBytesValueEnum type) const;
};

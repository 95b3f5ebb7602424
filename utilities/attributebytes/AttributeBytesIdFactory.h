// AttributeBytesIdFactory: makes the default identifier of a kind number read from the wire.
#pragma once

#include <memory>

#include "AttributeBytesId.h"

/// Stateless maker of default identifiers by kind.
class AttributeBytesIdFactory {
 public:
  AttributeBytesIdFactory() = default;
  ~AttributeBytesIdFactory() {}
  /// A new default identifier of kinds 2 to 9; any other number raises ExceptionUnhandledSyntax.
  std::unique_ptr<AttributeBytesId> CreateAttributeBytesId(AttributeBytesId::AttributeBytesIdEnum kind) const;
};

// ValueFactory: one attribute value of any syntax, handed out as a fresh copy each time it is asked;
// the value operand of the first-generation constraint-definition operations.
#pragma once

#include <memory>

#include "CXString.h"
#include "DataModelIds.h"

class AttributeValue;
class Dimension;
class ValueId;

class ValueFactory {
 public:
  /// 0 makes a factory that holds no value.
  enum ValueFactoryEnum : LONG { VFE_NO_VALUE = 0 };

  ValueFactory(DataModelIds::tagValueEnum value);  // NOLINT: operands convert implicitly
  ValueFactory(ValueId const& value);
  ValueFactory(ValueFactoryEnum kind);
  ValueFactory(int value);
  ValueFactory(Dimension const& value);
  ValueFactory(bool value);
  ValueFactory(CXString const& value);
  /// A clone of the other's value, or none.
  ValueFactory(ValueFactory const& other);
  ValueFactory& operator=(ValueFactory const& other) = delete;
  virtual ~ValueFactory();

  /// A new copy owned by the caller; empty when the factory holds no value.
  std::unique_ptr<AttributeValue> GetValue() const;

 private:
  std::unique_ptr<AttributeValue> m_value;
};

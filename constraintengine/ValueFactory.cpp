// ValueFactory: the value operand carrier of constraint definitions.
#include "ValueFactory.h"

#include "BooleanValue.h"
#include "DimensionValue.h"
#include "IntegerValue.h"
#include "OptionValue.h"
#include "StringValue.h"

// The argument's type alone picks the kind of value stored: 1 makes an integer, true a boolean, a
// tagValueEnum an option.
ValueFactory::ValueFactory(DataModelIds::tagValueEnum value) : m_value(std::make_unique<OptionValue>(ValueId(value))) {}
ValueFactory::ValueFactory(ValueId const& value) : m_value(std::make_unique<OptionValue>(value)) {}
// The argument is not looked at; m_value stays null.
ValueFactory::ValueFactory(ValueFactoryEnum) {}
ValueFactory::ValueFactory(int value) : m_value(std::make_unique<IntegerValue>(value)) {}
ValueFactory::ValueFactory(Dimension const& value) : m_value(std::make_unique<DimensionValue>(value)) {}
ValueFactory::ValueFactory(bool value) : m_value(std::make_unique<BooleanValue>(value)) {}
ValueFactory::ValueFactory(CXString const& value) : m_value(std::make_unique<StringValue>(value)) {}
// GetValue clones, so the two factories never share a value.
ValueFactory::ValueFactory(ValueFactory const& other) : m_value(other.GetValue()) {}
ValueFactory::~ValueFactory() = default;

// Cloning lets the caller own the result while the factory can be asked again.
std::unique_ptr<AttributeValue> ValueFactory::GetValue() const { return m_value ? m_value->Clone() : nullptr; }

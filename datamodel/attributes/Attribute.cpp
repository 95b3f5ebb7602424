// Attribute: holding, copying and replacing the value of a list item.
#include "Attribute.h"

AttributeValue* Attribute::Detached(AttributeValue* value) {
  if (value && value->GetTransactor()) value->ProcessTransactorChange(nullptr);
  return value;
}

Attribute::Attribute(std::unique_ptr<AttributeId> id, std::unique_ptr<AttributeValue> value)
    : m_id(id.release()), m_value(Detached(value.release())) {}

Attribute::Attribute(AttributeId const& id, std::unique_ptr<AttributeValue> value)
    : m_id(id.Clone().release()), m_value(Detached(value.release())) {}

Attribute::Attribute(Attribute const& other)
    : Transactor(),
      m_id(other.m_id.Get()->Clone().release()),
      m_value(other.m_value.Get() ? other.m_value.Get()->Clone().release() : nullptr) {}

Attribute::~Attribute() {
  if (m_value.Get() && m_value.Get()->GetTransactor()) m_value.Get()->ProcessTransactorChange(nullptr);
}

void Attribute::ReplaceValue(std::unique_ptr<AttributeValue> value) {
  BeginChange();
  m_value = SharedPtr<AttributeValue>(Detached(value.release()));
  if (m_value.Get()) m_value.Get()->ProcessTransactorChange(this);
  EndChange();
}

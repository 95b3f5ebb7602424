// Attribute: holding, copying, replacing and releasing the identifier and value of a list item.
#include "Attribute.h"

#include "SharedAttributeIdCopy.h"

AttributeValue* Attribute::Detached(AttributeValue* value) {
  if (value && value->GetTransactor()) value->ProcessTransactorChange(nullptr);
  return value;
}

Attribute::Attribute(std::unique_ptr<AttributeId> id, std::unique_ptr<AttributeValue> value)
    : m_id(id.release()), m_value(Detached(value.release())) {}

Attribute::Attribute(SharedAttributeId id, std::unique_ptr<AttributeValue> value)
    : m_id(std::move(id)), m_value(Detached(value.release())) {}

Attribute::Attribute(SharedAttributeId id, SharedAttributeValue value) : m_id(std::move(id)), m_value(std::move(value)) {
  Detached(m_value.Get());
}

Attribute::Attribute(AttributeId const& id, std::unique_ptr<AttributeValue> value)
    : m_id(SharedAttributeIdCopy(id)), m_value(Detached(value.release())) {}

Attribute::Attribute(AttributeId const& id, AttributeValue const& value)
    : m_id(SharedAttributeIdCopy(id)), m_value(value.Clone().release()) {}

Attribute::Attribute(Attribute const& other)
    : Transactor(),
      m_id(SharedAttributeIdCopy(*other.m_id.Get())),
      m_value(other.m_value.Get() ? other.m_value.Get()->Clone().release() : nullptr) {}

Attribute::~Attribute() {
  if (m_value.Get() && m_value.Get()->GetTransactor() == this) m_value.Get()->ProcessTransactorChange(nullptr);
}

bool Attribute::ProcessParentTransactorChange(Transactor* parent) {
  const bool changed = Transactor::ProcessParentTransactorChange(parent);
  if (changed && m_value.Get()) m_value.Get()->ProcessTransactorChange(this);
  return changed;
}

void Attribute::ProcessParentTransactorChangeOnNewTransaction(Transactor* parent) {
  Transactor::ProcessParentTransactorChangeOnNewTransaction(parent);
  if (m_value.Get()) m_value.Get()->ProcessTransactorChange(this);
}

void Attribute::ReplaceValue(std::unique_ptr<AttributeValue> value) {
  BeginChange();
  m_value = SharedAttributeValue(Detached(value.release()));
  if (m_value.Get()) m_value.Get()->ProcessTransactorChange(this);
  EndChange();
}

void Attribute::ReplaceAttributeId(std::unique_ptr<AttributeId> id) {
  if (!id) return;
  BeginChange();
  m_id = SharedAttributeId(id.release());
  if (m_value.Get() && m_value.Get()->GetTransactor()) m_value.Get()->ProcessTransactorChange(this);
  EndChange();
}

Attribute::SharedAttributeValue Attribute::ReleaseValue() {
  SharedAttributeValue released = m_value;
  if (released.Get()) released.Get()->ProcessTransactorChange(nullptr);
  m_value = SharedAttributeValue();
  return released;
}

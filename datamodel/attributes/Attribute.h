// Attribute: one item of a list value and the node of the settings tree: an identifier with a
// value, and the transactor that the value tells of its changes. This is the least the setting
// paths need; the list classes complete it.
#pragma once

#include <memory>

#include "AttributeId.h"
#include "AttributeIdCompare.h"
#include "AttributeValue.h"
#include "SharedPtr.h"
#include "Transactor.h"

/// An identifier and its value.
class Attribute : public Transactor {
 public:
  using SharedAttributeId = SharedPtr<AttributeId, AttributeIdCompare>;

  /// Takes over both.
  Attribute(std::unique_ptr<AttributeId> id, std::unique_ptr<AttributeValue> value);
  /// Holds a clone of the identifier and takes over the value.
  Attribute(AttributeId const& id, std::unique_ptr<AttributeValue> value);
  /// Deep copy; the transactor part is new.
  Attribute(Attribute const& other);
  Attribute& operator=(Attribute const&) = delete;
  ~Attribute() override;

  AttributeId const* GetAttributeIdPtr() const override { return m_id.Get(); }
  AttributeId const& GetAttributeId() const { return *m_id.Get(); }
  /// The value; null once released.
  AttributeValue* GetValue() const { return m_value.Get(); }

  /// Replaces the value inside a change bracket and becomes the new value's transactor.
  void ReplaceValue(std::unique_ptr<AttributeValue> value);

 private:
  /// A value handed in may still belong to another owner: it is detached first.
  static AttributeValue* Detached(AttributeValue* value);

  SharedAttributeId m_id;
  SharedPtr<AttributeValue> m_value;
};

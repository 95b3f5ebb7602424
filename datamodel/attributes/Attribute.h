// Attribute: one item of a list value and the node of the settings tree: an identifier with a
// value, and the transactor that the value tells of its changes.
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
  using SharedAttributeValue = SharedPtr<AttributeValue>;

  /// Takes over both.
  Attribute(std::unique_ptr<AttributeId> id, std::unique_ptr<AttributeValue> value);
  /// Holds `id` itself, not a copy of it.
  Attribute(SharedAttributeId id, std::unique_ptr<AttributeValue> value);
  /// Holds both themselves; the value's other sharers keep reading it (a value made with its
  /// block by SharedPtr::Make can be held so).
  Attribute(SharedAttributeId id, SharedAttributeValue value);
  /// Holds a clone of the identifier and takes over the value.
  Attribute(AttributeId const& id, std::unique_ptr<AttributeValue> value);
  /// Holds clones of both.
  Attribute(AttributeId const& id, AttributeValue const& value);
  /// Deep copy; the transactor part is new.
  Attribute(Attribute const& other);
  Attribute& operator=(Attribute const&) = delete;
  ~Attribute() override;

  AttributeId const* GetAttributeIdPtr() const override { return m_id.Get(); }
  /// Runs the parent change and, when it changed anything, becomes the value's transactor again.
  bool ProcessParentTransactorChange(Transactor* parent) override;
  /// Runs the parent change and always becomes the value's transactor.
  void ProcessParentTransactorChangeOnNewTransaction(Transactor* parent) override;

  AttributeId const& GetAttributeId() const { return *m_id.Get(); }
  /// The identifier as it is shared with a list's index.
  SharedAttributeId const& GetSharedAttributeId() const { return m_id; }
  /// The value; null once released.
  AttributeValue* GetValue() const { return m_value.Get(); }

  /// Replaces the value inside a change bracket and becomes the new value's transactor; null
  /// leaves the attribute without a value.
  void ReplaceValue(std::unique_ptr<AttributeValue> value);
  /// Replaces the identifier inside a change bracket; the value (a list passes it on to its
  /// items) learns of it.
  void ReplaceAttributeId(std::unique_ptr<AttributeId> id);
  /// Detaches the value and hands it out; the attribute is left without one.
  SharedAttributeValue ReleaseValue();

 private:
  /// A value handed in may still belong to another owner: it is detached first.
  static AttributeValue* Detached(AttributeValue* value);

  SharedAttributeId m_id;
  SharedAttributeValue m_value;
};

// ListValue: the interface of the two list syntaxes (list of values, list of attributes). It adds
// no field to AttributeValue. These are the operations the setting paths walk with; the list
// classes complete the interface.
#pragma once

#include <memory>

#include "AttributeValue.h"

class Attribute;
class AttributeId;

/// The common base of ListOfValues and ListOfAttributes.
class ListValue : public AttributeValue {
 public:
  bool IsList() const override { return true; }

  /// The item whose identifier equals `id`, or null.
  virtual Attribute* FindAttribute(AttributeId const& id) = 0;
  virtual Attribute const* FindAttribute(AttributeId const& id) const = 0;
  /// Appends the attribute itself (the list's own checks apply); answers the new item.
  virtual Attribute* AddAttribute(std::unique_ptr<Attribute> attribute) = 0;

  /// Adds an item whose value is a new empty list of `syntax` and answers that list; a list
  /// item identifier learns the position the list gave the item. ExceptionAttributeValueTypeMismatch
  /// for a syntax that is no list; nothing is added then.
  ListValue& AddListAttribute(AttributeId& id, AttributeValueEnum syntax);

 protected:
  ListValue(AttributeValueEnum type, bool specified) : AttributeValue(type, specified) {}
  ListValue(ListValue const& other) = default;
};

// SettingId: the abstract base of the two identifier kinds that are settings of their own
// (features and capabilities), answering what their dictionary entry records.
#pragma once

#include <memory>

#include "AttributeId.h"
#include "AttributeValue.h"
#include "CpssSyntax.h"
#include "DataModelIds.h"

class NestedAttributeId;

/// A feature or capability identifier.
class SettingId : public AttributeId {
 public:
  explicit SettingId(AttributeIdEnum kind) : AttributeId(kind) {}

  void Dump(bool verbose) const override {}

  /// The feature (for a capability: the feature whose capability it is).
  virtual DataModelIds::tagFeatureEnum GetFeatureEnum() const = 0;
  /// The identifier that the dictionary entry's nested path names.
  virtual AttributeId const& GetAttributeId() const = 0;
  /// The value syntax of the setting (for a list: of its items).
  virtual AttributeValue::AttributeValueEnum GetSyntax() const = 0;
  /// The dictionary entry's nested path.
  virtual NestedAttributeId const& GetNestedAttributeId() const = 0;
  /// The name that identifies the setting in the whole model.
  virtual CXString const& GetUniqueName() const = 0;
  /// The syntax of the innermost enclosing level that is not a list item.
  virtual AttributeValue::AttributeValueEnum GetUniqueSyntax() const = 0;
  virtual CpssSyntax GetCpssSyntax() const = 0;
  virtual std::unique_ptr<SettingId> CloneSettingId() const = 0;

  bool IsValidSyntax(AttributeValue::AttributeValueEnum syntax) const { return syntax == GetSyntax(); }
  /// A list whose items are collections of attributes.
  bool IsListOfValuesOfListOfAttributes() const {
    return GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES &&
           GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES;
  }

 protected:
  SettingId(SettingId const& other) = default;
  SettingId& operator=(SettingId const& other) = default;
  bool operator==(SettingId const& other) const { return AttributeId::operator==(other); }
};

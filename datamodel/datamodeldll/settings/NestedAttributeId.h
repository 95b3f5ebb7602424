// NestedAttributeId: where a dictionary entry's attribute id sits in the settings tree, as the
// levels of list and collection settings that enclose it (without item indices).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "AttributeIdCompare.h"
#include "AttributeValue.h"
#include "CapabilityId.h"
#include "DataModelIds.h"
#include "ListOfValuesItemId.h"
#include "SettingId.h"
#include "SharedPtr.h"

class Attribute;
class ListValue;

/// One enclosing level of a nested attribute id.
struct NestedAttributeLevel {
  /// How the attribute sits in the level.
  enum NestingKindEnum : LONG {
    NESTED_IN_LIST_OF_VALUES_FEATURE = 1,
    NESTED_IN_LIST_OF_VALUES_CAPABILITY = 2,
    NESTED_IN_COLLECTION = 3,
  };

  NestedAttributeLevel(std::unique_ptr<AttributeId> id, CXString const& name, AttributeValue::AttributeValueEnum syntax,
                       NestingKindEnum kind);
  NestedAttributeLevel(NestedAttributeLevel const& other);
  NestedAttributeLevel& operator=(NestedAttributeLevel const& other);
  NestedAttributeLevel(NestedAttributeLevel&&) noexcept = default;
  NestedAttributeLevel& operator=(NestedAttributeLevel&&) noexcept = default;
  bool operator==(NestedAttributeLevel const& other) const;

  std::unique_ptr<AttributeId> m_pId;
  CXString m_sName;
  AttributeValue::AttributeValueEnum m_eSyntax;
  NestingKindEnum m_eKind;
};

/// The static path of an attribute id, built once by a dictionary and then read-only.
class NestedAttributeId {
 public:
  /// An attribute of any kind; the setting id is the id itself when it is a setting, else the
  /// wildcard feature until a level is added.
  explicit NestedAttributeId(AttributeId const& id);
  explicit NestedAttributeId(SettingId const& id);
  explicit NestedAttributeId(DataModelIds::tagFeatureEnum feature);
  NestedAttributeId(NestedAttributeId const& other);
  NestedAttributeId& operator=(NestedAttributeId const& other);
  NestedAttributeId(NestedAttributeId&&) noexcept = default;
  NestedAttributeId& operator=(NestedAttributeId&&) noexcept = default;
  ~NestedAttributeId();

  /// Appends an enclosing level (outermost first); a level that is no collection and whose id
  /// is a setting becomes the setting that holds the attribute.
  void PushParent(std::unique_ptr<AttributeId> id, CXString const& name, AttributeValue::AttributeValueEnum syntax,
                  NestedAttributeLevel::NestingKindEnum kind);
  void PushParentFeature(DataModelIds::tagFeatureEnum feature, CXString const& name,
                         AttributeValue::AttributeValueEnum syntax, NestedAttributeLevel::NestingKindEnum kind);
  void PushParentCapability(CapabilityId const& id, CXString const& name);

  AttributeId const& GetAttributeId() const { return *m_pAttributeId; }
  SettingId const& GetSettingId() const { return *m_pSettingId; }
  CXString const& GetSettingName() const { return m_sSettingName; }
  bool IsTopLevel() const { return m_bTopLevel; }
  std::vector<NestedAttributeLevel> const& GetLevels() const { return m_levels; }

  /// False at top level; else whether some level's id is `id`.
  bool IsNestedBelow(SettingId const& id) const;
  /// The level `n` steps out from the innermost (0); the caller keeps n below the level count.
  NestedAttributeLevel const& GetAncestor(std::size_t n) const;
  /// The innermost collection level that is a feature, or none.
  std::unique_ptr<AttributeId> GetEnclosingCollectionFeature() const;

  bool operator==(NestedAttributeId const& other) const;

  /// One level passed by a walk: its identifier and whether the walk created it.
  using VisitedLevel = std::pair<SharedPtr<AttributeId, AttributeIdCompare>, bool>;

  /// Descends from `start` along the levels, resolving item levels against `items` (front
  /// first, consumed). Without `includeLastList` it stops before an innermost list of values
  /// when no item is left. With `create` missing levels are added as empty lists. Answers the
  /// list reached, or null when a level is missing and not created. `reachedUnspecified` is only
  /// ever set: when a list passed is unspecified.
  ListValue* WalkListValue(ListValue& start, std::vector<ListOfValuesItemId>& items, bool includeLastList,
                           bool create, bool& created, bool& itemCreated, bool& reachedUnspecified,
                           std::vector<VisitedLevel>& visited) const;
  /// The list that holds the attribute, without creating anything; null when a level is missing.
  ListValue* FindListValue(ListValue& start, std::vector<ListOfValuesItemId>& items, bool includeLastList,
                           bool& reachedUnspecified) const;
  /// The attribute in the list that holds it, created (with an empty value of `syntax`) with
  /// every missing level when absent.
  Attribute* FindOrCreateAttribute(ListValue& start, std::vector<ListOfValuesItemId>& items,
                                   AttributeValue::AttributeValueEnum syntax, bool& created, bool& itemCreated,
                                   bool& reachedUnspecified, std::vector<VisitedLevel>& visited) const;

  /// Diagnostic hook; does nothing.
  virtual void Dump(bool verbose) const {}

 private:
  std::unique_ptr<AttributeId> m_pAttributeId;
  std::unique_ptr<SettingId> m_pSettingId;
  CXString m_sSettingName;
  bool m_bTopLevel = true;
  std::vector<NestedAttributeLevel> m_levels;
};

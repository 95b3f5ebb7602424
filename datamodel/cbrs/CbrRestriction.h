// CbrRestriction: one restriction of a context-based restriction: a feature whose values are
// forbidden (or alone allowed), with the value the feature rolls back to.
#pragma once

#include <memory>
#include <vector>

#include "AttributeValue.h"
#include "FeatureId.h"
#include "SharedPtr.h"
#include "ValueId.h"

class CbrRestriction {
 public:
  using SharedValues = SharedPtr<std::vector<ValueId>>;

  /// `notAllowed` false: only the values are allowed, and "unspecified" is appended to them.
  CbrRestriction(FeatureId const& feature, std::vector<ValueId> const& values,
                 std::unique_ptr<AttributeValue> rollback, bool notAllowed);
  CbrRestriction(CbrRestriction const& other);
  CbrRestriction& operator=(CbrRestriction const& other);
  ~CbrRestriction();

  FeatureId const& GetRestrictedFeature() const { return m_feature; }
  std::vector<ValueId> const& GetRestrictionValues() const { return *m_values.Get(); }
  SharedValues const& GetSharedRestrictionValues() const { return m_values; }
  /// The rollback value; null without one.
  AttributeValue const* GetRollbackAttributeValue() const { return m_rollback.get(); }
  /// The rollback when it is an option value naming a value; null otherwise.
  ValueId const* GetRollbackValueId() const;
  /// True: the values are forbidden; false: only the values are allowed.
  bool AreRestrictionValuesNotAllowed() const { return m_bNotAllowed; }

  bool operator==(CbrRestriction const& other) const;
  bool operator<(CbrRestriction const& other) const;

 private:
  FeatureId m_feature;
  SharedValues m_values;
  std::unique_ptr<AttributeValue> m_rollback;
  bool m_bNotAllowed;
};

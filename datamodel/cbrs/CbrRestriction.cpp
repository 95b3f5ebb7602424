// CbrRestriction: construction, the rollback value and the comparisons.
#include "CbrRestriction.h"

#include <algorithm>
#include <set>

#include "OptionValue.h"

namespace {

// Reduces values to a set of enums, so that order and duplicates do not count in comparisons: {5,
// 3, 5} equals {3, 5}.
std::set<LONG> EnumSet(std::vector<ValueId> const& values) {
  std::set<LONG> set;
  for (ValueId const& value : values) set.insert(value.GetValueEnum());
  return set;
}

std::unique_ptr<AttributeValue> CloneOf(AttributeValue const* value) { return value ? value->Clone() : nullptr; }

}  // namespace

CbrRestriction::CbrRestriction(FeatureId const& feature, std::vector<ValueId> const& values,
                               std::unique_ptr<AttributeValue> rollback, bool notAllowed)
    : m_feature(feature),
      m_values(new std::vector<ValueId>(values)),
      m_rollback(std::move(rollback)),
      m_bNotAllowed(notAllowed) {
  // An allowed-only list is therefore never empty: with no values given, "unspecified" alone
  // remains allowed.
  if (!notAllowed) m_values->push_back(ValueId());
}

// The values are copied as they stand, with "unspecified" already among them, so it is not
// appended a second time.
CbrRestriction::CbrRestriction(CbrRestriction const& other)
    : m_feature(other.m_feature),
      m_values(new std::vector<ValueId>(*other.m_values.Get())),
      m_rollback(CloneOf(other.m_rollback.get())),
      m_bNotAllowed(other.m_bNotAllowed) {}

CbrRestriction& CbrRestriction::operator=(CbrRestriction const& other) {
  if (this == &other) return *this;
  m_feature = other.m_feature;
  // A new vector replaces the pointer instead of overwriting the old contents, so a holder of the
  // earlier shared values keeps them unchanged.
  m_values = SharedValues(new std::vector<ValueId>(*other.m_values.Get()));
  m_rollback = CloneOf(other.m_rollback.get());
  m_bNotAllowed = other.m_bNotAllowed;
  return *this;
}

CbrRestriction::~CbrRestriction() = default;

ValueId const* CbrRestriction::GetRollbackValueId() const {
  // The type check must come before the cast, which is valid only for an option value.
  if (!m_rollback || m_rollback->GetAttributeValueType() != AttributeValue::AVTE_OPTION) return nullptr;
  return static_cast<OptionValue const&>(*m_rollback).GetValueIdIfValue();
}

bool CbrRestriction::operator==(CbrRestriction const& other) const {
  if (m_feature.GetFeatureEnum() != other.m_feature.GetFeatureEnum() || m_bNotAllowed != other.m_bNotAllowed)
    return false;
  if (EnumSet(*m_values.Get()) != EnumSet(*other.m_values.Get())) return false;
  // Two absent rollbacks are equal; one absent and one present are not.
  if (!m_rollback || !other.m_rollback) return !m_rollback && !other.m_rollback;
  return m_rollback->IsEqual(*other.m_rollback);
}

// Compares the feature, the kind, the rollback and then the values, the same parts as operator==.
// Allowed-only sorts before forbidden, and no rollback before any rollback.
bool CbrRestriction::operator<(CbrRestriction const& other) const {
  if (m_feature.GetFeatureEnum() != other.m_feature.GetFeatureEnum())
    return m_feature.GetFeatureEnum() < other.m_feature.GetFeatureEnum();
  if (m_bNotAllowed != other.m_bNotAllowed) return !m_bNotAllowed;
  // The negations compare mere presence. Past this line both rollbacks exist or neither does, so
  // testing one is enough before dereferencing both.
  if (!m_rollback != !other.m_rollback) return !m_rollback;
  if (m_rollback) {
    if (m_rollback->LessThan(*other.m_rollback)) return true;
    if (other.m_rollback->LessThan(*m_rollback)) return false;
  }
  const std::set<LONG> mine = EnumSet(*m_values.Get()), theirs = EnumSet(*other.m_values.Get());
  return std::lexicographical_compare(mine.begin(), mine.end(), theirs.begin(), theirs.end());
}

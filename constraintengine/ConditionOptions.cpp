// ConditionOptions and ComplexConditionOptions: construction, merging, comparison and display.
#include "ConditionOptions.h"

#include "BooleanValue.h"
#include "ComplexConditionOptions.h"
#include "DimensionValue.h"
#include "IntegerValue.h"
#include "ListOfValues.h"
#include "OptionValue.h"
#include "StringValue.h"
#include "ValSet.h"

namespace {

template <class E>
SharedPtr<E const> Holder(E value) {
  return SharedPtr<E const>(new E(value));
}

ConditionOptions::SharedValue SharedValueOf(std::unique_ptr<AttributeValue> value) {
  return ConditionOptions::SharedValue(value.release());
}

// The left holder's value when set, else the right's, in a fresh holder.
template <class E>
SharedPtr<E const> LeftWins(SharedPtr<E const> const& left, SharedPtr<E const> const& right) {
  if (left.Get()) return Holder(*left.Get());
  if (right.Get()) return Holder(*right.Get());
  return SharedPtr<E const>();
}

// -1, 0 or 1 for the two holders; an unset one orders before a set one.
template <class E>
int CompareHolders(SharedPtr<E const> const& left, SharedPtr<E const> const& right) {
  if (!left.Get() || !right.Get()) return (left.Get() ? 1 : 0) - (right.Get() ? 1 : 0);
  LONG const a = *left.Get();
  LONG const b = *right.Get();
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareValues(ConditionOptions::SharedValue const& left, ConditionOptions::SharedValue const& right) {
  if (!left.Get() || !right.Get()) return (left.Get() ? 1 : 0) - (right.Get() ? 1 : 0);
  if (left->LessThan(*right.Get())) return -1;
  if (right->LessThan(*left.Get())) return 1;
  return 0;
}

bool ValuesEqual(ConditionOptions::SharedValue const& left, ConditionOptions::SharedValue const& right) {
  if (!left.Get() || !right.Get()) return !left.Get() && !right.Get();
  return left->IsEqual(*right.Get());
}

template <class E>
void AppendName(CXString& text, SharedPtr<E const> const& field, std::initializer_list<WCHAR const*> names) {
  if (!field.Get()) return;
  LONG const value = *field.Get();
  if (value < 0 || value >= static_cast<LONG>(names.size())) return;  // not an enumerator: nothing
  text += names.begin()[value];
  text += u", ";
}

}  // namespace

ConditionOptions::ConditionOptions(DataModelIds::tagValueEnum value)
    : m_preferred(SharedValueOf(std::make_unique<OptionValue>(ValueId(value)))) {}
ConditionOptions::ConditionOptions(ValueId const& value) : m_preferred(SharedValueOf(std::make_unique<OptionValue>(value))) {}
ConditionOptions::ConditionOptions(ValSet const& values) {
  auto list = std::make_unique<ListOfValues>();
  for (ValSetIterator it = values.GetIterator(); it.MoreValues();) {
    list->AddAttributeValue(std::make_unique<OptionValue>(it.GetItemThenIncrement()));
  }
  m_preferred = SharedValueOf(std::move(list));
}
ConditionOptions::ConditionOptions(int value) : m_preferred(SharedValueOf(std::make_unique<IntegerValue>(value))) {}
ConditionOptions::ConditionOptions(Dimension const& value)
    : m_preferred(SharedValueOf(std::make_unique<DimensionValue>(value))) {}
ConditionOptions::ConditionOptions(CXString const& value)
    : m_preferred(SharedValueOf(std::make_unique<StringValue>(value))) {}
ConditionOptions::ConditionOptions(bool value) : m_preferred(SharedValueOf(std::make_unique<BooleanValue>(value))) {}
ConditionOptions::ConditionOptions(TreatmentOfUnspecifiedEnum treatment) : m_unspecified(Holder(treatment)) {}
ConditionOptions::ConditionOptions(TreatmentOfUnspecifiedInSpecialPagesEnum treatment)
    : m_specialPages(Holder(treatment)) {}
ConditionOptions::ConditionOptions(TreatmentOfUnsupportedFeatureEnum treatment) : m_unsupported(Holder(treatment)) {}
ConditionOptions::ConditionOptions(TreatmentIfOnlyInvolvesUnsupportedValuesEnum treatment)
    : m_onlyUnsupportedValues(Holder(treatment)) {}
ConditionOptions::ConditionOptions(FeatureRelationBehaviorEnum behavior) : m_relation(Holder(behavior)) {}

ConditionOptions::~ConditionOptions() = default;

std::unique_ptr<ConditionOptions> ConditionOptions::Clone() const { return std::make_unique<ConditionOptions>(*this); }

ConditionOptions::TreatmentOfUnspecifiedEnum ConditionOptions::GetInterpretedTreatmentOfUnspecified() const {
  return m_unspecified.Get() ? *m_unspecified.Get() : AND_VALUE_IS_NOT_UNSPECIFIED;
}
ConditionOptions::TreatmentOfUnspecifiedInSpecialPagesEnum
ConditionOptions::GetInterpretedTreatmentOfUnspecifiedInSpecialPages() const {
  return m_specialPages.Get() ? *m_specialPages.Get() : USE_JOB_LEVEL_VALUE;
}
ConditionOptions::TreatmentOfUnsupportedFeatureEnum ConditionOptions::GetInterpretedTreatmentOfUnsupportedFeature()
    const {
  return m_unsupported.Get() ? *m_unsupported.Get() : CONDITION_INVALID_IF_FEATURE_UNSUPPORTED;
}
ConditionOptions::TreatmentIfOnlyInvolvesUnsupportedValuesEnum
ConditionOptions::GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues() const {
  return m_onlyUnsupportedValues.Get() ? *m_onlyUnsupportedValues.Get() : CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED;
}
ConditionOptions::FeatureRelationBehaviorEnum ConditionOptions::GetInterpretedFeatureRelationBehavior() const {
  return m_relation.Get() ? *m_relation.Get() : FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE;
}

void ConditionOptions::SetTreatmentOfUnspecifiedEnum(TreatmentOfUnspecifiedEnum treatment) {
  m_unspecified = Holder(treatment);
}

ConditionOptions ConditionOptions::operator|(ConditionOptions const& right) {
  ConditionOptions merged;
  if (m_preferred.Get()) {
    merged.m_preferred = SharedValueOf(m_preferred->Clone());
  } else if (right.m_preferred.Get()) {
    merged.m_preferred = SharedValueOf(right.m_preferred->Clone());
  }
  merged.m_unspecified = LeftWins(m_unspecified, right.m_unspecified);
  merged.m_specialPages = LeftWins(m_specialPages, right.m_specialPages);
  merged.m_unsupported = LeftWins(m_unsupported, right.m_unsupported);
  merged.m_onlyUnsupportedValues = LeftWins(m_onlyUnsupportedValues, right.m_onlyUnsupportedValues);
  merged.m_relation = LeftWins(m_relation, right.m_relation);
  return merged;
}

bool ConditionOptions::operator==(ConditionOptions const& other) const {
  if (this == &other) return true;
  return ValuesEqual(m_preferred, other.m_preferred) && CompareHolders(m_unspecified, other.m_unspecified) == 0 &&
         CompareHolders(m_specialPages, other.m_specialPages) == 0 &&
         CompareHolders(m_unsupported, other.m_unsupported) == 0;
}

bool ConditionOptions::operator<(ConditionOptions const& other) const {
  if (this == &other) return false;
  for (int order : {CompareValues(m_preferred, other.m_preferred), CompareHolders(m_unspecified, other.m_unspecified),
                    CompareHolders(m_specialPages, other.m_specialPages),
                    CompareHolders(m_unsupported, other.m_unsupported)}) {
    if (order != 0) return order < 0;
  }
  return false;
}

CXString ConditionOptions::GetDumpDisplayString(bool) const {
  CXString parts;
  if (m_preferred.Get()) {
    parts += m_preferred->GetDumpDisplayString(false);
    parts += u", ";
  }
  AppendName(parts, m_unspecified, {u"OR_VALUE_IS_UNSPECIFIED", u"AND_VALUE_IS_NOT_UNSPECIFIED"});
  AppendName(parts, m_specialPages, {u"USE_JOB_LEVEL_VALUE", u"USE_UNSPECIFIED"});
  AppendName(parts, m_unsupported,
             {u"CONDITION_INVALID_IF_FEATURE_UNSUPPORTED", u"CONDITION_TRUE_IF_FEATURE_UNSUPPORTED",
              u"CONDITION_FALSE_IF_FEATURE_UNSUPPORTED"});
  AppendName(parts, m_onlyUnsupportedValues,
             {u"CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED", u"CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED",
              u"CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED"});
  AppendName(parts, m_relation,
             {u"FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE", u"FEATURE_RELATION_PREFER_SET_LEFT_FEATURE",
              u"FEATURE_RELATION_ONLY_SET_LEFT_FEATURE"});
  if (parts.IsEmpty()) return parts;
  return CXString(u"Condition Options: ") + parts;
}

// ---- ComplexConditionOptions ----

ComplexConditionOptions::ComplexConditionOptions(ChangePreferenceEnum preference) : m_preference(Holder(preference)) {}

ComplexConditionOptions::~ComplexConditionOptions() = default;

bool ComplexConditionOptions::operator==(ComplexConditionOptions const& other) const {
  return this == &other || CompareHolders(m_preference, other.m_preference) == 0;
}

CXString ComplexConditionOptions::GetDumpDisplayString(bool showUnset) const {
  if (!showUnset && !m_preference.Get()) return CXString();
  CXString text(u"Complex Condition Options: ");
  ChangePreferenceEnum const preference = GetChangePreferenceEnum();
  if (preference == CHANGE_LOWEST_PRIORITY) text += u"CHANGE_LOWEST_PRIORITY";
  if (preference == CHANGE_ALL) text += u"CHANGE_ALL";
  if (!m_preference.Get()) text += u" (Implicit)";
  return text;
}

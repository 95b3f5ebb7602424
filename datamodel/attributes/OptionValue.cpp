// OptionValue: holding, sharing and replacing the chosen option's identifier.
#include "OptionValue.h"

#include "ExceptionClasses.h"
#include "TalmoThrow.h"

OptionValue::OptionValue() : TypedAttributeValue(false), m_value(new ValueId()) {}

OptionValue::OptionValue(std::unique_ptr<AttributeId> id)
    : TypedAttributeValue(!IsValUnspecified(*id)), m_value(id.release()) {}

OptionValue::OptionValue(SharedAttributeId const& id)
    : TypedAttributeValue(!IsValUnspecified(*id.Get())), m_value(id) {}

OptionValue::OptionValue(AttributeId const& id)
    : TypedAttributeValue(!IsValUnspecified(id)), m_value(id.Clone().release()) {}

OptionValue::OptionValue(OptionValue const& other)
    : TypedAttributeValue(other), m_value(other.m_value.Get()->Clone().release()) {}

OptionValue::~OptionValue() = default;

OptionValue& OptionValue::operator=(OptionValue const& other) {
  Assign(other);
  return *this;
}

bool OptionValue::IsValUnspecified(AttributeId const& id) {
  return id.GetAttributeIdType() == AttributeId::AIE_VALUEID && id.IsWildcard();
}

ValueId const& OptionValue::GetValueIdValue() const {
  if (m_value.Get()->GetAttributeIdType() != AttributeId::AIE_VALUEID) {
    TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"OptionValue::GetValueIdValue", u"");
  }
  return GetValueIdValueStaticCast();
}

SharedPtr<ValueId const, AttributeIdCompare> OptionValue::GetValueIdValueAsSharedPtr() const {
  GetValueIdValue();
  return GetValueIdValueAsSharedPtr(SharedPtrStaticCast);
}

FeatureId const& OptionValue::GetFeatureIdValue() const {
  if (m_value.Get()->GetAttributeIdType() != AttributeId::AIE_FEATUREID) {
    TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"OptionValue::GetFeatureIdValue", u"");
  }
  return GetFeatureIdValueStaticCast();
}

SharedPtr<FeatureId const, AttributeIdCompare> OptionValue::GetFeatureIdValueAsSharedPtr() const {
  GetFeatureIdValue();
  return GetFeatureIdValueAsSharedPtr(SharedPtrStaticCast);
}

ValueId OptionValue::GetValueIdValueIncludeUnspecified() const {
  ValueId const& held = GetValueIdValue();
  return IsSpecified() ? held : ValueId();
}

void OptionValue::SetValue(std::unique_ptr<AttributeId> id) {
  BeginChange();
  const bool specified = !IsValUnspecified(*id);
  m_value = SharedAttributeId(id.release());
  SetIsSpecified(specified);
  EndChange();
}

CXString OptionValue::GetDumpDisplayString(bool verbose) const {
  return DumpWith(m_value.Get()->GetDumpDisplayString(verbose));
}

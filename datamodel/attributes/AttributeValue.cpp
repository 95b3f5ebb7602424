// AttributeValue: the specified flag, the change bracket and the syntax names.
#include "AttributeValue.h"

#include "ExceptionClasses.h"
#include "ListValue.h"
#include "TalmoThrow.h"
#include "Transactor.h"

namespace {

constexpr WCHAR const* kSyntaxNames[] = {
    u"AVTE_UNSPECIFIED",      u"AVTE_OPTION",     u"AVTE_INTEGER",    u"AVTE_DIMENSION",
    u"AVTE_STRING",           u"AVTE_BOOLEAN",    u"AVTE_RANGEOFINTEGER", u"AVTE_RANGEOFDIMENSION",
    u"AVTE_PAGESIZE",         u"AVTE_RESOLUTION", u"AVTE_LISTOFVALUES", u"AVTE_LISTOFATTRIBUTES",
    u"AVTE_BYTES",            u"AVTE_DATETIME",
};

}  // namespace

AttributeValue::~AttributeValue() = default;

bool AttributeValue::IsList() const { return false; }

void AttributeValue::ProcessTransactorChange(Transactor* transactor) { m_pTransactor = transactor; }

CXString AttributeValue::GetDumpDisplayString(bool) const {
  return GetTypeDebugDisplayString() + u" is " + (m_bSpecified ? u"Specified" : u"Unspecified");
}

bool AttributeValue::OkToSetToSpecified() const { return true; }

void AttributeValue::SetIsSpecified(bool specified) {
  if (specified && !OkToSetToSpecified()) return;
  BeginChange();
  m_bSpecified = specified;
  EndChange();
}

void AttributeValue::BeginChange() {
  if (m_pTransactor) m_pTransactor->BeginChange();
}

void AttributeValue::EndChange() {
  if (m_pTransactor) m_pTransactor->EndChange();
}

ListValue& AttributeValue::GetListValue() {
  if (!IsList()) TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"AttributeValue::GetListValue", u"");
  return static_cast<ListValue&>(*this);
}

ListValue const& AttributeValue::GetListValue() const {
  if (!IsList()) TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"AttributeValue::GetListValue", u"");
  return static_cast<ListValue const&>(*this);
}

CXString AttributeValue::GetDebugDisplayString(AttributeValueEnum syntax) {
  if (syntax < AVTE_UNSPECIFIED || syntax > AVTE_DATETIME) return CXString(u"UNKNOWN!");
  return CXString(kSyntaxNames[syntax - AVTE_UNSPECIFIED]);
}

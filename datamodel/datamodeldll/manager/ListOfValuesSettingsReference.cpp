// ListOfValuesSettingsReference: reading the option values of a viewed list.
#include "ListOfValuesSettingsReference.h"

#include "ExceptionClasses.h"
#include "OptionValue.h"
#include "TalmoThrow.h"

namespace {

constexpr WCHAR const* kValueSeparator = u", ";

}  // namespace

ListOfValuesSettingsReference::ListOfValuesSettingsReference()
    : m_pList(&EmptyList()), m_heldList(nullptr, true) {}

// One empty list for every reference that views none: a capability read that finds no list
// then costs no heap. It is only ever read, from any thread, and lives as long as the process.
ListOfValues const& ListOfValuesSettingsReference::EmptyList() {
  static ListOfValues const* const empty = new ListOfValues();
  return *empty;
}

ListOfValuesSettingsReference::ListOfValuesSettingsReference(ListOfValues const* list, bool flag)
    : ListOfValuesSettingsReference() {
  if (list) m_pList = list;
  m_bFlag = flag;
}

ListOfValuesSettingsReference::ListOfValuesSettingsReference(SharedListOfValues const& list, bool flag)
    : ListOfValuesSettingsReference() {
  m_heldList = list;
  if (list.Get()) m_pList = list.Get();
  m_bFlag = flag;
}

ListOfValuesSettingsReference& ListOfValuesSettingsReference::operator=(ListOfValuesSettingsReference const& other) {
  if (&other == this) return *this;
  m_heldList = other.m_heldList;
  m_pList = other.m_pList;
  m_bFlag = other.m_bFlag;
  return *this;
}

ListOfValuesSettingsReference::~ListOfValuesSettingsReference() {
  m_heldList = SharedListOfValues();
}

ValueId const& ListOfValuesSettingsReference::ValueOf(Attribute const& item) const {
  AttributeValue const* value = item.GetValue();
  if (!value || value->GetAttributeValueType() != AttributeValue::AVTE_OPTION) {
    TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"ListOfValuesSettingsReference::GetValue", u"");
  }
  return static_cast<OptionValue const*>(value)->GetValueIdValue();
}

bool ListOfValuesSettingsReference::IsValueIdInList(ValueId const& value) const {
  for (std::uint32_t i = 0; i < m_pList->GetSize(); ++i) {
    if (ValueOf(*m_pList->FindAttributeByIndex(i)).GetValueEnum() == value.GetValueEnum()) return true;
  }
  return false;
}

void ListOfValuesSettingsReference::GetVectorOfValues(std::vector<ValueId>& values) const {
  values.clear();
  values.reserve(m_pList->GetSize());
  for (std::uint32_t i = 0; i < m_pList->GetSize(); ++i) values.push_back(ValueOf(*m_pList->FindAttributeByIndex(i)));
}

SharedPtr<std::vector<ValueId>> ListOfValuesSettingsReference::GetSharedVectorOfValues() const {
  SharedPtr<std::vector<ValueId>> values(new std::vector<ValueId>());
  GetVectorOfValues(*values.Get());
  return values;
}

void ListOfValuesSettingsReference::GetSetOfValues(std::set<ValueId>& values) const {
  values.clear();
  for (std::uint32_t i = 0; i < m_pList->GetSize(); ++i) values.insert(ValueOf(*m_pList->FindAttributeByIndex(i)));
}

CXString ListOfValuesSettingsReference::GetCpssDisplayStringForValueList() const {
  CXString text;
  for (std::uint32_t i = 0; i < m_pList->GetSize(); ++i) {
    if (i > 0) text += kValueSeparator;
    text += ValueOf(*m_pList->FindAttributeByIndex(i)).GetAsCpssString();
  }
  return text;
}

std::unique_ptr<ListOfValuesSettingsReferenceIterator> ListOfValuesSettingsReference::GetIterator() const {
  return std::make_unique<ListOfValuesSettingsReferenceIterator>(m_pList->CreateValuesIterator());
}

void ListOfValuesSettingsReference::Increment(ListOfValuesSettingsReferenceIterator& iterator) const {
  m_pList->Increment(iterator.GetListIterator());
}

bool ListOfValuesSettingsReference::IsValid(ListOfValuesSettingsReferenceIterator const& iterator) const {
  return m_pList->IsValid(iterator.GetListIterator());
}

ValueId const& ListOfValuesSettingsReference::GetValue(ListOfValuesSettingsReferenceIterator const& iterator) const {
  return ValueOf(m_pList->GetAttribute(static_cast<ListValueIterator const&>(iterator.GetListIterator())));
}

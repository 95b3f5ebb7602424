// ListOfValues: adding, removing, numbering, sorting, copying and comparing the numbered items
// of a list value.
#include "ListOfValues.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "AttributeValueLessComparison.h"
#include "ExceptionClasses.h"
#include "OptionValue.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"

namespace {

/// The bound at which ApplyValueList stops comparing value by value and sorts instead.
constexpr std::size_t kMaxValuesComparedOneByOne = 4;

ListOfValuesItemId& ItemIdOf(Attribute const& item) {
  return static_cast<ListOfValuesItemId&>(*item.GetSharedAttributeId().Get());
}

bool IsItemId(AttributeId const& id) { return id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID; }

/// Orders values that may be missing: a missing value before every value.
bool ValueLess(AttributeValue const* a, AttributeValue const* b) {
  if (!a || !b) return !a && b;
  return a->LessThan(*b);
}

bool ValueEqual(AttributeValue const* a, AttributeValue const* b) {
  if (!a || !b) return !a && !b;
  return a->IsEqual(*b);
}

/// The values of a list's items in list order.
std::vector<AttributeValue const*> ValuesOf(ListOfValues const& list) {
  std::vector<AttributeValue const*> values;
  values.reserve(list.GetSize());
  for (std::uint32_t i = 0; i < list.GetSize(); ++i) values.push_back(list.FindAttributeByIndex(i)->GetValue());
  return values;
}

}  // namespace

ListOfValues::ListOfValues() : ListValue(AVTE_LISTOFVALUES, true) {}

ListOfValues::ListOfValues(ListOfValues const& other) : ListValue(other), m_eElementSyntax(other.m_eElementSyntax) {
  m_items.reserve(other.m_items.size());
  for (SharedAttribute const& item : other.m_items) AddAttribute(*item.Get());
}

ListOfValues::~ListOfValues() = default;

// ---- AttributeValue ---------------------------------------------------------------------------

void ListOfValues::ProcessTransactorChange(Transactor* transactor) {
  AttributeValue::ProcessTransactorChange(transactor);
  for (SharedAttribute const& item : m_items) item.Get()->ProcessParentTransactorChange(transactor);
}

std::unique_ptr<AttributeValue> ListOfValues::Clone() const { return std::make_unique<ListOfValues>(*this); }

std::unique_ptr<AttributeValue> ListOfValues::ShallowClone() const {
  auto clone = std::make_unique<ListOfValues>();
  clone->StoreSpecified(IsSpecified());
  clone->m_eElementSyntax = m_eElementSyntax;
  clone->m_items = m_items;
  return clone;
}

bool ListOfValues::IsEqual(AttributeValue const& other) const {
  if (other.GetAttributeValueType() != AVTE_LISTOFVALUES) return false;
  return IsEqualExcluding(static_cast<ListValue const&>(other), AttributeIdVector(), true);
}

bool ListOfValues::Assign(AttributeValue const& other) {
  if (other.GetAttributeValueType() != AVTE_LISTOFVALUES) return false;
  if (&other == this) return true;
  ListOfValues const& list = static_cast<ListOfValues const&>(other);
  ChangeScope change(*this);
  SetIsSpecified(list.IsSpecified());
  m_eElementSyntax = list.m_eElementSyntax;
  CopyItemsFrom(list);
  for (SharedAttribute const& item : m_items) item.Get()->ProcessParentTransactorChange(GetTransactor());
  return true;
}

bool ListOfValues::LessThan(AttributeValue const& other) const {
  if (other.GetAttributeValueType() == AVTE_LISTOFVALUES) return false;
  return AVTE_LISTOFVALUES < other.GetAttributeValueType();
}

CXString ListOfValues::GetDumpDisplayString(bool) const {
  CXString base = AttributeValue::GetDumpDisplayString(false);
  CXString element = GetDebugDisplayString(m_eElementSyntax);
  return TalmoUtilities::SafeFormatString(
      u"%s: ListOfValues contains %ld elements of type %s. More info available from Dump() method.",
      static_cast<LPCWSTR>(base), static_cast<long>(m_items.size()), static_cast<LPCWSTR>(element));
}

// ---- Iteration and look-up --------------------------------------------------------------------

ListOfValuesIterator& ListOfValues::GetListOfValuesIterator(ListValueIterator& iterator) const {
  if (iterator.GetKind() != AVTE_LISTOFVALUES) {
    TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"ListOfValues::GetListOfValuesIterator", u"");
  }
  return static_cast<ListOfValuesIterator&>(iterator);
}

ListOfValuesIterator const& ListOfValues::GetListOfValuesIterator(ListValueIterator const& iterator) const {
  return GetListOfValuesIterator(const_cast<ListValueIterator&>(iterator));
}

std::unique_ptr<ListValueIterator> ListOfValues::CreateValuesIterator() const {
  return std::make_unique<ListOfValuesIterator>();
}

void ListOfValues::Increment(ListValueIterator& iterator) const { ++GetListOfValuesIterator(iterator).m_position; }

bool ListOfValues::IsValid(ListValueIterator const& iterator) const {
  return GetListOfValuesIterator(iterator).m_position < m_items.size();
}

Attribute& ListOfValues::GetAttribute(ListValueIterator& iterator) {
  return *m_items[GetListOfValuesIterator(iterator).m_position].Get();
}

Attribute const& ListOfValues::GetAttribute(ListValueIterator const& iterator) const {
  return *m_items[GetListOfValuesIterator(iterator).m_position].Get();
}

Attribute* ListOfValues::FindAttribute(AttributeId const& id) {
  // An item id names its position while the list is numbered: look there first.
  if (IsItemId(id)) {
    const std::uint32_t index = static_cast<ListOfValuesItemId const&>(id).GetItemIndex();
    if (index < m_items.size() && m_items[index].Get()->GetAttributeId().IsEqual(id)) return m_items[index].Get();
  }
  for (SharedAttribute const& item : m_items) {
    if (item.Get()->GetAttributeId().IsEqual(id)) return item.Get();
  }
  return nullptr;
}

Attribute const* ListOfValues::FindAttribute(AttributeId const& id) const {
  return const_cast<ListOfValues*>(this)->FindAttribute(id);
}

Attribute* ListOfValues::FindAttributeByIndex(std::uint32_t index) {
  return index < m_items.size() ? m_items[index].Get() : nullptr;
}

Attribute const* ListOfValues::FindAttributeByIndex(std::uint32_t index) const {
  return index < m_items.size() ? m_items[index].Get() : nullptr;
}

Attribute& ListOfValues::GetAttributeByIndex(std::uint32_t index) {
  if (index >= m_items.size()) TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"ListOfValues::GetAttributeByIndex", u"");
  return *m_items[index].Get();
}

Attribute const& ListOfValues::GetAttributeByIndex(std::uint32_t index) const {
  return const_cast<ListOfValues*>(this)->GetAttributeByIndex(index);
}

AttributeValue& ListOfValues::GetAttributeValueByIndex(std::uint32_t index) const {
  if (index >= m_items.size() || !m_items[index].Get()->GetValue()) {
    TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"ListOfValues::GetAttributeValueByIndex", u"");
  }
  return *m_items[index].Get()->GetValue();
}

// ---- Adding -----------------------------------------------------------------------------------

void ListOfValues::CheckElementSyntax(AttributeValue const* value) {
  if (!value) return;
  if (m_eElementSyntax == AVTE_UNSPECIFIED) m_eElementSyntax = value->GetAttributeValueType();
  if (value->GetAttributeValueType() != m_eElementSyntax) {
    TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"ListOfValues::AddAttribute", u"");
  }
}

bool ListOfValues::HoldsValueObject(AttributeValue const* value) const {
  return std::any_of(m_items.begin(), m_items.end(),
                     [value](SharedAttribute const& item) { return item.Get()->GetValue() == value; });
}

bool ListOfValues::HoldsEqualValue(AttributeValue const& value) const {
  return std::any_of(m_items.begin(), m_items.end(),
                     [&value](SharedAttribute const& item) { return ValueEqual(item.Get()->GetValue(), &value); });
}

Attribute* ListOfValues::AddAttribute(SharedAttribute const& item) {
  ChangeScope change(*this);
  if (!IsItemId(item.Get()->GetAttributeId())) {
    TLM_THROW_EXCEPTION(ExceptionInappropriateAttributeId, u"ListOfValues::AddAttribute", u"");
  }
  CheckElementSyntax(item.Get()->GetValue());
  ItemIdOf(*item.Get()).SetItemIndex(static_cast<std::uint32_t>(m_items.size()));
  m_items.push_back(item);
  item.Get()->ProcessParentTransactorChangeOnNewTransaction(GetTransactor());
  return item.Get();
}

Attribute* ListOfValues::AddAttribute(Attribute const& attribute) {
  if (!IsItemId(attribute.GetAttributeId())) {
    TLM_THROW_EXCEPTION(ExceptionInappropriateAttributeId, u"ListOfValues::AddAttribute", u"");
  }
  return AddAttribute(SharedAttribute::Make(attribute));
}

Attribute* ListOfValues::AddAttribute(std::unique_ptr<Attribute> attribute) {
  if (!attribute) TLM_THROW_EXCEPTION(ExceptionInvalidAttributeOperationParamter, u"ListOfValues::AddAttribute", u"");
  if (!IsItemId(attribute->GetAttributeId())) {
    TLM_THROW_EXCEPTION(ExceptionInappropriateAttributeId, u"ListOfValues::AddAttribute", u"");
  }
  return AddAttribute(SharedAttribute(attribute.release()));
}

Attribute* ListOfValues::AddAttributeValue(std::unique_ptr<AttributeValue> value) {
  if (!value) {
    TLM_THROW_EXCEPTION(ExceptionInvalidAttributeOperationParamter, u"ListOfValues::AddAttributeValue", u"");
  }
  // The item, its id and their blocks in two allocations instead of four.
  return AddAttribute(
      SharedAttribute::Make(Attribute::SharedAttributeId::Make<ListOfValuesItemId>(0), std::move(value)));
}

Attribute* ListOfValues::AddAttributeValue(SharedAttributeValue value) {
  if (!value.Get()) {
    TLM_THROW_EXCEPTION(ExceptionInvalidAttributeOperationParamter, u"ListOfValues::AddAttributeValue", u"");
  }
  return AddAttribute(
      SharedAttribute::Make(Attribute::SharedAttributeId::Make<ListOfValuesItemId>(0), std::move(value)));
}

Attribute* ListOfValues::AddRangeOfIntegerItem(AttributeValue const& value) {
  return AddAttribute(SharedAttribute::Make(Attribute::SharedAttributeId::Make<ListOfValuesItemId>(0), value.Clone()));
}

Attribute* ListOfValues::AddUniqueAttributeValue(std::unique_ptr<AttributeValue> value) {
  if (value && HoldsEqualValue(*value)) return nullptr;
  return AddAttributeValue(std::move(value));
}

void ListOfValues::AddSharedAttributeValues(SharedAttributeValueVector& values) {
  if (values.empty()) return;
  ChangeScope change(*this);
  for (SharedAttributeValue& value : values) {
    // A value the list holds already would have two owners.
    if (!value.Get() || HoldsValueObject(value.Get())) {
      TLM_THROW_EXCEPTION(ExceptionInvalidAttributeOperationParamter, u"ListOfValues::AddSharedAttributeValues", u"");
    }
    CheckElementSyntax(value.Get());
    AddAttributeValue(value);
  }
}

bool ListOfValues::ApplyValueList(SharedAttributeValueVector& values) {
  for (SharedAttributeValue const& value : values) {
    if (!value.Get()) TLM_THROW_EXCEPTION(ExceptionInvalidAttributeOperationParamter, u"ListOfValues::ApplyValueList", u"");
  }
  bool added = false;
  auto append = [&](SharedAttributeValue& value) {
    CheckElementSyntax(value.Get());
    AddAttributeValue(value);
    added = true;
  };
  if (values.size() <= kMaxValuesComparedOneByOne) {
    for (SharedAttributeValue& value : values) {
      if (!HoldsEqualValue(*value.Get())) append(value);
    }
    return added;
  }
  // Many values: the first of each group of equivalent values, less those equivalent to an
  // item, appended in ascending order.
  auto less = [](AttributeValue const* a, AttributeValue const* b) { return a->LessThan(*b); };
  std::map<AttributeValue const*, SharedAttributeValue*, decltype(less)> wanted(less);
  for (SharedAttributeValue& value : values) wanted.emplace(value.Get(), &value);
  for (SharedAttribute const& item : m_items) {
    if (item.Get()->GetValue()) wanted.erase(item.Get()->GetValue());
  }
  for (auto& entry : wanted) append(*entry.second);
  return added;
}

// ---- Removing and numbering ---------------------------------------------------------------------

void ListOfValues::DeleteAttribute(Attribute const* attribute) {
  if (!attribute) return;
  auto found = std::find_if(m_items.begin(), m_items.end(),
                            [attribute](SharedAttribute const& item) { return item.Get() == attribute; });
  if (found == m_items.end()) return;
  ChangeScope change(*this);
  AttributeId const& id = found->Get()->GetAttributeId();
  const std::uint32_t index = IsItemId(id) ? static_cast<ListOfValuesItemId const&>(id).GetItemIndex() : 0;
  const std::size_t position = static_cast<std::size_t>(found - m_items.begin());
  m_items.erase(found);
  ItemIdChanges ignored;
  RenumberItems(index, position, m_items.size(), ignored);
}

void ListOfValues::DeleteAttributeByIndex(std::uint32_t index) {
  if (index >= m_items.size()) {
    TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"ListOfValues::DeleteAttributeByIndex", u"");
  }
  DeleteAttribute(m_items[index].Get());
}

void ListOfValues::DeleteAllAttributes() {
  ChangeScope change(*this);
  m_items.clear();
}

void ListOfValues::DeleteAttributeAt(ListValueIterator& iterator) {
  const std::size_t position = GetListOfValuesIterator(iterator).m_position;
  if (position < m_items.size()) m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
}

bool ListOfValues::RenumberItems(std::uint32_t startIndex, std::size_t first, std::size_t end, ItemIdChanges& changes) {
  ChangeScope change(*this);
  bool changed = false;
  std::uint32_t index = startIndex;
  for (std::size_t position = first; position < std::min(end, m_items.size()); ++position, ++index) {
    Attribute& item = *m_items[position].Get();
    if (IsItemId(item.GetAttributeId())) {
      ListOfValuesItemId& id = ItemIdOf(item);
      if (id.GetItemIndex() != index) {
        changes.emplace_back(id, ListOfValuesItemId(index));
        id.SetItemIndex(index);
        changed = true;
      }
    }
    item.ProcessParentTransactorChange(GetTransactor());
  }
  return changed;
}

void ListOfValues::SwapItems(std::uint32_t first, std::uint32_t second) {
  if (first >= m_items.size() || second >= m_items.size()) return;
  ChangeScope change(*this);
  m_items[first].Get()->ReplaceAttributeId(std::make_unique<ListOfValuesItemId>(second));
  m_items[second].Get()->ReplaceAttributeId(std::make_unique<ListOfValuesItemId>(first));
  std::swap(m_items[first], m_items[second]);
}

bool ListOfValues::SortItems(AttributeValueLessComparison const& less, ItemIdChanges& changes) {
  ChangeScope change(*this);
  std::sort(m_items.begin(), m_items.end(), [&less](SharedAttribute const& a, SharedAttribute const& b) {
    AttributeValue const* x = a.Get()->GetValue();
    AttributeValue const* y = b.Get()->GetValue();
    if (!x || !y) return !x && y;
    return less(*x, *y);
  });
  return RenumberItems(0, 0, m_items.size(), changes);
}

void ListOfValues::CopyItemsFrom(ListOfValues const& other) {
  if (&other == this) return;
  ChangeScope change(*this);
  DeleteAllAttributes();
  for (SharedAttribute const& item : other.m_items) AddAttribute(*item.Get());
  SetIsSpecified(other.IsSpecified());
}

// ---- Extracting ---------------------------------------------------------------------------------

void ListOfValues::ExtractFeatureIds(SharedFeatureIdOrderedSet& features) {
  if (m_items.empty()) return;
  auto holdsFeature = [](AttributeValue const* value) {
    return value && value->GetAttributeValueType() == AVTE_OPTION &&
           static_cast<OptionValue const*>(value)->GetValue().GetAttributeIdType() == AttributeId::AIE_FEATUREID;
  };
  if (!holdsFeature(m_items.front().Get()->GetValue())) return;
  ChangeScope change(*this);
  for (SharedAttribute const& item : m_items) {
    SharedAttributeValue value = item.Get()->ReleaseValue();
    if (!holdsFeature(value.Get())) continue;
    features.insert(static_cast<OptionValue const*>(value.Get())->GetFeatureIdValueAsSharedPtr(SharedPtrStaticCast));
  }
  DeleteAllAttributes();
}

void ListOfValues::ExtractValues(SharedAttributeValueVector& values) {
  ChangeScope change(*this);
  values.reserve(values.size() + m_items.size());
  for (SharedAttribute const& item : m_items) values.push_back(item.Get()->ReleaseValue());
  DeleteAllAttributes();
}

// ---- Equality -----------------------------------------------------------------------------------

bool ListOfValues::IsEqualExcluding(ListValue const& other, AttributeIdVector const& excluded,
                                    bool excludeAtTopOnly) const {
  if (other.GetAttributeValueType() != AVTE_LISTOFVALUES || other.IsSpecified() != IsSpecified()) return false;
  if (!IsSpecified()) return true;
  ListOfValues const& list = static_cast<ListOfValues const&>(other);
  if (m_items.size() != list.m_items.size() || m_eElementSyntax != list.m_eElementSyntax) return false;
  if (m_items.empty()) return true;
  std::vector<AttributeValue const*> mine = ValuesOf(*this);
  std::vector<AttributeValue const*> theirs = ValuesOf(list);
  if (mine.front() && mine.front()->IsList()) {
    for (std::size_t i = 0; i < mine.size(); ++i) {
      if (!mine[i] || !theirs[i] || !theirs[i]->IsList()) {
        if (mine[i] != theirs[i]) return false;
        continue;
      }
      if (!mine[i]->GetListValue().IsEqualExcluding(theirs[i]->GetListValue(), excluded, excludeAtTopOnly)) return false;
    }
    return true;
  }
  // Order does not count: both sides sorted, then compared position by position (the positions
  // are the identifiers both sorted copies would get).
  std::sort(mine.begin(), mine.end(), ValueLess);
  std::sort(theirs.begin(), theirs.end(), ValueLess);
  return std::equal(mine.begin(), mine.end(), theirs.begin(), ValueEqual);
}

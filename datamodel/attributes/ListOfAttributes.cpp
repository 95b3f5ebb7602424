// ListOfAttributes: adding, removing, copying and comparing the named items of a collection.
#include "ListOfAttributes.h"

#include <algorithm>

#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"

namespace {

// Plain linear search, since the vectors keep ids in the order they were gathered. An empty vector
// gives false, so then no item is skipped.
bool ContainsId(ListValue::AttributeIdVector const& ids, AttributeId const& id) {
  return std::any_of(ids.begin(), ids.end(),
                     [&id](ListValue::SharedAttributeId const& e) { return id.IsEqual(*e.Get()); });
}

}  // namespace

ListOfAttributes::ListOfAttributes() : ListValue(AVTE_LISTOFATTRIBUTES, true) {}

ListOfAttributes::~ListOfAttributes() = default;

// The scope opened here spans the flag, the items and the transactor pass. CopyItemsFrom and
// AddAttribute open scopes of their own inside it, so ChangeScope has to nest.
ListOfAttributes& ListOfAttributes::operator=(ListOfAttributes const& other) {
  if (&other == this) return *this;
  ChangeScope change(*this);
  SetIsSpecified(other.IsSpecified());
  CopyItemsFrom(other);
  for (auto& entry : m_index) entry.second.Get()->ProcessParentTransactorChange(GetTransactor());
  return *this;
}

// ---- AttributeValue ---------------------------------------------------------------------------

void ListOfAttributes::ProcessTransactorChange(Transactor* transactor) {
  AttributeValue::ProcessTransactorChange(transactor);
  // Without this loop, items already in the list would keep the transactor they were given when
  // AddAttribute put them in.
  for (auto& entry : m_index) entry.second.Get()->ProcessParentTransactorChange(transactor);
}

// Starts from an empty list and lets CopyItemsFrom send a copy of each item through AddAttribute,
// so later changes to either list leave the other alone.
std::unique_ptr<AttributeValue> ListOfAttributes::Clone() const {
  auto clone = std::make_unique<ListOfAttributes>();
  clone->CopyItemsFrom(*this);
  return clone;
}

// Copying the index copies only shared pointers: a value changed through one list shows in the
// other, while adding or removing an entry affects just one of them. Use Clone where the items
// must be independent.
std::unique_ptr<AttributeValue> ListOfAttributes::ShallowClone() const {
  auto clone = std::make_unique<ListOfAttributes>();
  clone->StoreSpecified(IsSpecified());
  clone->m_index = m_index;
  return clone;
}

// Nothing is excluded here, so the last argument makes no difference to the result; nested lists
// are compared in full.
bool ListOfAttributes::IsEqual(AttributeValue const& other) const {
  if (other.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES) return false;
  return IsEqualExcluding(static_cast<ListValue const&>(other), AttributeIdVector(), true);
}

bool ListOfAttributes::Assign(AttributeValue const& other) {
  if (other.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES) return false;
  *this = static_cast<ListOfAttributes const&>(other);
  return true;
}

// Orders by type alone: of two lists of attributes neither is less, even when IsEqual finds them
// different.
bool ListOfAttributes::LessThan(AttributeValue const& other) const {
  if (other.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES) return false;
  return AVTE_LISTOFATTRIBUTES < other.GetAttributeValueType();
}

CXString ListOfAttributes::GetDumpDisplayString(bool) const {
  CXString base = AttributeValue::GetDumpDisplayString(false);
  return TalmoUtilities::SafeFormatString(u"%s: ListOfAttributes: %ld elements. More info available from Dump() method.",
                                          static_cast<LPCWSTR>(base), static_cast<long>(m_index.size()));
}

// ---- Iteration and look-up --------------------------------------------------------------------

ListOfAttributesIterator& ListOfAttributes::GetListOfAttributesIterator(ListValueIterator& iterator) const {
  // This test is what makes the static_cast below valid. It checks the kind only, so the caller
  // must still pair an iterator with the list that created it.
  if (iterator.GetKind() != AVTE_LISTOFATTRIBUTES) {
    TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"ListOfAttributes::GetListOfAttributesIterator", u"");
  }
  return static_cast<ListOfAttributesIterator&>(iterator);
}

ListOfAttributesIterator const& ListOfAttributes::GetListOfAttributesIterator(ListValueIterator const& iterator) const {
  return GetListOfAttributesIterator(const_cast<ListValueIterator&>(iterator));
}

// On an empty list begin() is already end(), so IsValid is false from the start. Adding an item
// may rehash the table and invalidate iterators created earlier.
std::unique_ptr<ListValueIterator> ListOfAttributes::CreateValuesIterator() const {
  return std::make_unique<ListOfAttributesIterator>(m_index.begin());
}

// Requires IsValid to be true: moving past the end of the table is undefined.
void ListOfAttributes::Increment(ListValueIterator& iterator) const { ++GetListOfAttributesIterator(iterator).m_position; }

bool ListOfAttributes::IsValid(ListValueIterator const& iterator) const {
  return GetListOfAttributesIterator(iterator).m_position != m_index.end();
}

// No range test here: the iterator must be valid, because the end position has no item to return.
Attribute& ListOfAttributes::GetAttribute(ListValueIterator& iterator) {
  return *GetListOfAttributesIterator(iterator).m_position->second.Get();
}

Attribute const& ListOfAttributes::GetAttribute(ListValueIterator const& iterator) const {
  return *GetListOfAttributesIterator(iterator).m_position->second.Get();
}

// The pointer is only the look-up form of the key: the hash and the equality read the id behind
// it, so any id object with an equal value finds the item.
Attribute* ListOfAttributes::FindAttribute(AttributeId const& id) {
  auto found = m_index.find(&id);
  return found == m_index.end() ? nullptr : found->second.Get();
}

Attribute const* ListOfAttributes::FindAttribute(AttributeId const& id) const {
  return const_cast<ListOfAttributes*>(this)->FindAttribute(id);
}

// A hash table can only be walked forward, so the cost grows with the index, and visiting all
// items by index is quadratic; use an iterator for that. The index is a place in table order,
// which may change when an addition rehashes. The range test comes first because std::next past
// the end is undefined.
ListOfAttributesIndex::iterator ListOfAttributes::Position(std::uint32_t index) const {
  if (index >= m_index.size()) return m_index.end();
  return std::next(m_index.begin(), static_cast<std::ptrdiff_t>(index));
}

Attribute* ListOfAttributes::FindAttributeByIndex(std::uint32_t index) {
  auto position = Position(index);
  return position == m_index.end() ? nullptr : position->second.Get();
}

Attribute const* ListOfAttributes::FindAttributeByIndex(std::uint32_t index) const {
  return const_cast<ListOfAttributes*>(this)->FindAttributeByIndex(index);
}

// The throwing form of FindAttributeByIndex, which reports a bad index as null.
Attribute& ListOfAttributes::GetAttributeByIndex(std::uint32_t index) {
  Attribute* item = FindAttributeByIndex(index);
  if (!item) TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"ListOfAttributes::GetAttributeByIndex", u"");
  return *item;
}

Attribute const& ListOfAttributes::GetAttributeByIndex(std::uint32_t index) const {
  return const_cast<ListOfAttributes*>(this)->GetAttributeByIndex(index);
}

// ---- Adding and removing ------------------------------------------------------------------------

Attribute* ListOfAttributes::AddAttribute(SharedAttribute const& item) {
  ChangeScope change(*this);
  // The item's own id object becomes the key, so its value must not change while the item is in
  // the index: the entry would sit under the old hash and no longer be found.
  SharedAttributeId const& id = item.Get()->GetSharedAttributeId();
  // Ids of this type are positions that ListOfValues rewrites in place when it renumbers, which a
  // hash key cannot bear.
  if (id.Get()->GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID) {
    TLM_THROW_EXCEPTION(ExceptionInappropriateAttributeId, u"ListOfAttributes::AddAttribute", u"");
  }
  // emplace never overwrites: with an equal id present, the old item stays and the failed
  // insertion becomes an exception.
  if (!m_index.emplace(id, item).second) {
    TLM_THROW_EXCEPTION(ExceptionDuplicateAttributeId, u"ListOfAttributes::AddAttribute", u"");
  }
  // Done only after the insertion, so an item refused above is never given this list's transactor.
  item.Get()->ProcessParentTransactorChange(GetTransactor());
  return item.Get();
}

// The list gets a copy, and the returned pointer names that copy, not the argument.
Attribute* ListOfAttributes::AddAttribute(Attribute const& attribute) {
  return AddAttribute(SharedAttribute::Make(attribute));
}

Attribute* ListOfAttributes::AddAttribute(std::unique_ptr<Attribute> attribute) {
  if (!attribute) {
    TLM_THROW_EXCEPTION(ExceptionInvalidAttributeOperationParamter, u"ListOfAttributes::AddAttribute", u"");
  }
  // Ownership passes to the shared pointer before the checks on the id run, so the caller has
  // given up the attribute even when the addition throws.
  return AddAttribute(SharedAttribute(attribute.release()));
}

void ListOfAttributes::DeleteAttribute(Attribute const* attribute) {
  if (!attribute) return;
  auto found = m_index.find(&attribute->GetAttributeId());
  // An equal id is not enough: the very object must be in the list, so passing a copy of an item
  // removes nothing. Both early returns come before the change scope, so a call without effect
  // opens none.
  if (found == m_index.end() || found->second.Get() != attribute) return;
  ChangeScope change(*this);
  m_index.erase(found);
}

void ListOfAttributes::DeleteAllAttributes() {
  ChangeScope change(*this);
  m_index.clear();
}

void ListOfAttributes::DeleteAttributeAt(ListValueIterator& iterator) {
  ListOfAttributesIterator& position = GetListOfAttributesIterator(iterator);
  // erase returns the following entry, so the iterator already stands on the next item. With
  // entries A, B, C and the iterator on B, it ends on C; a loop must call Increment only when it
  // did not delete.
  if (position.m_position != m_index.end()) position.m_position = m_index.erase(position.m_position);
}

void ListOfAttributes::CopyItemsFrom(ListOfAttributes const& other) {
  if (&other == this) return;
  ChangeScope change(*this);
  // A copy of the entries first: the other may share its items with this list.
  std::vector<SharedAttribute> items;
  items.reserve(other.m_index.size());
  for (auto const& entry : other.m_index) items.push_back(entry.second);
  // The old items must go before the copies come in, or an id present in both lists would make
  // AddAttribute throw for a duplicate.
  m_index.clear();
  for (SharedAttribute const& item : items) AddAttribute(*item.Get());
  SetIsSpecified(other.IsSpecified());
}

// ---- Equality -----------------------------------------------------------------------------------

bool ListOfAttributes::CompareItemsWith(ListOfAttributes const& other, AttributeIdVector const& excluded,
                                        bool excludeAtTopOnly, AttributeIdVector const& seen,
                                        AttributeIdVector& compared) const {
  bool result = true;
  for (auto it = m_index.begin(); result && it != m_index.end(); ++it) {
    Attribute const& item = *it->second.Get();
    // In the first pass seen holds just the excluded ids; in the second it also holds those the
    // first pass has compared.
    if (ContainsId(seen, item.GetAttributeId())) continue;
    Attribute const* theirs = other.FindAttribute(item.GetAttributeId());
    AttributeValue const* mine = item.GetValue();
    // A missing item, an item without a value and an unspecified value all end up as "not
    // specified", so any two of them match.
    AttributeValue const* their = theirs ? theirs->GetValue() : nullptr;
    const bool mineSpecified = mine && mine->IsSpecified();
    const bool theirsSpecified = their && their->IsSpecified();
    if (mineSpecified && theirsSpecified) {
      // With the types known to be equal, a list on this side means a list on the other, so
      // GetListValue can be called on both below.
      if (mine->GetAttributeValueType() != their->GetAttributeValueType()) {
        result = false;
      } else if (!mine->IsList()) {
        result = mine->IsEqual(*their);
      } else if (excludeAtTopOnly) {
        // Suppose A is excluded and item N is a list that holds A and B. Here N is compared with
        // its A included; in the other branch the exclusion goes down with the call and N's A is
        // ignored too.
        result = mine->GetListValue().IsEqualExcluding(their->GetListValue(), AttributeIdVector(), true);
      } else {
        result = mine->GetListValue().IsEqualExcluding(their->GetListValue(), excluded, false);
      }
    } else {
      // An unspecified value counts as absent.
      result = !mineSpecified && !theirsSpecified;
    }
    compared.push_back(it->first);
  }
  return result;
}

bool ListOfAttributes::IsEqualExcluding(ListValue const& other, AttributeIdVector const& excluded,
                                        bool excludeAtTopOnly) const {
  if (other.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES || other.IsSpecified() != IsSpecified()) return false;
  // Both flags are equal at this point, so two unspecified lists are equal whatever items they
  // hold.
  if (!IsSpecified()) return true;
  ListOfAttributes const& list = static_cast<ListOfAttributes const&>(other);
  AttributeIdVector seen = excluded;
  AttributeIdVector compared;
  if (!CompareItemsWith(list, excluded, excludeAtTopOnly, seen, compared)) return false;
  // The second pass only has to find items that the first could not see. With {A, B} here and {A,
  // B, C} there, the first pass compares A and B; the second skips both and meets C, which this
  // list lacks. The result is false if C has a specified value, and true otherwise.
  seen.insert(seen.end(), compared.begin(), compared.end());
  AttributeIdVector comparedBack;
  return list.CompareItemsWith(*this, excluded, excludeAtTopOnly, seen, comparedBack);
}

// ListOfValues: adding, removing, numbering, sorting, copying and comparing the numbered items
// of a list value.
#include "ListOfValues.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include "AttributeValueLessComparison.h"
#include "ExceptionClasses.h"
#include "OptionValue.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"

namespace {

/// The bound at which ApplyValueList stops comparing value by value and sorts instead.
constexpr std::size_t kMaxValuesComparedOneByOne = 4;

// The cast is valid only for an item whose id passed IsItemId. The reference is not const although
// the item is, which lets the list renumber an id in place.
ListOfValuesItemId& ItemIdOf(Attribute const& item) {
  return static_cast<ListOfValuesItemId&>(*item.GetSharedAttributeId().Get());
}

bool IsItemId(AttributeId const& id) { return id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID; }

/// Orders values that may be missing: a missing value before every value.
bool ValueLess(AttributeValue const* a, AttributeValue const* b) {
  // Two missing values are equivalent, neither before the other, which std::sort needs for a
  // consistent order.
  if (!a || !b) return !a && b;
  return a->LessThan(*b);
}

bool ValueEqual(AttributeValue const* a, AttributeValue const* b) {
  // Two missing values are equal; a missing one never equals a present one.
  if (!a || !b) return !a && !b;
  return a->IsEqual(*b);
}

/// The values of a list's items in list order.
std::vector<AttributeValue const*> ValuesOf(ListOfValues const& list) {
  // The pointers are borrowed from the items and hold only while the list keeps them. An item
  // without a value yields null, so positions still match those of the list.
  std::vector<AttributeValue const*> values;
  values.reserve(list.GetSize());
  for (std::uint32_t i = 0; i < list.GetSize(); ++i) values.push_back(list.FindAttributeByIndex(i)->GetValue());
  return values;
}

}  // namespace

ListOfValues::ListOfValues() : ListValue(AVTE_LISTOFVALUES, true) {}

ListOfValues::ListOfValues(ListOfValues const& other) : ListValue(other), m_eElementSyntax(other.m_eElementSyntax) {
  m_items.reserve(other.m_items.size());
  // Each item is copied and numbered again from 0. This must come before the compact features are
  // taken over: AddAttribute goes through Items(), which would turn them into items ahead of the
  // ones still to be copied.
  for (SharedAttribute const& item : other.m_items) AddAttribute(*item.Get());
  if (other.m_compact) m_compact = std::make_unique<CompactFeatures>(*other.m_compact);
}

ListOfValues::~ListOfValues() = default;

// ---- AttributeValue ---------------------------------------------------------------------------

void ListOfValues::ProcessTransactorChange(Transactor* transactor) {
  AttributeValue::ProcessTransactorChange(transactor);
  // Compact items take the list's transactor when they are made.
  for (SharedAttribute const& item : m_items) item.Get()->ProcessParentTransactorChange(transactor);
}

std::unique_ptr<AttributeValue> ListOfValues::Clone() const { return std::make_unique<ListOfValues>(*this); }

std::unique_ptr<AttributeValue> ListOfValues::ShallowClone() const {
  auto clone = std::make_unique<ListOfValues>();
  // Since the items are shared along with their ids, a later renumbering in either list rewrites
  // ids that both lists see.
  clone->StoreSpecified(IsSpecified());
  clone->m_eElementSyntax = m_eElementSyntax;
  // The clone shares the very items, so compact ones are made first.
  clone->m_items = Items();
  return clone;
}

bool ListOfValues::IsEqual(AttributeValue const& other) const {
  if (other.GetAttributeValueType() != AVTE_LISTOFVALUES) return false;
  return IsEqualExcluding(static_cast<ListValue const&>(other), AttributeIdVector(), true);
}

bool ListOfValues::Assign(AttributeValue const& other) {
  if (other.GetAttributeValueType() != AVTE_LISTOFVALUES) return false;
  // Without this test, self-assignment would go through the whole change bracket for nothing.
  if (&other == this) return true;
  ListOfValues const& list = static_cast<ListOfValues const&>(other);
  ChangeScope change(*this);
  SetIsSpecified(list.IsSpecified());
  // Set before the items are copied, because AddAttribute checks every value against it: a list
  // that held another type would otherwise refuse the new items.
  m_eElementSyntax = list.m_eElementSyntax;
  CopyItemsFrom(list);
  // Compact items take the list's transactor when they are made.
  for (SharedAttribute const& item : m_items) item.Get()->ProcessParentTransactorChange(GetTransactor());
  return true;
}

bool ListOfValues::LessThan(AttributeValue const& other) const {
  // As with lists of attributes, two lists of values are never less than each other; only the type
  // decides.
  if (other.GetAttributeValueType() == AVTE_LISTOFVALUES) return false;
  return AVTE_LISTOFVALUES < other.GetAttributeValueType();
}

CXString ListOfValues::GetDumpDisplayString(bool) const {
  CXString base = AttributeValue::GetDumpDisplayString(false);
  CXString element = GetDebugDisplayString(m_eElementSyntax);
  return TalmoUtilities::SafeFormatString(
      u"%s: ListOfValues contains %ld elements of type %s. More info available from Dump() method.",
      static_cast<LPCWSTR>(base), static_cast<long>(GetSize()), static_cast<LPCWSTR>(element));
}

// ---- Iteration and look-up --------------------------------------------------------------------

ListOfValuesIterator& ListOfValues::GetListOfValuesIterator(ListValueIterator& iterator) const {
  // Guards the static_cast below against an iterator made by another kind of list.
  if (iterator.GetKind() != AVTE_LISTOFVALUES) {
    TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"ListOfValues::GetListOfValuesIterator", u"");
  }
  return static_cast<ListOfValuesIterator&>(iterator);
}

ListOfValuesIterator const& ListOfValues::GetListOfValuesIterator(ListValueIterator const& iterator) const {
  return GetListOfValuesIterator(const_cast<ListValueIterator&>(iterator));
}

// The iterator holds a position number, not a vector iterator, so it survives a reallocation and
// the making of compact items. After an insertion or removal it may name a different item.
std::unique_ptr<ListValueIterator> ListOfValues::CreateValuesIterator() const {
  return std::make_unique<ListOfValuesIterator>();
}

void ListOfValues::Increment(ListValueIterator& iterator) const { ++GetListOfValuesIterator(iterator).m_position; }

// GetSize is read at each call, so a loop that deletes items while it runs still stops at the
// current end.
bool ListOfValues::IsValid(ListValueIterator const& iterator) const {
  return GetListOfValuesIterator(iterator).m_position < GetSize();
}

// The position is not checked: IsValid must hold before the call.
Attribute& ListOfValues::GetAttribute(ListValueIterator& iterator) {
  return *Items()[GetListOfValuesIterator(iterator).m_position].Get();
}

Attribute const& ListOfValues::GetAttribute(ListValueIterator const& iterator) const {
  return *Items()[GetListOfValuesIterator(iterator).m_position].Get();
}

Attribute* ListOfValues::FindAttribute(AttributeId const& id) {
  // An item id names its position while the list is numbered: look there first.
  if (IsItemId(id)) {
    const std::uint32_t index = static_cast<ListOfValuesItemId const&>(id).GetItemIndex();
    // The position is only a hint: the id found there must still be equal. If the ids are out of
    // step after DeleteAttributeAt, the scan below finds the item.
    if (index < Items().size() && Items()[index].Get()->GetAttributeId().IsEqual(id)) return Items()[index].Get();
  }
  for (SharedAttribute const& item : Items()) {
    if (item.Get()->GetAttributeId().IsEqual(id)) return item.Get();
  }
  return nullptr;
}

Attribute const* ListOfValues::FindAttribute(AttributeId const& id) const {
  return const_cast<ListOfValues*>(this)->FindAttribute(id);
}

Attribute* ListOfValues::FindAttributeByIndex(std::uint32_t index) {
  // Items() turns compact features into items on the way, so even a read by index ends the compact
  // form.
  return index < Items().size() ? Items()[index].Get() : nullptr;
}

Attribute const* ListOfValues::FindAttributeByIndex(std::uint32_t index) const {
  return index < Items().size() ? Items()[index].Get() : nullptr;
}

Attribute& ListOfValues::GetAttributeByIndex(std::uint32_t index) {
  if (index >= GetSize()) TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"ListOfValues::GetAttributeByIndex", u"");
  return *Items()[index].Get();
}

Attribute const& ListOfValues::GetAttributeByIndex(std::uint32_t index) const {
  return const_cast<ListOfValues*>(this)->GetAttributeByIndex(index);
}

AttributeValue& ListOfValues::GetAttributeValueByIndex(std::uint32_t index) const {
  // An item that exists but has no value raises the same exception as a bad index, so the
  // reference returned is always to a real value.
  if (index >= Items().size() || !Items()[index].Get()->GetValue()) {
    TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"ListOfValues::GetAttributeValueByIndex", u"");
  }
  return *Items()[index].Get()->GetValue();
}

// ---- Adding -----------------------------------------------------------------------------------

void ListOfValues::CheckElementSyntax(AttributeValue const* value) {
  // An item without a value fits a list of any type and does not fix the type.
  if (!value) return;
  // The first value fixes the type for the whole list: after an option has been added, an integer
  // is refused. DeleteAllAttributes does not reset the type, so it outlives the items.
  if (m_eElementSyntax == AVTE_UNSPECIFIED) m_eElementSyntax = value->GetAttributeValueType();
  if (value->GetAttributeValueType() != m_eElementSyntax) {
    TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"ListOfValues::AddAttribute", u"");
  }
}

// The same rule for callers that know the type but have no value object yet, as when features are
// added in compact form.
void ListOfValues::CheckElementSyntax(AttributeValueEnum syntax) {
  if (m_eElementSyntax == AVTE_UNSPECIFIED) m_eElementSyntax = syntax;
  if (syntax != m_eElementSyntax) {
    TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"ListOfValues::AddAttribute", u"");
  }
}

void ListOfValues::AddFeatureOptions(CompactFeatures const& features) {
  if (features.empty()) return;
  // The copy leaves the caller's vector intact and lets the moving overload do the work. It also
  // makes it harmless to pass the list's own compact features.
  AddFeatureOptions(CompactFeatures(features));
}

void ListOfValues::AddFeatureOptions(CompactFeatures&& features) {
  if (features.empty()) return;
  ChangeScope change(*this);
  CheckElementSyntax(AVTE_OPTION);
  // No item is made here. The features stand after the items in m_items, and the positions they
  // will get follow from that. With nothing compact yet, the vector is taken over without copying.
  if (!m_compact) {
    m_compact = std::make_unique<CompactFeatures>(std::move(features));
    return;
  }
  m_compact->insert(m_compact->end(), features.begin(), features.end());
}

void ListOfValues::MakeCompactItems() const {
  // All items are made before any joins the list: a failed allocation leaves it as it was.
  std::vector<SharedAttribute> made;
  made.reserve(m_compact->size());
  // Numbering goes on after the existing items: with 2 items and 3 features, the new ids are 2, 3
  // and 4.
  auto index = static_cast<std::uint32_t>(m_items.size());
  for (DataModelIds::tagFeatureEnum feature : *m_compact) {
    made.push_back(SharedAttribute::Make(
        Attribute::SharedAttributeId::Make<ListOfValuesItemId>(index++),
        SharedAttributeValue::Make<OptionValue>(OptionValue::SharedAttributeId::Make<FeatureId>(feature))));
  }
  // This is the last allocation for the list itself. Once the room is there, push_back cannot fail
  // for lack of memory, so the features can be dropped on the next line without being lost.
  m_items.reserve(m_items.size() + made.size());
  m_compact.reset();
  // As an item appended now: it takes part in transactions once the next one begins.
  Transactor* transactor = GetTransactor();
  for (SharedAttribute& item : made) {
    item.Get()->ProcessParentTransactorChangeOnNewTransaction(transactor);
    m_items.push_back(std::move(item));
  }
}

bool ListOfValues::HoldsValueObject(AttributeValue const* value) const {
  // Compares addresses, not contents: it finds the same object, while HoldsEqualValue finds an
  // equal one.
  return std::any_of(Items().begin(), Items().end(),
                     [value](SharedAttribute const& item) { return item.Get()->GetValue() == value; });
}

bool ListOfValues::HoldsEqualValue(AttributeValue const& value) const {
  return std::any_of(Items().begin(), Items().end(),
                     [&value](SharedAttribute const& item) { return ValueEqual(item.Get()->GetValue(), &value); });
}

Attribute* ListOfValues::AddAttribute(SharedAttribute const& item) {
  ChangeScope change(*this);
  // Must come before ItemIdOf below, whose cast relies on it.
  if (!IsItemId(item.Get()->GetAttributeId())) {
    TLM_THROW_EXCEPTION(ExceptionInappropriateAttributeId, u"ListOfValues::AddAttribute", u"");
  }
  // Checked before the item is numbered or stored, so a value of the wrong type never joins the
  // list.
  CheckElementSyntax(item.Get()->GetValue());
  // Whatever index the id carried is overwritten with the size before the push, which is the
  // position the item is about to take. Calling Items() here also makes any compact features into
  // items, so they keep their place ahead of the new one.
  ItemIdOf(*item.Get()).SetItemIndex(static_cast<std::uint32_t>(Items().size()));
  Items().push_back(item);
  item.Get()->ProcessParentTransactorChangeOnNewTransaction(GetTransactor());
  return item.Get();
}

Attribute* ListOfValues::AddAttribute(Attribute const& attribute) {
  // Tested here as well, so that an attribute with the wrong kind of id is refused before the cost
  // of copying it.
  if (!IsItemId(attribute.GetAttributeId())) {
    TLM_THROW_EXCEPTION(ExceptionInappropriateAttributeId, u"ListOfValues::AddAttribute", u"");
  }
  return AddAttribute(SharedAttribute::Make(attribute));
}

Attribute* ListOfValues::AddAttribute(std::unique_ptr<Attribute> attribute) {
  if (!attribute) TLM_THROW_EXCEPTION(ExceptionInvalidAttributeOperationParamter, u"ListOfValues::AddAttribute", u"");
  // Checked while the unique_ptr still owns the attribute, which is freed normally if the
  // exception is thrown.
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
  // The 0 is only a placeholder: AddAttribute sets the real position.
  return AddAttribute(
      SharedAttribute::Make(Attribute::SharedAttributeId::Make<ListOfValuesItemId>(0), std::move(value)));
}

Attribute* ListOfValues::AddRangeOfIntegerItem(AttributeValue const& value) {
  // The value is cloned, so the caller keeps its own and may change it afterwards.
  return AddAttribute(SharedAttribute::Make(Attribute::SharedAttributeId::Make<ListOfValuesItemId>(0), value.Clone()));
}

Attribute* ListOfValues::AddUniqueAttributeValue(std::unique_ptr<AttributeValue> value) {
  // Null means an equal value was already there, and the one passed in is then destroyed. A null
  // argument skips the test and gets its exception from AddAttributeValue.
  if (value && HoldsEqualValue(*value)) return nullptr;
  return AddAttributeValue(std::move(value));
}

void ListOfValues::AddSharedAttributeValues(SharedAttributeValueVector& values) {
  if (values.empty()) return;
  ChangeScope change(*this);
  // The test runs again for each value against the list as it has grown, so the same object twice
  // in the vector throws at its second turn. Equal values in separate objects are accepted.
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
  // All pointers are checked before anything is appended, so a missing value throws while the list
  // is still unchanged. The comparisons below can then dereference every value.
  for (SharedAttributeValue const& value : values) {
    if (!value.Get()) TLM_THROW_EXCEPTION(ExceptionInvalidAttributeOperationParamter, u"ListOfValues::ApplyValueList", u"");
  }
  bool added = false;
  auto append = [&](SharedAttributeValue& value) {
    CheckElementSyntax(value.Get());
    AddAttributeValue(value);
    added = true;
  };
  // For a short vector each value is compared with every item, including those just appended, so
  // repeats inside the vector drop out too. New values keep the order of the vector: applying 5,
  // 3, 5 to an empty list appends 5, then 3.
  if (values.size() <= kMaxValuesComparedOneByOne) {
    for (SharedAttributeValue& value : values) {
      if (!HoldsEqualValue(*value.Get())) append(value);
    }
    return added;
  }
  // Many values: the first of each group of equivalent values, less those equivalent to an
  // item, appended in ascending order.
  auto less = [](AttributeValue const* a, AttributeValue const* b) { return a->LessThan(*b); };
  // The map both sorts and removes repeats, since emplace keeps the first of several equivalent
  // values. With items {7} and values 5, 3, 5, 9, 7, the map holds 3, 5, 7, 9; the item takes out
  // 7, and 3, 5, 9 are appended.
  std::map<AttributeValue const*, SharedAttributeValue*, decltype(less)> wanted(less);
  for (SharedAttributeValue& value : values) wanted.emplace(value.Get(), &value);
  for (SharedAttribute const& item : Items()) {
    // An item without a value is skipped because the ordering dereferences both of its arguments.
    if (item.Get()->GetValue()) wanted.erase(item.Get()->GetValue());
  }
  for (auto& entry : wanted) append(*entry.second);
  return added;
}

// ---- Removing and numbering ---------------------------------------------------------------------

void ListOfValues::DeleteAttribute(Attribute const* attribute) {
  if (!attribute) return;
  // Searches by address, so a copy of an item is not found and the call does nothing.
  auto found = std::find_if(Items().begin(), Items().end(),
                            [attribute](SharedAttribute const& item) { return item.Get() == attribute; });
  if (found == Items().end()) return;
  ChangeScope change(*this);
  AttributeId const& id = found->Get()->GetAttributeId();
  // Read before the erase, which may destroy the item together with its id.
  const std::uint32_t index = IsItemId(id) ? static_cast<ListOfValuesItemId const&>(id).GetItemIndex() : 0;
  const std::size_t position = static_cast<std::size_t>(found - Items().begin());
  Items().erase(found);
  ItemIdChanges ignored;
  // The items behind the gap move down and take over from the removed index: with ids 0, 1, 2, 3
  // and the second item deleted, the last two change from 2, 3 to 1, 2. The recorded changes are
  // of no interest here.
  RenumberItems(index, position, Items().size(), ignored);
}

void ListOfValues::DeleteAttributeByIndex(std::uint32_t index) {
  if (index >= Items().size()) {
    TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"ListOfValues::DeleteAttributeByIndex", u"");
  }
  DeleteAttribute(Items()[index].Get());
}

bool ListOfValues::DeleteFeatureOption(DataModelIds::tagFeatureEnum feature) {
  // When all the content is compact, the feature is removed from the vector directly and no items
  // are made. No renumbering is needed either, as ids are given only when items are made.
  if (CompactFeatures* compact = m_items.empty() ? m_compact.get() : nullptr) {
    auto found = std::find(compact->begin(), compact->end(), feature);
    if (found == compact->end()) return false;
    ChangeScope change(*this);
    compact->erase(found);
    // An empty vector is dropped so that m_compact, when set, has features in it.
    if (compact->empty()) m_compact.reset();
    return true;
  }
  for (SharedAttribute const& item : Items()) {
    AttributeValue const* value = item.Get()->GetValue();
    // An item without a value or with another type is passed over; the type test also makes the
    // cast on the next line valid.
    if (!value || value->GetAttributeValueType() != AVTE_OPTION) continue;
    FeatureId const* named = static_cast<OptionValue const*>(value)->GetFeatureIdIfFeature();
    if (named && named->GetFeatureEnum() == feature) {
      // The erase invalidates the iterators of this loop, so the method must return at once. Only
      // the first match goes; a feature listed twice needs two calls.
      DeleteAttribute(item.Get());
      return true;
    }
  }
  return false;
}

// Both forms have to be cleared, since a list can hold items and compact features at the same
// time.
void ListOfValues::DeleteAllAttributes() {
  ChangeScope change(*this);
  m_items.clear();
  m_compact.reset();
}

void ListOfValues::DeleteAttributeAt(ListValueIterator& iterator) {
  const std::size_t position = GetListOfValuesIterator(iterator).m_position;
  // The position stays the same and so names the next item, which means a loop must not also call
  // Increment. The ids are not renumbered: after removing the first of 0, 1, 2 the items keep 1
  // and 2 until RenumberItems(0, 0, ...) runs.
  if (position < Items().size()) Items().erase(Items().begin() + static_cast<std::ptrdiff_t>(position));
}

bool ListOfValues::RenumberItems(std::uint32_t startIndex, std::size_t first, std::size_t end, ItemIdChanges& changes) {
  ChangeScope change(*this);
  bool changed = false;
  std::uint32_t index = startIndex;
  // The index advances with the position even past an item that has no item id. With startIndex 5
  // and first 2, positions 2 and 3 get 5 and 6. An end beyond the list is cut to its size.
  for (std::size_t position = first; position < std::min(end, Items().size()); ++position, ++index) {
    Attribute& item = *Items()[position].Get();
    if (IsItemId(item.GetAttributeId())) {
      ListOfValuesItemId& id = ItemIdOf(item);
      if (id.GetItemIndex() != index) {
        // The pair must be recorded before the next line overwrites the old index. Items that
        // already carry the right index are left out, so changes lists only real moves.
        changes.emplace_back(id, ListOfValuesItemId(index));
        id.SetItemIndex(index);
        changed = true;
      }
    }
    // Done for every item in the range, whether or not its id changed.
    item.ProcessParentTransactorChange(GetTransactor());
  }
  return changed;
}

void ListOfValues::SwapItems(std::uint32_t first, std::uint32_t second) {
  // A position out of range makes the call do nothing; it does not throw.
  if (first >= Items().size() || second >= Items().size()) return;
  ChangeScope change(*this);
  // Each item first gets the id of the place it is going to, then the two change places, so id and
  // position agree again at the end.
  Items()[first].Get()->ReplaceAttributeId(std::make_unique<ListOfValuesItemId>(second));
  Items()[second].Get()->ReplaceAttributeId(std::make_unique<ListOfValuesItemId>(first));
  std::swap(Items()[first], Items()[second]);
}

bool ListOfValues::SortItems(AttributeValueLessComparison const& less, ItemIdChanges& changes) {
  ChangeScope change(*this);
  std::sort(Items().begin(), Items().end(), [&less](SharedAttribute const& a, SharedAttribute const& b) {
    AttributeValue const* x = a.Get()->GetValue();
    AttributeValue const* y = b.Get()->GetValue();
    // Items without a value come first and are equivalent to one another; less is called only with
    // two real values. It must be a strict weak ordering, as std::sort requires, and equivalent
    // items may change their relative order.
    if (!x || !y) return !x && y;
    return less(*x, *y);
  });
  // With values 30, 10, 20 under ids 0, 1, 2, the sorted items carry 1, 2, 0, and changes receives
  // 1 to 0, 2 to 1 and 0 to 2. The result is false if every item already had its index.
  return RenumberItems(0, 0, Items().size(), changes);
}

void ListOfValues::CopyItemsFrom(ListOfValues const& other) {
  // Needed because the items are deleted first: copying from itself would otherwise empty the
  // list.
  if (&other == this) return;
  ChangeScope change(*this);
  DeleteAllAttributes();
  // The element type of this list is not replaced here, so the values must fit it, or it must
  // still be unspecified; Assign sets it beforehand.
  for (SharedAttribute const& item : other.m_items) AddAttribute(*item.Get());
  // Compact features are passed on as they are, after the items, so neither list has to make items
  // for them.
  if (other.m_compact) AddFeatureOptions(*other.m_compact);
  SetIsSpecified(other.IsSpecified());
}

// ---- Extracting ---------------------------------------------------------------------------------

void ListOfValues::ExtractFeatureIds(SharedFeatureIdOrderedSet& features) {
  // The features go straight into the set without items being made. Being a set, it takes a
  // repeated feature once.
  if (CompactFeatures const* compact = GetCompactFeatures()) {
    ChangeScope change(*this);
    for (DataModelIds::tagFeatureEnum feature : *compact)
      features.insert(SharedPtr<FeatureId const, AttributeIdCompare>::Make<FeatureId>(feature));
    DeleteAllAttributes();
    return;
  }
  if (Items().empty()) return;
  auto holdsFeature = [](AttributeValue const* value) {
    return value && value->GetAttributeValueType() == AVTE_OPTION &&
           static_cast<OptionValue const*>(value)->GetValue().GetAttributeIdType() == AttributeId::AIE_FEATUREID;
  };
  // The first item decides for the whole list: if it holds no feature, the method returns with
  // list and set unchanged.
  if (!holdsFeature(Items().front().Get()->GetValue())) return;
  ChangeScope change(*this);
  for (SharedAttribute const& item : Items()) {
    SharedAttributeValue value = item.Get()->ReleaseValue();
    // The list's type is option by now, but an option may hold another kind of id. Such a value is
    // not added to the set and goes when the list is emptied.
    if (!holdsFeature(value.Get())) continue;
    features.insert(static_cast<OptionValue const*>(value.Get())->GetFeatureIdValueAsSharedPtr(SharedPtrStaticCast));
  }
  DeleteAllAttributes();
}

void ListOfValues::ExtractValues(SharedAttributeValueVector& values) {
  ChangeScope change(*this);
  // Room for all values is reserved first, so that no push_back has to allocate after an item has
  // released its value. Values already in the vector stay in front.
  values.reserve(values.size() + Items().size());
  for (SharedAttribute const& item : Items()) values.push_back(item.Get()->ReleaseValue());
  // The items have given up their values by now, so the emptied shells are removed.
  DeleteAllAttributes();
}

// ---- Equality -----------------------------------------------------------------------------------

bool ListOfValues::IsEqualExcluding(ListValue const& other, AttributeIdVector const& excluded,
                                    bool excludeAtTopOnly) const {
  if (other.GetAttributeValueType() != AVTE_LISTOFVALUES || other.IsSpecified() != IsSpecified()) return false;
  if (!IsSpecified()) return true;
  ListOfValues const& list = static_cast<ListOfValues const&>(other);
  // Equal sizes matter further down as well: the loop over lists and std::equal both index the
  // second side by the length of the first.
  if (GetSize() != list.GetSize() || m_eElementSyntax != list.m_eElementSyntax) return false;
  if (IsEmpty()) return true;
  CompactFeatures const* mineCompact = GetCompactFeatures();
  CompactFeatures const* theirsCompact = list.GetCompactFeatures();
  if (mineCompact && theirsCompact) {
    // Options of features on both sides: the same features, order not counting.
    CompactFeatures a = *mineCompact;
    CompactFeatures b = *theirsCompact;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Repeats count: A, B, B equals B, A, B but not A, A, B.
    return a == b;
  }
  // Reached when at least one side is not purely compact; reading the values by index makes items
  // out of any compact features left.
  std::vector<AttributeValue const*> mine = ValuesOf(*this);
  std::vector<AttributeValue const*> theirs = ValuesOf(list);
  // Lists are compared in place, so here the order does matter. The list is known not to be empty,
  // so front() is valid.
  if (mine.front() && mine.front()->IsList()) {
    for (std::size_t i = 0; i < mine.size(); ++i) {
      if (!mine[i] || !theirs[i] || !theirs[i]->IsList()) {
        // If a value is missing on either side, the pointers settle it: two nulls match, a null
        // and a value do not.
        if (mine[i] != theirs[i]) return false;
        continue;
      }
      // The exclusions go down unchanged because this list does not test its own item ids against
      // them. For elements that are lists of attributes, the elements themselves are thus the top
      // level.
      if (!mine[i]->GetListValue().IsEqualExcluding(theirs[i]->GetListValue(), excluded, excludeAtTopOnly)) return false;
    }
    return true;
  }
  // Order does not count: both sides sorted, then compared position by position (the positions
  // are the identifiers both sorted copies would get).
  std::sort(mine.begin(), mine.end(), ValueLess);
  std::sort(theirs.begin(), theirs.end(), ValueLess);
  // For example 3, 1, 2 and 2, 3, 1 both sort to 1, 2, 3 and are equal. Missing values sort to the
  // front on both sides and pair up there.
  return std::equal(mine.begin(), mine.end(), theirs.begin(), ValueEqual);
}

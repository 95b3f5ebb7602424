// ValSet and ValSetIterator: building, comparing and walking sets of option values.
#include "ValSet.h"

#include <algorithm>
#include <initializer_list>

#include "ExceptionClasses.h"
#include "ListOfValues.h"
#include "OptionValue.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"

namespace {

// Generated values (at run time) are shown by their dictionary text, the others by their enum.
constexpr LONG kFirstGeneratedValue = 10210;
// It is stored like an ordinary member, so a set built from an unspecified list has size 1 and is
// not empty.
constexpr LONG kUnspecifiedValue = 5001;

// The source name and line that the iterator's exception carries.
constexpr WCHAR kIteratorSource[] = u"constraintengine\\valsetiterator";
constexpr int kIteratorLine = 59;

CXString EmptyMessage() { return TalmoUtilities::SafeFormatString(u""); }

}  // namespace

// Order and repetition of the arguments don't matter: 7, 3, 7 gives the set {3, 7}, of size 2.
ValSet::ValSet(E v1, E v2, E v3, E v4, E v5, E v6, E v7, E v8, E v9, E v10, E v11, E v12, E v13, E v14, E v15,
               E v16, E v17, E v18, E v19, E v20, E v21, E v22, E v23, E v24, E v25, E v26, E v27, E v28, E v29,
               E v30, E v31, E v32, E v33, E v34, E v35) {
  for (E value : {v1,  v2,  v3,  v4,  v5,  v6,  v7,  v8,  v9,  v10, v11, v12, v13, v14, v15, v16, v17, v18,
                  v19, v20, v21, v22, v23, v24, v25, v26, v27, v28, v29, v30, v31, v32, v33, v34, v35}) {
    // Omitted arguments default to -1, so the loop ends at the first of them; with all 35 given it
    // ends with the list.
    if (value == E(-1)) break;
    m_values.insert(ValueId(value));
  }
}

ValSet::ValSet(std::vector<ValueId> const& values) : m_values(values.begin(), values.end()) {}

// A specified list can still give an empty set, when it has no items or none of them holds an
// option value.
ValSet::ValSet(ListOfValues const& list) {
  if (!list.IsSpecified()) {
    m_values.insert(ValueId(E(kUnspecifiedValue)));
    return;
  }
  for (std::uint32_t i = 0; i < list.GetSize(); ++i) {
    Attribute const* item = list.FindAttributeByIndex(i);
    AttributeValue const* value = item ? item->GetValue() : nullptr;
    // Items that are missing, have no value or hold another kind of value are passed over without
    // an error; the type test also makes the cast below valid.
    if (!value || value->GetAttributeValueType() != AttributeValue::AVTE_OPTION) continue;
    AttributeId const& id = static_cast<OptionValue const*>(value)->GetValue();
    // An option value may carry another kind of attribute id, hence the second type test before
    // this cast.
    if (id.GetAttributeIdType() == AttributeId::AIE_VALUEID) m_values.insert(static_cast<ValueId const&>(id));
  }
}

ValSet::~ValSet() = default;

void ValSet::RemoveSet(ValSet const& other) {
  for (ValueId const& value : other.m_values) m_values.erase(value);
}

bool ValSet::Contains(ValSet const& other) const {
  // std::includes needs both ranges sorted by the same order, which the two std::sets provide. {1,
  // 3, 5} contains {3, 5}, but not {3, 4}, as 4 is not found.
  return std::includes(m_values.begin(), m_values.end(), other.m_values.begin(), other.m_values.end());
}

bool ValSet::AreAnyValuesCommon(ValSet const& other) const {
  // Looks up each value of the other set here and stops at the first hit, so the cost depends
  // mainly on the other set's size.
  return std::any_of(other.m_values.begin(), other.m_values.end(),
                     [this](ValueId const& value) { return m_values.count(value) != 0; });
}

// The vector is a copy, so the set may be changed while a caller walks it.
SharedPtr<std::vector<ValueId>> ValSet::GetValuesAsVectorOfValueId() const {
  return SharedPtr<std::vector<ValueId>>(new std::vector<ValueId>(m_values.begin(), m_values.end()));
}

CXString ValSet::GetDumpDisplayString(bool) const {
  CXString text(u"{");
  bool first = true;
  for (ValueId const& value : m_values) {
    if (!first) text += u", ";
    first = false;
    // The limit itself counts as generated: 10210 is shown by its display text, 10209 by its
    // enum's dump text.
    text += value.GetValueEnum() >= kFirstGeneratedValue ? value.GetDisplayString()
                                                         : ValueId::GetValueEnumDumpString(value.GetValueEnum(), true);
  }
  text += u"}";
  return text;
}

ValueId const& ValSetIterator::GetItemThenIncrement() {
  // The end must be ruled out before the position is dereferenced.
  if (!MoreValues()) {
    TalmoThrowSite::Throw(u"ExceptionIteratorOutOfBounds", &GetExceptionIteratorOutOfBounds, kIteratorSource,
                          kIteratorLine, u"ValSetIterator::GetItemThenIncrement", EmptyMessage);
  }
  // The reference is to the element in the set, not to the iterator, so it survives the increment,
  // but not the removal of that value from the set.
  ValueId const& value = *m_position;
  ++m_position;
  return value;
}

// ContextSet and ContextSetIterator: membership, order and walking of sets of contexts.
#include "ContextSet.h"

#include <algorithm>
#include <memory>

#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"

namespace {

constexpr WCHAR kIteratorSource[] = u"constraintengine\\contextsetiterator";

CXString EmptyMessage() { return TalmoUtilities::SafeFormatString(u""); }

[[noreturn]] void ThrowOutOfBounds(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionIteratorOutOfBounds", &GetExceptionIteratorOutOfBounds, kIteratorSource, line,
                        function, EmptyMessage);
}

}  // namespace

void ContextSet::Add(SharedContext const& context) {
  // Nulls are dropped here because the comparisons in this class dereference each member without a
  // check.
  if (!context.Get()) return;
  // Once the flag is set, later additions no longer examine their contexts.
  if (!m_bWildcards) m_bWildcards = context->ContainsWildcards();
  m_members.push_back(context);
}

void ContextSet::Add(FeatureIdWithContext const& context) { Add(SharedContext(context.CloneFeature().release())); }

void ContextSet::Add(ContextSet const& other) {
  if (!m_bWildcards) m_bWildcards = other.m_bWildcards;
  // Inserting a vector's own range into itself is undefined, since growth can invalidate the
  // source iterators. The copy avoids this, and adding {A, B} to itself gives {A, B, A, B}.
  if (this == &other) {
    std::vector<SharedContext> const copy = m_members;
    m_members.insert(m_members.end(), copy.begin(), copy.end());
    return;
  }
  m_members.insert(m_members.end(), other.m_members.begin(), other.m_members.end());
}

bool ContextSet::Contains(FeatureIdWithContext const& context) const {
  // A wildcard on either side switches the comparison for all members, not just for the one that
  // carries it.
  bool const wildcards = m_bWildcards || context.ContainsWildcards();
  FeatureIdWithContext plain;
  // Item ids are stripped from the context asked about, while the members are compared as they
  // were stored.
  context.GetCopyWithoutListOfValueItemIds(plain);
  return std::any_of(m_members.begin(), m_members.end(), [&](SharedContext const& member) {
    return wildcards ? member->IsEqualWithWildcards(plain) : member->IsEqual(plain);
  });
}

void ContextSet::Erase(FeatureIdWithContext const& context) {
  // Unlike Contains, this honours no wildcards and keeps the item ids. If a context was added
  // twice, one call leaves the second copy in place.
  auto found = std::find_if(m_members.begin(), m_members.end(),
                            [&](SharedContext const& member) { return member->IsEqual(context); });
  if (found != m_members.end()) m_members.erase(found);
}

bool ContextSet::operator==(ContextSet const& other) const {
  if (this == &other) return true;
  // The form with both end iterators also compares the lengths, so a set never equals its own
  // proper prefix.
  return std::equal(m_members.begin(), m_members.end(), other.m_members.begin(), other.m_members.end(),
                    [](SharedContext const& a, SharedContext const& b) { return a->IsEqual(*b.Get()); });
}

bool ContextSet::operator<(ContextSet const& other) const {
  if (this == &other) return false;
  return std::lexicographical_compare(
      m_members.begin(), m_members.end(), other.m_members.begin(), other.m_members.end(),
      [](SharedContext const& a, SharedContext const& b) { return a->LessThan(*b.Get()); });
}

ContextSet ContextSet::operator|(ContextSet const& other) const {
  ContextSet both(*this);
  both.Add(other);
  return both;
}

FeatureIdWithContext const& ContextSetIterator::GetItem() const {
  // The check must come first because the vector's index operator does not test its range.
  if (!MoreContexts()) ThrowOutOfBounds(u"ContextSetIterator::GetItem", __LINE__);
  return *(*m_pMembers)[m_position].Get();
}

FeatureIdWithContext const& ContextSetIterator::GetItemThenIncrement() {
  if (!MoreContexts()) ThrowOutOfBounds(u"ContextSetIterator::GetItemThenIncrement", __LINE__);
  // The reference is to the member at the old position. It stays valid after the step because the
  // set, not the iterator, holds the context.
  return *(*m_pMembers)[m_position++].Get();
}

void ContextSetIterator::Increment() {
  if (!MoreContexts()) ThrowOutOfBounds(u"ContextSetIterator::Increment", __LINE__);
  ++m_position;
}

// SettingIdWithContext: building, deriving, querying, comparing and hashing setting paths.
#include "SettingIdWithContext.h"

#include <algorithm>

#include "CapabilityId.h"
#include "CoreDllPerThreadStorage.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "TalmoThrow.h"

namespace {

// The reduction of the path checksum into the range of a 31-bit multiplicative generator.
constexpr std::int64_t kChecksumModulusQuotient = 127773;
// The three factors are tied together: 16807 * 127773 + 2836 = 2147483647. Reduce relies on that
// identity, so none of them can be changed alone.
constexpr std::int64_t kChecksumMultiplier = 16807;
constexpr std::int64_t kChecksumRemainderFactor = 2836;
constexpr std::int64_t kChecksumModulus = 2147483647;
/// The source line that the identifier of an iteration beyond the end names.
constexpr int kGetNextSourceLine = 57;
/// The feature-enum checksum value that stands for any feature.
constexpr std::uint32_t kWildcardFeatureValue = 1;

/// A shared copy of `id` as an element: the common ones are shared by all paths of the thread.
SettingIdWithContext::SharedAttributeId ElementOf(AttributeId const& id) {
  // The returned element may be held by many paths at once, so code that wants a different value
  // puts a new element into its slot instead of writing through the pointer.
  return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetSharedPathElement(id);
}

// Features and capabilities both count as settings. Several casts to SettingId in this file rest
// on this test having passed first.
bool IsSetting(AttributeId const& id) {
  return id.GetAttributeIdType() == AttributeId::AIE_FEATUREID ||
         id.GetAttributeIdType() == AttributeId::AIE_CAPABILITYID;
}

bool IsItem(AttributeId const& id) { return id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID; }

bool IsFeature(AttributeId const& id) { return id.GetAttributeIdType() == AttributeId::AIE_FEATUREID; }

/// The feature a setting element belongs to (for a capability: its feature).
FeatureId FeatureOf(AttributeId const& id) { return FeatureId(static_cast<SettingId const&>(id).GetFeatureEnum()); }

/// A feature element whose items are collections of attributes.
bool IsListOfCollections(AttributeId const& id) {
  // A capability yields false here even if its feature holds collections. Callers that want
  // capabilities included have to go through FeatureOf.
  return IsFeature(id) && static_cast<SettingId const&>(id).IsListOfValuesOfListOfAttributes();
}

/// The job-ticket context companion of a feature, when it has a parent feature of its own.
std::unique_ptr<FeatureId> ParentOfContextFeature(FeatureId const& feature) {
  // Null means there is nothing to replace, and GetWithoutCpssContextSettings then leaves the
  // element as it is.
  if (!feature.IsCpssContextFeature()) return nullptr;
  return feature.TryToGetParentFeatureCorrespondingToThisContextFeature();
}

// Multiplies by 16807 modulo 2147483647 by splitting the value into quotient and remainder, so the
// difference stays within 32 bits. For h = 1 the quotient is 0 and the remainder 1, which gives
// 16807. For h = 127773 they are 1 and 0, which gives -2836 and, after the correction, 2147480811.
// Zero stays zero.
std::uint32_t Reduce(std::uint32_t h) {
  // The sum is read as a signed number, so a value with its top bit set enters as negative.
  // Dropping the cast would change the checksum of such paths.
  const std::int64_t s = static_cast<std::int32_t>(h);
  const std::int64_t q = s / kChecksumModulusQuotient;  // both truncate toward zero
  const std::int64_t r = s % kChecksumModulusQuotient;
  std::int64_t result = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(kChecksumMultiplier * r - kChecksumRemainderFactor * q));
  // Brings a negative difference back into the range 0 to 2147483646.
  if (result < 0) result += kChecksumModulus;
  return static_cast<std::uint32_t>(result);
}

}  // namespace

// ---- Construction ---------------------------------------------------------------------------

SettingIdWithContext::SettingIdWithContext(AttributeId::AttributeIdEnum kind) : m_ePathKind(kind) {}

SettingIdWithContext::SettingIdWithContext(AttributeId::AttributeIdEnum kind, SettingId const& setting)
    : SettingIdWithContext(kind) {
  // Append does not touch the cached state, so it has to be marked as unknown here, since
  // ConstructWithSettingId does not do it either.
  m_eWildcardState = WILDCARDS_NOT_COMPUTED;
  m_bChecksumValid = false;
  ConstructWithSettingId(setting);
}

SettingIdWithContext::SettingIdWithContext(AttributeId::AttributeIdEnum kind, SettingId const& setting,
                                           ListOfValuesItemId const& item)
    : SettingIdWithContext(kind, setting) {
  // The item is appended even when the setting is the implicit root and added no element; the item
  // is then the first element of the path.
  PushListOfValuesItemId(item);
}

SettingIdWithContext::SettingIdWithContext(AttributeId::AttributeIdEnum kind, SettingId const& setting,
                                           std::vector<ListOfValuesItemId> const& items)
    : SettingIdWithContext(kind, setting) {
  PushListOfValuesItemId(items);
}

SettingIdWithContext::~SettingIdWithContext() = default;

// The path kind is not assigned: the target keeps its own m_ePathKind and takes over only the
// elements and the cached state. The elements themselves are shared with the source, not
// duplicated.
SettingIdWithContext& SettingIdWithContext::operator=(SettingIdWithContext const& other) {
  if (this == &other) return *this;
  m_elements = other.m_elements;
  m_eWildcardState = other.m_eWildcardState;
  m_bChecksumValid = other.m_bChecksumValid;
  m_uiChecksum = other.m_uiChecksum;
  return *this;
}

// The position must be below the number of elements, as it is not checked. The slot gets another
// element, so paths that share the old one keep it.
void SettingIdWithContext::ReplaceElement(std::size_t position, AttributeId const& id) {
  m_elements[position] = ElementOf(id);
  SettingChanged();
}

void SettingIdWithContext::ConstructWithSettingId(SettingId const& setting) {
  // The root is implicit, also as the feature of a capability.
  if (setting.GetFeatureEnum() != FeatureId::kJobFeature) Append(setting);
}

// Both caches depend on the elements, so a change to a setting has to end here. The values are
// worked out again on the next query, not now.
void SettingIdWithContext::SettingChanged() {
  m_eWildcardState = WILDCARDS_NOT_COMPUTED;
  m_bChecksumValid = false;
}

void SettingIdWithContext::UpdateToReflectChangeToSharedSettingIdPtrType() { SettingChanged(); }

// ---- Building -------------------------------------------------------------------------------

void SettingIdWithContext::Clear() {
  // An empty path has known answers, so the caches are set to valid values instead of being marked
  // as unknown. The checksum 0 matches what EnsureChecksum gives for no elements.
  m_elements.clear();
  m_eWildcardState = WILDCARDS_NONE;
  m_bChecksumValid = true;
  m_uiChecksum = 0;
}

// Only paths of the same kind can trade contents, because the kind itself is not swapped. On false
// both paths are untouched.
bool SettingIdWithContext::SwapSidwcContents(SettingIdWithContext& other) {
  if (m_ePathKind != other.m_ePathKind) return false;
  // The cached state travels with the elements it was computed from, so neither path has to
  // compute it again.
  std::swap(m_eWildcardState, other.m_eWildcardState);
  std::swap(m_bChecksumValid, other.m_bChecksumValid);
  std::swap(m_uiChecksum, other.m_uiChecksum);
  m_elements.swap(other.m_elements);
  return true;
}

// Adds the element only. The caller must follow up with SettingChanged or ItemChanged, or else set
// the cached state itself, because a stale checksum would otherwise be returned.
void SettingIdWithContext::Append(AttributeId const& id) { m_elements.push_back(ElementOf(id)); }

SettingIdWithContext& SettingIdWithContext::PushSetting(SettingId const& setting) {
  // Only the root feature itself is skipped here. A capability of the root feature is appended,
  // unlike in ConstructWithSettingId, and the overloads that take items append the setting without
  // this check.
  if (IsFeature(setting) && setting.GetFeatureEnum() == FeatureId::kJobFeature) return *this;
  m_elements.push_back(ElementOf(setting));
  SettingChanged();
  return *this;
}

SettingIdWithContext& SettingIdWithContext::PushSetting(SettingId const& setting, ListOfValuesItemId const& item) {
  m_elements.push_back(ElementOf(setting));
  SettingChanged();
  return PushListOfValuesItemId(item);
}

SettingIdWithContext& SettingIdWithContext::PushSetting(SettingId const& setting,
                                                        std::vector<ListOfValuesItemId> const& items) {
  m_elements.push_back(ElementOf(setting));
  SettingChanged();
  return PushListOfValuesItemId(items);
}

SettingIdWithContext& SettingIdWithContext::PushListOfValuesItemId(ListOfValuesItemId const& item) {
  Append(item);
  ItemChanged();
  return *this;
}

SettingIdWithContext& SettingIdWithContext::PushListOfValuesItemId(std::vector<ListOfValuesItemId> const& items) {
  // Nothing was added, so the cached state stays usable.
  if (items.empty()) return *this;
  for (ListOfValuesItemId const& item : items) Append(item);
  ItemChanged();
  return *this;
}

SettingIdWithContext& SettingIdWithContext::PushSettingIdWithContext(SettingIdWithContext const& other) {
  // Through a clone, so that appending a path to itself reads a stable copy.
  std::unique_ptr<SettingIdWithContext> copy = other.Clone();
  if (copy->m_elements.empty()) return *this;
  // The elements are shared between the two paths after this, which is why later changes replace
  // slots rather than write into elements.
  m_elements.insert(m_elements.end(), copy->m_elements.begin(), copy->m_elements.end());
  SettingChanged();
  return *this;
}

// Replaces the last setting together with all items behind it; what comes before stays. For
// example, [F1, item 2, F2, item 3] with F3 becomes [F1, item 2, F3]. A path without a setting
// gets the new one appended by PushSetting, which skips the root feature.
SettingIdWithContext& SettingIdWithContext::SetSettingId(SettingId const& setting) {
  const std::size_t leaf = GetLeafSettingIdIterator();
  if (!IsValidSettingIdIterator(leaf)) return PushSetting(setting);
  m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(leaf), m_elements.end());
  m_elements.push_back(ElementOf(setting));
  SettingChanged();
  return *this;
}

// Looks for the last item from the back, passing over settings that follow it: in [F1, item 2, F2]
// the item 2 is changed. The result is false, and the path unchanged, when there is no item at
// all.
bool SettingIdWithContext::ChangeLastListOfValuesItemId(ListOfValuesItemId const& item) {
  // The test runs before the decrement, so the body sees size - 1 down to 0 and an empty path
  // skips the loop without the unsigned index wrapping.
  for (std::size_t i = m_elements.size(); i-- > 0;) {
    if (!IsItem(*m_elements[i].Get())) continue;
    // An element no copy shares is changed where it is; a shared one is replaced, so that the
    // copies keep theirs.
    if (m_elements[i].IsUnshared())
      static_cast<ListOfValuesItemId&>(*m_elements[i].Get()) = item;
    else
      m_elements[i] = ElementOf(item);
    ItemChanged();
    return true;
  }
  return false;
}

bool SettingIdWithContext::NeedsItemAfter(AttributeId const& id) const {
  if (!IsSetting(id)) return false;
  SettingId const& setting = static_cast<SettingId const&>(id);
  // The wildcard feature is ruled out before the syntax is asked for, so no item is demanded after
  // it.
  return setting.GetFeatureEnum() != FeatureId::kWildcardFeature &&
         setting.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES;
}

// Puts item 0 between a list setting and a setting that directly follows it. The result is true
// when the path was already complete and false when something was inserted. [F1, F2] with F1 a
// list becomes [F1, item 0, F2] and yields false. A list setting at the very end gets no item.
bool SettingIdWithContext::EnsureParentListOfValuesHaveItemIds() {
  bool nothingInserted = true;
  for (std::size_t i = 1; i < m_elements.size(); ++i) {
    if (IsSetting(*m_elements[i].Get()) && NeedsItemAfter(*m_elements[i - 1].Get())) {
      m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(i), ElementOf(ListOfValuesItemId(0)));
      nothingInserted = false;
      // The insertion moved the setting from i to i + 1. Together with the step of the loop, the
      // next pass looks at the element behind that setting and has the setting as its predecessor.
      ++i;
    }
  }
  if (!nothingInserted) ItemChanged();
  return nothingInserted;
}

// Uses the same condition as EnsureParentListOfValuesHaveItemIds but changes nothing, so true here
// means that method would insert at least one item. Both conditions must be kept alike.
bool SettingIdWithContext::NeedsParentListOfValuesItemIds() const {
  for (std::size_t i = 1; i < m_elements.size(); ++i)
    if (IsSetting(*m_elements[i].Get()) && NeedsItemAfter(*m_elements[i - 1].Get())) return true;
  return false;
}

// Rebuilds the source with all item indexes set to 0 and with the missing items added. With F1 and
// F2 as lists, [F1, item 3, F2, F3] becomes [F1, item 0, F2, item 0, F3]. The result is true only
// if the source already looked like that. The kind of this path is not changed.
bool SettingIdWithContext::CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(SettingIdWithContext const& source) {
  ElementVector rebuilt;
  rebuilt.reserve(source.m_elements.size() + 4);
  bool unchanged = true;
  // Points at the element of the source seen last, not at the one put into the rebuilt list. After
  // an item it refers to that item, so NeedsItemAfter is false and no second item is inserted.
  AttributeId const* previous = nullptr;
  for (SharedAttributeId const& element : source.m_elements) {
    AttributeId const& id = *element.Get();
    if (IsItem(id)) {
      if (static_cast<ListOfValuesItemId const&>(id).GetItemIndex() != 0) unchanged = false;
      rebuilt.push_back(ElementOf(ListOfValuesItemId(0)));
    } else {
      if (previous && NeedsItemAfter(*previous)) {
        rebuilt.push_back(ElementOf(ListOfValuesItemId(0)));
        unchanged = false;
      }
      rebuilt.push_back(element);
    }
    previous = &id;
  }
  // The new list replaces the old one only after the loop, so the source may be this same path.
  m_elements.swap(rebuilt);
  m_eWildcardState = source.m_eWildcardState;
  m_bChecksumValid = false;
  return unchanged;
}

// ---- Positions ------------------------------------------------------------------------------

std::size_t SettingIdWithContext::GetLeafSettingIdIterator() const {
  // Gives the index of the last setting, or the number of elements when there is none. Callers
  // test the result with IsValidSettingIdIterator before they use it as an index.
  for (std::size_t i = m_elements.size(); i-- > 0;) {
    if (IsSetting(*m_elements[i].Get())) return i;
  }
  return m_elements.size();
}

std::size_t SettingIdWithContext::GetLeafSettingIdIterator(std::size_t position) const {
  // A position at or past the end asks for the last setting of the whole path. This also covers
  // the "not found" value of an earlier call, so a caller walking towards the root must stop on it
  // or the walk starts again at the leaf.
  if (position >= m_elements.size()) return GetLeafSettingIdIterator();
  // The element directly before the position is passed over.
  if (position < 1) return m_elements.size();
  // For position 3 the first index looked at is 1; index 2 is the one passed over. For position 1
  // nothing is left to look at and the result is the number of elements.
  for (std::size_t i = position - 1; i-- > 0;) {
    if (IsSetting(*m_elements[i].Get())) return i;
  }
  return m_elements.size();
}

// ---- Derived paths --------------------------------------------------------------------------

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetSettingParent() const {
  // The parent is everything before the last setting, with the items of the settings before it:
  // [F1, item 2, F2, item 0] gives [F1, item 2]. A path whose only setting comes first gives an
  // empty path, while a path without any setting gives null.
  const std::size_t leaf = GetLeafSettingIdIterator();
  if (!IsValidSettingIdIterator(leaf)) return nullptr;
  // A capability path may lose its only capability with the leaf. The parent keeps the capability
  // kind only if another capability remains before the leaf; otherwise it is built as a feature
  // path.
  const bool keepsCapability =
      m_ePathKind == AttributeId::AIE_CAPABILITYID &&
      std::any_of(m_elements.begin(), m_elements.begin() + static_cast<std::ptrdiff_t>(leaf),
                  [](SharedAttributeId const& e) { return e.Get()->GetAttributeIdType() == AttributeId::AIE_CAPABILITYID; });
  std::unique_ptr<SettingIdWithContext> parent =
      keepsCapability ? CreateDefaultObject() : std::unique_ptr<SettingIdWithContext>(new FeatureIdWithContext());
  parent->m_elements.assign(m_elements.begin(), m_elements.begin() + static_cast<std::ptrdiff_t>(leaf));
  parent->SettingChanged();
  return parent;
}

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetWithoutLeafListOfValuesItemIds(
    std::vector<ListOfValuesItemId>& items) const {
  items.clear();
  std::unique_ptr<SettingIdWithContext> copy = Clone();
  const std::size_t leaf = GetLeafSettingIdIterator();
  // Without a setting nothing is kept: all elements go to the items and the copy ends up empty.
  const std::size_t keep = IsValidSettingIdIterator(leaf) ? leaf + 1 : 0;
  for (std::size_t i = keep; i < m_elements.size(); ++i) {
    // The cast has no type check. It rests on the leaf being the last setting, so that what
    // follows it can only be items.
    items.push_back(static_cast<ListOfValuesItemId const&>(*m_elements[i].Get()));
  }
  if (keep < m_elements.size()) {
    copy->m_elements.resize(keep);
    copy->ItemChanged();
  }
  return copy;
}

// Drops the first element and the items directly behind it, so [F1, item 2, F2, item 0] becomes
// [F2, item 0].
std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetCopyWithoutFirstParentSettingId() const {
  std::size_t first = 1;
  while (first < m_elements.size() && IsItem(*m_elements[first].Get())) ++first;
  // The path holds nothing beyond its first element and items, or is empty. That is reported as
  // null, not as an empty path.
  if (first >= m_elements.size()) return nullptr;
  std::unique_ptr<SettingIdWithContext> copy = Clone();
  copy->m_elements.assign(m_elements.begin() + static_cast<std::ptrdiff_t>(first), m_elements.end());
  copy->SettingChanged();
  return copy;
}

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetWithoutCpssContextSettings() const {
  std::unique_ptr<SettingIdWithContext> copy = Clone();
  for (SharedAttributeId& element : copy->m_elements) {
    AttributeId const& id = *element.Get();
    if (IsFeature(id)) {
      if (std::unique_ptr<FeatureId> parent = ParentOfContextFeature(static_cast<FeatureId const&>(id))) {
        // The slot takes ownership of the parent feature. Only the copy's slot changes, so this
        // path keeps its context feature.
        element = SharedAttributeId(parent.release());
      }
    } else if (id.GetAttributeIdType() == AttributeId::AIE_CAPABILITYID) {
      CapabilityId const& capability = static_cast<CapabilityId const&>(id);
      if (std::unique_ptr<FeatureId> parent = ParentOfContextFeature(capability.GetFeatureId())) {
        // The capability keeps its type and moves to the parent feature. The new element is
        // complete before the assignment lets go of the old one, to which `capability` still
        // refers.
        element = SharedAttributeId::Make<CapabilityId>(parent->GetFeatureEnum(), capability.GetCapabilityTypeEnum());
      }
    }
  }
  copy->m_bChecksumValid = false;
  return copy;
}

// ---- Queries --------------------------------------------------------------------------------

SettingId const& SettingIdWithContext::GetSetting() const {
  const std::size_t leaf = GetLeafSettingIdIterator();
  if (!IsValidSettingIdIterator(leaf)) {
    // A path without a setting stands for the implicit root, so callers get a usable reference in
    // that case too.
    return FeatureId::GetConstantFeatureId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature));
  }
  return static_cast<SettingId const&>(*m_elements[leaf].Get());
}

SettingId const& SettingIdWithContext::GetSetting(std::vector<ListOfValuesItemId>& items) const {
  items.clear();
  const std::size_t leaf = GetLeafSettingIdIterator();
  // Without a setting the loop starts at the end and the list stays empty, even if the path holds
  // items. GetWithoutLeafListOfValuesItemIds hands out those items instead.
  for (std::size_t i = IsValidSettingIdIterator(leaf) ? leaf + 1 : m_elements.size(); i < m_elements.size(); ++i) {
    items.push_back(static_cast<ListOfValuesItemId const&>(*m_elements[i].Get()));
  }
  return GetSetting();
}

bool SettingIdWithContext::HasItemsAfterSetting() const {
  const std::size_t leaf = GetLeafSettingIdIterator();
  return IsValidSettingIdIterator(leaf) && leaf + 1 < m_elements.size();
}

AttributeId const& SettingIdWithContext::GetLeafAttributeId() const {
  // Unlike GetSetting, this can return an item, since the last element is taken whatever its kind.
  // Only an empty path falls back to the root.
  if (m_elements.empty()) {
    return FeatureId::GetConstantFeatureId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature));
  }
  return *m_elements.back().Get();
}

bool SettingIdWithContext::IsListOfValuesOfListOfAttributes() const {
  // Only the last element decides. Once an item follows the list, the path names one entry of it
  // and the answer is false.
  if (m_elements.empty() || !IsSetting(*m_elements.back().Get())) return false;
  return static_cast<SettingId const&>(*m_elements.back().Get()).IsListOfValuesOfListOfAttributes();
}

bool SettingIdWithContext::ContainsListOfValuesOfListOfAttributes() const {
  return std::any_of(m_elements.begin(), m_elements.end(),
                     [](SharedAttributeId const& e) { return IsListOfCollections(*e.Get()); });
}

// Capabilities are counted by their feature here, whereas ContainsListOfValuesOfListOfAttributes
// and SplitAtListOfValuesOfListOfAttributes look at features only. For a path with capabilities,
// the count can therefore exceed the number of places where it can be split.
unsigned int SettingIdWithContext::GetNumberOfListOfValuesOfListOfAttributes() const {
  unsigned int count = 0;
  for (SharedAttributeId const& element : m_elements) {
    AttributeId const& id = *element.Get();
    if (IsFeature(id) && static_cast<FeatureId const&>(id).IsListOfValuesOfListOfAttributes()) ++count;
    if (id.GetAttributeIdType() == AttributeId::AIE_CAPABILITYID &&
        FeatureOf(id).IsListOfValuesOfListOfAttributes()) {
      ++count;
    }
  }
  return count;
}

// Splits at the list of collections with index n, counted from 0. If F1 and F2 are such lists,
// [F1, item 2, F2, item 0, F3] with n = 1 gives the head [F1, item 2, F2], the items {0} and the
// tail [F3]. If n is too large, all three results stay empty.
void SettingIdWithContext::SplitAtListOfValuesOfListOfAttributes(unsigned int n, SettingIdWithContext& head,
                                                                  SettingIdWithContext& tail,
                                                                  std::vector<ListOfValuesItemId>& items) const {
  // The outputs are emptied before this path is read, so head and tail must be objects other than
  // this path.
  head.m_elements.clear();
  tail.m_elements.clear();
  head.SettingChanged();
  tail.SettingChanged();
  items.clear();
  unsigned int seen = 0;
  for (std::size_t i = 0; i < m_elements.size(); ++i) {
    // The counter advances only for lists of collections, because the second operand is not
    // evaluated for other elements.
    if (!IsListOfCollections(*m_elements[i].Get()) || seen++ != n) continue;
    head.m_elements.assign(m_elements.begin(), m_elements.begin() + static_cast<std::ptrdiff_t>(i + 1));
    std::size_t next = i + 1;
    for (; next < m_elements.size() && IsItem(*m_elements[next].Get()); ++next) {
      items.push_back(static_cast<ListOfValuesItemId const&>(*m_elements[next].Get()));
    }
    tail.m_elements.assign(m_elements.begin() + static_cast<std::ptrdiff_t>(next), m_elements.end());
    return;
  }
}

bool SettingIdWithContext::Contains(AttributeId const& id) const {
  // The root is not stored as an element but belongs to each path, so it is found even in an empty
  // one.
  if (IsFeature(id) && static_cast<FeatureId const&>(id).GetFeatureEnum() == FeatureId::kJobFeature) return true;
  return std::any_of(m_elements.begin(), m_elements.end(),
                     [&](SharedAttributeId const& e) { return id.IsEqual(*e.Get()); });
}

bool SettingIdWithContext::Contains(AttributeId::AttributeIdEnum kind) const {
  // The implicit root is a feature, so the answer is true without a look at the elements.
  if (kind == AttributeId::AIE_FEATUREID) return true;
  return std::any_of(m_elements.begin(), m_elements.end(),
                     [&](SharedAttributeId const& e) { return e.Get()->GetAttributeIdType() == kind; });
}

bool SettingIdWithContext::ContainsNonZeroListOfValuesItemId() const {
  return std::any_of(m_elements.begin(), m_elements.end(), [](SharedAttributeId const& e) {
    return IsItem(*e.Get()) && static_cast<ListOfValuesItemId const&>(*e.Get()).GetItemIndex() != 0;
  });
}

bool SettingIdWithContext::ContainsCpssContextSettings() const {
  return std::any_of(m_elements.begin(), m_elements.end(), [](SharedAttributeId const& e) {
    AttributeId const& id = *e.Get();
    if (IsFeature(id)) return static_cast<FeatureId const&>(id).IsCpssContextFeature();
    // A capability has no context flag of its own in this test; its feature decides.
    if (id.GetAttributeIdType() == AttributeId::AIE_CAPABILITYID) return FeatureOf(id).IsCpssContextFeature();
    return false;
  });
}

bool SettingIdWithContext::StartsWith(SettingIdWithContext const& prefix) const {
  bool matched = false;
  StartsWith(prefix, matched);
  return matched;
}

SettingIdWithContext::SharedAttributeId const* SettingIdWithContext::StartsWith(SettingIdWithContext const& prefix,
                                                                                bool& matched) const {
  // The size test has to come first: std::equal takes its length from the prefix and would
  // otherwise read past the end of this path.
  matched = prefix.m_elements.size() <= m_elements.size() &&
            std::equal(prefix.m_elements.begin(), prefix.m_elements.end(), m_elements.begin(),
                       [](SharedAttributeId const& p, SharedAttributeId const& e) { return p.Get()->IsEqual(*e.Get()); });
  // Null has two meanings, no match or nothing left behind the prefix, and `matched` tells them
  // apart. For [F1, F2] and the prefix [F1] the result points at F2. The pointer leads into the
  // element vector and is lost when the vector changes.
  if (!matched || prefix.m_elements.size() == m_elements.size()) return nullptr;
  return &m_elements[prefix.m_elements.size()];
}

bool SettingIdWithContext::StartsWithIgnoringListOfValuesItemIds(SettingIdWithContext const& prefix) const {
  // An empty path matches only a prefix with no elements at all; a prefix made of items alone does
  // not count as empty here.
  if (m_elements.empty()) return prefix.m_elements.empty();
  std::size_t i = 0;
  std::size_t j = 0;
  bool allHeld = true;
  while (i < m_elements.size() && j < prefix.m_elements.size()) {
    AttributeId const& mine = *m_elements[i].Get();
    AttributeId const& theirs = *prefix.m_elements[j].Get();
    if (IsItem(theirs)) {
      ++j;
    } else if (IsItem(mine)) {
      ++i;
    } else {
      // A mismatch is remembered and not undone by later matches, so going on with the walk cannot
      // turn the answer back to true.
      allHeld = allHeld && theirs.IsEqual(mine);
      ++i;
      ++j;
    }
  }
  // The prefix must be used up, while this path may go on. [F1, item 2, F2] starts with [F1, item
  // 0], because the items are skipped on both sides.
  return allHeld && j == prefix.m_elements.size();
}

SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>> SettingIdWithContext::SharedClone() const {
  return SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>(Clone().release());
}

// ---- Checksums and wildcards ----------------------------------------------------------------

// The elements' checksum values are read from the elements, which are never changed in place
// (a change replaces the element), rather than kept in a vector of their own: a path and each
// copy of it then cost one heap block fewer.
void SettingIdWithContext::EnsureChecksum() const {
  if (m_bChecksumValid) return;
  std::uint32_t h = 0;
  // Order matters: the values 3 and 7 give 3 * 32 + 7 = 103, while 7 and 3 give 227. The sum wraps
  // at 32 bits, and an element with seven or more behind it is shifted out entirely. Equal
  // checksums therefore do not prove equal paths.
  for (SharedAttributeId const& element : m_elements) h = (h << 5) + element.Get()->GetValueForChecksum();
  m_uiChecksum = m_elements.empty() ? 0 : Reduce(h);
  m_bChecksumValid = true;
}

// Answers both questions in one pass. The formula must stay the same as in EnsureChecksum, since
// either method may fill the cached checksum.
void SettingIdWithContext::ContainsWildcardsAndCalculateChecksumIfNone() const {
  std::uint32_t h = 0;
  for (SharedAttributeId const& element : m_elements) {
    if (element.Get()->ContainsWildcard()) {
      m_eWildcardState = WILDCARDS_PRESENT;
      // The sum is incomplete at this point and is dropped. A later request for the checksum
      // computes it in EnsureChecksum, wildcards or not.
      m_bChecksumValid = false;
      return;
    }
    h = (h << 5) + element.Get()->GetValueForChecksum();
  }
  m_uiChecksum = m_elements.empty() ? 0 : Reduce(h);
  m_bChecksumValid = true;
  m_eWildcardState = WILDCARDS_NONE;
}

bool SettingIdWithContext::ContainsWildcards() const {
  if (m_eWildcardState == WILDCARDS_NOT_COMPUTED) {
    // With a valid checksum only the wildcard question is open, so the elements are scanned
    // without summing again.
    if (!m_bChecksumValid) {
      ContainsWildcardsAndCalculateChecksumIfNone();
    } else {
      const bool any = std::any_of(m_elements.begin(), m_elements.end(),
                                   [](SharedAttributeId const& e) { return e.Get()->ContainsWildcard(); });
      m_eWildcardState = any ? WILDCARDS_PRESENT : WILDCARDS_NONE;
    }
  }
  return m_eWildcardState == WILDCARDS_PRESENT;
}

std::uint32_t SettingIdWithContext::GetSettingIdWithContextChecksum() const {
  EnsureChecksum();
  return m_uiChecksum;
}

std::vector<std::uint32_t> SettingIdWithContext::GetSettingIdWithContextVectorChecksum() const {
  std::vector<std::uint32_t> values;
  values.reserve(m_elements.size());
  // These are the raw values of the elements, before shifting and reducing, one for each element
  // in path order.
  for (SharedAttributeId const& element : m_elements) values.push_back(element.Get()->GetValueForChecksum());
  return values;
}

bool SettingIdWithContext::GetLastConcreteChecksumValue(std::uint32_t& value) const {
  if (m_elements.empty()) return false;
  value = m_elements.back().Get()->GetValueForChecksum();
  // The value is written even when the result is false because of the wildcard. It is left alone
  // only for an empty path.
  return value != kWildcardFeatureValue;
}

// ---- Comparisons ----------------------------------------------------------------------------

bool SettingIdWithContext::IsEqual(SettingIdWithContext const& other) const {
  // Compares element by element through the checksum values, as the checksum of the whole path can
  // collide. The path kind plays no part.
  if (m_elements.size() != other.m_elements.size()) return false;
  for (std::size_t i = 0; i < m_elements.size(); ++i) {
    if (m_elements[i].Get()->GetValueForChecksum() != other.m_elements[i].Get()->GetValueForChecksum()) return false;
  }
  return true;
}

// Orders by the same values that IsEqual compares, so two paths are equal exactly when neither is
// less than the other. A path sorts before any longer path that starts with it.
bool SettingIdWithContext::LessThan(SettingIdWithContext const& other) const {
  return std::lexicographical_compare(
      m_elements.begin(), m_elements.end(), other.m_elements.begin(), other.m_elements.end(),
      [](SharedAttributeId const& a, SharedAttributeId const& b) {
        return a.Get()->GetValueForChecksum() < b.Get()->GetValueForChecksum();
      });
}

// Orders by the LessThan of the elements instead of their checksum values, so the sequence can
// differ from that of LessThan. The two must not be mixed within one sorted container.
bool SettingIdWithContext::ConceptuallyLessThan(SettingIdWithContext const& other) const {
  return std::lexicographical_compare(
      m_elements.begin(), m_elements.end(), other.m_elements.begin(), other.m_elements.end(),
      [](SharedAttributeId const& a, SharedAttributeId const& b) { return a.Get()->LessThan(*b.Get()); });
}

bool SettingIdWithContext::IsEqualIgnoringListOfValuesItemIds(SettingIdWithContext const& other) const {
  // Here the kind counts: a feature path and a capability path are unequal whatever they hold,
  // unlike in IsEqual.
  if (m_ePathKind != other.m_ePathKind) return false;
  std::size_t i = 0;
  std::size_t j = 0;
  while (true) {
    while (i < m_elements.size() && IsItem(*m_elements[i].Get())) ++i;
    while (j < other.m_elements.size() && IsItem(*other.m_elements[j].Get())) ++j;
    // Items are already skipped on both sides, so both paths must end together. [F1, item 2, F2]
    // equals [F1, F2, item 0], but not [F1].
    if (i == m_elements.size() || j == other.m_elements.size()) {
      return i == m_elements.size() && j == other.m_elements.size();
    }
    if (!m_elements[i].Get()->IsEqual(*other.m_elements[j].Get())) return false;
    ++i;
    ++j;
  }
}

bool SettingIdWithContext::IsEqualWithWildcards(SettingIdWithContext const& other) const {
  if (!ContainsWildcards() && !other.ContainsWildcards()) return IsEqual(other);
  ElementVector const& a = m_elements;
  ElementVector const& b = other.m_elements;
  auto full = [](SharedAttributeId const& e) { return e.Get()->IsWildcard(); };
  auto match = [](SharedAttributeId const& x, SharedAttributeId const& y) {
    return x.Get()->IsEqualWithWildcards(*y.Get());
  };
  // With * as a full wildcard, [*, F2] matches [F1, F2]: the wildcard takes in F1 and F2 meets F2.
  // Since the first match is final, [*, F1, F2] does not match [F1, F3, F1, F2]: F1 is bound to
  // the first element and F2 then meets F3.
  std::size_t i = 0;
  std::size_t j = 0;
  // A pending flag means that a full wildcard of that side was passed and may still take in
  // elements of the other side. The next match found for it ends that.
  bool leftPending = false;
  bool rightPending = false;
  bool result = true;
  // A full wildcard on either side stands for any run of elements, also an empty one; the first
  // match after a wildcard is taken and never revisited.
  while (true) {
    if (i == a.size()) {
      // The left side is used up. What remains on the right is acceptable if a left wildcard can
      // take it in or if it consists of full wildcards, which may stand for nothing.
      if (!leftPending && !std::all_of(b.begin() + static_cast<std::ptrdiff_t>(j), b.end(), full)) return false;
      return result;
    }
    if (j == b.size()) {
      if (!rightPending && !std::all_of(a.begin() + static_cast<std::ptrdiff_t>(i), a.end(), full)) return false;
      return result;
    }
    if (full(a[i])) {
      leftPending = true;
      result = true;
      ++i;
    } else if (full(b[j])) {
      rightPending = true;
      result = true;
      ++j;
    } else if (leftPending) {
      while (j < b.size() && !match(a[i], b[j])) ++j;
      if (j == b.size()) return false;
      result = true;
      leftPending = full(a[i]);
      rightPending = full(b[j]);
      ++j;
      // If the search stopped at a full wildcard on the right, that wildcard may stand for an
      // empty run. The left element then stays current, to be compared with what follows the
      // wildcard.
      if (!rightPending) ++i;
    } else if (rightPending) {
      while (i < a.size() && !match(a[i], b[j])) ++i;
      if (i == a.size()) return false;
      result = true;
      leftPending = full(a[i]);
      rightPending = full(b[j]);
      ++i;
      // The mirror case: the right element stays current when the search stopped at a full
      // wildcard on the left.
      if (!leftPending) ++j;
    } else {
      if (!match(a[i], b[j])) return false;
      ++i;
      ++j;
      result = true;
    }
  }
}

namespace {

/// The walk with wildcards only on the right over two sequences: `isWildcard` tells a full
/// wildcard of the right side, `matches` compares a left element with a right one.
/// The elements' checksum values, read one by one.
struct ChecksumValues {
  // Holds a reference only, so the vector must outlive this view. It offers the size and index
  // access that WalkWithWildcardsOnRight needs, which lets the same walk run over elements and
  // over plain numbers.
  SettingIdWithContext::ElementVector const& elements;
  std::size_t size() const { return elements.size(); }
  std::uint32_t operator[](std::size_t i) const { return elements[i].Get()->GetValueForChecksum(); }
};

template <class Sequence, class IsWildcard, class Matches>
bool WalkWithWildcardsOnRight(Sequence const& a, Sequence const& b, IsWildcard isWildcard, Matches matches) {
  std::size_t i = 0;
  std::size_t j = 0;
  bool pending = false;
  while (true) {
    // The left side is used up, so only full wildcards may remain on the right: [F1] matches [F1,
    // *] but not [F1, F2].
    if (i == a.size()) {
      for (; j < b.size(); ++j) {
        if (!isWildcard(b[j])) return false;
      }
      return true;
    }
    // Left elements remain with nothing to compare them to, which only a wildcard still pending
    // can take in. [F1, F2] against [F1, *] ends here with true.
    if (j == b.size()) return pending;
    if (isWildcard(b[j])) {
      pending = true;
      ++j;
    } else if (!pending) {
      if (!matches(a[i], b[j])) return false;
      ++i;
      ++j;
    } else {
      while (i < a.size() && !matches(a[i], b[j])) ++i;
      // The first match after a wildcard is final here as well. For [F1, F2, F1] against [*, F1],
      // the right F1 is bound to the first element, and the walk ends with false because two left
      // elements remain.
      if (i == a.size()) return false;
      // The right element has already failed the wildcard test in this pass, so the match ends the
      // pending state.
      pending = isWildcard(b[j]);
      ++i;
      ++j;
    }
  }
}

}  // namespace

bool SettingIdWithContext::IsEqualWithWildcardsOnlyOnRight(SettingIdWithContext const& other) const {
  // Only the right side is asked for wildcards. Without any there, the plain comparison by
  // checksum values decides.
  if (!other.ContainsWildcards()) return IsEqual(other);
  return WalkWithWildcardsOnRight(
      m_elements, other.m_elements, [](SharedAttributeId const& e) { return e.Get()->IsWildcard(); },
      [](SharedAttributeId const& x, SharedAttributeId const& y) {
        return x.Get()->IsEqualWithWildcardsOnlyOnRight(*y.Get());
      });
}

bool SettingIdWithContext::IsEqualFeatureWithWildcardsOnlyOnRight(SettingIdWithContext const& other) const {
  // Works on the checksum values alone: the value of the wildcard feature takes in any run of
  // elements and other values must be identical. Elements that merely contain a wildcard get no
  // special treatment, unlike in IsEqualWithWildcardsOnlyOnRight.
  return WalkWithWildcardsOnRight(
      ChecksumValues{m_elements}, ChecksumValues{other.m_elements},
      [](std::uint32_t v) { return v == kWildcardFeatureValue; },
      [](std::uint32_t x, std::uint32_t y) { return x == y; });
}

SettingIdWithContextIterator SettingIdWithContext::GetIterator() const { return SettingIdWithContextIterator(m_elements); }

bool SettingIdWithContext::HasOnlyItemIdsAfterFirstElement() const {
  // The first element is not examined, so an empty path and a path of one element both give true.
  for (std::size_t i = 1; i < m_elements.size(); ++i)
    if (!IsItem(*m_elements[i].Get())) return false;
  return true;
}

// ---- Iterator -------------------------------------------------------------------------------

AttributeId const& SettingIdWithContextIterator::GetNext() {
  // Going past the end is an error and not a null result, so callers need to know that an element
  // is left before they call.
  if (m_position >= m_pElements->size()) {
    // The identifier of this failure names a fixed source line.
    ::TalmoThrowSite::Throw(u"ExceptionIteratorOutOfBounds", &GetExceptionIteratorOutOfBounds, u"" __FILE__,
                            kGetNextSourceLine, u"SettingIdWithContextIterator::GetNext",
                            [] { return CXString(); });
  }
  // The position moves on only after a successful bounds check; a call that throws leaves the
  // iterator where it was.
  return *(*m_pElements)[m_position++].Get();
}

bool SettingIdWithContext::IsFeatureListSetting(SettingIdWithContext const& path) {
  SettingId const& setting = path.GetSetting();
  // An empty path yields the root feature from GetSetting and is turned away here. The cast to
  // CapabilityId further down depends on this test.
  if (setting.GetAttributeIdType() != AttributeId::AIE_CAPABILITYID) return false;
  // All three descriptions must agree: a list of values, of options, and a set of keywords in CPSS
  // terms. The capability type is looked at only after that.
  if (setting.GetUniqueSyntax() != AttributeValue::AVTE_LISTOFVALUES || setting.GetSyntax() != AttributeValue::AVTE_OPTION ||
      setting.GetCpssSyntax().GetSyntaxEnum() != CpssSyntax::ECPSS_1SETOF_KEYWORD) {
    return false;
  }
  DataModelIds::CapabilityTypeEnum const type = static_cast<CapabilityId const&>(setting).GetCapabilityTypeEnum();
  return type == DataModelIds::CAPTYPE_SUPPORTED_FEATURES || type == DataModelIds::CAPTYPE_REQUIRED_FEATURES ||
         type == DataModelIds::CAPTYPE_USER_DEFINABLE;
}

// SettingIdWithContext: the path of one setting from the root of the settings tree through list
// and collection settings (with the item ids of the lists entered), compared, ordered and hashed
// by the checksum values of its elements.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AttributeId.h"
#include "AttributeIdCompare.h"
#include "InlineVector.h"
#include "ListOfValuesItemId.h"
#include "SettingId.h"
#include "SharedPtr.h"

class SettingIdWithContextIterator;

/// A setting path; the root feature (enum 2) is implicit and never an element. Element objects
/// are immutable and shared between copies: a change replaces the shared pointer.
class SettingIdWithContext {
 public:
  using SharedAttributeId = SharedPtr<AttributeId, AttributeIdCompare>;
  /// Most paths have at most three elements: they hold them in place, with no heap block.
  using ElementVector = InlineVector<SharedAttributeId, 3>;

  SettingIdWithContext(SettingIdWithContext const& other) = default;
  virtual ~SettingIdWithContext();

  /// An owned copy of the same class.
  virtual std::unique_ptr<SettingIdWithContext> Clone() const = 0;
  /// A clone held by a new shared pointer; a kind may make it in one allocation with its block.
  virtual SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>> SharedClone() const;
  virtual void Dump(bool verbose) const {}

  /// 1 for feature paths, 2 for capability paths; fixed by the class.
  AttributeId::AttributeIdEnum GetPathKind() const { return m_ePathKind; }

  // ---- Building ----
  /// No elements, no wildcard, checksum 0.
  void Clear();
  /// Exchanges the contents with a path of the same kind; false (nothing changed) otherwise.
  bool SwapSidwcContents(SettingIdWithContext& other);
  /// Appends a copy of the setting, unless it is the root feature.
  SettingIdWithContext& PushSetting(SettingId const& setting);
  /// Appends the setting (even the root feature), then the item or items.
  SettingIdWithContext& PushSetting(SettingId const& setting, ListOfValuesItemId const& item);
  SettingIdWithContext& PushSetting(SettingId const& setting, std::vector<ListOfValuesItemId> const& items);
  SettingIdWithContext& PushListOfValuesItemId(ListOfValuesItemId const& item);
  /// An empty vector changes nothing at all.
  SettingIdWithContext& PushListOfValuesItemId(std::vector<ListOfValuesItemId> const& items);
  /// Appends all elements of `other` (shared).
  SettingIdWithContext& PushSettingIdWithContext(SettingIdWithContext const& other);
  /// Replaces the leaf setting and the items right after it; pushes when there is no leaf.
  SettingIdWithContext& SetSettingId(SettingId const& setting);
  /// Replaces the last item element; false when there is none.
  bool ChangeLastListOfValuesItemId(ListOfValuesItemId const& item);
  /// Inserts item 0 after every inner list-of-values setting that lacks an item; true when none
  /// was missing.
  bool EnsureParentListOfValuesHaveItemIds();
  /// Whether EnsureParentListOfValuesHaveItemIds would insert an item id.
  bool NeedsParentListOfValuesItemIds() const;
  /// Rebuilds this path from `source` with every item 0 and missing items added; true when the
  /// source had only items 0 and none missing.
  bool CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(SettingIdWithContext const& source);
  /// For callers that replaced an element object through a shared pointer.
  void UpdateToReflectChangeToSharedSettingIdPtrType();

  // ---- Derived paths ----
  /// The elements before the leaf setting; null when there is no setting element.
  std::unique_ptr<SettingIdWithContext> GetSettingParent() const;
  /// A copy without the items after the leaf setting, which `items` receives.
  std::unique_ptr<SettingIdWithContext> GetWithoutLeafListOfValuesItemIds(std::vector<ListOfValuesItemId>& items) const;
  /// A copy without its first element and the items that then lead; null when nothing remains.
  std::unique_ptr<SettingIdWithContext> GetCopyWithoutFirstParentSettingId() const;
  /// A copy with every job-ticket context feature replaced by its parent feature.
  std::unique_ptr<SettingIdWithContext> GetWithoutCpssContextSettings() const;

  // ---- Queries ----
  /// The leaf setting; the root feature when there is none.
  SettingId const& GetSetting() const;
  /// As GetSetting; `items` receives the items after the leaf.
  SettingId const& GetSetting(std::vector<ListOfValuesItemId>& items) const;
  /// Whether items follow the leaf setting (what GetSetting(items) would hand back is not empty).
  bool HasItemsAfterSetting() const;
  /// The last element of any kind; the root feature for the empty path.
  AttributeId const& GetLeafAttributeId() const;
  /// The empty path names the root feature.
  bool IsFeatJob() const { return m_elements.empty(); }
  /// Whether every element after the first is a list-item id (true for the empty path): no
  /// setting stands below the path's first one.
  bool HasOnlyItemIdsAfterFirstElement() const;
  bool IsListOfValuesOfListOfAttributes() const;
  bool ContainsListOfValuesOfListOfAttributes() const;
  unsigned int GetNumberOfListOfValuesOfListOfAttributes() const;
  /// Splits after the n-th (from 0) list of collections: head up to it, the items right after
  /// it, the tail beyond; all empty when there is no such list.
  void SplitAtListOfValuesOfListOfAttributes(unsigned int n, SettingIdWithContext& head, SettingIdWithContext& tail,
                                             std::vector<ListOfValuesItemId>& items) const;
  bool Contains(AttributeId const& id) const;
  bool Contains(AttributeId::AttributeIdEnum kind) const;
  bool ContainsListOfValuesItemId() const { return Contains(AttributeId::AIE_LISTOFVALUESITEMID); }
  bool ContainsNonZeroListOfValuesItemId() const;
  bool ContainsCpssContextSettings() const;
  bool ContainsWildcards() const;
  bool StartsWith(SettingIdWithContext const& prefix) const;
  /// As StartsWith; answers the element just after the prefix, null when not matched or when
  /// the path is exactly the prefix.
  SharedAttributeId const* StartsWith(SettingIdWithContext const& prefix, bool& matched) const;
  bool StartsWithIgnoringListOfValuesItemIds(SettingIdWithContext const& prefix) const;
  /// A capability list of features: the supported, required or user-definable features of a
  /// context (a list of feature options of the job-ticket syntax "1setOf keyword").
  static bool IsFeatureListSetting(SettingIdWithContext const& path);

  // ---- Comparisons ----
  /// Equal element checksum values.
  bool IsEqual(SettingIdWithContext const& other) const;
  bool operator==(SettingIdWithContext const& other) const { return IsEqual(other); }
  bool IsEqualIgnoringListOfValuesItemIds(SettingIdWithContext const& other) const;
  bool IsEqualWithWildcards(SettingIdWithContext const& other) const;
  bool IsEqualWithWildcardsOnlyOnRight(SettingIdWithContext const& other) const;
  bool IsEqualFeatureWithWildcardsOnlyOnRight(SettingIdWithContext const& other) const;
  /// Element checksum values, lexicographically.
  bool LessThan(SettingIdWithContext const& other) const;
  bool operator<(SettingIdWithContext const& other) const { return LessThan(other); }
  /// The elements' own order, lexicographically.
  bool ConceptuallyLessThan(SettingIdWithContext const& other) const;

  std::uint32_t GetSettingIdWithContextChecksum() const;
  /// The elements' checksum values, built on each call (for diagnostics and tests).
  std::vector<std::uint32_t> GetSettingIdWithContextVectorChecksum() const;
  /// The checksum value of the last element, when there is one and it is no wildcard: a path
  /// with wildcards (on the right of a comparison) is matched only by paths ending in it.
  bool GetLastConcreteChecksumValue(std::uint32_t& value) const;

  SettingIdWithContextIterator GetIterator() const;

  CXString GetDumpDisplayString() const { return CXString(); }
  CXString GetDumpDisplayStringMultiLine() const { return CXString(u"Feature= FEAT_JOB"); }
  void Validate() const {}

 protected:
  enum WildcardStateEnum { WILDCARDS_NOT_COMPUTED, WILDCARDS_NONE, WILDCARDS_PRESENT };

  explicit SettingIdWithContext(AttributeId::AttributeIdEnum kind);
  SettingIdWithContext(AttributeId::AttributeIdEnum kind, SettingId const& setting);
  SettingIdWithContext(AttributeId::AttributeIdEnum kind, SettingId const& setting, ListOfValuesItemId const& item);
  SettingIdWithContext(AttributeId::AttributeIdEnum kind, SettingId const& setting,
                       std::vector<ListOfValuesItemId> const& items);
  /// Copies elements, wildcard state and checksums; the path kind stays.
  SettingIdWithContext& operator=(SettingIdWithContext const& other);

  /// An empty path of the same class.
  virtual std::unique_ptr<SettingIdWithContext> CreateDefaultObject() const = 0;

  ElementVector const& GetElements() const { return m_elements; }
  /// Positions are element indices; the end is the element count.
  std::size_t GetSettingIdIterator() const { return 0; }
  /// The last setting element, or the end.
  std::size_t GetLeafSettingIdIterator() const;
  /// From the end: as without a position. Else the last setting element before the element
  /// directly preceding `position`, or the end when there is none.
  std::size_t GetLeafSettingIdIterator(std::size_t position) const;
  bool IsValidSettingIdIterator(std::size_t position) const { return position < m_elements.size(); }

  /// Both comparison results and the wildcard state are stale after a setting changed.
  void SettingChanged();
  /// Only the checksum is stale after an item changed.
  void ItemChanged() { m_bChecksumValid = false; }

 private:
  friend class SettingIdWithContextIndexChanger;

  /// Puts a copy of `id` at `position` (an existing element).
  void ReplaceElement(std::size_t position, AttributeId const& id);
  void ConstructWithSettingId(SettingId const& setting);
  void Append(AttributeId const& id);
  void EnsureChecksum() const;
  /// One pass that stops at the first wildcard; completes the checksum when there is none.
  void ContainsWildcardsAndCalculateChecksumIfNone() const;
  /// Whether the element at `index` is a setting that must be followed by an item.
  bool NeedsItemAfter(AttributeId const& id) const;

  // The elements first and the small fields together: a path is 64 bytes, its first three
  // elements included.
  ElementVector m_elements;
  AttributeId::AttributeIdEnum m_ePathKind;
  mutable WildcardStateEnum m_eWildcardState = WILDCARDS_NONE;
  mutable std::uint32_t m_uiChecksum = 0;
  mutable bool m_bChecksumValid = true;
};

/// Walks the elements of a path; valid while the path is not changed.
class SettingIdWithContextIterator {
 public:
  explicit SettingIdWithContextIterator(SettingIdWithContext::ElementVector const& elements)
      : m_pElements(&elements) {}
  SettingIdWithContextIterator(SettingIdWithContextIterator const& other) = default;
  virtual ~SettingIdWithContextIterator() = default;

  bool MoreAttributeIds() const { return m_position < m_pElements->size(); }
  /// The current element, then advances; ExceptionIteratorOutOfBounds beyond the last.
  AttributeId const& GetNext();
  virtual void Dump() const {}

 private:
  SettingIdWithContext::ElementVector const* m_pElements;
  std::size_t m_position = 0;
};

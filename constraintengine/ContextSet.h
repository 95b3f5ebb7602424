// ContextSet: a set of contexts (paths from the job root down to a collection) in which a
// constrainable feature is meant, in the order added, duplicates kept, members shared rather than
// copied; ContextSetIterator walks it.
#pragma once

#include <vector>

#include "ContextSetIterator.h"
#include "FeatureIdWithContext.h"
#include "SharedPtr.h"

class ContextSet {
 public:
  using SharedContext = ContextSetIterator::SharedContext;

  ContextSet() = default;
  ContextSet(ContextSet const& other) = default;
  ContextSet& operator=(ContextSet const& other) = default;
  virtual ~ContextSet() = default;

  /// The number of members, duplicates counted.
  unsigned int GetSize() const { return static_cast<unsigned int>(m_members.size()); }
  /// Appends the shared context itself.
  void Add(SharedContext const& context);
  /// Appends a copy of the context, owned by the set.
  void Add(FeatureIdWithContext const& context);
  /// Appends the other set's members, shared; takes its wildcard flag when this one has none.
  void Add(ContextSet const& other);
  /// Whether the context, without its item ids, is a member (wildcards honoured).
  bool Contains(FeatureIdWithContext const& context) const;
  /// Removes the first member exactly equal to the context.
  void Erase(FeatureIdWithContext const& context);
  void Clear() { m_members.clear(); }

  /// Pairwise equal members in the same order; the wildcard flag is not compared.
  bool operator==(ContextSet const& other) const;
  /// Lexicographic over the members; a proper prefix is the lesser.
  bool operator<(ContextSet const& other) const;
  /// The left's members, then the right's, shared; the flags ORed.
  ContextSet operator|(ContextSet const& other) const;

  ContextSetIterator GetIterator() const { return ContextSetIterator(m_members); }
  bool HasWildcards() const { return m_bWildcards; }

  /// Diagnostics; does nothing.
  virtual void Dump() const {}

  // The predefined sets (tables/contextSets.tsv): each built once per thread on first use, the
  // reference valid on the calling thread until the thread leaves the library.
  static ContextSet const& Job();
  static ContextSet const& FrontCover();
  static ContextSet const& BackCover();
  static ContextSet const& AnyCover();
  static ContextSet const& AnyInsert();
  static ContextSet const& AnyException();
  static ContextSet const& AnyUIException();
  static ContextSet const& JobEffectiveMediaCol();
  static ContextSet const& FrontCoverEffectiveMediaCol();
  static ContextSet const& BackCoverEffectiveMediaCol();
  static ContextSet const& AnyCoverMediaCol();
  static ContextSet const& AnyCoverEffectiveMediaCol();
  static ContextSet const& AnyInsertMediaCol();
  static ContextSet const& AnyInsertEffectiveMediaCol();
  static ContextSet const& AnyExceptionEffectiveMediaCol();
  static ContextSet const& AnyJobSpecialPagePadPrinting();
  static ContextSet const& AnyJobSpecialPagePadPrintingEffectiveMediaCol();
  static ContextSet const& AnyJobOrSpecialPage();
  static ContextSet const& AnySpecialPage();
  static ContextSet const& AnyJobOrUISpecialPage();
  static ContextSet const& AnyJobOrSpecialPageMediaCol();
  static ContextSet const& AnyJobOrSpecialPageEffectiveMediaCol();
  static ContextSet const& AnySpecialPageEffectiveMediaCol();
  static ContextSet const& AnyJobOrCoverOrException();
  static ContextSet const& AnyJobOrCoverOrExceptionEffectiveMediaCol();
  static ContextSet const& AnyJobOrException();
  static ContextSet const& AnyJobOrUIException();
  static ContextSet const& AnyJobOrCover();
  static ContextSet const& AnyJobOrCoverMediaCol();
  static ContextSet const& AnyJobOrCoverEffectiveMediaCol();
  static ContextSet const& AnyEditableMediaColParent();
  static ContextSet const& AnyEditableMediaCol();
  static ContextSet const& AnyEditableEffectiveCol();
  static ContextSet const& AnyEditableEffectiveMediaCol();
  static ContextSet const& AnyEditableMediaColParentExceptJob();
  static ContextSet const& AnyEditableMediaColExceptJob();
  static ContextSet const& AnyEditableEffectiveMediaColExceptJob();
  static ContextSet const& AnyColorAdjustmentsCol();
  static ContextSet const& AnyAdjustCustomColorCol();
  static ContextSet const& AnyJobOrExceptionMediaCol();
  static ContextSet const& AnyJobOrExceptionEffectiveMediaCol();
  static ContextSet const& AnyHighlightMapCustomCol();
  static ContextSet const& AnyHighlightMapCustomUICol();
  static ContextSet const& AnyHighlightMapSrgbCol();
  static ContextSet const& AnyHighlightMapHsvCol();

 private:
  std::vector<SharedContext> m_members;
  bool m_bWildcards = false;
};

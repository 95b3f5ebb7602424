// ContextInheritanceWalker: the paths, most specific first, from which a setting asked for in a
// deep context may be inherited: shrinking sequences of the context's components, each offered
// as it is and with one component at a time replaced by its job-ticket context companion.
#pragma once

#include <vector>

#include "FeatureIdWithContext.h"
#include "SettingIdWithContext.h"
#include "SharedPtr.h"

/// Produces the candidates one at a time; the first `HasNext` or `Next` computes the context.
class ContextInheritanceWalker {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;

  /// Walks the context of `start` (copied); with `reachRoot` the walk ends with the leaf at the root.
  ContextInheritanceWalker(SettingIdWithContext const& start, bool reachRoot);
  ContextInheritanceWalker(ContextInheritanceWalker const&) = delete;
  ContextInheritanceWalker& operator=(ContextInheritanceWalker const&) = delete;
  ~ContextInheritanceWalker();

  /// Whether a walk from `start` has no candidate, told without building the walk: the job
  /// itself, or a feature (with its item ids) at the root that is no context itself. False when
  /// unsure.
  static bool HasNoCandidates(SettingIdWithContext const& start);

  /// Whether `Next` has another candidate.
  bool HasNext();
  /// The next candidate, a new path; once the walk has ended, the start path itself.
  SharedPath Next();
  /// Whether the last candidate was a list of components left unchanged.
  bool LastCandidateWasUnmodified() const { return m_bLastWasUnmodified; }

 private:
  using ComponentList = std::vector<FeatureIdWithContext>;

  void Initialise();
  /// One candidate of `list`: the unchanged form or the next variant; clears `pending` after the
  /// list's last variant.
  SharedPath Build(ComponentList const& list, bool& pending);
  /// An empty path of the kind of the candidates (the suffix's kind, else a feature path).
  SharedPath NewCandidate() const;
  /// Readies the stage flags for the next pass, after the outermost component was dropped.
  void StartPass();

  bool m_bReachRoot;
  bool m_bStopAtSingleComponent = false;
  SharedPath m_start;
  FeatureIdWithContext m_contextPath;
  SharedPath m_suffix;  // holds null when there is none
  bool m_bInitialised = false;
  ComponentList m_components;
  bool m_bDone = false;
  int m_iStage = 1;
  bool m_bFullListPending = true;
  bool m_bPairsPending = true;
  bool m_bDropPending = true;
  bool m_bFirstAlonePending = true;
  int m_iPairIndex = 1;
  int m_iDropIndex = 1;
  bool m_bVariantsStarted = false;
  bool m_bPlainPending = true;
  int m_iVariantCount = 0;
  bool m_bLastWasTerminal = true;
  bool m_bLastWasUnmodified = true;
};

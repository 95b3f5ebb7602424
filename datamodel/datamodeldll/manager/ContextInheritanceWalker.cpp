// ContextInheritanceWalker: the candidate paths of an inherited setting. Each pass walks the
// remaining components: the whole list, lists that keep the outermost component (all but one,
// then pairs), the outermost alone; then the outermost is dropped and the next pass begins.
#include "ContextInheritanceWalker.h"

#include <memory>

#include "CapabilityIdWithContext.h"

namespace {

/// The feature a component is replaced by in a variant, at the varied position: its context
/// companion, else the feature that a context companion stands for; null when it has neither.
std::unique_ptr<FeatureId> VariedFeature(FeatureId const& feature) {
  if (std::unique_ptr<FeatureId> companion = feature.TryToGetCorrespondingContextFeature()) return companion;
  return feature.TryToGetParentFeatureCorrespondingToThisContextFeature();
}

/// Elsewhere in a variant, a context companion stands for its feature.
std::unique_ptr<FeatureId> FeatureOfCompanion(FeatureId const& feature) {
  if (feature.GetParentFeatureTypeEnum() != DataModelIds::PFE_CPSS_CONTEXT_PARENT) return nullptr;
  return feature.TryToGetParentFeatureCorrespondingToThisContextFeature();
}

}  // namespace

ContextInheritanceWalker::ContextInheritanceWalker(SettingIdWithContext const& start, bool reachRoot)
    : m_bReachRoot(reachRoot), m_start(start.SharedClone()) {}

ContextInheritanceWalker::~ContextInheritanceWalker() = default;

bool ContextInheritanceWalker::HasNoCandidates(SettingIdWithContext const& start) {
  if (start.GetPathKind() != AttributeId::AIE_FEATUREID) return false;
  SettingIdWithContextIterator it = start.GetIterator();
  if (!it.MoreAttributeIds()) return true;  // the job itself
  AttributeId const& first = it.GetNext();
  if (first.GetAttributeIdType() != AttributeId::AIE_FEATUREID ||
      static_cast<FeatureId const&>(first).IsContextParentFeature()) {
    return false;
  }
  return start.HasOnlyItemIdsAfterFirstElement();
}

void ContextInheritanceWalker::Initialise() {
  m_bInitialised = true;
  SettingIdWithContext const& start = *m_start.Get();
  std::vector<ListOfValuesItemId> items;
  SettingId const& leaf = start.GetSetting(items);
  const bool leafIsCapability = leaf.GetAttributeIdType() == AttributeId::AIE_CAPABILITYID;

  if (!leafIsCapability && static_cast<FeatureId const&>(leaf).IsContextParentFeature()) {
    // The leaf is itself a context: every candidate is a context, with nothing after it.
    m_contextPath.PushSettingIdWithContext(start);
  } else {
    std::unique_ptr<SettingIdWithContext> parent = start.GetSettingParent();
    if (parent && parent->GetPathKind() == AttributeId::AIE_FEATUREID) m_contextPath.PushSettingIdWithContext(*parent);
    if (leafIsCapability) {
      m_suffix = SharedPath(new CapabilityIdWithContext(FeatureIdWithContext(), static_cast<CapabilityId const&>(leaf)));
    } else {
      m_suffix = SharedPath(new FeatureIdWithContext(static_cast<FeatureId const&>(leaf), items));
    }
  }
  // Levels that are no contexts (collections, implied parents) between the context and the leaf
  // do not take part.
  while (!m_contextPath.IsFeatJob() && !m_contextPath.GetFeatureId().IsContextParentFeature()) {
    m_contextPath = *m_contextPath.GetContext();
  }
  m_contextPath.GetComponents(m_components);
  m_bDone = m_contextPath.IsFeatJob();
  m_bStopAtSingleComponent =
      !m_bReachRoot && (!m_suffix.Get() || leaf.GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES);
}

bool ContextInheritanceWalker::HasNext() {
  if (!m_bInitialised) Initialise();
  if (m_bDone) return false;
  if (m_bStopAtSingleComponent && !m_bFullListPending && m_components.size() == 1) return false;
  return true;
}

ContextInheritanceWalker::SharedPath ContextInheritanceWalker::Next() {
  if (!m_bInitialised) Initialise();
  m_bLastWasTerminal = false;
  while (!m_components.empty()) {
    const int n = static_cast<int>(m_components.size());
    if (m_bFullListPending) return Build(m_components, m_bFullListPending);
    while (m_iStage <= n - 1) {
      if (m_iStage == n - 2) {
        // Pairs of the outermost component with each other one.
        while (m_iPairIndex < n) {
          if (m_bPairsPending) return Build({m_components[0], m_components[m_iPairIndex]}, m_bPairsPending);
          m_bPairsPending = true;
          ++m_iPairIndex;
        }
        m_iPairIndex = 1;
      } else if (m_iStage == 1) {
        // All but one component, the last dropped first; the outermost is never dropped.
        while (m_iDropIndex < n) {
          if (m_bDropPending) {
            ComponentList list(m_components);
            list.erase(list.begin() + (n - m_iDropIndex));
            return Build(list, m_bDropPending);
          }
          m_bDropPending = true;
          ++m_iDropIndex;
        }
        m_iDropIndex = 1;
      }
      ++m_iStage;
    }
    if (m_bFirstAlonePending && n >= 3) return Build({m_components[0]}, m_bFirstAlonePending);
    m_components.erase(m_components.begin());
    StartPass();
  }
  if (m_bDone || m_bStopAtSingleComponent) {
    // The walk has ended: HasNext stays false from here on.
    m_bDone = true;
    m_bLastWasTerminal = true;
    return m_start;
  }
  m_bDone = true;
  if (m_suffix.Get()) return m_suffix.Get()->SharedClone();
  return SharedPath(new FeatureIdWithContext());
}

void ContextInheritanceWalker::StartPass() {
  m_iStage = 1;
  m_bFullListPending = m_bPairsPending = m_bDropPending = m_bFirstAlonePending = true;
}

ContextInheritanceWalker::SharedPath ContextInheritanceWalker::NewCandidate() const {
  if (!m_suffix.Get()) return SharedPath(new FeatureIdWithContext());
  std::unique_ptr<SettingIdWithContext> candidate = m_suffix.Get()->Clone();
  candidate->Clear();
  return SharedPath(candidate.release());
}

ContextInheritanceWalker::SharedPath ContextInheritanceWalker::Build(ComponentList const& list, bool& pending) {
  SharedPath candidate = NewCandidate();
  SettingIdWithContext& path = *candidate.Get();
  const int length = static_cast<int>(list.size());
  if (m_bPlainPending && m_bVariantsStarted) {
    // The list as it is; its variants follow.
    m_bPlainPending = false;
    m_bLastWasUnmodified = true;
    for (FeatureIdWithContext const& component : list) path.PushSettingIdWithContext(component);
  } else {
    m_bVariantsStarted = true;
    m_bPlainPending = false;
    m_bLastWasUnmodified = false;
    const int varied = (length - 1) - m_iVariantCount;
    for (int i = 0; i < length; ++i) {
      FeatureId const& feature = list[i].GetFeatureId();
      std::unique_ptr<FeatureId> replacement = i == varied ? VariedFeature(feature) : FeatureOfCompanion(feature);
      if (replacement) {
        path.PushSetting(*replacement);
      } else {
        path.PushSettingIdWithContext(list[i]);
      }
    }
    if (++m_iVariantCount == length) {
      m_iVariantCount = 0;
      m_bPlainPending = true;
      pending = false;
    }
  }
  if (m_suffix.Get()) path.PushSettingIdWithContext(*m_suffix.Get());
  return candidate;
}

// Transactor: parents, the transactable decision, the change bracket that records a state, and
// the tidy-up when a recorded transactor goes.
#include "Transactor.h"

#include "AttributeId.h"
#include "FeatureId.h"
#include "FeaturePolicies.h"
#include "ListOfValuesItemId.h"
#include "SettingIdWithContext.h"
#include "TalmoUtilities.h"
#include "TransactionManager.h"

// Incremented before use, so the first id is 1 and the dump can print 0 for a missing parent.
std::atomic<std::uint32_t> Transactor::s_uiLastTransactorId{0};

Transactor::Transactor() : m_uiTransactorId(++s_uiLastTransactorId) {}

Transactor::Transactor(TransactionManager* manager, FeaturePolicies const* policies, SettingIdWithContext const* path)
    : m_pManager(manager),
      m_pPolicies(policies),
      m_path(path ? path->SharedClone() : SharedPath()),
      m_uiTransactorId(++s_uiLastTransactorId) {}

// Takes nothing from the source: the copy has its own id and no share in the source's parent, path
// or backups.
Transactor::Transactor(Transactor const&) : m_uiTransactorId(++s_uiLastTransactorId) {}

// Takes over the backup chain but keeps its own id, manager and parent. The transactable state is
// decided afresh at the next CanBeTransacted.
Transactor& Transactor::operator=(Transactor const& other) {
  if (this == &other) return *this;
  m_eTransactable = TRANSACTABLE_UNDETERMINED;
  m_backup = other.m_backup;
  return *this;
}

// The manager holds plain pointers to transactors in its pending set and its transactions, so it
// must be told before this address becomes invalid.
Transactor::~Transactor() {
  m_pParent = nullptr;
  m_eTransactable = TRANSACTABLE_NOT;
  DropPath();
  if (m_pManager) m_pManager->TransactorDestroyed(*this);
}

void Transactor::DropPath() { m_path = SharedPath(); }

unsigned int Transactor::GetNumberOfPreviousVersionsRecorded() const {
  unsigned int count = 0;
  for (Transactor const* version = m_backup.Get(); version; version = version->m_backup.Get()) ++count;
  return count;
}

// Attaches to a parent, or detaches with null, and decides at once whether changes can be
// recorded. Returns true when the parent or the resulting state differs from before.
bool Transactor::ProcessParentTransactorChange(Transactor* parent) {
  if (!m_pParent && !parent) return false;
  const Transactor* oldParent = m_pParent;
  const TransactableEnum oldState = m_eTransactable;
  m_pParent = parent;
  if (parent) {
    // A known manager is kept when the parent has none or is null, so the destructor can still
    // report to it.
    if (parent->m_pManager) m_pManager = parent->m_pManager;
    m_pPolicies = parent->m_pPolicies;
    // A refusal passes straight down from the parent; any other state has to be worked out for
    // this transactor's own path.
    m_eTransactable = parent->m_eTransactable == TRANSACTABLE_NOT ? TRANSACTABLE_NOT : TRANSACTABLE_UNDETERMINED;
  } else {
    m_eTransactable = TRANSACTABLE_NOT;
  }
  CanBeTransacted();
  return oldParent != parent || oldState != m_eTransactable;
}

// Stays non-transactable for now, so its own changes are not recorded yet. The manager later calls
// ProcessParentTransactorChange, which decides again.
void Transactor::ProcessParentTransactorChangeOnNewTransaction(Transactor* parent) {
  m_eTransactable = TRANSACTABLE_NOT;
  m_pParent = parent;
  if (parent && parent->m_pManager) {
    m_pManager = parent->m_pManager;
    m_pManager->PostTransactorForDelayedActivation(*this);
  }
}

// Answers from the stored state once it is decided. Otherwise it builds the path from the parent's
// path and this id; a path survives only where the answer is yes.
bool Transactor::CanBeTransacted() {
  if (m_eTransactable == TRANSACTABLE_YES) return true;
  if (m_eTransactable == TRANSACTABLE_NOT) {
    DropPath();
    return false;
  }
  // Refusal is set first, so each early return below leaves it stored and the work is not
  // repeated.
  m_eTransactable = TRANSACTABLE_NOT;
  AttributeId const* id = GetAttributeIdPtr();
  // A parent without a path is not transactable itself: neither are its children.
  if (!m_pManager || !m_pParent || !m_pPolicies || !id || !m_pParent->m_path.Get()) {
    DropPath();
    return false;
  }
  m_path = m_pParent->m_path.Get()->SharedClone();
  SettingIdWithContext& path = *m_path.Get();
  switch (id->GetAttributeIdType()) {
    case AttributeId::AIE_FEATUREID: {
      auto const& feature = static_cast<FeatureId const&>(*id);
      // The job feature keeps the parent's path unchanged and needs no policy.
      if (feature.GetFeatureEnum() == FeatureId::kJobFeature) {
        m_eTransactable = TRANSACTABLE_YES;
        return true;
      }
      SettingId const& last = path.GetSetting();
      const bool impliedParent = !path.IsFeatJob() && last.GetAttributeIdType() == AttributeId::AIE_FEATUREID &&
                                 static_cast<FeatureId const&>(last).GetParentFeatureTypeEnum() ==
                                     DataModelIds::PFE_IMPLIED_PARENT;
      // A setting whose parent is implied replaces the last one instead of going below it: with
      // path P and feature F the result is F, not P followed by F.
      if (impliedParent) {
        path.SetSettingId(feature);
      } else {
        path.PushSetting(feature);
      }
      if (m_pPolicies->IsTransactable(path)) {
        m_eTransactable = TRANSACTABLE_YES;
        return true;
      }
      DropPath();
      return false;
    }
    case AttributeId::AIE_LISTOFVALUESITEMID:
      path.PushListOfValuesItemId(static_cast<ListOfValuesItemId const&>(*id));
      // List items are not put to the policies but take the parent's state. If the parent is still
      // undecided, so is the item, and a later call tries again.
      m_eTransactable = m_pParent->m_eTransactable;
      if (m_eTransactable == TRANSACTABLE_YES) return true;
      DropPath();
      return false;
    default:
      DropPath();
      return false;
  }
}

// Must come before the change, since it saves the state as it is now. Only the outermost call
// records: depth 0 to 1 may make a backup, 1 to 2 does not.
void Transactor::BeginChange() {
  if (m_iChangeDepth == 0 && m_pManager && m_pManager->IsRecording() && CanBeTransacted())
    m_pManager->RecordTransactorState(*this);
  // Counted even when nothing was recorded, so that each EndChange has its counterpart.
  ++m_iChangeDepth;
}

void Transactor::EndChange() {
  // A surplus end is ignored; a negative depth would keep the next BeginChange from recording.
  if (m_iChangeDepth > 0) --m_iChangeDepth;
}

CXString Transactor::GetDumpDisplayString() const {
  AttributeId const* id = GetAttributeIdPtr();
  AttributeId const* parentId = m_pParent ? m_pParent->GetAttributeIdPtr() : nullptr;
  CXString mine = id ? id->GetDumpDisplayString(true) : CXString(u"NULL");
  CXString theirs = parentId ? parentId->GetDumpDisplayString(true) : CXString(u"NULL");
  CXString path = m_path.Get() ? m_path.Get()->GetDumpDisplayString() : CXString(u"NULL");
  CXString parentPath =
      m_pParent && m_pParent->m_path.Get() ? m_pParent->m_path.Get()->GetDumpDisplayString() : CXString(u"NULL");
  return TalmoUtilities::SafeFormatString(
      u"Transactor(0x%lx) (%s) - Parent Transactor: 0x%lx (%s), Transactable enum: %ld, # of previous versions "
      u"stored: %ld, SettingIdWithContext: %s, Parent's SettingIdWithContext: %s ",
      static_cast<unsigned long>(m_uiTransactorId), static_cast<LPCWSTR>(mine),
      static_cast<unsigned long>(m_pParent ? m_pParent->m_uiTransactorId : 0), static_cast<LPCWSTR>(theirs),
      static_cast<long>(m_eTransactable), static_cast<long>(GetNumberOfPreviousVersionsRecorded()),
      static_cast<LPCWSTR>(path), static_cast<LPCWSTR>(parentPath));
}

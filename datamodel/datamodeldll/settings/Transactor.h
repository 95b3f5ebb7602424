// Transactor: the base of every object whose changes an open transaction can record: the change
// bracket with its nesting depth, the parent in the transactor tree from which manager and
// policies flow down, whether its setting is transactable, and the chain of recorded versions.
#pragma once

#include <atomic>
#include <cstdint>

#include "CXString.h"
#include "SharedPtr.h"

class AttributeId;
class FeaturePolicies;
class SettingIdWithContext;
class TransactionManager;

/// An object whose state a recording transaction manager can back up and restore.
class Transactor {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;

  /// Whether the transactor's setting takes part in transactions.
  enum TransactableEnum : LONG {
    TRANSACTABLE_UNDETERMINED = 1,
    TRANSACTABLE_NOT = 2,
    TRANSACTABLE_YES = 3,
  };

  /// Unattached: no manager, policies or path.
  Transactor();
  /// Each may be null; the root of a settings tree's transactors has all three.
  Transactor(TransactionManager* manager, FeaturePolicies const* policies, SettingIdWithContext const* path);
  /// A new, unattached transactor with a new id.
  Transactor(Transactor const& other);
  /// Shares the other's chain of versions and becomes undetermined; the rest stays.
  Transactor& operator=(Transactor const& other);
  /// Drops the parent and path, and tells the manager so that no transaction points here.
  virtual ~Transactor();

  /// The identifier of the attribute this transactor is; none in the base.
  virtual AttributeId const* GetAttributeIdPtr() const { return nullptr; }
  /// Takes `parent` as the new parent with its manager and policies; true when the parent or
  /// the transactable state changed. False when there was no parent and none is given.
  virtual bool ProcessParentTransactorChange(Transactor* parent);
  /// For an item added during a transaction: not transactable until it is activated.
  virtual void ProcessParentTransactorChangeOnNewTransaction(Transactor* parent);
  /// A change begins: the outermost begin of a nest records the state when recording.
  virtual void BeginChange();
  /// A change has ended: the depth goes down by one when above 0.
  virtual void EndChange();
  virtual CXString GetDumpDisplayString() const;
  virtual void Dump() const {}

  /// The path in the settings tree once found transactable; null otherwise.
  SettingIdWithContext const* GetSettingIdWithContext() const { return m_path.Get(); }
  /// How many earlier versions are recorded.
  unsigned int GetNumberOfPreviousVersionsRecorded() const;
  Transactor* GetParentTransactorPtr() const { return m_pParent; }
  FeaturePolicies const* GetFeaturePoliciesPtr() const { return m_pPolicies; }
  TransactionManager* GetTransactionManagerPtr() const { return m_pManager; }
  std::uint32_t GetTransactorId() const { return m_uiTransactorId; }
  SharedPtr<Transactor> GetBackupCopy() const { return m_backup; }
  void SetBackupCopy(SharedPtr<Transactor> const& backup) { m_backup = backup; }
  /// How many changes are open.
  unsigned int GetChangeDepth() const { return static_cast<unsigned int>(m_iChangeDepth); }
  TransactableEnum GetTransactableState() const { return m_eTransactable; }

  bool operator==(Transactor const& other) const { return this == &other; }
  bool operator<(Transactor const& other) const { return this < &other; }

  /// The id the last transactor took; data models live in several threads, so it is atomic.
  static std::atomic<std::uint32_t> s_uiLastTransactorId;

 protected:
  /// The identifier changed: the place in the tree is worked out again.
  virtual void AttributeIdChanged() { ProcessParentTransactorChange(m_pParent); }

 private:
  /// Decides, once, whether this transactor's setting is transactable, and works out its path.
  bool CanBeTransacted();
  void DropPath();

  // The pointers first and the 32-bit fields together: every list item and settings node is a
  // transactor, and the order keeps each 8 bytes smaller.
  TransactionManager* m_pManager = nullptr;
  FeaturePolicies const* m_pPolicies = nullptr;
  SharedPtr<Transactor> m_backup;
  SharedPath m_path;
  Transactor* m_pParent = nullptr;
  TransactableEnum m_eTransactable = TRANSACTABLE_UNDETERMINED;
  std::int32_t m_iChangeDepth = 0;
  std::uint32_t m_uiTransactorId;
};

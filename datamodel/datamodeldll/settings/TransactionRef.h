// TransactionRef: the handle by which a caller opens a transaction (or a group) and closes it,
// keeping or undoing its changes.
#pragma once

class TransactionManager;

/// Opens at construction; Close acts once. The destructor does not close.
class TransactionRef {
 public:
  TransactionRef(TransactionManager& manager, bool group);
  virtual ~TransactionRef() = default;
  TransactionRef(TransactionRef const&) = delete;
  TransactionRef& operator=(TransactionRef const&) = delete;

  /// Ends the transaction: true keeps the changes, false undoes them. Only the first call acts.
  void Close(bool keepChanges);
  bool IsClosed() const { return m_bClosed; }
  virtual void Dump() const {}

 private:
  TransactionManager& m_manager;
  bool m_bClosed = false;
  bool m_bGroup;
};

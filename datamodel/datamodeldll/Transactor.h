// Transactor: the base of every object whose changes an open transaction can record. This is the
// least the attribute values need (the change bracket with its nesting depth); the transaction
// machinery completes it.
#pragma once

class AttributeId;

/// An object that is told when a change of its state begins and ends.
class Transactor {
 public:
  Transactor() = default;
  Transactor(Transactor const&) = delete;
  Transactor& operator=(Transactor const&) = delete;
  virtual ~Transactor();

  /// The identifier of the attribute this transactor is; none in the base.
  virtual AttributeId const* GetAttributeIdPtr() const { return nullptr; }
  /// A change begins: only the outermost begin of a nest counts for recording.
  virtual void BeginChange();
  /// A change has ended: the depth goes down by one when above 0.
  virtual void EndChange();

  /// How many changes are open.
  unsigned int GetChangeDepth() const { return m_uiChangeDepth; }

 private:
  unsigned int m_uiChangeDepth = 0;
};

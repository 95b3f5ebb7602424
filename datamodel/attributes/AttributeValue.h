// AttributeValue: the typed value of every setting, default, capability and constraint operand,
// with its specified flag and the transactor that owns it and is told of every change.
#pragma once

#include <memory>

#include "CXString.h"

class ListValue;
class Transactor;

/// The abstract base of every value syntax.
class AttributeValue {
 public:
  /// The syntaxes; the numbers also order values of different syntaxes.
  enum AttributeValueEnum : LONG {
    AVTE_UNSPECIFIED = 1,
    AVTE_OPTION = 2,
    AVTE_INTEGER = 3,
    AVTE_DIMENSION = 4,
    AVTE_STRING = 5,
    AVTE_BOOLEAN = 6,
    AVTE_RANGEOFINTEGER = 7,
    AVTE_RANGEOFDIMENSION = 8,
    AVTE_PAGESIZE = 9,
    AVTE_RESOLUTION = 10,
    AVTE_LISTOFVALUES = 11,
    AVTE_LISTOFATTRIBUTES = 12,
    AVTE_BYTES = 13,
    AVTE_DATETIME = 14,
  };

  virtual ~AttributeValue();

  /// True only for the two list syntaxes.
  virtual bool IsList() const;
  /// The text the job-ticket and capabilities translators write for the value.
  virtual CXString GetAsCpssString() const = 0;
  /// Records the attribute that owns the value (null: none).
  virtual void ProcessTransactorChange(Transactor* transactor);
  /// A new value of the same class, flag and content, with no transactor.
  virtual std::unique_ptr<AttributeValue> Clone() const = 0;
  /// As Clone; lists share their items with the copy.
  virtual std::unique_ptr<AttributeValue> ShallowClone() const = 0;
  /// Same syntax, same specified flag and equal content.
  virtual bool IsEqual(AttributeValue const& other) const = 0;
  /// Copies flag and content from a value of the same syntax; false (nothing changed) otherwise.
  virtual bool Assign(AttributeValue const& other) = 0;
  /// By syntax number across syntaxes, by content within one; the flag plays no part.
  virtual bool LessThan(AttributeValue const& other) const = 0;
  /// "<syntax> is Specified|Unspecified"; every class begins its own dump with it.
  virtual CXString GetDumpDisplayString(bool verbose) const;
  virtual void Dump(bool verbose) const = 0;

  AttributeValueEnum GetAttributeValueType() const { return m_eType; }
  bool IsSpecified() const { return m_bSpecified; }
  /// Sets the flag inside a change bracket; true is ignored when the class refuses it.
  void SetIsSpecified(bool specified);
  Transactor* GetTransactor() const { return m_pTransactor; }

  /// The value as the list interface; ExceptionAttributeValueTypeMismatch when it is no list.
  ListValue& GetListValue();
  ListValue const& GetListValue() const;

  CXString GetTypeDebugDisplayString() const { return GetDebugDisplayString(m_eType); }
  static CXString GetDebugDisplayString(AttributeValueEnum syntax);

 protected:
  AttributeValue(AttributeValueEnum type, bool specified) : m_eType(type), m_bSpecified(specified) {}
  /// Copies type and flag; a copy belongs to no transactor.
  AttributeValue(AttributeValue const& other) : m_eType(other.m_eType), m_bSpecified(other.m_bSpecified) {}
  /// Copies the flag only and tells the transactor nothing.
  AttributeValue& operator=(AttributeValue const& other) {
    m_bSpecified = other.m_bSpecified;
    return *this;
  }
  bool operator==(AttributeValue const& other) const { return m_bSpecified == other.m_bSpecified; }
  bool operator<(AttributeValue const& other) const { return m_eType < other.m_eType; }

  /// Whether the value may become specified; always in the base.
  virtual bool OkToSetToSpecified() const;

  /// Tell the transactor, when there is one, that a change begins or has ended.
  void BeginChange();
  void EndChange();

  /// Stores the flag without a bracket, for classes that bracket the whole change themselves.
  void StoreSpecified(bool specified) { m_bSpecified = specified; }

 private:
  AttributeValueEnum m_eType;
  bool m_bSpecified;
  Transactor* m_pTransactor = nullptr;
};

/// The behaviour every non-list syntax shares: clones by copy, equality of flag and content,
/// assignment inside a change bracket, and order by syntax number, then content. `Derived`
/// supplies ContentEquals, ContentLess and CopyContent.
template <class Derived, AttributeValue::AttributeValueEnum kSyntax>
class TypedAttributeValue : public AttributeValue {
 public:
  std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<Derived>(Self()); }
  std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }

  bool IsEqual(AttributeValue const& other) const override {
    if (other.GetAttributeValueType() != kSyntax || other.IsSpecified() != IsSpecified()) return false;
    return Self().ContentEquals(static_cast<Derived const&>(other));
  }

  bool Assign(AttributeValue const& other) override {
    if (other.GetAttributeValueType() != kSyntax) return false;
    if (&other == this) return true;
    BeginChange();
    StoreSpecified(other.IsSpecified());
    static_cast<Derived*>(this)->CopyContent(static_cast<Derived const&>(other));
    EndChange();
    return true;
  }

  bool LessThan(AttributeValue const& other) const override {
    if (other.GetAttributeValueType() != kSyntax) return kSyntax < other.GetAttributeValueType();
    return Self().ContentLess(static_cast<Derived const&>(other));
  }

  void Dump(bool verbose) const override {}

 protected:
  explicit TypedAttributeValue(bool specified) : AttributeValue(kSyntax, specified) {}
  TypedAttributeValue(TypedAttributeValue const& other) = default;
  /// Assignment is Assign, so that an owning attribute is told of it.
  TypedAttributeValue& operator=(TypedAttributeValue const& other) {
    Assign(other);
    return *this;
  }

  /// The base dump text followed by ": " and `content`.
  CXString DumpWith(CXString const& content) const {
    return AttributeValue::GetDumpDisplayString(false) + u": " + content;
  }

 private:
  Derived const& Self() const { return static_cast<Derived const&>(*this); }
};

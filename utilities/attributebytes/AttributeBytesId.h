// AttributeBytesId: the identifier half of an attribute-bytes record, its eight kinds, their wire
// form (kind byte, then the kind's fields), equality and the ordering that indexed lists keep.
#pragma once

#include <memory>
#include <type_traits>

#include "AttributeBytesWire.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"

/// An identifier of a setting: a feature, value, capability, list item or name space, by number
/// or by name. Every kind derives from AttributeBytesIdOfKind, which derives from this class.
class AttributeBytesId {
 public:
  /// The kind number, one byte on the wire.
  enum AttributeBytesIdEnum : unsigned char {
    ABIDE_UNSPECIFIED = 1,
    ABIDE_FEATURE = 2,
    ABIDE_NEWFEATURE = 3,
    ABIDE_VALUE = 4,
    ABIDE_NEWVALUE = 5,
    ABIDE_LISTOFVALUESITEM = 6,
    ABIDE_CAPABILITY = 7,
    ABIDE_NEWCAPABILITY = 8,
    ABIDE_NAMESPACE = 9,
  };

  virtual ~AttributeBytesId() = default;
  /// The kind number.
  virtual AttributeBytesIdEnum GetAttributeBytesIdType() const = 0;
  /// A new identifier equal to this one.
  virtual std::unique_ptr<AttributeBytesId> Clone() const = 0;
  /// Same kind and same fields (texts exactly, case-sensitive).
  virtual bool IsEqual(AttributeBytesId const& other) const = 0;
  /// The strict ordering of all identifiers: by kind number, then by the kind's fields.
  virtual bool LessThan(AttributeBytesId const& other) const = 0;
  /// Debugging text: "<ABIDE_...> AttributeBytes Id" and the kind's fields.
  virtual CXString GetDumpDisplayString(bool flag = false) const;
  /// Diagnostic hook; writes nothing.
  virtual void Dump(bool flag) const = 0;

  /// The kind byte followed by the identifier bytes.
  ByteBuffer GetTypeAndIdentifierState() const;
  /// Replaces `target`'s contents with the kind byte and the identifier bytes.
  void GetTypeAndIdentifierState(ByteBuffer& target) const;
  /// Copies the state into `target` of `capacity` bytes and answers its length; raises
  /// ExceptionNotEnoughBytesForDesiredDataType, writing nothing, when it does not fit.
  unsigned int GetTypeAndIdentifierState(unsigned char* target, unsigned int capacity) const;
  /// Appends the kind byte and the identifier bytes to `target` (the writers of lists use it to
  /// build their bytes in place).
  void AppendTypeAndIdentifierState(ByteBuffer& target) const;
  /// Reads a kind byte and that kind's fields from the walk and answers the new identifier.
  static std::unique_ptr<AttributeBytesId> WalkBufferToGetTypeAndCreateIdentifier(unsigned char*& position,
                                                                                  unsigned int& remaining);

  /// True when both are of the same kind (the kinds' own operators compare their fields).
  bool operator==(AttributeBytesId const& other) const;
  /// True when this kind's number is smaller.
  bool operator<(AttributeBytesId const& other) const;

  /// The enumerator name of a kind number, "UNKNOWN!" for another number.
  static CXString GetDebugDisplayString(AttributeBytesIdEnum kind);
  /// The enumerator name of this identifier's kind.
  CXString GetTypeDebugDisplayString() const;

 protected:
  AttributeBytesId() = default;
  AttributeBytesId(AttributeBytesId const&) = default;
  AttributeBytesId& operator=(AttributeBytesId const&) = default;

  /// The identifier bytes without the kind byte.
  virtual ByteBuffer GetIdentifierState() const = 0;
  /// Reads the identifier bytes from the walk into the fields.
  virtual void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) = 0;
};

/// The members every kind shares, written once: `Kind` is the kind number and `Derived` the kind's
/// class, whose own operator== and operator< compare its fields.
template <class Derived, AttributeBytesId::AttributeBytesIdEnum Kind>
class AttributeBytesIdOfKind : public AttributeBytesId {
 public:
  AttributeBytesIdEnum GetAttributeBytesIdType() const override { return Kind; }
  std::unique_ptr<AttributeBytesId> Clone() const override { return std::make_unique<Derived>(Self()); }
  bool IsEqual(AttributeBytesId const& other) const override {
    return other.GetAttributeBytesIdType() == Kind && Self() == static_cast<Derived const&>(other);
  }
  /// Across kinds by kind number, within this kind by the fields.
  bool LessThan(AttributeBytesId const& other) const override {
    if (other.GetAttributeBytesIdType() != Kind) return Kind < other.GetAttributeBytesIdType();
    return Self() < static_cast<Derived const&>(other);
  }
  void Dump(bool) const override {}

 private:
  Derived const& Self() const { return static_cast<Derived const&>(*this); }
};

/// A kind whose only field is one key: a signed 32-bit number (four bytes on the wire) or a name
/// (a counted string, compared by code units, case-sensitive).
template <class Derived, AttributeBytesId::AttributeBytesIdEnum Kind, class Key>
class AttributeBytesKeyId : public AttributeBytesIdOfKind<Derived, Kind> {
  static_assert(std::is_same_v<Key, LONG> || std::is_same_v<Key, CXString>);

 public:
  // Hidden friends over the derived kind, so that C++20's reversed comparisons find one candidate.
  friend bool operator==(Derived const& a, Derived const& b) { return Compare(a.m_key, b.m_key) == 0; }
  friend bool operator<(Derived const& a, Derived const& b) { return Compare(a.m_key, b.m_key) < 0; }

 protected:
  AttributeBytesKeyId() = default;
  explicit AttributeBytesKeyId(Key const& key) : m_key(key) {}

  ByteBuffer GetIdentifierState() const override {
    if constexpr (std::is_same_v<Key, LONG>)
      return ByteBuffer::createFromLongValue(m_key);
    else
      return ByteBuffer::createCountedStringFormatFromString(m_key);
  }
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override {
    if constexpr (std::is_same_v<Key, LONG>)
      m_key = ByteBuffer::WalkBufferToGetLong(position, remaining);
    else
      m_key = ByteBuffer::WalkBufferToGetCountedString(position, remaining);
  }

  Key m_key{};

 private:
  static int Compare(Key const& left, Key const& right) {
    if constexpr (std::is_same_v<Key, LONG>)
      return left < right ? -1 : (right < left ? 1 : 0);
    else
      return AttributeBytesWire::CompareCodeUnits(left, right);
  }
};

/// A feature by number.
class AttributeBytesFeatureId
    : public AttributeBytesKeyId<AttributeBytesFeatureId, AttributeBytesId::ABIDE_FEATURE, LONG> {
 public:
  AttributeBytesFeatureId() = default;
  explicit AttributeBytesFeatureId(LONG featureId) : AttributeBytesKeyId(featureId) {}
  AttributeBytesFeatureId(AttributeBytesFeatureId const&) = default;
  AttributeBytesFeatureId& operator=(AttributeBytesFeatureId const&) = default;

  LONG GetFeatureId() const { return m_key; }
  void SetFeatureId(LONG featureId) { m_key = featureId; }

  CXString GetDumpDisplayString(bool flag = false) const override;
};

/// A feature by name.
class AttributeBytesNewFeatureId
    : public AttributeBytesKeyId<AttributeBytesNewFeatureId, AttributeBytesId::ABIDE_NEWFEATURE, CXString> {
 public:
  AttributeBytesNewFeatureId() = default;
  explicit AttributeBytesNewFeatureId(CXString const& featureName) : AttributeBytesKeyId(featureName) {}
  AttributeBytesNewFeatureId(AttributeBytesNewFeatureId const&) = default;
  AttributeBytesNewFeatureId& operator=(AttributeBytesNewFeatureId const&) = default;

  CXString GetNewFeatureId() const { return m_key; }
  void SetNewFeatureId(CXString const& featureName) { m_key = featureName; }

  CXString GetDumpDisplayString(bool flag = false) const override;
};

/// A value by number.
class AttributeBytesValueId : public AttributeBytesKeyId<AttributeBytesValueId, AttributeBytesId::ABIDE_VALUE, LONG> {
 public:
  AttributeBytesValueId() = default;
  explicit AttributeBytesValueId(LONG valueId) : AttributeBytesKeyId(valueId) {}
  AttributeBytesValueId(AttributeBytesValueId const&) = default;
  AttributeBytesValueId& operator=(AttributeBytesValueId const&) = default;

  LONG GetValueId() const { return m_key; }
  void SetValueId(LONG valueId) { m_key = valueId; }

  CXString GetDumpDisplayString(bool flag = false) const override;
};

/// A value by name.
class AttributeBytesNewValueId
    : public AttributeBytesKeyId<AttributeBytesNewValueId, AttributeBytesId::ABIDE_NEWVALUE, CXString> {
 public:
  AttributeBytesNewValueId() = default;
  explicit AttributeBytesNewValueId(CXString const& valueName) : AttributeBytesKeyId(valueName) {}
  AttributeBytesNewValueId(AttributeBytesNewValueId const&) = default;
  AttributeBytesNewValueId& operator=(AttributeBytesNewValueId const&) = default;

  CXString GetNewValueId() const { return m_key; }
  void SetNewValueId(CXString const& valueName) { m_key = valueName; }

  CXString GetDumpDisplayString(bool flag = false) const override;
};

/// A position in a list of values, from 0.
class AttributeBytesListOfValuesItemId
    : public AttributeBytesKeyId<AttributeBytesListOfValuesItemId, AttributeBytesId::ABIDE_LISTOFVALUESITEM, LONG> {
 public:
  AttributeBytesListOfValuesItemId() = default;
  explicit AttributeBytesListOfValuesItemId(LONG index) : AttributeBytesKeyId(index) {}
  AttributeBytesListOfValuesItemId(AttributeBytesListOfValuesItemId const&) = default;
  AttributeBytesListOfValuesItemId& operator=(AttributeBytesListOfValuesItemId const&) = default;

  LONG GetIndexValue() const { return m_key; }
  void SetIndexValue(LONG index) { m_key = index; }

  CXString GetDumpDisplayString(bool flag = false) const override;
};

/// A capability of a feature by number. The wire puts the capability type first.
class AttributeBytesCapabilityId
    : public AttributeBytesIdOfKind<AttributeBytesCapabilityId, AttributeBytesId::ABIDE_CAPABILITY> {
 public:
  AttributeBytesCapabilityId() = default;
  AttributeBytesCapabilityId(LONG featureId, short capabilityType);
  AttributeBytesCapabilityId(AttributeBytesCapabilityId const&) = default;
  AttributeBytesCapabilityId& operator=(AttributeBytesCapabilityId const&) = default;

  bool operator==(AttributeBytesCapabilityId const& other) const;
  bool operator<(AttributeBytesCapabilityId const& other) const;
  LONG GetFeatureId() const { return m_featureId; }
  void SetFeatureId(LONG featureId);
  short GetCapabilityTypeEnum() const { return m_capabilityType; }
  void SetCapabilityTypeEnum(short capabilityType);

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetIdentifierState() const override;
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_featureId = 0;
  short m_capabilityType = 0;
};

/// A capability of a feature by name. The wire puts the capability type first.
class AttributeBytesNewCapabilityId
    : public AttributeBytesIdOfKind<AttributeBytesNewCapabilityId, AttributeBytesId::ABIDE_NEWCAPABILITY> {
 public:
  AttributeBytesNewCapabilityId() = default;
  AttributeBytesNewCapabilityId(CXString const& featureName, short capabilityType);
  AttributeBytesNewCapabilityId(AttributeBytesNewCapabilityId const&) = default;
  AttributeBytesNewCapabilityId& operator=(AttributeBytesNewCapabilityId const&) = default;

  bool operator==(AttributeBytesNewCapabilityId const& other) const;
  bool operator<(AttributeBytesNewCapabilityId const& other) const;
  CXString GetNewFeatureId() const { return m_featureName; }
  void SetNewFeatureId(CXString const& featureName);
  short GetCapabilityTypeEnum() const { return m_capabilityType; }
  void SetCapabilityTypeEnum(short capabilityType);

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetIdentifierState() const override;
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override;

 private:
  CXString m_featureName;
  short m_capabilityType = 0;
};

/// A name space by number.
class AttributeBytesNameSpacesId
    : public AttributeBytesKeyId<AttributeBytesNameSpacesId, AttributeBytesId::ABIDE_NAMESPACE, LONG> {
 public:
  AttributeBytesNameSpacesId() = default;
  explicit AttributeBytesNameSpacesId(LONG nameSpaceId) : AttributeBytesKeyId(nameSpaceId) {}
  AttributeBytesNameSpacesId(AttributeBytesNameSpacesId const&) = default;
  AttributeBytesNameSpacesId& operator=(AttributeBytesNameSpacesId const&) = default;

  LONG GetNameSpaceId() const { return m_key; }
  void SetNameSpaceId(LONG nameSpaceId) { m_key = nameSpaceId; }

  CXString GetDumpDisplayString(bool flag = false) const override;
};

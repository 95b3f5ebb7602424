// AttributeBytesId: the identifier half of an attribute-bytes record, its eight kinds, their wire
// form (kind byte, then the kind's fields), equality and the ordering that indexed lists keep.
#pragma once

#include <memory>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"

/// An identifier of a setting: a feature, value, capability, list item or name space, by number
/// or by name. Every kind derives directly from this class.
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

/// A feature by number.
class AttributeBytesFeatureId : public AttributeBytesId {
 public:
  AttributeBytesFeatureId() = default;
  explicit AttributeBytesFeatureId(LONG featureId);
  AttributeBytesFeatureId(AttributeBytesFeatureId const&) = default;
  AttributeBytesFeatureId& operator=(AttributeBytesFeatureId const&) = default;

  bool operator==(AttributeBytesFeatureId const& other) const { return m_featureId == other.m_featureId; }
  bool operator<(AttributeBytesFeatureId const& other) const { return m_featureId < other.m_featureId; }
  LONG GetFeatureId() const { return m_featureId; }
  void SetFeatureId(LONG featureId);

  AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_FEATURE; }
  std::unique_ptr<AttributeBytesId> Clone() const override;
  bool IsEqual(AttributeBytesId const& other) const override;
  bool LessThan(AttributeBytesId const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetIdentifierState() const override;
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_featureId = 0;
};

/// A feature by name.
class AttributeBytesNewFeatureId : public AttributeBytesId {
 public:
  AttributeBytesNewFeatureId() = default;
  explicit AttributeBytesNewFeatureId(CXString const& featureName);
  AttributeBytesNewFeatureId(AttributeBytesNewFeatureId const&) = default;
  AttributeBytesNewFeatureId& operator=(AttributeBytesNewFeatureId const&) = default;

  bool operator==(AttributeBytesNewFeatureId const& other) const;
  bool operator<(AttributeBytesNewFeatureId const& other) const;
  CXString GetNewFeatureId() const { return m_featureName; }
  void SetNewFeatureId(CXString const& featureName);

  AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_NEWFEATURE; }
  std::unique_ptr<AttributeBytesId> Clone() const override;
  bool IsEqual(AttributeBytesId const& other) const override;
  bool LessThan(AttributeBytesId const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetIdentifierState() const override;
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override;

 private:
  CXString m_featureName;
};

/// A value by number.
class AttributeBytesValueId : public AttributeBytesId {
 public:
  AttributeBytesValueId() = default;
  explicit AttributeBytesValueId(LONG valueId);
  AttributeBytesValueId(AttributeBytesValueId const&) = default;
  AttributeBytesValueId& operator=(AttributeBytesValueId const&) = default;

  bool operator==(AttributeBytesValueId const& other) const { return m_valueId == other.m_valueId; }
  bool operator<(AttributeBytesValueId const& other) const { return m_valueId < other.m_valueId; }
  LONG GetValueId() const { return m_valueId; }
  void SetValueId(LONG valueId);

  AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_VALUE; }
  std::unique_ptr<AttributeBytesId> Clone() const override;
  bool IsEqual(AttributeBytesId const& other) const override;
  bool LessThan(AttributeBytesId const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetIdentifierState() const override;
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_valueId = 0;
};

/// A value by name.
class AttributeBytesNewValueId : public AttributeBytesId {
 public:
  AttributeBytesNewValueId() = default;
  explicit AttributeBytesNewValueId(CXString const& valueName);
  AttributeBytesNewValueId(AttributeBytesNewValueId const&) = default;
  AttributeBytesNewValueId& operator=(AttributeBytesNewValueId const&) = default;

  bool operator==(AttributeBytesNewValueId const& other) const;
  bool operator<(AttributeBytesNewValueId const& other) const;
  CXString GetNewValueId() const { return m_valueName; }
  void SetNewValueId(CXString const& valueName);

  AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_NEWVALUE; }
  std::unique_ptr<AttributeBytesId> Clone() const override;
  bool IsEqual(AttributeBytesId const& other) const override;
  bool LessThan(AttributeBytesId const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetIdentifierState() const override;
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override;

 private:
  CXString m_valueName;
};

/// A position in a list of values, from 0.
class AttributeBytesListOfValuesItemId : public AttributeBytesId {
 public:
  AttributeBytesListOfValuesItemId() = default;
  explicit AttributeBytesListOfValuesItemId(LONG index);
  AttributeBytesListOfValuesItemId(AttributeBytesListOfValuesItemId const&) = default;
  AttributeBytesListOfValuesItemId& operator=(AttributeBytesListOfValuesItemId const&) = default;

  bool operator==(AttributeBytesListOfValuesItemId const& other) const { return m_index == other.m_index; }
  bool operator<(AttributeBytesListOfValuesItemId const& other) const { return m_index < other.m_index; }
  LONG GetIndexValue() const { return m_index; }
  void SetIndexValue(LONG index);

  AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_LISTOFVALUESITEM; }
  std::unique_ptr<AttributeBytesId> Clone() const override;
  bool IsEqual(AttributeBytesId const& other) const override;
  bool LessThan(AttributeBytesId const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetIdentifierState() const override;
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_index = 0;
};

/// A capability of a feature by number. The wire puts the capability type first.
class AttributeBytesCapabilityId : public AttributeBytesId {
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

  AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_CAPABILITY; }
  std::unique_ptr<AttributeBytesId> Clone() const override;
  bool IsEqual(AttributeBytesId const& other) const override;
  bool LessThan(AttributeBytesId const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetIdentifierState() const override;
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_featureId = 0;
  short m_capabilityType = 0;
};

/// A capability of a feature by name. The wire puts the capability type first.
class AttributeBytesNewCapabilityId : public AttributeBytesId {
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

  AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_NEWCAPABILITY; }
  std::unique_ptr<AttributeBytesId> Clone() const override;
  bool IsEqual(AttributeBytesId const& other) const override;
  bool LessThan(AttributeBytesId const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetIdentifierState() const override;
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override;

 private:
  CXString m_featureName;
  short m_capabilityType = 0;
};

/// A name space by number.
class AttributeBytesNameSpacesId : public AttributeBytesId {
 public:
  AttributeBytesNameSpacesId() = default;
  explicit AttributeBytesNameSpacesId(LONG nameSpaceId);
  AttributeBytesNameSpacesId(AttributeBytesNameSpacesId const&) = default;
  AttributeBytesNameSpacesId& operator=(AttributeBytesNameSpacesId const&) = default;

  bool operator==(AttributeBytesNameSpacesId const& other) const { return m_nameSpaceId == other.m_nameSpaceId; }
  bool operator<(AttributeBytesNameSpacesId const& other) const { return m_nameSpaceId < other.m_nameSpaceId; }
  LONG GetNameSpaceId() const { return m_nameSpaceId; }
  void SetNameSpaceId(LONG nameSpaceId);

  AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_NAMESPACE; }
  std::unique_ptr<AttributeBytesId> Clone() const override;
  bool IsEqual(AttributeBytesId const& other) const override;
  bool LessThan(AttributeBytesId const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetIdentifierState() const override;
  void WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_nameSpaceId = 0;
};

// AttributeBytesValue: the typed value half of an attribute-bytes record with its specified flag,
// its wire form (type byte, unspecified flag, payload), equality and ordering; and its typed values
// (the list value lives in AttributeBytesListValue.h).
#pragma once

#include <memory>

#include "AttributeBytesId.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "Dimension.h"
#include "UtcTime.h"
#include "tlmwin/types.h"

class AttributeBytesListValue;

/// A typed value that may be unspecified: it then keeps its type and payload but states that the
/// setting has no chosen value. Every typed value derives from AttributeBytesValueOfType, which
/// derives from this class.
class AttributeBytesValue {
 public:
  /// The value type, one byte on the wire.
  enum AttributeBytesValueEnum : unsigned char {
    ABVTE_UNSPECIFIED = 1,
    ABVTE_OPTION = 2,
    ABVTE_INTEGER = 3,
    ABVTE_STRING = 4,
    ABVTE_BOOLEAN = 5,
    ABVTE_RANGE = 6,
    ABVTE_RANGEOFDIMENSION = 7,
    ABVTE_DIMENSION = 8,
    ABVTE_RESOLUTION = 9,
    ABVTE_DATABLOB = 10,
    ABVTE_LIST = 11,
    ABVTE_DATETIME = 12,
  };

  explicit AttributeBytesValue(bool isSpecified) : m_isSpecified(isSpecified) {}
  virtual ~AttributeBytesValue() = default;

  /// The type number.
  virtual AttributeBytesValueEnum GetAttributeBytesValueType() const = 0;
  /// True only for AttributeBytesListValue.
  virtual bool IsList() const { return false; }
  /// A new value equal to this one.
  virtual std::unique_ptr<AttributeBytesValue> Clone() const = 0;
  /// Same type, same specified flag and equal payload.
  virtual bool IsEqual(AttributeBytesValue const& other) const = 0;
  /// By type number, then by payload; the specified flag takes no part.
  virtual bool LessThan(AttributeBytesValue const& other) const = 0;
  /// Debugging text: "<ABVTE_...> value <specified>" and the payload.
  virtual CXString GetDumpDisplayString(bool flag = false) const;
  /// Diagnostic hook; writes nothing.
  virtual void Dump(bool flag) const = 0;

  bool IsSpecified() const { return m_isSpecified; }
  void SetIsSpecified(bool isSpecified) { m_isSpecified = isSpecified; }

  /// Type byte, unspecified flag byte (00 specified, 01 not), payload.
  ByteBuffer GetTypeAndValueState() const;
  /// Replaces `target`'s contents with the same bytes.
  void GetTypeAndValueState(ByteBuffer& target) const;
  /// Copies the state into `target` of `capacity` bytes and answers its length; raises
  /// ExceptionNotEnoughBytesForDesiredDataType, writing nothing, when it does not fit.
  unsigned int GetTypeAndValueState(unsigned char* target, unsigned int capacity) const;
  /// Appends the type byte, the flag byte and the payload to `target`.
  void AppendTypeAndValueState(ByteBuffer& target) const;
  /// Reads a type byte, the flag byte and that type's payload from the walk.
  static std::unique_ptr<AttributeBytesValue> WalkBufferToGetTypeAndCreateValue(unsigned char*& position,
                                                                               unsigned int& remaining);

  /// This value as a list value; another type raises ExceptionAttributeValueTypeMismatch.
  AttributeBytesListValue& GetListValue();
  AttributeBytesListValue const& GetListValue() const;

  /// Same type and same specified flag (the typed operators compare their payload too).
  bool operator==(AttributeBytesValue const& other) const;
  /// True when this type's number is smaller.
  bool operator<(AttributeBytesValue const& other) const;

  /// The enumerator name of a type number, "UNKNOWN!" for another number.
  static CXString GetDebugDisplayString(AttributeBytesValueEnum type);
  CXString GetTypeDebugDisplayString() const;

 protected:
  AttributeBytesValue(AttributeBytesValue const&) = default;
  AttributeBytesValue& operator=(AttributeBytesValue const&) = default;

  /// The payload bytes.
  virtual ByteBuffer GetValueState() const = 0;
  /// Reads the payload from the walk into the fields.
  virtual void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) = 0;

 private:
  bool m_isSpecified = true;
};

/// The members every typed value shares, written once: `Type` is the type number and `Derived` the
/// typed value's class, whose own operator== and operator< compare its payload.
template <class Derived, AttributeBytesValue::AttributeBytesValueEnum Type>
class AttributeBytesValueOfType : public AttributeBytesValue {
 public:
  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return Type; }
  std::unique_ptr<AttributeBytesValue> Clone() const override { return std::make_unique<Derived>(Self()); }
  bool IsEqual(AttributeBytesValue const& other) const override {
    return other.GetAttributeBytesValueType() == Type && Self() == static_cast<Derived const&>(other);
  }
  /// Across types by type number, within this type by the payload.
  bool LessThan(AttributeBytesValue const& other) const override {
    if (other.GetAttributeBytesValueType() != Type) return Type < other.GetAttributeBytesValueType();
    return Self() < static_cast<Derived const&>(other);
  }
  void Dump(bool) const override {}

 protected:
  /// Specified.
  AttributeBytesValueOfType() : AttributeBytesValue(true) {}
  explicit AttributeBytesValueOfType(bool isSpecified) : AttributeBytesValue(isSpecified) {}
  AttributeBytesValueOfType(AttributeBytesValueOfType const&) = default;
  AttributeBytesValueOfType& operator=(AttributeBytesValueOfType const&) = default;

 private:
  Derived const& Self() const { return static_cast<Derived const&>(*this); }
};

/// An option: one identifier of any kind, owned.
class AttributeBytesOptionValue
    : public AttributeBytesValueOfType<AttributeBytesOptionValue, AttributeBytesValue::ABVTE_OPTION> {
 public:
  /// Holds list-of-values item 0.
  AttributeBytesOptionValue();
  AttributeBytesOptionValue(std::unique_ptr<AttributeBytesId> value, bool isSpecified = true);
  AttributeBytesOptionValue(AttributeBytesId const& value, bool isSpecified = true);
  AttributeBytesOptionValue(AttributeBytesOptionValue const& other);
  AttributeBytesOptionValue& operator=(AttributeBytesOptionValue const& other);

  bool operator==(AttributeBytesOptionValue const& other) const;
  bool operator<(AttributeBytesOptionValue const& other) const;
  AttributeBytesId& GetValue() { return *m_value; }
  AttributeBytesId const& GetValue() const { return *m_value; }
  /// Takes the identifier (a null pointer is ignored).
  void SetValue(std::unique_ptr<AttributeBytesId> value);
  void SetValue(AttributeBytesId const& value);
  /// The held identifier as a value identifier, or ExceptionAttributeValueTypeMismatch.
  AttributeBytesValueId const& GetValueIdValue() const;
  /// The held identifier as a feature identifier, or ExceptionAttributeValueTypeMismatch.
  AttributeBytesFeatureId const& GetFeatureIdValue() const;

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  std::unique_ptr<AttributeBytesId> m_value;
};

/// A signed 32-bit integer.
class AttributeBytesIntegerValue
    : public AttributeBytesValueOfType<AttributeBytesIntegerValue, AttributeBytesValue::ABVTE_INTEGER> {
 public:
  AttributeBytesIntegerValue() = default;
  explicit AttributeBytesIntegerValue(LONG value, bool isSpecified = true);
  AttributeBytesIntegerValue(AttributeBytesIntegerValue const&) = default;
  AttributeBytesIntegerValue& operator=(AttributeBytesIntegerValue const&) = default;

  bool operator==(AttributeBytesIntegerValue const& other) const;
  bool operator<(AttributeBytesIntegerValue const& other) const { return m_value < other.m_value; }
  LONG GetValue() const { return m_value; }
  void SetValue(LONG const& value) { m_value = value; }

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_value = 0;
};

/// A text of at most 32,767 UTF-16 code units.
class AttributeBytesStringValue
    : public AttributeBytesValueOfType<AttributeBytesStringValue, AttributeBytesValue::ABVTE_STRING> {
 public:
  AttributeBytesStringValue() = default;
  explicit AttributeBytesStringValue(CXString const& value, bool isSpecified = true);
  AttributeBytesStringValue(AttributeBytesStringValue const&) = default;
  AttributeBytesStringValue& operator=(AttributeBytesStringValue const&) = default;

  bool operator==(AttributeBytesStringValue const& other) const;
  bool operator<(AttributeBytesStringValue const& other) const;
  CXString GetValue() const { return m_value; }
  void SetValue(CXString const& value) { m_value = value; }

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  CXString m_value;
};

/// A Boolean, one byte on the wire.
class AttributeBytesBooleanValue
    : public AttributeBytesValueOfType<AttributeBytesBooleanValue, AttributeBytesValue::ABVTE_BOOLEAN> {
 public:
  AttributeBytesBooleanValue() = default;
  explicit AttributeBytesBooleanValue(bool value, bool isSpecified = true);
  AttributeBytesBooleanValue(AttributeBytesBooleanValue const&) = default;
  AttributeBytesBooleanValue& operator=(AttributeBytesBooleanValue const&) = default;

  bool operator==(AttributeBytesBooleanValue const& other) const;
  bool operator<(AttributeBytesBooleanValue const& other) const { return !m_value && other.m_value; }
  bool GetValue() const { return m_value; }
  void SetValue(bool const& value) { m_value = value; }

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  bool m_value = false;
};

/// A range of two signed 32-bit integers, low then high.
class AttributeBytesRangeValue
    : public AttributeBytesValueOfType<AttributeBytesRangeValue, AttributeBytesValue::ABVTE_RANGE> {
 public:
  AttributeBytesRangeValue() = default;
  AttributeBytesRangeValue(LONG low, LONG high, bool isSpecified = true);
  AttributeBytesRangeValue(AttributeBytesRangeValue const&) = default;
  AttributeBytesRangeValue& operator=(AttributeBytesRangeValue const&) = default;

  bool operator==(AttributeBytesRangeValue const& other) const;
  bool operator<(AttributeBytesRangeValue const& other) const;
  void GetValue(LONG& low, LONG& high) const;
  void SetValue(LONG const& low, LONG const& high);

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_low = 0;
  LONG m_high = 0;
};

/// A pair of lengths, written in whole thousandths of a millimetre.
class AttributeBytesRangeOfDimensionValue
    : public AttributeBytesValueOfType<AttributeBytesRangeOfDimensionValue,
                                       AttributeBytesValue::ABVTE_RANGEOFDIMENSION> {
 public:
  /// 0 and 0 hundredths of a millimetre.
  AttributeBytesRangeOfDimensionValue() = default;
  AttributeBytesRangeOfDimensionValue(Dimension const& first, Dimension const& second, bool isSpecified = true);
  AttributeBytesRangeOfDimensionValue(AttributeBytesRangeOfDimensionValue const&) = default;
  AttributeBytesRangeOfDimensionValue& operator=(AttributeBytesRangeOfDimensionValue const&) = default;

  bool operator==(AttributeBytesRangeOfDimensionValue const& other) const;
  bool operator<(AttributeBytesRangeOfDimensionValue const& other) const;
  void GetValue(Dimension& first, Dimension& second) const;
  void SetValue(Dimension const& first, Dimension const& second);

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  Dimension m_first;
  Dimension m_second;
};

/// A length, written in whole thousandths of a millimetre; read back in that unit.
class AttributeBytesDimensionValue
    : public AttributeBytesValueOfType<AttributeBytesDimensionValue, AttributeBytesValue::ABVTE_DIMENSION> {
 public:
  /// 0 hundredths of a millimetre.
  AttributeBytesDimensionValue() = default;
  explicit AttributeBytesDimensionValue(Dimension const& value, bool isSpecified = true);
  AttributeBytesDimensionValue(AttributeBytesDimensionValue const&) = default;
  AttributeBytesDimensionValue& operator=(AttributeBytesDimensionValue const&) = default;

  bool operator==(AttributeBytesDimensionValue const& other) const;
  bool operator<(AttributeBytesDimensionValue const& other) const { return m_value < other.m_value; }
  Dimension GetValue() const { return m_value; }
  void SetValue(Dimension const& value) { m_value = value; }

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  Dimension m_value;
};

/// A resolution: cross-feed, feed and units. The wire puts the feed value first.
class AttributeBytesResolutionValue
    : public AttributeBytesValueOfType<AttributeBytesResolutionValue, AttributeBytesValue::ABVTE_RESOLUTION> {
 public:
  AttributeBytesResolutionValue() = default;
  AttributeBytesResolutionValue(LONG crossFeed, LONG feed, short units, bool isSpecified = true);
  AttributeBytesResolutionValue(AttributeBytesResolutionValue const&) = default;
  AttributeBytesResolutionValue& operator=(AttributeBytesResolutionValue const&) = default;

  bool operator==(AttributeBytesResolutionValue const& other) const;
  /// By feed, then by cross-feed; the units take no part.
  bool operator<(AttributeBytesResolutionValue const& other) const;
  void GetValue(LONG& crossFeed, LONG& feed, short& units) const;
  void SetValue(LONG const& crossFeed, LONG const& feed, short const& units);

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_crossFeed = 0;
  LONG m_feed = 0;
  short m_units = 0;
};

/// Opaque bytes with a 32-bit length.
class AttributeBytesDataBlobValue
    : public AttributeBytesValueOfType<AttributeBytesDataBlobValue, AttributeBytesValue::ABVTE_DATABLOB> {
 public:
  AttributeBytesDataBlobValue() = default;
  explicit AttributeBytesDataBlobValue(ByteBuffer const& value, bool isSpecified = true);
  AttributeBytesDataBlobValue(AttributeBytesDataBlobValue const&) = default;
  AttributeBytesDataBlobValue& operator=(AttributeBytesDataBlobValue const&) = default;

  bool operator==(AttributeBytesDataBlobValue const& other) const;
  bool operator<(AttributeBytesDataBlobValue const& other) const;
  void GetValue(ByteBuffer& value) const { value = m_value; }
  void SetValue(ByteBuffer const& value) { m_value = value; }

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  ByteBuffer m_value;
};

/// A UTC date and time, written as 64-bit seconds since 1970-01-01 00:00:00 UTC.
class AttributeBytesDateTimeValue
    : public AttributeBytesValueOfType<AttributeBytesDateTimeValue, AttributeBytesValue::ABVTE_DATETIME> {
 public:
  AttributeBytesDateTimeValue() = default;
  explicit AttributeBytesDateTimeValue(UtcTime const& value, bool isSpecified = true);
  AttributeBytesDateTimeValue(AttributeBytesDateTimeValue const&) = default;
  AttributeBytesDateTimeValue& operator=(AttributeBytesDateTimeValue const&) = default;

  bool operator==(AttributeBytesDateTimeValue const& other) const;
  bool operator<(AttributeBytesDateTimeValue const& other) const { return m_value < other.m_value; }
  UtcTime GetValue() const { return m_value; }
  void SetValue(UtcTime const& value) { m_value = value; }

  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  UtcTime m_value;
};

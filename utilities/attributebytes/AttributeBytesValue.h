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
/// setting has no chosen value. Every typed value derives directly from this class.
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

/// An option: one identifier of any kind, owned.
class AttributeBytesOptionValue : public AttributeBytesValue {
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

  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_OPTION; }
  std::unique_ptr<AttributeBytesValue> Clone() const override;
  bool IsEqual(AttributeBytesValue const& other) const override;
  bool LessThan(AttributeBytesValue const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  std::unique_ptr<AttributeBytesId> m_value;
};

/// A signed 32-bit integer.
class AttributeBytesIntegerValue : public AttributeBytesValue {
 public:
  AttributeBytesIntegerValue() : AttributeBytesValue(true) {}
  explicit AttributeBytesIntegerValue(LONG value, bool isSpecified = true);
  AttributeBytesIntegerValue(AttributeBytesIntegerValue const&) = default;
  AttributeBytesIntegerValue& operator=(AttributeBytesIntegerValue const&) = default;

  bool operator==(AttributeBytesIntegerValue const& other) const;
  bool operator<(AttributeBytesIntegerValue const& other) const { return m_value < other.m_value; }
  LONG GetValue() const { return m_value; }
  void SetValue(LONG const& value) { m_value = value; }

  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_INTEGER; }
  std::unique_ptr<AttributeBytesValue> Clone() const override;
  bool IsEqual(AttributeBytesValue const& other) const override;
  bool LessThan(AttributeBytesValue const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_value = 0;
};

/// A text of at most 32,767 UTF-16 code units.
class AttributeBytesStringValue : public AttributeBytesValue {
 public:
  AttributeBytesStringValue() : AttributeBytesValue(true) {}
  explicit AttributeBytesStringValue(CXString const& value, bool isSpecified = true);
  AttributeBytesStringValue(AttributeBytesStringValue const&) = default;
  AttributeBytesStringValue& operator=(AttributeBytesStringValue const&) = default;

  bool operator==(AttributeBytesStringValue const& other) const;
  bool operator<(AttributeBytesStringValue const& other) const;
  CXString GetValue() const { return m_value; }
  void SetValue(CXString const& value) { m_value = value; }

  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_STRING; }
  std::unique_ptr<AttributeBytesValue> Clone() const override;
  bool IsEqual(AttributeBytesValue const& other) const override;
  bool LessThan(AttributeBytesValue const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  CXString m_value;
};

/// A Boolean, one byte on the wire.
class AttributeBytesBooleanValue : public AttributeBytesValue {
 public:
  AttributeBytesBooleanValue() : AttributeBytesValue(true) {}
  explicit AttributeBytesBooleanValue(bool value, bool isSpecified = true);
  AttributeBytesBooleanValue(AttributeBytesBooleanValue const&) = default;
  AttributeBytesBooleanValue& operator=(AttributeBytesBooleanValue const&) = default;

  bool operator==(AttributeBytesBooleanValue const& other) const;
  bool operator<(AttributeBytesBooleanValue const& other) const { return !m_value && other.m_value; }
  bool GetValue() const { return m_value; }
  void SetValue(bool const& value) { m_value = value; }

  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_BOOLEAN; }
  std::unique_ptr<AttributeBytesValue> Clone() const override;
  bool IsEqual(AttributeBytesValue const& other) const override;
  bool LessThan(AttributeBytesValue const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  bool m_value = false;
};

/// A range of two signed 32-bit integers, low then high.
class AttributeBytesRangeValue : public AttributeBytesValue {
 public:
  AttributeBytesRangeValue() : AttributeBytesValue(true) {}
  AttributeBytesRangeValue(LONG low, LONG high, bool isSpecified = true);
  AttributeBytesRangeValue(AttributeBytesRangeValue const&) = default;
  AttributeBytesRangeValue& operator=(AttributeBytesRangeValue const&) = default;

  bool operator==(AttributeBytesRangeValue const& other) const;
  bool operator<(AttributeBytesRangeValue const& other) const;
  void GetValue(LONG& low, LONG& high) const;
  void SetValue(LONG const& low, LONG const& high);

  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_RANGE; }
  std::unique_ptr<AttributeBytesValue> Clone() const override;
  bool IsEqual(AttributeBytesValue const& other) const override;
  bool LessThan(AttributeBytesValue const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_low = 0;
  LONG m_high = 0;
};

/// A pair of lengths, written in whole thousandths of a millimetre.
class AttributeBytesRangeOfDimensionValue : public AttributeBytesValue {
 public:
  /// 0 and 0 hundredths of a millimetre.
  AttributeBytesRangeOfDimensionValue() : AttributeBytesValue(true) {}
  AttributeBytesRangeOfDimensionValue(Dimension const& first, Dimension const& second, bool isSpecified = true);
  AttributeBytesRangeOfDimensionValue(AttributeBytesRangeOfDimensionValue const&) = default;
  AttributeBytesRangeOfDimensionValue& operator=(AttributeBytesRangeOfDimensionValue const&) = default;

  bool operator==(AttributeBytesRangeOfDimensionValue const& other) const;
  bool operator<(AttributeBytesRangeOfDimensionValue const& other) const;
  void GetValue(Dimension& first, Dimension& second) const;
  void SetValue(Dimension const& first, Dimension const& second);

  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_RANGEOFDIMENSION; }
  std::unique_ptr<AttributeBytesValue> Clone() const override;
  bool IsEqual(AttributeBytesValue const& other) const override;
  bool LessThan(AttributeBytesValue const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  Dimension m_first;
  Dimension m_second;
};

/// A length, written in whole thousandths of a millimetre; read back in that unit.
class AttributeBytesDimensionValue : public AttributeBytesValue {
 public:
  /// 0 hundredths of a millimetre.
  AttributeBytesDimensionValue() : AttributeBytesValue(true) {}
  explicit AttributeBytesDimensionValue(Dimension const& value, bool isSpecified = true);
  AttributeBytesDimensionValue(AttributeBytesDimensionValue const&) = default;
  AttributeBytesDimensionValue& operator=(AttributeBytesDimensionValue const&) = default;

  bool operator==(AttributeBytesDimensionValue const& other) const;
  bool operator<(AttributeBytesDimensionValue const& other) const { return m_value < other.m_value; }
  Dimension GetValue() const { return m_value; }
  void SetValue(Dimension const& value) { m_value = value; }

  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_DIMENSION; }
  std::unique_ptr<AttributeBytesValue> Clone() const override;
  bool IsEqual(AttributeBytesValue const& other) const override;
  bool LessThan(AttributeBytesValue const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  Dimension m_value;
};

/// A resolution: cross-feed, feed and units. The wire puts the feed value first.
class AttributeBytesResolutionValue : public AttributeBytesValue {
 public:
  AttributeBytesResolutionValue() : AttributeBytesValue(true) {}
  AttributeBytesResolutionValue(LONG crossFeed, LONG feed, short units, bool isSpecified = true);
  AttributeBytesResolutionValue(AttributeBytesResolutionValue const&) = default;
  AttributeBytesResolutionValue& operator=(AttributeBytesResolutionValue const&) = default;

  bool operator==(AttributeBytesResolutionValue const& other) const;
  /// By feed, then by cross-feed; the units take no part.
  bool operator<(AttributeBytesResolutionValue const& other) const;
  void GetValue(LONG& crossFeed, LONG& feed, short& units) const;
  void SetValue(LONG const& crossFeed, LONG const& feed, short const& units);

  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_RESOLUTION; }
  std::unique_ptr<AttributeBytesValue> Clone() const override;
  bool IsEqual(AttributeBytesValue const& other) const override;
  bool LessThan(AttributeBytesValue const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  LONG m_crossFeed = 0;
  LONG m_feed = 0;
  short m_units = 0;
};

/// Opaque bytes with a 32-bit length.
class AttributeBytesDataBlobValue : public AttributeBytesValue {
 public:
  AttributeBytesDataBlobValue() : AttributeBytesValue(true) {}
  explicit AttributeBytesDataBlobValue(ByteBuffer const& value, bool isSpecified = true);
  AttributeBytesDataBlobValue(AttributeBytesDataBlobValue const&) = default;
  AttributeBytesDataBlobValue& operator=(AttributeBytesDataBlobValue const&) = default;

  bool operator==(AttributeBytesDataBlobValue const& other) const;
  bool operator<(AttributeBytesDataBlobValue const& other) const;
  void GetValue(ByteBuffer& value) const { value = m_value; }
  void SetValue(ByteBuffer const& value) { m_value = value; }

  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_DATABLOB; }
  std::unique_ptr<AttributeBytesValue> Clone() const override;
  bool IsEqual(AttributeBytesValue const& other) const override;
  bool LessThan(AttributeBytesValue const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  ByteBuffer m_value;
};

/// A UTC date and time, written as 64-bit seconds since 1970-01-01 00:00:00 UTC.
class AttributeBytesDateTimeValue : public AttributeBytesValue {
 public:
  AttributeBytesDateTimeValue() : AttributeBytesValue(true) {}
  explicit AttributeBytesDateTimeValue(UtcTime const& value, bool isSpecified = true);
  AttributeBytesDateTimeValue(AttributeBytesDateTimeValue const&) = default;
  AttributeBytesDateTimeValue& operator=(AttributeBytesDateTimeValue const&) = default;

  bool operator==(AttributeBytesDateTimeValue const& other) const;
  bool operator<(AttributeBytesDateTimeValue const& other) const { return m_value < other.m_value; }
  UtcTime GetValue() const { return m_value; }
  void SetValue(UtcTime const& value) { m_value = value; }

  AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_DATETIME; }
  std::unique_ptr<AttributeBytesValue> Clone() const override;
  bool IsEqual(AttributeBytesValue const& other) const override;
  bool LessThan(AttributeBytesValue const& other) const override;
  CXString GetDumpDisplayString(bool flag = false) const override;
  void Dump(bool) const override {}

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  UtcTime m_value;
};

// BytesValue: the value of a byte-string setting.
#pragma once

#include "AttributeValue.h"
#include "ByteBuffer.h"

/// A byte string; written as upper-case hexadecimal, ordered over unsigned bytes.
class BytesValue : public TypedAttributeValue<BytesValue, AttributeValue::AVTE_BYTES> {
 public:
  /// No bytes, unspecified.
  BytesValue() : TypedAttributeValue(false) {}
  explicit BytesValue(ByteBuffer const& bytes) : TypedAttributeValue(true), m_bytes(bytes) {}
  BytesValue(BytesValue const& other) = default;

  ByteBuffer const& GetBytes() const { return m_bytes; }

  CXString GetAsCpssString() const override { return ByteBuffer::ConvertByteBufferToHexBinaryString(m_bytes); }
  CXString GetDumpDisplayString(bool verbose) const override { return DumpWith(u"'" + GetAsCpssString() + u"'"); }

 private:
  friend class TypedAttributeValue<BytesValue, AttributeValue::AVTE_BYTES>;
  bool ContentEquals(BytesValue const& other) const { return m_bytes == other.m_bytes; }
  bool ContentLess(BytesValue const& other) const;
  void CopyContent(BytesValue const& other) { m_bytes = other.m_bytes; }

  ByteBuffer m_bytes;
};

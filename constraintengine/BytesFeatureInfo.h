// BytesFeatureInfo: the record of a byte-string feature (kind 7): two byte strings are equal
// when they have the same length and the same bytes in the same order.
#pragma once

#include "ByteBuffer.h"
#include "BytesValue.h"
#include "SingleValueFeatureInfo.h"

struct BytesRecordTraits {
  using Value = BytesValue;
  using Typed = ByteBuffer;
  static constexpr AttributeValue::AttributeValueEnum kKind = AttributeValue::AVTE_BYTES;
  static constexpr FeatureInfo::FeatureInfoKindEnum kRecordKind = FeatureInfo::FIKE_BYTES;
  static ByteBuffer TypedOf(BytesValue const& value) { return value.GetBytes(); }
  static ByteBuffer Absent() { return ByteBuffer(); }
  static bool Equal(ByteBuffer const& a, ByteBuffer const& b) {
    return static_cast<ByteBuffer::Base const&>(a) == static_cast<ByteBuffer::Base const&>(b);
  }
  static bool PreferenceEqual(ByteBuffer const& a, ByteBuffer const& b) { return Equal(a, b); }
};

class BytesFeatureInfo : public SingleValueFeatureInfo<BytesRecordTraits> {
 public:
  using SingleValueFeatureInfo::SingleValueFeatureInfo;
  ByteBuffer GetCurrentBytesValue() { return GetCurrentTypedValue(); }
};

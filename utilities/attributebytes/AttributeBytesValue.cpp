// AttributeBytesValue and its typed values: wire form, walks, equality, ordering and debugging texts.
#include "AttributeBytesValue.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "AttributeBytesListValue.h"
#include "AttributeBytesValueFactory.h"
#include "AttributeBytesWire.h"
#include "TalmoUtilities.h"

namespace {

constexpr WCHAR kSourceFile[] = u"utilities\\attributebytes\\attributebytesvalue";
constexpr WCHAR kOptionSourceFile[] = u"utilities\\attributebytes\\attributebytesoptionvalue";

CXString BaseText(AttributeBytesValue const& value) { return value.AttributeBytesValue::GetDumpDisplayString(); }

// A length as whole thousandths of a millimetre (halves away from zero). A length beyond the
// signed 32-bit range cannot be stored and raises ExceptionInvalidArgument.
ByteBuffer DimensionState(Dimension const& dimension) {
  const double thousandths = dimension.GetDoubleValue(Dimension::ThousandthsOfMMs, 0, 0.499999);
  if (!(thousandths >= static_cast<double>(INT_MIN) && thousandths <= static_cast<double>(INT_MAX)))
    TLM_AB_THROW(ExceptionInvalidArgument, kSourceFile, u"AttributeBytesValue::GetTypeAndValueState");
  return ByteBuffer::createFromLongValue(static_cast<LONG>(thousandths));
}

Dimension WalkBufferToGetDimension(unsigned char*& position, unsigned int& remaining) {
  const LONG thousandths = ByteBuffer::WalkBufferToGetLong(position, remaining);
  return Dimension(Number(static_cast<double>(thousandths)), Dimension::ThousandthsOfMMs);
}

}  // namespace

// ---- AttributeBytesValue --------------------------------------------------------------------

CXString AttributeBytesValue::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s value %s", static_cast<LPCWSTR>(GetTypeDebugDisplayString()),
                                          m_isSpecified ? u"<specified>" : u"<unspecified>");
}

ByteBuffer AttributeBytesValue::GetTypeAndValueState() const {
  ByteBuffer state;
  GetTypeAndValueState(state);
  return state;
}

void AttributeBytesValue::GetTypeAndValueState(ByteBuffer& target) const {
  ByteBuffer state;
  AppendTypeAndValueState(state);
  target = std::move(state);
}

void AttributeBytesValue::AppendTypeAndValueState(ByteBuffer& target) const {
  const ByteBuffer payload = GetValueState();
  target.push_back(static_cast<unsigned char>(GetAttributeBytesValueType()));
  target.push_back(m_isSpecified ? 0x00 : 0x01);
  target.append(payload);
}

unsigned int AttributeBytesValue::GetTypeAndValueState(unsigned char* target, unsigned int capacity) const {
  ByteBuffer state = GetTypeAndValueState();
  if (target == nullptr || state.size() > capacity)
    TLM_AB_THROW(ExceptionNotEnoughBytesForDesiredDataType, kSourceFile, u"AttributeBytesValue::GetTypeAndValueState");
  std::memcpy(target, state.data(), state.size());
  return state.getDword();
}

std::unique_ptr<AttributeBytesValue> AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(unsigned char*& position,
                                                                                           unsigned int& remaining) {
  const unsigned char type = ByteBuffer::WalkBufferToGetByte(position, remaining);
  std::unique_ptr<AttributeBytesValue> value =
      AttributeBytesValueFactory().CreateAttributeBytesValue(static_cast<AttributeBytesValueEnum>(type));
  value->m_isSpecified = ByteBuffer::WalkBufferToGetByte(position, remaining) == 0x00;
  value->WalkBufferToSetValue(position, remaining);
  return value;
}

AttributeBytesListValue& AttributeBytesValue::GetListValue() {
  if (!IsList()) TLM_AB_THROW(ExceptionAttributeValueTypeMismatch, kSourceFile, u"AttributeBytesValue::GetListValue");
  return static_cast<AttributeBytesListValue&>(*this);
}

AttributeBytesListValue const& AttributeBytesValue::GetListValue() const {
  if (!IsList()) TLM_AB_THROW(ExceptionAttributeValueTypeMismatch, kSourceFile, u"AttributeBytesValue::GetListValue");
  return static_cast<AttributeBytesListValue const&>(*this);
}

bool AttributeBytesValue::operator==(AttributeBytesValue const& other) const {
  return GetAttributeBytesValueType() == other.GetAttributeBytesValueType() && m_isSpecified == other.m_isSpecified;
}

bool AttributeBytesValue::operator<(AttributeBytesValue const& other) const {
  return GetAttributeBytesValueType() < other.GetAttributeBytesValueType();
}

CXString AttributeBytesValue::GetDebugDisplayString(AttributeBytesValueEnum type) {
  switch (type) {
    case ABVTE_UNSPECIFIED: return u"ABVTE_UNSPECIFIED";
    case ABVTE_OPTION: return u"ABVTE_OPTION";
    case ABVTE_INTEGER: return u"ABVTE_INTEGER";
    case ABVTE_STRING: return u"ABVTE_STRING";
    case ABVTE_BOOLEAN: return u"ABVTE_BOOLEAN";
    case ABVTE_RANGE: return u"ABVTE_RANGE";
    case ABVTE_RANGEOFDIMENSION: return u"ABVTE_RANGEOFDIMENSION";
    case ABVTE_DIMENSION: return u"ABVTE_DIMENSION";
    case ABVTE_RESOLUTION: return u"ABVTE_RESOLUTION";
    case ABVTE_DATABLOB: return u"ABVTE_DATABLOB";
    case ABVTE_LIST: return u"ABVTE_LIST";
    case ABVTE_DATETIME: return u"ABVTE_DATETIME";
  }
  return u"UNKNOWN!";
}

CXString AttributeBytesValue::GetTypeDebugDisplayString() const {
  return GetDebugDisplayString(GetAttributeBytesValueType());
}

// ---- Option ---------------------------------------------------------------------------------

AttributeBytesOptionValue::AttributeBytesOptionValue()
    : AttributeBytesValueOfType(true), m_value(std::make_unique<AttributeBytesListOfValuesItemId>(0)) {}

AttributeBytesOptionValue::AttributeBytesOptionValue(std::unique_ptr<AttributeBytesId> value, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified),
      m_value(value ? std::move(value) : std::make_unique<AttributeBytesListOfValuesItemId>(0)) {}

AttributeBytesOptionValue::AttributeBytesOptionValue(AttributeBytesId const& value, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_value(value.Clone()) {}

AttributeBytesOptionValue::AttributeBytesOptionValue(AttributeBytesOptionValue const& other)
    : AttributeBytesValueOfType(other), m_value(other.m_value->Clone()) {}

AttributeBytesOptionValue& AttributeBytesOptionValue::operator=(AttributeBytesOptionValue const& other) {
  if (this == &other) return *this;
  std::unique_ptr<AttributeBytesId> copy = other.m_value->Clone();
  AttributeBytesValue::operator=(other);
  m_value = std::move(copy);
  return *this;
}

bool AttributeBytesOptionValue::operator==(AttributeBytesOptionValue const& other) const {
  return AttributeBytesValue::operator==(other) && m_value->IsEqual(*other.m_value);
}

bool AttributeBytesOptionValue::operator<(AttributeBytesOptionValue const& other) const {
  return m_value->LessThan(*other.m_value);
}

void AttributeBytesOptionValue::SetValue(std::unique_ptr<AttributeBytesId> value) {
  if (value) m_value = std::move(value);
}

void AttributeBytesOptionValue::SetValue(AttributeBytesId const& value) { m_value = value.Clone(); }

AttributeBytesValueId const& AttributeBytesOptionValue::GetValueIdValue() const {
  if (m_value->GetAttributeBytesIdType() != AttributeBytesId::ABIDE_VALUE)
    TLM_AB_THROW(ExceptionAttributeValueTypeMismatch, kOptionSourceFile, u"AttributeBytesOptionValue::GetValueIdValue");
  return static_cast<AttributeBytesValueId const&>(*m_value);
}

AttributeBytesFeatureId const& AttributeBytesOptionValue::GetFeatureIdValue() const {
  if (m_value->GetAttributeBytesIdType() != AttributeBytesId::ABIDE_FEATURE)
    TLM_AB_THROW(ExceptionAttributeValueTypeMismatch, kOptionSourceFile,
                 u"AttributeBytesOptionValue::GetFeatureIdValue");
  return static_cast<AttributeBytesFeatureId const&>(*m_value);
}

CXString AttributeBytesOptionValue::GetDumpDisplayString(bool flag) const {
  return TalmoUtilities::SafeFormatString(u"%s: Value=%s", static_cast<LPCWSTR>(BaseText(*this)),
                                          static_cast<LPCWSTR>(m_value->GetDumpDisplayString(flag)));
}

ByteBuffer AttributeBytesOptionValue::GetValueState() const { return m_value->GetTypeAndIdentifierState(); }

void AttributeBytesOptionValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  m_value = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(position, remaining);
}

// ---- Integer --------------------------------------------------------------------------------

AttributeBytesIntegerValue::AttributeBytesIntegerValue(LONG value, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_value(value) {}

bool AttributeBytesIntegerValue::operator==(AttributeBytesIntegerValue const& other) const {
  return AttributeBytesValue::operator==(other) && m_value == other.m_value;
}

CXString AttributeBytesIntegerValue::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: Value=%ld (0x%lx)", static_cast<LPCWSTR>(BaseText(*this)), m_value,
                                          m_value);
}

ByteBuffer AttributeBytesIntegerValue::GetValueState() const { return ByteBuffer::createFromLongValue(m_value); }

void AttributeBytesIntegerValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  m_value = ByteBuffer::WalkBufferToGetLong(position, remaining);
}

// ---- String ---------------------------------------------------------------------------------

AttributeBytesStringValue::AttributeBytesStringValue(CXString const& value, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_value(value) {}

bool AttributeBytesStringValue::operator==(AttributeBytesStringValue const& other) const {
  return AttributeBytesValue::operator==(other) && AttributeBytesWire::CompareCodeUnits(m_value, other.m_value) == 0;
}

bool AttributeBytesStringValue::operator<(AttributeBytesStringValue const& other) const {
  return AttributeBytesWire::CompareCodeUnits(m_value, other.m_value) < 0;
}

CXString AttributeBytesStringValue::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: Value='%s'", static_cast<LPCWSTR>(BaseText(*this)),
                                          static_cast<LPCWSTR>(m_value));
}

ByteBuffer AttributeBytesStringValue::GetValueState() const {
  return ByteBuffer::createCountedStringFormatFromString(m_value);
}

void AttributeBytesStringValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  m_value = ByteBuffer::WalkBufferToGetCountedString(position, remaining);
}

// ---- Boolean --------------------------------------------------------------------------------

AttributeBytesBooleanValue::AttributeBytesBooleanValue(bool value, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_value(value) {}

bool AttributeBytesBooleanValue::operator==(AttributeBytesBooleanValue const& other) const {
  return AttributeBytesValue::operator==(other) && m_value == other.m_value;
}

CXString AttributeBytesBooleanValue::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: Value=%s", static_cast<LPCWSTR>(BaseText(*this)),
                                          m_value ? u"TRUE" : u"FALSE");
}

ByteBuffer AttributeBytesBooleanValue::GetValueState() const { return ByteBuffer::createFromBoolValue(m_value); }

void AttributeBytesBooleanValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  m_value = ByteBuffer::WalkBufferToGetByte(position, remaining) != 0x00;
}

// ---- Range ----------------------------------------------------------------------------------

AttributeBytesRangeValue::AttributeBytesRangeValue(LONG low, LONG high, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_low(low), m_high(high) {}

bool AttributeBytesRangeValue::operator==(AttributeBytesRangeValue const& other) const {
  return AttributeBytesValue::operator==(other) && m_low == other.m_low && m_high == other.m_high;
}

bool AttributeBytesRangeValue::operator<(AttributeBytesRangeValue const& other) const {
  if (m_low != other.m_low) return m_low < other.m_low;
  return m_high < other.m_high;
}

void AttributeBytesRangeValue::GetValue(LONG& low, LONG& high) const {
  low = m_low;
  high = m_high;
}

void AttributeBytesRangeValue::SetValue(LONG const& low, LONG const& high) {
  m_low = low;
  m_high = high;
}

CXString AttributeBytesRangeValue::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: Low Value=%ld High Value=%ld", static_cast<LPCWSTR>(BaseText(*this)),
                                          m_low, m_high);
}

ByteBuffer AttributeBytesRangeValue::GetValueState() const {
  ByteBuffer state = ByteBuffer::createFromLongValue(m_low);
  state.append(ByteBuffer::createFromLongValue(m_high));
  return state;
}

void AttributeBytesRangeValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  const LONG low = ByteBuffer::WalkBufferToGetLong(position, remaining);
  m_high = ByteBuffer::WalkBufferToGetLong(position, remaining);
  m_low = low;
}

// ---- Range of dimension ---------------------------------------------------------------------

AttributeBytesRangeOfDimensionValue::AttributeBytesRangeOfDimensionValue(Dimension const& first,
                                                                         Dimension const& second, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_first(first), m_second(second) {}

bool AttributeBytesRangeOfDimensionValue::operator==(AttributeBytesRangeOfDimensionValue const& other) const {
  return AttributeBytesValue::operator==(other) && m_first == other.m_first && m_second == other.m_second;
}

bool AttributeBytesRangeOfDimensionValue::operator<(AttributeBytesRangeOfDimensionValue const& other) const {
  if (m_first != other.m_first) return m_first < other.m_first;
  return m_second < other.m_second;
}

void AttributeBytesRangeOfDimensionValue::GetValue(Dimension& first, Dimension& second) const {
  first = m_first;
  second = m_second;
}

void AttributeBytesRangeOfDimensionValue::SetValue(Dimension const& first, Dimension const& second) {
  m_first = first;
  m_second = second;
}

CXString AttributeBytesRangeOfDimensionValue::GetDumpDisplayString(bool flag) const {
  return TalmoUtilities::SafeFormatString(u"%s: [%s, %s]", static_cast<LPCWSTR>(BaseText(*this)),
                                          static_cast<LPCWSTR>(m_first.GetDumpDisplayString(flag)),
                                          static_cast<LPCWSTR>(m_second.GetDumpDisplayString(flag)));
}

ByteBuffer AttributeBytesRangeOfDimensionValue::GetValueState() const {
  ByteBuffer state = DimensionState(m_first);
  state.append(DimensionState(m_second));
  return state;
}

void AttributeBytesRangeOfDimensionValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  const Dimension first = WalkBufferToGetDimension(position, remaining);
  m_second = WalkBufferToGetDimension(position, remaining);
  m_first = first;
}

// ---- Dimension ------------------------------------------------------------------------------

AttributeBytesDimensionValue::AttributeBytesDimensionValue(Dimension const& value, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_value(value) {}

bool AttributeBytesDimensionValue::operator==(AttributeBytesDimensionValue const& other) const {
  return AttributeBytesValue::operator==(other) && m_value == other.m_value;
}

CXString AttributeBytesDimensionValue::GetDumpDisplayString(bool flag) const {
  return TalmoUtilities::SafeFormatString(u"%s: Value=%s", static_cast<LPCWSTR>(BaseText(*this)),
                                          static_cast<LPCWSTR>(m_value.GetDumpDisplayString(flag)));
}

ByteBuffer AttributeBytesDimensionValue::GetValueState() const { return DimensionState(m_value); }

void AttributeBytesDimensionValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  m_value = WalkBufferToGetDimension(position, remaining);
}

// ---- Resolution -----------------------------------------------------------------------------

AttributeBytesResolutionValue::AttributeBytesResolutionValue(LONG crossFeed, LONG feed, short units, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_crossFeed(crossFeed), m_feed(feed), m_units(units) {}

bool AttributeBytesResolutionValue::operator==(AttributeBytesResolutionValue const& other) const {
  return AttributeBytesValue::operator==(other) && m_crossFeed == other.m_crossFeed && m_feed == other.m_feed &&
         m_units == other.m_units;
}

bool AttributeBytesResolutionValue::operator<(AttributeBytesResolutionValue const& other) const {
  if (m_feed != other.m_feed) return m_feed < other.m_feed;
  return m_crossFeed < other.m_crossFeed;
}

void AttributeBytesResolutionValue::GetValue(LONG& crossFeed, LONG& feed, short& units) const {
  crossFeed = m_crossFeed;
  feed = m_feed;
  units = m_units;
}

void AttributeBytesResolutionValue::SetValue(LONG const& crossFeed, LONG const& feed, short const& units) {
  m_crossFeed = crossFeed;
  m_feed = feed;
  m_units = units;
}

CXString AttributeBytesResolutionValue::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: Cross-Feed Value=%ld, Feed Value=%ld, Units Value=%ld",
                                          static_cast<LPCWSTR>(BaseText(*this)), m_crossFeed, m_feed,
                                          static_cast<LONG>(m_units));
}

ByteBuffer AttributeBytesResolutionValue::GetValueState() const {
  ByteBuffer state = ByteBuffer::createFromLongValue(m_feed);
  state.append(ByteBuffer::createFromLongValue(m_crossFeed));
  state.append(ByteBuffer::createFromShortValue(m_units));
  return state;
}

void AttributeBytesResolutionValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  const LONG feed = ByteBuffer::WalkBufferToGetLong(position, remaining);
  const LONG crossFeed = ByteBuffer::WalkBufferToGetLong(position, remaining);
  m_units = ByteBuffer::WalkBufferToGetShort(position, remaining);
  m_feed = feed;
  m_crossFeed = crossFeed;
}

// ---- Data blob ------------------------------------------------------------------------------

AttributeBytesDataBlobValue::AttributeBytesDataBlobValue(ByteBuffer const& value, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_value(value) {}

bool AttributeBytesDataBlobValue::operator==(AttributeBytesDataBlobValue const& other) const {
  return AttributeBytesValue::operator==(other) && m_value.size() == other.m_value.size() &&
         std::equal(m_value.begin(), m_value.end(), other.m_value.begin());
}

bool AttributeBytesDataBlobValue::operator<(AttributeBytesDataBlobValue const& other) const {
  return std::lexicographical_compare(m_value.begin(), m_value.end(), other.m_value.begin(), other.m_value.end());
}

CXString AttributeBytesDataBlobValue::GetDumpDisplayString(bool) const {
  const LONG length = static_cast<LONG>(m_value.size());
  if (m_value.size() >= 80)
    return TalmoUtilities::SafeFormatString(u"%s: Value=%ld bytes", static_cast<LPCWSTR>(BaseText(*this)), length);
  return TalmoUtilities::SafeFormatString(u"%s: Value=%ld bytes, '%s'", static_cast<LPCWSTR>(BaseText(*this)), length,
                                          static_cast<LPCWSTR>(m_value.getAsStringValue()));
}

ByteBuffer AttributeBytesDataBlobValue::GetValueState() const { return ByteBuffer::createCountedBytesFormat(m_value); }

void AttributeBytesDataBlobValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  ByteBuffer bytes;
  ByteBuffer::WalkBufferToGetCountedBytes(position, remaining, bytes);
  m_value = std::move(bytes);
}

// ---- Date and time --------------------------------------------------------------------------

AttributeBytesDateTimeValue::AttributeBytesDateTimeValue(UtcTime const& value, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_value(value) {}

bool AttributeBytesDateTimeValue::operator==(AttributeBytesDateTimeValue const& other) const {
  return AttributeBytesValue::operator==(other) && m_value == other.m_value;
}

CXString AttributeBytesDateTimeValue::GetDumpDisplayString(bool flag) const {
  return TalmoUtilities::SafeFormatString(u"%s: Value='%s'", static_cast<LPCWSTR>(BaseText(*this)),
                                          static_cast<LPCWSTR>(m_value.GetDumpDisplayString(flag)));
}

ByteBuffer AttributeBytesDateTimeValue::GetValueState() const {
  return ByteBuffer::createFromTime64Value(m_value.GetAsTime64());
}

void AttributeBytesDateTimeValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  m_value.SetWithTime64(ByteBuffer::WalkBufferToGetTime64(position, remaining));
}


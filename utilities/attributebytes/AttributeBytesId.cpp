// AttributeBytesId and its eight kinds: wire form, walks, equality, ordering and debugging texts.
#include "AttributeBytesId.h"

#include <cstring>

#include "AttributeBytesIdFactory.h"
#include "AttributeBytesWire.h"
#include "TalmoUtilities.h"

namespace {

constexpr WCHAR kSourceFile[] = u"utilities\\attributebytes\\attributebytesid";

CXString BaseText(AttributeBytesId const& id) {
  return TalmoUtilities::SafeFormatString(u"%s AttributeBytes Id",
                                          static_cast<LPCWSTR>(id.GetTypeDebugDisplayString()));
}

}  // namespace

// ---- AttributeBytesId -----------------------------------------------------------------------

CXString AttributeBytesId::GetDumpDisplayString(bool) const { return BaseText(*this); }

ByteBuffer AttributeBytesId::GetTypeAndIdentifierState() const {
  ByteBuffer state;
  GetTypeAndIdentifierState(state);
  return state;
}

void AttributeBytesId::GetTypeAndIdentifierState(ByteBuffer& target) const {
  ByteBuffer state;
  AppendTypeAndIdentifierState(state);
  target = std::move(state);
}

void AttributeBytesId::AppendTypeAndIdentifierState(ByteBuffer& target) const {
  const ByteBuffer identifier = GetIdentifierState();
  target.push_back(static_cast<unsigned char>(GetAttributeBytesIdType()));
  target.append(identifier);
}

unsigned int AttributeBytesId::GetTypeAndIdentifierState(unsigned char* target, unsigned int capacity) const {
  ByteBuffer state = GetTypeAndIdentifierState();
  if (target == nullptr || state.size() > capacity)
    TLM_AB_THROW(ExceptionNotEnoughBytesForDesiredDataType, kSourceFile, u"AttributeBytesId::GetTypeAndIdentifierState");
  std::memcpy(target, state.data(), state.size());
  return state.getDword();
}

std::unique_ptr<AttributeBytesId> AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(unsigned char*& position,
                                                                                          unsigned int& remaining) {
  const unsigned char kind = ByteBuffer::WalkBufferToGetByte(position, remaining);
  std::unique_ptr<AttributeBytesId> id =
      AttributeBytesIdFactory().CreateAttributeBytesId(static_cast<AttributeBytesIdEnum>(kind));
  id->WalkBufferToSetIdentifier(position, remaining);
  return id;
}

bool AttributeBytesId::operator==(AttributeBytesId const& other) const {
  return GetAttributeBytesIdType() == other.GetAttributeBytesIdType();
}

bool AttributeBytesId::operator<(AttributeBytesId const& other) const {
  return GetAttributeBytesIdType() < other.GetAttributeBytesIdType();
}

CXString AttributeBytesId::GetDebugDisplayString(AttributeBytesIdEnum kind) {
  switch (kind) {
    case ABIDE_UNSPECIFIED: return u"ABIDE_UNSPECIFIED";
    case ABIDE_FEATURE: return u"ABIDE_FEATURE";
    case ABIDE_NEWFEATURE: return u"ABIDE_NEWFEATURE";
    case ABIDE_VALUE: return u"ABIDE_VALUE";
    case ABIDE_NEWVALUE: return u"ABIDE_NEWVALUE";
    case ABIDE_LISTOFVALUESITEM: return u"ABIDE_LISTOFVALUESITEM";
    case ABIDE_CAPABILITY: return u"ABIDE_CAPABILITY";
    case ABIDE_NEWCAPABILITY: return u"ABIDE_NEWCAPABILITY";
    case ABIDE_NAMESPACE: return u"ABIDE_NAMESPACE";
  }
  return u"UNKNOWN!";
}

CXString AttributeBytesId::GetTypeDebugDisplayString() const { return GetDebugDisplayString(GetAttributeBytesIdType()); }

// ---- Number kinds ---------------------------------------------------------------------------

CXString AttributeBytesFeatureId::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: %ld (0x%lx)", static_cast<LPCWSTR>(BaseText(*this)), m_key,
                                          m_key);
}

CXString AttributeBytesValueId::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: %ld (0x%lx)", static_cast<LPCWSTR>(BaseText(*this)), m_key,
                                          m_key);
}

CXString AttributeBytesListOfValuesItemId::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: index %ld", static_cast<LPCWSTR>(BaseText(*this)), m_key);
}

CXString AttributeBytesNameSpacesId::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: %ld", static_cast<LPCWSTR>(BaseText(*this)), m_key);
}

// ---- Name kinds -----------------------------------------------------------------------------

CXString AttributeBytesNewFeatureId::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: %s", static_cast<LPCWSTR>(BaseText(*this)),
                                          static_cast<LPCWSTR>(m_key));
}

CXString AttributeBytesNewValueId::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: %s", static_cast<LPCWSTR>(BaseText(*this)),
                                          static_cast<LPCWSTR>(m_key));
}

// ---- Capability kinds -----------------------------------------------------------------------

AttributeBytesCapabilityId::AttributeBytesCapabilityId(LONG featureId, short capabilityType)
    : m_featureId(featureId), m_capabilityType(capabilityType) {}

void AttributeBytesCapabilityId::SetFeatureId(LONG featureId) { m_featureId = featureId; }

void AttributeBytesCapabilityId::SetCapabilityTypeEnum(short capabilityType) { m_capabilityType = capabilityType; }

bool AttributeBytesCapabilityId::operator==(AttributeBytesCapabilityId const& other) const {
  return m_featureId == other.m_featureId && m_capabilityType == other.m_capabilityType;
}

bool AttributeBytesCapabilityId::operator<(AttributeBytesCapabilityId const& other) const {
  if (m_featureId != other.m_featureId) return m_featureId < other.m_featureId;
  return m_capabilityType < other.m_capabilityType;
}

ByteBuffer AttributeBytesCapabilityId::GetIdentifierState() const {
  ByteBuffer state = ByteBuffer::createFromShortValue(m_capabilityType);
  state.append(ByteBuffer::createFromLongValue(m_featureId));
  return state;
}

void AttributeBytesCapabilityId::WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) {
  const short capabilityType = ByteBuffer::WalkBufferToGetShort(position, remaining);
  m_featureId = ByteBuffer::WalkBufferToGetLong(position, remaining);
  m_capabilityType = capabilityType;
}

CXString AttributeBytesCapabilityId::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: feature %ld (0x%x), type %d (0x%x)",
                                          static_cast<LPCWSTR>(BaseText(*this)), m_featureId, m_featureId,
                                          static_cast<int>(m_capabilityType), static_cast<int>(m_capabilityType));
}

AttributeBytesNewCapabilityId::AttributeBytesNewCapabilityId(CXString const& featureName, short capabilityType)
    : m_featureName(featureName), m_capabilityType(capabilityType) {}

void AttributeBytesNewCapabilityId::SetNewFeatureId(CXString const& featureName) { m_featureName = featureName; }

void AttributeBytesNewCapabilityId::SetCapabilityTypeEnum(short capabilityType) { m_capabilityType = capabilityType; }

bool AttributeBytesNewCapabilityId::operator==(AttributeBytesNewCapabilityId const& other) const {
  return m_capabilityType == other.m_capabilityType &&
         AttributeBytesWire::CompareCodeUnits(m_featureName, other.m_featureName) == 0;
}

bool AttributeBytesNewCapabilityId::operator<(AttributeBytesNewCapabilityId const& other) const {
  const int byName = AttributeBytesWire::CompareCodeUnits(m_featureName, other.m_featureName);
  if (byName != 0) return byName < 0;
  return m_capabilityType < other.m_capabilityType;
}

ByteBuffer AttributeBytesNewCapabilityId::GetIdentifierState() const {
  ByteBuffer state = ByteBuffer::createFromShortValue(m_capabilityType);
  state.append(ByteBuffer::createCountedStringFormatFromString(m_featureName));
  return state;
}

void AttributeBytesNewCapabilityId::WalkBufferToSetIdentifier(unsigned char*& position, unsigned int& remaining) {
  const short capabilityType = ByteBuffer::WalkBufferToGetShort(position, remaining);
  m_featureName = ByteBuffer::WalkBufferToGetCountedString(position, remaining);
  m_capabilityType = capabilityType;
}

CXString AttributeBytesNewCapabilityId::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: feature %s, type %d (0x%x)", static_cast<LPCWSTR>(BaseText(*this)),
                                          static_cast<LPCWSTR>(m_featureName), static_cast<int>(m_capabilityType),
                                          static_cast<int>(m_capabilityType));
}

// AttributeBytes: one record's construction, wire form, parsing, equality and ordering.
#include "AttributeBytes.h"

#include "AttributeBytesWire.h"
#include "TalmoUtilities.h"

namespace {

constexpr WCHAR kSourceFile[] = u"utilities\\attributebytes\\attributebytes";

// A cursor over all bytes of a buffer.
struct Walk {
  explicit Walk(ByteBuffer const& buffer)
      : position(const_cast<unsigned char*>(buffer.data())), remaining(buffer.getDword()) {}
  unsigned char* position;
  unsigned int remaining;
};

}  // namespace

AttributeBytes::AttributeBytes(ByteBuffer const& state) {
  Walk walk(state);
  m_id = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(walk.position, walk.remaining);
  m_value = AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(walk.position, walk.remaining);
}

AttributeBytes::AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value)
    : m_id(std::move(id)), m_value(std::move(value)) {
  if (!m_id || !m_value) TLM_AB_THROW(ExceptionInvalidArgument, kSourceFile, u"AttributeBytes::AttributeBytes");
}

AttributeBytes::AttributeBytes(std::unique_ptr<AttributeBytesId> id, AttributeBytesValue const& value)
    : m_id(std::move(id)), m_value(value.Clone()) {
  if (!m_id) TLM_AB_THROW(ExceptionInvalidArgument, kSourceFile, u"AttributeBytes::AttributeBytes");
}

AttributeBytes::AttributeBytes(AttributeBytesId const& id, AttributeBytesValue const& value)
    : m_id(id.Clone()), m_value(value.Clone()) {}

AttributeBytes::AttributeBytes(AttributeBytes const& other)
    : m_id(other.m_id->Clone()), m_value(other.m_value->Clone()) {}

AttributeBytes& AttributeBytes::operator=(AttributeBytes const& other) {
  if (this == &other) return *this;
  std::unique_ptr<AttributeBytesId> id = other.m_id->Clone();
  std::unique_ptr<AttributeBytesValue> value = other.m_value->Clone();
  m_id = std::move(id);
  m_value = std::move(value);
  return *this;
}

AttributeBytes::~AttributeBytes() = default;

void AttributeBytes::SetAttributeBytesId(std::unique_ptr<AttributeBytesId> id) {
  if (id) m_id = std::move(id);
}

void AttributeBytes::SetAttributeBytesValue(std::unique_ptr<AttributeBytesValue> value) {
  if (value) m_value = std::move(value);
}

void AttributeBytes::SetAttributeBytesId(AttributeBytesId const& id) { m_id = id.Clone(); }

void AttributeBytes::SetAttributeBytesValue(AttributeBytesValue const& value) { m_value = value.Clone(); }

ByteBuffer AttributeBytes::GetAttributeBytesState() const {
  ByteBuffer state;
  AppendAttributeBytesState(state);
  return state;
}

void AttributeBytes::AppendAttributeBytesState(ByteBuffer& target) const {
  const std::size_t before = target.size();
  try {
    m_id->AppendTypeAndIdentifierState(target);
    m_value->AppendTypeAndValueState(target);
  } catch (...) {
    target.resize(before);
    throw;
  }
}

void AttributeBytes::GetAttributeBytesState(ByteBuffer& target) const { target = GetAttributeBytesState(); }

void AttributeBytes::ImportAttributeBytesState(ByteBuffer const& state) {
  Walk walk(state);
  m_id = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(walk.position, walk.remaining);
  m_value = AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(walk.position, walk.remaining);
}

AttributeBytesSharedPtr AttributeBytes::WalkBufferToCreateAttributeBytes(unsigned char*& position,
                                                                         unsigned int& remaining) {
  std::unique_ptr<AttributeBytesId> id = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(position, remaining);
  std::unique_ptr<AttributeBytesValue> value = AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(position, remaining);
  return AttributeBytesSharedPtr(new AttributeBytes(std::move(id), std::move(value)));
}

bool AttributeBytes::operator==(AttributeBytes const& other) const {
  return m_id->IsEqual(*other.m_id) && m_value->IsEqual(*other.m_value);
}

bool AttributeBytes::operator<(AttributeBytes const& other) const { return m_id->LessThan(*other.m_id); }

CXString AttributeBytes::GetDumpDisplayString(bool flag) const {
  return TalmoUtilities::SafeFormatString(u"ID=%s value=%s", static_cast<LPCWSTR>(m_id->GetDumpDisplayString(flag)),
                                          static_cast<LPCWSTR>(m_value->GetDumpDisplayString(flag)));
}

// CSNMPAttributesArray and CSNMPAttributes: the bindings of an SNMP version 1 SET.
#include "CSNMPAttributes.h"

#include <cstring>

CSNMPAttributesArray::CSNMPAttributesArray(int count) : m_count(count < 0 ? 0 : count) {
  std::size_t n = static_cast<std::size_t>(m_count) + 1;
  m_pTypes = new unsigned char[n]();
  m_pValues = new void const*[n]();
  m_pLengths = new std::int32_t[n]();
  m_pOIDs = new char const*[n]();
}

CSNMPAttributesArray::~CSNMPAttributesArray() {
  delete[] m_pTypes;
  delete[] m_pValues;
  delete[] m_pLengths;
  delete[] m_pOIDs;
}

CSNMPAttributes::CSNMPAttributes() : m_oid{}, m_type(0), m_value(nullptr), m_length(0), m_set(false), m_ownsValue(false) {}

CSNMPAttributes::CSNMPAttributes(char const* oid, unsigned char type, void const* value, std::int32_t length)
    : CSNMPAttributes() {
  Assign(oid, type, value, length);
}

CSNMPAttributes::CSNMPAttributes(CSNMPAttributes const& other) : CSNMPAttributes() { *this = other; }

CSNMPAttributes& CSNMPAttributes::operator=(CSNMPAttributes const& other) {
  if (this == &other) return *this;
  Release();
  if (other.m_set) Assign(other.m_oid, other.m_type, other.m_value, other.m_length);
  return *this;
}

CSNMPAttributes::~CSNMPAttributes() { Release(); }

void CSNMPAttributes::Assign(char const* oid, unsigned char type, void const* value, std::int32_t length) {
  if (!oid) return;
  std::strncpy(m_oid, oid, sizeof m_oid - 1);
  m_oid[sizeof m_oid - 1] = 0;
  m_type = type;
  m_length = length;
  m_set = true;
  if (type == 4 && value) {
    // An OCTET STRING is copied: its bytes, or a terminated text with its terminator.
    std::size_t size = length < 0 ? std::strlen(static_cast<char const*>(value)) + 1 : static_cast<std::size_t>(length);
    auto* copy = new unsigned char[size + 1]();
    std::memcpy(copy, value, size);
    m_value = copy;
    m_ownsValue = true;
  } else {
    m_value = value;
  }
}

void CSNMPAttributes::Release() {
  if (m_ownsValue) delete[] static_cast<unsigned char const*>(m_value);
  m_value = nullptr;
  m_ownsValue = false;
  m_set = false;
}

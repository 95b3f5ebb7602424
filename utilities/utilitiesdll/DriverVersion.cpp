// DriverVersion: byte and two-long forms, ordering and display texts of driver versions.
#include "DriverVersion.h"

#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"

namespace {
constexpr WCHAR kSourceFile[] = u"utilities\\utilitiesdll\\driverversion";
constexpr unsigned int kByteFormSize = 8;
}  // namespace

DriverVersion::DriverVersion(DWORD high, DWORD low)
    : m_words{static_cast<WORD>(high >> 16), static_cast<WORD>(high & 0xFFFF), static_cast<WORD>(low >> 16),
              static_cast<WORD>(low & 0xFFFF)} {}

void DriverVersion::GetWordComponents(WORD& w0, WORD& w1, WORD& w2, WORD& w3) const {
  w0 = m_words[0];
  w1 = m_words[1];
  w2 = m_words[2];
  w3 = m_words[3];
}

void DriverVersion::GetLongComponents(DWORD& high, DWORD& low) const {
  high = static_cast<DWORD>(m_words[0]) << 16 | m_words[1];
  low = static_cast<DWORD>(m_words[2]) << 16 | m_words[3];
}

ByteBuffer DriverVersion::GetVersionAsByteBuffer() const {
  ByteBuffer bytes;
  for (WORD word : m_words) bytes.append(ByteBuffer::createFromWordValue(word));
  return bytes;
}

DriverVersion DriverVersion::WalkBufferToGetDriverVersion(unsigned char*& position, unsigned int& remaining) {
  if (remaining < kByteFormSize || !position) {
    TalmoThrowSite::Throw(u"ExceptionNotEnoughBytesForDesiredDataType", &GetExceptionNotEnoughBytesForDesiredDataType,
                          kSourceFile, __LINE__, u"DriverVersion::WalkBufferToGetDriverVersion",
                          [] { return TalmoUtilities::SafeFormatString(u""); });
  }
  WORD w0 = ByteBuffer::WalkBufferToGetWord(position, remaining);
  WORD w1 = ByteBuffer::WalkBufferToGetWord(position, remaining);
  WORD w2 = ByteBuffer::WalkBufferToGetWord(position, remaining);
  WORD w3 = ByteBuffer::WalkBufferToGetWord(position, remaining);
  return DriverVersion(w0, w1, w2, w3);
}

bool DriverVersion::operator==(DriverVersion const& other) const {
  for (int i = 0; i < 4; ++i)
    if (m_words[i] != other.m_words[i]) return false;
  return true;
}

bool DriverVersion::operator<(DriverVersion const& other) const {
  for (int i = 0; i < 4; ++i)
    if (m_words[i] != other.m_words[i]) return m_words[i] < other.m_words[i];
  return false;
}

CXString DriverVersion::GetVersionDisplayString() const {
  auto part = [](int value) { return static_cast<LONG>(value); };
  return TalmoUtilities::SafeFormatString(u"%ld.%ld.%ld.%ld.%ld.%ld.%ld", part(m_words[0] / 1000), part(m_words[0] % 1000),
                                          part(m_words[1] / 100), part(m_words[1] % 100), part(m_words[2] / 100),
                                          part(m_words[2] % 100), part(m_words[3] / 100));
}

CXString DriverVersion::GetDumpDisplayString() const {
  LONG w[4] = {m_words[0], m_words[1], m_words[2], m_words[3]};
  return TalmoUtilities::SafeFormatString(u"%s [%ld, %ld, %ld, %ld (0x%lx, 0x%lx, 0x%lx, 0x%lx)]",
                                          static_cast<LPCWSTR>(GetVersionDisplayString()), w[0], w[1], w[2], w[3], w[0],
                                          w[1], w[2], w[3]);
}

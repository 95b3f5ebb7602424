// AttributeBytesListValue: the nested raw list's wire form, equality and debugging text.
#include "AttributeBytesListValue.h"

#include "AttributeBytesWire.h"
#include "TalmoUtilities.h"

namespace {
constexpr WCHAR kSourceFile[] = u"utilities\\attributebytes\\attributebyteslistvalue";
}  // namespace

AttributeBytesListValue::AttributeBytesListValue(unsigned char kindOfList, AttributeBytesRawList const& list,
                                                 bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_kindOfList(kindOfList), m_list(list) {}

bool AttributeBytesListValue::operator==(AttributeBytesListValue const& other) const {
  return AttributeBytesValue::operator==(other) && m_kindOfList == other.m_kindOfList && m_list == other.m_list;
}

CXString AttributeBytesListValue::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: Value is a list (of type %d / 0x%lx)",
                                          static_cast<LPCWSTR>(AttributeBytesValue::GetDumpDisplayString()),
                                          static_cast<int>(m_kindOfList), static_cast<LONG>(m_kindOfList));
}

ByteBuffer AttributeBytesListValue::GetValueState() const {
  const ByteBuffer nested = m_list.GetAttributeBytesRawListState();
  if (nested.size() > 0xFFFFFFFFu)
    TLM_AB_THROW(ExceptionInvalidArgument, kSourceFile, u"AttributeBytesValue::GetTypeAndValueState");
  ByteBuffer state;
  state.reserve(5 + nested.size());
  state.push_back(m_kindOfList);
  state.append(ByteBuffer::createFromLongValue(static_cast<LONG>(nested.getDword())));
  state.append(nested);
  return state;
}

void AttributeBytesListValue::WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) {
  const unsigned char kindOfList = ByteBuffer::WalkBufferToGetByte(position, remaining);
  const auto length = static_cast<unsigned int>(ByteBuffer::WalkBufferToGetLong(position, remaining));
  // The length is bounded by the bytes that remain before anything is copied.
  if (length > remaining)
    TLM_AB_THROW(ExceptionNotEnoughBytesForDesiredDataType, kSourceFile, u"AttributeBytesListValue::WalkBufferToSetValue");
  AttributeBytesRawList list;
  list.ImportAttributeBytesRawListState(ByteBuffer(position, length));
  position += length;
  remaining -= length;
  m_kindOfList = kindOfList;
  m_list = std::move(list);
}

// AttributeBytesRawList: the "ABRL" state, appending records and reading them one at a time from
// their offsets.
#include "AttributeBytesRawList.h"

#include <cstring>

#include "AttributeBytesIndexedList.h"
#include "AttributeBytesWire.h"

namespace {

constexpr WCHAR kSourceFile[] = u"utilities\\attributebytes\\attributebytesrawlist";
constexpr unsigned char kSignature[4] = {0x41, 0x42, 0x52, 0x4C};

}  // namespace

AttributeBytesRawList::AttributeBytesRawList(ByteBuffer const& state) { ImportAttributeBytesRawListState(state); }

bool AttributeBytesRawList::LengthIsExactlyOne() const {
  if (m_length == 0) return false;
  unsigned char* position = const_cast<unsigned char*>(m_bytes.data());
  unsigned int remaining = m_length;
  AttributeBytes::WalkBufferToCreateAttributeBytes(position, remaining);
  return remaining == 0;
}

std::unique_ptr<AttributeBytesListIterator> AttributeBytesRawList::GetIterator() const {
  return std::make_unique<AttributeBytesRawListIterator>(0);
}

bool AttributeBytesRawList::IsValid(AttributeBytesListIterator const& iterator) const {
  return IsValidRawListIterator(GetRawListIteratorFromGenericIterator(iterator));
}

AttributeBytes AttributeBytesRawList::GetNextAttributeBytes(AttributeBytesListIterator& iterator) const {
  AttributeBytesRawListIterator& raw = GetRawListIteratorFromGenericIterator(iterator);
  if (!IsValidRawListIterator(raw))
    TLM_AB_THROW(ExceptionIndexOutOfBounds, kSourceFile, u"AttributeBytesRawList::GetNextAttributeBytes");
  AttributeBytesSharedPtr record = GetNextAttributeBytesFromRawListIterator(raw);
  return *record.Get();
}

AttributeBytesSharedPtr AttributeBytesRawList::GetNextAttributeBytesSharedPtr(
    AttributeBytesListIterator& iterator) const {
  AttributeBytesRawListIterator& raw = GetRawListIteratorFromGenericIterator(iterator);
  if (!IsValidRawListIterator(raw))
    TLM_AB_THROW(ExceptionIndexOutOfBounds, kSourceFile, u"AttributeBytesRawList::GetNextAttributeBytesSharedPtr");
  return GetNextAttributeBytesFromRawListIterator(raw);
}

bool AttributeBytesRawList::IsValidRawListIterator(AttributeBytesRawListIterator const& iterator) const {
  return iterator.GetOffset() < m_length;
}

AttributeBytesSharedPtr AttributeBytesRawList::GetNextAttributeBytesFromRawListIterator(
    AttributeBytesRawListIterator& iterator) const {
  if (!IsValidRawListIterator(iterator))
    TLM_AB_THROW(ExceptionIndexOutOfBounds, kSourceFile,
                 u"AttributeBytesRawList::GetNextAttributeBytesFromRawListIterator");
  unsigned char* position = const_cast<unsigned char*>(m_bytes.data()) + iterator.GetOffset();
  unsigned int remaining = m_length - iterator.GetOffset();
  AttributeBytesSharedPtr record = AttributeBytes::WalkBufferToCreateAttributeBytes(position, remaining);
  iterator.SetOffset(m_length - remaining);
  return record;
}

AttributeBytesRawListIterator& AttributeBytesRawList::GetRawListIteratorFromGenericIterator(
    AttributeBytesListIterator& iterator) const {
  auto* raw = dynamic_cast<AttributeBytesRawListIterator*>(&iterator);
  if (raw == nullptr)
    TLM_AB_THROW(ExceptionAttributeValueTypeMismatch, kSourceFile,
                 u"AttributeBytesRawList::GetRawListIteratorFromGenericIterator");
  return *raw;
}

AttributeBytesRawListIterator const& AttributeBytesRawList::GetRawListIteratorFromGenericIterator(
    AttributeBytesListIterator const& iterator) const {
  auto const* raw = dynamic_cast<AttributeBytesRawListIterator const*>(&iterator);
  if (raw == nullptr)
    TLM_AB_THROW(ExceptionAttributeValueTypeMismatch, kSourceFile,
                 u"AttributeBytesRawList::GetRawListIteratorFromGenericIterator");
  return *raw;
}

void AttributeBytesRawList::AddAttributeBytes(AttributeBytesSharedPtr& record) {
  if (record.Get() == nullptr)
    TLM_AB_THROW(ExceptionInvalidArgument, kSourceFile, u"AttributeBytesRawList::AddAttributeBytes");
  AppendRecord(*record.Get());
}

void AttributeBytesRawList::AddAttributeBytes(AttributeBytes const& record) { AppendRecord(record); }

void AttributeBytesRawList::AppendRecord(AttributeBytes const& record) {
  const std::size_t before = m_bytes.size();
  record.AppendAttributeBytesState(m_bytes);
  // The length is a 32-bit count: a record that would outgrow it is refused whole.
  if (m_bytes.size() > 0xFFFFFFFFu) {
    m_bytes.resize(before);
    TLM_AB_THROW(ExceptionInvalidArgument, kSourceFile, u"AttributeBytesRawList::AddAttributeBytes");
  }
  m_length = m_bytes.getDword();
}

void AttributeBytesRawList::DeleteAllAttributeBytes() {
  m_bytes.clear();
  m_length = 0;
}

ByteBuffer AttributeBytesRawList::GetAttributeBytesRawListState() const {
  ByteBuffer state;
  state.reserve(sizeof kSignature + m_bytes.size());
  state.appendLpbyte(kSignature, sizeof kSignature);
  state.append(m_bytes);
  return state;
}

void AttributeBytesRawList::ImportAttributeBytesRawListState(ByteBuffer const& state) {
  if (state.size() < sizeof kSignature)
    TLM_AB_THROW(ExceptionNotEnoughBytesForDesiredDataType, kSourceFile,
                 u"AttributeBytesRawList::ImportAttributeBytesRawListState");
  if (std::memcmp(state.data(), kSignature, sizeof kSignature) != 0)
    TLM_AB_THROW(ExceptionMissingOrBadAttributeBytesFormat, kSourceFile,
                 u"AttributeBytesRawList::ImportAttributeBytesRawListState");
  ByteBuffer bytes(state.begin() + sizeof kSignature, state.end());
  m_length = bytes.getDword();
  m_bytes = std::move(bytes);
}

void AttributeBytesRawList::ImportFromIndexedList(AttributeBytesIndexedList const& list) {
  AttributeBytesList const& source = list;
  if (&source == this) return;
  DeleteAllAttributeBytes();
  std::unique_ptr<AttributeBytesListIterator> iterator = source.GetIterator();
  while (source.IsValid(*iterator)) AddAttributeBytes(source.GetNextAttributeBytes(*iterator));
}

bool AttributeBytesRawList::operator==(AttributeBytesRawList const& other) const {
  return m_length == other.m_length && m_bytes == other.m_bytes;
}

// AttributeBytesNameSpaces: access to the name spaces by number and position, and the "ABNS" state.
#include "AttributeBytesNameSpaces.h"

#include <cstring>
#include <utility>

#include "AttributeBytesListValue.h"
#include "AttributeBytesWire.h"
#include "CurrentBuildDriverVersion.h"

namespace {

constexpr WCHAR kSourceFile[] = u"utilities\\attributebytes\\attributebytesnamespaces";
constexpr unsigned char kSignature[4] = {'A', 'B', 'N', 'S'};
constexpr unsigned char kKindOfList = 0;

}  // namespace

AttributeBytesNameSpaces::AttributeBytesNameSpaces(ByteBuffer const& state, DriverVersion* version) {
  DriverVersion read = ImportAttributeBytesNameSpacesState(state);
  if (version) *version = read;
}

bool AttributeBytesNameSpaces::Exists(AttributeBytesNameSpacesId const& id) const {
  return m_nameSpaces.GetAttributeBytesPtr(id) != nullptr;
}

void AttributeBytesNameSpaces::GetNameSpaceAttributes(AttributeBytesNameSpacesId const& id,
                                                      AttributeBytesRawList& list) const {
  AttributeBytes const* record = m_nameSpaces.GetAttributeBytesPtr(id);
  if (!record) TLM_AB_THROW(ExceptionFeatureNotFound, kSourceFile, u"AttributeBytesNameSpaces::GetNameSpaceAttributes");
  GetAttributeBytesRawList(*record, list);
}

void AttributeBytesNameSpaces::GetNameSpaceByIndex(unsigned int index, AttributeBytesRawList& list) const {
  if (index >= m_nameSpaces.GetNumberOfAttributeBytes())
    TLM_AB_THROW(ExceptionIndexOutOfBounds, kSourceFile, u"AttributeBytesNameSpaces::GetNameSpaceByIndex");
  AttributeBytesIndexedListIterator iterator = m_nameSpaces.GetIndexedListIterator();
  for (unsigned int i = 0; i < index; ++i) m_nameSpaces.IncrementIndexedListIterator(iterator);
  GetAttributeBytesRawList(m_nameSpaces.GetAttributeBytesRefFromIndexedListIterator(iterator), list);
}

void AttributeBytesNameSpaces::GetAttributeBytesRawList(AttributeBytes const& record, AttributeBytesRawList& list) const {
  AttributeBytesValue const& value = record.GetAttributeBytesValue();
  if (!value.IsList())
    TLM_AB_THROW(ExceptionAttributeValueTypeMismatch, kSourceFile, u"AttributeBytesNameSpaces::GetAttributeBytesRawList");
  value.GetListValue().GetValue(list);
}

void AttributeBytesNameSpaces::SetNameSpaceAttributes(AttributeBytesNameSpacesId const& id, AttributeBytesRawList list) {
  m_nameSpaces.SetAttributeBytes(id, AttributeBytesListValue(kKindOfList, list, true));
}

void AttributeBytesNameSpaces::DeleteNameSpaceAttributes(AttributeBytesNameSpacesId const& id) {
  m_nameSpaces.DeleteAttributesBytes(id);
}

void AttributeBytesNameSpaces::GetAttributeBytesNameSpacesState(ByteBuffer& state) const {
  ByteBuffer indexed;
  m_nameSpaces.GetAttributeBytesIndexedListState(indexed);
  ByteBuffer result;
  result.reserve(sizeof kSignature + 8 + indexed.size());
  result.appendLpbyte(kSignature, sizeof kSignature);
  result.append(gkoCurrentBuildDriverVersion.GetVersionAsByteBuffer());
  result.append(indexed);
  state = std::move(result);
}

DriverVersion AttributeBytesNameSpaces::ImportAttributeBytesNameSpacesState(ByteBuffer const& state) {
  static constexpr WCHAR kFunction[] = u"AttributeBytesNameSpaces::ImportAttributeBytesNameSpacesState";
  unsigned char* position = const_cast<unsigned char*>(state.data());
  unsigned int remaining = static_cast<unsigned int>(state.size());
  if (remaining < sizeof kSignature) TLM_AB_THROW(ExceptionNotEnoughBytesForDesiredDataType, kSourceFile, kFunction);
  if (std::memcmp(position, kSignature, sizeof kSignature) != 0)
    TLM_AB_THROW(ExceptionMissingOrBadAttributeBytesFormat, kSourceFile, kFunction);
  position += sizeof kSignature;
  remaining -= sizeof kSignature;
  DriverVersion version = DriverVersion::WalkBufferToGetDriverVersion(position, remaining);
  m_nameSpaces.ImportAttributeBytesIndexedListState(ByteBuffer(position, remaining));
  return version;
}

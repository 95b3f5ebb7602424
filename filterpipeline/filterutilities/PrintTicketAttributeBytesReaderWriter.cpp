// PrintTicketAttributeBytesReaderWriter: the private part located in a DEVMODE, property 1 read and
// unpacked per name space (through the thread's cache), and the commit that replaces property 1,
// moving the later properties whole, under a fresh CRC.
#include "PrintTicketAttributeBytesReaderWriter.h"

#include <cstring>
#include <utility>

#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "Crc32.h"
#include "ExceptionClasses.h"
#include "GlobalCaches.h"
#include "PrintTicketXmlDocument.h"
#include "TalmoException.h"
#include "TalmoThrow.h"

namespace {

/// Where in the driver-extra area the offset of the private part is kept: first, then second try.
constexpr DWORD kFirstOffsetField = 114;
constexpr DWORD kSecondOffsetField = 8;
constexpr DWORD kOemSignature = 0x544C4E31;
constexpr DWORD kCrcOffset = 56;
constexpr DWORD kCountOffset = 60;
constexpr DWORD kPropertiesOffset = 62;
constexpr DWORD kPropertyHeaderSize = 4;
constexpr WORD kAttributeStateId = 1;
constexpr DWORD kPartSize = PrintTicketAttributeBytesReaderWriter::kOemDevmodeSize;
/// The CRC covers the bytes from the count to the end of the part.
constexpr DWORD kCrcLength = kPartSize - kCountOffset;

DWORD ReadDword(unsigned char const* at) {
  DWORD value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
WORD ReadWord(unsigned char const* at) {
  WORD value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
void WriteDword(unsigned char* at, DWORD value) { std::memcpy(at, &value, sizeof value); }
void WriteWord(unsigned char* at, WORD value) { std::memcpy(at, &value, sizeof value); }

// The part at the offset stored at `field` of the driver-extra area, when it is one of ours.
unsigned char* CandidateAt(DEVMODEW* devmode, DWORD field) {
  unsigned char* extra = reinterpret_cast<unsigned char*>(devmode) + devmode->dmSize;
  const DWORD extraSize = devmode->dmDriverExtra;
  const DWORD offset = ReadWord(extra + field);
  if (offset == 0 || offset + 12 >= extraSize || extraSize < offset + kPartSize) return nullptr;
  unsigned char* part = extra + offset;
  if (ReadDword(part) != kPartSize || ReadDword(part + 4) != kOemSignature) return nullptr;
  return part;
}

/// Where property 1 lies in a part: the offset of its header and its length; found is false when
/// the walk ends first (a header or bytes running past the part end it too).
struct StatePlace {
  bool found = false;
  DWORD at = 0;
  DWORD length = 0;
};

StatePlace FindAttributeState(unsigned char const* part) {
  StatePlace place;
  const WORD count = ReadWord(part + kCountOffset);
  DWORD at = kPropertiesOffset;
  for (WORD i = 0; i < count; ++i) {
    if (at + kPropertyHeaderSize > kPartSize) break;
    const WORD id = ReadWord(part + at);
    const DWORD length = ReadWord(part + at + 2);
    if (at + kPropertyHeaderSize + length > kPartSize) break;
    if (id == kAttributeStateId) {
      place.found = true;
      place.at = at;
      place.length = length;
      break;
    }
    at += kPropertyHeaderSize + length;
  }
  return place;
}

/// The end of the last property the count names, when every one lies within the part; otherwise
/// the part's end (what follows cannot be told apart from properties).
DWORD UsedEnd(unsigned char const* part) {
  const WORD count = ReadWord(part + kCountOffset);
  DWORD at = kPropertiesOffset;
  for (WORD i = 0; i < count; ++i) {
    if (at + kPropertyHeaderSize > kPartSize) return kPartSize;
    const DWORD length = ReadWord(part + at + 2);
    if (at + kPropertyHeaderSize + length > kPartSize) return kPartSize;
    at += kPropertyHeaderSize + length;
  }
  return at;
}

}  // namespace

PrintTicketAttributeBytesReaderWriter::PrintTicketAttributeBytesReaderWriter() = default;

PrintTicketAttributeBytesReaderWriter::PrintTicketAttributeBytesReaderWriter(PrintTicketXmlDocument* document,
                                                                             bool bypassCache)
    : m_document(document), m_bypassCache(bypassCache) {}

PrintTicketAttributeBytesReaderWriter::~PrintTicketAttributeBytesReaderWriter() = default;

PrintTicketAttributeBytesReaderWriter& PrintTicketAttributeBytesReaderWriter::operator=(
    PrintTicketAttributeBytesReaderWriter& other) {
  if (this == &other) return *this;
  AttributeBytesReaderWriter::operator=(other);
  m_document = other.m_document;
  m_bypassCache = other.m_bypassCache;
  m_cachedNameSpace = other.m_cachedNameSpace;
  m_devmode = other.m_devmode;
  m_list = std::move(other.m_list);
  m_attributes = std::move(other.m_attributes);
  m_pendingState = std::move(other.m_pendingState);
  other.m_pendingState.clear();
  return *this;
}

void* PrintTicketAttributeBytesReaderWriter::GetOemDevmodeFromDevmode(DEVMODEW* devmode) {
  if (!devmode)
    TLM_THROW_EXCEPTION(ExceptionInvalidArgumentNullPointer, u"PrintTicketAttributeBytesReaderWriter::GetOemDevmodeFromDevmode", u"");
  if (devmode->dmDriverExtra >= kFirstOffsetField + 3)
    if (unsigned char* part = CandidateAt(devmode, kFirstOffsetField)) return part;
  if (devmode->dmDriverExtra > kSecondOffsetField + 2)
    if (unsigned char* part = CandidateAt(devmode, kSecondOffsetField)) return part;
  return nullptr;
}

DEVMODEW* PrintTicketAttributeBytesReaderWriter::GetPublicDevmodePtr() {
  return m_devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(m_devmode.data());
}

void PrintTicketAttributeBytesReaderWriter::SetDevmode(ByteBuffer const& devmode) {
  m_devmode = devmode;
  ClearCachedIndexedList();
}

void PrintTicketAttributeBytesReaderWriter::ClearCachedIndexedList() {
  m_attributes.reset();
  m_pendingState.clear();
  m_list.reset();
  m_cachedNameSpace = -1;
}

unsigned char* PrintTicketAttributeBytesReaderWriter::HeldOemDevmode() {
  // Bytes set by a caller are not trusted to hold the DEVMODE their sizes describe.
  if (m_devmode.size() < sizeof(DEVMODEW)) return nullptr;
  auto* dm = reinterpret_cast<DEVMODEW*>(m_devmode.data());
  if (static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra > m_devmode.size()) return nullptr;
  return static_cast<unsigned char*>(GetOemDevmodeFromDevmode(dm));
}

bool PrintTicketAttributeBytesReaderWriter::UnpackState(ByteBuffer const& state) {
  try {
    m_attributes = std::make_unique<PersistentAttributes>(state, false, nullptr);
    return true;
  } catch (TalmoException const&) {
    // Malformed state data reads as no settings, as a wrong CRC does.
    m_attributes.reset();
    return false;
  }
}

AttributeBytesIndexedList& PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef(
    AttributeBytesNameSpacesId const& id) {
  if (m_list && m_cachedNameSpace == id.GetNameSpaceId()) return *m_list;
  m_list = std::make_unique<AttributeBytesIndexedList>();
  m_cachedNameSpace = -1;
  m_attributes.reset();
  m_pendingState.clear();
  if (m_devmode.empty() && m_document) m_document->GetDevmodeFromPrintTicket(m_devmode);
  unsigned char const* part = m_devmode.empty() ? nullptr : HeldOemDevmode();
  if (!part) return *m_list;
  const DWORD crc = ReadDword(part + kCrcOffset);
  if (Crc32::GetCrc(part + kCountOffset, kCrcLength) != crc) return *m_list;
  const StatePlace place = FindAttributeState(part);
  const bool taken = place.found && place.length <= kMaxAttributeStateSize;
  if (!m_bypassCache && GlobalCaches::CheckXDevmodeAttributeBytesIndexedListCache(id, crc, *m_list) &&
      !m_list->IsEmpty()) {
    if (taken) m_pendingState = ByteBuffer(part + place.at + kPropertyHeaderSize, place.length);
  } else if (taken) {
    *m_list = AttributeBytesIndexedList();
    if (UnpackState(ByteBuffer(part + place.at + kPropertyHeaderSize, place.length))) {
      try {
        AttributeBytesRawList raw;
        m_attributes->GetAttributeBytesListForNameSpace(id, raw);
        m_list->ImportFromRawList(raw);
      } catch (TalmoException const&) {
        *m_list = AttributeBytesIndexedList();
        m_attributes.reset();
      }
    }
  }
  if (!m_list->IsEmpty()) m_cachedNameSpace = id.GetNameSpaceId();
  return *m_list;
}

AttributeBytesIndexedList const& PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef(
    AttributeBytesNameSpacesId const& id) const {
  return const_cast<PrintTicketAttributeBytesReaderWriter*>(this)->GetAttributeBytesIndexedListRef(id);
}

AttributeBytesIndexedList& PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef() {
  return GetAttributeBytesIndexedListRef(PersistentAttributes::GetDataModelDocPropNameSpaceId());
}

AttributeBytesIndexedList const& PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef() const {
  return const_cast<PrintTicketAttributeBytesReaderWriter*>(this)->GetAttributeBytesIndexedListRef();
}

HRESULT PrintTicketAttributeBytesReaderWriter::CommitChangesToPrintTicket() {
  // A list the thread's cache answered still has its state to unpack.
  if (!m_attributes && !m_pendingState.empty()) UnpackState(m_pendingState);
  if (!m_attributes || !m_list) return S_FALSE;
  AttributeBytesRawList documentList, capabilitiesList;
  documentList.ImportFromIndexedList(*m_list);
  m_attributes->GetAttributeBytesListForNameSpace(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(),
                                                  capabilitiesList);
  AttributeBytesNameSpaces nameSpaces;
  nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), documentList);
  nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), capabilitiesList);
  PersistentAttributes changed(*m_attributes);
  changed.SetAttributeBytesNameSpaces(nameSpaces);
  const ByteBuffer state = changed.GetPersistentAttributesState();
  if (state.size() > kMaxAttributeStateSize) return S_FALSE;
  if (!WritePersistedAttributesToDevmodePropertyBag(state)) return S_FALSE;
  *m_attributes = changed;
  m_pendingState.clear();
  if (m_document) m_document->AddOrReplacePageDevmodeSnapshotInPrintTicket(GetPublicDevmodePtr());
  return S_OK;
}

bool PrintTicketAttributeBytesReaderWriter::WritePersistedAttributesToDevmodePropertyBag(ByteBuffer const& state) {
  unsigned char* part = HeldOemDevmode();
  if (!part || state.size() > kMaxAttributeStateSize) return false;
  const StatePlace place = FindAttributeState(part);
  if (!place.found || place.length > kMaxAttributeStateSize) return false;
  const DWORD newLength = static_cast<DWORD>(state.size());
  const DWORD after = place.at + kPropertyHeaderSize + place.length;
  const DWORD newAfter = place.at + kPropertyHeaderSize + newLength;
  if (newLength > place.length) {
    // Growing: the later properties move whole or not at all, so the bag never loses a property
    // or keeps half of one under a CRC that vouches for it.
    const DWORD tail = UsedEnd(part) - after;
    if (newAfter + tail > kPartSize) return false;
    std::memmove(part + newAfter, part + after, tail);
  } else if (newLength < place.length) {
    std::memmove(part + newAfter, part + after, kPartSize - after);
    std::memset(part + kPartSize - (place.length - newLength), 0, place.length - newLength);
  }
  if (newLength > 0) std::memcpy(part + place.at + kPropertyHeaderSize, state.data(), newLength);
  WriteWord(part + place.at + 2, static_cast<WORD>(newLength));
  WriteDword(part + kCrcOffset, Crc32::GetCrc(part + kCountOffset, kCrcLength));
  return true;
}

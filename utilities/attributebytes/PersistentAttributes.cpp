// PersistentAttributes: the header rules, compression of the name-spaces state, lazy decoding
// and the import of state data from outside.
#include "PersistentAttributes.h"

#include <utility>

#include "AttributeBytesWire.h"
#include "CabCompressedBuffer.h"
#include "CurrentBuildDriverVersion.h"

namespace {

constexpr WCHAR kSourceFile[] = u"utilities\\attributebytes\\persistentattributes";

DWORD ReadLittleEndian32(unsigned char const* bytes) {
  return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
         static_cast<DWORD>(bytes[3]) << 24;
}

}  // namespace

AttributeBytesNameSpacesId const PersistentAttributes::skoDataModelDocPropNameSpace(1);
AttributeBytesNameSpacesId const PersistentAttributes::skoDataModelDevicePropNameSpace(2);
AttributeBytesNameSpacesId const PersistentAttributes::skoMsDeviceCapabilitiesNameSpace(3);

PersistentAttributes::PersistentAttributes() {
  PersistentAttributesHeaderType header;
  InitializeHeaderStructure(header);
  ByteBuffer empty;
  AttributeBytesNameSpaces().GetAttributeBytesNameSpacesState(empty);
  CreateStateDataFromComponents(header, empty, m_state);
}

PersistentAttributes::PersistentAttributes(ByteBuffer const& state, bool deferDecoding, DriverVersion* version) {
  DriverVersion found;
  ImportPersistentAttributesState(state, found, deferDecoding, true);
  if (version) *version = found;
}

PersistentAttributes::PersistentAttributes(AttributeBytesNameSpaces const& nameSpaces) {
  SetAttributeBytesNameSpaces(nameSpaces);
}

PersistentAttributes::PersistentAttributes(PersistentAttributes const& other)
    : m_state(other.m_state),
      m_decoded(other.m_decoded ? std::make_unique<AttributeBytesNameSpaces>(*other.m_decoded) : nullptr) {}

PersistentAttributes& PersistentAttributes::operator=(PersistentAttributes const& other) {
  if (this == &other) return *this;
  std::unique_ptr<AttributeBytesNameSpaces> decoded =
      other.m_decoded ? std::make_unique<AttributeBytesNameSpaces>(*other.m_decoded) : nullptr;
  m_state = other.m_state;
  m_decoded = std::move(decoded);
  return *this;
}

PersistentAttributes::~PersistentAttributes() = default;

bool PersistentAttributes::ImportPersistentAttributesState(ByteBuffer const& state, DriverVersion& version,
                                                           bool deferDecoding, bool raiseFailures) {
  static constexpr WCHAR kFunction[] = u"PersistentAttributes::ImportPersistentAttributesState";
  try {
    PersistentAttributesHeaderType header;
    ByteBuffer body;
    GetMajorComponentsFromStateDataBuffer(state, header, body);
    if (!IsCurrentVersionHeader(header))
      TLM_AB_THROW(ExceptionMissingOrBadPersistentAttributesFormat, kSourceFile, kFunction);
    version = header.version;
    if (deferDecoding) {
      m_state = state;
      return true;
    }
    ByteBuffer uncompressed;
    GetComponentsFromCompressedDataBuffer(body, uncompressed);
    auto decoded = std::make_unique<AttributeBytesNameSpaces>(uncompressed, nullptr);
    m_state = state;
    m_decoded = std::move(decoded);
    return true;
  } catch (ExceptionMissingOrBadPersistentAttributesFormat const&) {
    if (raiseFailures) throw;
  } catch (ExceptionMissingOrBadCompressedBufferFooter const&) {
    if (raiseFailures) throw;
  } catch (ExceptionCompression const&) {
    if (raiseFailures) throw;
  } catch (ExceptionIncompatibleCompressionFormat const&) {
    if (raiseFailures) throw;
  } catch (ExceptionFileOperationCompression const&) {
    if (raiseFailures) throw;
  } catch (ExceptionCabinetLibraryConstructionFailure const&) {
    if (raiseFailures) throw;
  }
  return false;
}

AttributeBytesNameSpaces PersistentAttributes::GetAttributeBytesNameSpaces() const {
  Decode();
  return *m_decoded;
}

void PersistentAttributes::GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId const& id,
                                                             AttributeBytesRawList& list) const {
  Decode();
  if (m_decoded->Exists(id))
    m_decoded->GetNameSpaceAttributes(id, list);
  else
    list = AttributeBytesRawList();
}

void PersistentAttributes::SetAttributeBytesNameSpaces(AttributeBytesNameSpaces const& nameSpaces) {
  auto decoded = std::make_unique<AttributeBytesNameSpaces>(nameSpaces);
  PersistentAttributesHeaderType header;
  InitializeHeaderStructure(header);
  ByteBuffer uncompressed;
  nameSpaces.GetAttributeBytesNameSpacesState(uncompressed);
  ByteBuffer state;
  CreateStateDataFromComponents(header, uncompressed, state);
  m_state = std::move(state);
  m_decoded = std::move(decoded);
}

bool PersistentAttributes::IsCurrentVersionHeader(PersistentAttributesHeaderType const& header) {
  return header.headerLength == kHeaderLength && header.formatId == kFormatId;
}

void PersistentAttributes::InitializeHeaderStructure(PersistentAttributesHeaderType& header) {
  header.headerLength = kHeaderLength;
  header.formatId = kFormatId;
  header.version = gkoCurrentBuildDriverVersion;
}

void PersistentAttributes::DumpStateData(ByteBuffer const& state, bool decode) {
  if (!decode) return;
  PersistentAttributes(state, false, nullptr);
}

void PersistentAttributes::GetMajorComponentsFromStateDataBuffer(ByteBuffer const& state,
                                                                 PersistentAttributesHeaderType& header,
                                                                 ByteBuffer& body) {
  if (state.size() < kHeaderLength)
    TLM_AB_THROW(ExceptionMissingOrBadPersistentAttributesFormat, kSourceFile,
                 u"PersistentAttributes::GetMajorComponentsFromStateDataBuffer");
  header.headerLength = ReadLittleEndian32(state.data());
  header.formatId = ReadLittleEndian32(state.data() + 4);
  unsigned char* position = const_cast<unsigned char*>(state.data() + 8);
  unsigned int remaining = 8;
  header.version = DriverVersion::WalkBufferToGetDriverVersion(position, remaining);
  body.assign(state.begin() + kHeaderLength, state.end());
}

void PersistentAttributes::GetComponentsFromCompressedDataBuffer(ByteBuffer const& body, ByteBuffer& uncompressed) {
  std::unique_ptr<CabCompressedBuffer> compressed = CabCompressedBuffer::CreateWithBufferState(body);
  ByteBuffer data;
  compressed->GetOriginalData(data);
  if (compressed->GetOriginalDataSize() < 0 || data.size() != static_cast<std::size_t>(compressed->GetOriginalDataSize()))
    TLM_AB_THROW(ExceptionMissingOrBadPersistentAttributesFormat, kSourceFile,
                 u"PersistentAttributes::GetComponentsFromCompressedDataBuffer");
  uncompressed = std::move(data);
}

void PersistentAttributes::GetComponentsFromStateDataBuffer(ByteBuffer const& state,
                                                            PersistentAttributesHeaderType& header,
                                                            ByteBuffer& uncompressed) {
  ByteBuffer body;
  GetMajorComponentsFromStateDataBuffer(state, header, body);
  GetComponentsFromCompressedDataBuffer(body, uncompressed);
}

void PersistentAttributes::CreateStateDataFromComponents(PersistentAttributesHeaderType const& header,
                                                         ByteBuffer const& uncompressed, ByteBuffer& state) {
  ByteBuffer result;
  result.append(ByteBuffer::createFromLongValue(static_cast<LONG>(header.headerLength)));
  result.append(ByteBuffer::createFromLongValue(static_cast<LONG>(header.formatId)));
  result.append(header.version.GetVersionAsByteBuffer());
  CabCompressedBuffer compressed;
  compressed.Store(uncompressed);
  result.append(compressed.GetCompressedBufferState());
  state = std::move(result);
}

void PersistentAttributes::GetStateData(PersistentAttributesHeaderType& header, ByteBuffer& uncompressed) const {
  GetComponentsFromStateDataBuffer(m_state, header, uncompressed);
}

void PersistentAttributes::SetStateData(PersistentAttributesHeaderType const& header, ByteBuffer const& uncompressed) {
  ByteBuffer state;
  CreateStateDataFromComponents(header, uncompressed, state);
  m_state = std::move(state);
}

void PersistentAttributes::ValidateCompressedData(ByteBuffer const& body) const {
  ByteBuffer discarded;
  GetComponentsFromCompressedDataBuffer(body, discarded);
}

void PersistentAttributes::Decode() const {
  if (m_decoded) return;
  PersistentAttributesHeaderType header;
  ByteBuffer uncompressed;
  GetStateData(header, uncompressed);
  m_decoded = uncompressed.empty() ? std::make_unique<AttributeBytesNameSpaces>()
                                   : std::make_unique<AttributeBytesNameSpaces>(uncompressed, nullptr);
}

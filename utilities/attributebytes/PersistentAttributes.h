// PersistentAttributes: the persisted, versioned and compressed form of a set of attribute-bytes
// name spaces (16-byte header, then a compressed-buffer state of the "ABNS" bytes).
#pragma once

#include <memory>

#include "AttributeBytesId.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "ByteBuffer.h"
#include "DriverVersion.h"
#include "tlmwin/types.h"

/// The first 16 bytes of the state data.
struct PersistentAttributesHeaderType {
  DWORD headerLength = 0;
  DWORD formatId = 0;
  DriverVersion version;
};

/// Owns valid state data and, once used, a decoded copy of its name spaces. Used by one thread.
class PersistentAttributes {
 public:
  static constexpr DWORD kHeaderLength = 16;
  static constexpr DWORD kFormatId = 0x20070001;

  /// The state of an empty set of name spaces, written by this build.
  PersistentAttributes();
  /// Imports state data, raising on malformed data; `version`, when given, receives the writer's version.
  PersistentAttributes(ByteBuffer const& state, bool deferDecoding, DriverVersion* version);
  explicit PersistentAttributes(AttributeBytesNameSpaces const& nameSpaces);
  PersistentAttributes(PersistentAttributes const& other);
  PersistentAttributes& operator=(PersistentAttributes const& other);
  ~PersistentAttributes();

  /// Imports state data. A malformed header or compressed body raises when `raiseFailures`, else
  /// answers false; on failure the object is unchanged. Faults in the name spaces always raise.
  bool ImportPersistentAttributesState(ByteBuffer const& state, DriverVersion& version, bool deferDecoding,
                                       bool raiseFailures);
  ByteBuffer GetPersistentAttributesState() const { return m_state; }
  DWORD GetPersistentAttributesStateSize() const { return static_cast<DWORD>(m_state.size()); }

  /// A copy of the decoded name spaces, decoding first when needed.
  AttributeBytesNameSpaces GetAttributeBytesNameSpaces() const;
  /// The list of name space `id`, or an empty list when it is absent.
  void GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId const& id, AttributeBytesRawList& list) const;
  /// Makes the state and the decoded copy those of `nameSpaces`, written by this build.
  void SetAttributeBytesNameSpaces(AttributeBytesNameSpaces const& nameSpaces);

  static AttributeBytesNameSpacesId const& GetDataModelDocPropNameSpaceId() { return skoDataModelDocPropNameSpace; }
  static AttributeBytesNameSpacesId const& GetDataModelDevicePropNameSpaceId() {
    return skoDataModelDevicePropNameSpace;
  }
  static AttributeBytesNameSpacesId const& GetMsDeviceCapabilitiesNameSpaceId() {
    return skoMsDeviceCapabilitiesNameSpace;
  }

  /// The data unchanged: 0x20070001 is the only format.
  static ByteBuffer UpgradeOldStateDataVersionIfNecessary(ByteBuffer const& state) { return state; }
  static bool IsCurrentVersionHeader(PersistentAttributesHeaderType const& header);
  /// {16, 0x20070001, this build's version}.
  static void InitializeHeaderStructure(PersistentAttributesHeaderType& header);
  /// Diagnostic: with `decode` decodes the data (raising what decoding raises); writes nothing.
  static void DumpStateData(ByteBuffer const& state, bool decode);
  void Dump(bool) const {}

 private:
  static void GetMajorComponentsFromStateDataBuffer(ByteBuffer const& state, PersistentAttributesHeaderType& header,
                                                    ByteBuffer& body);
  static void GetComponentsFromCompressedDataBuffer(ByteBuffer const& body, ByteBuffer& uncompressed);
  static void GetComponentsFromStateDataBuffer(ByteBuffer const& state, PersistentAttributesHeaderType& header,
                                               ByteBuffer& uncompressed);
  static void CreateStateDataFromComponents(PersistentAttributesHeaderType const& header,
                                            ByteBuffer const& uncompressed, ByteBuffer& state);
  void GetStateData(PersistentAttributesHeaderType& header, ByteBuffer& uncompressed) const;
  void SetStateData(PersistentAttributesHeaderType const& header, ByteBuffer const& uncompressed);
  void ValidateCompressedData(ByteBuffer const& body) const;
  // Builds the decoded copy from the state when there is none yet.
  void Decode() const;

  static AttributeBytesNameSpacesId const skoDataModelDocPropNameSpace;
  static AttributeBytesNameSpacesId const skoDataModelDevicePropNameSpace;
  static AttributeBytesNameSpacesId const skoMsDeviceCapabilitiesNameSpace;

  ByteBuffer m_state;
  mutable std::unique_ptr<AttributeBytesNameSpaces> m_decoded;
};

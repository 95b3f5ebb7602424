// DeviceStatusVONT: the device status fetched from the device's status web service as a
// printer-elements document in the maker's status format, and the device's directory-server
// settings for the LAN-fax phonebook.
#pragma once

#include <cstdint>

#include "DeviceStatus.h"

class DeviceStatusVONT : public DeviceStatus {
 public:
  DeviceStatusVONT(HANDLE printer, std::uint64_t ownerArgument);
  ~DeviceStatusVONT() override;

  /// Downloads the status document; an unreachable device or an empty answer keeps the previous
  /// status and answers true, an answer that is no printer-elements response answers false.
  bool Update() override;
  /// Reads the directory-server settings once; false without a port or a printer-elements answer.
  bool GetLDAPServerData() override;

  /// The query of a printer-attributes request for these attributes, every pasted value
  /// percent-encoded (the language, the user's name and domain).
  static CXString BuildRequestPath(CXString const& language, CXString const& user, CXString const& domain,
                                   char16_t const* requestedAttributes);
  /// Whether two status documents differ in more than their first creation time.
  static bool DocumentsDiffer(ByteBuffer const& stored, ByteBuffer const& answer);

  /// Reads the directory settings of a printer-elements answer (the platform's parser: no
  /// network, entities or DTD); false when it is no XML document.
  static bool ReadDirectoryDocument(ByteBuffer const& answer, _LDAPServerData& data);

  /// The status document last stored (any thread).
  ByteBuffer GetStatusDocument();

 private:
  /// The answer to the request for these attributes; false when the download failed or brought
  /// nothing.
  bool Download(char16_t const* requestedAttributes, ByteBuffer& answer);

  CXString m_language;
};

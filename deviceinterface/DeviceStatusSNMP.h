// DeviceStatusSNMP: the device status read from the device's SNMP agent: alerts, colorant levels,
// input trays, the saved-job disk and the directory-server settings, by controller family.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "DeviceStatus.h"


class DeviceStatusSNMP : public DeviceStatus {
 public:
  /// `model` is the model string of the device detection; an empty community means none.
  DeviceStatusSNMP(HANDLE printer, CXString const& model, CXString const& community, std::uint64_t ownerArgument);
  ~DeviceStatusSNMP() override;

  bool Update() override;
  bool GetLDAPServerData() override;

  bool UpdateStatusString();
  bool UpdateTonerLevels();
  bool UpdateTrayStatus();
  void UpdateSavedJobAbilities();

  bool GetVelmoorStatusStrings(std::vector<_AlertInfo>& alerts);
  bool GetCavrelMorvaneStatus(std::vector<_AlertInfo>& alerts);
  bool GetTonerLevels();
  bool Get36VelmoorTonerLevels();
  bool GetVelmoorTonerLevels();
  bool GetVelmoorTrayStatus(std::vector<_TrayState>& trays);
  bool GetCavrel4TrayStatus(std::vector<_TrayState>& trays);

  DataModelIds::tagValueEnum ConvertSNMPColorToTrayColor(CXString const& text);
  DataModelIds::tagValueEnum ConvertSNMPTrayIdToTrayId(CXString const& text);
  DataModelIds::tagValueEnum ConvertSNMPTypeToTrayType(CXString const& text);

  /// The SNMP requests (round trips) the readings have made so far.
  std::uint32_t GetRequestCount() const { return m_requests.load(); }

 protected:
  /// Sets the status family from the product data's controller family (each Update begins so).
  void SetStatusFamily();

 private:
  /// A transaction bound to the stop event with the community; it counts its requests here.
  class Transaction;
  int StatusFamily();
  /// The language index of the device's alert texts (walked once).
  std::int32_t LanguageIndex(Transaction& snmp);
  /// Reads the input table row by row; `readRow` asks for and reads a row's other columns.
  template <class ReadRow>
  bool ReadInputTable(std::vector<_TrayState>& trays, ReadRow readRow);

  CXString m_model;
  CXString m_community;
  CXString m_languageCode;
  CXString m_informationalText;
  std::atomic<std::uint32_t> m_requests{0};
};

// GetPrinterElementsResponse: the groups a WSD printer answered to GetPrinterElements.
#pragma once

#include <memory>

#include "PrinterConfigurationGroupData.h"
#include "PrinterDescriptionGroupData.h"
#include "PrinterStatusGroupData.h"

/// Owns at most one record of each kept group; copies are deep.
class GetPrinterElementsResponse {
 public:
  /// The groups that can be asked for, with the element each one names.
  enum GetPrinterElementsGroupEnum {
    PrinterDescription = 1,    ///< "wprt:PrinterDescription"
    PrinterStatus = 2,         ///< "wprt:PrinterStatus"
    PrinterConfiguration = 3,  ///< "wprt:PrinterConfiguration"
    PrinterCapabilities = 4,   ///< "wprt:PrinterCapabilities", not kept
    DefaultPrintTicket = 5,    ///< "wprt:DefaultPrintTicket", not kept
  };

  GetPrinterElementsResponse() = default;
  GetPrinterElementsResponse(GetPrinterElementsResponse const& other) { *this = other; }
  GetPrinterElementsResponse& operator=(GetPrinterElementsResponse const& other) {
    if (this == &other) return *this;
    m_description = Copy(other.m_description);
    m_status = Copy(other.m_status);
    m_configuration = Copy(other.m_configuration);
    return *this;
  }

  /// Null when the group was not asked for or not answered.
  PrinterDescriptionGroupData const* GetPrinterDescriptionGroupData() const { return m_description.get(); }
  PrinterStatusGroupData const* GetPrinterStatusGroupData() const { return m_status.get(); }
  PrinterConfigurationGroupData const* GetPrinterConfigurationGroupData() const { return m_configuration.get(); }

 private:
  friend class WsdReplyParser;
  template <class T>
  static std::unique_ptr<T> Copy(std::unique_ptr<T> const& from) {
    return from ? std::make_unique<T>(*from) : nullptr;
  }
  std::unique_ptr<PrinterDescriptionGroupData> m_description;
  std::unique_ptr<PrinterStatusGroupData> m_status;
  std::unique_ptr<PrinterConfigurationGroupData> m_configuration;
};

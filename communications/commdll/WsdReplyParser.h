// WsdReplyParser: reads a device's SOAP 1.2 reply to GetPrinterElements into a response.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "GetPrinterElementsResponse.h"

/// Reads one reply (at most 64 KiB, no document type declaration) with network access, entity
/// substitution and DTD loading off.
class WsdReplyParser {
 public:
  static constexpr std::size_t kMaxReply = 64 * 1024;

  /// What a reply said.
  enum class Outcome {
    Response,  ///< a GetPrinterElementsResponse; `response` is set
    Fault,     ///< a SOAP fault; `fault` holds its code and reason
    Invalid,   ///< not a reply this request can take
    Refused,   ///< a reply to another message: its RelatesTo is not the request's MessageID
  };

  /// `groups` are the groups asked for, in order; `cpssNamespace` the maker's extension namespace;
  /// `messageId` the request's MessageID, which the reply's RelatesTo must name (no check when
  /// the request went without one).
  WsdReplyParser(std::vector<int> groups, std::string cpssNamespace, std::string messageId = {});

  Outcome Parse(char const* bytes, std::size_t length);

  std::unique_ptr<GetPrinterElementsResponse> TakeResponse() { return std::move(m_response); }
  std::string const& Fault() const { return m_fault; }

 private:
  std::vector<int> m_groups;
  std::string m_cpss;
  std::string m_messageId;
  std::unique_ptr<GetPrinterElementsResponse> m_response;
  std::string m_fault;
};

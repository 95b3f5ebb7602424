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
  };

  /// `groups` are the groups asked for, in order; `cpssNamespace` the maker's extension namespace.
  WsdReplyParser(std::vector<int> groups, std::string cpssNamespace);

  Outcome Parse(char const* bytes, std::size_t length);

  std::unique_ptr<GetPrinterElementsResponse> TakeResponse() { return std::move(m_response); }
  std::string const& Fault() const { return m_fault; }

 private:
  std::vector<int> m_groups;
  std::string m_cpss;
  std::unique_ptr<GetPrinterElementsResponse> m_response;
  std::string m_fault;
};

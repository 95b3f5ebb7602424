// DeviceStatusVONT: the status document's download and comparison, and the directory-server
// settings read from the service's answer.
#include "DeviceStatusVONT.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "CriticalResource.h"
#include "MicrosoftXmlParser.h"
#include "NetworkLibrary.h"
#include "UrlQueryValue.h"
#include "TextResourceLoader.h"
#include "User.h"
#include "XmlDomDocument.h"
#include "XmlDomElement.h"
#include "XmlDomNode.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

namespace {

constexpr DWORD kTimeLimitMs = 5000;
constexpr std::string_view kResponseName = "<GetPrinterElementsResponse";
constexpr std::string_view kCreationStart = "<date-time-at-creation syntax";
constexpr std::string_view kCreationEnd = "</date-time-at-creation>";
constexpr char16_t kStatusAttributes[] =
    u"input-trays-col,colorant-housing-col,alert-status-col,installable-options-actual-col";
constexpr char16_t kDirectoryAttributes[] = u"ldap-col";

std::string_view Text(ByteBuffer const& bytes) {
  return std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size());
}

// The text without its first creation-time element (opening to closing tag).
std::string WithoutCreationTime(std::string_view text) {
  std::size_t const start = text.find(kCreationStart);
  if (start == std::string_view::npos) return std::string(text);
  std::size_t const end = text.find(kCreationEnd, start);
  if (end == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, start));
  out += text.substr(end + kCreationEnd.size());
  return out;
}

// A port given as a number, rounded to an integer (0 for no number, clamped to 32 bits).
std::int32_t RoundedPort(CXString const& text) {
  std::string const narrow = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text));
  double const value = std::strtod(narrow.c_str(), nullptr);
  if (!(value > INT32_MIN)) return value < 0 ? INT32_MIN : 0;
  if (value > INT32_MAX) return INT32_MAX;
  return static_cast<std::int32_t>(std::lround(value));
}

}  // namespace

DeviceStatusVONT::DeviceStatusVONT(HANDLE printer, std::uint64_t ownerArgument) : DeviceStatus(ownerArgument) {
  bool const texts = printer ? TextResourceLoader::Initialize(printer, false)
                             : TextResourceLoader::InitializeByUsingFirstAvailableThreadData();
  if (texts) m_language = TextResourceLoader::GetCurrentLanguage();
}

DeviceStatusVONT::~DeviceStatusVONT() { ShutDownThreads(); }

CXString DeviceStatusVONT::BuildRequestPath(CXString const& language, CXString const& user, CXString const& domain,
                                            char16_t const* requestedAttributes) {
  return CXString(u"get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=") +
         PercentEncodedQueryValue(language) + u"&document-format=application%2Foctet-stream&job-originating-user-name=" +
         PercentEncodedQueryValue(user) + u"&job-originating-user-domain=" + PercentEncodedQueryValue(domain) +
         u"&requested-attributes=" + requestedAttributes;
}

bool DeviceStatusVONT::DocumentsDiffer(ByteBuffer const& stored, ByteBuffer const& answer) {
  if (stored.size() != answer.size()) return true;
  return WithoutCreationTime(Text(stored)) != WithoutCreationTime(Text(answer));
}

ByteBuffer DeviceStatusVONT::GetStatusDocument() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_statusDocument;
}

bool DeviceStatusVONT::Download(char16_t const* requestedAttributes, ByteBuffer& answer) {
  NetlinkEntries const* network = NetworkLibrary::Entries();
  if (!network) return false;
  CXString user, domain;
  User::GetCurrentUserName(user);
  User::GetCurrentUsersDomain(domain);
  CXString const path = BuildRequestPath(m_language, user, domain, requestedAttributes);
  answer.clear();
  return network->downloadHttpContent(GetPortName(), path, GetStopEvent(), TimeLimitWithinDeadline(kTimeLimitMs), answer, nullptr) &&
         !answer.empty();
}

bool DeviceStatusVONT::Update() {
  try {
    ByteBuffer answer;
    if (!Download(kStatusAttributes, answer)) return true;  // a silent device keeps its last status
    if (Text(answer).find(kResponseName) == std::string_view::npos) return false;
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    if (DocumentsDiffer(m_statusDocument, answer)) {
      m_statusDocument = answer;
      m_updatePending = true;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool DeviceStatusVONT::ReadDirectoryDocument(ByteBuffer const& answer, _LDAPServerData& data) {
  try {
    // The platform's parser: no network access, no external entities, no DTD.
    MicrosoftXmlParser parser(CXString(), false);
    parser.parse(answer.data(), static_cast<unsigned long>(answer.size()));
    std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    std::unique_ptr<XmlDomElement> root = document ? document->getDocumentElement() : nullptr;
    if (!root || !*root) return false;
    // The document element's first child element (white space before it is no element).
    std::unique_ptr<XmlDomNode> first = root->getAsDomNode()->getFirstChild();
    while (first && *first && !first->isElementNode()) first = first->getNextSibling();
    auto text = [&](char16_t const* name, CXString& out) {
      if (!first || !*first) return false;
      std::unique_ptr<XmlDomNode> found = first->FindNamedChildElementNodeRecursive(CXString(name), 0);
      if (!found || !*found) return false;
      out = found->GetTextValue();
      return true;
    };
    CXString port;
    text(u"ldap-backup-host", data.backupHost);
    text(u"ldap-backup-ipv4", data.backupAddress);
    if (text(u"ldap-backup-port", port)) data.backupPort = RoundedPort(port);
    text(u"ldap-email-address", data.emailAttribute);
    text(u"ldap-fax-number", data.faxNumberAttribute);
    text(u"ldap-primary-host", data.primaryHost);
    text(u"ldap-primary-ipv4", data.primaryAddress);
    if (text(u"ldap-primary-port", port)) data.primaryPort = _wtoi(static_cast<LPCWSTR>(port));
    text(u"ldap-search-root", data.searchRoot);
    return true;
  } catch (...) {
    return false;
  }
}

bool DeviceStatusVONT::GetLDAPServerData() {
  if (GetPortName().IsEmpty()) return false;
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    if (m_directoryDataFetched) return true;
  }
  try {
    ByteBuffer answer;
    if (!Download(kDirectoryAttributes, answer) || Text(answer).find(kResponseName) == std::string_view::npos)
      return false;
    _LDAPServerData data;
    if (!ReadDirectoryDocument(answer, data)) return false;
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    m_ldap = data;
    m_directoryDataFetched = true;
    return true;
  } catch (...) {
    return false;
  }
}

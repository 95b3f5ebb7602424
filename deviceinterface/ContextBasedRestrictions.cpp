// ContextBasedRestrictions: the download of the restrictions document, its check and its cache.
#include "ContextBasedRestrictions.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "Application.h"
#include "CriticalResource.h"
#include "NetworkLibrary.h"
#include "UrlQueryValue.h"
#include "User.h"
#include "tlmwin/unicode.h"

namespace {

constexpr char16_t kUserStore[] = u"PrinterDriver";
constexpr char16_t kProtocolsValue[] = u"TCBRRetrievalProtocols";
constexpr char16_t kVontSupport[] = u"VONT_SUPPORT";
constexpr char16_t kCbrSupport[] = u"CBR_SUPPORT";
constexpr char16_t kJobTrackerName[] = u"tlmjobtKq";
// The unique name of the restrictions feature, the document's root element.
constexpr std::string_view kRootName = "context-based-restrictions";
constexpr DWORD kTimeLimitMs = 3000;
constexpr int kPendraFamily = 8430;

}  // namespace

bool IsContextBasedRestrictionsDevice(CXString const& cbrSupport, int controllerFamily, double platformVersion) {
  std::string text = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(cbrSupport));
  char* end = nullptr;
  double value = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
  if (value >= 0.9) return true;
  return controllerFamily == kPendraFamily && platformVersion >= 3.7;
}

CXString ContextBasedRestrictions::BuildRequestPath(CXString const& user, CXString const& application, bool vont) {
  std::u16string name = static_cast<LPCWSTR>(PercentEncodedQueryValue(user));
  if (!vont) return CXString((u"device.xml?&cbr=1&username=" + name).c_str());
  std::u16string path =
      u"get-context-based-restrictions?attributes-charset=utf-8&attributes-natural-language=en-us"
      u"&requesting-user-name=" + name + u"&user-name=" + name;
  if (application.CompareNoCase(kJobTrackerName) != 0)
    path += u"&applications=" + std::u16string(static_cast<LPCWSTR>(PercentEncodedQueryValue(application)));
  return CXString(path.c_str());
}

bool ContextBasedRestrictions::IsRestrictionsDocument(ByteBuffer const& answer) {
  std::string_view text(reinterpret_cast<char const*>(answer.data()), answer.size());
  return !text.empty() && text.find(kRootName) != std::string_view::npos;
}

ContextBasedRestrictions::ContextBasedRestrictions()
    : ThreadedBidi(DataModelIds::EVENT_ANY, DATA_MODEL_MODE_NONE, CXString(u"XContextBasedRestrictions"),
                   kCommonCacheSeed, -1) {}

ContextBasedRestrictions::~ContextBasedRestrictions() { ShutDownThreads(); }

bool ContextBasedRestrictions::ProceedWithBidi() {
  ProductData& product = GetProductData();
  return IsContextBasedRestrictionsDevice(product.GetInfo(CXString(kCbrSupport)), product.GetControllerFamily(),
                                          product.GetPlatformVersion());
}

HANDLE ContextBasedRestrictions::RunDownloadThread() {
  return StartDownloadThread(CXString(u"LoadCBRsFromDevice"), [this] {
    {
      OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
      m_downloaded = false;
    }
    if (GetPortName().IsEmpty()) return false;
    // The preferred retrieval protocol; HTTP is the only one, so every value leads to one download.
    long fallback = GetProductData().GetControllerFamily() == kPendraFamily ? 0 : 3;
    User(CXString(kUserStore)).GetUserDataLongFromRegistry(GetCacheKey(), CXString(kProtocolsValue), fallback, false);
    return LoadTCBRViaHTTP();
  });
}

bool ContextBasedRestrictions::LoadTCBRViaHTTP() {
  NetlinkEntries const* network = NetworkLibrary::Entries();
  if (!network) return false;
  ByteBuffer answer;
  bool vont = !GetProductData().GetInfo(CXString(kVontSupport)).IsEmpty();
  CXString application = vont ? Application().GetCallingApplicationFilenameWithoutExtensionOrSpaces() : CXString();
  CXString path = BuildRequestPath(User::GetUserNameW(), application, vont);
  if (!network->downloadHttpContent(GetPortName(), path, GetStopEvent(), kTimeLimitMs, answer, nullptr)) return false;
  if (!IsRestrictionsDocument(answer)) return false;
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_downloadedDocument = answer;
  m_downloaded = true;
  return true;
}

bool ContextBasedRestrictions::GetCBRs(ByteBuffer& document) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  document = m_downloaded && !m_downloadedDocument.empty() ? m_downloadedDocument : m_cachedDocument;
  return !document.empty();
}

bool ContextBasedRestrictions::HasDownloadedDocument() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_downloaded && !m_downloadedDocument.empty();
}

bool ContextBasedRestrictions::ProvideCacheDataBytes(ByteBuffer& bytes) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  if (!m_downloaded || m_downloadedDocument.empty()) return false;
  bytes = m_downloadedDocument;
  return true;
}

bool ContextBasedRestrictions::UnpackCachedDataBytes(ByteBuffer& bytes) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_cachedDocument = bytes;
  return true;
}

// XMLConfigFileManager: parsing the policy, the data cache of the result and the Sdr values.
#include "XMLConfigFileManager.h"

#include "DataCache.h"
#include "ExceptionClasses.h"
#include "MicrosoftXmlParser.h"
#include "OperatingSystem.h"
#include "User.h"
#include "XMLConfigFileParser.h"
#include "XmlDomDocument.h"
#include "XmlDomElement.h"
#include "XmlDomNode.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/ui.h"

const CXString XMLConfigFileManager::s_CacheName(u"XMLConfiguration");
const CXString XMLConfigFileManager::s_SdrSubKey(u"SdrConfiguration");
const CXString XMLConfigFileManager::s_SdrConfigFile(u"SdrConfigFile");
const CXString XMLConfigFileManager::s_SdrTimeStampLow(u"SdrConfigTimeStampLow");
const CXString XMLConfigFileManager::s_SdrTimeStampHigh(u"SdrConfigTimeStampHigh");
const CXString XMLConfigFileManager::s_SdrModelAndQueue(u"Talmo Sendara Driver");

namespace {

const CXString kProduct(u"PrinterDriver");
constexpr WCHAR kModelValue[] = u"Model";
constexpr WCHAR kQueueValue[] = u"Queue";
constexpr WCHAR kDataValue[] = u"Data";
constexpr WCHAR kParseErrorTitle[] = u"Configuration File Parse Error";
constexpr bool kWithVersion = true;

}  // namespace

XMLConfigFileManager::XMLConfigFileManager() {
  try {
    m_pCache = std::make_unique<DataCache>(HKEY_CURRENT_USER, s_CacheName, 0xFFFFFFFFu, true);
  } catch (ExceptionDataCacheFailure const&) {
  }
}

XMLConfigFileManager::~XMLConfigFileManager() = default;

bool XMLConfigFileManager::ShouldPopMessageBoxOnException() {
  User machine(HKEY_LOCAL_MACHINE, kProduct);
  return machine.GetUserDataBooleanFromRegistry(CXString(u"Configuration"), CXString(u"ShowParseErrors"), false,
                                                kWithVersion);
}

void XMLConfigFileManager::ClearCache() {
  if (!m_pCache) return;
  m_pCache->DeleteCache(kDataValue, true);
  m_pCache.reset();
}

bool XMLConfigFileManager::ParseConfigurationFile(ByteBuffer const& policy, ByteBuffer& output, CXString const& model,
                                                  CXString const& queue) {
  CXString message;
  try {
    MicrosoftXmlParser parser(u"xxx", false);
    parser.parse(policy.getLpbyte(), static_cast<unsigned long>(policy.size()));
    std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    std::unique_ptr<XmlDomElement> root = document->getDocumentElement();
    std::unique_ptr<XmlDomNode> rootNode = root->getAsDomNode();
    XMLConfigFileParser(model, queue).Parse(*rootNode, output);
    return true;
  } catch (ExceptionXMLConfigurationFileParseFailed const& failure) {
    message = failure.GetExceptionMesage();
  } catch (...) {
    message = u"Unknown error parsing Configuration File";
  }
  try {
    if (ShouldPopMessageBoxOnException()) MessageBoxW(nullptr, message, kParseErrorTitle, MB_OK);
  } catch (...) {
  }
  return false;
}

bool XMLConfigFileManager::GetCommonConfigurationData(ByteBuffer& output, CXString const& model, CXString const& queue,
                                                      bool allowCheck) {
  ByteBuffer policy;
  DefaultsConfigurationManager defaults;
  if (defaults.GetCommonFeatureDefaults(policy, allowCheck) == DefaultsConfigurationManager::NoCommonDefaults) {
    ClearCache();
    return false;
  }
  // The result is made from the policy every time rather than taken from the cache: the cache
  // lies in the user's own hive, and an administrator's enforced settings must not come from a
  // value the user can rewrite. The cache is rewritten only when the result changed.
  if (!ParseConfigurationFile(policy, output, model, queue)) {
    ClearCache();
    return false;
  }
  if (m_pCache) {
    ByteBuffer cached;
    m_pCache->GetCachedBytesValue(kDataValue, cached);
    bool same = m_pCache->GetCachedStringValue(kModelValue, CXString()).Compare(model) == 0 &&
                m_pCache->GetCachedStringValue(kQueueValue, CXString()).Compare(queue) == 0 && cached == output;
    if (!same) {
      m_pCache->SetCachedValue(kModelValue, model, false);
      m_pCache->SetCachedValue(kQueueValue, queue, false);
      if (!output.empty())
        m_pCache->SetCachedValue(kDataValue, output, false);
      else
        m_pCache->DeleteCache(kDataValue, false);
    }
  }
  return !output.empty();
}

void XMLConfigFileManager::DeleteSdrValues() {
  User user(HKEY_CURRENT_USER, kProduct);
  user.DeleteUserDataInRegistry(s_SdrSubKey, s_SdrConfigFile, kWithVersion);
  user.DeleteUserDataInRegistry(s_SdrSubKey, s_SdrTimeStampLow, kWithVersion);
  user.DeleteUserDataInRegistry(s_SdrSubKey, s_SdrTimeStampHigh, kWithVersion);
}

DefaultsConfigurationManager::CommonDefaultsSource XMLConfigFileManager::GetSdrConfigData(ByteBuffer& output) {
  ByteBuffer policy;
  DefaultsConfigurationManager defaults;
  if (defaults.GetCommonFeatureDefaults(policy, true) == DefaultsConfigurationManager::NoCommonDefaults) {
    DeleteSdrValues();
    return DefaultsConfigurationManager::NoCommonDefaults;
  }
  User user(HKEY_CURRENT_USER, kProduct);
  FILETIME fileTime{};
  if (!defaults.GetConfigFileModifiedTime(fileTime)) fileTime = FILETIME{};
  FILETIME storedTime{
      static_cast<DWORD>(user.GetUserDataLongFromRegistry(s_SdrSubKey, s_SdrTimeStampLow, 0, kWithVersion)),
      static_cast<DWORD>(user.GetUserDataLongFromRegistry(s_SdrSubKey, s_SdrTimeStampHigh, 0, kWithVersion))};
  bool newer = CompareFileTime(&fileTime, &storedTime) > 0;

  // As for the common data: the stored document is the user's to change, so it is compared with
  // what the policy gives and never applied in its place.
  ByteBuffer result;
  if (!ParseConfigurationFile(policy, result, s_SdrModelAndQueue, s_SdrModelAndQueue)) {
    DeleteSdrValues();
    return DefaultsConfigurationManager::NoCommonDefaults;
  }
  if (newer) {
    user.StoreUserDataLongInRegistry(s_SdrSubKey, s_SdrTimeStampLow, false, static_cast<long>(fileTime.dwLowDateTime),
                                     kWithVersion);
    user.StoreUserDataLongInRegistry(s_SdrSubKey, s_SdrTimeStampHigh, false, static_cast<long>(fileTime.dwHighDateTime),
                                     kWithVersion);
  }
  ByteBuffer stored = user.GetUserDataBytesFromRegistry(s_SdrSubKey, s_SdrConfigFile, ByteBuffer(), kWithVersion);
  if (!stored.empty() && stored == result) {
    output = result;
    return DefaultsConfigurationManager::CommonDefaultsStored;
  }
  if (!newer && result.empty()) {
    user.DeleteUserDataInRegistry(s_SdrSubKey, s_SdrConfigFile, kWithVersion);
    return DefaultsConfigurationManager::NoCommonDefaults;
  }
  user.StoreUserDataBytesInRegistry(s_SdrSubKey, s_SdrConfigFile, false, result, kWithVersion);
  output = result;
  return DefaultsConfigurationManager::CommonDefaultsFromFile;
}

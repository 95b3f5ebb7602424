// CommonConfigurationDataManager: reading and storing normalised policy documents and the merge
// of enforced settings.
#include "CommonConfigurationDataManager.h"

#include <memory>

#include "ByteBuffer.h"
#include "MicrosoftXmlParser.h"
#include "User.h"
#include "XMLConfigFileManager.h"
#include "XMLConfigFileParser.h"
#include "XmlDomDocument.h"
#include "XmlDomElement.h"
#include "XmlDomNode.h"
#include "tlmwin/registry.h"

const CXString CommonConfigurationDataManager::s_EnforcedSetting(u"EnforcedSetting");

namespace {

const CXString kProduct(u"PrinterDriver");
const CXString kSdrSubKey(u"SdrConfiguration");
const CXString kSdrDefaultFile(u"SdrDefaultFile");
constexpr bool kWithVersion = true;

/// Appends the entries of a normalised document; false when it does not parse.
bool ReadEntries(ByteBuffer const& bytes, std::vector<ConfigDataStruct>& entries) {
  try {
    MicrosoftXmlParser parser(u"xxx", false);
    parser.parse(bytes.getLpbyte(), static_cast<unsigned long>(bytes.size()));
    std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    std::unique_ptr<XmlDomElement> root = document->getDocumentElement();
    std::unique_ptr<XmlDomNode> rootNode = root->getAsDomNode();
    XMLConfigFileParser::ParseCachedData(*rootNode, entries);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool CommonConfigurationDataManager::GetCommonConfigurationSettings(std::vector<ConfigDataStruct>& entries,
                                                                    CXString const& model, CXString const& queue,
                                                                    bool allowCheck) {
  ByteBuffer bytes;
  {
    XMLConfigFileManager manager;
    if (!manager.GetCommonConfigurationData(bytes, model, queue, allowCheck) || bytes.empty()) return true;
  }
  return ReadEntries(bytes, entries);
}

bool CommonConfigurationDataManager::GetSdrDefaultsData(std::vector<ConfigDataStruct>& entries) {
  User user(HKEY_CURRENT_USER, kProduct);
  ByteBuffer stored = user.GetUserDataBytesFromRegistry(kSdrSubKey, kSdrDefaultFile, ByteBuffer(), kWithVersion);
  if (!stored.empty()) ReadEntries(stored, entries);
  return !entries.empty();
}

void CommonConfigurationDataManager::PersistSdrDefaultsData(std::vector<ConfigDataStruct> const& entries) {
  ByteBuffer serialised;
  if (!XMLConfigFileParser::SerialiseEntries(entries, serialised)) return;
  User user(HKEY_CURRENT_USER, kProduct);
  user.StoreUserDataBytesInRegistry(kSdrSubKey, kSdrDefaultFile, false, serialised, kWithVersion);
}

DefaultsConfigurationManager::CommonDefaultsSource CommonConfigurationDataManager::GetAdminConfigurationDataForSdr(
    std::vector<ConfigDataStruct>& entries) {
  ByteBuffer bytes;
  DefaultsConfigurationManager::CommonDefaultsSource source;
  {
    XMLConfigFileManager manager;
    source = manager.GetSdrConfigData(bytes);
  }
  if (source != DefaultsConfigurationManager::NoCommonDefaults && !bytes.empty() && !ReadEntries(bytes, entries))
    return DefaultsConfigurationManager::NoCommonDefaults;
  return source;
}

bool CommonConfigurationDataManager::GetSdrConfigurationSettings(std::vector<ConfigDataStruct>& entries) {
  if (!GetSdrDefaultsData(entries))
    return GetAdminConfigurationDataForSdr(entries) != DefaultsConfigurationManager::NoCommonDefaults;
  std::vector<ConfigDataStruct> admin;
  if (GetAdminConfigurationDataForSdr(admin) == DefaultsConfigurationManager::NoCommonDefaults) return true;
  for (ConfigDataStruct const& enforced : admin) {
    if (enforced.m_sBehavior.Compare(s_EnforcedSetting) != 0) continue;
    for (ConfigDataStruct& entry : entries) {
      if (entry.m_sFeatureName.Compare(enforced.m_sFeatureName) != 0) continue;
      entry.m_sSetting = enforced.m_sSetting;
      entry.m_sBehavior = enforced.m_sBehavior;
    }
  }
  return true;
}

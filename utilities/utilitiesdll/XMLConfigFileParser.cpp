// XMLConfigFileParser: the policy walk, the name patterns and the normalised document.
#include "XMLConfigFileParser.h"

#include <memory>

#include "ExceptionClasses.h"
#include "MicrosoftXmlParser.h"
#include "TalmoThrow.h"
#include "XmlDomDocument.h"
#include "XmlDomElement.h"
#include "XmlDomNode.h"
#include "XmlOutputCallback.h"

namespace {

constexpr WCHAR kFeature[] = u"Feature";
constexpr WCHAR kQueue[] = u"Queue";
constexpr WCHAR kModel[] = u"Model";
constexpr WCHAR kSetting[] = u"Setting";
constexpr WCHAR kName[] = u"Name";
constexpr WCHAR kBehavior[] = u"Behavior";
constexpr WCHAR kMatchAll[] = u"*";
constexpr WCHAR kDefaultBehavior[] = u"Default";

/// The template of the normalised document (85 bytes).
constexpr char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ConfigurationPolicy>\r\n</ConfigurationPolicy>";

[[noreturn]] void ParseFailed(WCHAR const* function) {
  TLM_THROW_EXCEPTION(ExceptionXMLConfigurationFileParseFailed, function, u"");
}

bool IsNamed(XmlDomNode& node, WCHAR const* name) { return node.getNodeName().Compare(name) == 0; }

/// One candidate rule of a Feature.
struct Candidate {
  CXString setting;
  CXString behavior;
};

}  // namespace

XMLConfigFileParser::XMLConfigFileParser(CXString const& model, CXString const& queue)
    : m_Model(model), m_Queue(queue) {}

XMLConfigFileParser::XMLConfigFileParser(XMLConfigFileParser const&) = default;

XMLConfigFileParser::~XMLConfigFileParser() = default;

void XMLConfigFileParser::Parse(XmlDomNode& root, ByteBuffer& output) {
  for (std::unique_ptr<XmlDomNode> child = root.getFirstChild(); child && *child; child = child->getNextSibling()) {
    CXString featureName;
    if (!IsNamed(*child, kFeature) || !child->GetAttribute(kName, featureName))
      ParseFailed(u"XMLConfigFileParser::Parse");
    ParseFeatureData(*child, featureName);
  }
  WriteOutput(output);
}

void XMLConfigFileParser::ParseFeatureData(XmlDomNode& feature, CXString const& featureName) {
  Candidate namedQueue, allQueues, namedModel, allModels;
  for (std::unique_ptr<XmlDomNode> child = feature.getFirstChild(); child && *child; child = child->getNextSibling()) {
    bool isQueue = IsNamed(*child, kQueue);
    if (!isQueue && !IsNamed(*child, kModel)) ParseFailed(u"XMLConfigFileParser::ParseFeatureData");
    CXString pattern;
    if (!child->GetAttribute(kName, pattern)) ParseFailed(u"XMLConfigFileParser::ParseFeatureData");
    Candidate* target = nullptr;
    if (pattern.Compare(kMatchAll) == 0)
      target = isQueue ? &allQueues : &allModels;
    else if (Match(isQueue ? m_Queue : m_Model, pattern, true))
      target = isQueue ? &namedQueue : &namedModel;
    if (target) ExtractSettingAndBehavior(*child, target->setting, target->behavior);
  }
  for (Candidate const* chosen : {&namedQueue, &allQueues, &namedModel, &allModels}) {
    if (chosen->setting.IsEmpty()) continue;
    m_Entries.push_back(ConfigDataStruct{featureName, chosen->setting, chosen->behavior});
    return;
  }
}

void XMLConfigFileParser::ExtractSettingAndBehavior(XmlDomNode& node, CXString& setting, CXString& behavior) {
  std::unique_ptr<XmlDomNode> first = node.getFirstChild();
  if (!first || !*first || !IsNamed(*first, kSetting) || !first->GetAttribute(kName, setting))
    ParseFailed(u"XMLConfigFileParser::ExtractSettingAndBehavior");
  if (!first->GetAttribute(kBehavior, behavior)) behavior = kDefaultBehavior;
}

bool XMLConfigFileParser::Match(CXString const& name, CXString const& pattern, bool ignoreCase) {
  CXString text = name;
  CXString wanted = pattern;
  if (ignoreCase) {
    text.MakeUpper();
    wanted.MakeUpper();
  }
  if (wanted.Find(u'*') < 0) return text.Compare(wanted) == 0;
  std::vector<CXString> pieces = wanted.Tokenize(u'*');
  CXString const& first = pieces.front();
  CXString const& last = pieces.back();
  if (wanted[0] != u'*' && text.Left(first.GetLength()).Compare(first) != 0) return false;
  if (!last.IsEmpty() && (text.GetLength() < last.GetLength() || text.Right(last.GetLength()).Compare(last) != 0))
    return false;
  int position = 0;
  for (CXString const& piece : pieces) {
    if (piece.IsEmpty()) continue;
    int found = text.Find(static_cast<LPCWSTR>(piece), position);
    if (found < 0) return false;
    position = found + piece.GetLength();
  }
  return true;
}

void XMLConfigFileParser::WriteOutput(ByteBuffer& output) {
  if (m_Entries.empty()) return;
  ByteBuffer serialised;
  if (SerialiseEntries(m_Entries, serialised)) output.append(serialised);
}

bool XMLConfigFileParser::SerialiseEntries(std::vector<ConfigDataStruct> const& entries, ByteBuffer& serialised) {
  try {
    MicrosoftXmlParser parser(u"xxx", false);
    parser.parse(reinterpret_cast<unsigned char const*>(kTemplate), sizeof kTemplate - 1);
    {
      std::unique_ptr<XmlDomDocument> document = parser.getDocument();
      std::unique_ptr<XmlDomElement> root = document->getDocumentElement();
      for (ConfigDataStruct const& entry : entries) {
        std::unique_ptr<XmlDomElement> feature = document->createElement(kFeature);
        feature->setAttribute(kName, entry.m_sFeatureName);
        std::unique_ptr<XmlDomElement> setting = document->createElement(kSetting);
        setting->setAttribute(kName, entry.m_sSetting);
        setting->setAttribute(kBehavior, entry.m_sBehavior);
        feature->appendChild(*setting);
        root->appendChild(*feature);
      }
    }
    XmlOutputByteBufferCallback callback(serialised);
    parser.convertToXmlStream(callback);
    return true;
  } catch (...) {
    return false;
  }
}

void XMLConfigFileParser::ParseCachedData(XmlDomNode& root, std::vector<ConfigDataStruct>& entries) {
  for (std::unique_ptr<XmlDomNode> child = root.getFirstChild(); child && *child; child = child->getNextSibling()) {
    ConfigDataStruct entry;
    if (!IsNamed(*child, kFeature) || !child->GetAttribute(kName, entry.m_sFeatureName))
      ParseFailed(u"XMLConfigFileParser::ParseCachedData");
    ExtractSettingAndBehavior(*child, entry.m_sSetting, entry.m_sBehavior);
    entries.push_back(entry);
  }
}

// XMLConfigFileParser: reduces a configuration policy to the entries that apply to one print
// queue and one printer model, and reads the normalised form of those entries back.
#pragma once

#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "ConfigDataStruct.h"

class XmlDomNode;

/// Lives for one Parse; failures of the policy's form raise ExceptionXMLConfigurationFileParseFailed.
class XMLConfigFileParser {
 public:
  /// Keeps references to the caller's model and queue names.
  XMLConfigFileParser(CXString const& model, CXString const& queue);
  XMLConfigFileParser(XMLConfigFileParser const& other);
  XMLConfigFileParser& operator=(XMLConfigFileParser const&) = delete;
  virtual ~XMLConfigFileParser();

  /// Reads the policy below `root` and writes the normalised document of its entries into
  /// `output` (nothing when there are none).
  void Parse(XmlDomNode& root, ByteBuffer& output);
  /// Appends the entries of a normalised document, in document order.
  static void ParseCachedData(XmlDomNode& root, std::vector<ConfigDataStruct>& entries);
  /// The normalised document of `entries` (the bare policy element when there are none) into the
  /// empty `serialised`; false when it cannot be made.
  static bool SerialiseEntries(std::vector<ConfigDataStruct> const& entries, ByteBuffer& serialised);

 protected:
  /// Chooses the entry of one Feature: a queue rule before a model rule, a rule with a pattern
  /// before the match-all one.
  void ParseFeatureData(XmlDomNode& feature, CXString const& featureName);
  /// The "Name" and "Behavior" ("Default" when absent) of the node's first child, a Setting.
  static void ExtractSettingAndBehavior(XmlDomNode& node, CXString& setting, CXString& behavior);
  /// Whether `name` matches `pattern`, whose "*" stand for any text.
  bool Match(CXString const& name, CXString const& pattern, bool ignoreCase);
  /// The normalised document of the entries; failures leave `output` as it was.
  void WriteOutput(ByteBuffer& output);

 private:
  CXString const& m_Model;
  CXString const& m_Queue;
  std::vector<ConfigDataStruct> m_Entries;
};

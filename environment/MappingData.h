// MappingData: one model mapping record (model name, SNMP system object id patterns, mapping
// text), its matching rules, the reader of the mapping-file format, and the cached-mappings record.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"

class Printer;

/// One model of a mapping file: a plain, copyable value.
class MappingData {
 public:
  MappingData() = default;
  /// Splits `key` at every comma: the model name, then the trimmed system object id patterns.
  MappingData(CXString const& key, CXString const& mappingText);

  CXString GetModel() const { return m_model; }
  std::vector<CXString> const& GetSysObjectIds() const { return m_sysObjectIds; }
  CXString GetMapData() const { return m_mapData; }
  void SetMapData(CXString const& mappingText) { m_mapData = mappingText; }
  void Clear();

  /// The value after the first "=" that follows the first occurrence of `key`, up to ";".
  CXString GetData(CXString const& key, Printer* printer) const;
  /// Word by word equality with every "Talmo" word left out.
  bool MatchesModel(CXString const& modelName) const;
  /// True when a pattern's dotted parts begin the id's dotted parts.
  bool MatchesSysObjectId(CXString const& sysObjectId) const;

  /// Reads the groups of a mapping file's text into `mappings` (mapping key to mapping text).
  static void ParseMappingText(CXString const& text, std::map<CXString, CXString>& mappings);

  /// The uncompressed cached-mappings record: a 32-bit count, then per entry the key and the text,
  /// each a 16-bit byte length and UTF-16LE characters. A part longer than 65535 bytes keeps its
  /// length cut to 16 bits and that many bytes.
  static ByteBuffer WriteCachedMappings(std::map<CXString, CXString> const& mappings);
  /// Reads a cached-mappings record in stored order, never past its end; of a damaged record the
  /// entries read completely before the damage are kept. False when the record is damaged.
  static bool ReadCachedMappings(ByteBuffer const& record, std::vector<std::pair<CXString, CXString>>& entries);

 private:
  CXString m_model;
  std::vector<CXString> m_sysObjectIds;
  CXString m_mapData;
};

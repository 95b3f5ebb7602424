// AutoConfigInfo: one entry of a model's auto-configuration mapping file (the OID it asks for,
// the feature or variable it sets and the table that maps the device's answer), the reading of
// the file into entries, and the cache record of the results.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "../communications/commdll/SimpleOID.h"

/// How the device's answer is matched; one value per header keyword of the mapping file.
enum AutoConfigMappingMode : std::int32_t {
  ACF_VALUE_EQUALS_MAP = 0,
  ACF_VALUE_CONTAINS_MAP = 1,
  ACF_SEQUENCE_EQUALS = 2,
  ACF_SEQUENCE_CONTAINS = 3,
  ACF_SEQUENCE_CONTAINS_OID = 4,
  ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH = 5,
};

struct AutoConfigInfo {
  CXString m_Oid;
  CXString m_FeatureName;
  std::vector<std::pair<CXString, CXString>> m_Mappings;
  std::int32_t m_MappingMode = -1;  ///< unset until a header keyword of the table sets it
  std::int32_t m_BestMatchIndex = -1;
  CXString m_Value;
  bool m_IsVariable = false;

  /// The feature value of the first pair that `text` matches by the entry's mode (in the
  /// priority modes only pairs before the best match so far); empty when none matches.
  CXString GetMappedValue(CXString const& text);
};

namespace AutoConfigMappings {

/// The header keyword's mode; -1 for a keyword outside the table.
std::int32_t ModeOfKeyword(CXString const& keyword);

/// The entries of an 8-bit mapping file. "model-default" lines count only when `firstRun` is set
/// and their model is `modelName` exactly. A block whose header keyword is not in the table is
/// skipped whole (up to its "end"), so that no entry runs with an unset mode.
std::vector<AutoConfigInfo> Parse(ByteBuffer const& file, CXString const& modelName, bool firstRun);

/// The text an answer is matched as: an INTEGER as its decimal number, a printable value as
/// itself, any other as upper-case hexadecimal pairs separated by blanks.
CXString AnswerText(SimpleOID const& answer);

/// The cache record: the count of the entries that are not variables, then each one's name and
/// value as 16-bit lengths and UTF-16LE bytes.
void WriteCacheBytes(std::vector<AutoConfigInfo> const& entries, ByteBuffer& bytes);
/// Appends the record's entries (name and value only) to `entries`. A count larger than what
/// the record holds reads the whole entries present and stops at the end.
void ReadCacheBytes(ByteBuffer const& bytes, std::vector<AutoConfigInfo>& entries);

}  // namespace AutoConfigMappings

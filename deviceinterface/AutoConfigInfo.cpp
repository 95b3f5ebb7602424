// AutoConfigInfo: matching of device answers, the mapping file's grammar and the cache record.
#include "AutoConfigInfo.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr char16_t kEnd[] = u"end";
constexpr char16_t kDefault[] = u"default";
constexpr char16_t kModelDefault[] = u"model-default";
constexpr char16_t kVariableMark[] = u"*VAR";
constexpr char kComment[] = "comment;";
constexpr std::size_t kMaxFieldBytes = 0xFFFE;  // a 16-bit length of whole UTF-16 units
constexpr int kAnswerUnits = 255;               // what a record's value holds

struct Keyword {
  char16_t const* text;
  std::int32_t mode;
};
constexpr Keyword kKeywords[] = {
    {u"ACF_VALUE_EQUALS_MAP", ACF_VALUE_EQUALS_MAP},
    {u"ACF_VALUE_CONTAINS_MAP", ACF_VALUE_CONTAINS_MAP},
    {u"ACF_SEQUENCE_EQUALS", ACF_SEQUENCE_EQUALS},
    {u"ACF_SEQUENCE_CONTAINS", ACF_SEQUENCE_CONTAINS},
    {u"ACF_SEQUENCE_CONTAINS_OID", ACF_SEQUENCE_CONTAINS_OID},
    {u"ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH", ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH},
};

// Reads the file a line at a time: each line trimmed on the right, empty lines and comment
// lines skipped wherever they stand.
class LineReader {
 public:
  explicit LineReader(ByteBuffer const& file) : m_file(file) {}
  bool Next(CXString& line) {
    while (m_position < m_file.size()) {
      std::size_t end = m_position;
      while (end < m_file.size() && m_file[end] != '\n') ++end;
      std::string raw(reinterpret_cast<char const*>(m_file.data()) + m_position, end - m_position);
      m_position = end + 1;
      if (raw.compare(0, sizeof kComment - 1, kComment) == 0) continue;
      // The narrow text ends at a NUL byte as the string class reads it.
      line = CXString(raw.c_str(), static_cast<int>(std::strlen(raw.c_str())));
      line.TrimRight();
      if (!line.IsEmpty()) return true;
    }
    return false;
  }

 private:
  ByteBuffer const& m_file;
  std::size_t m_position = 0;
};

// The fields of a line between ";" separators, empty ones kept.
std::vector<CXString> Fields(CXString const& line) {
  std::vector<CXString> fields;
  int start = 0;
  for (;;) {
    int separator = line.Find(u';', start);
    if (separator < 0) {
      fields.push_back(line.Mid(start));
      return fields;
    }
    fields.push_back(line.Mid(start, separator - start));
    start = separator + 1;
  }
}

CXString TrimmedRight(CXString text) {
  text.TrimRight();
  return text;
}

CXString Trimmed(CXString text) {
  text.TrimRight();
  text.TrimLeft();
  return text;
}

bool Contains(CXString const& text, CXString const& part) { return text.Find(static_cast<LPCWSTR>(part)) >= 0; }

void AppendUnits(ByteBuffer& bytes, CXString const& text) {
  std::size_t units = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), kMaxFieldBytes / 2);
  bytes.push_back(static_cast<unsigned char>(units * 2));
  bytes.push_back(static_cast<unsigned char>(units * 2 >> 8));
  for (std::size_t i = 0; i < units; ++i) {
    auto unit = static_cast<std::uint16_t>(text[static_cast<int>(i)]);
    bytes.push_back(static_cast<unsigned char>(unit));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
}

// One counted field at `position`; false (position unchanged) when it runs past the end.
bool ReadUnits(ByteBuffer const& bytes, std::size_t& position, CXString& text) {
  if (bytes.size() - position < 2) return false;
  std::size_t length = bytes[position] | static_cast<std::size_t>(bytes[position + 1]) << 8;
  if (bytes.size() - position - 2 < length) return false;
  std::u16string units;
  for (std::size_t i = 0; i + 1 < length; i += 2)
    units.push_back(static_cast<char16_t>(bytes[position + 2 + i] | bytes[position + 3 + i] << 8));
  text = CXString(units.c_str(), static_cast<int>(units.size()));
  position += 2 + length;
  return true;
}

}  // namespace

CXString AutoConfigInfo::GetMappedValue(CXString const& text) {
  for (std::size_t i = 0; i < m_Mappings.size(); ++i) {
    CXString const& device = m_Mappings[i].first;
    switch (m_MappingMode) {
      case ACF_VALUE_EQUALS_MAP:
      case ACF_SEQUENCE_EQUALS:
        if (device.Compare(text) == 0) return m_Mappings[i].second;
        break;
      case ACF_VALUE_CONTAINS_MAP:
      case ACF_SEQUENCE_CONTAINS:
        if (Contains(text, device)) return m_Mappings[i].second;
        break;
      case ACF_SEQUENCE_CONTAINS_OID:
      case ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH:
        // A pair earlier in the table than the best match so far may still override it.
        if (m_BestMatchIndex != -1 && static_cast<std::int32_t>(i) >= m_BestMatchIndex) return CXString();
        if (Contains(text, device)) {
          m_BestMatchIndex = static_cast<std::int32_t>(i);
          return m_Mappings[i].second;
        }
        break;
      default:
        return CXString();
    }
  }
  return CXString();
}

namespace AutoConfigMappings {

std::int32_t ModeOfKeyword(CXString const& keyword) {
  for (Keyword const& entry : kKeywords)
    if (keyword.Compare(entry.text) == 0) return entry.mode;
  return -1;
}

std::vector<AutoConfigInfo> Parse(ByteBuffer const& file, CXString const& modelName, bool firstRun) {
  std::vector<AutoConfigInfo> entries;
  LineReader reader(file);
  CXString line;
  while (reader.Next(line)) {
    std::vector<CXString> header = Fields(line);
    AutoConfigInfo entry;
    entry.m_MappingMode = ModeOfKeyword(header[0]);
    bool valid = entry.m_MappingMode != -1;
    if (header.size() > 1) entry.m_FeatureName = TrimmedRight(header[1]);
    if (header.size() > 2) entry.m_Oid = TrimmedRight(header[2]);
    entry.m_IsVariable = Contains(entry.m_FeatureName, CXString(kVariableMark));
    while (reader.Next(line)) {
      line.TrimLeft();
      std::vector<CXString> fields = Fields(line);
      CXString first = TrimmedRight(fields[0]);
      if (first.Compare(kEnd) == 0) break;
      if (first.Compare(kDefault) == 0) {
        if (fields.size() > 1) entry.m_Value = Trimmed(fields[1]);
      } else if (first.Compare(kModelDefault) == 0) {
        if (firstRun && fields.size() > 2 && fields[1].Compare(modelName) == 0) entry.m_Value = Trimmed(fields[2]);
      } else if (fields.size() > 1) {
        entry.m_Mappings.emplace_back(first, Trimmed(fields[1]));
      }
    }
    if (valid) entries.push_back(std::move(entry));
  }
  return entries;
}

CXString AnswerText(SimpleOID const& answer) {
  CXString text;
  if (answer.nType == 2) {
    text.Format(u"%d", answer.nValue);
    return text;
  }
  int units = answer.nLength < 0 ? 0 : std::min(answer.nLength, kAnswerUnits);
  int textLength = 0;
  while (textLength < kAnswerUnits && answer.szValue[textLength] != 0) ++textLength;
  if (textLength == answer.nLength) return CXString(answer.szValue, textLength);
  for (int i = 0; i < units; ++i) {
    CXString pair;
    pair.Format(u"%02lX ", static_cast<unsigned long>(static_cast<std::uint16_t>(answer.szValue[i])));
    text += pair;
  }
  text.TrimRight(u' ');
  return text;
}

void WriteCacheBytes(std::vector<AutoConfigInfo> const& entries, ByteBuffer& bytes) {
  std::uint32_t count = 0;
  for (AutoConfigInfo const& entry : entries)
    if (!entry.m_IsVariable) ++count;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(count >> shift));
  for (AutoConfigInfo const& entry : entries) {
    if (entry.m_IsVariable) continue;
    AppendUnits(bytes, entry.m_FeatureName);
    AppendUnits(bytes, entry.m_Value);
  }
}

void ReadCacheBytes(ByteBuffer const& bytes, std::vector<AutoConfigInfo>& entries) {
  if (bytes.size() < 4) return;
  std::uint32_t count = 0;
  for (int i = 0; i < 4; ++i) count |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  std::size_t position = 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t at = position;
    AutoConfigInfo entry;
    if (!ReadUnits(bytes, at, entry.m_FeatureName) || !ReadUnits(bytes, at, entry.m_Value)) return;
    position = at;
    entries.push_back(std::move(entry));
  }
}

}  // namespace AutoConfigMappings

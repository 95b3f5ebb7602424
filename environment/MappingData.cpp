// MappingData: the model mapping record, its lookups and matches, the mapping-file reader, and
// the writer and reader of the cached-mappings record.
#include "MappingData.h"

#include <cstdint>
#include <string>
#include <utility>

namespace {

constexpr WCHAR kModelKey[] = u"Model";
constexpr WCHAR kAllModels[] = u"ALL_MODELS";
constexpr WCHAR kMaker[] = u"Talmo";
constexpr WCHAR kCommentPrefix[] = u"comment;";

CXString Trimmed(CXString text) {
  text.TrimLeft();
  text.TrimRight();
  return text;
}

// The words of a model name without the maker's name (empty words kept).
std::vector<CXString> ModelWords(CXString const& name) {
  std::vector<CXString> words;
  for (CXString const& word : name.Tokenize(u' '))
    if (word.Compare(kMaker) != 0) words.push_back(word);
  return words;
}

// One group of a mapping file: its model names in file order and its mapping text.
struct Group {
  std::vector<CXString> models;
  CXString text;
};

// Merges one group into the file's map.
void MergeGroup(Group const& group, std::map<CXString, CXString>& mappings) {
  if (group.models.empty()) return;
  bool lastIsAll = group.models.back().Compare(kAllModels) == 0;
  for (CXString const& model : group.models) {
    if (model.Compare(kAllModels) == 0) {
      for (auto& entry : mappings) entry.second += group.text;
      continue;
    }
    auto found = mappings.find(model);
    if (found == mappings.end())
      mappings.emplace(model, lastIsAll ? CXString() : group.text);
    else if (!lastIsAll)
      found->second += group.text;
  }
}

void AppendLittleEndian(ByteBuffer& bytes, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Walks the counted fields of a cached-mappings record, never past the end of the bytes.
class CachedRecordReader {
 public:
  explicit CachedRecordReader(ByteBuffer const& bytes) : m_bytes(bytes) {}

  bool ReadNumber(int width, std::uint32_t& number) {
    if (m_bytes.size() - m_at < static_cast<std::size_t>(width)) return false;
    number = 0;
    for (int i = 0; i < width; ++i) number |= static_cast<std::uint32_t>(m_bytes[m_at + i]) << (8 * i);
    m_at += width;
    return true;
  }

  bool ReadText(CXString& text) {
    std::uint32_t length = 0;
    if (!ReadNumber(2, length) || m_bytes.size() - m_at < length) return false;
    std::u16string units(length / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<char16_t>(m_bytes[m_at + 2 * i] | (m_bytes[m_at + 2 * i + 1] << 8));
    m_at += length;
    text = CXString(units.c_str(), static_cast<int>(units.size()));
    return true;
  }

 private:
  ByteBuffer const& m_bytes;
  std::size_t m_at = 0;
};

}  // namespace

MappingData::MappingData(CXString const& key, CXString const& mappingText) : m_mapData(mappingText) {
  std::vector<CXString> parts = key.Tokenize(u',');
  m_model = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) m_sysObjectIds.push_back(Trimmed(parts[i]));
}

void MappingData::Clear() {
  m_model.Empty();
  m_sysObjectIds.clear();
  m_mapData.Empty();
}

CXString MappingData::GetData(CXString const& key, Printer*) const {
  int at = m_mapData.Find(static_cast<LPCWSTR>(key));
  if (at < 0) return CXString();
  int equals = m_mapData.Find(u'=', at);
  if (equals < 0) return CXString();
  int end = m_mapData.Find(u';', equals + 1);
  if (end < 0) return m_mapData.Mid(equals + 1);
  return m_mapData.Mid(equals + 1, end - equals - 1);
}

bool MappingData::MatchesModel(CXString const& modelName) const {
  std::vector<CXString> mine = ModelWords(m_model), theirs = ModelWords(modelName);
  if (mine.size() != theirs.size()) return false;
  for (std::size_t i = 0; i < mine.size(); ++i)
    if (mine[i].Compare(theirs[i]) != 0) return false;
  return true;
}

bool MappingData::MatchesSysObjectId(CXString const& sysObjectId) const {
  std::vector<CXString> idParts = sysObjectId.Tokenize(u'.');
  for (CXString const& pattern : m_sysObjectIds) {
    if (sysObjectId.Find(static_cast<LPCWSTR>(pattern)) < 0) continue;
    std::vector<CXString> patternParts = pattern.Tokenize(u'.');
    if (patternParts.size() > idParts.size()) continue;
    bool equal = true;
    for (std::size_t i = 0; i < patternParts.size() && equal; ++i) equal = patternParts[i].Compare(idParts[i]) == 0;
    if (equal) return true;
  }
  return false;
}

void MappingData::ParseMappingText(CXString const& text, std::map<CXString, CXString>& mappings) {
  std::vector<CXString> lines = text.Tokenize(u'\n');
  Group group;
  bool inEntries = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    CXString line = lines[i];
    line.TrimRight();
    bool last = i + 1 == lines.size();
    if (!last && (line.IsEmpty() || line.Left(8).Compare(kCommentPrefix) == 0)) continue;
    int colon = line.Find(u':');
    if (colon < 0) break;
    CXString key = Trimmed(line.Left(colon)), value = Trimmed(line.Mid(colon + 1));
    if (key.IsEmpty() || value.IsEmpty()) break;
    if (key.Compare(kModelKey) == 0) {
      if (inEntries) {
        MergeGroup(group, mappings);
        group = Group();
        inEntries = false;
      }
      group.models.push_back(value);
    } else if (!group.models.empty()) {
      inEntries = true;
      group.text += key + u"=" + value + u";";
    }
  }
  MergeGroup(group, mappings);
}

ByteBuffer MappingData::WriteCachedMappings(std::map<CXString, CXString> const& mappings) {
  ByteBuffer record;
  AppendLittleEndian(record, static_cast<std::uint32_t>(mappings.size()), 4);
  for (auto const& [key, text] : mappings) {
    for (CXString const* part : {&key, &text}) {
      ByteBuffer units(*part);
      std::uint32_t length = static_cast<std::uint32_t>(units.size()) & 0xFFFF;
      AppendLittleEndian(record, length, 2);
      record.insert(record.end(), units.begin(), units.begin() + length);
    }
  }
  return record;
}

bool MappingData::ReadCachedMappings(ByteBuffer const& record, std::vector<std::pair<CXString, CXString>>& entries) {
  CachedRecordReader reader(record);
  std::uint32_t count = 0;
  if (!reader.ReadNumber(4, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    CXString key, text;
    if (!reader.ReadText(key) || !reader.ReadText(text)) return false;
    entries.emplace_back(key, text);
  }
  return true;
}

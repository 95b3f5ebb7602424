// Version-information blocks: each node is a length, a value length, a type (1 text, 0 binary),
// a terminated UTF-16 key and, 32-bit aligned, its value and then its children.
#include "resources/VersionBlock.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "tlmwin/resources.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

constexpr std::size_t kHeader = 6;  // length, value length, type
constexpr std::size_t kMaxBlock = 0xFFFF;

std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

class BlockWriter {
 public:
  /// Starts a node; answers its offset for End.
  std::size_t Begin(std::u16string_view key, WORD valueLength, WORD type) {
    Pad();
    std::size_t start = bytes_.size();
    PutWord(0);
    PutWord(valueLength);
    PutWord(type);
    for (char16_t c : key) PutWord(c);
    PutWord(0);
    Pad();
    return start;
  }
  void Put(const void* data, std::size_t size) {
    const auto* p = static_cast<const BYTE*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  void PutText(std::u16string_view text) {
    for (char16_t c : text) PutWord(c);
    PutWord(0);
  }
  /// Ends the node begun at `start`: its length covers everything written since.
  void End(std::size_t start) {
    std::size_t length = bytes_.size() - start;
    if (length > kMaxBlock) overflow_ = true;
    WORD word = static_cast<WORD>(length);
    std::memcpy(&bytes_[start], &word, sizeof word);
  }
  std::vector<BYTE> Take() { return overflow_ ? std::vector<BYTE>() : std::move(bytes_); }

 private:
  void PutWord(WORD word) { Put(&word, sizeof word); }
  void Pad() { bytes_.resize(Align4(bytes_.size()), 0); }
  std::vector<BYTE> bytes_;
  bool overflow_ = false;
};

std::u16string HexKey(WORD language, WORD codePage) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string key;
  DWORD value = (DWORD{language} << 16) | codePage;
  for (int shift = 28; shift >= 0; shift -= 4) key += kDigits[(value >> shift) & 0xF];
  return key;
}

// One node as read from a block, every part checked against the enclosing length.
struct Node {
  std::u16string_view key;
  const BYTE* value = nullptr;
  std::size_t valueOffset = 0;  // from the node's start
  std::size_t valueBytes = 0;
  WORD valueLength = 0;
  WORD type = 0;
  std::size_t childrenOffset = 0;  // from the node's start
  std::size_t length = 0;
};

WORD ReadWord(const BYTE* p) {
  WORD word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

std::optional<Node> ReadNode(const BYTE* start, std::size_t room) {
  if (room < kHeader) return std::nullopt;
  Node node;
  node.length = ReadWord(start);
  node.valueLength = ReadWord(start + 2);
  node.type = ReadWord(start + 4);
  if (node.length < kHeader || node.length > room || node.type > 1) return std::nullopt;
  std::size_t at = kHeader;
  const auto* key = reinterpret_cast<const char16_t*>(start + kHeader);
  std::size_t units = 0;
  while (true) {
    if (at + 2 > node.length) return std::nullopt;
    if (ReadWord(start + at) == 0) break;
    at += 2;
    ++units;
  }
  node.key = std::u16string_view(key, units);
  at = Align4(at + 2);
  node.valueOffset = at;
  node.valueBytes = node.type == 1 ? std::size_t{node.valueLength} * 2 : node.valueLength;
  if (node.valueBytes > 0) {
    if (at + node.valueBytes > node.length) return std::nullopt;
    node.value = start + at;
  }
  node.childrenOffset = Align4(at + node.valueBytes);
  return node;
}

}  // namespace

std::vector<BYTE> VersionBlock::Build(const VersionRecord& record) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  fixed.dwFileVersionMS = static_cast<DWORD>(record.fileVersion >> 32);
  fixed.dwFileVersionLS = static_cast<DWORD>(record.fileVersion);
  fixed.dwProductVersionMS = static_cast<DWORD>(record.productVersion >> 32);
  fixed.dwProductVersionLS = static_cast<DWORD>(record.productVersion);
  fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
  fixed.dwFileFlags = record.fileFlags;
  fixed.dwFileOS = record.fileOS;
  fixed.dwFileType = record.fileType;
  fixed.dwFileSubtype = record.fileSubtype;

  BlockWriter out;
  std::size_t root = out.Begin(u"VS_VERSION_INFO", sizeof fixed, 0);
  out.Put(&fixed, sizeof fixed);

  std::size_t stringInfo = out.Begin(u"StringFileInfo", 0, 1);
  std::size_t table = out.Begin(HexKey(record.language, record.codePage), 0, 1);
  for (const auto& [name, text] : record.strings) {
    if (text.size() + 1 > 0xFFFF) return {};
    std::size_t entry = out.Begin(name, static_cast<WORD>(text.size() + 1), 1);
    out.PutText(text);
    out.End(entry);
  }
  out.End(table);
  out.End(stringInfo);

  std::size_t varInfo = out.Begin(u"VarFileInfo", 0, 1);
  const DWORD translation = (DWORD{record.codePage} << 16) | record.language;
  std::size_t var = out.Begin(u"Translation", sizeof translation, 0);
  out.Put(&translation, sizeof translation);
  out.End(var);
  out.End(varInfo);
  out.End(root);
  return out.Take();
}

bool VersionBlock::Query(const BYTE* block, std::u16string_view path, const void*& value, UINT& length) {
  if (!block) return false;
  std::optional<Node> node = ReadNode(block, ReadWord(block));
  if (!node) return false;
  const BYTE* start = block;
  while (true) {
    while (!path.empty() && (path.front() == u'\\' || path.front() == u'/')) path.remove_prefix(1);
    if (path.empty()) break;
    std::size_t slash = path.find_first_of(u"\\/");
    std::u16string_view wanted = path.substr(0, slash);
    path.remove_prefix(slash == std::u16string_view::npos ? path.size() : slash);
    std::optional<Node> found;
    for (std::size_t at = node->childrenOffset; at < node->length;) {
      std::optional<Node> child = ReadNode(start + at, node->length - at);
      if (!child) return false;
      if (EqualsNoCase(child->key, wanted)) {
        found = child;
        start += at;
        break;
      }
      at = Align4(at + child->length);
    }
    if (!found) return false;
    node = found;
  }
  if (start == block) {
    // The root's value is the fixed file information.
    if (node->valueBytes < sizeof(VS_FIXEDFILEINFO)) return false;
    value = node->value;
    length = sizeof(VS_FIXEDFILEINFO);
    return true;
  }
  // A node without a value (a StringFileInfo, a string table) answers where its value would be.
  value = node->value ? node->value : start + std::min(node->valueOffset, node->length);
  length = node->value ? node->valueLength : 0;
  return true;
}

}  // namespace tlm::platform

// FaxDataFile: the LAN-fax data file as one document in the private-profile form (sections,
// numbers, binary structs as hexadecimal digits with a checksum byte), read with one parse and
// written with one write, kept private to the user who wrote it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// Names of sections and keys are found without case (ASCII) and without blanks at their ends;
/// the first entry of a key answers, as the profile functions read a file.
class FaxDataFile {
 public:
  /// The largest file read: 1000 recipients of 504 bytes in hexadecimal, with room to spare.
  static constexpr std::size_t kLargestFile = 4u * 1024u * 1024u;

  /// Reads the file: false when it is missing, a symbolic link, not a regular file, owned by
  /// another user or larger than kLargestFile (the document is then empty).
  bool Load(std::filesystem::path const& path);
  /// Replaces the document with the text of a file.
  void Parse(std::string_view text);
  /// The file's text, every line ended by CR LF.
  std::string Serialize() const;
  /// Makes `folder` the user's private folder: made with mode 0700 when missing (its parents as
  /// the umask says), an existing one of the user's closed to others. False when it is no folder
  /// of the user's (a file, another owner's folder) or cannot be made.
  static bool MakePrivateFolder(std::filesystem::path const& folder);
  /// Writes the document whole: the folder made private (MakePrivateFolder), a new file of mode
  /// 0600 beside the target (exclusive, never through a link) renamed over it, then mode 0400,
  /// the file's read-only mark. False, with the old file left as it was, on any failure.
  bool Save(std::filesystem::path const& path) const;

  /// The number of the key: blanks, a sign and decimal digits (or "0x" and hexadecimal digits)
  /// up to the first other character; `defaultValue` when the key is missing or has no digits.
  /// A number outside 32 bits gives its nearest 64-bit value clamped, never a wrapped one.
  long long GetNumber(std::string_view section, std::string_view key, long long defaultValue) const;
  /// The struct of `size` bytes under the key; false (data zero-filled) when the key is missing,
  /// its length is not 2 x (size + 1), a digit is bad or the checksum differs.
  bool GetStruct(std::string_view section, std::string_view key, void* data, std::size_t size) const;
  void SetNumber(std::string_view section, std::string_view key, long long value);
  /// Removes a section with all its keys, or one key of a section; nothing when it is not there.
  void RemoveSection(std::string_view section);
  void RemoveKey(std::string_view section, std::string_view key);
  void SetStruct(std::string_view section, std::string_view key, void const* data, std::size_t size);

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  static std::string Fold(std::string_view name);
  std::string const* Find(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string value);
  void RebuildIndex();

  std::vector<Section> m_sections;
  /// Folded "section\nkey" to the section and entry index of its first entry.
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> m_index;
  std::unordered_map<std::string, std::size_t> m_sectionIndex;
};

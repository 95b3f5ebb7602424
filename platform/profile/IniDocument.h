// The text of one INI file as the private-profile functions read and change it: sections of lines,
// kept as they stand so that a rewrite changes only what was asked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlm::platform::profile {

/// Section and key names are equal without case: over Unicode when both are UTF-8, else over ASCII.
bool NamesEqual(std::string_view a, std::string_view b);
/// The text without the blanks (space, tab, CR, VT, FF) at its ends.
std::string_view TrimBlanks(std::string_view text);

/// One INI file. Lines before the first section header belong to an unnamed head that no read
/// reaches; comment (";") and blank lines are kept on rewrite and never answered.
class IniDocument {
 public:
  /// Reads the bytes of a file; a UTF-8 byte-order mark is kept aside and written back.
  static IniDocument Parse(std::string_view bytes);
  /// The file's bytes, every line ended by CR LF.
  std::string Serialize() const;

  /// The names of the sections in file order.
  std::vector<std::string> SectionNames() const;
  bool HasSection(std::string_view section) const;
  /// The value of the first entry of the key in the first section of that name; false when there
  /// is none. Matching quotes around the value are removed, as Windows reads it.
  bool FindValue(std::string_view section, std::string_view key, std::string& out) const;
  /// The key names of the section in file order.
  std::vector<std::string> KeyNames(std::string_view section) const;
  /// The section's entries, "key=value", and its other non-comment lines as they stand.
  std::vector<std::string> SectionLines(std::string_view section) const;

  /// Sets a value (appending the key, or the section, when missing); true when the text changed.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);
  /// Removes every entry of the key in the section; true when one was there.
  bool DeleteKey(std::string_view section, std::string_view key);
  /// Removes every section of that name; true when one was there.
  bool DeleteSection(std::string_view section);
  /// Replaces the lines of the section (made when missing) by `lines`.
  void ReplaceSection(std::string_view section, const std::vector<std::string>& lines);

 private:
  enum class Kind { Blank, Comment, Entry, Other };
  struct Line {
    std::string text;
    Kind kind = Kind::Blank;
    std::string key;    // Entry: the trimmed key
    std::string value;  // Entry: the trimmed value as it stands
  };
  struct Section {
    bool named = false;
    std::string header;
    std::string name;
    std::vector<Line> lines;
  };

  static Line ParseLine(std::string_view text);
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;
  /// The section of that name; a new empty one at the end when there is none.
  Section& FindOrAddSection(std::string_view name);

  std::string bom_;
  std::vector<Section> sections_;  // sections_[0] is the unnamed head
};

}  // namespace tlm::platform::profile

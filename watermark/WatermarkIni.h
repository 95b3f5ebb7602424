// WatermarkIni: one watermark file as the store reads and writes it: keys read with the marker
// default, integers in decimal, and every write framed by the file's hidden and read-only marks.
#pragma once

#include <vector>

#include "CXString.h"

/// The reads and writes of one watermark file. Holds only the path; every call goes through a
/// fresh UTF8Ini and leaves the file closed.
class WatermarkIni {
 public:
  /// The default every read passes, so that a missing key can be told from an empty one.
  static constexpr WCHAR kMarker[] = u"!@*^%&$#";

  explicit WatermarkIni(CXString const& path) : path_(path) {}

  /// The key's text, or the marker when the key (or the file) is missing. The buffer starts at
  /// `initial` characters and doubles while the value fills it, so a value is returned whole
  /// unless `initial` is given as a limit with `grow` false.
  CXString ReadRaw(CXString const& section, CXString const& key, unsigned long initial = 256,
                   bool grow = true) const;
  /// The key's text; empty when it is missing.
  CXString ReadString(CXString const& section, CXString const& key) const;
  /// The key's leading decimal number; 0 when it is missing or holds no number.
  int ReadInt(CXString const& section, CXString const& key) const;
  /// True when the section has the key.
  bool HasKey(CXString const& section, CXString const& key) const;

  /// Writes one key (null `text` removes the key). The file's marks are cleared first and set again.
  bool WriteString(CXString const& section, CXString const& key, LPCWSTR text) const;
  bool WriteInt(CXString const& section, CXString const& key, int value) const;
  /// Removes a whole section, with the same framing.
  bool DeleteSection(CXString const& section) const;

  /// One change of a list: a key's text (`remove` false), or the whole section removed.
  struct Change {
    CXString section;
    CXString key;
    CXString text;
    bool remove = false;
  };
  /// Makes the changes in order in one replacement of the file, with the same framing: a writer
  /// killed at any moment leaves all of them or none. False, with nothing written, when one of
  /// them cannot be stored.
  bool WriteChanges(std::vector<Change> const& changes) const;

  /// The section name of a watermark id ("1", "2", ...).
  static CXString SectionOf(int id);
  /// The ids of the file's sections named as `SectionOf` names them, ascending, from one read.
  std::vector<int> SectionIds() const;

  CXString const& Path() const { return path_; }

 private:
  bool Write(LPCWSTR section, LPCWSTR key, LPCWSTR text) const;
  /// Lifts the file's marks around `write`, then sets them again.
  template <class Body>
  bool Framed(Body const& write) const;

  CXString path_;
};

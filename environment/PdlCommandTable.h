// PdlCommandTable: the reader of a PDL command table's text into PDL instruction records, and
// the lookup of a record by feature, value, language and qualifier.
#pragma once

#include <vector>

#include "CXString.h"
#include "ProductData.h"

/// The tag-based reading of a command table. Tags are matched literally and case-sensitively;
/// text outside the known tags is ignored. Stateless: every member is static.
class PdlCommandTable {
 public:
  using Records = std::vector<ProductData::PdlInstruction>;

  /// Appends the records of every feature set of `text`, in file order. With `appendLineEnds`
  /// every instruction whose language is neither PCL 5 nor PCL 6 ends in a carriage return and
  /// a line feed.
  static void Read(CXString const& text, bool appendLineEnds, Records& records);
  /// The first record of the feature and value (exact), the type, and a qualifier that is
  /// empty or equals a non-empty `qualifier`; null when none matches.
  static ProductData::PdlInstruction const* Find(Records const& records, CXString const& feature,
                                                 CXString const& value, ProductData::PdlType type,
                                                 CXString const& qualifier);

  /// Cuts the next feature set, from its "<FeatureSet>" up to its "</FeatureSet>", out of
  /// `source`, which keeps what follows; false, and nothing changed, when there is none.
  static bool CutFeatureSet(CXString& source, CXString& out);
  /// Cuts the next line: `out` is the text before the first line feed without trailing white
  /// space; `source` loses that text and the line feed. True when `out` is not empty.
  static bool CutLine(CXString& source, CXString& out);
  /// The language of a "<PDL>" text, compared without case; PDL_TYPE_UNKNOWN for any other.
  static ProductData::PdlType TypeOf(CXString const& text);
};

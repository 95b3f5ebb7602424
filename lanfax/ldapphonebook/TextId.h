// TextId: the number of a text of the text library, checked when the program is compiled: an id
// that the English text table (data/text/en-us/tlmtxt.tsv) lacks does not compile.
#pragma once

#include <algorithm>
#include <iterator>

#include "EnglishTextIds.h"

namespace tlm::texts {

/// Whether the English text table has a text of that id.
consteval bool InEnglishTable(int id) {
  return std::binary_search(std::begin(kEnglishTextIds), std::end(kEnglishTextIds), id);
}

/// A text id the English table has. Made only from constants: a window, menu or message names
/// its texts by number in the code, and each number is looked up here while compiling.
class TextId {
 public:
  consteval TextId(int id) : m_nId(id) {  // NOLINT: implicit, so that a plain number can be given
    if (!InEnglishTable(id)) throw "the English text table (data/text/en-us/tlmtxt.tsv) has no text of this id";
  }
  constexpr int Value() const { return m_nId; }
  constexpr operator int() const { return m_nId; }

 private:
  int m_nId;
};

}  // namespace tlm::texts

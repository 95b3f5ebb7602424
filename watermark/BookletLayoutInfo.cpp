// BookletLayoutInfo: booklet imposition of logical pages on sheets (two pairs a sheet) and the
// annotation page of each sheet, each sheet worked out from its place in the list.
#include "BookletLayoutInfo.h"

namespace {

// Sheets needed for a page count: four pages a sheet; none beyond the bound.
int SheetsFor(int pageCount) {
  return pageCount > 0 && pageCount <= BookletLayoutInfo::kMaxPageCount ? pageCount / 4 + (pageCount % 4 != 0) : 0;
}

}  // namespace

BookletLayoutInfo::BookletLayoutInfo(int pageCount, bool reversed)
    : m_pageCount(pageCount), m_reversed(reversed), m_sheetCount(SheetsFor(pageCount)) {}

BookletLayoutInfo::BookletLayoutInfo(BookletLayoutInfo const& other) = default;

BookletLayoutInfo& BookletLayoutInfo::operator=(BookletLayoutInfo const& other) = default;

BookletLayoutInfo::~BookletLayoutInfo() = default;

// The pairs (1, 2), (3, 4), ... are dealt one a sheet: not reversed, the first sheet-count pairs
// into the first pair of the sheets from the first forward and the rest into the second pair from
// the last backward; reversed, the first pairs into the first pair from the last backward and the
// rest into the second pair from the first forward, each pair stored even number first. Pair p
// holds pages 2p + 1 and 2p + 2; a page beyond the count is blank.
BookletLayoutInfo::Sheet BookletLayoutInfo::SheetAt(std::int64_t index) const {
  std::int64_t const sheets = m_sheetCount;
  std::int64_t const firstPair = m_reversed ? sheets - 1 - index : index;
  std::int64_t const secondPair = m_reversed ? sheets + index : 2 * sheets - 1 - index;
  auto page = [this](std::int64_t number) { return number > m_pageCount ? 0 : static_cast<int>(number); };
  auto deal = [&](std::int64_t pair, int slot[2]) {
    int const odd = page(2 * pair + 1), even = page(2 * pair + 2);
    slot[0] = m_reversed ? even : odd;
    slot[1] = m_reversed ? odd : even;
  };
  Sheet sheet;
  deal(firstPair, sheet.first);
  deal(secondPair, sheet.second);
  return sheet;
}

int BookletLayoutInfo::AnnotationPageAt(std::int64_t index) const {
  Sheet const sheet = SheetAt(index);
  return sheet.second[1] != 0 ? sheet.second[1] : sheet.first[0];
}

void BookletLayoutInfo::GenerateBookletLayoutInfo() { m_generated = true; }

void BookletLayoutInfo::PopulateLastLogPageInfo() {
  if (!m_generated) GenerateBookletLayoutInfo();
}

bool BookletLayoutInfo::CanPrintAnnotation(int page, bool* isFirstSheet) {
  PopulateLastLogPageInfo();
  if (m_sheetCount < 1) return false;
  std::int64_t const sheets = m_sheetCount, p = page;
  // The sheets whose annotation page `page` can be: where it is the last page of the second pair,
  // where it is the first page of the first pair, and the first sheet (the only one whose
  // annotation page can be blank); the first of them in list order that matches answers.
  std::int64_t const candidates[] = {
      m_reversed ? (p - 1) / 2 - sheets : (4 * sheets - p) / 2,
      m_reversed ? sheets - p / 2 : (p - 1) / 2,
      0,
  };
  std::int64_t found = -1;
  for (std::int64_t index : candidates)
    if (index >= 0 && index < sheets && (found < 0 || index < found) && AnnotationPageAt(index) == page) found = index;
  if (found < 0) return false;
  if (isFirstSheet) *isFirstSheet = AnnotationPageAt(0) == page;
  return true;
}

bool BookletLayoutInfo::RetreiveLayoutForLogPageNo(int page, int& sheetNumber, int numbers[4]) {
  sheetNumber = -1;
  for (int i = 0; i < 4; ++i) numbers[i] = -1;
  std::int64_t const sheets = m_sheetCount, last = 4 * sheets;
  if (m_sheetCount == 1 || page == 1 || page == 2 || page == last || page == last - 1) {
    sheetNumber = 1;
    numbers[0] = m_reversed ? 1 : 2;
    numbers[1] = m_reversed ? 2 : 1;
    numbers[2] = m_reversed ? 4 : 3;
    return true;
  }
  if (!m_generated) GenerateBookletLayoutInfo();
  if (page < 1 || page > m_pageCount) return false;
  // Pair k holds the page: the first pairs fill the first pair of the sheets, the rest the second.
  std::int64_t const pair = (static_cast<std::int64_t>(page) - 1) / 2;
  std::int64_t index = pair < sheets ? (m_reversed ? sheets - 1 - pair : pair)
                                     : (m_reversed ? pair - sheets : 2 * sheets - 1 - pair);
  Sheet const sheet = SheetAt(index);
  sheetNumber = static_cast<int>(m_reversed ? sheets - index : index + 1);
  numbers[0] = sheet.first[0];
  numbers[1] = sheet.first[1];
  numbers[2] = sheet.second[0];
  numbers[3] = sheet.second[1];
  return true;
}

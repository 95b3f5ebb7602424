// BookletLayoutInfo: booklet imposition of logical pages on sheets (two pairs a sheet) and the
// annotation page of each sheet.
#include "BookletLayoutInfo.h"

namespace {

// Sheets needed for a page count: four pages a sheet.
int SheetsFor(int pageCount) { return pageCount > 0 ? (pageCount + 3) / 4 : 0; }

}  // namespace

BookletLayoutInfo::BookletLayoutInfo(int pageCount, bool reversed)
    : m_pageCount(pageCount), m_reversed(reversed), m_sheetCount(SheetsFor(pageCount)) {
  BuildSheets();
}

BookletLayoutInfo::BookletLayoutInfo(BookletLayoutInfo const& other)
    : m_pageCount(0), m_reversed(false), m_sheetCount(0) {
  CopyFrom(other);
}

BookletLayoutInfo& BookletLayoutInfo::operator=(BookletLayoutInfo const& other) {
  if (this != &other) {
    FreeSheets();
    CopyFrom(other);
  }
  return *this;
}

BookletLayoutInfo::~BookletLayoutInfo() { FreeSheets(); }

void BookletLayoutInfo::BuildSheets() {
  for (int i = 0; i < m_sheetCount; ++i) {
    auto* sheet = new Sheet;
    sheet->previous = m_lastSheet;
    if (m_lastSheet) m_lastSheet->next = sheet;
    else m_firstSheet = sheet;
    m_lastSheet = sheet;
  }
}

void BookletLayoutInfo::FreeSheets() {
  for (Sheet* sheet = m_firstSheet; sheet;) {
    Sheet* next = sheet->next;
    delete sheet;
    sheet = next;
  }
  m_firstSheet = m_lastSheet = nullptr;
  delete[] m_annotationPages;
  m_annotationPages = nullptr;
}

// Each object keeps sheet records and an annotation array of its own.
void BookletLayoutInfo::CopyFrom(BookletLayoutInfo const& other) {
  m_pageCount = other.m_pageCount;
  m_reversed = other.m_reversed;
  m_sheetCount = other.m_sheetCount;
  m_generated = other.m_generated;
  BuildSheets();
  Sheet* to = m_firstSheet;
  for (Sheet const* from = other.m_firstSheet; from && to; from = from->next, to = to->next) {
    to->first[0] = from->first[0];
    to->first[1] = from->first[1];
    to->second[0] = from->second[0];
    to->second[1] = from->second[1];
  }
  if (other.m_annotationPages) {
    m_annotationPages = new int[static_cast<unsigned>(m_sheetCount)];
    for (int i = 0; i < m_sheetCount; ++i) m_annotationPages[i] = other.m_annotationPages[i];
  }
}

void BookletLayoutInfo::GenerateBookletLayoutInfo() {
  int pair = 0;  // pairs dealt so far: pair p holds pages 2p + 1 and 2p + 2
  auto page = [this](int number) { return number > m_pageCount ? 0 : number; };
  auto deal = [&](int slot[2]) {
    int odd = page(2 * pair + 1), even = page(2 * pair + 2);
    slot[0] = m_reversed ? even : odd;
    slot[1] = m_reversed ? odd : even;
    ++pair;
  };
  if (!m_reversed) {
    for (Sheet* s = m_firstSheet; s; s = s->next) deal(s->first);
    for (Sheet* s = m_lastSheet; s; s = s->previous) deal(s->second);
  } else {
    for (Sheet* s = m_lastSheet; s; s = s->previous) deal(s->first);
    for (Sheet* s = m_firstSheet; s; s = s->next) deal(s->second);
  }
  m_generated = true;
}

void BookletLayoutInfo::PopulateLastLogPageInfo() {
  if (!m_generated) GenerateBookletLayoutInfo();
  delete[] m_annotationPages;
  m_annotationPages = new int[static_cast<unsigned>(m_sheetCount > 0 ? m_sheetCount : 1)];
  int i = 0;
  for (Sheet* s = m_firstSheet; s; s = s->next, ++i) m_annotationPages[i] = s->second[1] != 0 ? s->second[1] : s->first[0];
}

bool BookletLayoutInfo::CanPrintAnnotation(int page, bool* isFirstSheet) {
  if (!m_annotationPages) PopulateLastLogPageInfo();
  if (m_sheetCount < 1) return false;
  for (int i = 0; i < m_sheetCount; ++i) {
    if (m_annotationPages[i] != page) continue;
    if (isFirstSheet) *isFirstSheet = m_annotationPages[0] == m_annotationPages[i];
    return true;
  }
  return false;
}

bool BookletLayoutInfo::RetreiveLayoutForLogPageNo(int page, int& sheetNumber, int numbers[4]) {
  sheetNumber = -1;
  for (int i = 0; i < 4; ++i) numbers[i] = -1;
  int last = 4 * m_sheetCount;
  if (m_sheetCount == 1 || page == 1 || page == 2 || page == last || page == last - 1) {
    sheetNumber = 1;
    numbers[0] = m_reversed ? 1 : 2;
    numbers[1] = m_reversed ? 2 : 1;
    numbers[2] = m_reversed ? 4 : 3;
    return true;
  }
  if (!m_generated) GenerateBookletLayoutInfo();
  int count = m_reversed ? m_sheetCount : 1;
  for (Sheet* s = m_firstSheet; s; s = s->next) {
    if (s->first[0] == page || s->first[1] == page || s->second[0] == page || s->second[1] == page) {
      sheetNumber = count;
      numbers[0] = s->first[0];
      numbers[1] = s->first[1];
      numbers[2] = s->second[0];
      numbers[3] = s->second[1];
      return true;
    }
    count += m_reversed ? -1 : 1;
  }
  return false;
}

// BookletLayoutInfo: the logical pages of a document imposed on booklet sheets, four a sheet,
// and the page of each sheet that carries its once-a-sheet annotation.
#pragma once

#include <cstdint>

/// Sheets in list order, each with two pairs of logical page numbers (0: blank). A sheet's
/// numbers follow from its place in the list, so a sheet is made only when a question needs it:
/// a document of any page count costs the same small, fixed room.
class BookletLayoutInfo {
 public:
  /// The largest page count laid out: four times the sheet count stays a 32-bit number. A larger
  /// (or a negative) count has no sheets.
  static constexpr int kMaxPageCount = 0x7FFFFFFC;

  BookletLayoutInfo(int pageCount, bool reversed);
  BookletLayoutInfo(BookletLayoutInfo const& other);
  BookletLayoutInfo& operator=(BookletLayoutInfo const& other);
  virtual ~BookletLayoutInfo();

  /// True when `page` is the annotation page of a sheet; `isFirstSheet` (may be null) then
  /// tells whether that sheet is the first of the list.
  bool CanPrintAnnotation(int page, bool* isFirstSheet);

 private:
  struct Sheet {
    int first[2] = {0, 0};
    int second[2] = {0, 0};
  };

  void GenerateBookletLayoutInfo();
  void PopulateLastLogPageInfo();
  bool RetreiveLayoutForLogPageNo(int page, int& sheetNumber, int numbers[4]);
  /// The sheet at `index` (0 is the first record of the list).
  Sheet SheetAt(std::int64_t index) const;
  /// The annotation page of the sheet at `index`: its last page, or its first when that is blank.
  int AnnotationPageAt(std::int64_t index) const;

  int m_pageCount;
  bool m_reversed;
  int m_sheetCount;
  bool m_generated = false;
};

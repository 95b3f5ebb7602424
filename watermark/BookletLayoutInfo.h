// BookletLayoutInfo: the logical pages of a document imposed on booklet sheets, four a sheet,
// and the page of each sheet that carries its once-a-sheet annotation.
#pragma once

/// Sheets in list order, each with two pairs of logical page numbers (0: blank).
class BookletLayoutInfo {
 public:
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
    Sheet* previous = nullptr;
    Sheet* next = nullptr;
  };

  void GenerateBookletLayoutInfo();
  void PopulateLastLogPageInfo();
  bool RetreiveLayoutForLogPageNo(int page, int& sheetNumber, int numbers[4]);
  void BuildSheets();
  void FreeSheets();
  void CopyFrom(BookletLayoutInfo const& other);

  int m_pageCount;
  bool m_reversed;
  int m_sheetCount;
  Sheet* m_firstSheet = nullptr;
  Sheet* m_lastSheet = nullptr;
  bool m_generated = false;
  int* m_annotationPages = nullptr;
};

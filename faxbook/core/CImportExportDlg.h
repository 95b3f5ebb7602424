// CImportExportDlg: the logic of the CSV import and export dialog: the delimiters (custom ones
// of up to four characters), the ordered field check-list, reading records into the open
// phonebook and writing the rows of the main list to a file, and the summary of an import.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CXString.h"

class CPhonebook;
class WorkProgress;

class CImportExportDlg {
 public:
  enum Mode { ModeImport = 1, ModeExport = 2 };
  enum Field { FieldName, FieldNamePart1, FieldNamePart2, FieldFax, FieldOrganization, FieldPhone, FieldEmail,
               FieldMailbox, FieldCount };
  struct FieldItem {
    Field field;
    CXString text;
    bool checked;
  };
  struct Counters {
    int processed = 0;
    int imported = 0;
    int refused = 0;
    int duplicates = 0;
    int full = 0;
  };
  /// The longest custom delimiter, in characters.
  static constexpr int kMaxCustomDelimiter = 4;
  /// The largest file an import reads (a full phonebook takes well under a megabyte).
  static constexpr std::size_t kMaxImportBytes = 16u << 20;

  /// The dialog's state at start: CR LF between records, "," between fields, UTF-8 chosen, the
  /// field list of the mode with every field but the name parts checked.
  CImportExportDlg(Mode mode, CPhonebook& phonebook, bool utf8Available);

  Mode GetMode() const { return m_eMode; }
  std::vector<FieldItem> const& GetFields() const { return m_oFields; }
  void SetChecked(int index, bool checked);
  /// Moves a field one place up or down with its check mark; false at the list's end.
  bool MoveUp(int index);
  bool MoveDown(int index);
  bool CanMoveUp(int index) const { return index > 0 && index < static_cast<int>(m_oFields.size()); }
  bool CanMoveDown(int index) const { return index >= 0 && index + 1 < static_cast<int>(m_oFields.size()); }

  /// Choices of the delimiter lists: record 0 CR, 1 CR LF, 2 form feed, 3 custom; field 0 ",",
  /// 1 tab, 2 custom. A custom choice shows its edit holding the current delimiter.
  void ChooseRecordDelimiter(int entry);
  void ChooseFieldDelimiter(int entry);
  /// The custom edit lost the focus: a text (cut to four characters) becomes the delimiter; an
  /// empty one hides the edit and goes back to entry 0.
  void SetCustomRecordDelimiter(CXString const& text);
  void SetCustomFieldDelimiter(CXString const& text);
  int GetRecordChoice() const { return m_nRecordChoice; }
  int GetFieldChoice() const { return m_nFieldChoice; }
  bool IsCustomRecordEditShown() const { return m_nRecordChoice == 3; }
  bool IsCustomFieldEditShown() const { return m_nFieldChoice == 2; }
  CXString const& GetRecordDelimiter() const { return m_sRecordDelimiter; }
  CXString const& GetFieldDelimiter() const { return m_sFieldDelimiter; }
  /// Sets both delimiters directly (custom choices).
  void SetDelimiters(CXString const& record, CXString const& field);

  void SetUtf8(bool utf8) { m_bUtf8 = utf8; }
  bool IsUtf8() const { return m_bUtf8 && m_bUtf8Available; }
  bool IsUtf8BoxShown() const { return m_bUtf8Available; }

  /// OK: checks the path and the fields, runs the import or export; true when the dialog closes.
  bool OnOk(CXString const& path);
  /// The file an export writes: ".csv" appended unless the path ends with it (without case).
  static CXString ExportPath(CXString const& path);
  bool ExportFile(CXString const& path);
  /// Reads the file's records into the phonebook under the port's progress window, whose
  /// Cancel stops the import at the next record (what came in stays); the summary follows.
  bool ImportFile(CXString const& path);
  /// Reads one record into the phonebook; false when the import must stop.
  bool ImportRecord(CXString const& record);
  /// A value as a CSV file holds it: between double quotes, inner ones doubled, when it holds
  /// a delimiter, a double quote or a line break.
  CXString QuoteField(CXString const& value) const;

  Counters const& GetCounters() const { return m_oCounters; }
  /// The summary an import shows when not every record was imported.
  CXString SummaryMessage() const;

 private:
  bool IsChecked(Field field) const;
  int CheckedCount() const;
  CXString Caption() const;
  bool RecordHasDecodingError(std::size_t begin, std::size_t end) const;
  /// The record loop of an import over the file's bytes, reporting to `progress`.
  void ImportText(std::string const& bytes, WorkProgress& progress);

  Mode m_eMode;
  CPhonebook& m_phonebook;
  bool m_bUtf8Available;
  bool m_bUtf8 = true;
  CXString m_sRecordDelimiter;
  CXString m_sFieldDelimiter;
  int m_nRecordChoice = 1;
  int m_nFieldChoice = 0;
  std::vector<FieldItem> m_oFields;
  Counters m_oCounters;
  // Where an import stopped early: the record's number (from 1) and its byte offset; 0 none.
  int m_nStoppedRecord = 0;
  std::size_t m_nStoppedByte = 0;
  bool m_bBookFull = false;   // the import stopped at the first record the full book refused
  bool m_bCancelled = false;  // the user stopped the import
  int m_nNotReached = 0;      // records after the last one tried, never read
  // The characters of the file being imported that could not be decoded.
  std::vector<bool> m_oBadCharacters;
};

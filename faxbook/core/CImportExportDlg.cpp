// CImportExportDlg: delimiters and fields of the CSV dialog, an import run over the file's records
// (refused, duplicate and full counts, where it stopped), the export and the import summary.
#include "CImportExportDlg.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "CPhonebook.h"
#include "CsvFormat.h"
#include "EditorPort.h"
#include "ListViewUIControl.h"
#include "SafeFile.h"
#include "TalmoUtilities.h"
#include "TextId.h"
#include "TextResourceLoader.h"
#include "WorkProgress.h"
#include "tlmwin/paths.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace {

using View = std::u16string_view;
constexpr std::size_t kNone = View::npos;

// Texts of the text library.
constexpr UINT kTextFile = 127;
constexpr UINT kTextImportCaption = 642;
constexpr UINT kTextExportCaption = 1020;
constexpr UINT kTextNoFile = 660;
constexpr UINT kTextNoName = 661;
constexpr UINT kTextNoFax = 662;
constexpr UINT kTextNotImported = 664;
constexpr UINT kTextRefused = 665;
constexpr UINT kTextCannotOpen = 666;
constexpr UINT kTextDuplicates = 667;
constexpr UINT kTextFullOnce = 1048;
constexpr UINT kTextFullMany = 1049;
constexpr tlm::texts::TextId kTextFullStopped = 1050;
constexpr UINT kTextRefusedAndDuplicates = 1721;
constexpr UINT kTextStopped = 1722;
constexpr tlm::texts::TextId kTextImporting = 1051;
constexpr tlm::texts::TextId kTextRecordsRead = 1052;
constexpr tlm::texts::TextId kTextCancelled = 1053;
constexpr UINT kTextReadOnly = 41031;
constexpr UINT kTextReplace = 41032;
constexpr int kMaxRecords = 1000;
// An import that ends sooner shows no progress window.
constexpr std::chrono::milliseconds kShowProgressAfter{500};

struct FieldText {
  CImportExportDlg::Field field;
  tlm::texts::TextId text;
  bool importOnly;
  bool checked;
};
constexpr FieldText kFieldTexts[] = {
    {CImportExportDlg::FieldName, 636, false, true},          {CImportExportDlg::FieldNamePart1, 634, true, false},
    {CImportExportDlg::FieldNamePart2, 635, true, false},     {CImportExportDlg::FieldFax, 638, false, true},
    {CImportExportDlg::FieldOrganization, 637, false, true},  {CImportExportDlg::FieldPhone, 616, false, true},
    {CImportExportDlg::FieldEmail, 617, false, true},         {CImportExportDlg::FieldMailbox, 641, false, true},
};
constexpr const char16_t* kRecordDelimiters[] = {u"\r", u"\r\n", u"\f"};
constexpr const char16_t* kFieldDelimiters[] = {u",", u"\t"};

CXString Text(tlm::texts::TextId id) { return TextResourceLoader::LoadStringW(static_cast<UINT>(id.Value())); }
View ViewOf(CXString const& s) { return View(static_cast<LPCWSTR>(s), static_cast<std::size_t>(s.GetLength())); }
CXString StringOf(View v) { return CXString(v.data(), static_cast<int>(v.size())); }

std::string Encode(CXString const& text, bool utf8) {
  if (utf8) return tlm::platform::Utf16ToUtf8(ViewOf(text));
  int size = WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

bool MapToFile(CXString const& path, std::filesystem::path& file) {
  DWORD error = 0;
  return tlm::platform::MapPathChecked(ViewOf(path), file, error);
}

// Restores repainting of a list when it goes.
class RedrawOff {
 public:
  explicit RedrawOff(ListViewUIControl* list) : m_pList(list) {
    if (m_pList) m_pList->SetRedraw(false);
  }
  ~RedrawOff() {
    if (m_pList) m_pList->SetRedraw(true);
  }
  RedrawOff(RedrawOff const&) = delete;
  RedrawOff& operator=(RedrawOff const&) = delete;

 private:
  ListViewUIControl* m_pList;
};

}  // namespace

CImportExportDlg::CImportExportDlg(Mode mode, CPhonebook& phonebook, bool utf8Available)
    : m_eMode(mode),
      m_phonebook(phonebook),
      m_bUtf8Available(utf8Available),
      m_sRecordDelimiter(u"\r\n"),
      m_sFieldDelimiter(u",") {
  for (FieldText const& f : kFieldTexts)
    if (mode == ModeImport || !f.importOnly) m_oFields.push_back({f.field, Text(f.text), f.checked});
}

void CImportExportDlg::SetChecked(int index, bool checked) {
  if (index >= 0 && index < static_cast<int>(m_oFields.size())) m_oFields[static_cast<std::size_t>(index)].checked = checked;
}

bool CImportExportDlg::MoveUp(int index) {
  if (!CanMoveUp(index)) return false;
  std::swap(m_oFields[static_cast<std::size_t>(index)], m_oFields[static_cast<std::size_t>(index - 1)]);
  return true;
}

bool CImportExportDlg::MoveDown(int index) {
  if (!CanMoveDown(index)) return false;
  std::swap(m_oFields[static_cast<std::size_t>(index)], m_oFields[static_cast<std::size_t>(index + 1)]);
  return true;
}

void CImportExportDlg::ChooseRecordDelimiter(int entry) {
  if (entry < 0 || entry > 3) return;
  m_nRecordChoice = entry;
  if (entry < 3) m_sRecordDelimiter = kRecordDelimiters[entry];
}

void CImportExportDlg::ChooseFieldDelimiter(int entry) {
  if (entry < 0 || entry > 2) return;
  m_nFieldChoice = entry;
  if (entry < 2) m_sFieldDelimiter = kFieldDelimiters[entry];
}

void CImportExportDlg::SetCustomRecordDelimiter(CXString const& text) {
  if (text.IsEmpty()) return ChooseRecordDelimiter(0);
  m_nRecordChoice = 3;
  m_sRecordDelimiter = text.Left(kMaxCustomDelimiter);
}

void CImportExportDlg::SetCustomFieldDelimiter(CXString const& text) {
  if (text.IsEmpty()) return ChooseFieldDelimiter(0);
  m_nFieldChoice = 2;
  m_sFieldDelimiter = text.Left(kMaxCustomDelimiter);
}

void CImportExportDlg::SetDelimiters(CXString const& record, CXString const& field) {
  SetCustomRecordDelimiter(record);
  SetCustomFieldDelimiter(field);
}

bool CImportExportDlg::IsChecked(Field field) const {
  return std::any_of(m_oFields.begin(), m_oFields.end(),
                     [field](FieldItem const& f) { return f.field == field && f.checked; });
}

int CImportExportDlg::CheckedCount() const {
  return static_cast<int>(std::count_if(m_oFields.begin(), m_oFields.end(), [](FieldItem const& f) { return f.checked; }));
}

CXString CImportExportDlg::Caption() const { return m_eMode == ModeExport ? Text(kTextExportCaption) : Text(kTextImportCaption); }

bool CImportExportDlg::OnOk(CXString const& path) {
  EditorPort& port = m_phonebook.GetPort();
  if (path.IsEmpty()) {
    port.MessageDialog(Caption(), Text(kTextNoFile));
    return false;
  }
  if (m_eMode == ModeExport) return ExportFile(path);
  if (!IsChecked(FieldName) && !IsChecked(FieldNamePart1) && !IsChecked(FieldNamePart2)) {
    port.MessageDialog(Caption(), Text(kTextNoName));
    return false;
  }
  if (!IsChecked(FieldFax)) {
    port.MessageDialog(Caption(), Text(kTextNoFax));
    return false;
  }
  return ImportFile(path);
}

CXString CImportExportDlg::ExportPath(CXString const& path) {
  if (path.GetLength() >= 4 && path.Right(4).CompareNoCase(u".csv") == 0) return path;
  return path + (path.GetLength() > 0 && path[path.GetLength() - 1] == u'.' ? u"csv" : u".csv");
}

CXString CImportExportDlg::QuoteField(CXString const& value) const {
  return StringOf(faxbook::csv::QuoteValue(ViewOf(value), {ViewOf(m_sFieldDelimiter), ViewOf(m_sRecordDelimiter)}));
}

bool CImportExportDlg::ExportFile(CXString const& given) {
  EditorPort& port = m_phonebook.GetPort();
  CXString path = ExportPath(given);
  CXString caption = Text(kTextExportCaption);
  auto cannotWrite = [&] {
    port.Beep(MB_ICONWARNING);
    port.MessageBox(Text(kTextCannotOpen), caption, MB_OK | MB_ICONWARNING);
    return false;
  };
  std::filesystem::path file;
  std::filesystem::path target;
  bool exists = false;
  if (!MapToFile(path, file) || !faxbook::WriteTarget(file, target, exists)) return cannotWrite();
  if (exists) {
    CXString text = Text(kTextFile) + u" " + path + u"\n";
    if (faxbook::IsReadOnlyFile(target)) {
      port.MessageBox(text + Text(kTextReadOnly), caption, MB_OK | MB_ICONERROR);
      return false;
    }
    if (port.MessageBox(text + Text(kTextReplace), caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  }

  ListViewUIControl* list = m_phonebook.GetMainList();
  std::string bytes;
  {
    WaitCursor wait(port);
    RedrawOff redraw(list);
    m_phonebook.SetMainActive(true);
    bool utf8 = IsUtf8();
    int rows = list ? list->GetItemCount() : 0;
    for (int row = 0; row < rows; ++row) {
      if (!m_phonebook.IsIndividualEntry(row)) continue;
      CXString record;
      bool first = true;
      for (FieldItem const& f : m_oFields) {
        if (!f.checked) continue;
        CXString value;
        switch (f.field) {
          case FieldName: value = m_phonebook.GetName(row); break;
          case FieldFax: value = m_phonebook.GetFaxNumber(row); break;
          case FieldOrganization: value = m_phonebook.GetOrganization(row); break;
          case FieldPhone: value = m_phonebook.GetPhoneNumber(row); break;
          case FieldEmail: value = m_phonebook.GetEmailAddress(row); break;
          case FieldMailbox: value = m_phonebook.GetMailbox(row); break;
          default: continue;
        }
        if (!first) record += m_sFieldDelimiter;
        first = false;
        record += QuoteField(value);
      }
      bytes += Encode(record + m_sRecordDelimiter, utf8);
    }
  }
  if (!faxbook::WriteFileWhole(file, bytes)) return cannotWrite();
  return true;
}

bool CImportExportDlg::RecordHasDecodingError(std::size_t begin, std::size_t end) const {
  return std::find(m_oBadCharacters.begin() + static_cast<std::ptrdiff_t>(begin),
                   m_oBadCharacters.begin() + static_cast<std::ptrdiff_t>(end), true) !=
         m_oBadCharacters.begin() + static_cast<std::ptrdiff_t>(end);
}

bool CImportExportDlg::ImportFile(CXString const& path) {
  EditorPort& port = m_phonebook.GetPort();
  std::filesystem::path file;
  std::string bytes;
  if (!MapToFile(path, file) || !faxbook::ReadRegularFile(file, kMaxImportBytes, bytes)) {
    port.Beep(MB_ICONWARNING);
    port.MessageBox(Text(kTextCannotOpen), Text(kTextImportCaption), MB_OK | MB_ICONWARNING);
    return false;
  }
  m_oCounters = Counters{};
  m_nStoppedRecord = 0;
  m_nStoppedByte = 0;
  m_bBookFull = false;
  m_bCancelled = false;
  m_nNotReached = 0;
  WorkProgress progress(Text(kTextRecordsRead), kShowProgressAfter);
  {
    WaitCursor wait(port);
    RedrawOff redraw(m_phonebook.GetMainList());
    // The port may read the records on a thread of its own while its window stays alive: the
    // book and this dialog are the import's alone until it ends.
    port.RunWithProgress(Text(kTextImportCaption), Text(kTextImporting), [&] {
      ImportText(bytes, progress);
      return true;
    }, &progress);
  }
  if (m_bCancelled || m_oCounters.imported != m_oCounters.processed || m_nNotReached > 0)
    port.MessageDialog(Text(kTextImportCaption), SummaryMessage());
  return true;
}

void CImportExportDlg::ImportText(std::string const& bytes, WorkProgress& progress) {
  int fields = CheckedCount();
  faxbook::csv::DecodedText decoded = IsUtf8() ? faxbook::csv::DecodeUtf8(bytes) : faxbook::csv::DecodeAnsi(bytes);
  m_oBadCharacters = std::move(decoded.bad);
  View text = decoded.text;
  faxbook::csv::Delimiters delimiters{ViewOf(m_sFieldDelimiter), ViewOf(m_sRecordDelimiter)};
  // The records from `from` to the end of the file, only counted.
  auto countFrom = [&](std::size_t from) {
    int count = 0;
    while (from < text.size()) {
      ++count;
      std::size_t end = faxbook::csv::FindRecordEnd(text, from, delimiters, fields);
      if (end == kNone) break;
      from = end + faxbook::csv::RecordDelimiterAt(text, end, delimiters);
    }
    return count;
  };
  std::size_t begin = 0;
  while (begin < text.size()) {
    if (progress.IsCancelRequested()) {
      // The user stopped it: what came in stays, the rest is only counted.
      m_bCancelled = true;
      m_nNotReached = countFrom(begin);
      break;
    }
    std::size_t end = faxbook::csv::FindRecordEnd(text, begin, delimiters, fields);
    std::size_t stop = end == kNone ? text.size() : end;
    bool goOn = true;
    if (RecordHasDecodingError(begin, stop)) {
      ++m_oCounters.processed;
      ++m_oCounters.refused;
    } else {
      goOn = ImportRecord(StringOf(text.substr(begin, stop - begin)));
    }
    progress.Report(m_oCounters.processed, static_cast<double>(stop) / static_cast<double>(text.size()));
    if (!goOn && m_bBookFull) {
      // Nothing after the record the full book refused can come in: the rest is only counted.
      if (end != kNone) m_nNotReached = countFrom(end + faxbook::csv::RecordDelimiterAt(text, end, delimiters));
      break;
    }
    if (!goOn) {
      m_nStoppedRecord = m_oCounters.processed;
      m_nStoppedByte = decoded.offset[begin];
      break;
    }
    if (end == kNone) break;
    begin = end + faxbook::csv::RecordDelimiterAt(text, end, delimiters);
  }
  m_oBadCharacters.clear();
}

bool CImportExportDlg::ImportRecord(CXString const& record) {
  std::vector<faxbook::csv::Value> split = faxbook::csv::SplitRecord(
      ViewOf(record), {ViewOf(m_sFieldDelimiter), ViewOf(m_sRecordDelimiter)}, CheckedCount());
  CXString values[FieldCount];
  bool assigned[FieldCount] = {};
  std::size_t next = 0;
  for (FieldItem const& f : m_oFields) {
    if (!f.checked) continue;
    faxbook::csv::Value const& v = split[next++];
    // A value without an end takes the rest of the record once the entry has a name or fax
    // number; a record whose first values have no end is not a record: the import stops.
    if (!v.ended && !(assigned[FieldName] || assigned[FieldNamePart1] || assigned[FieldNamePart2] || assigned[FieldFax])) {
      ++m_oCounters.processed;
      ++m_oCounters.refused;
      return false;
    }
    values[f.field] = StringOf(v.text);
    assigned[f.field] = true;
  }
  CXString name = values[FieldName];
  if (name.IsEmpty()) name = values[FieldNamePart1] + u" " + values[FieldNamePart2];
  if (m_phonebook.HasAllowedCharacters(values[FieldFax], values[FieldMailbox])) {
    int result = m_phonebook.AddNewEntry({name, values[FieldFax], values[FieldOrganization], values[FieldPhone],
                                          values[FieldEmail], values[FieldMailbox]},
                                         false, false);
    if (result == 0) ++m_oCounters.imported;
    else if (result == 18) ++m_oCounters.duplicates;
    else if (result == 16) {
      ++m_oCounters.full;
      ++m_oCounters.processed;
      m_bBookFull = true;
      return false;
    }
  } else {
    ++m_oCounters.refused;
  }
  ++m_oCounters.processed;
  return true;
}

CXString CImportExportDlg::SummaryMessage() const {
  using TalmoUtilities::SafeFormatString;
  Counters const& c = m_oCounters;
  int missing = c.processed - c.imported + m_nNotReached;
  CXString text =
      m_bCancelled  ? SafeFormatString(static_cast<LPCWSTR>(Text(kTextCancelled)), c.imported, m_nNotReached)
      : m_bBookFull ? SafeFormatString(static_cast<LPCWSTR>(Text(kTextFullStopped)), c.imported, missing, kMaxRecords)
                    : SafeFormatString(static_cast<LPCWSTR>(Text(kTextNotImported)), missing, c.processed);
  if (c.refused > 0)
    text += u"\n\n" + SafeFormatString(static_cast<LPCWSTR>(c.duplicates > 0 ? Text(kTextRefusedAndDuplicates) : Text(kTextRefused)),
                                       c.refused, missing);
  if (c.duplicates > 0)
    text += u"\n\n" + SafeFormatString(static_cast<LPCWSTR>(Text(kTextDuplicates)), c.duplicates, missing);
  if (m_bBookFull) {
    // Said above.
  } else if (c.full == 1)
    text += u"\n\n" + SafeFormatString(static_cast<LPCWSTR>(Text(kTextFullOnce)), kMaxRecords);
  else if (c.full > 1)
    text += u"\n\n" + SafeFormatString(static_cast<LPCWSTR>(Text(kTextFullMany)), c.full, kMaxRecords, 0);
  if (m_nStoppedRecord > 0)
    text += u"\n\n" + SafeFormatString(static_cast<LPCWSTR>(Text(kTextStopped)), m_nStoppedRecord,
                                       static_cast<int>(m_nStoppedByte));
  return text;
}

// CImportExportDlg: delimiters and fields of the CSV dialog, the record reader (quoted values as
// CSV writers write them, and the undoubled quotes of earlier files), decoding of UTF-8 and ANSI
// files with the byte offset of every character, the export and the import summary.
#include "CImportExportDlg.h"

#include <algorithm>
#include <string_view>

#include "CPhonebook.h"
#include "EditorPort.h"
#include "ListViewUIControl.h"
#include "SafeFile.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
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
constexpr UINT kTextRefusedAndDuplicates = 1721;
constexpr UINT kTextStopped = 1722;
constexpr UINT kTextReadOnly = 41029;
constexpr UINT kTextReplace = 41030;
constexpr int kMaxRecords = 1000;

struct FieldText {
  CImportExportDlg::Field field;
  UINT text;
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

CXString Text(UINT id) { return TextResourceLoader::LoadStringW(id); }
View ViewOf(CXString const& s) { return View(static_cast<LPCWSTR>(s), static_cast<std::size_t>(s.GetLength())); }
CXString StringOf(View v) { return CXString(v.data(), static_cast<int>(v.size())); }
bool StartsAt(View text, std::size_t i, View what) { return !what.empty() && text.substr(i, what.size()) == what; }

// A value that begins with double quotes at `i`: how it reads and where it ends (just after its
// closing quote, kNone when it has none; the value is then the rest of the text).
struct Quoted {
  std::u16string value;
  std::size_t end = kNone;
};

// A CSV writer's value (an odd run of leading quotes, or an even run right before a delimiter or
// the end) is quoted with doubled inner quotes. Any other run of leading quotes comes from files
// of earlier versions: the quotes are dropped and the value ends at the next quote.
Quoted ReadQuoted(View text, std::size_t i, View fieldDelimiter, View recordDelimiter) {
  std::size_t k = 0;
  while (i + k < text.size() && text[i + k] == u'"') ++k;
  std::size_t after = i + k;
  Quoted q;
  if (k % 2 == 0) {
    if (after == text.size() || StartsAt(text, after, fieldDelimiter) || StartsAt(text, after, recordDelimiter)) {
      q.value.assign((k - 2) / 2, u'"');
      q.end = after;
      return q;
    }
    std::size_t close = text.find(u'"', after);
    q.value = text.substr(after, close == kNone ? kNone : close - after);
    q.end = close == kNone ? kNone : close + 1;
    return q;
  }
  q.value.assign((k - 1) / 2, u'"');
  for (std::size_t j = after; j < text.size(); ++j) {
    if (text[j] != u'"') {
      q.value.push_back(text[j]);
    } else if (j + 1 < text.size() && text[j + 1] == u'"') {
      q.value.push_back(u'"');
      ++j;
    } else {
      q.end = j + 1;
      return q;
    }
  }
  return q;
}

// Where the record that starts at `begin` ends (the index of its record delimiter), kNone when
// it runs to the end of the text. Delimiters inside quoted values do not count. With equal
// delimiters the record ends at the n-th delimiter, counted from its second character.
std::size_t FindRecordEnd(View text, std::size_t begin, View fieldDelimiter, View recordDelimiter, int fields) {
  bool equal = fieldDelimiter == recordDelimiter;
  int seen = 0;
  bool fieldStart = true;
  std::size_t i = begin;
  while (i < text.size()) {
    if (fieldStart && text[i] == u'"') {
      Quoted q = ReadQuoted(text, i, fieldDelimiter, recordDelimiter);
      if (q.end == kNone) return kNone;
      i = q.end;
      fieldStart = false;
      continue;
    }
    fieldStart = false;
    if (equal) {
      if (i > begin && StartsAt(text, i, recordDelimiter)) {
        if (++seen == fields) return i;
        i += recordDelimiter.size();
        fieldStart = true;
        continue;
      }
    } else if (StartsAt(text, i, recordDelimiter)) {
      return i;
    } else if (StartsAt(text, i, fieldDelimiter)) {
      i += fieldDelimiter.size();
      fieldStart = true;
      continue;
    }
    ++i;
  }
  return kNone;
}

// A file's text with the byte offset of each character (offset[i] where character i begins,
// offset[size] the file's size) and the characters that could not be decoded.
struct Decoded {
  std::u16string text;
  std::vector<std::size_t> offset;
  std::vector<bool> bad;
  void Add(char16_t c, std::size_t at, bool invalid) {
    text.push_back(c);
    offset.push_back(at);
    bad.push_back(invalid);
  }
};

// UTF-8; a byte-order mark stays the first character. Ill-formed sequences become U+FFFD.
Decoded DecodeUtf8(std::string const& bytes) {
  Decoded d;
  std::size_t i = 0;
  auto const* b = reinterpret_cast<unsigned char const*>(bytes.data());
  std::size_t n = bytes.size();
  while (i < n) {
    unsigned c = b[i];
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = length > 0 && i + length <= n;
    for (std::size_t k = 1; ok && k < length; ++k) {
      ok = (b[i + k] & 0xC0) == 0x80;
      code = (code << 6) | (b[i + k] & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && code >= kLeast[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!ok) {
      d.Add(u'\xFFFD', i, true);
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      d.Add(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)), i, false);
      d.Add(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)), i, false);
    } else {
      d.Add(static_cast<char16_t>(code), i, false);
    }
    i += length;
  }
  d.offset.push_back(n);
  return d;
}

// The system's ANSI code page, a character of one or two bytes at a time, so that every
// character keeps its byte offset. Bytes the page does not map become U+FFFD.
Decoded DecodeAnsi(std::string const& bytes) {
  Decoded d;
  UINT page = GetACP();
  std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {  // every ANSI code page keeps ASCII
      d.Add(c, i, false);
      ++i;
      continue;
    }
    WCHAR out[2] = {};
    int length = 1;
    int got = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data() + i, 1, out, 2);
    if (got != 1 && i + 1 < n) {
      length = 2;
      got = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data() + i, 2, out, 2);
    }
    if (got == 1) {
      d.Add(out[0], i, false);
      i += static_cast<std::size_t>(length);
    } else {
      d.Add(u'\xFFFD', i, true);
      ++i;
    }
  }
  d.offset.push_back(n);
  return d;
}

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

CXString CImportExportDlg::Caption() const { return Text(m_eMode == ModeExport ? kTextExportCaption : kTextImportCaption); }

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
  View v = ViewOf(value);
  bool quote = v.find(ViewOf(m_sFieldDelimiter)) != kNone || v.find(ViewOf(m_sRecordDelimiter)) != kNone ||
               v.find_first_of(u"\"\r\n") != kNone;
  if (!quote) return value;
  std::u16string out = u"\"";
  for (char16_t c : v) {
    out.push_back(c);
    if (c == u'"') out.push_back(u'"');
  }
  out.push_back(u'"');
  return StringOf(out);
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
  int fields = CheckedCount();
  {
    WaitCursor wait(port);
    RedrawOff redraw(m_phonebook.GetMainList());
    Decoded decoded = IsUtf8() ? DecodeUtf8(bytes) : DecodeAnsi(bytes);
    m_oBadCharacters = std::move(decoded.bad);
    View text = decoded.text;
    View fieldDelimiter = ViewOf(m_sFieldDelimiter);
    View recordDelimiter = ViewOf(m_sRecordDelimiter);
    std::size_t begin = 0;
    while (begin < text.size()) {
      std::size_t end = FindRecordEnd(text, begin, fieldDelimiter, recordDelimiter, fields);
      std::size_t stop = end == kNone ? text.size() : end;
      bool goOn = true;
      if (RecordHasDecodingError(begin, stop)) {
        ++m_oCounters.processed;
        ++m_oCounters.refused;
      } else {
        goOn = ImportRecord(StringOf(text.substr(begin, stop - begin)));
      }
      if (!goOn) {
        m_nStoppedRecord = m_oCounters.processed;
        m_nStoppedByte = decoded.offset[begin];
        break;
      }
      if (end == kNone) break;
      begin = end + recordDelimiter.size();
    }
    m_oBadCharacters.clear();
  }
  if (m_oCounters.imported != m_oCounters.processed) port.MessageDialog(Text(kTextImportCaption), SummaryMessage());
  return true;
}

bool CImportExportDlg::ImportRecord(CXString const& record) {
  View rest = ViewOf(record);
  View fieldDelimiter = ViewOf(m_sFieldDelimiter);
  View recordDelimiter = ViewOf(m_sRecordDelimiter);
  CXString values[FieldCount];
  bool assigned[FieldCount] = {};
  for (FieldItem const& f : m_oFields) {
    if (!f.checked) continue;
    std::u16string value;
    bool ended = true;
    if (!rest.empty() && rest[0] == u'"') {
      Quoted q = ReadQuoted(rest, 0, fieldDelimiter, recordDelimiter);
      value = std::move(q.value);
      if (q.end == kNone) {
        ended = false;
      } else {
        // What follows the closing quote up to the field delimiter is not part of any value.
        std::size_t next = fieldDelimiter.empty() ? kNone : rest.find(fieldDelimiter, q.end);
        rest = next == kNone ? View() : rest.substr(next + fieldDelimiter.size());
      }
    } else {
      std::size_t next = fieldDelimiter.empty() ? kNone : rest.find(fieldDelimiter);
      if (next == kNone) {
        ended = false;
        value = rest;
      } else {
        value = rest.substr(0, next);
        rest = rest.substr(next + fieldDelimiter.size());
      }
    }
    if (!ended) {
      bool named = assigned[FieldName] || assigned[FieldNamePart1] || assigned[FieldNamePart2] || assigned[FieldFax];
      if (!named) {
        ++m_oCounters.processed;
        ++m_oCounters.refused;
        return false;
      }
      rest = View();
    }
    values[f.field] = StringOf(value);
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
    else if (result == 16) ++m_oCounters.full;
  } else {
    ++m_oCounters.refused;
  }
  ++m_oCounters.processed;
  return true;
}

CXString CImportExportDlg::SummaryMessage() const {
  using TalmoUtilities::SafeFormatString;
  Counters const& c = m_oCounters;
  int missing = c.processed - c.imported;
  CXString text = SafeFormatString(static_cast<LPCWSTR>(Text(kTextNotImported)), missing, c.processed);
  if (c.refused > 0)
    text += u"\n\n" + SafeFormatString(static_cast<LPCWSTR>(Text(c.duplicates > 0 ? kTextRefusedAndDuplicates : kTextRefused)),
                                       c.refused, missing);
  if (c.duplicates > 0)
    text += u"\n\n" + SafeFormatString(static_cast<LPCWSTR>(Text(kTextDuplicates)), c.duplicates, missing);
  if (c.full == 1)
    text += u"\n\n" + SafeFormatString(static_cast<LPCWSTR>(Text(kTextFullOnce)), kMaxRecords);
  else if (c.full > 1)
    text += u"\n\n" + SafeFormatString(static_cast<LPCWSTR>(Text(kTextFullMany)), c.full, kMaxRecords, 0);
  if (m_nStoppedRecord > 0)
    text += u"\n\n" + SafeFormatString(static_cast<LPCWSTR>(Text(kTextStopped)), m_nStoppedRecord,
                                       static_cast<int>(m_nStoppedByte));
  return text;
}

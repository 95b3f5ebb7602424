// PhonebookDB: opening books through the engine's Unicode or ANSI set (with the read-only retry
// and the switch between the sets), the records as recipients, groups, the record limit, the
// warnings and the conversion of an ANSI book into a Unicode one.
#include "PhonebookDB.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>

#include "OperatingSystem.h"
#include "PhonebookEngine.h"
#include "PhonebookText.h"
#include "PrintDriver.h"
#include "TalmoUtilities.h"
#include "TextId.h"
#include "TextResourceLoader.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

namespace {

// Language texts.
constexpr UINT kTextButton = 207;
constexpr UINT kTextFullCaption = 1046;
constexpr UINT kTextFull = 1048;
constexpr UINT kTextEntryExistsCaption = 1270;
constexpr UINT kTextEntryExists = 1271;
constexpr UINT kTextGroupExists = 1272;
constexpr UINT kTextOpenFailed = 1392;
constexpr UINT kTextOpenFailedCaption = 1393;
constexpr UINT kTextGroupExistsCaption = 1623;
constexpr UINT kTextConvertedExists = 1631;
constexpr UINT kTextEntryExistsCaptionAnsi = 10374;
constexpr UINT kTextLanguage = 40586;
constexpr UINT kTextConvertedReadOnly = 41029;
constexpr UINT kTextConvertedReplace = 41030;

// The warning dialog: templates, controls.
constexpr int kWarningDialog = 187;
constexpr int kWarningDialogRightToLeft = 32803;
constexpr int kControlMessage = 1258;
constexpr int kControlButton = 1257;

// The engine's file in the driver's file list.
constexpr int kEngineFileKind = 20;
constexpr WCHAR kEngineFileName[] = u"tlmfpd02.dll";

// Most nested reopenings when a book turns out to be of the other set.
constexpr int kMaxOpenDepth = 2;
// Recipients a load reserves room for, and the count after which it stops.
constexpr std::size_t kReserve = 200;
constexpr std::size_t kMaxRecipients = 1000;
// The field indexes the model uses.
constexpr int kFieldCount = 5;

// The character of a set's table.
template <typename Set>
using CharOf = typename std::remove_cv_t<std::remove_pointer_t<Set>>::CharType;

// An engine record together with the storage for its extra fields: record.fields points into the
// vector beside it. A copy would still point into the original's vector, so records are built in
// place or held through a unique_ptr.
template <typename Char>
struct OwnedRecord {
  PhonebookRecord<Char> record;
  std::vector<Char> fields;
  explicit OwnedRecord(std::uint16_t count) : fields(static_cast<std::size_t>(count) * kPhonebookFieldLength) {
    Reset();
  }
  // Type 1, id 0, no members, texts and fields zeroed, as before every engine call.
  void Reset() {
    // The assignment below wipes the whole record, so the buffer pointer and the field count are
    // saved first and put back afterwards. The count is recovered from the vector: 5 fields take 5
    // * kPhonebookFieldLength characters, which divides back to 5.
    Char* keep = fields.data();
    std::uint16_t count = static_cast<std::uint16_t>(fields.size() / kPhonebookFieldLength);
    record = PhonebookRecord<Char>{};
    std::fill(fields.begin(), fields.end(), Char(0));
    record.fields = keep;
    record.fieldCount = count;
  }
  // Null when the book has fewer fields than the model. With a fieldCount of 3, indexes 3 and 4
  // have no storage and FillRecord skips them.
  Char* Field(int i) { return i < record.fieldCount ? fields.data() + i * kPhonebookFieldLength : nullptr; }
};

// Text of the book's set from a string: ANSI books hold the system's ANSI code page.
std::basic_string<WCHAR> ToSet(CXString const& text, WCHAR) { return std::u16string(static_cast<LPCWSTR>(text)); }
// The unnamed last parameter only selects the overload, which lets the templates write ToSet(text,
// Char()) for either set. The bytes are taken up to their first zero.
std::string ToSet(CXString const& text, char) {
  std::vector<char> bytes = text.GetAsMultiByte();
  return std::string(bytes.data());
}

// Looks at no more than `size` characters, so a field filled to its last character, without a
// closing zero, is not read past its end.
template <typename Char>
CXString FromSet(Char const* text, std::size_t size) {
  std::size_t n = 0;
  while (n < size && text[n]) ++n;
  return CXString(text, static_cast<int>(n));
}

// Copies a text into a field of `size` characters: at most size - 1 of them, then a zero.
template <typename Char>
void CopyInto(Char* to, std::size_t size, std::basic_string<Char> const& from) {
  // `size` must be at least 1, because size - 1 is unsigned. With a size of 4, "abcde" is stored
  // as "abc" and a zero. The rest of the field is zeroed as well, so no older text remains behind
  // the end.
  std::size_t n = std::min(from.size(), size - 1);
  std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), to);
  std::fill(to + n, to + size, Char(0));
}

// A CXString cannot be deduced as the template's basic_string parameter, so this overload converts
// it and then calls the template.
void CopyInto(WCHAR* to, std::size_t size, CXString const& from) { CopyInto(to, size, ToSet(from, WCHAR())); }

// A decimal number of a text field; digits past the 32-bit range saturate.
std::uint32_t ParseNumber(CXString const& text) {
  std::uint64_t value = 0;
  LPCWSTR p = text;
  while (*p == u' ') ++p;
  // The limit is applied after each digit, so the 64-bit value cannot overflow however long the
  // text is. "4294967296" reaches 429496729 * 10 + 6 and is cut to 4294967295. Reading stops at
  // the first other character: "12a" gives 12, and an empty text gives 0.
  for (; *p >= u'0' && *p <= u'9'; ++p) value = std::min<std::uint64_t>(value * 10 + (*p - u'0'), 0xFFFFFFFFu);
  return static_cast<std::uint32_t>(value);
}

CXString Text(tlm::texts::TextId id) { return TextResourceLoader::LoadStringW(static_cast<UINT>(id.Value())); }

// The folder of the module that holds this code, without its last separator.
CXString RunningModuleFolder() {
  // The address of this very function identifies the module, which may be a DLL and not the
  // program's executable. The reference count is left unchanged, so there is no handle to release.
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&RunningModuleFolder), &module))
    return CXString();
  WCHAR path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  // A path that does not fit comes back cut, with the buffer size as its length. A length of
  // MAX_PATH is therefore treated as a failure like 0, and no folder is taken from a cut path.
  if (length == 0 || length >= MAX_PATH) return CXString();
  CXString full(path);
  int slash = std::max(full.ReverseFind(u'\\'), full.ReverseFind(u'/'));
  return slash > 0 ? full.Left(slash) : CXString();
}

// Lives on ShowWarning's stack. The dialog is modal, so the pointer handed over through lParam
// stays valid while WarningProc reads it.
struct WarningData {
  CXString caption;
  CXString text;
};

// Ends the dialog with the button's id or IDCLOSE. Both differ from 0 and -1, the results that
// make ShowWarning fall back to a message box.
INT_PTR CALLBACK WarningProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* data = reinterpret_cast<WarningData*>(lParam);
      SetWindowTextW(dialog, data->caption);
      SetDlgItemTextW(dialog, kControlMessage, data->text);
      SetDlgItemTextW(dialog, kControlButton, Text(kTextButton));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kControlButton) EndDialog(dialog, kControlButton);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, IDCLOSE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

/// One record of a book in the model's terms.
struct PhonebookRow {
  std::uint16_t id = 0;
  std::uint8_t type = kPhonebookEntry;
  CXString name;
  CXString fax;
  // Index 0 is the organization, 2 the mailbox (also read as a number), 3 the phone number and 4
  // the e-mail address, as ToEntry maps them. Index 1 has no counterpart in the model; it is
  // carried along when a record is read and written back.
  CXString field[kFieldCount];
  std::vector<std::uint16_t> members;
};

/// The two handle records and the two filter lists.
struct PhonebookDB::Book {
  // The ANSI set's record is judged by its fileHandle, the Unicode set's by its win32Handle. Both
  // records exist side by side because OpenPhonebook may move from one set to the other while
  // opening a single book.
  PBHANDLE ansi;
  PBHANDLE unicode;
  PBFILTER ansiFilter;
  WPBFILTER unicodeFilter;
  std::unique_ptr<OwnedRecord<WCHAR>> groupEntry;

  // Closes whichever kind of handle the record holds, then resets the whole record so that no
  // closed handle value or old signature is kept.
  static void Close(PBHANDLE& h) {
    if (h.fileHandle >= 0) CloseFileDescriptor(h.fileHandle);
    if (h.win32Handle != INVALID_HANDLE_VALUE && h.win32Handle) CloseHandle(h.win32Handle);
    h = PBHANDLE{};
  }
  static void CloseFileDescriptor(int fd);
};

namespace {

// Record of the set from a row.
// A text of the set for a field of `size` characters: an ANSI text is cut between characters
// first, so that a double-byte character is never split by the field's end.
template <typename Char>
std::basic_string<Char> FieldText(CXString const& text, int size) {
  // The cut is made at size - 1 bytes, which leaves room for the zero that CopyInto writes at the
  // end.
  if constexpr (std::is_same_v<Char, char>)
    return ToSet(phonebooktext::CutToAnsiBytes(text, size - 1), char());
  else
    return ToSet(text, Char());
}

template <typename Char>
void FillRecord(OwnedRecord<Char>& out, PhonebookRow const& row) {
  out.Reset();
  out.record.type = row.type;
  out.record.id = row.id;
  CopyInto(out.record.name, kPhonebookNameLength, FieldText<Char>(row.name, kPhonebookNameLength));
  CopyInto(out.record.fax, kPhonebookFaxLength, FieldText<Char>(row.fax, kPhonebookFaxLength));
  for (int i = 0; i < kFieldCount; ++i)
    if (Char* field = out.Field(i)) CopyInto(field, kPhonebookFieldLength, FieldText<Char>(row.field[i], kPhonebookFieldLength));
}

// Row from a record of the set.
template <typename Char>
PhonebookRow RowOf(PhonebookRecord<Char> const& record) {
  PhonebookRow row;
  row.id = record.id;
  row.type = record.type;
  row.name = FromSet(record.name, kPhonebookNameLength);
  row.fax = FromSet(record.fax, kPhonebookFaxLength);
  for (int i = 0; i < kFieldCount && i < record.fieldCount && record.fields; ++i)
    row.field[i] = FromSet(record.fields + i * kPhonebookFieldLength, kPhonebookFieldLength);
  // A group keeps its members' ids in the work buffer as byte pairs, low byte first: the bytes 2
  // and 1 give 2 | (1 << 8) = 258. The count comes from the record, so it is capped at the number
  // of pairs the buffer can hold.
  if (record.type == kPhonebookGroup)
    for (std::size_t i = 0; i < std::min<std::size_t>(record.memberCount, kPhonebookWorkBufferBytes / 2); ++i)
      row.members.push_back(static_cast<std::uint16_t>(record.work[2 * i] | (record.work[2 * i + 1] << 8)));
  return row;
}

}  // namespace

void PhonebookDB::Book::CloseFileDescriptor(int fd) { ::close(fd); }

PhonebookDB::PhonebookDB() : m_pEngine(std::make_unique<PhonebookEngine>()), m_pBook(std::make_unique<Book>()) {
  // The language text decides which dialog template ShowWarning uses; "HEB" in any letter case
  // selects the right-to-left one.
  m_bRightToLeft = Text(kTextLanguage).CompareNoCase(u"HEB") == 0;
}

PhonebookDB::~PhonebookDB() {
  ClosePhonebook();
  m_pBook.reset();
  m_pEngine.reset();
}

// Runs `f` with the set, the handle and the filter of the current mode; `f` gets a null set when
// that set is not bound.
template <typename F>
auto PhonebookDB::WithSet(F&& f) {
  // A generic lambda passed here is compiled for both sets, so it must return the same type for
  // each. Callers that have checked isPhonebookOpen get a set that is not null; CreatePhonebook
  // has no open book to check and tests the pointer itself.
  if (m_bUnicodeMode) return f(m_pEngine->Unicode(), m_pBook->unicode, m_pBook->unicodeFilter);
  return f(m_pEngine->Ansi(), m_pBook->ansi, m_pBook->ansiFilter);
}

void PhonebookDB::Initialize(HWND owner, CXString const& printerName, bool recipientKindFlag) {
  m_hOwner = owner;
  m_sPrinterName = printerName;
  m_bRecipientKindFlag = recipientKindFlag;
  // The Unicode set is tried first. OpenPhonebook changes the mode when a book turns out to be of
  // the other kind, and the next open starts from the mode left behind.
  m_bUnicodeMode = true;
  IsPhonebookDllPresent();
}

bool PhonebookDB::IsPhonebookDllPresent() {
  // The first answer is kept, even when the library was missing. The printer name must be set
  // before the first call, because it decides where the library is looked for; Initialize keeps
  // that order.
  if (m_bLibraryLookedFor) return m_bLibraryPresent;
  m_bLibraryLookedFor = true;
  CXString path;
  if (!m_sPrinterName.IsEmpty()) {
    try {
      PrintDriver driver;
      path = driver.GetDriverFiles(m_sPrinterName, kEngineFileKind, CXString());
    } catch (...) {
      path.Empty();  // the driver cannot be asked: the file beside this module
    }
  }
  // Reached without a printer name, after a failed driver query and when the driver lists no such
  // file.
  if (path.IsEmpty()) {
    CXString folder = RunningModuleFolder();
    if (!folder.IsEmpty()) path = folder + u"\\" + kEngineFileName;
  }
  // A path that is not absolute is dropped, so the library then counts as absent and is not
  // searched for along the loader's folders.
  m_sLibraryPath = PhonebookEngine::IsAbsolutePath(path) ? path : CXString();
  OperatingSystem os;
  m_bLibraryPresent = !m_sLibraryPath.IsEmpty() && os.FileExists(m_sLibraryPath);
  return m_bLibraryPresent;
}

bool PhonebookDB::LoadPhonebookDll() {
  // A successful load is not repeated, while a failed one is tried again on the next call. Loading
  // alone is not enough: at least one of the two sets must be bound as well.
  if (m_bLibraryLoaded) return HasPhonebookDllBeenLoaded();
  if (!IsPhonebookDllPresent()) return false;
  m_bLibraryLoaded = m_pEngine->Load(m_sLibraryPath);
  return HasPhonebookDllBeenLoaded();
}

bool PhonebookDB::HasPhonebookDllBeenLoaded() const {
  return m_bLibraryLoaded && (m_pEngine->Unicode() || m_pEngine->Ansi());
}

bool PhonebookDB::isPhonebookOpen() const {
  // Looks at the current mode's handle record alone, so m_bUnicodeMode must already fit the opened
  // book. The signature has to match the set as well, which a valid handle by itself does not
  // show.
  if (m_bUnicodeMode)
    return m_pEngine->Unicode() && m_pBook->unicode.signature == kPhonebookSignatureUnicode &&
           m_pBook->unicode.win32Handle != INVALID_HANDLE_VALUE;
  return m_pEngine->Ansi() && m_pBook->ansi.signature == kPhonebookSignatureAnsi && m_pBook->ansi.fileHandle >= 0;
}

bool PhonebookDB::IsFileHandleValid() const {
  return m_bUnicodeMode ? m_pBook->unicode.win32Handle != INVALID_HANDLE_VALUE : m_pBook->ansi.fileHandle >= 0;
}

// The group record and the current group go too, since their ids belong to the book being closed.
// The filter is kept and applies to the next book as well.
void PhonebookDB::ClosePhonebook() {
  Book::Close(m_pBook->ansi);
  Book::Close(m_pBook->unicode);
  m_pBook->groupEntry.reset();
  ResetCurrentGroup();
}

bool PhonebookDB::OpenPhonebook(CXString const& path, int mode) { return OpenPhonebook(path, 0, mode); }

bool PhonebookDB::OpenPhonebook(CXString const& path, int depth, int mode) {
  // An empty path or an unavailable library fails without a message and leaves an open book as it
  // is. The later failures go through FailOpen, which closes the book and shows a warning.
  if (path.IsEmpty() || !LoadPhonebookDll()) return false;
  // Each change of set adds one to the depth. Starting with the Unicode set, depth 0 is Unicode, 1
  // ANSI and 2 Unicode again; a book that each set assigns to the other is given up at depth 3.
  if (depth > kMaxOpenDepth) return FailOpen();
  ClosePhonebook();
  m_sPath = path;
  m_bReadOnly = mode == 1;
  auto const* unicode = m_pEngine->Unicode();
  auto const* ansi = m_pEngine->Ansi();
  if (m_bUnicodeMode && unicode) {
    PBHANDLE& h = m_pBook->unicode;
    int error = 0;
    unicode->open(&h, path, mode, &error);
    // The retry overwrites `error`, so the test after it judges the last attempt. The open can
    // therefore succeed with less access than was asked for, and m_bReadOnly is what tells the
    // caller.
    if (error != 0 && mode != 1) {
      unicode->open(&h, path, 1, &error);
      if (error == 0) m_bReadOnly = true;
    }
    if (error != 0 || h.signature != kPhonebookSignatureUnicode) return FailOpen();
    // An open without an error does not settle the kind of book; the flag in the handle does. The
    // mode is changed before the nested call so that it takes the ANSI branch, and the handle is
    // closed first so that the book is not held twice.
    m_bUnicodeMode = h.isUnicode != 0;
    if (m_bUnicodeMode) return true;
    Book::Close(h);
    return ansi ? OpenPhonebook(path, depth + 1, mode) : FailOpen();
  }
  // An ANSI book, or no Unicode set. Without the ANSI set there is nothing that could open it.
  if (!ansi) return FailOpen();
  // This point is also reached in Unicode mode when the Unicode set is not bound. The mode must
  // then follow, because WithSet and isPhonebookOpen choose the handle by it.
  m_bUnicodeMode = false;
  PBHANDLE& h = m_pBook->ansi;
  std::string multibyte = ToSet(path, char());
  int error = 0;
  ansi->open(&h, multibyte.c_str(), mode, &error);
  if (error != 0 && mode != 1) {
    ansi->open(&h, multibyte.c_str(), 1, &error);
    if (error == 0) m_bReadOnly = true;
  }
  if (error != 0 || h.signature != kPhonebookSignatureAnsi) return FailOpen();
  if (!h.isUnicode) return true;
  Book::Close(h);
  if (!unicode) return FailOpen();
  m_bUnicodeMode = true;
  // The caller's mode is passed on, not the result of a read-only retry, so the other set tries
  // for write access again.
  return OpenPhonebook(path, depth + 1, mode);
}

bool PhonebookDB::FailOpen() {
  // The path is copied because the warning names it after m_sPath has been emptied. The object
  // ends with no open book and marked read-only.
  CXString path = m_sPath;
  ClosePhonebook();
  m_sPath.Empty();
  m_bReadOnly = true;
  ShowWarning(kTextOpenFailedCaption,
              TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(Text(kTextOpenFailed)), static_cast<LPCWSTR>(path)));
  return false;
}

bool PhonebookDB::CreatePhonebook(CXString const& path, bool unicode) {
  if (path.IsEmpty() || !LoadPhonebookDll()) return false;
  ClosePhonebook();
  m_sPath = path;
  // WithSet chooses the set by this flag, so it has to be stored before the call below.
  m_bUnicodeMode = unicode;
  m_bReadOnly = false;
  return WithSet([&](auto const* set, PBHANDLE& h, auto&) {
    if (!set) return false;
    int error = 0;
    auto text = ToSet(path, CharOf<decltype(set)>());
    set->create(&h, text.c_str(), &error);
    std::uint16_t expected = unicode ? kPhonebookSignatureUnicode : kPhonebookSignatureAnsi;
    // The error code and the signature must both be right. A failure shows no warning and closes
    // the handle; removing a file left on disk is up to the caller, as ConvertPhonebook does.
    if (error == 0 && h.signature == expected) return true;
    Book::Close(h);
    return false;
  });
}

bool PhonebookDB::LoadRows(std::vector<Row>& rows, bool includeGroups, bool filtered) {
  rows.clear();
  m_nReadError = 0;
  if (!isPhonebookOpen()) return false;
  return WithSet([&](auto const* set, PBHANDLE& h, auto& filter) {
    using Char = CharOf<decltype(set)>;
    // The field buffer is sized from the open book's own field count, because the engine is handed
    // this storage to fill.
    OwnedRecord<Char> record(h.fieldCount);
    DWORD state = 0;
    int end = 0;
    while (!end) {
      record.Reset();
      // `state` carries the engine's position from one round to the next, so it is declared
      // outside the loop. A null filter leaves the text of SetPhonebookFilter out of the search. A
      // negative result is an error whose positive value is kept in m_nReadError; 0 ends the list.
      int produced = set->findFirstOrNext2(&h, &record.record, filtered ? &filter : nullptr, &state, &end);
      if (produced < 0) {
        // The book could not be read (another process held its lock): no rows, not an empty book.
        m_nReadError = -produced;
        rows.clear();
        return false;
      }
      if (!produced) break;
      if (record.record.type == kPhonebookEntry || (includeGroups && record.record.type == kPhonebookGroup))
        rows.push_back(RowOf(record.record));
      // The test follows the insertion, so a load may hold 1001 rows before it stops. Records of
      // other types are not counted.
      if (rows.size() > kMaxRecipients) break;
    }
    return true;
  });
}

FAX_RECIPIENT PhonebookDB::ToRecipient(Row const& row) const {
  FAX_RECIPIENT r;
  r.id = row.id;
  bool group = row.type == kPhonebookGroup;
  // The brackets mark a group in the recipient list: "Sales" is shown as "[Sales]". The name here
  // is thus not the stored one, and a later lookup of the group should use the id. A name longer
  // than the recipient's field is cut.
  CopyInto(r.name, std::size(r.name),
           group ? TalmoUtilities::SafeFormatString(u"[%s]", static_cast<LPCWSTR>(row.name)) : row.name);
  if (!group) CopyInto(r.faxNumber, std::size(r.faxNumber), row.fax);
  CopyInto(r.field0, std::size(r.field0), row.field[0]);
  CopyInto(r.field3, std::size(r.field3), row.field[3]);
  CopyInto(r.field4, std::size(r.field4), row.field[4]);
  r.number = ParseNumber(row.field[2]);
  if (group)
    r.kind = m_bRecipientKindFlag ? kRecipientGroupAlternate : kRecipientGroup;
  else
    r.kind = m_bRecipientKindFlag ? kRecipientEntryAlternate : kRecipientEntry;
  return r;
}

bool PhonebookDB::LoadPhonebook(std::vector<FAX_RECIPIENT>& recipients, bool includeGroups) {
  recipients.reserve(kReserve);
  recipients.clear();
  std::vector<Row> rows;
  // The list was emptied before the read, so after a failure the caller has no recipients from an
  // earlier load.
  if (!LoadRows(rows, includeGroups, true)) return false;
  for (Row const& row : rows) recipients.push_back(ToRecipient(row));
  return true;
}

// Unlike ToRecipient, this keeps a group's name without brackets and leaves field 2 as text. A
// mailbox "0012" stays "0012" here, while the recipient's number becomes 12.
PhonebookEntry PhonebookDB::ToEntry(Row const& row) {
  PhonebookEntry e;
  e.id = row.id;
  e.type = row.type;
  e.name = row.name;
  e.faxNumber = row.fax;
  e.organization = row.field[0];
  e.mailbox = row.field[2];
  e.phoneNumber = row.field[3];
  e.emailAddress = row.field[4];
  return e;
}

bool PhonebookDB::LoadPhonebookEntries(std::vector<PhonebookEntry>& entries, bool includeGroups) {
  entries.clear();
  std::vector<Row> rows;
  if (!LoadRows(rows, includeGroups, true)) return false;
  entries.reserve(rows.size());
  for (Row const& row : rows) entries.push_back(ToEntry(row));
  return true;
}

bool PhonebookDB::GetPhonebookEntry(PhonebookEntry& entry, CXString const& name, CXString const& fax,
                                    std::uint16_t id) {
  Row row;
  if (!ReadRow(row, name, fax, id)) return false;
  entry = ToEntry(row);
  return true;
}

void PhonebookDB::AddEntryToVector(WPBE const& record, std::vector<FAX_RECIPIENT>& recipients) const {
  recipients.push_back(ToRecipient(RowOf(record)));
}

// Returns -1 without an open book, otherwise the engine's result: the new record's id, or
// kPhonebookNameExists or kPhonebookFull. These codes share the integer with the ids, so callers
// test for a result above 0 and then exclude both codes.
int PhonebookDB::AddRow(Row const& row, bool showWarnings) {
  if (!isPhonebookOpen()) return -1;
  int result = WithSet([&](auto const* set, PBHANDLE& h, auto&) {
    using Char = CharOf<decltype(set)>;
    OwnedRecord<Char> record(h.fieldCount);
    FillRecord(record, row);
    // The row may come from another record or another book, so its old id is not handed on; the id
    // to use afterwards is the one returned.
    record.record.id = 0;
    // FillRecord does not carry the members, so they are packed here in the layout RowOf reads:
    // 258 is stored as the bytes 2 and 1. Ids beyond the buffer's capacity are left out, and
    // memberCount gives the number really stored.
    std::size_t members = std::min<std::size_t>(row.members.size(), kPhonebookWorkBufferBytes / 2);
    for (std::size_t i = 0; i < members; ++i) {
      record.record.work[2 * i] = static_cast<std::uint8_t>(row.members[i]);
      record.record.work[2 * i + 1] = static_cast<std::uint8_t>(row.members[i] >> 8);
    }
    record.record.memberCount = static_cast<std::uint16_t>(members);
    int out = -1;
    set->addEntry(&h, &record.record, &out);
    return out;
  });
  if (!showWarnings) return result;
  if (result == kPhonebookNameExists) {
    if (row.type == kPhonebookGroup)
      ShowWarning(kTextGroupExistsCaption, TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(Text(kTextGroupExists)),
                                                                            static_cast<LPCWSTR>(row.name)));
    else
      ShowWarning(m_bUnicodeMode ? tlm::texts::TextId(kTextEntryExistsCaption) : tlm::texts::TextId(kTextEntryExistsCaptionAnsi),
                  TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(Text(kTextEntryExists)),
                                                   static_cast<LPCWSTR>(row.name), static_cast<LPCWSTR>(row.fax)));
  } else if (result == kPhonebookFull) {
    ShowFullWarning();
  }
  return result;
}

int PhonebookDB::AddEntry(CXString const& name, CXString const& fax, CXString const& field0, CXString const& field3,
                          CXString const& field4, CXString const& number, bool showWarnings) {
  Row row;
  row.name = name;
  row.fax = fax;
  row.field[0] = field0;
  row.field[2] = number;
  row.field[3] = field3;
  row.field[4] = field4;
  return AddRow(row, showWarnings);
}

int PhonebookDB::AddEntry(WPBE const& record, bool showWarnings) { return AddRow(RowOf(record), showWarnings); }

// Serves two kinds of lookup: by name and fax number with id 0, or by id with empty texts. `row`
// is written only on success, so a failed call leaves the caller's value alone. The record found
// may be an entry or a group, and callers that need one kind test the type.
bool PhonebookDB::ReadRow(Row& row, CXString const& name, CXString const& fax, std::uint16_t id) {
  if (!isPhonebookOpen()) return false;
  return WithSet([&](auto const* set, PBHANDLE& h, auto&) {
    using Char = CharOf<decltype(set)>;
    OwnedRecord<Char> record(h.fieldCount);
    auto wantedName = ToSet(name, Char());
    auto wantedFax = ToSet(fax, Char());
    int result = -1;
    set->getEntry(&h, &record.record, wantedName.c_str(), wantedFax.c_str(), id, &result);
    if (result <= 0) return false;
    row = RowOf(record.record);
    return true;
  });
}

bool PhonebookDB::GetPhonebookEntry(FAX_RECIPIENT& recipient, CXString const& name, CXString const& fax,
                                    std::uint16_t id) {
  Row row;
  if (!ReadRow(row, name, fax, id)) return false;
  recipient = ToRecipient(row);
  return true;
}

int PhonebookDB::GetPhonebookEntryId(CXString const& name, CXString const& fax) {
  Row row;
  return ReadRow(row, name, fax, 0) && row.type == kPhonebookEntry ? row.id : -1;
}

int PhonebookDB::ModifySelectedEntry(std::uint16_t id, CXString const& name, CXString const& fax,
                                     CXString const& field0, CXString const& field3, CXString const& field4,
                                     CXString const& number) {
  Row row;
  // The stored record is read first because the whole record is written back: its type and field
  // 1, which are not among the parameters, keep their values this way. The result is -1 when the
  // record cannot be read, otherwise the engine's error code, with 0 for success.
  if (!ReadRow(row, CXString(), CXString(), id)) return -1;
  row.name = name;
  row.fax = fax;
  row.field[0] = field0;
  row.field[2] = number;
  row.field[3] = field3;
  row.field[4] = field4;
  return WithSet([&](auto const* set, PBHANDLE& h, auto&) {
    using Char = CharOf<decltype(set)>;
    OwnedRecord<Char> record(h.fieldCount);
    FillRecord(record, row);
    int error = -1;
    set->modifyEntry(&h, id, &record.record, &error);
    return error;
  });
}

bool PhonebookDB::DeleteEntryFromPhonebook(std::uint16_t id) {
  if (!isPhonebookOpen()) return false;
  return WithSet([&](auto const* set, PBHANDLE& h, auto&) {
    int error = -1;
    set->removeEntry(&h, id, &error);
    return error == 0;
  });
}

bool PhonebookDB::DeletePhonebookEntries(std::vector<FAX_RECIPIENT> const& recipients) {
  bool all = true;
  // The call stands before `&& all`, so one failed deletion does not stop the remaining ones. The
  // result is true for an empty list.
  for (FAX_RECIPIENT const& r : recipients) all = DeleteEntryFromPhonebook(r.id) && all;
  return all;
}

int PhonebookDB::AddGroup(CXString const& name, std::uint16_t& id, bool showWarnings) {
  Row row;
  row.type = kPhonebookGroup;
  row.name = name;
  int result = AddRow(row, showWarnings);
  // `id` becomes 0 unless a group was really added, which keeps the two special results from being
  // taken for an id. The caller can still tell them apart by the returned value.
  id = result > 0 && result != kPhonebookFull && result != kPhonebookNameExists ? static_cast<std::uint16_t>(result) : 0;
  return result;
}

bool PhonebookDB::ModifyGroupName(std::uint16_t id, CXString const& name) {
  Row row;
  if (!ReadRow(row, CXString(), CXString(), id) || row.type != kPhonebookGroup) return false;
  // The group's own fields are handed back because ModifySelectedEntry overwrites them with what
  // it is given; empty texts here would erase them. The fax number is written empty.
  return ModifySelectedEntry(id, name, CXString(), row.field[0], row.field[3], row.field[4], row.field[2]) == 0;
}

bool PhonebookDB::LoadGroupMembers() {
  m_oCurrentMembers.clear();
  Row row;
  // Id 0 stands for no current group. The member list was cleared before this test, so a failure
  // leaves it empty and not filled with another group's members.
  if (m_nCurrentGroup == 0 || !ReadRow(row, CXString(), CXString(), m_nCurrentGroup) || row.type != kPhonebookGroup)
    return false;
  m_oCurrentMembers = row.members;
  return true;
}

int PhonebookDB::GetGroupMemberCount(std::uint16_t id) {
  Row row;
  if (!ReadRow(row, CXString(), CXString(), id) || row.type != kPhonebookGroup) return -1;
  return static_cast<int>(row.members.size());
}

int PhonebookDB::GetGroupId(CXString const& name) {
  Row row;
  // Expects the stored name, without the brackets that ToRecipient adds. An entry found under that
  // name does not count, and the result is then -1.
  return ReadRow(row, name, CXString(), 0) && row.type == kPhonebookGroup ? row.id : -1;
}

void PhonebookDB::ResetCurrentGroup() {
  m_nCurrentGroup = 0;
  m_oCurrentMembers.clear();
}

bool PhonebookDB::AddEntryToGroup(std::uint16_t group, std::uint16_t member) {
  if (!isPhonebookOpen()) return false;
  return WithSet([&](auto const* set, PBHANDLE& h, auto&) {
    int error = -1;
    set->addToGroup(&h, group, member, &error);
    return error == 0;
  });
}

bool PhonebookDB::AddEntryToGroup(std::uint16_t group, CXString const& name, CXString const& fax) {
  int id = GetPhonebookEntryId(name, fax);
  return id > 0 && AddEntryToGroup(group, static_cast<std::uint16_t>(id));
}

bool PhonebookDB::AddEntryToGroup(std::uint16_t group, CXString const& name, CXString const& fax,
                                  CXString const& field0, CXString const& field3, CXString const& field4,
                                  CXString const& number) {
  int id = GetPhonebookEntryId(name, fax);
  // An entry with the same name and fax number is reused, and the other texts passed in are then
  // ignored. Otherwise the entry is added first, with warnings shown. It remains in the book even
  // if joining the group fails afterwards.
  if (id <= 0) {
    int result = AddEntry(name, fax, field0, field3, field4, number, true);
    if (result <= 0 || result == kPhonebookFull || result == kPhonebookNameExists) return false;
    id = result;
  }
  return AddEntryToGroup(group, static_cast<std::uint16_t>(id));
}

bool PhonebookDB::AddEntriesToGroup(std::uint16_t group, std::vector<std::uint16_t> const& members) {
  bool all = true;
  for (std::uint16_t m : members) all = AddEntryToGroup(group, m) && all;
  return all;
}

bool PhonebookDB::RemoveEntryFromGroup(std::uint16_t group, std::uint16_t member) {
  if (!isPhonebookOpen()) return false;
  return WithSet([&](auto const* set, PBHANDLE& h, auto&) {
    int error = -1;
    set->removeFromGroup(&h, group, member, &error);
    return error == 0;
  });
}

bool PhonebookDB::RemoveEntriesFromGroup(std::uint16_t group, std::vector<std::uint16_t> const& members) {
  bool all = true;
  for (std::uint16_t m : members) all = RemoveEntryFromGroup(group, m) && all;
  return all;
}

bool PhonebookDB::AllocGroupEntry() {
  if (!isPhonebookOpen()) return false;
  // The record holds wide characters in both modes, but its field count follows the open book.
  // ClosePhonebook releases it, so it must be allocated again after another book is opened.
  std::uint16_t count = m_bUnicodeMode ? m_pBook->unicode.fieldCount : m_pBook->ansi.fieldCount;
  m_pBook->groupEntry = std::make_unique<OwnedRecord<WCHAR>>(count);
  m_pBook->groupEntry->record.type = kPhonebookGroup;
  return true;
}

void PhonebookDB::RemoveGroupEntry() { m_pBook->groupEntry.reset(); }

void PhonebookDB::SetPhonebookFilter(CXString const& text) {
  m_sFilter = text;
  // Both lists are filled whatever the current mode is, so the filter still works when
  // OpenPhonebook changes to the other set. An empty text leaves both lists at their defaults.
  m_pBook->unicodeFilter = WPBFILTER{};
  m_pBook->ansiFilter = PBFILTER{};
  if (text.IsEmpty()) return;
  m_pBook->unicodeFilter.count = 1;
  CopyInto(m_pBook->unicodeFilter.prefix[0], kPhonebookNameLength, ToSet(text, WCHAR()));
  m_pBook->ansiFilter.count = 1;
  CopyInto(m_pBook->ansiFilter.prefix[0], kPhonebookNameLength, ToSet(text, char()));
}

void PhonebookDB::ShowFullWarning() {
  ShowWarning(kTextFullCaption, TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(Text(kTextFull)),
                                                                 static_cast<int>(kPhonebookMaxRecords)));
}

bool PhonebookDB::isPhonebookFull(int count, bool showWarnings) {
  // Judges the count the caller passes in; the book itself is not read.
  if (count != kPhonebookMaxRecords) return false;
  if (showWarnings) ShowFullWarning();
  return true;
}

void PhonebookDB::ShowWarning(tlm::texts::TextId captionId, CXString const& text) {
  WarningData data{Text(captionId), text};
  INT_PTR shown = DialogBoxParamW(TextResourceLoader::GetInstance(),
                                  MAKEINTRESOURCEW(m_bRightToLeft ? kWarningDialogRightToLeft : kWarningDialog),
                                  m_hOwner, WarningProc, reinterpret_cast<LPARAM>(&data));
  // The dialog call gives -1 when the dialog cannot be created and 0 for an invalid owner window.
  // The message box then shows the same text, so the warning is not lost with a missing template.
  if (shown == -1 || shown == 0) MessageBoxW(m_hOwner, data.text, data.caption, MB_OK | MB_ICONWARNING);
}

CXString PhonebookDB::ConvertedBookPath(CXString const& oldPath) {
  int dot = oldPath.ReverseFind(u'.');
  int slash = std::max(oldPath.ReverseFind(u'\\'), oldPath.ReverseFind(u'/'));
  // A dot counts as the start of an extension only behind the last separator. "C:\a.b\book" has
  // its dot at 4 and its separator at 6, so it becomes "C:\a.b\book.tpb"; "C:\book.pb" becomes
  // "C:\book.tpb".
  if (dot < 0 || dot < slash) return oldPath + u".tpb";
  return oldPath.Left(dot + 1) + u"tpb";
}

bool PhonebookDB::ConvertPhonebook() {
  if (!isPhonebookOpen() || m_bUnicodeMode || m_bReadOnly) return false;
  // A copy is needed because m_sPath changes below: a failed open empties it, and CreatePhonebook
  // replaces it with the new file's path.
  CXString oldPath = m_sPath;
  CXString newPath = ConvertedBookPath(oldPath);
  // The old book itself, read-only, gives every record; groups are added after the entries so
  // that their members can be found again by name and fax number. It is read before anything is
  // asked or deleted: a book that cannot be read is never converted into an empty one.
  if (!OpenPhonebook(oldPath, 1)) return false;
  std::vector<Row> rows;
  // Groups are included and the filter is left out, so a search text still set in the user
  // interface does not drop records from the new book.
  bool loaded = LoadRows(rows, true, false);
  // The rows own their texts and members, so the old book can be closed here. From this point a
  // return of false leaves no book open, and the caller has to open one again.
  ClosePhonebook();
  if (!loaded) return false;
  OperatingSystem os;
  if (os.FileExists(newPath)) {
    bool readOnly = os.FileIsReadOnly(newPath);
    CXString text = TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(Text(kTextConvertedExists)),
                                                     static_cast<LPCWSTR>(newPath)) +
                    u"\n" + (readOnly ? Text(kTextConvertedReadOnly) : Text(kTextConvertedReplace));
    int answer = MessageBoxW(m_hOwner, text, CXString(), MB_OKCANCEL | MB_ICONWARNING);
    // For a read-only file the question is just a notice: either answer ends the conversion and
    // the file stays. Otherwise the existing book is deleted only after OK.
    if (readOnly || answer != IDOK || !OperatingSystem::DeleteFileW(newPath)) return false;
  }
  // The new book is written beside its place and moved there only once complete: a conversion
  // that fails or is killed half-way leaves no half-filled new book, whose presence would stop
  // the next start from converting again.
  CXString partPath = newPath + u".part";
  // Removes what an interrupted earlier conversion may have left. The result is not needed, since
  // usually there is no such file.
  OperatingSystem::DeleteFileW(partPath);
  if (!CreatePhonebook(partPath, true)) {
    OperatingSystem::DeleteFileW(partPath);
    return false;
  }
  // The map points into `rows`, which must not grow or be reordered while it is in use.
  std::map<std::uint16_t, Row const*> byOldId;
  for (Row const& row : rows) byOldId[row.id] = &row;
  bool all = true;
  for (Row const& row : rows)
    if (row.type == kPhonebookEntry) {
      Row copy = row;
      int result = AddRow(copy, false);
      // Any entry that cannot be added makes the whole conversion fail at the end, but the loop
      // runs on. Warnings are off, so a long book does not bring up one dialog after another.
      all = all && result > 0 && result != kPhonebookFull && result != kPhonebookNameExists;
    }
  for (Row const& row : rows) {
    if (row.type != kPhonebookGroup) continue;
    Row group = row;
    group.members.clear();
    for (std::uint16_t old : row.members) {
      auto it = byOldId.find(old);
      if (it == byOldId.end()) continue;
      // Ids may differ between the books, so a member goes from its old id to the old row, and
      // from that row's name and fax number to the new id. Old id 7 might lead to "Ann" and her
      // number, and these to new id 3. A member without a matching entry is left out and does not
      // fail the conversion.
      int id = GetPhonebookEntryId(it->second->name, it->second->fax);
      if (id > 0) group.members.push_back(static_cast<std::uint16_t>(id));
    }
    int result = AddRow(group, false);
    all = all && result > 0 && result != kPhonebookFull && result != kPhonebookNameExists;
  }
  // The new file must be closed before it is moved or deleted.
  ClosePhonebook();
  // `all` is tested first, so an incomplete book is never moved into place. After a failure the
  // partial file is deleted; the old book was opened read-only and is still there under its own
  // path.
  if (!all || !MoveFileExW(partPath, newPath, MOVEFILE_REPLACE_EXISTING)) {
    OperatingSystem::DeleteFileW(partPath);
    return false;
  }
  // Opens the finished book for writing. The mode is already Unicode, set by CreatePhonebook, so
  // the Unicode set is tried first.
  return OpenPhonebook(newPath, 0);
}

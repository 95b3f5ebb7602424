// CPhonebookEntryDlg: the entry dialog's start, checks, saving, stepping and personal copy.
#include "CPhonebookEntryDlg.h"

#include <sys/stat.h>

#include <filesystem>

#include "BookFile.h"
#include "CPhoneBookDlg.h"
#include "EditorHelp.h"
#include "EditorText.h"
#include "IEditorUi.h"
#include "ListViewUIControl.h"
#include "OldBookConversion.h"
#include "OldPhonebook.h"
#include "User.h"
#include "tlmwin/paths.h"

namespace {

using faxbook::SetBoldText;
using faxbook::SetText;
using faxbook::Text;
using faxbook::TextId;

constexpr int kWindow = kEntryWindow;
constexpr int kTextRequiredCaption = 1089;
constexpr int kTextNameRequired = 1090;
constexpr int kTextFaxRequired = 1092;

// Line feeds as the message control shows them: CR LF.
CXString WithCarriageReturns(CXString const& text) {
  // A CR is added only before a line feed that has none, so "a\nb" becomes "a\r\nb" while "a\r\nb"
  // passes unchanged.
  CXString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out += u'\r';
    out += text[i];
  }
  return out;
}

}  // namespace

// The port, help and view-model are kept as references and must outlive the dialog. The owner may
// be null; Start then keeps the personal box hidden.
CPhonebookEntryDlg::CPhonebookEntryDlg(IEditorUi& ui, EditorHelp& help, CPhonebook& phonebook, CPhoneBookDlg* owner)
    : m_ui(ui), m_help(help), m_phonebook(phonebook), m_pOwner(owner) {}

// Reads the port and help through the owner, so here it must not be null.
CPhonebookEntryDlg::CPhonebookEntryDlg(CPhonebook& phonebook, CPhoneBookDlg* owner)
    : CPhonebookEntryDlg(owner->GetUi(), owner->GetHelp(), phonebook, owner) {}

// Must run before Start, which picks the title, limits and step buttons from these two flags.
// ModeModify with readOnly true ends up just as ModeView does, and ModeAdd ignores readOnly.
void CPhonebookEntryDlg::SetMode(Mode mode, bool readOnly) {
  m_bAddMode = mode == ModeAdd;
  m_bReadOnly = mode == ModeView || (mode == ModeModify && readOnly);
}

void CPhonebookEntryDlg::Start() {
  SetText(m_ui, kWindow, 0, m_bAddMode ? TextId(1249) : TextId(1632));
  SetBoldText(m_ui, kWindow, 1234, 1077);
  SetBoldText(m_ui, kWindow, 1232, 1388);
  SetBoldText(m_ui, kWindow, 1235, 1076);
  SetBoldText(m_ui, kWindow, 1233, 1076);
  SetText(m_ui, kWindow, 1236, 10335);
  SetText(m_ui, kWindow, 1237, 1080);
  SetText(m_ui, kWindow, 1238, 10337);
  SetText(m_ui, kWindow, 1239, 10338);
  SetText(m_ui, kWindow, 1, 165);
  SetText(m_ui, kWindow, 2, 166);
  SetText(m_ui, kWindow, kPersonalBox, 1039);
  faxbook::SetImageButton(m_ui, kWindow, kPrevious, 188, 0, 24, 23, 10, 7);
  faxbook::SetImageButton(m_ui, kWindow, kNext, 189, 0, 24, 23, 10, 7);
  faxbook::SetImageButton(m_ui, kWindow, kHelpButton, 248, 0);
  m_ui.SetSideImage(kWindow, 1317, 200);
  for (int i = 0; i < 6; ++i) {
    if (m_bReadOnly) {
      m_ui.SetReadOnly(kWindow, kFieldControls[i], true);
      continue;
    }
    m_ui.SetEditLimit(kWindow, kFieldControls[i], kLimits[i]);
  }
  // Name, organisation and e-mail: everything but the separator of the book's records.
  for (int i : {0, 2, 4}) {
    m_oEdits[static_cast<std::size_t>(i)].Attach(nullptr);
    m_oEdits[static_cast<std::size_t>(i)].SetCharacters(u"|", false);
  }
  CXString fax = m_phonebook.GetAllowedFaxCharacters();
  CXString mailbox = m_phonebook.GetAllowedMailboxCharacters();
  m_oEdits[1].Attach(&fax);
  m_oEdits[3].Attach(&fax);
  m_oEdits[3].SetCharacters(u"|", false);
  m_oEdits[5].Attach(&mailbox);
  // Offered only when the main window opened the dialog on a shared book. OnOk tests the same
  // flag, so a tick has no effect while the box is hidden.
  m_bPersonalBoxShown = m_pOwner && m_pOwner->GetLocationKind() == CPhoneBookDlg::kShared;
  m_ui.ShowControl(kWindow, kPersonalBox, m_bPersonalBoxShown);
  // A new entry has no neighbours to step to. In the other modes the fields come from the selected
  // row, and with no selection they are left as they are.
  if (m_bAddMode) {
    m_ui.ShowControl(kWindow, kPrevious, false);
    m_ui.ShowControl(kWindow, kNext, false);
  } else if (int row = m_phonebook.GetSelectedIndex(); row >= 0) {
    LoadFromList(row);
  }
  faxbook::SetTooltip(m_ui, kWindow, kNext, 1260);
  faxbook::SetTooltip(m_ui, kWindow, kPrevious, 1258);
}

void CPhonebookEntryDlg::SetFieldText(int field, CXString const& text) {
  if (field < 0 || field >= 6 || m_bReadOnly) return;
  // What the field keeps: its limit, and only the characters it accepts (a paste is stripped).
  XEdit::Stripped kept = m_oEdits[static_cast<std::size_t>(field)].StripRefused(text.Left(kLimits[field]));
  if (kept.beep) m_ui.Beep(0xFFFFFFFF);
  // The field and its control get the same kept text. The cut to the limit comes before the
  // stripping, so a 32-character name with one "|" among its first 31 keeps 30 characters.
  m_oFields[static_cast<std::size_t>(field)] = kept.text;
  m_ui.SetControlText(kWindow, kFieldControls[field], 0, kept.text);
}

void CPhonebookEntryDlg::TypeCharacter(int field, WCHAR character) {
  if (field < 0 || field >= 6 || m_bReadOnly) return;
  CXString& text = m_oFields[static_cast<std::size_t>(field)];
  // The character is checked before the length, so a refused one beeps even in a full field.
  if (m_oEdits[static_cast<std::size_t>(field)].OnChar(character) == XEdit::Typed::BeepAndSwallow) {
    m_ui.Beep(0xFFFFFFFF);
    return;
  }
  // Control characters such as backspace (0x08) are never appended, and at the limit a character
  // is dropped without a beep.
  if (character < 0x20 || text.GetLength() >= kLimits[field]) return;
  text += character;
  m_ui.SetControlText(kWindow, kFieldControls[field], 0, text);
}

void CPhonebookEntryDlg::LoadFromList(int row) {
  // The order must match kFieldControls and kLimits: name 0, fax 1, organisation 2, phone 3,
  // e-mail 4, mailbox 5. Stored texts are shown as they are, without the limits or character
  // checks of SetFieldText.
  m_oFields = {m_phonebook.GetName(row),        m_phonebook.GetFaxNumber(row),   m_phonebook.GetOrganization(row),
               m_phonebook.GetPhoneNumber(row), m_phonebook.GetEmailAddress(row), m_phonebook.GetMailbox(row)};
  for (int i = 0; i < 6; ++i) m_ui.SetControlText(kWindow, kFieldControls[i], 0, m_oFields[static_cast<std::size_t>(i)]);
}

CPhonebook::Texts CPhonebookEntryDlg::Fields() const { return m_oFields; }

void CPhonebookEntryDlg::ShowRequiredMessage(tlm::texts::TextId textId, int focus) {
  m_ui.MessageDialog(Text(kTextRequiredCaption), WithCarriageReturns(Text(textId)));
  m_ui.SetFocus(kWindow, focus);
}

bool CPhonebookEntryDlg::CheckRequiredFields() {
  // The name comes first, so with both fields empty only the name is reported and focused.
  if (m_oFields[0].IsEmpty()) {
    ShowRequiredMessage(kTextNameRequired, kName);
    return false;
  }
  if (m_oFields[1].IsEmpty()) {
    ShowRequiredMessage(kTextFaxRequired, kFax);
    return false;
  }
  return true;
}

bool CPhonebookEntryDlg::Save() {
  // Cleared on each attempt; a value left from an earlier try would keep OnOk and Step from
  // focusing the name after a different failure.
  m_bRequiredFailed = false;
  if (m_bReadOnly) return false;
  if (!CheckRequiredFields()) {
    m_bRequiredFailed = true;  // the focus is on the missing field already
    return false;
  }
  // AddNewEntry reports success as 0, ModifySelected as true. The latter takes no row and works on
  // the selection, which is why Step moves the selection along with the fields.
  if (m_bAddMode) return m_phonebook.AddNewEntry(Fields(), true, true) == 0;
  return m_phonebook.ModifySelected(Fields());
}

bool CPhonebookEntryDlg::HasChanges(int row) {
  if (m_bReadOnly) return false;
  // A new entry has no stored row to compare with, so it counts as changed.
  if (m_bAddMode) return true;
  return !m_phonebook.IsSameEntry(row, Fields());
}

void CPhonebookEntryDlg::OnOk() {
  // The copy comes before saving and does not depend on it, so an entry shown read-only can be
  // copied too.
  if (m_bPersonalBoxShown && m_bAddToPersonal) AddToPersonalPhonebook();
  // Save returns false in read-only mode, so that case is tested first. Without a result the
  // dialog counts as still open.
  if (m_bReadOnly || Save()) {
    m_oResult = 1;
    return;
  }
  if (!m_bRequiredFailed) m_ui.SetFocus(kWindow, kName);
}

void CPhonebookEntryDlg::OnHelp() { m_help.ShowTopic(m_bAddMode ? EditorHelp::kNewEntry : EditorHelp::kEntryProperties); }

void CPhonebookEntryDlg::Step(int direction) {
  int row = m_phonebook.GetSelectedIndex();
  if (row < 0 || m_phonebook.GetSelectedCount() != 1) return;
  // The row is left only when it is read-only, unchanged or saved; the order of the tests keeps
  // Save from running for an unchanged entry.
  if (!(m_bReadOnly || !HasChanges(row) || Save())) {
    if (!m_bRequiredFailed) m_ui.SetFocus(kWindow, kName);
    return;
  }
  int count = m_phonebook.GetItemCount();
  int next = row;
  do {
    // Adding count keeps the index from going negative: from row 0 of 5, stepping back gives (0 -
    // 1 + 5) % 5 = 4. Group rows are passed over, and the loop stops at the starting row when
    // there is no other individual entry.
    next = (next + direction + count) % count;
  } while (next != row && !m_phonebook.IsIndividualEntry(next));
  m_phonebook.SelectOnly(next);
  if (ListViewUIControl* list = m_phonebook.GetActiveList()) m_ui.ShowRows(*list);
  LoadFromList(next);
}

CXString CPhonebookEntryDlg::GetPersonalPhonebookPath() {
  CXString folder = User::GetPersonalFolder();
  folder.TrimLeft();
  folder.TrimRight();
  // A folder name made only of blanks counts as none; callers take the empty path as "no personal
  // phonebook".
  if (folder.IsEmpty()) return CXString();
  return OldPhonebook().GetNewPhonebook();
}

void CPhonebookEntryDlg::AddToPersonalPhonebook() {
  // Checked here as well because a read-only dialog never reaches the check in Save.
  if (!CheckRequiredFields()) return;
  CXString path = GetPersonalPhonebookPath();
  OldPhonebook locations;
  CXString older = locations.GetZOVPhonebook();
  // Only files are books: a FIFO or device planted there would block or be written to.
  if (path.IsEmpty() || !faxbook::IsBookFileOrMissing(path) || !faxbook::IsBookFileOrMissing(older)) return;
  // A separate view-model without a list, so the copy goes through its own database and not
  // through the open book's.
  CPhonebook personal(nullptr, m_ui);
  PhonebookDB& db = personal.GetDB();
  db.SetUnicodeMode(true);
  bool opened = false;
  // An existing book at the new path wins; the older one is looked at only when that is missing,
  // and a new book is made only when both are.
  if (faxbook::BookFileExists(path)) {
    opened = db.OpenPhonebook(path, 0);
  } else if (faxbook::BookFileExists(older)) {
    // The older default book: offered for conversion as any old book is.
    opened = db.OpenPhonebook(older, 0);
    CXString book = older;
    // A book that is already Unicode is used directly; otherwise the copy goes on only if
    // OfferConversion returns true.
    if (opened && !db.IsPhonebookUnicode()) opened = faxbook::OfferConversion(m_ui, m_help, personal, book);
  } else {
    // A first copy: the book, and the documents folder when the profile has none yet.
    std::error_code ec;
    // The error_code form does not throw when the folder cannot be made; whether the copy goes on
    // depends on CreatePhonebook alone.
    std::filesystem::create_directories(tlm::platform::MapPath(static_cast<LPCWSTR>(path)).parent_path(), ec);
    opened = db.CreatePhonebook(path, true);
  }
  if (opened) personal.AddNewEntry(Fields(), true, false);
  personal.Clear();
}

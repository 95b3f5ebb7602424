// CPhoneBookDlg: the main window's flows over the view-model, through the editor's port.
#include "CPhoneBookDlg.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "AboutBox.h"
#include "BookFile.h"
#include "CAddGroupMemberDlg.h"
#include "CImportExportDlg.h"
#include "CPhonebook.h"
#include "CPhonebookEntryDlg.h"
#include "CPhonebookGroupDlg.h"
#include "EditorText.h"
#include "ListViewUIControl.h"
#include "OldBookConversion.h"
#include "RegistryKey.h"
#include "TalmoUtilities.h"
#include "UIFileSelectionDialog.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"

namespace {

using faxbook::SetText;
using faxbook::Text;

constexpr int kWindow = kMainWindow;
// Texts of the text library.
constexpr int kTextApplicationName = 1287;
constexpr int kTextSearchPrompt = 648;
constexpr int kTextPhonebookFiles = 102;
constexpr int kTextAllFiles = 668;
constexpr int kTextNewTitle = 650;
constexpr int kTextOpenTitle = 651;
constexpr int kTextSaveAsTitle = 653;
constexpr int kTextFullCaption = 1046;
constexpr int kTextFull = 1048;
constexpr int kTextReadOnly = 1002;
constexpr int kTextReadOnlyOld = 1625;
constexpr int kTextOld = 1624;
constexpr int kImportImage = 250;
constexpr int kExportImage = 252;
// OnProperties opens no dialog for a group row that carries this value as its item data.
constexpr std::uint32_t kNoGroup = 255;

// The window size values under the key.
constexpr char16_t kSizeX[] = u"InitSize_X";
constexpr char16_t kSizeY[] = u"InitSize_Y";

// Statfs magic numbers of network file systems.
constexpr long kNfsMagic = 0x6969;
constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;
constexpr long kFuseMagic = 0x65735546;

// The mount type (mountinfo's file-system type) of the mount that holds `file`.
std::string MountTypeOf(std::filesystem::path const& file) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line, best, bestType;
  std::string target = file.string();
  // The longest mount point that holds the file wins. For /home/a/net/x.tpb with mounts at /,
  // /home and /home/a/net the last one gives the type. If nothing can be read the result is empty,
  // which matches no network type.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint, rest;
    fields >> id >> parent >> device >> root >> mountPoint;
    // A mountinfo line has a varying number of optional fields before the separator, so the type
    // is found as the first word after it and not by counting fields.
    std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type;
    tail >> type;
    // The character after the mount point must be a slash; otherwise /mnt/a would seem to hold
    // /mnt/ab/x.tpb.
    bool inside = target == mountPoint || mountPoint == "/" ||
                  (target.compare(0, mountPoint.size(), mountPoint) == 0 && target.size() > mountPoint.size() &&
                   target[mountPoint.size()] == '/');
    // With equal lengths the later line wins, because a later mount on the same point covers the
    // earlier one.
    if (inside && mountPoint.size() >= best.size()) {
      best = mountPoint;
      bestType = type;
    }
  }
  return bestType;
}

// The file's name: the text after the last backslash.
CXString FileName(CXString const& path) { return path.Mid(path.ReverseFind(u'\\') + 1); }


}  // namespace

// The list and the view-model do not exist until OnInitDialog, which is why Notify and RebuildMenu
// test m_pList. The four buttons start disabled.
CPhoneBookDlg::CPhoneBookDlg(IEditorUi& ui, CommandLine const& commandLine)
    : m_ui(ui),
      m_oHelp(ui, commandLine.helpFile),
      m_bFileCommandsLocked(commandLine.fileCommandsLocked),
      m_bReadOnlyStart(commandLine.readOnlyStart),
      m_sStartPath(commandLine.path) {
  m_oButtons = {{kPropertiesButton, false}, {kNewEntryButton, false}, {kNewGroupButton, false}, {kDeleteButton, false}};
}

// The view-model was given a plain pointer to the list, so it is detached before the members are
// destroyed, in whatever order that happens.
CPhoneBookDlg::~CPhoneBookDlg() {
  if (m_pPhonebook) m_pPhonebook->AttachMainList(nullptr, 0);
}

CXString CPhoneBookDlg::SizeKeyPath() { return CXString(u"Software\\Talmo\\") + Text(kTextApplicationName); }

// The number alone decides, except for FUSE, where the mount type is needed: "fuse.sshfs" counts
// as a network file system, "fuseblk" does not.
bool CPhoneBookDlg::IsNetworkFileSystem(long magic, std::string const& mountType) {
  if (magic == kNfsMagic || magic == kSmbMagic || magic == kCifsMagic || magic == kSmb2Magic) return true;
  if (magic != kFuseMagic) return false;
  // FUSE carries local file systems too: only the network ones by their type.
  static constexpr char const* kNetworkFuse[] = {"fuse.sshfs", "fuse.smbnetfs", "fuse.rclone", "fuse.curlftpfs",
                                                 "fuse.s3fs", "fuse.davfs", "fuse.gcsfuse"};
  return std::any_of(std::begin(kNetworkFuse), std::end(kNetworkFuse),
                     [&](char const* type) { return mountType == type; });
}

// The cheap tests on the text come first: H:\a.tpb and \\server\a.tpb are shared without a look at
// the disk, while C:\a.tpb is judged by its file system. A path that cannot be mapped or asked
// about counts as not shared.
bool CPhoneBookDlg::IsSharedLocation(CXString const& path) {
  if (path.GetLength() >= 2 && path[1] == u':') {
    // Z: is this machine's own file system (the whole Linux tree): the file system decides.
    WCHAR drive = path[0];
    if ((drive >= u'G' && drive <= u'Y') || (drive >= u'g' && drive <= u'y')) return true;
  }
  if (path.GetLength() >= 2 && path[0] == u'\\' && path[1] == u'\\') return true;
  std::filesystem::path file;
  DWORD error = 0;
  if (!tlm::platform::MapPathChecked(static_cast<LPCWSTR>(path), file, error)) return false;
  struct statfs fs {};
  // A file that does not exist yet has no file system to ask for, so its folder is asked instead.
  if (::statfs(file.c_str(), &fs) != 0 && ::statfs(file.parent_path().c_str(), &fs) != 0) return false;
  // Cut to 32 bits, because f_type can be signed: a sign-extended 0xFF534D42 would not equal
  // kCifsMagic.
  long magic = static_cast<long>(static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul);
  // The mount table is read for FUSE only; the other numbers need no type.
  return IsNetworkFileSystem(magic, magic == kFuseMagic ? MountTypeOf(file) : std::string());
}

void CPhoneBookDlg::OnInitDialog() {
  m_bRightToLeft = faxbook::IsRightToLeftLanguage();
  m_ui.SetDirection(m_bRightToLeft);
  m_ui.SetEditLimit(kWindow, kSearchBox, kSearchLimit);
  faxbook::SetImageButton(m_ui, kWindow, kPropertiesButton, 232, 237);
  faxbook::SetImageButton(m_ui, kWindow, kNewEntryButton, 236, 238);
  faxbook::SetImageButton(m_ui, kWindow, kNewGroupButton, 234, 242);
  faxbook::SetImageButton(m_ui, kWindow, kDeleteButton, 233, 241);
  for (auto const& [control, enabled] : m_oButtons) m_ui.EnableControl(kWindow, control, enabled);
  RestoreSize();
  m_pList = std::make_unique<ListViewUIControl>(kList, &m_ui);
  m_pList->Attach(0);
  m_pList->AddObserver(this);
  m_pPhonebook = std::make_unique<CPhonebook>(nullptr, m_ui);
  // The list must be attached before a book is opened below, since OpenPhonebookFile reloads the
  // rows into it and shows them.
  m_pPhonebook->AttachMainList(m_pList.get(), CPhonebook::kMainLayout);
  faxbook::SetTooltip(m_ui, kWindow, kPropertiesButton, 40124);
  faxbook::SetTooltip(m_ui, kWindow, kNewEntryButton, 1249);
  faxbook::SetTooltip(m_ui, kWindow, kNewGroupButton, 1278);
  faxbook::SetTooltip(m_ui, kWindow, kDeleteButton, 133);
  ResetSearchText();
  if (!m_sStartPath.IsEmpty()) {
    m_nLocationKind = kLocal;
    if (OpenPhonebookFile(m_sStartPath)) {
      m_pPhonebook->SortByColumn(0);
      m_pList->ClearSelection();
      m_ui.ShowRows(*m_pList);
    }
  } else {
    m_nLocationKind = kNoBook;
    SetButton(kNewEntryButton, false);
    SetButton(kNewGroupButton, false);
  }
  // The menu and title are set here for the start without a book too, where OpenPhonebookFile has
  // not run.
  RebuildMenu();
  UpdateTitle();
}

// Both values must exist, or the window keeps the size it has. OnClose writes them under the same
// key.
void CPhoneBookDlg::RestoreSize() {
  RegistryKey root(HKEY_CURRENT_USER, false);
  auto key = RegistryKey::OpenRegistryKey(root, SizeKeyPath(), KEY_QUERY_VALUE | KEY_SET_VALUE);
  if (!key || !key->IsKeyValid() || !key->DoesValueExist(kSizeX) || !key->DoesValueExist(kSizeY)) return;
  long width = key->GetLongValue(kSizeX, kMinWidth);
  long height = key->GetLongValue(kSizeY, kMinHeight);
  // Stored values below the minimum are raised to it, each on its own: a width that is too small
  // does not discard a good height.
  OnSize(static_cast<int>(std::max<long>(width, kMinWidth)), static_cast<int>(std::max<long>(height, kMinHeight)));
  m_ui.SetWindowSize(m_nWidth, m_nHeight);
}

void CPhoneBookDlg::OnSize(int outerWidth, int outerHeight) {
  m_nWidth = outerWidth;
  m_nHeight = outerHeight;
}

// The flag lets the body run once, so a second close neither writes the size nor closes the help
// again.
void CPhoneBookDlg::OnClose() {
  if (m_bClosed) return;
  if (m_nWidth > 0 && m_nHeight > 0) try {
    RegistryKey root(HKEY_CURRENT_USER, false);
    RegistryKey key = RegistryKey::CreateRegistryKey(root, SizeKeyPath(), KEY_ALL_ACCESS, false);
    key.SetLongValue(kSizeX, m_nWidth);
    key.SetLongValue(kSizeY, m_nHeight);
  } catch (...) {
    // The size is only a convenience: a registry that refuses keeps the default size.
  }
  m_oHelp.CloseAll();
  m_bClosed = true;
}

bool CPhoneBookDlg::IsPhonebookOpen() const { return m_pPhonebook && m_pPhonebook->IsOpen(); }

// The notification flag is down while the prompt is set, so OnSearchChanged records the text but
// does not filter by it. The filter itself is not changed here.
void CPhoneBookDlg::ResetSearchText() {
  m_bSearchNotify = false;
  m_sSearchText = Text(kTextSearchPrompt);
  m_ui.SetControlText(kWindow, kSearchBox, kTextSearchPrompt, m_sSearchText);
  m_bSearchNotify = true;
}

// IsButtonEnabled answers from m_oButtons, not from the window, so the record and the control are
// changed together. Enabling a button past this method would leave OnButton refusing it.
void CPhoneBookDlg::SetButton(int control, bool enabled) {
  for (auto& [id, on] : m_oButtons)
    if (id == control) on = enabled;
  m_ui.EnableControl(kWindow, control, enabled);
}

bool CPhoneBookDlg::IsButtonEnabled(int control) const {
  for (auto const& [id, on] : m_oButtons)
    if (id == control) return on;
  return false;
}

void CPhoneBookDlg::UpdateListButtons() {
  int selected = m_pList->GetSelectedCount();
  SetButton(kPropertiesButton, selected == 1 && m_bEditable);
  SetButton(kDeleteButton, selected >= 1 && m_bEditable);
}

// Call this after each change of m_bEditable; the two buttons do not follow the flag by
// themselves.
void CPhoneBookDlg::FollowEditable() {
  SetButton(kNewEntryButton, m_bEditable);
  SetButton(kNewGroupButton, m_bEditable);
}

// Callers change m_sPath only once the new book is in place, so it still names the previous book
// here. The result of the open is not tested: ReloadRows finds out whether the book can be read.
void CPhoneBookDlg::ReopenPrevious(CXString const& previous, bool previousReadOnly) {
  if (previous.IsEmpty()) return ForgetBook();
  m_pPhonebook->GetDB().SetUnicodeMode(true);
  m_pPhonebook->GetDB().OpenPhonebook(previous, previousReadOnly ? 1 : 0);
  m_bOpenedReadOnly = m_pPhonebook->GetDB().IsReadOnly();
  ReloadRows();
}

// The rows are shown even after a failed read, so that the window matches the list. ForgetBook
// then acts only if the book is no longer open.
void CPhoneBookDlg::ReloadRows() {
  bool read = m_pPhonebook->Reload(true);
  m_ui.ShowRows(*m_pList);
  if (!read) ForgetBook();
}

// A book that is still open keeps its path and its editable state. Otherwise they are reset
// together, and UpdateTitle drops the file's name because m_sPath is empty.
void CPhoneBookDlg::ForgetBook() {
  if (m_pPhonebook->IsOpen()) return;
  // No book (or one that could not be read, now closed): nothing to add to, save or export.
  m_sPath.Empty();
  m_nLocationKind = kNoBook;
  m_bEditable = false;
  FollowEditable();
  UpdateTitle();
}

// The path and read-only state of the current book are noted before Clear, so a failed open can
// return to it. An empty path reports success and leaves the current book alone.
bool CPhoneBookDlg::OpenPhonebookFile(CXString const& given) {
  if (given.IsEmpty()) return true;
  CXString previous = m_sPath;
  bool previousReadOnly = m_bOpenedReadOnly;
  CXString path = given;
  m_pPhonebook->Clear();
  PhonebookDB& db = m_pPhonebook->GetDB();
  db.SetUnicodeMode(true);
  bool opened = false;
  if (!faxbook::IsBookFileOrMissing(path)) {
    // Not a file: refused as the engine refuses a file that is no book.
    m_ui.MessageBox(TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(Text(1392)), static_cast<LPCWSTR>(path)),
                    Text(1393), MB_OK | MB_ICONWARNING);
  } else {
    opened = db.OpenPhonebook(path, m_bReadOnlyStart ? 1 : 0);
    // A book in the old format opens first, and the answer to the conversion offer then decides
    // whether it counts as opened. With a read-only start it is shown unconverted, without the
    // offer.
    if (opened && !db.IsPhonebookUnicode() && !m_bReadOnlyStart) opened = faxbook::OfferConversion(m_ui, m_oHelp, *m_pPhonebook, path);
  }
  // A book that opens but cannot be read (another process holds it) counts as not opened.
  if (opened && !m_pPhonebook->Reload(true)) opened = false;
  if (opened) {
    m_bOpenedReadOnly = db.IsReadOnly();
    m_ui.ShowRows(*m_pList);
    m_sPath = path;
    // A read-only start counts as shared wherever the file lies, and the location is then not
    // examined.
    m_nLocationKind = m_bReadOnlyStart || IsSharedLocation(path) ? kShared : kLocal;
    // A book in a shared place is not editable here even if the database could open it for
    // writing.
    m_bEditable = !db.IsReadOnly() && m_nLocationKind != kShared;
    FollowEditable();
  } else {
    ReopenPrevious(previous, previousReadOnly);
  }
  UpdateListButtons();
  RebuildMenu();
  UpdateTitle();
  return opened;
}

namespace {

std::vector<UIFileSelectionDialog::FilterPair> BookFilter() {
  return UIFileSelectionDialog::BuildFilter({{kTextPhonebookFiles, u"*.tpb; *.pb"}, {kTextAllFiles, u"*.*"}});
}

constexpr unsigned long kCreateFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;

}  // namespace

void CPhoneBookDlg::OnNewPhonebook() {
  // The open dialog is used with the create flags, which lack OFN_FILEMUSTEXIST, so a name that
  // does not exist yet is accepted. OnOpenPhonebook passes that flag.
  UIFileSelectionDialog dialog(UIFileSelectionDialog::ModeOpen, u".tpb", CXString(), kCreateFlags, BookFilter());
  dialog.SetTitle(Text(kTextNewTitle));
  unsigned long error = 0;
  // Cancel changes nothing: the book, its place, the filter and the search text stay.
  if (!dialog.Show(m_ui, error)) return;
  CXString previous = m_sPath;
  bool previousReadOnly = m_bOpenedReadOnly;
  // Comes after the dialog, so that Cancel finds the old book untouched, and after the two copies
  // above, which ReopenPrevious needs if creating fails.
  m_pPhonebook->Clear();
  CXString newPath = dialog.GetPath();
  if (m_pPhonebook->GetDB().CreatePhonebook(newPath, true)) {
    m_sPath = newPath;
    m_bOpenedReadOnly = false;
    m_pPhonebook->GetDB().SetPhonebookFilter(CXString());
    m_nLocationKind = kLocal;
    ReloadRows();
    m_bEditable = !m_pPhonebook->GetDB().IsReadOnly();
    FollowEditable();
  } else {
    // The previous book as it was, with its place and whether it may be edited.
    ReopenPrevious(previous, previousReadOnly);
  }
  UpdateListButtons();
  RebuildMenu();
  ResetSearchText();
  UpdateTitle();
}

void CPhoneBookDlg::OnOpenPhonebook() {
  UIFileSelectionDialog dialog(UIFileSelectionDialog::ModeOpen, u".tpb", CXString(),
                               OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, BookFilter());
  dialog.SetTitle(Text(kTextOpenTitle));
  unsigned long error = 0;
  if (dialog.Show(m_ui, error)) OpenPhonebookFile(dialog.GetPath());
}

void CPhoneBookDlg::OnSavePhonebookAs() {
  // Asked while the book is still open. The copy keeps the format of the book, so the extension
  // follows it: .tpb for Unicode, .pb for the old format.
  bool unicode = m_pPhonebook->GetDB().IsPhonebookUnicode();
  CXString pattern = unicode ? u"*.tpb" : u"*.pb";
  UIFileSelectionDialog dialog(UIFileSelectionDialog::ModeSave, unicode ? u".tpb" : u".pb", CXString(), kCreateFlags,
                               UIFileSelectionDialog::BuildFilter({{kTextPhonebookFiles, pattern}}));
  dialog.SetTitle(Text(kTextSaveAsTitle));
  unsigned long error = 0;
  if (!dialog.Show(m_ui, error)) return;
  CXString target = dialog.GetPath();
  CXString current = m_sPath;
  bool currentReadOnly = m_bOpenedReadOnly;
  // The book is let go before its file is copied; both branches below open a book again.
  m_pPhonebook->Clear();
  // Names are compared without case, so C:\A.TPB is refused as a target for C:\a.tpb instead of
  // being copied onto itself. FALSE lets CopyFileW replace an existing file, which the dialog has
  // already asked about.
  if (target.CompareNoCase(current) != 0 && CopyFileW(current, target, FALSE)) {
    m_sPath = target;
    m_pPhonebook->GetDB().SetUnicodeMode(true);
    m_pPhonebook->GetDB().OpenPhonebook(target, 0);
    m_bOpenedReadOnly = m_pPhonebook->GetDB().IsReadOnly();
    ReloadRows();
  } else {
    // For equal names no copy was tried and there is no last error to fetch, so a fixed code
    // supplies the message. The code is taken before the calls below can change the last error.
    DWORD code = target.CompareNoCase(current) == 0 ? ERROR_SHARING_VIOLATION : GetLastError();
    WCHAR buffer[512] = {};
    // Inserts are ignored because no arguments are passed for them. If no message is found, the
    // zeroed buffer gives an empty text.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer, 512, nullptr);
    m_ui.Beep(MB_ICONWARNING);
    m_ui.MessageBox(CXString(buffer), CXString(), MB_OK | MB_ICONWARNING);
    ReopenPrevious(current, currentReadOnly);
  }
  UpdateListButtons();
  RebuildMenu();
  UpdateTitle();
}

void CPhoneBookDlg::OnImport() {
  if (m_pList->GetItemCount() == kMaxRows) {
    m_ui.MessageBox(TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(Text(kTextFull)), kMaxRows), Text(kTextFullCaption),
                    MB_OK | MB_ICONWARNING);
    return;
  }
  CImportExportDlg dialog(CImportExportDlg::ModeImport, *m_pPhonebook, m_pPhonebook->GetDB().IsPhonebookUnicode());
  m_ui.RunCsvDialog(dialog, kImportImage);
  // The rows are read again whatever the dialog's outcome, as it worked on the same view-model.
  ReloadRows();
  UpdateListButtons();
  RebuildMenu();
}

void CPhoneBookDlg::OnExport() {
  CImportExportDlg dialog(CImportExportDlg::ModeExport, *m_pPhonebook, m_pPhonebook->GetDB().IsPhonebookUnicode());
  m_ui.RunCsvDialog(dialog, kExportImage);
  ReloadRows();
  UpdateListButtons();
  RebuildMenu();
}

void CPhoneBookDlg::OnProperties() {
  // Notify lets a double click through with one or more rows selected; the properties need exactly
  // one.
  if (m_pList->GetSelectedCount() != 1) return;
  int row = m_pList->GetNextSelected(0);
  if (m_pPhonebook->IsIndividualEntry(row)) {
    CPhonebookEntryDlg dialog(*m_pPhonebook, this);
    dialog.SetMode(CPhonebookEntryDlg::ModeModify, m_pPhonebook->GetDB().IsReadOnly());
    m_ui.RunEntryDialog(dialog);
  } else {
    if (m_pList->GetItemData(row) == kNoGroup) return;
    CPhonebookGroupDlg dialog(static_cast<std::uint16_t>(m_pList->GetItemData(row)), m_ui, m_oHelp);
    if (dialog.Prepare(*m_pPhonebook, false)) m_ui.RunGroupDialog(dialog);
  }
  // A group dialog lends the view-model its member list as the second list and can leave it
  // active. The dialog is gone by now, so the list is detached and the main list made active
  // before the rows are read.
  m_pPhonebook->AttachSecondList(nullptr);
  m_pPhonebook->SetMainActive(true);
  ReloadRows();
  UpdateListButtons();
  RebuildMenu();
}

void CPhoneBookDlg::OnNewEntry() {
  if (m_pPhonebook->GetDB().isPhonebookFull(m_pList->GetItemCount(), true)) return;
  {
    // The inner block ends the dialog's life before the columns are set up and the rows are read
    // again.
    CPhonebookEntryDlg dialog(*m_pPhonebook, this);
    dialog.SetMode(CPhonebookEntryDlg::ModeAdd, false);
    m_ui.RunEntryDialog(dialog);
  }
  m_pPhonebook->SetupColumns(*m_pList, CPhonebook::kMainLayout);
  ReloadRows();
  UpdateListButtons();
  RebuildMenu();
}

void CPhoneBookDlg::OnNewGroup() {
  if (m_pPhonebook->GetDB().isPhonebookFull(m_pList->GetItemCount(), true)) return;
  {
    // Group number 0 goes with true for a new group, where OnProperties passes the row's number
    // and false. If Prepare refuses, the dialog is not run but the clean-up below still happens.
    CPhonebookGroupDlg dialog(0, m_ui, m_oHelp);
    if (dialog.Prepare(*m_pPhonebook, true)) m_ui.RunGroupDialog(dialog);
  }
  m_pPhonebook->AttachSecondList(nullptr);
  m_pPhonebook->SetMainActive(true);
  m_pPhonebook->SetupColumns(*m_pList, CPhonebook::kMainLayout);
  ReloadRows();
  UpdateListButtons();
  RebuildMenu();
}

void CPhoneBookDlg::OnSearchChanged(CXString const& given) {
  // The box holds at most 100 characters, whatever a front end hands over.
  CXString text = given.Left(kSearchLimit);
  m_sSearchText = text;
  // The text is recorded before this test, so m_sSearchText follows the box even when no filter is
  // applied.
  if (!m_bSearchNotify || !IsPhonebookOpen()) return;
  // The view-model and the database each keep a filter; both must be set before the rows are read.
  m_pPhonebook->SetFilter(text);
  m_pPhonebook->GetDB().SetPhonebookFilter(text);
  ReloadRows();
  UpdateListButtons();
  RebuildMenu();
}

void CPhoneBookDlg::OnDropFiles(std::vector<CXString> const& files) {
  // A drop of several files is ignored as a whole, since one book is open at a time.
  if (files.size() == 1) OpenPhonebookFile(files[0]);
}

// The answer comes from the menu last built, so whatever changes the selection, the rows or the
// book must call RebuildMenu, or commands are judged by the old state. Before the first build
// everything counts as greyed.
bool CPhoneBookDlg::IsGreyed(unsigned command) const {
  for (auto const& popup : m_oMenu)
    for (auto const& item : popup.items)
      if (item.command == command) return item.greyed;
  return true;  // a command the menu does not hold cannot run
}

void CPhoneBookDlg::OnCommand(unsigned command) {
  // The system menu's About has an id of its own that RebuildMenu does not put into the menu. It
  // must be translated before IsGreyed, which would refuse it.
  if (command == kSystemAbout) command = kAbout;
  if (IsGreyed(command)) return;
  switch (command) {
    case kNew: OnNewPhonebook(); break;
    case kOpen: OnOpenPhonebook(); break;
    case kSaveAs: OnSavePhonebookAs(); break;
    case kImport: OnImport(); break;
    case kExport: OnExport(); break;
    case kExit: OnClose(); break;
    case kProperties: OnProperties(); break;
    case kDelete:
      m_pPhonebook->DeleteSelected();
      m_ui.ShowRows(*m_pList);
      UpdateListButtons();
      RebuildMenu();
      break;
    case kNewEntry: OnNewEntry(); break;
    case kNewGroup: OnNewGroup(); break;
    case kHelpTopics: m_oHelp.ShowTopic(EditorHelp::kMainWindow); break;
    case kAbout: {
      AboutBox box(m_ui);
      m_ui.RunAbout(box);
      break;
    }
    default: break;
  }
}

// The command passes the menu's test in OnCommand as well, so the button and its menu item must
// both be enabled.
void CPhoneBookDlg::OnButton(int control) {
  if (!IsButtonEnabled(control)) return;
  switch (control) {
    case kPropertiesButton: OnCommand(kProperties); break;
    case kNewEntryButton: OnCommand(kNewEntry); break;
    case kNewGroupButton: OnCommand(kNewGroup); break;
    case kDeleteButton: OnCommand(kDelete); break;
    default: break;
  }
}

void CPhoneBookDlg::Notify(int subjectId) {
  if (!m_pList || subjectId != m_pList->GetSubjectId()) return;
  // The branches exclude each other, the double click first. OnProperties rebuilds the menu
  // itself, so that case needs no call here; sorting reorders the rows and leaves the menu as it
  // is.
  if (m_pList->WasDoubleClicked() && m_pList->GetSelectedCount() >= 1) {
    if (!IsGreyed(kProperties)) OnProperties();
  } else if (m_pList->WasSelectionChanged()) {
    RebuildMenu();
  } else if (m_pList->WasColumnClicked()) {
    m_pPhonebook->SortByColumn(m_pList->GetClickedColumn());
    m_ui.ShowRows(*m_pList);
  }
  UpdateListButtons();
}

// The whole menu is built anew from the current state. For an open book that is not editable, with
// five rows and one selected, Export and Properties are enabled, while Import, Delete and the two
// New items are greyed.
void CPhoneBookDlg::RebuildMenu() {
  bool open = IsPhonebookOpen();
  int rows = m_pList ? m_pList->GetItemCount() : 0;
  int selected = m_pList ? m_pList->GetSelectedCount() : 0;
  // Callers state when an item is enabled; the stored flag is the opposite, greyed.
  auto item = [](faxbook::TextId text, unsigned command, bool enabled) {
    return MenuItemState{text.Value(), command, !enabled};
  };
  auto popup = [](faxbook::TextId text, std::vector<MenuItemState> items) { return MenuPopup{text.Value(), std::move(items)}; };
  m_oMenu = {
      popup(619, {item(620, kNew, !m_bFileCommandsLocked), item(621, kOpen, !m_bFileCommandsLocked),
                  item(622, kSaveAs, !m_bFileCommandsLocked && open), item(623, kImport, m_bEditable && open),
                  item(646, kExport, open && rows > 0), MenuItemState{}, item(624, kExit, true)}),
      popup(625, {item(626, kProperties, selected == 1), item(627, kDelete, selected >= 1 && m_bEditable),
                  item(628, kNewEntry, m_bEditable && open), item(629, kNewGroup, m_bEditable && open)}),
      popup(630, {item(631, kHelpTopics, m_oHelp.HasHelp()), item(632, kAbout, true)}),
  };
  m_ui.SetMenu(m_oMenu);
}

void CPhoneBookDlg::UpdateTitle() {
  m_sTitle = Text(kTextApplicationName);
  // The database is asked only when there is a path, which is also what keeps the title to the
  // plain program name after ForgetBook.
  if (!m_sPath.IsEmpty()) {
    m_sTitle += u" - ";
    m_sTitle += FileName(m_sPath);
    PhonebookDB& db = m_pPhonebook->GetDB();
    bool unicode = db.IsPhonebookUnicode();
    // Read-only is tested first, with a separate text for an old-format book. A writable old book
    // gets its own suffix, and a writable Unicode book gets none.
    if (db.IsReadOnly()) m_sTitle += unicode ? Text(kTextReadOnly) : Text(kTextReadOnlyOld);
    else if (!unicode) m_sTitle += Text(kTextOld);
  }
  m_ui.SetTitle(kWindow, m_sTitle);
}

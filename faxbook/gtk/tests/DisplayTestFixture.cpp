// faxbook_display_fixture: the display tests' helper: makes a book of entries for the editor to
// open, plays a flow on the presenters with the scripted port, printing its transcript, which
// the same flow driven on the desktop must give, and writes the desktop's file association.
//   faxbook_display_fixture book|oldbook <path> <name>=<fax> ...   (a book of the new or the old
//   format; an empty fax number makes a group)
//   faxbook_display_fixture flow <path> <search text> <row to select>
//   faxbook_display_fixture size <width> <height>   (the window size kept under HKCU)
//   faxbook_display_fixture desktop-entry <editor>   (the user's association of phonebook files)
#include <cstdio>
#include <string>
#include <vector>

#include "CPhoneBookDlg.h"
#include "CPhonebook.h"
#include "EditorProgram.h"
#include "ListViewUIControl.h"
#include "PhonebookDesktopEntry.h"
#include "RecordingEditorPort.h"
#include "RegistryKey.h"
#include "ScriptedEditorUi.h"
#include "CPhonebookEntryDlg.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace {

CXString U16(std::string const& text) { return CXString(tlm::platform::Utf8ToUtf16(text).c_str()); }

int MakeBook(std::string const& path, bool unicode, std::vector<std::string> const& entries) {
  faxbook::LoadTextLibrary(CommandLine(), faxbook::ProgramFolder());
  RecordingEditorPort port;
  CPhonebook book(nullptr, port);
  if (!book.GetDB().CreatePhonebook(CXString(tlm::platform::UnmapPath(path).c_str()), unicode)) return 1;
  for (auto const& e : entries) {
    auto eq = e.find('=');
    CPhonebook::Texts texts;
    texts[0] = U16(e.substr(0, eq));
    if (eq != std::string::npos) texts[1] = U16(e.substr(eq + 1));
    if (book.AddNewEntry(texts, false, false) != 0) return 1;
  }
  book.Clear();
  return 0;
}

// Selects the row as the desktop's list tells a selection: the model's flags, then one change
// when any flag changed (a click on the row already selected changes nothing).
void SelectNamed(ListViewUIControl& list, CXString const& name) {
  bool changed = false;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    bool selected = list.GetItemText(i, 0, 60) == name;
    changed = changed || selected != list.GetRow(i).selected;
    list.SetSelected(i, selected);
  }
  if (!changed) return;
  ListNotification change;
  change.code = ListNotification::ItemChanged;
  change.changed = 0x8;
  change.newState = 0x2;
  list.HandleNotify(change);
}

int Flow(std::string const& path, std::string const& search, std::string const& row) {
  ScriptedEditorUi ui;
  ui.QueueEntry([](CPhonebookEntryDlg& dialog) { dialog.OnCancel(); });
  std::string error;
  int result = faxbook::RunEditorProgram({"-f", path}, ui, [&](CPhoneBookDlg& window) {
    window.OnSearchChanged(U16(search));
    SelectNamed(window.GetList(), U16(row));
    window.OnButton(CPhoneBookDlg::kPropertiesButton);
  }, error);
  if (result != 0) return result;
  for (auto const& line : ui.Transcript()) std::printf("%s\n", line.c_str());
  return 0;
}

int StoreSize(int width, int height) {
  faxbook::LoadTextLibrary(CommandLine(), faxbook::ProgramFolder());
  RegistryKey root(HKEY_CURRENT_USER, false);
  RegistryKey key = RegistryKey::CreateRegistryKey(root, CPhoneBookDlg::SizeKeyPath(), KEY_ALL_ACCESS, false);
  key.SetLongValue(u"InitSize_X", width);
  key.SetLongValue(u"InitSize_Y", height);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && (args[0] == "book" || args[0] == "oldbook"))
    return MakeBook(args[1], args[0] == "book", {args.begin() + 2, args.end()});
  if (args.size() == 4 && args[0] == "flow") return Flow(args[1], args[2], args[3]);
  if (args.size() == 3 && args[0] == "size") return StoreSize(std::stoi(args[1]), std::stoi(args[2]));
  // The user's desktop association of phonebook files with the editor, as the driver writes it.
  if (args.size() == 2 && args[0] == "desktop-entry") return PhonebookDesktopEntry::Write(args[1], PhonebookDesktopEntry::UserDesktop()) ? 0 : 1;
  std::fputs(
      "usage: faxbook_display_fixture book|oldbook <path> <name>=<fax>... | flow <path> <search> <row> | size <w> <h>"
      " | desktop-entry <editor>\n",
      stderr);
  return 2;
}

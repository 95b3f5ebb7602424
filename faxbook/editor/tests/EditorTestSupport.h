// Test support of the presenters' tests: the English texts, a root with a folder of real books
// of the built engine, the scripted port and the main window started on a command line.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CPhoneBookDlg.h"
#include "CPhonebook.h"
#include "CommandLine.h"
#include "ListViewUIControl.h"
#include "PhonebookTestSupport.h"
#include "RecordingEditorPort.h"
#include "ScriptedEditorUi.h"
#include "TextResourceLoader.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace tlm::testing {

inline std::string U8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }
inline CXString U16(std::string const& text) { return CXString(tlm::platform::Utf8ToUtf16(text).c_str()); }

class EditorSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TextResourceLoader::Initialize(
        WindowsName(BinFolder() / "Talmo" / "Language Data" / "V5.0" / "en-us" / "tlmtxtKq.dll"), true));
  }
  /// A book of that kind holding the entries (an empty fax number makes a group), closed.
  CXString MakeBook(std::string const& name, bool unicode, std::vector<CPhonebook::Texts> const& entries = {}) {
    RecordingEditorPort port;
    CPhonebook book(nullptr, port);
    EXPECT_TRUE(book.GetDB().CreatePhonebook(books_.Book(name), unicode));
    for (auto const& e : entries) EXPECT_EQ(book.AddNewEntry(e, false, false), 0) << U8(e[0]);
    book.Clear();
    return books_.Book(name);
  }
  /// The main window started on the command line.
  CPhoneBookDlg& Start(CommandLine const& commandLine) {
    window_ = std::make_unique<CPhoneBookDlg>(ui_, commandLine);
    window_->OnInitDialog();
    return *window_;
  }
  CPhoneBookDlg& StartOn(CXString const& path, bool readOnly = false) {
    CommandLine c;
    c.path = path;
    c.readOnlyStart = readOnly;
    return Start(c);
  }
  /// The first column of the main list, '*' after selected rows.
  std::string Rows() const { return ScriptedEditorUi::RowsLine(window_->GetList()); }
  std::string Menu() const { return ScriptedEditorUi::MenuLine(window_->GetMenu()); }
  /// Selects exactly the rows of those names in the main list.
  void Select(std::vector<std::string> const& names) {
    ListViewUIControl& list = window_->GetList();
    list.ClearSelection();
    for (int i = 0; i < list.GetItemCount(); ++i)
      for (auto const& n : names)
        if (U8(list.GetItemText(i, 0, 60)) == n) list.SetSelected(i, true);
    ListNotification change;
    change.code = ListNotification::ItemChanged;
    change.changed = 0x8;  // LVIF_STATE
    change.newState = 0x2;  // LVIS_SELECTED
    list.HandleNotify(change);
  }
  std::string Title() const { return U8(window_->GetTitle()); }

  BookFolder books_;
  tlm::platform::ScopedRecordingMessageBoxHost boxes_;
  ScriptedEditorUi ui_;
  std::unique_ptr<CPhoneBookDlg> window_;
};

}  // namespace tlm::testing

// Test support of the editor core's tests: the English texts, a root with a folder of books, a
// view-model over a real book of the built engine with the main list attached, and row dumps.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CPhonebook.h"
#include "ListViewUIControl.h"
#include "PhonebookTestSupport.h"
#include "RecordingEditorPort.h"
#include "TextResourceLoader.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace tlm::testing {

inline std::string Utf8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TextResourceLoader::Initialize(
        WindowsName(BinFolder() / "Talmo" / "Language Data" / "V5.0" / "en-us" / "tlmtxtKq.dll"), true));
    list_.Attach(600);
  }
  /// A view-model over a new book of that kind holding the entries, its list filled.
  CPhonebook& NewBook(std::string const& name, bool unicode, std::vector<CPhonebook::Texts> const& entries = {}) {
    book_ = std::make_unique<CPhonebook>(nullptr, port_);
    EXPECT_TRUE(book_->GetDB().CreatePhonebook(books_.Book(name), unicode));
    for (auto const& e : entries) EXPECT_EQ(book_->AddNewEntry(e, false, false), 0) << Utf8(e[0]);
    book_->AttachMainList(&list_, CPhonebook::kMainLayout);
    book_->Reload(true);
    return *book_;
  }
  /// The texts of a column of the main list, top to bottom.
  std::vector<std::string> Column(int column = 0) const {
    std::vector<std::string> out;
    for (int i = 0; i < list_.GetItemCount(); ++i) out.push_back(Utf8(list_.GetItemText(i, column, 60)));
    return out;
  }
  int RowNamed(CXString const& text) const {
    for (int i = 0; i < list_.GetItemCount(); ++i)
      if (list_.GetItemText(i, 0, 60) == text) return i;
    return -1;
  }

  BookFolder books_;
  tlm::platform::ScopedRecordingMessageBoxHost boxes_;
  RecordingEditorPort port_;
  ListViewUIControl list_{1045, &port_};
  std::unique_ptr<CPhonebook> book_;
};

}  // namespace tlm::testing

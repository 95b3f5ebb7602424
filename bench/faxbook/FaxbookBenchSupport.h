// Support of the phonebook editor benchmarks: a book of 1000 entries of the built engine, its
// view-model and the main list filled.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "CPhonebook.h"
#include "ListViewUIControl.h"
#include "PhonebookTestSupport.h"
#include "RecordingEditorPort.h"
#include "TextResourceLoader.h"

namespace tlm::bench {

inline constexpr int kEntries = 1000;

// A full book, its view-model and the main list filled.
struct Editor {
  tlm::testing::BookFolder folder;
  RecordingEditorPort port;
  ListViewUIControl list{1045, &port};
  std::unique_ptr<CPhonebook> book;
  Editor() {
    TextResourceLoader::Initialize(tlm::testing::WindowsName(tlm::testing::BinFolder() / "Talmo" / "Language Data" /
                                                             "V5.0" / "en-us" / "tlmtxtKq.dll"),
                                   true);
    book = std::make_unique<CPhonebook>(nullptr, port);
    if (!book->GetDB().CreatePhonebook(folder.Book("bench.tpb"), true)) throw std::runtime_error("create");
    // Names in an order unlike their sorted one, some with brackets and of mixed case.
    for (int i = 0; i < kEntries; ++i) {
      int k = (i * 7919) % kEntries;
      std::string name = (k % 3 == 0 ? "[" : "") + std::string(k % 2 ? "n" : "N") + std::to_string(k) + ", \"x\"";
      CXString n(name.c_str());
      book->AddNewEntry({n, CXString(("+49 30 " + std::to_string(k)).c_str()), u"Office", u"555 1234", u"m@example",
                         u"12"},
                        false, false);
    }
    list.Attach(600);
    book->AttachMainList(&list, CPhonebook::kMainLayout);
    book->Reload(true);
    if (list.GetItemCount() != kEntries) throw std::runtime_error("fill");
  }
  std::filesystem::path File(std::string const& name) const { return folder.File(name); }
};

}  // namespace tlm::bench

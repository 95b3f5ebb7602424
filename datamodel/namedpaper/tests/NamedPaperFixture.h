// A small fixture for the named-paper tests: a data model over empty product data in a system
// root of its own, papers stored straight into its settings, and their names read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../../datamodeldll/manager/tests/ManagerFixture.h"
#include "CapabilitiesManager.h"
#include "NamedPaperFeatures.h"
#include "NamedPaperItem.h"
#include "NamedPaperItemList.h"
#include "Settings.h"
#include "TempRoot.h"
#include "User.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace named_paper_fixture {

using namespace named_paper;

inline std::string Utf8(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

/// The value named `name` of the paper names, made at run time when new.
inline ValueId Name(std::string const& name) {
  return ValueId::GetValueIdForStringValue(Feature(kMediaKey), CXString(tlm::platform::Utf8ToUtf16(name).c_str()));
}

/// A member of a paper entry: the path below the entry and an option value.
struct Member {
  std::vector<LONG> path;
  LONG value;
};

/// `path` followed by the features of `members`.
inline FeatureIdWithContext BelowAll(FeatureIdWithContext const& path, std::vector<LONG> const& members) {
  FeatureIdWithContext result(path);
  for (LONG member : members) result.PushFeature(Feature(member));
  return result;
}

struct NamedPaperFixture : ::testing::Test {
  NamedPaperFixture() {
    std::vector<DataSource*> none;
    model.manager->PopulateFromSourceData(none, true);
  }

  DataModelManager& M() { return *model.manager; }
  Settings& S() { return M().GetCurrentSettingsRef(); }
  ICapabilitiesIntegrator& Caps() { return M().GetCapabilitiesIntegrator(); }
  /// The job's "media" becomes supported, as a device's capabilities make it.
  void SupportMedia() { Caps().AddSupportedFeature(FeatureIdWithContext(), Feature(kMedia), true); }

  /// Stores a paper named `name` at entry `index` of the chosen list, with `members`.
  void StorePaper(bool user, std::uint32_t index, std::string const& name, std::vector<Member> const& members = {}) {
    FeatureIdWithContext const entry = EntryPath(user, index);
    S().SetOptionValue(Below(entry, {kMediaCol, kMediaKey}), Name(name));
    for (Member const& member : members) S().SetOptionValue(BelowAll(entry, member.path), Value(member.value));
  }

  /// The names of a list's items in display order: "A,b,C".
  static std::string Names(NamedPaperItemList const& list) {
    std::string text;
    for (std::size_t i = 0; i < list.GetSize(); ++i)
      text += (i ? "," : "") + Utf8(NamedPaperKeyword(list.GetItem(i).GetName()));
    return text;
  }

  /// The name stored in the entry an item points at.
  std::string StoredName(NamedPaperItem const& item) {
    ValueId name = Value(kUnspecifiedValue);
    S().GetOptionValue(Below(item.GetFeatureIdWithContext(), {kMediaCol, kMediaKey}), name);
    return Utf8(NamedPaperKeyword(name));
  }

  /// Every item's own name equals the name stored in the entry it points at.
  void ExpectEveryItemOnItsOwnEntry(NamedPaperItemList const& list) {
    for (std::size_t i = 0; i < list.GetSize(); ++i)
      EXPECT_EQ(StoredName(list.GetItem(i)), Utf8(NamedPaperKeyword(list.GetItem(i).GetName()))) << "item " << i;
  }

  /// The user's "Talmo" folder on this machine.
  static std::filesystem::path StockFolderOnDisk() {
    return tlm::platform::MapPath(std::u16string(User::GetUserApplicationDirectory())) / "Talmo";
  }

  tlm::testing::TempRoot root;
  ManagerFixture model;
};

}  // namespace named_paper_fixture

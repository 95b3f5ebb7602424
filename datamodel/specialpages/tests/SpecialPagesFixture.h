// A small fixture for the special-pages tests: the driver's own dictionaries, current settings
// over fake feature services whose support answers and default resets the test sets, a
// recording observer of the list and cover features, and helpers that read pages back.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../../datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
#include "../../datamodeldll/manager/tests/CurrentSettingsServices.h"
#include "../../datamodeldll/settings/tests/RecordingObserver.h"
#include "AllFeaturesAttributeFilter.h"
#include "AttributeFilterCreator.h"
#include "ExceptionItem.h"
#include "ExceptionItemPageRangeList.h"
#include "ListOfAttributes.h"
#include "PageRange.h"
#include "RangeOfInteger.h"
#include "SetOfSettingIds.h"
#include "SpecialPageFeatures.h"
#include "tlmwin/unicode.h"

namespace special_pages_fixture {

using namespace special_pages;

inline std::string Utf8(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

/// Support answered from a set of features; a reset to defaults empties the collection.
class SpecialPagesServicesFake : public CurrentSettingsServices {
 public:
  bool IsFeatureSupported(FeatureIdWithContext const& path, bool) override {
    return !path.IsFeatJob() && supported.count(path.GetFeatureId().GetFeatureEnum()) > 0;
  }
  void SetToDefaultValues(SetOfSettingIds const& paths, DataModelIds::FeaturesParticipatingInFormatEnum,
                          DataModelIds::IncludeOrExcludeContextsEnum, DataModelIds::IncludeOrExcludeFeaturesEnum) override {
    std::vector<SetOfSettingIds::SharedPath> members;
    paths.PopulateVector(members);
    for (auto const& path : members) {
      GetCurrentSettingsRef().SetAttributeValue(*path.Get(), std::make_unique<ListOfAttributes>());
      ++resets;
    }
  }
  IStateInfoManager* GetStateInfoManagerPtr() override { return nullptr; }
  /// The model's own filter where a copy leaves features out; every feature otherwise.
  std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum kind,
                                                         DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                         DataModelIds::IncludeOrExcludeFeaturesEnum features) override {
    if (kind == DataModelIds::FPE_CUSTOM_FEATURES)
      return AttributeFilterCreator::Create(&GetFeaturePoliciesRef(), DataModelIds::DM_MODE_DOC_AND_DEVICE, kind,
                                            contexts, features);
    return std::make_unique<AllFeaturesAttributeFilter>(&GetFeaturePoliciesRef(), DataModelIds::IOECONTEXT_INCLUSIVE,
                                                        DataModelIds::IOEFE_INCLUSIVE, false);
  }
  std::set<LONG> supported;
  int resets = 0;
};

struct SpecialPagesFixture : ::testing::Test {
  SpecialPagesFixture() {
    for (LONG feature : {kCoverOptions, kCoverFront, kCoverBack}) services.supported.insert(feature);
  }

  Settings& S() { return services.GetCurrentSettingsRef(); }

  /// Stores item `index` of page-overrides with the pages and the media value.
  void StoreException(std::uint32_t index, std::vector<PageRange> const& pages, LONG media) {
    std::vector<RangeOfInteger> stored;
    for (PageRange const& range : pages) stored.push_back(ExceptionItemPageRangeList::StoredFromPageRange(range));
    S().SetOptionValue(Below(ItemPath(kPageOverrides, index), {kMedia}), Value(media));
    S().SetRangeOfIntegerList(ExceptionItem::PagesPath(index), stored);
  }

  /// The pages of every stored exception, read back from the settings: "1-3,5|7".
  std::string StoredPages() {
    std::string text;
    unsigned int const count = S().GetListValueCount(PathOf(kPageOverrides));
    for (std::uint32_t i = 0; i < count; ++i) {
      if (i > 0) text += "|";
      std::vector<PageRange> pages;
      ExceptionItem::GetPagesFromSettingsItem(S(), i, pages);
      text += Text(pages);
    }
    return text;
  }

  static std::string Text(std::vector<PageRange> const& pages) {
    std::string text;
    for (PageRange const& range : pages) text += (text.empty() ? "" : ",") + Utf8(range.GetRange());
    return text;
  }

  LONG MediaOf(std::uint32_t index) {
    ValueId value = Value(kUnspecifiedValue);
    S().GetOptionValue(Below(ItemPath(kPageOverrides, index), {kMedia}), value);
    return value.GetValueEnum();
  }

  ThreadModelDictionaries dictionaries;
  SpecialPagesServicesFake services;
};

}  // namespace special_pages_fixture

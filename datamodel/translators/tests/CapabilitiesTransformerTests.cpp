// CapabilitiesTransformer tests: a nested capabilities tree (the job, a sheet context holding a
// tray context, a list of covers) made self-contained, and what its observers learn of it.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../datamodeldll/manager/tests/capabilities/CapabilitiesManagerFixture.h"
#include "../../datamodeldll/settings/tests/RecordingObserver.h"
#include "Attribute.h"
#include "CapabilitiesTransformer.h"
#include "CapabilityId.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "ModelServices.h"
#include "OptionValue.h"
#include "RangeOfIntegerValue.h"
#include "Settings.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;
using namespace caps_fixture;

constexpr LONG kOuterCol = 230;  // an implied parent whose members include "media-col"

FeatureDictionaryTables const& FeatureRows() {
  static const FeatureTableRow extra[] = {
      Row(kOuterCol, u"outer-col", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES, RowPolicy{PFE_IMPLIED_PARENT})};
  FeatureDictionaryTables const& base = ManagerFeatureTables();
  static const FeatureDictionaryTables tables{base.core, base.lanFax, {extra, std::size(extra)}, {}, {}, {}, {},
                                              nullptr, 0};
  return tables;
}

CapabilityDictionaryTables const& CapabilityRows() {
  static const CapabilityTableRow extra[] = {
      {u"outer-col-features", kOuterCol, CAPTYPE_SUPPORTED_FEATURES, true, AttributeValue::AVTE_OPTION,
       CpssSyntax::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
      {u"covers-features", kCovers, CAPTYPE_SUPPORTED_FEATURES, true, AttributeValue::AVTE_OPTION,
       CpssSyntax::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
  };
  CapabilityDictionaryTables const& base = ManagerCapabilityTables();
  static const CapabilityDictionaryTables tables{base.first, base.additional1, {extra, std::size(extra)}, {}, {}, {},
                                                 {}, {}, {}, {}};
  return tables;
}

FeatureId Feature(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
CapabilityId Cap(LONG feature, CapabilityTypeEnum type) { return CapabilityId(static_cast<tagFeatureEnum>(feature), type); }

std::unique_ptr<ListOfValues> FeatureList(std::initializer_list<LONG> features) {
  auto list = std::make_unique<ListOfValues>();
  for (LONG feature : features) list->AddAttributeValue(std::make_unique<OptionValue>(Feature(feature)));
  return list;
}

std::unique_ptr<RangeOfIntegerValue> Range(int low, int high) { return std::make_unique<RangeOfIntegerValue>(low, high); }

std::string Name(AttributeId const& id) {
  switch (id.GetAttributeIdType()) {
    case AttributeId::AIE_CAPABILITYID: {
      auto const& capability = static_cast<CapabilityId const&>(id);
      return std::to_string(capability.GetFeatureEnum()) + ":" + std::to_string(capability.GetCapabilityTypeEnum());
    }
    case AttributeId::AIE_LISTOFVALUESITEMID:
      return "[" + std::to_string(static_cast<ListOfValuesItemId const&>(id).GetItemIndex()) + "]";
    default:
      return std::to_string(static_cast<SettingId const&>(id).GetFeatureEnum());
  }
}

std::string Text(AttributeValue const& value) {
  if (auto const* items = dynamic_cast<ListOfValues const*>(&value)) {
    std::string text = "{";
    for (std::uint32_t i = 0; i < items->GetSize(); ++i) {
      AttributeValue const& item = items->GetAttributeValueByIndex(i);
      if (i) text += ",";
      if (auto const* option = dynamic_cast<OptionValue const*>(&item)) text += Name(option->GetValue());
      else text += "?";
    }
    return text + "}";
  }
  if (auto const* range = dynamic_cast<RangeOfIntegerValue const*>(&value))
    return std::to_string(range->GetLowerBound()) + ".." + std::to_string(range->GetUpperBound());
  return "?";
}

/// Every attribute of the tree as "path" -> value text; collections are entered, lists of
/// collections by item, other values are leaves.
void Walk(ListValue const& list, std::string const& prefix, std::map<std::string, std::string>& out) {
  for (std::uint32_t i = 0; i < list.GetSize(); ++i) {
    Attribute const& attribute = list.GetAttributeByIndex(i);
    const std::string path = prefix.empty() ? Name(attribute.GetAttributeId()) : prefix + "/" + Name(attribute.GetAttributeId());
    AttributeValue const* value = attribute.GetValue();
    if (!value) continue;
    if (value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
      out[path] = "(collection)";
      Walk(static_cast<ListValue const&>(*value), path, out);
      continue;
    }
    auto const* items = dynamic_cast<ListOfValues const*>(value);
    if (items && items->GetElementSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
      out[path] = "(collections)";
      for (std::uint32_t item = 0; item < items->GetSize(); ++item) {
        const std::string itemPath = path + "/[" + std::to_string(item) + "]";
        out[itemPath] = "(collection)";
        Walk(static_cast<ListValue const&>(items->GetAttributeValueByIndex(item)), itemPath, out);
      }
      continue;
    }
    out[path] = Text(*value);
  }
}

std::string DescribePath(SettingIdWithContext const& path) {
  std::string text;
  SettingIdWithContextIterator elements = path.GetIterator();
  while (elements.MoreAttributeIds()) {
    if (!text.empty()) text += "/";
    text += Name(elements.GetNext());
  }
  return text;
}

// Readable numbers for the expectations below.
const std::string kF = std::to_string(CAPTYPE_SUPPORTED_FEATURES);
const std::string kR = std::to_string(CAPTYPE_REQUIRED_FEATURES);
const std::string kU = std::to_string(CAPTYPE_USER_DEFINABLE);
const std::string kV = std::to_string(CAPTYPE_SUPPORTED_VALUES);
const std::string kI = std::to_string(CAPTYPE_INT_RANGE);

struct CapabilitiesTransformerTest : ::testing::Test, ThreadModelDictionaries, translator_model::ModelServices {
  CapabilitiesTransformerTest()
      : ThreadModelDictionaries(&FeatureRows(), &ManagerValueTables(), &CapabilityRows()),
        context(Context(SETTINGS_CAPABILITIES)),
        settings(context) {}

  ListValue& Root() { return *settings.GetRootList(); }

  /// The job supports copies, media, the sheet, the covers and the finishing; the sheet names
  /// its own features and holds a tray context that names nothing; the tray's features are
  /// stated at the job.
  void BuildNestedTree() {
    ListValue& root = Root();
    root.AddAttributeWithValue(Cap(kJob, CAPTYPE_SUPPORTED_FEATURES),
                               FeatureList({kCopies, kMedia, kSheet, kCovers, kFinishing}));
    root.AddAttributeWithValue(Cap(kJob, CAPTYPE_REQUIRED_FEATURES), FeatureList({kMedia, kCopies, kOutputBin}));
    root.AddAttributeWithValue(Cap(kJob, CAPTYPE_USER_DEFINABLE), FeatureList({kCopies, kMedia}));
    root.AddAttributeWithValue(Cap(kCopies, CAPTYPE_INT_RANGE), Range(1, 99));
    root.AddAttributeWithValue(Cap(kMedia, CAPTYPE_SUPPORTED_VALUES), FeatureList({}));
    root.AddAttributeWithValue(Cap(kTray, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kCopies, kMedia}));
    root.AddAttributeWithValue(Cap(kCovers, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kMedia}));
    auto sheet = std::make_unique<ListOfAttributes>();
    sheet->AddAttributeWithValue(Cap(kSheet, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kCopies, kTray}));
    sheet->AddAttributeWithValue(Cap(kCopies, CAPTYPE_INT_RANGE), Range(1, 9));
    sheet->AddAttributeWithValue(Feature(kTray), std::make_unique<ListOfAttributes>());
    root.AddAttributeWithValue(Feature(kSheet), std::move(sheet));
  }

  std::map<std::string, std::string> Tree() {
    std::map<std::string, std::string> out;
    Walk(Root(), "", out);
    return out;
  }

  void Run() { CapabilitiesTransformer(policies, settings).FullyPopulateCapabilities(); }

  /// Registers the recording observer for every change.
  void Observe() { ObserveEveryChange(observer); }

  SettingsContext context;
  Settings settings;
  std::vector<Delivery> log;
  RecordingObserver observer{"observer", log};
};

TEST_F(CapabilitiesTransformerTest, NestedContextsInheritFromTheNearestEnclosingContext) {
  BuildNestedTree();
  Run();
  std::map<std::string, std::string> tree = Tree();
  const std::string sheet = std::to_string(kSheet);
  const std::string tray = sheet + "/" + std::to_string(kTray);
  const std::string copies = std::to_string(kCopies);
  const std::string media = std::to_string(kMedia);
  struct Case {
    std::string path;
    std::string value;
  } const cases[] = {
      // The sheet keeps its own features and copies range, inherits the job's lists and media
      // values; its required and user-definable lists keep only what it supports, in order.
      {sheet + "/" + std::to_string(kSheet) + ":" + kF, "{" + copies + "," + std::to_string(kTray) + "}"},
      {sheet + "/" + copies + ":" + kI, "1..9"},
      {sheet + "/2:" + kR, "{" + copies + "}"},
      {sheet + "/2:" + kU, "{" + copies + "}"},
      // The tray inherits its features from the job, the rest from the sheet, the nearest.
      {tray + "/" + std::to_string(kTray) + ":" + kF, "{" + copies + "," + media + "}"},
      {tray + "/" + copies + ":" + kI, "1..9"},
      {tray + "/" + media + ":" + kV, "{}"},
      {tray + "/2:" + kR, "{" + media + "," + copies + "}"},
      {tray + "/2:" + kU, "{" + copies + "," + media + "}"},
      // A list of collections is entered through its first item.
      {std::to_string(kCovers) + "/[0]/" + std::to_string(kCovers) + ":" + kF, "{" + media + "}"},
      {std::to_string(kCovers) + "/[0]/" + media + ":" + kV, "{}"},
      {std::to_string(kCovers) + "/[0]/2:" + kR, "{" + media + "}"},
      // The job's required list loses the unsupported output bin and keeps its order.
      {"2:" + kR, "{" + media + "," + copies + "}"},
      {"2:" + kU, "{" + copies + "," + media + "}"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(tree.count(c.path));
    EXPECT_EQ(tree[c.path], c.value);
  }
  // The sheet supports no media: nothing of it is copied there.
  EXPECT_FALSE(tree.count(sheet + "/" + media + ":" + kV));
}

TEST_F(CapabilitiesTransformerTest, AContextWithNothingToInheritIsNotEntered) {
  // The finishing's features are stated nowhere: its list is made but stays empty, and the bin
  // inside it is never visited.
  BuildNestedTree();
  auto finishing = std::make_unique<ListOfAttributes>();
  finishing->AddAttributeWithValue(Feature(kBin), std::make_unique<ListOfAttributes>());
  Root().AddAttributeWithValue(Feature(kFinishing), std::move(finishing));
  Root().AddAttributeWithValue(Cap(kBin, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kCopies}));
  Run();
  std::map<std::string, std::string> tree = Tree();
  const std::string finishingPath = std::to_string(kFinishing);
  for (auto const& [path, value] : tree) {
    if (path.rfind(finishingPath + "/", 0) != 0) continue;
    EXPECT_EQ(path, finishingPath + "/" + std::to_string(kBin)) << value;
  }
}

TEST_F(CapabilitiesTransformerTest, ContextsThatNameEachOtherEndTheWalk) {
  // The sheet names the tray and the tray the sheet, and neither is in the tree: the walk makes
  // each below the job, and nothing inside what it made, instead of nesting them without end.
  // The job is the root: naming it enters nothing.
  ListValue& root = Root();
  // The job names itself too, as a list of every context does.
  root.AddAttributeWithValue(Cap(kJob, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kSheet, kTray, kJob}));
  root.AddAttributeWithValue(Cap(kSheet, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kTray, kCopies, kJob}));
  root.AddAttributeWithValue(Cap(kTray, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kSheet, kCopies}));
  root.AddAttributeWithValue(Cap(kCopies, CAPTYPE_INT_RANGE), Range(1, 5));
  Run();
  std::map<std::string, std::string> tree = Tree();
  const std::string sheet = std::to_string(kSheet);
  const std::string tray = std::to_string(kTray);
  EXPECT_EQ(tree[sheet + "/" + std::to_string(kCopies) + ":" + kI], "1..5");
  EXPECT_EQ(tree[tray + "/" + std::to_string(kCopies) + ":" + kI], "1..5");
  EXPECT_FALSE(tree.count(sheet + "/" + tray));
  EXPECT_FALSE(tree.count(tray + "/" + sheet));
}

TEST_F(CapabilitiesTransformerTest, ImpliedParentsAreFollowedTransitivelyAndOnce) {
  // outer-col names media-col, media-col names media-type and outer-col again.
  ListValue& root = Root();
  root.AddAttributeWithValue(Cap(kJob, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kSheet}));
  root.AddAttributeWithValue(Cap(kOuterCol, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kMediaCol}));
  root.AddAttributeWithValue(Cap(kMediaCol, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kMediaType, kOuterCol}));
  root.AddAttributeWithValue(Cap(kMediaType, CAPTYPE_SUPPORTED_VALUES), FeatureList({}));
  root.AddAttributeWithValue(Cap(kJob, CAPTYPE_REQUIRED_FEATURES), FeatureList({kMediaType, kCopies, kMediaCol}));
  auto sheetList = std::make_unique<ListOfAttributes>();
  sheetList->AddAttributeWithValue(Cap(kSheet, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kOuterCol}));
  root.AddAttributeWithValue(Feature(kSheet), std::move(sheetList));
  Run();
  std::map<std::string, std::string> tree = Tree();
  const std::string sheet = std::to_string(kSheet);
  EXPECT_EQ(tree[sheet + "/" + std::to_string(kOuterCol) + ":" + kF], "{" + std::to_string(kMediaCol) + "}");
  EXPECT_EQ(tree[sheet + "/" + std::to_string(kMediaCol) + ":" + kF],
            "{" + std::to_string(kMediaType) + "," + std::to_string(kOuterCol) + "}");
  EXPECT_EQ(tree[sheet + "/" + std::to_string(kMediaType) + ":" + kV], "{}");
  // The members reached through the implied parents count as supported: copies alone goes.
  EXPECT_EQ(tree[sheet + "/2:" + kR], "{" + std::to_string(kMediaType) + "," + std::to_string(kMediaCol) + "}");
}

TEST_F(CapabilitiesTransformerTest, AListWhoseFeaturesAreAllSupportedIsLeftAlone) {
  ListValue& root = Root();
  root.AddAttributeWithValue(Cap(kJob, CAPTYPE_SUPPORTED_FEATURES), FeatureList({kCopies, kMedia}));
  root.AddAttributeWithValue(Cap(kJob, CAPTYPE_REQUIRED_FEATURES), FeatureList({kMedia, kCopies}));
  std::map<std::string, std::string> before = Tree();
  Observe();
  Run();
  observers.NotifyObservers();
  EXPECT_EQ(Tree(), before);
  EXPECT_TRUE(log.empty());
}

TEST_F(CapabilitiesTransformerTest, WithoutObserversNothingIsReported) {
  BuildNestedTree();
  Run();
  Observe();
  observers.NotifyObservers();
  EXPECT_TRUE(log.empty());
}

TEST_F(CapabilitiesTransformerTest, ObserversLearnOfEverySettingTheWalkCreatedOrFilled) {
  BuildNestedTree();
  std::map<std::string, std::string> before = Tree();
  Observe();
  Run();
  observers.NotifyObservers();
  // The independent walk: every entry the trees differ in, named as observers learn of it: a
  // capability by its feature's path, a capability of the job's own lists by its context's.
  std::set<std::string> expected;
  for (auto const& [path, value] : Tree()) {
    auto found = before.find(path);
    if (found != before.end() && found->second == value) continue;
    const std::size_t colon = path.rfind(':');
    if (colon == std::string::npos) {
      expected.insert(path);
      continue;
    }
    const std::size_t slash = path.rfind('/');
    const std::string context = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string feature = path.substr(slash == std::string::npos ? 0 : slash + 1,
                                            colon - (slash == std::string::npos ? 0 : slash + 1));
    expected.insert(feature == "2" ? context : (context.empty() ? feature : context + "/" + feature));
  }
  std::set<std::string> reported;
  for (Delivery const& delivery : log)
    for (FeatureChangeNotification const& change : delivery.changes)
      reported.insert(DescribePath(change.GetSettingIdWithContext()));
  EXPECT_EQ(reported, expected);
  EXPECT_FALSE(expected.empty());
}

}  // namespace

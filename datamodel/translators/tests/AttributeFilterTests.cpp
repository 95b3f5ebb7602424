// Attribute filters: the creation table, the standard and exclusive tests of the policy kinds,
// the all-features and custom kinds, the feature-list item tests, the fixed lists and clones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "AllFeaturesAttributeFilter.h"
#include "AttributeFilterCreator.h"
#include "CapabilityIdWithContext.h"
#include "CbrAttributeFilter.h"
#include "CustomAttributeFilter.h"
#include "DefaultSettingsAttributeFilter.h"
#include "DevModeAttributeFilter.h"
#include "DeviceCapabilitiesAttributeFilter.h"
#include "DeviceDefaultsAttributeFilter.h"
#include "DeviceSettingsAttributeFilter.h"
#include "DriverDefaultsAttributeFilter.h"
#include "DriverVersionAttributeFilter.h"
#include "FaxPrintAttributeFilter.h"
#include "JotfAttributeFilter.h"
#include "SavedSettingsAttributeFilter.h"
#include "SettingsValidationAttributeFilter.h"
#include "StockListAttributeFilter.h"
#include "TranslatorFixture.h"
#include "UsedBackgroundFormAttributeFilter.h"

namespace {

using namespace translator_fixture;

class AttributeFilterTest : public ::testing::Test {
 protected:
  std::unique_ptr<AttributeFilter> Make(LONG kind, IncludeOrExcludeContextsEnum contexts,
                                        IncludeOrExcludeFeaturesEnum features = IOEFE_INCLUSIVE) {
    return m_creator.CreateAttributeFilter(static_cast<FeaturesParticipatingInFormatEnum>(kind), contexts, features);
  }

  TranslatorDictionaries m_dictionaries;
  RowPolicies m_policies{DM_MODE_DEVICE};
  AttributeFilterCreator m_creator{&m_policies, DM_MODE_DEVICE};
};

struct CreationCase {
  LONG kind;
  IncludeOrExcludeContextsEnum contexts;
  IncludeOrExcludeFeaturesEnum features;
  std::type_info const& type;
  int kindOfData;
  IncludeOrExcludeContextsEnum contextMode;  // as made
  IncludeOrExcludeFeaturesEnum featureMode;  // as made
  bool passesEverySetting;
};

TEST_F(AttributeFilterTest, CreationTableMakesEachKindWithItsModesAndKindOfData) {
  constexpr auto I = IOECONTEXT_INCLUSIVE;
  constexpr auto X = IOECONTEXT_EXCLUSIVE;
  constexpr auto FI = IOEFE_INCLUSIVE;
  constexpr auto FX = IOEFE_EXCLUSIVE;
  const CreationCase cases[] = {
      // The all-features kind ignores the features switch; it passes everything unless contexts are excluded.
      {201, I, FX, typeid(AllFeaturesAttributeFilter), 3, I, FI, true},
      {201, X, FX, typeid(AllFeaturesAttributeFilter), 3, X, FI, false},
      {202, X, FX, typeid(SavedSettingsAttributeFilter), 2, X, FX, false},
      {205, I, FI, typeid(SavedSettingsAttributeFilter), 2, I, FI, false},
      {206, I, FI, typeid(DefaultSettingsAttributeFilter), 3, I, FI, false},
      {209, I, FI, typeid(DefaultSettingsAttributeFilter), 3, I, FI, false},
      {210, X, FI, typeid(DriverDefaultsAttributeFilter), 2, X, FI, false},
      {213, X, FI, typeid(DriverDefaultsAttributeFilter), 2, X, FI, false},
      {214, I, FX, typeid(DeviceCapabilitiesAttributeFilter), 2, I, FX, false},
      {215, I, FI, typeid(DeviceDefaultsAttributeFilter), 2, I, FI, false},
      {216, I, FI, typeid(DevModeAttributeFilter), 2, I, FI, false},
      {217, I, FI, typeid(JotfAttributeFilter), 1, I, FI, false},
      {218, I, FI, typeid(JotfAttributeFilter), 1, I, FI, false},
      {219, X, FI, typeid(CbrAttributeFilter), 1, X, FI, false},
      {220, I, FX, typeid(CustomAttributeFilter), 1, I, FX, false},
      // The user-preference kind, and any unknown kind, ignore both switches.
      {221, X, FX, typeid(AllFeaturesAttributeFilter), 3, I, FI, true},
      {222, I, FI, typeid(DeviceSettingsAttributeFilter), 2, I, FI, false},
      {223, X, FI, typeid(StockListAttributeFilter), 2, X, FI, false},
      {224, X, FI, typeid(StockListAttributeFilter), 2, X, FI, false},
      {225, I, FI, typeid(SettingsValidationAttributeFilter), 3, I, FI, false},
      {226, I, FI, typeid(UsedBackgroundFormAttributeFilter), 1, I, FI, false},
      {227, I, FI, typeid(FaxPrintAttributeFilter), 1, I, FI, false},
      {228, I, FI, typeid(DriverVersionAttributeFilter), 2, I, FI, false},
      {200, X, FX, typeid(AllFeaturesAttributeFilter), 3, I, FI, true},
      {229, X, FX, typeid(AllFeaturesAttributeFilter), 3, I, FI, true},
  };
  for (CreationCase const& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<AttributeFilter> filter = Make(c.kind, c.contexts, c.features);
    ASSERT_NE(filter, nullptr);
    AttributeFilter const& made = *filter;
    EXPECT_EQ(typeid(made), c.type);
    EXPECT_EQ(filter->GetKindOfData(), c.kindOfData);
    EXPECT_EQ(filter->GetContextMode(), c.contextMode);
    EXPECT_EQ(filter->GetFeatureMode(), c.featureMode);
    EXPECT_EQ(filter->PassesEverySetting(), c.passesEverySetting);
    EXPECT_EQ(filter->GetFeaturePolicies(), &m_policies);
    // A clone is the same kind with the same fields.
    std::unique_ptr<AttributeFilter> clone = filter->Clone();
    AttributeFilter const& cloned = *clone;
    EXPECT_EQ(typeid(cloned), c.type);
    EXPECT_EQ(clone->GetKindOfData(), c.kindOfData);
    EXPECT_EQ(clone->PassesEverySetting(), c.passesEverySetting);
  }
  // The kind-specific values of the table.
  auto mode = [&](LONG kind) { return static_cast<SavedSettingsAttributeFilter&>(*Make(kind, I)).GetMode(); };
  EXPECT_EQ(mode(202), DM_MODE_DOC_AND_DEVICE);
  EXPECT_EQ(mode(203), DM_MODE_DOCUMENT);
  EXPECT_EQ(mode(204), DM_MODE_DEVICE);
  EXPECT_EQ(mode(205), DM_MODE_DEVICE);  // the model's mode
  EXPECT_EQ(static_cast<DriverDefaultsAttributeFilter&>(*Make(211, I)).GetMode(), DM_MODE_DOCUMENT);
  EXPECT_EQ(static_cast<StockListAttributeFilter&>(*Make(223, I)).GetStockList(), SLPE_IN_STOCK_LIST_USER);
  EXPECT_EQ(static_cast<StockListAttributeFilter&>(*Make(224, I)).GetStockList(), SLPE_IN_STOCK_LIST_PRINTER);
  EXPECT_EQ(static_cast<JotfAttributeFilter&>(*Make(218, I)).GetKind(), FPE_JOTF_PRINT_FEATURES);
  EXPECT_EQ(static_cast<DriverVersionAttributeFilter&>(*Make(228, I)).GetKindOfDriverData(),
            DriverVersionAttributes::E_ANY_DRIVER_DATA);
}

struct TestCase {
  char const* what;
  LONG kind;
  IncludeOrExcludeContextsEnum contexts;
  IncludeOrExcludeFeaturesEnum features;
  std::function<std::unique_ptr<SettingIdWithContext>()> setting;
  bool exported;
  bool imported;
};

std::function<std::unique_ptr<SettingIdWithContext>()> At(std::initializer_list<LONG> elements) {
  return [path = Path(elements)]() { return path.Clone(); };
}

std::function<std::unique_ptr<SettingIdWithContext>()> Capability(LONG feature) {
  return [feature]() {
    return std::unique_ptr<SettingIdWithContext>(new CapabilityIdWithContext(Path({feature}), CAPTYPE_INT_RANGE));
  };
}

TEST_F(AttributeFilterTest, KindsChoicesAndSettingsForExportAndImport) {
  constexpr auto I = IOECONTEXT_INCLUSIVE;
  constexpr auto X = IOECONTEXT_EXCLUSIVE;
  constexpr auto FI = IOEFE_INCLUSIVE;
  constexpr auto FX = IOEFE_EXCLUSIVE;
  const TestCase cases[] = {
      // Saved settings in document mode: the policy selects, the context mode removes CPSS context parents.
      {"saved top-level", 203, I, FI, At({kSaved}), true, true},
      {"device feature in document mode", 203, I, FI, At({kDeviceSaved}), false, false},
      {"unsaved collection", 203, I, FI, At({kUnsaved}), false, false},
      {"context companion, contexts in", 203, I, FI, At({kFinishingCtx}), true, true},
      {"context companion, contexts out", 203, X, FI, At({kFinishingCtx}), false, false},
      {"capability under 301", 203, I, FI, Capability(kUnsaved), true, true},
      // The exclusive rule: a selected setting is left out only when every ancestor and the job are selected.
      {"302: saved top-level, the job selected", 203, I, FX, At({kSaved}), false, false},
      {"302: same in all modes", 202, I, FX, At({kSaved}), false, false},
      {"302: device top-level, job not selected in mode 2", 204, I, FX, At({kDeviceSaved}), true, true},
      {"302: selected inside an unselected list", 203, I, FX, At({kUnsaved, kSaved}), true, true},
      {"302: selected in selected in unselected", 203, I, FX, At({kUnsaved, kFinishing, kSaved}), true, true},
      {"302: selected in selected lists only", 203, I, FX, At({kFinishing, kSaved}), false, false},
      {"302: unselected", 203, I, FX, At({kUnsaved}), true, true},
      {"302: context companion, contexts out", 203, X, FX, At({kFinishingCtx}), true, true},
      {"capability under 302", 203, I, FX, Capability(kSaved), false, false},
      // Default settings, driver defaults, devmode, device settings and defaults, stock lists.
      {"default settings", 207, I, FI, At({kSaved}), true, true},
      {"default settings, device feature", 207, I, FI, At({kDeviceSaved}), false, false},
      {"driver defaults", 211, I, FI, At({kSaved}), true, true},
      {"driver defaults, not affected", 211, I, FI, At({kName}), false, false},
      {"devmode", 216, I, FI, At({kSaved}), true, true},
      {"devmode, omitted", 216, I, FI, At({kName}), false, false},
      {"device settings", 222, I, FI, At({kDeviceSaved}), true, true},
      {"device settings, document feature", 222, I, FI, At({kSaved}), false, false},
      {"device defaults", 215, I, FI, At({kSaved}), true, true},
      {"device defaults, other source", 215, I, FI, At({kName}), false, false},
      {"user stock list", 223, I, FI, At({kSaved}), true, true},
      {"printer stock list", 224, I, FI, At({kSaved}), false, false},
      // Job tickets: the file kind exports and imports by the row, the print kind prints.
      {"job-ticket file", 217, I, FI, At({kSaved}), true, true},
      {"job-ticket file, not capable", 217, I, FI, At({kName}), false, false},
      {"printed job ticket", 218, I, FI, At({kSaved}), true, true},
      // Capabilities tested: the predicate decides a capability path too.
      {"device capabilities, feature", 214, I, FI, At({kSaved}), true, true},
      {"device capabilities, capability of a device feature", 214, I, FI, Capability(kSaved), true, true},
      {"device capabilities, capability of another", 214, I, FI, Capability(kName), false, false},
      {"device capabilities 302, capability of another", 214, I, FX, Capability(kName), true, true},
      // The validation kind: never a capability, whatever the features switch.
      {"validation, not validated", 225, I, FI, At({kNotValidated}), true, true},
      {"validation, validated", 225, I, FI, At({kSaved}), false, false},
      {"validation, capability 301", 225, I, FI, Capability(kNotValidated), false, false},
      {"validation, capability 302", 225, I, FX, Capability(kNotValidated), false, false},
      // The all-features kind: contexts out removes only settings whose leaf is a CPSS context parent.
      {"all features, contexts in", 201, I, FI, At({kFinishingCtx}), true, true},
      {"all features, contexts out, leaf companion", 201, X, FI, At({kFinishingCtx}), false, false},
      {"all features, contexts out, below companion", 201, X, FI, At({kFinishingCtx, kSaved}), true, true},
      {"all features, contexts out, capability", 201, X, FX, Capability(kFinishingCtx), true, true},
      // The background form: the first item of "forms-col" only.
      {"form name in item 0", 226, I, FI, At({kFormsCol, -1, kFormName}), true, true},
      {"form name in item 1", 226, I, FI, At({kFormsCol, -2, kFormName}), false, false},
      {"forms-col item 0", 226, I, FI, At({kFormsCol, -1}), true, true},
      {"forms-col", 226, I, FI, At({kFormsCol}), true, true},
      {"shift units", 226, I, FI, At({kFormShiftUnits}), true, true},
      // The fax kind needs both its list and the printed job ticket.
      {"fax: printable, not in the list", 227, I, FI, At({kSaved}), false, false},
  };
  for (TestCase const& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<AttributeFilter> filter = Make(c.kind, c.contexts, c.features);
    std::unique_ptr<SettingIdWithContext> setting = c.setting();
    EXPECT_EQ(filter->IsParticipatingInExport(*setting, false), c.exported);
    EXPECT_EQ(filter->IsParticipatingInImport(*setting, true), c.imported);
  }
}

TEST_F(AttributeFilterTest, ManagedParentsAndWholesaleLists) {
  auto saved = Make(203, IOECONTEXT_INCLUSIVE);
  auto savedX = Make(203, IOECONTEXT_EXCLUSIVE);
  auto stock = Make(223, IOECONTEXT_INCLUSIVE);
  auto validation = Make(225, IOECONTEXT_INCLUSIVE);
  struct Case {
    char const* what;
    AttributeFilter const& filter;
    FeatureIdWithContext path;
    bool unspecifyIfNotFound, replacedWholesale;
  };
  const Case cases[] = {
      {"managed context parent", *saved, Path({kFinishing}), true, true},
      {"managed CPSS context parent, contexts in", *saved, Path({kFinishingCtx}), true, false},
      {"managed CPSS context parent, contexts out", *savedX, Path({kFinishingCtx}), false, false},
      {"not a parent", *saved, Path({kSaved}), false, false},
      {"stock list never", *stock, Path({kFinishing}), false, false},
      {"validation never", *validation, Path({kFinishing}), false, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.filter.IsParentToUnspecifyIfNotFound(c.path), c.unspecifyIfNotFound);
    EXPECT_EQ(c.filter.IsListReplacedWholesaleOnImport(c.path), c.replacedWholesale);
  }
  EXPECT_TRUE(saved->IsAllowedInContextMode(Path({kFinishingCtx})));
  EXPECT_FALSE(savedX->IsAllowedInContextMode(Path({kFinishingCtx})));
}

TEST_F(AttributeFilterTest, FeatureListItemsAndFixedLists) {
  auto devcap = Make(214, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
  auto devcapX = Make(214, IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE);
  const FeatureIdWithContext list = Path({kOptions});
  const FeatureIdWithContext item = Path({kOptions, -1});
  EXPECT_TRUE(devcap->RestrictsFeatureListItems());
  EXPECT_FALSE(Make(203, IOECONTEXT_INCLUSIVE)->RestrictsFeatureListItems());
  // Under 302 the items naming features whose capabilities are not the device's stay.
  EXPECT_TRUE(devcap->IsFeatureListItemParticipatingInImport(list, item, F(kSaved)));
  EXPECT_FALSE(devcap->IsFeatureListItemParticipatingInExport(list, item, F(kName)));
  EXPECT_FALSE(devcapX->IsFeatureListItemParticipatingInImport(list, item, F(kSaved)));
  EXPECT_TRUE(devcapX->IsFeatureListItemParticipatingInExport(list, item, F(kName)));
  EXPECT_TRUE(Make(203, IOECONTEXT_INCLUSIVE)->IsFeatureListItemParticipatingInImport(list, item, F(kName)));

  struct Case {
    LONG kind;
    LONG feature;
    bool inList;
  };
  const Case cases[] = {
      {203, 638, true}, {203, 477, false}, {207, 477, true},  {207, 333, true},
      {216, 471, true}, {216, 478, false}, {201, 638, false}, {203, kSaved, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.kind * 10000 + c.feature);
    FeatureIdWithContext path;
    path.PushSetting(FeatureId(static_cast<tagFeatureEnum>(c.feature)));
    EXPECT_EQ(Make(c.kind, IOECONTEXT_INCLUSIVE)->IsInFilterFeatureList(path), c.inList);
  }
}

TEST_F(AttributeFilterTest, CustomFilterMatchModes) {
  using Ids = std::vector<CustomAttributeFilter::SharedAttributeId>;
  auto id = [](LONG feature) { return CustomAttributeFilter::SharedAttributeId(F(feature).Clone().release()); };
  FeatureIdWithContext itemsOnly;
  itemsOnly.PushListOfValuesItemId(ListOfValuesItemId(0));
  struct Case {
    char const* what;
    Ids ids;
    int mode, depth;
    IncludeOrExcludeFeaturesEnum features;
    FeatureIdWithContext path;
    bool expected;
  };
  const Case cases[] = {
      {"leaf in set", {id(kName)}, 1, 1, IOEFE_INCLUSIVE, Path({kCovers, -1, kName}), true},
      {"leaf not in set", {id(kCovers)}, 1, 1, IOEFE_INCLUSIVE, Path({kCovers, -1, kName}), false},
      {"leaf in set, excluded", {id(kName)}, 1, 1, IOEFE_EXCLUSIVE, Path({kName}), false},
      {"leaf not in set, excluded", {id(kSaved)}, 1, 1, IOEFE_EXCLUSIVE, Path({kName}), true},
      {"first element", {id(kCovers)}, 2, 1, IOEFE_INCLUSIVE, Path({kCovers, -1, kName}), true},
      {"list items only look up the job", {id(kJob)}, 2, 1, IOEFE_INCLUSIVE, itemsOnly, true},
      {"list items only, job not in set", {id(kName)}, 2, 1, IOEFE_INCLUSIVE, itemsOnly, false},
      {"every element", {id(kCovers), id(kName)}, 3, 1, IOEFE_INCLUSIVE, Path({kCovers, -1, kName}), true},
      {"every element, one missing", {id(kName)}, 3, 1, IOEFE_INCLUSIVE, Path({kCovers, -1, kName}), false},
      {"depth 2, one feature decides", {id(kName)}, 4, 2, IOEFE_INCLUSIVE, Path({kName}), true},
      {"depth 1 ignores the second", {id(kCovers)}, 4, 1, IOEFE_INCLUSIVE, Path({kCovers, -1, kName}), true},
      {"depth 2 needs the second", {id(kCovers)}, 4, 2, IOEFE_INCLUSIVE, Path({kCovers, -1, kName}), false},
      {"unknown mode", {id(kName)}, 7, 1, IOEFE_INCLUSIVE, Path({kName}), false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    CustomAttributeFilter filter(&m_policies, IOECONTEXT_INCLUSIVE, c.features);
    filter.SetImportAttributes(c.ids, c.mode, c.depth);
    filter.SetExportAttributes(c.ids, c.mode, c.depth);
    EXPECT_EQ(filter.IsParticipatingInImport(c.path, false), c.expected);
    EXPECT_EQ(filter.IsParticipatingInExport(c.path, false), c.expected);
  }
}

TEST_F(AttributeFilterTest, CustomFilterCloneKeepsSetsAndModes) {
  auto id = [](LONG feature) { return CustomAttributeFilter::SharedAttributeId(F(feature).Clone().release()); };
  CustomAttributeFilter source(&m_policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
  source.SetExportAttributes({id(kName), id(kSaved)}, 4, 2);
  source.SetImportAttributes({id(kCovers)}, 2, 1);
  std::unique_ptr<AttributeFilter> clone = source.Clone();
  source.SetExportAttributes({id(kDate)}, 1, 1);
  source.SetImportAttributes({id(kDate), id(kCovers)}, 3, 5);
  auto& copy = static_cast<CustomAttributeFilter&>(*clone);
  EXPECT_EQ(copy.GetExportAttributes().size(), 2u);
  EXPECT_EQ(copy.GetImportAttributes().size(), 1u);
  EXPECT_EQ(copy.GetExportMatchMode(), 4);
  EXPECT_EQ(copy.GetExportDepth(), 2);
  EXPECT_EQ(copy.GetImportMatchMode(), 2);
  EXPECT_EQ(copy.GetImportDepth(), 1);
  // Ids already present stay once; nothing is removed.
  EXPECT_EQ(source.GetImportAttributes().size(), 2u);
  EXPECT_EQ(source.GetExportAttributes().size(), 3u);
}

}  // namespace

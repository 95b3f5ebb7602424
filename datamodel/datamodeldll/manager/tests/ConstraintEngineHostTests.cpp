// The first-generation engine's host over a populated data model: comparisons, values and their
// setting, the contexts of the special pages, the registrations across a job-ticket import, the
// fixed feature order and the list-item indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ConstraintEngine.h"
#include "ConstraintEngineHost.h"
#include "Condition.h"
#include "Constraint.h"
#include "DriverStateResult.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintEngineMkIIHost.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "IConstraintsIntegratorMkII.h"
#include "MultiValueCondition.h"
#include "RunLimitReport.h"
#include "TransactionRef.h"
#include "UserValueOverride.h"
#include "ValSet.h"
#include "FeatureFactory.h"
#include "IConstraintsIntegrator.h"
#include "ValueFactory.h"
#include "ConstraintFeatureOrder.h"
#include "CoreDllPerThreadStorage.h"
#include "FeatureDictionary.h"
#include "FeatureIdList.h"
#include "EventNotification.h"
#include "EventObserverManager.h"
#include "FeatureChangeObserverManager.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerValue.h"
#include "ListOfValuesItemId.h"
#include "ListOfFeaturesRef.h"
#include "ManagerFixture.h"
#include "OptionFeatureRef.h"
#include "IntegerFeatureRef.h"
#include "OptionValue.h"
#include "Settings.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringValue.h"
#include "ValueId.h"
#include "tlmwin/unicode.h"

namespace {

FeatureId Feature(char16_t const* name) { return FeatureId(CXString(name)); }

FeatureIdWithContext Path(std::initializer_list<char16_t const*> names) {
  FeatureIdWithContext path;
  for (char16_t const* name : names) path.PushSetting(Feature(name));
  return path;
}

/// The path with the wildcard feature in front: the form in which constraints name a feature.
FeatureIdWithContext Anywhere(std::initializer_list<char16_t const*> names) {
  FeatureIdWithContext path(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(1)));
  for (char16_t const* name : names) path.PushSetting(Feature(name));
  return path;
}

ValueId Value(char16_t const* feature, char16_t const* keyword) { return ValueId(Feature(feature), CXString(keyword)); }

OptionValue Unspecified() { return OptionValue(ValueId(static_cast<DataModelIds::tagValueEnum>(5001))); }

/// A model whose job supports sides (two values), copies (1 to 999), a required job type of two
/// values, a fixed sheet collation and media types in media-col and in cover-front's media-col.
struct HostModel {
  ManagerFixture fixture;
  std::vector<std::string> trace;
  TracingDataSource source{"host", trace};

  /// Called while the source integrates, with the model's integrator: first-generation
  /// constraints added here are followed from population on.
  std::function<void(IConstraintsIntegrator&)> constraints;

  /// Called while the source integrates, before the constraints: further capabilities.
  std::function<void(SourceDataIntegratorInterfaces&)> more;

  HostModel() : HostModel(nullptr) {}
  explicit HostModel(std::function<void(IConstraintsIntegrator&)> added,
                     std::function<void(SourceDataIntegratorInterfaces&)> further = nullptr)
      : constraints(std::move(added)), more(std::move(further)) {
    source.integrate = [this](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(),
                                {Feature(u"sides"), Feature(u"copies"), Feature(u"tlmd-job-type"),
                                 Feature(u"sheet-collate"), Feature(u"media-col"), Feature(u"cover-front"),
                                 Feature(u"tlmd-job-accounting-user-id-passcode")},
                                true);
      caps.SetSupportedValues(Path({u"sides"}), {Value(u"sides", u"one-sided"), Value(u"sides", u"two-sided-long-edge")},
                              false);
      caps.SetIntegerRange(Path({u"copies"}), 1, 999);
      caps.SetSupportedValues(Path({u"tlmd-job-type"}),
                              {Value(u"tlmd-job-type", u"normal-print"), Value(u"tlmd-job-type", u"proof-print")}, false);
      caps.AddRequiredFeature(FeatureIdWithContext(), Feature(u"tlmd-job-type"), true);
      caps.SetSupportedValues(Path({u"sheet-collate"}), {Value(u"sheet-collate", u"collated")}, false);
      caps.AddRequiredFeature(FeatureIdWithContext(), Feature(u"sheet-collate"), true);
      caps.AddSupportedFeature(Path({u"media-col"}), Feature(u"media-type"), true);
      caps.AddSupportedFeature(Path({u"cover-front"}), Feature(u"media-col"), true);
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
      defaults.GetOptionFeature(Feature(u"sides")).SetValue(CXString(u"one-sided"), true);
      defaults.GetIntegerFeature(Feature(u"copies")).SetValue(1);
      defaults.GetOptionFeature(Feature(u"tlmd-job-type")).SetValue(CXString(u"normal-print"), true);
      defaults.GetOptionFeature(Feature(u"sheet-collate")).SetValue(CXString(u"collated"), true);
      if (more) more(integrator);
      if (constraints) constraints(integrator.GetConstraintsIntegrator());
    };
    std::vector<DataSource*> sources{&source};
    fixture.manager->GetConstraintsIntegrator();
    fixture.manager->PopulateFromSourceData(sources, false);
  }

  DataModelManager& Model() { return *fixture.manager; }
  Settings& Current() { return Model().GetCurrentSettingsRef(); }
  ConstraintEngine& Engine() { return dynamic_cast<ConstraintEngine&>(Model().GetConstraintsIntegrator()); }
  ConstraintEngineHost& Host() { return dynamic_cast<ConstraintEngineHost&>(*Engine().GetConstraintEngineHost()); }

  /// The setting's CPSS text, "unspecified" or "absent".
  std::string Text(FeatureIdWithContext const& path) {
    int state = 0;
    std::unique_ptr<AttributeValue> value = Current().GetAttributeValueCopy(path, state);
    if (state == Settings::SETTING_NOT_FOUND) return "absent";
    if (state == Settings::SETTING_UNSPECIFIED) return "unspecified";
    return Utf8(value->GetAsCpssString());
  }

  static std::string Utf8(CXString const& text) {
    return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
  }
};

// The comparison codes of the first-generation engine: null is the unspecified option value, and
// codes 1 and 2 both hold for two unequal unspecified values; an option value meets a string by
// its text.
TEST(ConstraintEngineHost, CompareValuesCodes) {
  HostModel model;
  ConstraintEngineHost& host = model.Host();
  IntegerValue const one(1);
  IntegerValue const two(2);
  IntegerValue unspecifiedInteger(7);
  unspecifiedInteger.SetIsSpecified(false);
  OptionValue const unspecified = Unspecified();
  OptionValue const oneSided(Value(u"sides", u"one-sided"));
  StringValue const oneSidedText(CXString(u"one-sided"));
  StringValue const otherText(CXString(u"duplex"));
  struct Case {
    AttributeValue const* left;
    AttributeValue const* right;
    LONG code;
    bool holds;
  };
  Case const cases[] = {
      {nullptr, nullptr, 1, true},    {nullptr, nullptr, 2, false},  // equal and both unspecified
      {nullptr, &unspecified, 1, true},
      {&unspecified, &unspecifiedInteger, 1, true},  // neither specified
      {&unspecified, &unspecifiedInteger, 2, true},  // ... and not equal
      {&one, &two, 1, false},         {&one, &two, 2, true},         {&one, &two, 3, true},
      {&one, &one, 3, true},          {&one, &two, 4, true},         {&one, &one, 4, false},
      {&two, &one, 5, true},          {&one, &one, 5, true},         {&one, &two, 5, false},
      {&two, &one, 6, true},          {&one, &one, 6, false},
      {&one, nullptr, 2, true},       // exactly one specified
      {&one, &two, 0, false},         {&one, &one, 7, false},        // codes outside 1 to 6
      {&oneSided, &oneSidedText, 1, true}, {&oneSidedText, &oneSided, 1, true},
      {&oneSided, &otherText, 1, false},   {&oneSided, &otherText, 2, true},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(host.CompareValues(c.left, c.right, c.code), c.holds) << "code " << c.code;
  }
}

// SetValue answers whether the value is (or would be) in place: test-only calls change nothing,
// an equal value is no change, the unspecified value (given as 5001 or as no value at all) makes
// an optional setting unspecified and is refused for a required one, and unsupported or fixed
// features are refused.
TEST(ConstraintEngineHost, SetValueCases) {
  OptionValue const twoSided(Value(u"sides", u"two-sided-long-edge"));
  OptionValue const oneSided(Value(u"sides", u"one-sided"));
  OptionValue const unspecified = Unspecified();
  OptionValue const proof(Value(u"tlmd-job-type", u"proof-print"));
  OptionValue const stationery(Value(u"media-type", u"stationery"));
  IntegerValue const five(5);
  struct Case {
    char const* name;
    char16_t const* feature;
    AttributeValue const* value;
    bool testOnly;
    bool accepted;
    bool changed;
    std::string after;
  };
  Case const cases[] = {
      {"a new value", u"sides", &twoSided, false, true, true, "two-sided-long-edge"},
      {"test only", u"sides", &twoSided, true, true, false, "one-sided"},
      {"the same value", u"sides", &oneSided, false, true, false, "one-sided"},
      {"unspecified", u"sides", &unspecified, false, true, true, "unspecified"},
      {"no value is unspecified", u"sides", nullptr, false, true, true, "unspecified"},
      {"no value, test only", u"sides", nullptr, true, true, false, "one-sided"},
      {"a number", u"copies", &five, false, true, true, "5"},
      {"required: not unspecified", u"tlmd-job-type", &unspecified, false, false, false, "normal-print"},
      {"required: no value", u"tlmd-job-type", nullptr, false, false, false, "normal-print"},
      {"required: a value", u"tlmd-job-type", &proof, false, true, true, "proof-print"},
      {"fixed", u"sheet-collate", &unspecified, false, false, false, "collated"},
      {"unsupported", u"print-quality-level", &stationery, false, false, false, "absent"},
  };
  for (Case const& c : cases) {
    HostModel model;
    bool changed = !c.changed;
    FeatureIdWithContext const path = Path({c.feature});
    EXPECT_EQ(model.Host().SetValue(path, c.value, changed, c.testOnly, false), c.accepted) << c.name;
    EXPECT_EQ(changed, c.changed) << c.name;
    EXPECT_EQ(model.Text(path), c.after) << c.name;
  }
}

// On a setting that already holds unspecified, the unspecified value is in place (nothing to
// do), and "specify only" sets the flag back without storing a value.
TEST(ConstraintEngineHost, SetValueOnAnUnspecifiedSetting) {
  HostModel model;
  FeatureIdWithContext const sides = Path({u"sides"});
  model.Current().SetIsSpecified(sides, false);
  bool changed = true;
  EXPECT_TRUE(model.Host().SetValue(sides, nullptr, changed, false, false));
  EXPECT_FALSE(changed);
  OptionValue const twoSided(Value(u"sides", u"two-sided-long-edge"));
  EXPECT_TRUE(model.Host().SetValue(sides, &twoSided, changed, true, true));
  EXPECT_FALSE(changed);
  EXPECT_EQ(model.Text(sides), "unspecified");
  EXPECT_TRUE(model.Host().SetValue(sides, &twoSided, changed, false, true));
  EXPECT_TRUE(changed);
  EXPECT_EQ(model.Text(sides), "one-sided");
}

// Current values: a job setting that is not specified is the unspecified value; an unspecified
// media type of the front cover shows the job's media type, and so does the cover's default of
// the unspecified value only when the job has none.
TEST(ConstraintEngineHost, CurrentValuesAcrossContexts) {
  HostModel model;
  ConstraintEngineHost& host = model.Host();
  FeatureIdWithContext const jobType = Path({u"media-col", u"media-type"});
  FeatureIdWithContext const coverType = Path({u"cover-front", u"media-col", u"media-type"});
  model.Current().SetIsSpecified(Path({u"sides"}), false);
  std::unique_ptr<AttributeValue> sides = host.GetCurrentValue(Path({u"sides"}));
  ASSERT_TRUE(sides);
  EXPECT_TRUE(sides->IsEqual(Unspecified()));
  std::unique_ptr<AttributeValue> cover = host.GetCurrentValue(coverType);
  ASSERT_TRUE(cover);
  EXPECT_TRUE(cover->IsEqual(Unspecified()));
  model.Current().SetAttributeValue(jobType, std::make_unique<OptionValue>(Value(u"media-type", u"stationery")));
  cover = host.GetCurrentValue(coverType);
  ASSERT_TRUE(cover);
  EXPECT_EQ(HostModel::Utf8(cover->GetAsCpssString()), "stationery");
  // The cover itself is a special page: unspecified, whatever the job holds.
  std::unique_ptr<AttributeValue> page = host.GetCurrentValue(Path({u"cover-front"}));
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->IsEqual(Unspecified()));
  // Unspecifying the cover's media type is refused while the job's value shows through.
  bool changed = false;
  EXPECT_FALSE(host.SetValue(coverType, nullptr, changed, false, false));
}

// The context roots and the paths rebuilt between them.
TEST(ConstraintEngineHost, ContextRootsAndPaths) {
  HostModel model;
  ConstraintEngineHost& host = model.Host();
  FeatureIdWithContext const coverType = Path({u"cover-front", u"media-col", u"media-type"});
  FeatureIdWithContext const jobType = Path({u"media-col", u"media-type"});
  struct Root {
    FeatureIdWithContext path;
    LONG feature;
    int kind;
  };
  Root const roots[] = {
      {coverType, 197, 1},
      {jobType, 2, 0},
      {Path({u"cover-front"}), 2, 0},  // a root's own root is the job
      {Path({u"tlmd-new-edit-named-paper-col", u"media-col", u"media-type"}), 597, 0},
      {FeatureIdWithContext(), 2, 0},
  };
  for (Root const& r : roots) {
    int kind = -1;
    EXPECT_EQ(host.GetContextRootFeature(r.path, kind), r.feature);
    EXPECT_EQ(kind, r.kind);
  }
  std::unique_ptr<FeatureIdWithContext> mapped = host.MapFeatureToContext(FeatureIdWithContext(), coverType);
  ASSERT_TRUE(mapped);
  EXPECT_TRUE(mapped->IsEqual(jobType));
  mapped = host.MapFeatureToContext(Path({u"cover-back"}), coverType);
  EXPECT_TRUE(mapped->IsEqual(Path({u"cover-back", u"media-col", u"media-type"})));
  EXPECT_TRUE(host.IsInSameContext(jobType, Path({u"sides"})));
  EXPECT_FALSE(host.IsInSameContext(jobType, coverType));

  // A feature named anywhere is found in the nearest enclosing context that supports it: the
  // cover's media type when it is supported, else the job's (skipping the cover).
  bool skipped = true;
  std::unique_ptr<FeatureIdWithContext> found =
      host.FindFeatureInEnclosingContext(coverType, Anywhere({u"media-col", u"media-type"}), skipped, true);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->IsEqual(coverType));
  EXPECT_FALSE(skipped);
  found = host.FindFeatureInEnclosingContext(coverType, Anywhere({u"sides"}), skipped, false);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->IsEqual(Path({u"sides"})));
  EXPECT_TRUE(skipped);
  EXPECT_EQ(host.GetEnclosingContextKind(coverType, Anywhere({u"sides"})), 0);
  EXPECT_FALSE(host.FindFeatureInEnclosingContext(coverType, Anywhere({u"tlmd-watermark"}), skipped, false));
  // A feature anchored at the job is itself; it is skipped when asked from a special page.
  found = host.FindFeatureInEnclosingContext(coverType, Path({u"sides"}), skipped, false);
  EXPECT_TRUE(found->IsEqual(Path({u"sides"})));
  EXPECT_TRUE(skipped);
}

// The fixed order: every entry whose features exist, in the table's order, as paths of one to four
// features; the run-time features that do not exist here are left out and the rest keep their order.
TEST(ConstraintEngineHost, FeatureOrderSkipsMissingFeatures) {
  std::span<ConstraintFeatureOrder::Entry const> const entries = ConstraintFeatureOrder::Entries();
  ASSERT_EQ(entries.size(), 396u);
  std::vector<FeatureIdWithContext> const order = ConstraintEngineHost::GetFeatureOrder();
  std::size_t missing = 0;
  for (ConstraintFeatureOrder::Entry const& entry : entries) {
    for (long feature : entry.features) {
      if (feature != 0 && !FeatureId::DoesFeatureIdExist(static_cast<DataModelIds::tagFeatureEnum>(feature))) {
        ++missing;
        break;
      }
    }
  }
  EXPECT_GT(missing, 0u);  // the numbered run-time features
  EXPECT_EQ(order.size(), entries.size() - missing);
  ASSERT_GE(order.size(), 5u);
  EXPECT_TRUE(order[0].IsEqual(Path({u"tlmd-driver-pdl"})));
  EXPECT_TRUE(order[4].IsEqual(Path({u"installable-options-actual-col", u"installable-hard-drive-actual"})));
  auto position = [&](FeatureIdWithContext const& path) {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i].IsEqual(path)) return static_cast<long>(i);
    return -1L;
  };
  long const width = position(Path({u"tlmd-effective-col", u"media-col", u"media-size", u"x-dimension"}));
  EXPECT_GE(width, 0);
  // The job type ranks above the collation it restricts, so that a restriction with the job type
  // as its trigger can move the collation.
  EXPECT_LT(position(Path({u"tlmd-job-type"})), position(Path({u"sheet-collate"})));
  EXPECT_LT(position(Path({u"tlmd-job-type"})), position(Path({u"copies"})));
}

// The order is built once per thread: a feature made at run time afterwards enters it at its
// places, and another dictionary (which may lack features) has it built afresh.
TEST(ConstraintEngineHost, FeatureOrderFollowsFeaturesMadeAtRunTime) {
  using namespace DataModelIds;
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  storage.SetFeatureDictionary(nullptr);  // this test's own dictionary, the generated one
  auto exists = [](ConstraintFeatureOrder::Entry const& entry) {
    for (long feature : entry.features)
      if (feature != 0 && !FeatureId::DoesFeatureIdExist(static_cast<tagFeatureEnum>(feature))) return false;
    return true;
  };
  // The first entry of one feature that the dictionary lacks (a numbered run-time feature).
  long wanted = 0;
  std::size_t place = 0;
  for (ConstraintFeatureOrder::Entry const& entry : ConstraintFeatureOrder::Entries()) {
    if (entry.features[1] == 0 && !exists(entry)) {
      wanted = entry.features[0];
      break;
    }
    place += exists(entry) ? 1 : 0;
  }
  ASSERT_NE(wanted, 0);
  std::vector<FeatureIdWithContext> const before = ConstraintEngineHost::GetFeatureOrder();
  EXPECT_EQ(&ConstraintEngineHost::GetFeatureOrder(), &ConstraintEngineHost::GetFeatureOrder());

  FeatureId const made = FeatureId::CreateNewFeature(
      CXString(u"tlmd-order-test-feature"), AttributeValue::AVTE_INTEGER, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER,
      RE_NEVER_REQUIRED, ME_ALWAYS_MUTABLE, SE_NOT_STATUS, JCE_JOTF_NONE, CDE_NOT_CODE_DRIVEN, SIDE_OMIT_FROM_DEVMODE,
      LDE_LOAD_DEVMODE_IGNORES, SSSE_OMIT_FROM_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_IGNORES,
      SDSE_OMIT_FROM_DEFAULT_SETTINGS, LDSE_LOAD_DEFAULT_SETTINGS_IGNORES, DDSE_DRIVER_DEFAULTS_IGNORES,
      SLPE_NOT_IN_STOCK_LIST, VCE_NOT_VALIDATED, KFE_NORMAL, PFE_NOT_A_PARENT, MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME,
      FeatureIdList(), CpssSyntax(CpssSyntax::ECPSS_INTEGER), static_cast<tagFeatureEnum>(wanted));
  ASSERT_EQ(made.GetFeatureEnum(), wanted);
  std::vector<FeatureIdWithContext> const after = ConstraintEngineHost::GetFeatureOrder();
  std::span<ConstraintFeatureOrder::Entry const> const entries = ConstraintFeatureOrder::Entries();
  EXPECT_GT(after.size(), before.size());
  EXPECT_EQ(after.size(), static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), exists)));
  ASSERT_GT(after.size(), place);
  EXPECT_TRUE(after[place].IsEqual(FeatureIdWithContext(made)));
  // The entries of before keep their order among the new ones.
  std::size_t next = 0;
  for (FeatureIdWithContext const& path : after)
    if (next < before.size() && path.IsEqual(before[next])) ++next;
  EXPECT_EQ(next, before.size());

  storage.SetFeatureDictionary(nullptr);  // the run-time feature goes with its dictionary
  EXPECT_EQ(ConstraintEngineHost::GetFeatureOrder().size(), before.size());
  storage.SetFeatureDictionary(nullptr);
}

// Population hands the order to both engines: the first entry that exists gets the first
// number, and the MkII engine numbers the same settings in the same order.
TEST(ConstraintEngineHost, PopulationHandsTheOrderToBothEngines) {
  HostModel model;
  ConstraintEngine& engine = model.Engine();
  EXPECT_LT(engine.GetChangeProcessingRank(Path({u"tlmd-job-type"})), engine.GetChangeProcessingRank(Path({u"copies"})));
  EXPECT_LT(engine.GetChangeProcessingRank(Path({u"copies"})), 1000000);
  EXPECT_GE(engine.GetChangeProcessingRank(Path({u"cover-front", u"media-col", u"media-type"})), 1000000);
  ConstraintEngineMkII* mkII = model.Model().GetConstraintEngineMkII();
  ASSERT_NE(mkII, nullptr);
  LONG const jobType = mkII->AssignOrderNumber(Path({u"tlmd-job-type"}));
  LONG const collation = mkII->AssignOrderNumber(Path({u"sheet-collate"}));
  EXPECT_LT(jobType, collation);
}

/// An engine whose constrained features are given, and a host that notes the priority of each
/// bundle it receives.
class FixedFeaturesEngine : public ConstraintEngine {
 public:
  using ConstraintEngine::ConstraintEngine;
  std::set<FeatureIdWithContext> features;
  void GetConstrainedFeatures(std::set<FeatureIdWithContext>& settings) const override { settings = features; }
};

class RecordingHost : public ConstraintEngineHost {
 public:
  using ConstraintEngineHost::ConstraintEngineHost;
  std::vector<unsigned int> bundles;
  void ProcessNotification(INotification const& notification, unsigned int priority) override {
    if (dynamic_cast<EventNotification const*>(&notification) == nullptr) bundles.push_back(priority);
    ConstraintEngineHost::ProcessNotification(notification, priority);
  }
};

// 21120 moves the collections and parent features to 26014 and gives the wildcard a second
// registration there; 21121 leaves exactly the registrations of Initialize.
TEST(ConstraintEngineHost, ImportEventsMoveAndRestoreTheRegistrations) {
  HostModel model;
  DataModelManager& m = model.Model();
  auto recording = std::make_unique<RecordingHost>(m.GetCurrentSettingsRef(), m.GetCapabilitiesManager(),
                                                   m.GetFeaturePoliciesRef(), m, SharedPtr<ConstraintEngineMkIIHost>());
  RecordingHost& host = *recording;
  FixedFeaturesEngine engine(std::move(recording), nullptr);
  host.SetEngine(&engine);
  FeatureIdWithContext const copies = Path({u"copies"});
  FeatureIdWithContext const media = Path({u"media-col"});  // a parent feature
  FeatureIdWithContext const wildcard(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(1)));
  ASSERT_TRUE(Feature(u"media-col").IsParentFeature());
  engine.features = {copies, media};
  host.Initialize(engine, m.GetFeatureChangeObserverManagerRef(), m.GetEventObserverManagerRef());
  auto changeOf = [&](FeatureIdWithContext const& path) {
    host.bundles.clear();
    m.GetFeatureChangeObserverManagerRef().AddNotification(
        DataModelIds::SETTINGS_CURRENT, FeatureChangeObserverManager::SharedPath(path.Clone().release()),
        DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
    m.NotifyObservers();
    return host.bundles;
  };
  auto event = [&](DataModelIds::EventEnum id) {
    m.GetEventObserverManagerRef().ProcessEventNotification(EventNotification(EventId(id)));
  };
  using V = std::vector<unsigned int>;
  FeatureIdWithContext const pages = Path({u"page-overrides"});
  EXPECT_EQ(changeOf(copies), V{26012});
  EXPECT_EQ(changeOf(media), V{26012});
  EXPECT_EQ(changeOf(pages), V{26012});
  event(DataModelIds::EVENT_PRE_IMPORT_JOTF);
  EXPECT_EQ(changeOf(copies), V{26012});
  EXPECT_EQ(changeOf(media), V{26014});
  EXPECT_EQ(changeOf(pages), V{26014});
  event(DataModelIds::EVENT_POST_IMPORT_JOTF);
  EXPECT_EQ(changeOf(copies), V{26012});
  EXPECT_EQ(changeOf(media), V{26012});
  EXPECT_EQ(changeOf(pages), V{26012});
  // An end without a start, and a start given twice, leave one registration where it belongs.
  event(DataModelIds::EVENT_POST_IMPORT_JOTF);
  EXPECT_EQ(changeOf(media), V{26012});
  event(DataModelIds::EVENT_PRE_IMPORT_JOTF);
  event(DataModelIds::EVENT_PRE_IMPORT_JOTF);
  EXPECT_EQ(changeOf(media), V{26014});
  event(DataModelIds::EVENT_POST_IMPORT_JOTF);
  EXPECT_EQ(changeOf(media), V{26012});

  // The wildcard keeps its registration through the import and has a second one during it.
  engine.features = {wildcard};
  RecordingHost* second = nullptr;
  {
    auto owned = std::make_unique<RecordingHost>(m.GetCurrentSettingsRef(), m.GetCapabilitiesManager(),
                                                 m.GetFeaturePoliciesRef(), m, SharedPtr<ConstraintEngineMkIIHost>());
    second = owned.get();
    FixedFeaturesEngine wild(std::move(owned), nullptr);
    wild.features = {wildcard};
    second->SetEngine(&wild);
    second->Initialize(wild, m.GetFeatureChangeObserverManagerRef(), m.GetEventObserverManagerRef());
    auto secondChangeOf = [&](FeatureIdWithContext const& path) {
      second->bundles.clear();
      changeOf(path);
      return second->bundles;
    };
    EXPECT_EQ(secondChangeOf(copies), V{26012});
    event(DataModelIds::EVENT_PRE_IMPORT_JOTF);
    EXPECT_EQ(secondChangeOf(copies), (V{26012, 26014}));
    event(DataModelIds::EVENT_POST_IMPORT_JOTF);
    EXPECT_EQ(secondChangeOf(copies), V{26012});
  }
  // Destroyed with its engine, the host gets nothing more.
  EXPECT_EQ(changeOf(copies), V{26012});
}

// A bundle makes the engine examine the changed settings; a detached host does nothing.
TEST(ConstraintEngineHost, BundlesReachTheEngineUntilItIsDetached) {
  HostModel model;
  ConstraintEngineHost& host = model.Host();
  bool seen = false;
  host.SetTraceSink([&](ConstraintEngineHost::TraceStep const&) { seen = true; });
  host.DetachEngine();
  host.ProcessNotification(NotificationBundle(), 26012);
  EXPECT_FALSE(seen);
  host.SetEngine(&model.Engine());
}

// A user change reaches the first-generation engine's constraints: with proof print chosen, two-
// sided printing is an invalid combination, and the engine resolves it when the user asks for it.
TEST(ConstraintEngineHost, AUserChangeRunsTheFirstGenerationConstraints) {
  using C = IDriverStateResult::OperatorComparisonEnum;
  auto const feature = [](char16_t const* name) { return Feature(name).GetFeatureEnum(); };
  HostModel model([&](IConstraintsIntegrator& integrator) {
    integrator.AddConstraintInvalidCombination(
        false, false, false, false, 0, FeatureFactory(feature(u"tlmd-job-type")), C::OPERATOR_EQUAL,
        ValueFactory(Value(u"tlmd-job-type", u"proof-print")), ValueFactory(Value(u"tlmd-job-type", u"normal-print")), 0,
        FeatureFactory(feature(u"sides")), C::OPERATOR_EQUAL, ValueFactory(Value(u"sides", u"two-sided-long-edge")),
        ValueFactory(Value(u"sides", u"one-sided")), 0, false);
  });
  ASSERT_EQ(model.Engine().GetConstraintCount(), 1u);
  model.Model().GetOptionFeature(Path({u"tlmd-job-type"})).SetValue(CXString(u"proof-print"), true);
  model.Model().GetOptionFeature(Path({u"sides"})).SetValue(CXString(u"two-sided-long-edge"), true);
  bool const both = model.Text(Path({u"tlmd-job-type"})) == "proof-print" &&
                    model.Text(Path({u"sides"})) == "two-sided-long-edge";
  EXPECT_FALSE(both) << model.Text(Path({u"tlmd-job-type"})) << " " << model.Text(Path({u"sides"}));
}

/// Four restrictions that trigger each other without end: one-sided asks for proof print, proof
/// print for two-sided, two-sided for normal print and normal print for one-sided again. On the
/// first-generation engine when `firstGeneration`.
void AddCyclicRestrictions(IConstraintsIntegrator& integrator, bool firstGeneration) {
  using O = ConstraintMkIIOptions;
  struct Row {
    char16_t const* trigger;
    char16_t const* when;
    char16_t const* target;
    char16_t const* then;
  } const rows[] = {
      {u"sides", u"one-sided", u"tlmd-job-type", u"proof-print"},
      {u"tlmd-job-type", u"proof-print", u"sides", u"two-sided-long-edge"},
      {u"sides", u"two-sided-long-edge", u"tlmd-job-type", u"normal-print"},
      {u"tlmd-job-type", u"normal-print", u"sides", u"one-sided"},
  };
  auto side = [](char16_t const* feature, char16_t const* value) {
    ValSet values;
    values.Add(Value(feature, value));
    return Condition(MultiValueCondition(ConstrainableFeature(Feature(feature)), DataModelIds::EQUAL_TO, values,
                                         ConditionOptions()));
  };
  auto& mkII = dynamic_cast<IConstraintsIntegratorMkII&>(integrator);
  // The MkII engine follows sides as well, through a restriction that always holds: the changes
  // reach two observers by turns, as in a device's model, and the staging area's bound on
  // deliveries in a row to one observer never ends the turns.
  mkII.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
      side(u"sides", u"two-sided-long-edge"), side(u"sheet-collate", u"collated"), O(O::CT_INTERATTRIBUTE_RESTRICTION))));
  O options = O(O::CT_INTERATTRIBUTE_RESTRICTION);
  if (firstGeneration) options = options | O(O::CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE);
  for (Row const& row : rows) {
    mkII.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
        new ConstraintMkIIDefinition(side(row.trigger, row.when), side(row.target, row.then), options)));
  }
}

// Restrictions that trigger each other end at the run limit on the first-generation engine, in the
// model's population and in a user change, and the engine says so: its report names the
// constraints refused a further examination, and its host's trace shows each refusal. A change
// that settles adds nothing to the report. (The MkII engine settles the same rows by priority.)
TEST(ConstraintEngineHost, CyclicRestrictionsEndAtTheRunLimit) {
  for (bool const firstGeneration : {true, false}) {
    SCOPED_TRACE(firstGeneration ? "first generation" : "MkII");
    HostModel model([&](IConstraintsIntegrator& integrator) { AddCyclicRestrictions(integrator, firstGeneration); });
    ConstraintEngine& engine = model.Engine();
    ConstraintEngineMkII& mkII = *model.Model().GetConstraintEngineMkII();
    IConstraintEngineMkIIHost& mkIIHost = mkII.GetHost();
    ASSERT_EQ(engine.GetConstraintCount(), firstGeneration ? 4u : 0u);
    ASSERT_EQ(mkII.GetConstraints().size(), firstGeneration ? 1u : 5u);
    EXPECT_EQ(engine.GetRunLimitReport().IsLimitReached(), firstGeneration);  // the population
    EXPECT_FALSE(mkIIHost.GetRunLimitReport().IsLimitReached());
    engine.ClearRunLimitReport();
    std::vector<std::uint32_t> limits;
    std::size_t sets = 0;
    model.Host().SetTraceSink([&](ConstraintEngineHost::TraceStep const& step) {
      if (std::string(step.what) == "limit") limits.push_back(step.constraint);
      sets += std::string(step.what) == "set" ? 1 : 0;
    });
    bool const oneSided = model.Text(Path({u"sides"})) == "one-sided";
    model.Model().GetOptionFeature(Path({u"sides"})).SetValue(CXString(oneSided ? u"two-sided-long-edge" : u"one-sided"),
                                                               true);
    model.Host().SetTraceSink({});
    EXPECT_FALSE(mkIIHost.GetRunLimitReport().IsLimitReached());
    if (!firstGeneration) continue;
    EXPECT_TRUE(engine.GetRunLimitReport().IsLimitReached());
    std::sort(limits.begin(), limits.end());
    EXPECT_EQ(limits, engine.GetRunLimitReport().constraints);
    // No constraint ran more often than the limit allows, each examination setting at most one value.
    EXPECT_GT(sets, 0u);
    EXPECT_LE(sets, 4 * RunLimitReport::kMaxRunsPerChange);
    engine.ClearRunLimitReport();
    model.Model().GetIntegerFeature(Path({u"copies"})).SetValue(3);
    EXPECT_FALSE(engine.GetRunLimitReport().IsLimitReached());
  }
}

// The host notes a change it made itself as the engine's, not the user's: a constraint that
// answers a change of sides by setting copies sees copies come back as no user change.
TEST(ConstraintEngineHost, TheEnginesOwnChangesAreNotTheUsers) {
  class Probe : public Constraint {
   public:
    Probe(std::vector<std::string>& log, bool const& armed)
        : Constraint(CXString(), false, false, false, 0, {}, false, false, false,
                     ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE),
          m_log(log),
          m_armed(armed) {}
    std::vector<SettingIdWithContext const*> GetParticipatingSettings(LONG role) override {
      if (role == 0) return {&m_anywhere};
      return {};
    }
    bool Evaluate(SettingIdWithContext const& changed, ConstraintEngine& engine, bool, LONG, bool reverse) override {
      if (reverse || !m_armed) return false;
      LONG const feature = ToFeatureSetting(changed).GetFeatureId().GetFeatureEnum();
      m_log.push_back(std::to_string(feature) + (engine.IsUserChange(changed) ? " user" : " engine"));
      if (feature == Feature(u"sides").GetFeatureEnum()) {
        IntegerValue const five(5);
        engine.ApplyFeatureValue(Path({u"copies"}), &five, IDriverStateResult::OPERATOR_EQUAL, nullptr);
      }
      return true;
    }

   private:
    std::vector<std::string>& m_log;
    bool const& m_armed;
    FeatureIdWithContext m_anywhere{FeatureId(static_cast<DataModelIds::tagFeatureEnum>(1))};
  };
  std::vector<std::string> log;
  bool armed = false;  // from the user's change on
  HostModel model([&](IConstraintsIntegrator& integrator) {
    std::unique_ptr<IConstraint> probe = std::make_unique<Probe>(log, armed);
    integrator.AddConstraint(probe);
  });
  armed = true;
  model.Model().GetOptionFeature(Path({u"sides"})).SetValue(CXString(u"two-sided-long-edge"), true);
  EXPECT_EQ(model.Text(Path({u"copies"})), "5");
  std::string const sides = std::to_string(Feature(u"sides").GetFeatureEnum());
  std::string const copies = std::to_string(Feature(u"copies").GetFeatureEnum());
  EXPECT_EQ(log, (std::vector<std::string>{sides + " user", copies + " engine"}));
}

/// Output bins "top" and "bottom" besides the model's other features.
void AddOutputBins(SourceDataIntegratorInterfaces& integrator) {
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  caps.AddSupportedFeature(FeatureIdWithContext(), Feature(u"output-bin"), true);
  caps.SetSupportedValues(Path({u"output-bin"}), {Value(u"output-bin", u"top"), Value(u"output-bin", u"bottom")}, false);
  integrator.GetDefaultSettings().GetOptionFeature(Feature(u"output-bin")).SetValue(CXString(u"top"), true);
}

/// A definition "feature=value" of the given type, on the first-generation engine when asked.
SharedPtr<ConstraintMkIIDefinition> Row(ConstraintMkIIOptions::ConstraintType type, char16_t const* trigger,
                                        char16_t const* when, char16_t const* target, char16_t const* then,
                                        bool firstGeneration,
                                        ConstraintMkIIOptions extra = ConstraintMkIIOptions()) {
  using O = ConstraintMkIIOptions;
  auto side = [](char16_t const* feature, char16_t const* value) {
    ValSet values;
    values.Add(Value(feature, value));
    return Condition(MultiValueCondition(ConstrainableFeature(Feature(feature)), DataModelIds::EQUAL_TO, values,
                                         ConditionOptions()));
  };
  O options = O(type) | extra;
  if (firstGeneration) options = options | O(O::CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE);
  return SharedPtr<ConstraintMkIIDefinition>(
      new ConstraintMkIIDefinition(side(trigger, when), side(target, then), options));
}

/// The model's one override as "setting user-value constraint".
std::string OverrideText(std::vector<UserValueOverride> const& overrides) {
  std::string text;
  for (UserValueOverride const& entry : overrides) {
    text += (text.empty() ? "" : "; ") + std::to_string(entry.setting.GetFeatureId().GetFeatureEnum()) + " " +
            (entry.userValue.Get() ? HostModel::Utf8(entry.userValue->GetAsCpssString()) : "none") + " #" +
            std::to_string(entry.constraint);
  }
  return text;
}

// A restriction that sends the user's value back is named with the value it did not let stand;
// undoing the change as one transaction takes back what the reverted value set off elsewhere.
// With the sheets collated (the one value the model offers), two-sided gives way to one-sided on
// the first-generation engine, after the MkII engine's preference has sent the output to the
// bottom bin for two-sided.
TEST(ConstraintEngineHost, AUserValueARestrictionRevertsIsNamedAndItsChangeCanBeUndone) {
  using O = ConstraintMkIIOptions;
  HostModel model(
      [](IConstraintsIntegrator& integrator) {
        auto& mkII = dynamic_cast<IConstraintsIntegratorMkII&>(integrator);
        mkII.AddConstraintDefinition(Row(O::CT_INTERATTRIBUTE_RESTRICTION, u"sheet-collate", u"collated", u"sides",
                                         u"one-sided", true));
        // Kept once made: the bin stays at the bottom when sides goes back.
        mkII.AddConstraintDefinition(Row(O::CT_INTERATTRIBUTE_PREFERENCE, u"sides", u"two-sided-long-edge",
                                         u"output-bin", u"bottom", false, O(O::RB_PREVENT_ROLLBACK)));
      },
      AddOutputBins);
  ConstraintEngine& engine = model.Engine();
  IConstraintEngineMkIIHost& mkIIHost = model.Model().GetConstraintEngineMkII()->GetHost();
  ASSERT_EQ(engine.GetConstraintCount(), 1u);
  EXPECT_TRUE(engine.GetUserValueOverrides().empty());
  model.Model().RecordTransactions();
  {
    std::unique_ptr<TransactionRef> change = model.Model().GetOpenGroupTransactionRef();
    model.Model().GetOptionFeature(Path({u"sides"})).SetValue(CXString(u"two-sided-long-edge"), true);
  }
  EXPECT_EQ(model.Text(Path({u"sides"})), "one-sided");
  EXPECT_EQ(model.Text(Path({u"output-bin"})), "bottom");  // what the reverted value set off
  std::string const sides = std::to_string(Feature(u"sides").GetFeatureEnum());
  EXPECT_EQ(OverrideText(engine.GetUserValueOverrides()), sides + " two-sided-long-edge #0");
  EXPECT_TRUE(mkIIHost.GetUserValueOverrides().empty());
  model.Model().UndoLastTransaction();
  EXPECT_EQ(model.Text(Path({u"sides"})), "one-sided");
  EXPECT_EQ(model.Text(Path({u"output-bin"})), "top");
  // Once cleared, a change that stands names nothing.
  engine.ClearUserValueOverrides();
  model.Model().GetOptionFeature(Path({u"output-bin"})).SetValue(CXString(u"bottom"), true);
  EXPECT_EQ(model.Text(Path({u"output-bin"})), "bottom");
  EXPECT_TRUE(engine.GetUserValueOverrides().empty());
  EXPECT_TRUE(mkIIHost.GetUserValueOverrides().empty());
}

// Two values of one change that a restriction cannot both keep: the one that gives way is named
// with the restriction's id, on the MkII engine.
TEST(ConstraintEngineHost, OfTwoUserValuesARestrictionCannotKeepTheOneLostIsNamed) {
  using O = ConstraintMkIIOptions;
  HostModel model([](IConstraintsIntegrator& integrator) {
    dynamic_cast<IConstraintsIntegratorMkII&>(integrator).AddConstraintDefinition(
        Row(O::CT_INTERATTRIBUTE_RESTRICTION, u"tlmd-job-type", u"proof-print", u"sides", u"one-sided", false));
  });
  IConstraintEngineMkIIHost& mkIIHost = model.Model().GetConstraintEngineMkII()->GetHost();
  std::uint32_t const id = model.Model().GetConstraintEngineMkII()->GetConstraints().front()->GetConstraintId();
  model.Model().BeginMassSet();
  model.Model().GetOptionFeature(Path({u"tlmd-job-type"})).SetValue(CXString(u"proof-print"), true);
  model.Model().GetOptionFeature(Path({u"sides"})).SetValue(CXString(u"two-sided-long-edge"), true);
  model.Model().EndMassSet();
  bool const jobKept = model.Text(Path({u"tlmd-job-type"})) == "proof-print";
  bool const sidesKept = model.Text(Path({u"sides"})) == "two-sided-long-edge";
  ASSERT_NE(jobKept, sidesKept) << model.Text(Path({u"tlmd-job-type"})) << " " << model.Text(Path({u"sides"}));
  std::string const lost = jobKept ? std::to_string(Feature(u"sides").GetFeatureEnum()) + " two-sided-long-edge"
                                   : std::to_string(Feature(u"tlmd-job-type").GetFeatureEnum()) + " proof-print";
  EXPECT_EQ(OverrideText(mkIIHost.GetUserValueOverrides()), lost + " #" + std::to_string(id));
  EXPECT_TRUE(model.Engine().GetUserValueOverrides().empty());
}

// The trace of the values the host sets names the setting and its value, a secret's as
// "(hidden)"; unspecifying names no value.
TEST(ConstraintEngineHost, TheTraceHidesSecrets) {
  HostModel model;
  std::vector<std::string> steps;
  model.Host().SetTraceSink([&](ConstraintEngineHost::TraceStep const& step) {
    steps.push_back(std::string(step.what) + " " + HostModel::Utf8(step.value));
  });
  StringValue const passcode(CXString(u"sesame-4711"));
  OptionValue const twoSided(Value(u"sides", u"two-sided-long-edge"));
  bool changed = false;
  EXPECT_TRUE(model.Host().SetValue(Path({u"tlmd-job-accounting-user-id-passcode"}), &passcode, changed, false, false));
  EXPECT_TRUE(model.Host().SetValue(Path({u"sides"}), &twoSided, changed, false, false));
  EXPECT_TRUE(model.Host().SetValue(Path({u"sides"}), nullptr, changed, false, false));
  EXPECT_EQ(steps, (std::vector<std::string>{"set (hidden)", "set two-sided-long-edge", "unspecify "}));
}

// The list-item tracker of a list answers the indices it knows: none, also for equal items.
TEST(ConstraintEngineHost, ListItemIndicesOfEqualItemsAreEmpty) {
  HostModel model;
  FeatureIdWithContext const pages = Path({u"page-overrides"});
  for (std::uint32_t item : {0u, 1u}) {
    FeatureIdWithContext type(Feature(u"page-overrides"), ListOfValuesItemId(item));
    type.PushSetting(Feature(u"media-col"));
    type.PushSetting(Feature(u"media-type"));
    model.Current().SetAttributeValue(type, std::make_unique<OptionValue>(Value(u"media-type", u"stationery")));
  }
  ASSERT_EQ(model.Current().GetListValueCount(pages), 2u);
  ASSERT_EQ(model.Host().GetListValueCount(pages), 2);
  std::vector<int> indices{4, 7};
  model.Host().SetListItemIndices(pages, indices);
  EXPECT_TRUE(indices.empty());
}

}  // namespace

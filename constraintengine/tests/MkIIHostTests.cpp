// ConstraintEngineMkIIHost over a real data model: its answers and changes through the model's
// services, as the engine sees them.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "CapabilitiesManager.h"
#include "ConstraintEngineMkII.h"
#include "ContextFeatureInfo.h"
#include "FeatureInfo.h"
#include "ListOfAttributes.h"
#include "ListValue.h"
#include "ListOfValues.h"
#include "ConstraintEngineMkIIHost.h"
#include "Dimension.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "IntegerFeatureRef.h"
#include "IObserver.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "OptionValue.h"
#include "RangeOfInteger.h"
#include "Settings.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;

constexpr LONG kCopies = 43;        // integer, no range capability
constexpr LONG kRanged = 644;       // integer, given a range
constexpr LONG kShift = 75;         // dimension
constexpr LONG kStatus = 899;       // a status feature

FeatureId F(LONG n) { return FeatureId(static_cast<tagFeatureEnum>(n)); }
FeatureIdWithContext P(LONG n) { return FeatureIdWithContext(F(n)); }

/// A manager populated with a few supported features, and a host of its own over it.
struct HostModel : ManagerFixture {
  HostModel() {
    TracingDataSource source("source", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      for (LONG feature : {kCopies, kRanged, kShift}) caps.AddSupportedFeature(FeatureIdWithContext(), F(feature), true);
      caps.SetIntegerRange(P(kRanged), 10, 5);
      integrator.GetConstraintsIntegrator();  // the model's engines, initialised with the model
    };
    std::vector<DataSource*> sources{&source};
    manager->PopulateFromSourceData(sources, false);
  }
  std::vector<std::string> trace;
  ConstraintEngineMkIIHost host{*manager};
};

/// Records "<settings instance> <kind>" of every feature change of the watched path.
class ChangeRecorder : public IObserver {
 public:
  std::vector<std::string> seen;
  void ProcessNotification(INotification const& notification, unsigned int) override {
    auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
    if (!bundle) return;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
      if (auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext()))
        seen.push_back(std::to_string(change->GetSettingsInstanceId().GetSettingsEnum()) + " " +
                       std::to_string(change->GetFeatureChangeId().GetFeatureChangeEnum()));
    }
  }
};

}  // namespace

TEST(MkIIHostSlots, IntegerRangesFallBackToTheWholeRangeAndComeLowFirst) {
  HostModel model;
  struct Case {
    LONG feature;
    int low;
    int high;
  } const cases[] = {
      {kCopies, INT_MIN, INT_MAX},  // no range capability
      {kRanged, 5, 10},             // written as 10 to 5
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.feature);
    std::vector<RangeOfInteger> ranges;
    model.host.GetIntegerRanges(P(c.feature), ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].GetLowerBound(), c.low);
    EXPECT_EQ(ranges[0].GetUpperBound(), c.high);
  }
}

TEST(MkIIHostSlots, ZeroDimensionBoundsBecomeAMetreEitherWay) {
  HostModel model;
  Dimension minimum;
  Dimension maximum;
  model.host.GetDimensionRange(P(kShift), minimum, maximum);
  EXPECT_DOUBLE_EQ(minimum.GetDoubleValue(Dimension::MMs), -1000.0);
  EXPECT_DOUBLE_EQ(maximum.GetDoubleValue(Dimension::MMs), 1000.0);

  model.manager->GetCapabilitiesRef().SetDimensionRange(P(kShift), Dimension(Number(0.2), Dimension::MMs),
                                                        Dimension(Number(20), Dimension::MMs));
  model.host.GetDimensionRange(P(kShift), minimum, maximum);
  EXPECT_NEAR(maximum.GetDoubleValue(Dimension::MMs), 20.0, 1e-9);
}

TEST(MkIIHostSlots, TheUnspecifiedOptionOnAnIntegerOnlyClearsItsSpecifiedFlag) {
  HostModel model;
  Settings& current = model.manager->GetCurrentSettingsRef();
  model.manager->GetFeatures().GetIntegerFeature(F(kCopies)).SetValue(7);
  ASSERT_TRUE(model.host.IsSettingSpecified(P(kCopies)));
  model.host.SetValue(P(kCopies), OptionValue(ValueId(static_cast<tagValueEnum>(ValueId::kWildcardValue))), 0);
  EXPECT_FALSE(model.host.IsSettingSpecified(P(kCopies)));
  int state = 0;
  std::unique_ptr<AttributeValue> held = current.GetAttributeValueCopy(P(kCopies), state);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetAttributeValueType(), AttributeValue::AVTE_INTEGER);  // the value stays, unspecified
  SharedPtr<AttributeValue> seen = model.host.GetCurrentValue(P(kCopies));
  ASSERT_NE(seen.Get(), nullptr);
  EXPECT_FALSE(seen->IsSpecified());
}

TEST(MkIIHostSlots, PostedChangesGoToTheCurrentSettingsOrTheCapabilitiesByKind) {
  HostModel model;
  ChangeRecorder recorder;
  for (SettingsEnum settings : {SETTINGS_CURRENT, SETTINGS_CAPABILITIES})
    model.manager->RegisterObserver(recorder, settings, P(kCopies), FEAT_CHANGE_ANY, OBSERVER_PRIORITY_DELAYED);
  for (FeatureChangeEnum change : {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED}) {
    model.host.PostFeatureChange(SharedPtr<FeatureIdWithContext>(new FeatureIdWithContext(P(kCopies))), change);
    model.manager->NotifyObservers();
  }
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"23002 22003", "23004 22010"}));
  for (SettingsEnum settings : {SETTINGS_CURRENT, SETTINGS_CAPABILITIES})
    model.manager->UnregisterObserver(recorder, settings, P(kCopies), FEAT_CHANGE_ANY, OBSERVER_PRIORITY_DELAYED);
}

TEST(MkIIHostSlots, PoliciesAndSupportComeFromTheModel) {
  HostModel model;
  EXPECT_TRUE(model.host.IsFeatureSupported(P(kCopies)));
  EXPECT_FALSE(model.host.IsFeatureSupported(P(kStatus)));
  EXPECT_TRUE(model.host.IsConstrainableFeature(F(kCopies)));
  EXPECT_FALSE(model.host.IsConstrainableFeature(F(kStatus)));
  EXPECT_TRUE(model.host.IsFeatureAllowedInDataModelMode(P(kCopies)));
  EXPECT_TRUE(model.host.IsFeatureListedInParent(P(kCopies)));
  EXPECT_FALSE(model.host.IsFeatureListedInParent(P(kStatus)));
}

// Page exceptions deleted or reordered through the settings tree: the engine's records of the
// items' features follow their items (the host hears 21063 and 21064 from the model).
TEST(MkIIHostEvents, DeletedAndReorderedPageExceptionsReKeyTheRecords) {
  constexpr LONG kPageOverrides = 199;
  constexpr LONG kSides = 46;
  HostModel model;
  Settings& current = model.manager->GetCurrentSettingsRef();
  FeatureIdWithContext const list(F(kPageOverrides));
  auto setThreeExceptions = [&] {
    auto exceptions = std::make_unique<ListOfValues>();
    for (int i = 0; i < 3; ++i) exceptions->AddAttributeValue(std::make_unique<ListOfAttributes>());
    current.SetAttributeValue(list, std::move(exceptions));
    model.manager->NotifyObservers();
  };
  setThreeExceptions();
  ASSERT_EQ(current.GetListValueCount(list), 3u);

  IConstraintEngineMkIIHost& host = model.manager->GetConstraintEngineMkII()->GetHost();
  auto item = [&](std::uint32_t index) {
    FeatureIdWithContext path(F(kPageOverrides), ListOfValuesItemId(index));
    path.PushSetting(F(kSides));
    return path;
  };
  SharedPtr<FeatureInfo> first = host.GetOrCreateFeatureInfo(item(0), true);
  SharedPtr<FeatureInfo> second = host.GetOrCreateFeatureInfo(item(1), true);
  SharedPtr<FeatureInfo> third = host.GetOrCreateFeatureInfo(item(2), true);
  ASSERT_NE(first.Get(), nullptr);
  // The list's record has seen its three items, as it has once a change went through it.
  auto* listRecord = static_cast<ContextFeatureInfo*>(host.GetOrCreateFeatureInfo(list, false).Get());
  ASSERT_NE(listRecord, nullptr);
  EXPECT_EQ(listRecord->GetItemCount(), 3u);
  setThreeExceptions();

  // Deleting the first item: the others move down one place, the deleted one's record stands
  // for the free place at the end.
  current.DeleteListItems(list, {ListOfValuesItemId(0)});
  model.manager->NotifyObservers();
  EXPECT_EQ(host.GetOrCreateFeatureInfo(item(0), false).Get(), second.Get());
  EXPECT_EQ(host.GetOrCreateFeatureInfo(item(1), false).Get(), third.Get());
  EXPECT_EQ(host.GetOrCreateFeatureInfo(item(2), false).Get(), first.Get());
  EXPECT_TRUE(second->GetFeatureIdWithContext().IsEqual(item(0)));

  // Swapping the two left: each record goes with its item.
  current.SwapListItems(list, ListOfValuesItemId(0), ListOfValuesItemId(1));
  model.manager->NotifyObservers();
  EXPECT_EQ(host.GetOrCreateFeatureInfo(item(0), false).Get(), third.Get());
  EXPECT_EQ(host.GetOrCreateFeatureInfo(item(1), false).Get(), second.Get());
}

// A record inside a list of collections is watched over every item: a change of the same feature
// in another item reaches the host's gathering, which makes that item's record.
TEST(MkIIHostEvents, ARecordInAListOfCollectionsWatchesEveryItem) {
  constexpr LONG kPageOverrides = 199;
  constexpr LONG kSides = 46;
  constexpr LONG kOneSided = 5420;
  HostModel model;
  Settings& current = model.manager->GetCurrentSettingsRef();
  FeatureIdWithContext const list(F(kPageOverrides));
  auto exceptions = std::make_unique<ListOfValues>();
  for (int i = 0; i < 3; ++i) exceptions->AddAttributeValue(std::make_unique<ListOfAttributes>());
  current.SetAttributeValue(list, std::move(exceptions));
  model.manager->NotifyObservers();
  auto item = [&](std::uint32_t index) {
    FeatureIdWithContext path(F(kPageOverrides), ListOfValuesItemId(index));
    path.PushSetting(F(kSides));
    return path;
  };
  IConstraintEngineMkIIHost& host = model.manager->GetConstraintEngineMkII()->GetHost();
  ASSERT_NE(host.GetOrCreateFeatureInfo(item(0), true).Get(), nullptr);
  ASSERT_EQ(host.GetOrCreateFeatureInfo(item(2), false).Get(), nullptr);
  current.SetOptionValue(item(2), ValueId(static_cast<tagValueEnum>(kOneSided)));
  model.manager->NotifyObservers();
  EXPECT_NE(host.GetOrCreateFeatureInfo(item(2), false).Get(), nullptr);
}

// The job level's record answers whether it has a value from the settings' root, without the
// copy of the whole tree that its value is; the value itself is still read when asked for, and
// the answer follows the settings once the record's cache is reset.
TEST(MkIIHostSlots, TheJobLevelHasAValueWithoutCopyingTheSettings) {
  HostModel model;
  Settings& current = model.manager->GetCurrentSettingsRef();
  FeatureIdWithContext const job;
  ASSERT_TRUE(job.IsFeatJob());
  EXPECT_EQ(model.host.HasCurrentValueWithoutCopy(job), std::optional<bool>(!current.GetRootList()->IsEmpty()));
  EXPECT_FALSE(model.host.HasCurrentValueWithoutCopy(P(kCopies)).has_value());  // a plain feature is read

  IConstraintEngineMkIIHost& host = model.manager->GetConstraintEngineMkII()->GetHost();
  SharedPtr<FeatureInfo> record = host.GetOrCreateFeatureInfo(job, true);
  ASSERT_NE(record.Get(), nullptr);
  record->ResetCurrentValueCache();
  bool const has = record->HasCurrentValue();
  EXPECT_EQ(has, !current.GetRootList()->IsEmpty());
  FeatureInfo::SharedValue const value = record->GetCurrentValue();  // read after the answer
  ASSERT_NE(value.Get(), nullptr);
  ASSERT_TRUE(value->IsList());
  EXPECT_EQ(static_cast<ListValue const*>(value.Get())->IsEmpty(), !has);
  EXPECT_EQ(record->HasCurrentValue(), has);
}

// A feature below a page level (a page exception, say) inherits from the job level's record of the
// same feature, when that one is supported; a path of one level, or below another collection, has none.
TEST(MkIIHostSlots, APageLevelFeatureFindsItsJobLevelRecord) {
  constexpr LONG kPageOverrides = 199;
  constexpr LONG kFinishingsCol = 753;
  HostModel model;
  ASSERT_NE(model.manager->GetConstraintEngineMkII(), nullptr);
  IConstraintEngineMkIIHost& host = model.manager->GetConstraintEngineMkII()->GetHost();  // makes records
  auto below = [](LONG level, LONG feature) {
    FeatureIdWithContext path(F(level), ListOfValuesItemId(0));
    path.PushSetting(F(feature));
    return path;
  };
  SharedPtr<FeatureInfo> const inherited = host.GetParentLevelFeatureInfo(below(kPageOverrides, kCopies));
  ASSERT_NE(inherited.Get(), nullptr);
  EXPECT_TRUE(inherited->GetFeatureIdWithContext().IsEqual(P(kCopies)));
  EXPECT_EQ(host.GetParentLevelFeatureInfo(P(kCopies)).Get(), nullptr);                      // one level
  EXPECT_EQ(host.GetParentLevelFeatureInfo(below(kFinishingsCol, kCopies)).Get(), nullptr);  // not a page
  EXPECT_EQ(host.GetParentLevelFeatureInfo(below(kPageOverrides, kStatus)).Get(), nullptr);  // unsupported
}

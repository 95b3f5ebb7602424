// Default settings: the four instances, switching the active defaults, the effective default of
// a setting through the instances and inherited contexts, copying defaults and taking the
// overridden defaults from the current settings or from saved bytes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>

#include "AttributeBytesRawList.h"
#include "DefaultSettings.h"
#include "DefaultsFixture.h"
#include "FeatureIdWithContext.h"
#include "IntegerValue.h"
#include "ListOfFeaturesRef.h"
#include "capabilities/CapabilityFixture.h"

namespace {

using namespace caps_fixture;
using K = DataModelIds::DefaultSettingsEnum;

// Each test gets a fresh fixture object, so stored values, flags and the active choice never carry
// over from one test to the next. DefaultsModel supplies the wired services and defaults, and the
// three helpers below address an instance by its kind.
class DefaultSettingsTest : public ::testing::Test, protected DefaultsModel {
 protected:
  // Returns a reference to the live instance. DEFAULT_SETTINGS_ACTIVE is resolved at the time of
  // the call, so the same argument can give a different object after a switch.
  Settings& In(K kind) { return defaults.GetSettings(kind); }
  /// Stores an integer in the instance, specified or not.
  void Put(K kind, FeatureIdWithContext const& path, int value, bool specified = true) {
    // The value goes in before the flag is cleared, so that there is a stored entry to mark. A
    // plain store counts as specified, which is why nothing is done when `specified` is true.
    In(kind).SetIntegerValue(path, value);
    if (!specified) In(kind).SetIsSpecified(path, false);
  }
  int Get(K kind, FeatureIdWithContext const& path) {
    // The result of the read is ignored, and -1 survives when nothing is written to it. Tests
    // using this helper must therefore store values other than -1, or a missing setting would look
    // like a stored one.
    int value = -1;
    In(kind).GetIntegerValue(path, value);
    return value;
  }
};

TEST_F(DefaultSettingsTest, BuildsFourInstancesAndStartsWithTheStandardDefaultsActive) {
  struct Row {
    K kind;
    // The standard and overridden rows share one instance id, so the id alone cannot tell these
    // two apart. That is why the loop also checks the kind each instance reports.
    DataModelIds::SettingsEnum instance;
    bool provider;
  } const rows[] = {
      {K::DEFAULT_SETTINGS_STANDARD, DataModelIds::SETTINGS_DEFAULT, true},
      {K::DEFAULT_SETTINGS_OVERRIDDEN, DataModelIds::SETTINGS_DEFAULT, true},
      {K::DEFAULT_SETTINGS_SUPPLEMENTAL, DataModelIds::SETTINGS_SUPPLEMENTAL_DEFAULT, false},
      {K::DEFAULT_SETTINGS_PRINTER, DataModelIds::SETTINGS_PRINTER_DEFAULT, false},
  };
  for (Row const& row : rows) {
    Settings const& settings = In(row.kind);
    EXPECT_EQ(settings.GetSettingsInstanceId(), SettingsInstanceId(row.instance)) << row.kind;
    EXPECT_EQ(settings.GetDefaultSettingsKind(), row.kind);
    EXPECT_EQ(settings.GetContextsMode(), DataModelIds::IOECONTEXT_INCLUSIVE);
    EXPECT_TRUE(settings.GetImportFlag());
    // Just the presence of a provider is compared: the standard and overridden defaults must have
    // one, the supplemental and printer defaults must have none.
    EXPECT_EQ(settings.GetDefaultValuesProvider() != nullptr, row.provider) << row.kind;
    EXPECT_EQ(settings.GetAttributeFilterCreator(), &services);
  }
  EXPECT_TRUE(In(K::DEFAULT_SETTINGS_OVERRIDDEN).GetSecondDefaultFlag());
  EXPECT_EQ(defaults.GetActiveDefaults(), K::DEFAULT_SETTINGS_STANDARD);
  EXPECT_EQ(defaults.GetOverriddenFeatures(), DataModelIds::FPE_ALL_FEATURES);
  // Addresses are compared, not contents: the active kind must be an alias for the very same
  // object, so that a write through one name is seen through the other.
  EXPECT_EQ(&In(K::DEFAULT_SETTINGS_ACTIVE), &In(K::DEFAULT_SETTINGS_STANDARD));
  EXPECT_EQ(&In(static_cast<K>(9)), &In(K::DEFAULT_SETTINGS_STANDARD));  // an unknown kind
  EXPECT_EQ(defaults.GetActiveDefaultsDebugDisplayString().compare(u"DEFAULT_SETTINGS_STANDARD"), 0);
}

// The overridden kind is left out of the table. The other three each have an instance id of their
// own, so a root list taken from the wrong instance shows up in the id check.
TEST_F(DefaultSettingsTest, TheRootFeatureOfEachInstance) {
  struct Row {
    K kind;
    DataModelIds::SettingsEnum instance;
  } const rows[] = {{K::DEFAULT_SETTINGS_STANDARD, DataModelIds::SETTINGS_DEFAULT},
                    {K::DEFAULT_SETTINGS_SUPPLEMENTAL, DataModelIds::SETTINGS_SUPPLEMENTAL_DEFAULT},
                    {K::DEFAULT_SETTINGS_PRINTER, DataModelIds::SETTINGS_PRINTER_DEFAULT}};
  for (Row const& row : rows) {
    ListOfFeaturesRef const root = defaults.GetFeatures(row.kind);
    EXPECT_EQ(root.GetSettingsInstanceId(), SettingsInstanceId(row.instance)) << row.kind;
    EXPECT_TRUE(root.GetFeatureIdWithContextRef().IsEqual(FeatureIdWithContext(Feat(kJob))));
  }
}

TEST_F(DefaultSettingsTest, DebugNames) {
  struct Row {
    // The kind is a plain LONG so that numbers outside the enum can be passed without a cast. 5 is
    // the first number past the named kinds and -1 lies below them; both must give the fallback
    // name.
    LONG kind;
    char16_t const* name;
  } const rows[] = {{0, u"DEFAULT_SETTINGS_ACTIVE"},       {1, u"DEFAULT_SETTINGS_STANDARD"},
                    {2, u"DEFAULT_SETTINGS_OVERRIDDEN"},   {3, u"DEFAULT_SETTINGS_SUPPLEMENTAL"},
                    {4, u"DEFAULT_SETTINGS_PRINTER"},      {5, u"UNKNOWN!"},
                    {-1, u"UNKNOWN!"}};
  for (Row const& row : rows)
    EXPECT_EQ(DefaultSettings::GetDebugDisplayStringForDefaultSettingsEnum(row.kind).compare(row.name), 0) << row.kind;
}

TEST_F(DefaultSettingsTest, OnlyTheStandardAndOverriddenDefaultsBecomeActive) {
  // Saved state may name any number; only 1 and 2 switch.
  for (LONG kind : {0, 3, 4, 5, -1, 23003}) {
    // The standard defaults are active throughout this loop, so it shows that no such number
    // activates another instance. It cannot show whether a refused kind keeps the current choice
    // or resets it to standard; the second loop settles that.
    defaults.SetActiveDefaults(static_cast<K>(kind), false);
    EXPECT_EQ(defaults.GetActiveDefaults(), K::DEFAULT_SETTINGS_STANDARD) << kind;
  }
  // The flag is raised by hand so that the switch can be seen to clear it. The second flag needs
  // no such step, because the overridden instance is built with it set.
  In(K::DEFAULT_SETTINGS_OVERRIDDEN).SetFirstDefaultFlag(true);
  defaults.SetActiveDefaults(K::DEFAULT_SETTINGS_OVERRIDDEN, false);
  EXPECT_EQ(defaults.GetActiveDefaults(), K::DEFAULT_SETTINGS_OVERRIDDEN);
  EXPECT_EQ(&In(K::DEFAULT_SETTINGS_ACTIVE), &In(K::DEFAULT_SETTINGS_OVERRIDDEN));
  EXPECT_FALSE(In(K::DEFAULT_SETTINGS_OVERRIDDEN).GetFirstDefaultFlag());
  EXPECT_FALSE(In(K::DEFAULT_SETTINGS_OVERRIDDEN).GetSecondDefaultFlag());
  // The same kind of refusal, now with the overridden defaults active: a refused kind has to leave
  // the current choice alone and must not fall back to the standard defaults.
  for (LONG kind : {3, 4, 7}) {
    defaults.SetActiveDefaults(static_cast<K>(kind), false);
    EXPECT_EQ(defaults.GetActiveDefaults(), K::DEFAULT_SETTINGS_OVERRIDDEN) << kind;
  }
  defaults.SetActiveDefaults(K::DEFAULT_SETTINGS_STANDARD, false);
  EXPECT_EQ(defaults.GetActiveDefaults(), K::DEFAULT_SETTINGS_STANDARD);
}

TEST_F(DefaultSettingsTest, TheSupportedFeatureManagerFollowsTheActiveInstance) {
  defaults.SetActiveDefaults(K::DEFAULT_SETTINGS_OVERRIDDEN, false);
  EXPECT_EQ(In(K::DEFAULT_SETTINGS_STANDARD).GetSupportedFeatureNotificationManager(), nullptr);
  // The manager is set on the overridden instance by hand while the standard one has none. When it
  // appears on the standard instance after the next call, the switch itself must have passed it
  // on.
  In(K::DEFAULT_SETTINGS_OVERRIDDEN).SetSupportedFeatureNotificationManager(&services.Supported());
  defaults.SetActiveDefaults(K::DEFAULT_SETTINGS_STANDARD, false);
  EXPECT_EQ(In(K::DEFAULT_SETTINGS_STANDARD).GetSupportedFeatureNotificationManager(), &services.Supported());
}

TEST_F(DefaultSettingsTest, PostProcessingWaitsForPopulationAndSetsTheOtherInstancesFlag) {
  // The model is not yet populated, so this call must leave the flag down. The identical call
  // after SetPopulated raises it, which makes population the one difference between the two.
  defaults.PostProcessActiveDefaultsChange(false);
  EXPECT_FALSE(In(K::DEFAULT_SETTINGS_OVERRIDDEN).GetFirstDefaultFlag());
  defaults.SetPopulated(true);
  defaults.PostProcessActiveDefaultsChange(false);
  EXPECT_TRUE(In(K::DEFAULT_SETTINGS_OVERRIDDEN).GetFirstDefaultFlag());
  // No explicit post-processing follows here: the switch does it itself. The flag goes to the
  // instance that is not active, which is now the standard one.
  defaults.SetActiveDefaults(K::DEFAULT_SETTINGS_OVERRIDDEN, false);
  EXPECT_TRUE(In(K::DEFAULT_SETTINGS_STANDARD).GetFirstDefaultFlag());
  EXPECT_FALSE(defaults.IsMerged());  // the overridden defaults hold every feature
  // A merge would need a filter, so an empty request list confirms that none was begun, besides
  // the merged flag staying false.
  EXPECT_TRUE(services.filterRequests.empty());
}

// The effective default: which instance answers, whether the answer counts as specified, and
// under which path it was found.
TEST_F(DefaultSettingsTest, EffectiveDefaultSearchesTheInstancesInOrder) {
  // One value to store before the search. The table gives each instance its own number (standard
  // 1, overridden 2, supplemental 3, printer 4), so the value returned also tells which instance
  // answered.
  struct Stored {
    K kind;
    int value;
    bool specified;
  };
  // One search and its expected answer. An entry that is missing differs from one that is
  // unspecified: with no overridden entry, the standard 1 comes back specified, but with an
  // unspecified overridden 2 the same standard 1 comes back unspecified. Values from the
  // supplemental and printer instances come back unspecified even when stored as specified.
  struct Row {
    char const* what;
    K active;
    std::vector<Stored> stored;
    std::optional<int> value;  // none: no default
    bool specified;
    K kind;
  } const rows[] = {
      {"active overridden, specified", K::DEFAULT_SETTINGS_OVERRIDDEN,
       {{K::DEFAULT_SETTINGS_OVERRIDDEN, 2, true}, {K::DEFAULT_SETTINGS_STANDARD, 1, true}}, 2, true,
       K::DEFAULT_SETTINGS_OVERRIDDEN},
      {"overridden lacks it: the standard value as stored", K::DEFAULT_SETTINGS_OVERRIDDEN,
       {{K::DEFAULT_SETTINGS_STANDARD, 1, true}}, 1, true, K::DEFAULT_SETTINGS_STANDARD},
      {"overridden unspecified, standard specified: standard, unspecified", K::DEFAULT_SETTINGS_OVERRIDDEN,
       {{K::DEFAULT_SETTINGS_OVERRIDDEN, 2, false}, {K::DEFAULT_SETTINGS_STANDARD, 1, true}}, 1, false,
       K::DEFAULT_SETTINGS_STANDARD},
      {"both unspecified: the overridden value", K::DEFAULT_SETTINGS_OVERRIDDEN,
       {{K::DEFAULT_SETTINGS_OVERRIDDEN, 2, false}, {K::DEFAULT_SETTINGS_STANDARD, 1, false}}, 2, false,
       K::DEFAULT_SETTINGS_OVERRIDDEN},
      {"standard active ignores the overridden defaults", K::DEFAULT_SETTINGS_STANDARD,
       {{K::DEFAULT_SETTINGS_OVERRIDDEN, 2, true}}, std::nullopt, false, K::DEFAULT_SETTINGS_ACTIVE},
      {"standard active, unspecified: stays", K::DEFAULT_SETTINGS_STANDARD,
       {{K::DEFAULT_SETTINGS_STANDARD, 1, false}, {K::DEFAULT_SETTINGS_SUPPLEMENTAL, 3, true}}, 1, false,
       K::DEFAULT_SETTINGS_STANDARD},
      {"only the supplemental defaults", K::DEFAULT_SETTINGS_STANDARD,
       {{K::DEFAULT_SETTINGS_SUPPLEMENTAL, 3, true}, {K::DEFAULT_SETTINGS_PRINTER, 4, true}}, 3, false,
       K::DEFAULT_SETTINGS_SUPPLEMENTAL},
      {"only the printer defaults", K::DEFAULT_SETTINGS_OVERRIDDEN, {{K::DEFAULT_SETTINGS_PRINTER, 4, true}}, 4, false,
       K::DEFAULT_SETTINGS_PRINTER},
      {"nowhere", K::DEFAULT_SETTINGS_OVERRIDDEN, {}, std::nullopt, false, K::DEFAULT_SETTINGS_ACTIVE},
  };
  FeatureIdWithContext const copies = Path({kCopies});
  for (Row const& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row builds its own pair, so values stored for one row cannot answer the next. The
    // services are declared first and thus destroyed last, since the defaults are given pointers
    // into them. Unlike in the fixture, `rowServices.defaults` stays null, so a row must not reach
    // code that goes back to the defaults through the services.
    DefaultsServices rowServices;
    DefaultSettings rowDefaults(&rowServices, &rowServices.GetFeaturePoliciesRef(),
                                &rowServices.GetFeatureChangeObserverManagerRef(), &rowServices.GetEventObserverManagerRef());
    rowDefaults.SetActiveDefaults(row.active, false);
    for (Stored const& stored : row.stored) {
      rowDefaults.GetSettings(stored.kind).SetIntegerValue(copies, stored.value);
      if (!stored.specified) rowDefaults.GetSettings(stored.kind).SetIsSpecified(copies, false);
    }
    // Starts as the active kind, which no successful search in the table reports. A search that
    // finds nothing can then be seen to leave it untouched.
    K kind = K::DEFAULT_SETTINGS_ACTIVE;
    std::unique_ptr<FeatureIdWithContext> foundAt;
    std::unique_ptr<AttributeValue> value = rowDefaults.GetEffectiveDefaultValue(copies, kind, foundAt);
    if (!row.value) {
      EXPECT_EQ(value, nullptr);
      EXPECT_EQ(kind, K::DEFAULT_SETTINGS_ACTIVE);  // left as it was
      EXPECT_EQ(foundAt, nullptr);
      continue;
    }
    ASSERT_NE(value, nullptr);
    // The cast is unchecked and holds because the rows store nothing but integers at this path.
    EXPECT_EQ(static_cast<IntegerValue const&>(*value).GetInteger(), *row.value);
    EXPECT_EQ(value->IsSpecified(), row.specified);
    EXPECT_EQ(kind, row.kind);
    ASSERT_NE(foundAt, nullptr);
    EXPECT_TRUE(foundAt->IsEqual(copies));
  }
}

// An instance that holds nothing answers no setting, but the job level itself is its root list:
// a read of the empty path finds the active instance's list even when every instance is empty.
TEST_F(DefaultSettingsTest, TheJobLevelOfEmptyInstancesIsTheActiveRootList) {
  // These locals hide the fixture's members of the same names, so the test works on a pair of its
  // own in which nothing has been stored.
  DefaultsServices services;
  DefaultSettings defaults(&services, &services.GetFeaturePoliciesRef(), &services.GetFeatureChangeObserverManagerRef(),
                           &services.GetEventObserverManagerRef());
  K kind = K::DEFAULT_SETTINGS_ACTIVE;
  std::unique_ptr<FeatureIdWithContext> foundAt;
  // The failed search comes first and leaves `kind` and `foundAt` as they were, so the checks
  // further down see just what the second search reports.
  EXPECT_EQ(defaults.GetEffectiveDefaultValue(Path({kCopies}), kind, foundAt), nullptr);
  std::unique_ptr<AttributeValue> job = defaults.GetEffectiveDefaultValue(FeatureIdWithContext(), kind, foundAt);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->GetAttributeValueType(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  // The kind reported is the concrete instance that answered, not the active alias, so a caller
  // can tell which one it was even after a later switch.
  EXPECT_EQ(kind, K::DEFAULT_SETTINGS_STANDARD);
  ASSERT_NE(foundAt, nullptr);
  EXPECT_TRUE(foundAt->IsFeatJob());
}

TEST_F(DefaultSettingsTest, ANestedContextInheritsFromTheShallowerContext) {
  FeatureIdWithContext const deep = Path({kFinishing, kTray, kCopies});
  // This is the deep path without its leading kFinishing. The search for the deep path must reach
  // it by dropping that outer context, since nothing is stored under the full path yet.
  FeatureIdWithContext const shallow = Path({kTray, kCopies});
  Put(K::DEFAULT_SETTINGS_STANDARD, shallow, 7);

  K kind = K::DEFAULT_SETTINGS_ACTIVE;
  std::unique_ptr<FeatureIdWithContext> foundAt;
  std::unique_ptr<AttributeValue> value = defaults.GetEffectiveDefaultValue(deep, kind, foundAt);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(static_cast<IntegerValue const&>(*value).GetInteger(), 7);
  EXPECT_FALSE(value->IsSpecified());  // inherited, so not chosen for the deeper context
  EXPECT_EQ(kind, K::DEFAULT_SETTINGS_STANDARD);
  ASSERT_NE(foundAt, nullptr);
  EXPECT_TRUE(foundAt->IsEqual(shallow));

  // The deeper context's own default wins once it exists.
  Put(K::DEFAULT_SETTINGS_STANDARD, deep, 8);
  // `kind` and `foundAt` are reused without a reset. `foundAt` still holds the shallow path from
  // the first search, so the last check also proves that a hit replaces it.
  value = defaults.GetEffectiveDefaultValue(deep, kind, foundAt);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(static_cast<IntegerValue const&>(*value).GetInteger(), 8);
  EXPECT_TRUE(value->IsSpecified());
  EXPECT_TRUE(foundAt->IsEqual(deep));
}

TEST_F(DefaultSettingsTest, ALowerInstancesSuggestionYieldsToNoShallowerContext) {
  // The printer defaults hold the deep setting, the active defaults only the shallower one:
  // the printer's suggestion for the deep path itself is kept.
  FeatureIdWithContext const deep = Path({kFinishing, kTray, kCopies});
  // Two preferences compete here: the printer instance comes last in the search but has 4 at the
  // full path, while the active instance has 7 at the shorter one. The answer is 4, so a match on
  // the full path in a later instance beats an inherited value from the active one.
  Put(K::DEFAULT_SETTINGS_PRINTER, deep, 4);
  Put(K::DEFAULT_SETTINGS_STANDARD, Path({kTray, kCopies}), 7);
  K kind = K::DEFAULT_SETTINGS_ACTIVE;
  std::unique_ptr<FeatureIdWithContext> foundAt;
  std::unique_ptr<AttributeValue> value = defaults.GetEffectiveDefaultValue(deep, kind, foundAt);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(static_cast<IntegerValue const&>(*value).GetInteger(), 4);
  EXPECT_FALSE(value->IsSpecified());
  EXPECT_EQ(kind, K::DEFAULT_SETTINGS_PRINTER);
  EXPECT_TRUE(foundAt->IsEqual(deep));
}

TEST_F(DefaultSettingsTest, CopyDefaultValueCopiesInTheSearchedInstancesOnly) {
  FeatureIdWithContext const source = Path({kTray, kCopies});
  FeatureIdWithContext const destination = Path({kBin, kCopies});
  defaults.SetActiveDefaults(K::DEFAULT_SETTINGS_OVERRIDDEN, false);
  // Adding the kind's number gives each instance a distinct source value: standard 11, overridden
  // 12, supplemental 13 and printer 14. A value copied across instances would show at the
  // destination.
  for (K kind : {K::DEFAULT_SETTINGS_STANDARD, K::DEFAULT_SETTINGS_OVERRIDDEN, K::DEFAULT_SETTINGS_SUPPLEMENTAL,
                 K::DEFAULT_SETTINGS_PRINTER})
    Put(kind, source, 10 + kind);
  Put(K::DEFAULT_SETTINGS_SUPPLEMENTAL, source, 13, false);  // unspecified: not copied

  defaults.CopyDefaultValue(source, destination);

  // Each instance keeps its own value, 12 here and 11 in the standard defaults. The copy is made
  // within each instance, not by writing the one effective default to both.
  EXPECT_EQ(Get(K::DEFAULT_SETTINGS_OVERRIDDEN, destination), 12);
  EXPECT_EQ(Get(K::DEFAULT_SETTINGS_STANDARD, destination), 11);
  EXPECT_EQ(Get(K::DEFAULT_SETTINGS_SUPPLEMENTAL, destination), -1);
  // The printer's source value, 14, is specified and still does not arrive, so being specified is
  // not enough: this instance takes no part in the copy.
  EXPECT_EQ(Get(K::DEFAULT_SETTINGS_PRINTER, destination), -1);
}

TEST_F(DefaultSettingsTest, CurrentSettingsBecomeTheOverriddenDefaultsOnce) {
  FeatureIdWithContext const copies = Path({kCopies});
  services.GetCurrentSettingsRef().SetIntegerValue(copies, 3);
  defaults.MakeCurrentSettingsTheActiveDefaults(DataModelIds::FPE_DRIVER_DEFAULTS_FEATURES);
  EXPECT_EQ(defaults.GetActiveDefaults(), K::DEFAULT_SETTINGS_OVERRIDDEN);
  EXPECT_EQ(defaults.GetOverriddenFeatures(), DataModelIds::FPE_DRIVER_DEFAULTS_FEATURES);
  EXPECT_EQ(Get(K::DEFAULT_SETTINGS_OVERRIDDEN, copies), 3);
  // The model is not populated, so the one filter requested is the one for taking over the current
  // settings. The fake's filter lets every feature through, so the test checks the arguments of
  // the request and not which features a real filter would pick.
  ASSERT_EQ(services.filterRequests.size(), 1u);
  EXPECT_EQ(services.filterRequests[0], DefaultsServices::FilterRequest(DataModelIds::FPE_DRIVER_DEFAULTS_FEATURES,
                                                                         DataModelIds::IOECONTEXT_INCLUSIVE,
                                                                         DataModelIds::IOEFE_INCLUSIVE));

  // Already active: a second call changes nothing.
  services.GetCurrentSettingsRef().SetIntegerValue(copies, 4);
  // A different feature group is passed on purpose. Both the stored 3 and the recorded group must
  // survive, which shows that the call stops before it records or copies anything.
  defaults.MakeCurrentSettingsTheActiveDefaults(DataModelIds::FPE_ALL_FEATURES);
  EXPECT_EQ(Get(K::DEFAULT_SETTINGS_OVERRIDDEN, copies), 3);
  EXPECT_EQ(defaults.GetOverriddenFeatures(), DataModelIds::FPE_DRIVER_DEFAULTS_FEATURES);
}

TEST_F(DefaultSettingsTest, OnceThePopulatedModelsOverriddenDefaultsHoldSomeFeaturesTheRestIsMergedOnce) {
  FeatureIdWithContext const copies = Path({kCopies});
  FeatureIdWithContext const trayCopies = Path({kTray, kCopies});
  Put(K::DEFAULT_SETTINGS_STANDARD, copies, 1);
  // The current settings have no value at this path, so a 5 in the overridden defaults can come
  // from nowhere but the merge with the standard ones.
  Put(K::DEFAULT_SETTINGS_STANDARD, trayCopies, 5);
  services.GetCurrentSettingsRef().SetIntegerValue(copies, 3);
  // Must come before the takeover: post-processing does nothing on an unpopulated model, and the
  // merge would not take place.
  defaults.SetPopulated(true);

  defaults.MakeCurrentSettingsTheActiveDefaults(DataModelIds::FPE_DRIVER_DEFAULTS_FEATURES);

  EXPECT_TRUE(defaults.IsMerged());
  EXPECT_TRUE(In(K::DEFAULT_SETTINGS_STANDARD).GetFirstDefaultFlag());
  ASSERT_EQ(services.filterRequests.size(), 2u);
  // The first request took over the current settings; this second one is for the merge. It names
  // the same feature group but with the exclusive meaning, so it asks for everything outside the
  // group that was just taken over.
  EXPECT_EQ(services.filterRequests[1], DefaultsServices::FilterRequest(DataModelIds::FPE_DRIVER_DEFAULTS_FEATURES,
                                                                         DataModelIds::IOECONTEXT_EXCLUSIVE,
                                                                         DataModelIds::IOEFE_EXCLUSIVE));
  EXPECT_EQ(Get(K::DEFAULT_SETTINGS_OVERRIDDEN, trayCopies), 5);  // filled from the factory defaults

  // Switching back and forth does not merge again.
  defaults.SetActiveDefaults(K::DEFAULT_SETTINGS_STANDARD, false);
  // This is the switch that could start another merge, since the overridden defaults still hold
  // just part of the features. The request count staying at 2 shows that the merged state is
  // remembered across switches.
  defaults.SetActiveDefaults(K::DEFAULT_SETTINGS_OVERRIDDEN, false);
  EXPECT_EQ(services.filterRequests.size(), 2u);
}

TEST_F(DefaultSettingsTest, OverriddenDefaultsFromSavedBytes) {
  FeatureIdWithContext const copies = Path({kCopies});
  // A separate set of settings under the temporary id, outside the four default instances, so that
  // the bytes are the only way its value can reach the overridden defaults.
  Settings saved(SettingsContext(SettingsInstanceId(DataModelIds::SETTINGS_TEMP), nullptr, nullptr, &services, nullptr,
                                 nullptr, &services.GetFeaturePoliciesRef(), nullptr, true,
                                 DataModelIds::IOECONTEXT_INCLUSIVE));
  saved.SetIntegerValue(copies, 9);
  AttributeBytesListTranslator exporter(
      std::make_unique<AllFeaturesAttributeFilter>(&services.GetFeaturePoliciesRef(), DataModelIds::IOECONTEXT_INCLUSIVE,
                                                   DataModelIds::IOEFE_INCLUSIVE, true),
      saved);
  // The bytes come from a real export and not from a literal, so the test does not depend on their
  // layout. It needs export and import to agree: the 9 stored above has to come back out.
  AttributeBytesRawList const bytes = exporter.ExportSettings();

  defaults.ImportOverriddenDefaults(DataModelIds::FPE_SAVED_SETTINGS_FEATURES, bytes);

  // The import also switches the active defaults; no separate call to SetActiveDefaults is needed.
  EXPECT_EQ(defaults.GetActiveDefaults(), K::DEFAULT_SETTINGS_OVERRIDDEN);
  EXPECT_EQ(defaults.GetOverriddenFeatures(), DataModelIds::FPE_SAVED_SETTINGS_FEATURES);
  EXPECT_EQ(Get(K::DEFAULT_SETTINGS_OVERRIDDEN, copies), 9);
  // -1 is the helper's mark for a missing value: the import must not write to the standard
  // defaults, although both instances share the same instance id.
  EXPECT_EQ(Get(K::DEFAULT_SETTINGS_STANDARD, copies), -1);
}

}  // namespace

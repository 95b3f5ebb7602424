// The media handler's change processing: the dispatch of a notification by kind and priority, the
// name and coating synchronisation, the working sets of a bundle and the runtime registrations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BooleanFeatureRef.h"
#include "EventWithFeatureNotification.h"
#include "FeatureChangeNotification.h"
#include "IObserver.h"
#include "ListOfFeaturesRef.h"
#include "MediaModel.h"
#include "NotificationBundle.h"
#include "PageSizeDictionary.h"
#include "StringFeatureRef.h"

namespace {

using namespace media_tests;

// These are feature ids and go through F() or Path(); the value ids below go through V(). A path
// lists its features from the outermost context inwards, so Path({kCoverFront, kMedia}) is the
// cover's own media and a different feature from the job's Path({kMedia}).
constexpr LONG kMedia = 162, kMediaKey = 163, kFront = 180, kBack = 181, kSides = 443, kCoating = 444,
               kByName = 572, kName = 573, kCoverFront = 197, kMediaColor = 174, kCustomName = 437;
constexpr LONG kPaperA = 7120, kPaperB = 7121, kNoCoat = 6930, kGlossy = 6931, kMatte = 6933, kUncoated = 6980,
               kOneSided = 6981, kTwoSided = 6982;

// Named media at the job level and in the front cover, coatings in the job's media collection.
Device NamedMediaDevice() {
  // The lambda adds neither kSides nor kCoating to the job's media collection, nor kByName to the
  // front cover, yet the tests below use all three. They have to be in place by the end of the
  // population, so a change to what is derived from these capabilities can break tests that never
  // name the cause.
  Device device;
  device.extra = [](ICapabilitiesIntegrator& caps) {
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMedia), F(kByName), F(kName), F(kCoverFront)}, true);
    caps.AddSupportedFeatures(Path({kMediaCol}), {F(kMediaKey), F(kFront), F(kBack), F(kMediaColor)}, true);
    caps.AddSupportedFeatures(Path({kCoverFront}), {F(kMedia), F(kMediaCol)}, true);
    caps.AddSupportedFeatures(Path({kCoverFront, kMediaCol}), {F(kMediaKey), F(kMediaColor)}, true);
    // The job and the cover offer the same two papers, so a test can give them different values,
    // such as 7120 at the job and 7121 in the cover, and tell which context a reaction touched.
    for (FeatureIdWithContext const& media : {Path({kMedia}), Path({kCoverFront, kMedia})})
      caps.SetSupportedValues(media, {V(kPaperA), V(kPaperB)}, false);
    caps.SetSupportedValues(Path({kMediaCol, kMediaKey}), {V(kPaperA), V(kPaperB)}, false);
    caps.SetSupportedValues(Path({kName}), {V(kPaperA), V(kPaperB)}, false);
    // Front and back get the same three values, because the coating cases expect each of them to
    // end up holding what kCoating holds, or kNoCoat.
    for (LONG coating : {kFront, kBack}) caps.SetSupportedValues(Path({kMediaCol, coating}), {V(kNoCoat), V(kGlossy), V(kMatte)}, false);
  };
  return device;
}

// A populated model with short accessors for tables of cases. The constructor populates, so a test
// starts with the device's capabilities already integrated. Get and Set share one convention:
// kUnspecified stands for a feature without a value, in both directions.
class ChangeModel : public MediaModel {
 public:
  ChangeModel() : MediaModel(NamedMediaDevice()) { Populate(); }

  /// The front cover's media without the choice by name: only the enforcement touches its
  /// collection.
  void CoverWithoutByName() {
    FeatureIdWithContext byName(F(kCoverFront));
    byName.PushFeature(F(kByName));
    // The check makes sure the removal below has something to remove; otherwise the tests would
    // run on a setup they do not describe. ASSERT_TRUE leaves only this helper when it fails, so
    // the calling test is marked as failed but goes on.
    ASSERT_TRUE(Model().GetCapabilitiesIntegrator().IsFeatureSupported(byName, false, false));
    Model().GetCapabilitiesIntegrator().RemoveSupportedFeature(byName);
  }

  // A failed read comes back as kUnspecified, so the tables can expect "no value" with the same
  // comparison as a real value id.
  LONG Get(FeatureIdWithContext const& path) {
    ValueId value;
    return Model().GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ? value.GetValueEnum()
                                                                                                : kUnspecified;
  }
  // There are three outcomes: kUnspecified clears the feature, 0 does nothing, and another number
  // is set as a value. The 0 lets a table row leave a feature in the state the population gave it,
  // so 0 can't be used here as a value id.
  void Set(FeatureIdWithContext const& path, LONG value) {
    if (value == kUnspecified)
      Model().GetOptionFeature(path).SetIsSpecified(false);
    else if (value != 0)
      Model().GetOptionFeature(path).SetValue(V(value), true, false);
  }
  // The result of the read is ignored on purpose: value starts as false, so a choice by name that
  // has no value counts as "not by name".
  bool ByName() {
    bool value = false;
    Model().GetBooleanFeature(Path({kByName})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  // This works for collections only, since it asks for a list of features; for an option, compare
  // Get with kUnspecified.
  bool Specified(FeatureIdWithContext const& path) { return Model().GetListOfFeatures(path).IsSpecified(); }
};

// The path ends in the same three features as the job's effective size, but starts under feature
// 816. It serves as the look-alike that the delayed processing must not take for a changed media
// attribute.
FeatureIdWithContext TrayTempSize() {
  FeatureIdWithContext path(F(816));  // tlmd-ui-pcl-tray-temp-col
  return path.PushFeature(F(kEffectiveCol)).PushFeature(F(kMediaCol)).PushFeature(F(kSizeOption));
}

MediaHandler::PathSet Changed(std::initializer_list<FeatureIdWithContext> paths) { return MediaHandler::PathSet(paths); }

// A bundle of value changes of the current settings.
NotificationBundle CurrentChanges(std::initializer_list<FeatureIdWithContext> paths) {
  // A notification names the settings instance, the path and the kind of change, but not the new
  // value. The handler has to read values from the model, so a test must set them before it
  // delivers the bundle.
  NotificationBundle bundle;
  for (FeatureIdWithContext const& path : paths)
    bundle.AddNotification(FeatureChangeNotification(SettingsInstanceId(SETTINGS_CURRENT),
                                                     FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(path)),
                                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)));
  return bundle;
}

}  // namespace

// Media can be given by name (kMedia) or by attributes (the collection with its key), and the path
// that changed decides which form wins. A changed media switches kByName on, copies itself to
// kName and makes the collection unspecified. A changed key or collection does the reverse. When
// kName itself changes, kByName decides where it goes: with false, name 7121 replaces key 7120 and
// kMedia ends unspecified; with true, it goes to kMedia.
TEST(MediaHandlerChanges, NameSynchronisation) {
  FeatureIdWithContext const media = Path({kMedia}), col = Path({kMediaCol}), key = Path({kMediaCol, kMediaKey}),
                             name = Path({kName}), byName = Path({kByName});
  struct Case {
    char const* name;
    bool byNameBefore;
    LONG media, key, nameValue;  // before; 0 leaves it as it is
    std::vector<FeatureIdWithContext> changed;
    bool byNameAfter, colSpecified;
    LONG mediaAfter, keyAfter, nameAfter;
  } const cases[] = {
      // A collection made unspecified reads its key as unspecified.
      {"a media chosen by name", false, kPaperA, kPaperB, 0, {media}, true, false, kPaperA, kUnspecified, kPaperA},
      {"the collection changed while specified", true, kPaperA, kPaperB, 0, {col}, false, true, kUnspecified, kPaperB,
       kPaperB},
      {"the media key changed", false, 0, kPaperB, kPaperA, {key}, false, true, kUnspecified, kPaperB, kPaperB},
      {"the name changed, by name", true, kPaperA, kPaperA, kPaperB, {name}, true, false, kPaperB, kUnspecified,
       kPaperB},
      {"the name changed, by attributes", false, 0, kPaperA, kPaperB, {name}, false, true, kUnspecified, kPaperB,
       kPaperB},
      {"by name switched on", true, kPaperB, kPaperA, 0, {byName}, true, false, kPaperB, kUnspecified, kPaperB},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeModel model;
    {
      // The inner scope ends the quiet phase before the handler is called. The starting values
      // must not be reconciled while they are being written, but the changes the handler makes
      // itself have to be delivered again.
      auto quiet = model.Quiet();
      model.Model().GetBooleanFeature(byName).SetValue(c.byNameBefore);
      model.Set(media, c.media);
      model.Set(key, c.key);
      model.Set(name, c.nameValue);
      // The collection is specified in each case beforehand, so finding it unspecified afterwards
      // shows that the synchronisation cleared it.
      model.Model().GetListOfFeatures(col).SetIsSpecified(true);
    }
    MediaHandler::PathSet changed(c.changed.begin(), c.changed.end());
    model.Media().SynchronizeMediaNameFeatures(changed);
    EXPECT_EQ(model.ByName(), c.byNameAfter);
    EXPECT_EQ(model.Specified(col), c.colSpecified);
    // The effective collection must be specified exactly when the main one is; a change that
    // clears only one of them fails here.
    EXPECT_EQ(model.Specified(Path({kEffectiveCol, kMediaCol})), c.colSpecified);
    EXPECT_EQ(model.Get(media), c.mediaAfter);
    EXPECT_EQ(model.Get(key), c.keyAfter);
    EXPECT_EQ(model.Get(name), c.nameAfter);
  }
}

// Sides and coating describe together what front and back describe one by one. A change of the
// first pair writes the second: two-sided puts the coating on both, one-sided puts it on the front
// and 6930 on the back, uncoated puts 6930 on both. A change of front or back derives sides and
// coating instead, so matte on both, 6933 and 6933, gives sides 6982 and coating 6933.
TEST(MediaHandlerChanges, CoatingSynchronisation) {
  FeatureIdWithContext const sides = Path({kMediaCol, kSides}), coating = Path({kMediaCol, kCoating}),
                             front = Path({kMediaCol, kFront}), back = Path({kMediaCol, kBack});
  struct Case {
    char const* name;
    // The starting values contradict each other in many rows, for example one-sided with a matte
    // back. The expected values then show which feature was taken as the source and which was
    // overwritten. Uncoated sides leave kCoating as it was, so the earlier choice is still there
    // if a coated side is chosen later.
    LONG sides, coating, front, back;  // before; 0 leaves it as it is
    FeatureIdWithContext changed;
    LONG sidesAfter, coatingAfter, frontAfter, backAfter;
  } const cases[] = {
      {"two-sided glossy", kTwoSided, kGlossy, kNoCoat, kNoCoat, sides, kTwoSided, kGlossy, kGlossy, kGlossy},
      {"one-sided matte", kOneSided, kMatte, kNoCoat, kMatte, sides, kOneSided, kMatte, kMatte, kNoCoat},
      {"uncoated", kUncoated, kGlossy, kGlossy, kGlossy, sides, kUncoated, kGlossy, kNoCoat, kNoCoat},
      {"sides unspecified", kUnspecified, kGlossy, kGlossy, kGlossy, sides, kUnspecified, kGlossy, kUnspecified,
       kUnspecified},
      {"coating changed two-sided", kTwoSided, kMatte, kGlossy, kGlossy, coating, kTwoSided, kMatte, kMatte, kMatte},
      {"coating changed uncoated", kUncoated, kMatte, kNoCoat, kNoCoat, coating, kUncoated, kMatte, kNoCoat, kNoCoat},
      // Uncoated sides then make the back uncoated too (the sides' own change comes back).
      {"uncoated front", kTwoSided, kGlossy, kNoCoat, kGlossy, front, kUncoated, kGlossy, kNoCoat, kNoCoat},
      {"glossy front, uncoated back", kUnspecified, kMatte, kGlossy, kNoCoat, front, kOneSided, kGlossy, kGlossy,
       kNoCoat},
      {"both coated", kOneSided, kGlossy, kMatte, kMatte, back, kTwoSided, kMatte, kMatte, kMatte},
      {"no coating yet: glossy", kTwoSided, kUnspecified, kNoCoat, kNoCoat, sides, kTwoSided, kGlossy, kGlossy, kGlossy},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeModel model;
    {
      auto quiet = model.Quiet();
      model.Set(sides, c.sides);
      model.Set(coating, c.coating);
      model.Set(front, c.front);
      model.Set(back, c.back);
    }
    // Only one path is reported as changed, although four features were written. The handler must
    // take its direction from this set and not from comparing the values.
    model.Media().SynchronizeMediaCoatingFeatures(Changed({c.changed}));
    EXPECT_EQ(model.Get(sides), c.sidesAfter);
    EXPECT_EQ(model.Get(coating), c.coatingAfter);
    EXPECT_EQ(model.Get(front), c.frontAfter);
    EXPECT_EQ(model.Get(back), c.backAfter);
  }
}

// The handler is called directly with a priority, without the model's observers in between. The
// first two cases deliver the same colour change at 26018 and at 26007, and only the first clears
// the name, so the priority selects the reaction and not the path alone.
TEST(MediaHandlerChanges, DispatchByKindAndPriority) {
  FeatureIdWithContext const color = Path({kMediaCol, kMediaColor}), coverMedia = Path({kCoverFront, kMedia}),
                             coverCol = Path({kCoverFront, kMediaCol});
  struct Case {
    char const* name;
    unsigned int priority;
    std::vector<FeatureIdWithContext> changed;
    bool nameCleared, coverColCleared;
  } const cases[] = {
      {"delayed: a media attribute clears the name", 26018, {color}, true, false},
      {"feature sync: an attribute leaves the name", 26007, {color}, false, false},
      {"enforcement: a media change clears its collection", 26004, {coverMedia}, false, true},
      {"delayed: the tray's temporary effective size is no attribute", 26018,
       {TrayTempSize()},
       false, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeModel model;
    // With the choice by name still supported in the cover, the name synchronisation could also
    // change the cover's collection, and a cleared collection would no longer prove that the
    // enforcement ran.
    model.CoverWithoutByName();
    {
      auto quiet = model.Quiet();
      model.Set(Path({kMedia}), kPaperA);
      model.Set(Path({kName}), kPaperA);
      model.Set(coverMedia, kPaperB);
      model.Model().GetListOfFeatures(coverCol).SetIsSpecified(true);
      model.Set(color, 6750);  // no-color
    }
    // CurrentChanges takes an initializer list, which can't be made from the vector in the table,
    // so the same kind of bundle is put together here.
    NotificationBundle const bundle = [&] {
      NotificationBundle b;
      for (FeatureIdWithContext const& path : c.changed)
        b.AddNotification(FeatureChangeNotification(SettingsInstanceId(SETTINGS_CURRENT),
                                                    FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(path)),
                                                    FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)));
      return b;
    }();
    model.Media().ProcessNotification(bundle, c.priority);
    // Both sides are compared as booleans, so a row with false also checks that the value was left
    // alone. Media and name share one expectation because they must be cleared together.
    EXPECT_EQ(model.Get(Path({kMedia})) == kUnspecified, c.nameCleared);
    EXPECT_EQ(model.Get(Path({kName})) == kUnspecified, c.nameCleared);
    EXPECT_EQ(!model.Specified(coverCol), c.coverColCleared);
  }

  // Events with a feature outside the UI's custom-size events, and other plain events, change nothing.
  ChangeModel model;
  // The text is a marker: an event that fills the custom-size inputs replaces it, so finding it
  // unchanged shows that nothing was written.
  model.Model().GetStringFeature(Path({kCustomName})).SetValue(CXString(u"kept"));
  model.Media().ProcessNotification(
      EventWithFeatureNotification(EventId(static_cast<EventEnum>(21033)), Path({kMediaCol, kSizeOption}), nullptr), 26022);
  model.Media().ProcessNotification(EventNotification(EventId(static_cast<EventEnum>(21027))), 26022);
  CXString name;
  model.Model().GetStringFeature(Path({kCustomName})).GetValue(name, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  EXPECT_EQ(name.Compare(u"kept"), 0);
  // 21028 with a feature is the UI's: it fills the custom-size inputs.
  model.Media().ProcessNotification(
      EventWithFeatureNotification(EventId(static_cast<EventEnum>(21028)), Path({kMediaCol, kSizeOption}), nullptr), 26022);
  // The variable still holds the marker from the read above. If this read delivered nothing, the
  // comparison below would fail instead of passing by accident.
  model.Model().GetStringFeature(Path({kCustomName})).GetValue(name, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  EXPECT_NE(name.Compare(u"kept"), 0);
}

// Here the changes travel through the model's own observers, not through a direct call, because
// the registration itself is under test. Event 21120 brings the enforcement in and 21121 takes it
// out; outside that span a chosen cover media leaves the cover's collection specified.
TEST(MediaHandlerChanges, EnforcementIsRegisteredOnlyDuringAJobTicketImport) {
  FeatureIdWithContext const coverMedia = Path({kCoverFront, kMedia}), coverCol = Path({kCoverFront, kMediaCol});
  ChangeModel model;
  model.CoverWithoutByName();
  model.Set(Path({kMedia}), kPaperA);
  // Returns true when choosing the media made the cover's collection unspecified. The collection
  // is specified again on each call, so one call does not depend on the result of the previous
  // one. The callers alternate between the two papers, so that each call is a real change of
  // value.
  auto chooseCoverMedia = [&](LONG value) {
    // The cover's effective collection is specified with it, as the media collections' constraints
    // keep the two in step.
    model.Model().GetListOfFeatures(Path({kCoverFront, kEffectiveCol, kMediaCol})).SetIsSpecified(true);
    model.Model().GetListOfFeatures(coverCol).SetIsSpecified(true);
    model.Set(coverMedia, value);
    return !model.Specified(coverCol);
  };
  EXPECT_FALSE(chooseCoverMedia(kPaperA));
  model.Model().ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(21120))));
  EXPECT_TRUE(chooseCoverMedia(kPaperB));
  model.Model().ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(21121))));
  EXPECT_FALSE(chooseCoverMedia(kPaperA));
}

// Three kinds of reconciliation must come out of one call at 26007: the key 7121 becomes the name,
// the sides and coating reach front and back, and the size option reaches the effective collection
// and the width.
TEST(MediaHandlerChanges, ABundleReconcilesNamesCoatingsAndSizesInOneDelivery) {
  ChangeModel model;
  PageSizeDictionaryEntry const& a4 = model.Application().GetPageSizeDictionary().GetPageSizeEntryRef(V(kA4));
  {
    // One bundle: the media key, a coating and the output size.
    auto quiet = model.Quiet();
    model.Model().GetListOfFeatures(Path({kMediaCol})).SetIsSpecified(true);
    model.Set(Path({kMediaCol, kMediaKey}), kPaperB);
    model.Set(Path({kMediaCol, kSides}), kTwoSided);
    model.Set(Path({kMediaCol, kCoating}), kMatte);
    model.Set(Path({kMediaCol, kSizeOption}), kA4);
  }
  // The coating was set above but is not among the reported paths. Front and back still become
  // matte, because the change of the sides makes the handler read the current coating from the
  // model.
  model.Media().ProcessNotification(
      CurrentChanges({Path({kMediaCol, kMediaKey}), Path({kMediaCol, kSides}), Path({kMediaCol, kSizeOption})}), 26007);
  EXPECT_FALSE(model.ByName());
  EXPECT_EQ(model.Get(Path({kName})), kPaperB);
  EXPECT_EQ(model.Get(Path({kMediaCol, kFront})), kMatte);
  EXPECT_EQ(model.Get(Path({kMediaCol, kBack})), kMatte);
  EXPECT_EQ(model.Get(Path({kEffectiveCol, kMediaCol, kSizeOption})), kA4);
  Dimension width;
  model.Model().GetDimensionFeature(Path({kMediaCol, kMediaSize, kX})).GetValue(width, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  // The expected width comes from the dictionary entry itself, so an exact comparison works
  // without a conversion between units.
  EXPECT_EQ(width, a4.GetWidth());
}

namespace {

// Counts deliveries, not changes: a bundle with several notifications adds one.
class Counter : public IObserver {
 public:
  void ProcessNotification(INotification const&, unsigned int) override { ++count; }
  int count = 0;
};

// A handler whose first-sync flag a test can read.
class FlagMedia : public MediaHandler {
 public:
  using MediaHandler::MediaHandler;
  // The flag is read through a derived class because the base class has no public way to see it
  // that this test could use.
  bool FirstSync() const { return m_bFirstFeatureSync; }
};

// Application services that map the tray 7120 to a media type.
class TrayApplication : public ApplicationFeatureServices {
 public:
  using ApplicationFeatureServices::ApplicationFeatureServices;
  // Of the two trays the test offers, 7120 is mapped and 7121 is not. The tray rule can therefore
  // be triggered by one and left idle by the other.
  bool IsTrayMediaType(ValueId const& tray) override { return tray.GetValueEnum() == 7120; }
  DataModelIds::tagValueEnum GetTrayMediaType(ValueId const&) override { return DataModelIds::tagValueEnum(6806); }
};

}  // namespace

// A synchronisation that throws must still close the mass change it opened, or later changes would
// be held back. The test provokes the exception and then checks that an ordinary change reaches an
// observer at once.
TEST(MediaHandlerChanges, AFailureInsideASynchronisationLeavesNoMassChangeOpen) {
  ChangeModel model;
  Counter observer;
  SettingsInstanceId const current(SETTINGS_CURRENT);
  FeatureChangeId const valueChanged(FEAT_CHANGE_VALUE_CHANGED);
  FeatureIdWithContext const watched = Path({kMediaCol, kMediaColor});
  model.Model().RegisterObserver(observer, current, watched, valueChanged, 26010);
  // A path below an option: its context is no collection the settings can hand out.
  FeatureIdWithContext below(F(kHonor));
  below.PushFeature(F(kMedia));
  EXPECT_ANY_THROW(model.Media().SynchronizeMediaNameFeatures({below}));
  // The count is taken after the exception, so notifications caused by the failed call itself do
  // not matter.
  int const before = observer.count;
  model.Set(watched, 6750);
  EXPECT_EQ(observer.count, before + 1);
  // The observer was declared after the model and is destroyed before it, so it has to be
  // unregistered while it still exists.
  model.Model().UnregisterObserver(observer, current, watched, valueChanged, 26010);
}

// This handler is built by the test and is not the manager's own, so it learns of the feature
// services only by being listed as a data source in the population. A synchronisation call before
// that must not use up the first-sync state; the calls afterwards end it.
TEST(MediaHandlerChanges, FirstFeatureSyncEndsWithTheFirstFeatureSyncCallOnceTheServicesAreKnown) {
  tlm::testing::TempRoot root;
  ManagerFixture fixture;
  ApplicationFeatureServices application(&fixture.loader, false);
  FlagMedia media(fixture.loader, *fixture.manager, &application);
  // The bundle holds a plain event and no changed feature, so the calls exercise the flag without
  // giving the handler a setting to reconcile.
  NotificationBundle eventsOnly;
  eventsOnly.AddNotification(EventNotification(EventId(static_cast<EventEnum>(21027))));
  media.ProcessNotification(eventsOnly, 26007);
  EXPECT_TRUE(media.FirstSync());  // the feature services are not known yet
  std::vector<std::string> trace;
  TracingDataSource device("device", trace);
  std::vector<DataSource*> sources{&device, &media};
  fixture.manager->PopulateFromSourceData(sources, true);
  media.ProcessNotification(eventsOnly, 26003);
  media.ProcessNotification(eventsOnly, 26007);
  EXPECT_FALSE(media.FirstSync());
}

// The manager is built by hand because the rule needs the tray mapping of TrayApplication.
// Choosing tray 7120 sets the effective media type to 6806 the first time; a later choice of the
// same tray must leave the type alone.
TEST(MediaHandlerChanges, TheTrayRuleRunsOncePerRegistration) {
  tlm::testing::TempRoot root;
  ProductData product;
  ProductStringLoader loader(product);
  TrayApplication application(&loader, false);
  DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u""), loader, &application, false, false);
  std::vector<std::string> trace;
  TracingDataSource device("device", trace);
  FeatureId const tray(CXString(u"input-tray"));
  // The tray's id is captured by reference, so it must live at least until the population has run
  // this function.
  device.integrate = [&tray](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMediaCol), F(kEffectiveCol)}, true);
    caps.AddSupportedFeatures(Path({kMediaCol}), {tray, F(kMediaType)}, true);
    caps.SetSupportedValues(FeatureIdWithContext(Path({kMediaCol}), tray), {V(7120), V(7121)}, false);
    caps.SetSupportedValues(Path({kMediaCol, kMediaType}), {V(6801), V(6806)}, false);
    caps.AddSupportedFeatures(Path({kEffectiveCol}), {F(kMediaCol)}, true);
    caps.AddSupportedFeatures(Path({kEffectiveCol, kMediaCol}), {F(kMediaType)}, true);
    caps.SetSupportedValues(Path({kEffectiveCol, kMediaCol, kMediaType}), {V(6801), V(6806)}, false);
  };
  std::vector<DataSource*> sources{&device};
  // The handler must exist before the population, so that it is there when the tray and media type
  // capabilities arrive.
  manager.GetMediaHandler();  // made on first use
  manager.PopulateFromSourceData(sources, true);
  FeatureIdWithContext const effectiveType = Path({kEffectiveCol, kMediaCol, kMediaType});
  auto type = [&] {
    ValueId value;
    return manager.GetOptionFeature(effectiveType).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
               ? value.GetValueEnum()
               : kUnspecified;
  };
  manager.GetOptionFeature(FeatureIdWithContext(Path({kMediaCol}), tray)).SetValue(V(7120), true, false);
  EXPECT_EQ(type(), 6806);
  // The type is set back to 6801 by hand, then the tray goes to 7121 and back to 7120, which makes
  // the last step a real change. A rule that ran again would give 6806, so 6801 shows that it did
  // not.
  manager.GetOptionFeature(effectiveType).SetValue(V(6801), true, false);
  manager.GetOptionFeature(FeatureIdWithContext(Path({kMediaCol}), tray)).SetValue(V(7121), true, false);
  manager.GetOptionFeature(FeatureIdWithContext(Path({kMediaCol}), tray)).SetValue(V(7120), true, false);
  EXPECT_EQ(type(), 6801);
}

// Two routes lead from the application's size to the effective one: the change of the
// application's size itself and event 21152. Both depend on kHonor: with 9686 the effective size
// goes from Letter to A4, with 9685 it stays Letter.
TEST(MediaHandlerChanges, TheApplicationsSizeAndASavedSettingsImportReachTheEffectiveSize) {
  FeatureIdWithContext const application = Path({kApplicationCol, kMediaCol, kSizeOption});
  FeatureIdWithContext const effective = Path({kEffectiveCol, kMediaCol, kSizeOption});
  struct Case {
    LONG honor;
    bool follows;
  } const cases[] = {{9686, true}, {9685, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.honor);
    ChangeModel model;
    model.Set(effective, kLetter);
    // The honor value must be set before the application's size, since it decides whether that
    // change is passed on.
    model.Set(Path({kHonor}), c.honor);
    model.Set(application, kA4);
    EXPECT_EQ(model.Get(effective), c.follows ? kA4 : kLetter);
    // A saved-settings import: the effective size takes the application's when the output size
    // is not honoured.
    {
      auto quiet = model.Quiet();
      // Only the effective size is put back to Letter; the application's size is still A4 from
      // above. An A4 read after the event can therefore only have come from the import.
      model.Set(effective, kLetter);
      model.Set(Path({kHonor}), c.honor);
    }
    model.Model().ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(21152))));
    EXPECT_EQ(model.Get(effective), c.follows ? kA4 : kLetter);
  }
}

// Only the default of the main media type is written. The effective one is read with
// GetDefaultValue, so the test checks the default that was carried over and not a value set in the
// current settings.
TEST(MediaHandlerChanges, TheEffectiveDefaultMediaTypeFollowsTheDefaultOne) {
  ChangeModel model;
  ListOfFeaturesRef defaults = model.Model().GetDefaultSettings();
  defaults.GetOptionFeature(Path({kMediaCol, kMediaType})).SetValue(V(6806), true, false);
  ValueId value;
  EXPECT_TRUE(defaults.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaType}))
                  .GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
  EXPECT_EQ(value.GetValueEnum(), 6806);
}

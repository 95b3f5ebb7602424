// The decisions between the application's, the output and the effective media size after a
// bundle of changes, the page-size change handed once per collection, and a failure inside the
// decisions' mass change that leaves no change held.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FeatureChangeNotification.h"
#include "IObserver.h"
#include "ListOfFeaturesRef.h"
#include "MediaModel.h"
#include "NotificationBundle.h"
#include "PageSizeDictionary.h"

namespace {

using namespace media_tests;

// Drives the media handler's size decisions directly instead of waiting for a notification. A test
// populates a model, writes the starting sizes, builds the set of changed paths by hand, calls one
// handler member and reads the settings back. The table test silences observers while it sets up,
// so its starting state is exactly what it wrote. The last test builds its own manager, because it
// needs application services that can be made to throw. Population has to come before the writes,
// since it brings in the features and values the device supports.
constexpr LONG kA5 = 6437;

struct Sizes {
  LONG application, output, effective;  // 0: left as they are
};

class SizeModel : public MediaModel {
 public:
  // The default device adds A5 and Mixed_Sizes to the Letter and A4 of a plain Device, so that
  // every size the table below writes or expects is a supported value.
  explicit SizeModel(Device const& device = Device{.sizes = {kLetter, kA4, kA5, kMixed}}) : MediaModel(device) {}
  FeatureIdWithContext Effective() { return Path({kEffectiveCol, kMediaCol, kSizeOption}); }
  FeatureIdWithContext ApplicationSize() { return Path({kApplicationCol, kMediaCol, kSizeOption}); }
  FeatureIdWithContext Output() { return Path({kMediaCol, kSizeOption}); }
  void Set(FeatureIdWithContext const& path, LONG value) {
    // kUnspecified is never written as a value: it clears the specified flag instead. Get turns an
    // unspecified setting back into kUnspecified, so a table row can use 5001 both as a starting
    // state and as an expectation.
    if (value == kUnspecified)
      Model().GetOptionFeature(path).SetIsSpecified(false);
    else
      Model().GetOptionFeature(path).SetValue(V(value), true, false);
  }
  LONG Get(FeatureIdWithContext const& path) {
    // GetValue reports whether the setting is specified. When it is not, whatever it put in the
    // value is ignored, so a default cannot pass for a size that was set.
    ValueId value;
    return Model().GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ? value.GetValueEnum()
                                                                                                : kUnspecified;
  }
};

}  // namespace

// Each row gives the three sizes, the paths reported as changed and the sizes expected afterwards.
// With output A5, effective Letter and both reported as changed, the output must end as Letter, so
// the effective size outranks the output. With only the output changed and now unspecified, the
// effective size goes from A4 back to the application's Letter.
TEST(MediaHandlerSizes, DecisionsOverSetsOfChangedPaths) {
  // The values are single bits so that a row can combine them: Eff | Out is 6 and reports two
  // paths, while 0 reports none and must leave all the sizes alone.
  enum Which { App = 1, Out = 2, Eff = 4 };
  struct Case {
    char const* name;
    Sizes before;
    int changed;
    Sizes after;
    // In every row this is 9685 where the output ends with a size and 9686 where it ends
    // unspecified.
    LONG honor;  // expected honour-output-size
  } const cases[] = {
      {"output changed to A4", {kLetter, kA4, kLetter}, Out, {kLetter, kA4, kA4}, 9685},
      {"output made unspecified", {kLetter, kUnspecified, kA4}, Out, {kLetter, kUnspecified, kLetter}, 9686},
      {"application equal to effective", {kA4, kA5, kA4}, App, {kA4, kUnspecified, kA4}, 9686},
      {"application other than effective", {kA4, kA5, kLetter}, App, {kA4, kLetter, kLetter}, 9685},
      {"effective Mixed_Sizes", {kA4, kA5, kMixed}, Eff, {kMixed, kUnspecified, kMixed}, 9686},
      {"effective changed with output", {kA4, kA5, kLetter}, Eff | Out, {kA4, kLetter, kLetter}, 9685},
      {"nothing of the three", {kA4, kA5, kLetter}, 0, {kA4, kA5, kLetter}, 9685},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each row keeps the settings left by one case out of the next.
    SizeModel model;
    model.Populate();
    {
      // The guard lives only to the end of this block. Without it, observers could react to the
      // setup writes one by one and alter the starting sizes; beyond the block, the decisions run
      // with notifications working again.
      auto quiet = model.Quiet();
      model.Set(model.ApplicationSize(), c.before.application);
      model.Set(model.Output(), c.before.output);
      model.Set(model.Effective(), c.before.effective);
      // Starting from 9685 means that a row expecting 9686 passes only if the decisions really
      // rewrote this setting.
      model.Set(Path({kHonor}), 9685);
    }
    MediaHandler::PathSet changed;
    if (c.changed & App) changed.insert(model.ApplicationSize());
    if (c.changed & Out) changed.insert(model.Output());
    if (c.changed & Eff) changed.insert(model.Effective());
    model.Media().ProcessMediaSizeDecisions(changed);
    EXPECT_EQ(model.Get(model.ApplicationSize()), c.after.application);
    EXPECT_EQ(model.Get(model.Output()), c.after.output);
    EXPECT_EQ(model.Get(model.Effective()), c.after.effective);
    EXPECT_EQ(model.Get(Path({kHonor})), c.honor);
  }
}

TEST(MediaHandlerSizes, EachCollectionsSizeIsProcessedOnceWithTheDimensionsAsTheChangedOne) {
  SizeModel model;
  model.Populate();
  // The sides are taken from the dictionary's own A4 entry rather than typed in, so they match
  // that entry exactly when the handler looks for a size with these dimensions.
  PageSizeDictionaryEntry const& a4 = model.Application().GetPageSizeDictionary().GetPageSizeEntryRef(V(kA4));
  model.Set(model.Output(), kLetter);
  model.Model().GetDimensionFeature(Path({kMediaCol, kMediaSize, kX})).SetValue(a4.GetWidth());
  model.Model().GetDimensionFeature(Path({kMediaCol, kMediaSize, kY})).SetValue(a4.GetLength());
  // Two of the paths belong to the job's media collection, its size collection and its size
  // option, and they disagree: the option was set to Letter, the sides to A4. The third path is
  // unrelated and shows that only handled paths are removed.
  MediaHandler::PathSet changed{Path({kMediaCol, kMediaSize}), model.Output(), Path({kHonor})};
  // The set is changed in place, so it has to be a named variable whose remains can be checked
  // afterwards.
  model.Media().ProcessPageSizeChanges(changed);
  // The dimensions won: the option follows them; both paths of the collection left the set.
  EXPECT_EQ(model.Get(model.Output()), kA4);
  EXPECT_EQ(changed, (MediaHandler::PathSet{Path({kHonor})}));
}

namespace {

// Application services whose dictionary fails once asked for.
class FailingApplication : public ApplicationFeatureServices {
 public:
  using ApplicationFeatureServices::ApplicationFeatureServices;
  // Throws only while the flag is up. The flag starts false, so building and populating the
  // manager can use the dictionary normally.
  PageSizeDictionary& GetPageSizeDictionary() override {
    if (fail) throw std::runtime_error("the page sizes are gone");
    return ApplicationFeatureServices::GetPageSizeDictionary();
  }
  bool fail = false;
};

class Counter : public IObserver {
 public:
  void ProcessNotification(INotification const&, unsigned int) override { ++count; }
  int count = 0;
};

}  // namespace

// The objects the manager is given, loader and application, are declared before it and so outlive
// it. The observer is declared after it and dies first, which is why it is unregistered at the end
// of the test.
TEST(MediaHandlerSizes, AFailureInsideTheDecisionsLeavesNoChangeHeld) {
  tlm::testing::TempRoot root;
  ProductData product;
  ProductStringLoader loader(product);
  FailingApplication application(&loader, false);
  DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u""), loader, &application, false, false);
  std::vector<std::string> trace;
  TracingDataSource device("device", trace);
  device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMediaCol), F(kEffectiveCol), F(kFitToPage), F(kScale)}, true);
    caps.AddSupportedFeatures(Path({kEffectiveCol}), {F(kMediaCol)}, true);
    // The loop takes each path by value because PushFeature extends the path itself. The
    // collection's features must therefore be added before the option is pushed onto it.
    for (FeatureIdWithContext col : {Path({kMediaCol}), Path({kEffectiveCol, kMediaCol})}) {
      caps.AddSupportedFeatures(col, {F(kSizeOption)}, true);
      caps.SetSupportedValues(col.PushFeature(F(kSizeOption)), {V(kLetter), V(kA4), V(kA5)}, false);
    }
    caps.SetSupportedValues(Path({kFitToPage}), {V(7260), V(7261)}, false);
    caps.SetIntegerRange(Path({kScale}), -1000, 1000);
  };
  std::vector<DataSource*> sources{&device};
  manager.PopulateFromSourceData(sources, true);
  FeatureIdWithContext const effective = Path({kEffectiveCol, kMediaCol, kSizeOption});
  // The application's size and the effective size are made different, Letter against A4, so that
  // the decisions have something to settle when the effective path is reported as changed.
  manager.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).SetValue(V(kLetter), true, false);
  manager.GetOptionFeature(effective).SetValue(V(kA4), true, false);
  manager.GetOptionFeature(Path({kFitToPage})).SetValue(V(7260), true, false);

  Counter observer;
  SettingsInstanceId const current(SETTINGS_CURRENT);
  FeatureChangeId const valueChanged(FEAT_CHANGE_VALUE_CHANGED);
  // Registered only after the setup writes, so those are not counted.
  manager.RegisterObserver(observer, current, Path({kMediaCol, kSizeOption}), valueChanged, 26010);
  application.fail = true;
  EXPECT_THROW(manager.GetMediaHandler().ProcessMediaSizeDecisions({effective}), std::runtime_error);
  // Lowered again before the next write, so that a later request for the dictionary does not throw
  // and hide what is being tested.
  application.fail = false;
  // The failed call may already have notified the observer, so only the difference from this point
  // counts.
  int const before = observer.count;
  // A5 is neither of the sizes set above, so this write is a real change. If the failed call had
  // left a mass change open, the notification would be held back and the count would stay where it
  // was.
  manager.GetOptionFeature(Path({kMediaCol, kSizeOption})).SetValue(V(kA5), true, false);
  EXPECT_EQ(observer.count, before + 1);
  manager.UnregisterObserver(observer, current, Path({kMediaCol, kSizeOption}), valueChanged, 26010);
}

// The media handler as a data source: what it registers for and in which order, the media-type
// dependency flags and the observations they withdraw, and the media capabilities, feature
// lists and defaults it adds to every data model.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../../manager/tests/ManagerFixture.h"
#include "../../../manager/tests/RecordingIntegrator.h"
#include "ApplicationFeatureServices.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "FeatureRelationCondition.h"
#include "SimpleCondition.h"
#include "DataModelObserverInterfaces.h"
#include "DimensionFeatureRef.h"
#include "FeatureChangeNotification.h"
#include "FeatureRef.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "ListOfFeaturesSettingsReference.h"
#include "MediaHandler.h"
#include "NotificationBundle.h"
#include "Number.h"
#include "RangeOfInteger.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;

std::u16string U16(char const* text) { return tlm::platform::Utf8ToUtf16(text); }
FeatureId Named(char const* name) {
  // The name is made a std::string for the comparison, since comparing two char pointers would
  // compare addresses. The wildcard is feature 1 and is made from its number, not looked up by
  // name.
  if (std::string(name) == "*") return FeatureId(static_cast<tagFeatureEnum>(1));
  return FeatureId(CXString(U16(name).c_str()));
}
// A path from feature names ("*" the wildcard feature), outermost first.
FeatureIdWithContext Path(std::vector<char const*> const& names) {
  // The list must not be empty, as the first name becomes the outermost feature and the others are
  // pushed below it.
  FeatureIdWithContext path(Named(names.front()));
  for (std::size_t i = 1; i < names.size(); ++i) path.PushFeature(Named(names[i]));
  return path;
}
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

// What the handler asked of the observer interfaces, in order.
struct Call {
  std::string kind;  // "register", "event", "unregister"
  LONG instance = 0;
  std::unique_ptr<SettingIdWithContext> path;
  LONG change = 0;  // 0: every change
  unsigned int priority = 0;
  LONG event = 0;
};

// Stands in for the observer manager: it stores the calls in the order they arrive and notifies
// nobody. The tests read the vector directly and clear it between two phases.
class RecordingInterfaces : public DataModelObserverInterfaces {
 public:
  // An event has neither settings nor a path, so only the event and the priority are kept.
  void RegisterObserver(IObserver&, EventId event, unsigned int priority) override {
    calls.push_back({"event", 0, nullptr, 0, priority, event.GetEventEnum()});
  }
  void RegisterObserver(IObserver&, SettingsInstanceId settings, SettingIdWithContext const& path, FeatureChangeId change,
                        unsigned int priority) override {
    calls.push_back({"register", settings.GetSettingsEnum(), path.Clone(), change.GetFeatureChangeEnum(), priority, 0});
  }
  // The overload without a change id records 0 as the change, which is how the expected rows tell
  // it from the overload above.
  void RegisterObserver(IObserver&, SettingsInstanceId settings, SettingIdWithContext const& path,
                        unsigned int priority) override {
    calls.push_back({"register", settings.GetSettingsEnum(), path.Clone(), 0, priority, 0});
  }
  // Only the kind is recorded. Such a call would still show up, because the test counts the calls
  // it gets when the handler unregisters.
  void UnregisterObserver(IObserver&, EventId, unsigned int) override { calls.push_back({"unregister-event"}); }
  void UnregisterObserver(IObserver&, SettingsInstanceId settings, SettingIdWithContext const& path, FeatureChangeId change,
                          unsigned int priority) override {
    calls.push_back({"unregister", settings.GetSettingsEnum(), path.Clone(), change.GetFeatureChangeEnum(), priority, 0});
  }
  void UnregisterObserver(IObserver&, SettingsInstanceId settings, SettingIdWithContext const& path,
                          unsigned int priority) override {
    calls.push_back({"unregister", settings.GetSettingsEnum(), path.Clone(), 0, priority, 0});
  }
  void ProcessEvent(EventNotification const&) override {}
  void RegisterUpgradeObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void UnregisterUpgradeObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void RegisterForUpgradeEvent(IObserver&, unsigned int) override {}
  void UnregisterForUpgradeEvent(IObserver&, unsigned int) override {}
  void RegisterFeatureChangeDebugger(SettingsInstanceId, SettingIdWithContext const&) override {}
  void UnregisterFeatureChangeDebugger(SettingsInstanceId, SettingIdWithContext const&) override {}
  void BeginMassSet() override {}
  void EndMassSet() override {}
  void DumpEventsObserverManager() override {}
  void DumpFeaturesObserverManager() override {}

  std::vector<Call> calls;
};

// One expected registration: settings instance, path by names, kind of change with 0 for every
// change, and priority.
struct Row {
  LONG instance;
  std::vector<char const*> path;
  LONG change;
  unsigned int priority;
};

// Compares the calls from first onward with the rows, position by position, so the order counts.
// Calls after the last row are not looked at; callers check the total themselves.
void ExpectRows(std::vector<Call> const& calls, std::size_t first, std::vector<Row> const& rows) {
  // Stops the helper before it indexes past the end of the calls when too few were made.
  ASSERT_GE(calls.size(), first + rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    Call const& call = calls[first + i];
    EXPECT_EQ(call.kind, "register");
    EXPECT_EQ(call.instance, rows[i].instance);
    // A recorded event has a null path; stopping here keeps the next line from dereferencing it.
    ASSERT_NE(call.path, nullptr);
    EXPECT_TRUE(*call.path == Path(rows[i].path));
    EXPECT_EQ(call.change, rows[i].change);
    EXPECT_EQ(call.priority, rows[i].priority);
  }
}

}  // namespace

TEST(MediaHandlerPopulation, RegistrationsAndEventsInTheirOrder) {
  tlm::testing::TempRoot root;
  ManagerFixture fixture;
  // No application services are passed; the registrations are made without them.
  MediaHandler media(fixture.loader, *fixture.manager, nullptr);
  RecordingInterfaces interfaces;
  media.RegisterForIntegrateSourceDataChanges(interfaces);
  ExpectRows(interfaces.calls, 0,
             {
                 {23004, {"*", "media-col"}, 22007, 26002},
                 {23004, {"*", "media"}, 22007, 26002},
                 {23004, {"*", "tlmd-media-size-option"}, 22007, 26002},
                 {23004, {"*", "media-type"}, 22007, 26002},
                 {23004, {"*"}, 22012, 26002},
                 {23004, {"*", "media-col", "tlmd-media-size-option"}, 22008, 26002},
                 {23004, {"*", "media-col", "media-type"}, 22008, 26002},
                 {23004, {"*", "media-col", "tlmd-media-size-option"}, 22003, 26003},
                 {23004, {"media-col", "media-size", "x-dimension"}, 22003, 26003},
                 {23004, {"media-col", "media-size", "y-dimension"}, 22003, 26003},
                 {23004, {"*", "media-col", "media-type"}, 22003, 26003},
                 {23002, {"installable-options-actual-col", "installable-output-delivery-unit-actual"}, 0, 26002},
                 {23002, {"installable-options-actual-col", "installable-productivity-pack-actual"}, 0, 26002},
                 {23002, {"installable-options-actual-col", "installable-print-engine-actual"}, 0, 26002},
                 {23003, {"*", "media-col", "media-type"}, 22003, 26003},
                 {23004, {"booklet-making", "booklet-trim-width"}, 22007, 26003},
                 {23004, {"tlmd-effective-col", "media-col", "media-type"}, 22003, 26018},
             });
  // ExpectRows ignores surplus calls, so this makes sure that the 17 rows are all there is.
  EXPECT_EQ(interfaces.calls.size(), 17U);

  interfaces.calls.clear();
  media.RegisterForCurrentSettingsChanges(interfaces);
  std::vector<Row> rows{
      {23002, {"*", "media-col"}, 22003, 26007},
      {23002, {"*", "media"}, 22003, 26007},
      {23002, {"*", "media-col", "media-key"}, 22003, 26007},
      {23002, {"*", "tlmd-use-media-by-name"}, 22003, 26007},
      {23002, {"*", "tlmd-media-or-media-key-name"}, 22003, 26007},
      {23002, {"*", "tlmd-fit-force-to-page"}, 22003, 26007},
      {23002, {"*", "media-col", "media-size"}, 22003, 26007},
      {23002, {"*", "media-col", "media-size", "x-dimension"}, 22003, 26007},
      {23002, {"*", "media-col", "media-size", "y-dimension"}, 22003, 26007},
  };
  // These thirteen members differ only in their name, and the handler has to register them in this
  // order, after the nine rows above and before the four below.
  for (char const* member : {"tlmd-media-size-option", "media-color", "media-type", "media-order-count",
                             "media-hole-count", "media-weight-metric", "media-pre-printed", "media-recycled",
                             "media-tooth", "tlmd-media-sides-coated", "tlmd-media-coating", "media-front-coating",
                             "media-back-coating"})
    rows.push_back({23002, {"*", "media-col", member}, 22003, 26007});
  rows.push_back({23002, {"tlmd-application-col", "media-col", "tlmd-media-size-option"}, 22003, 26018});
  rows.push_back({23002, {"media-col", "input-tray"}, 22003, 26018});
  rows.push_back({23002, {"installable-options-actual-col", "installable-inserter-unit-actual"}, 0, 26007});
  rows.push_back({23002, {"media-col", "tlmd-media-size-units"}, 22003, 26007});
  ASSERT_EQ(rows.size(), 26U);
  ExpectRows(interfaces.calls, 0, rows);
  std::vector<LONG> events;
  // Everything after the 26 rows has to be an event registration with one common priority; the
  // loop collects the event numbers for a single comparison of content and order.
  for (std::size_t i = rows.size(); i < interfaces.calls.size(); ++i) {
    EXPECT_EQ(interfaces.calls[i].kind, "event");
    EXPECT_EQ(interfaces.calls[i].priority, 26022U);
    events.push_back(interfaces.calls[i].event);
  }
  EXPECT_EQ(events, (std::vector<LONG>{21028, 21029, 21030, 21031, 21032, 21120, 21121, 21150, 21151, 21152}));

  interfaces.calls.clear();
  media.UnregisterForCurrentSettingsChanges(interfaces);
  // Of all current-settings registrations only the one for the inserter unit is withdrawn here.
  // Path, change 0 and priority 26007 are the same as when it was registered.
  ASSERT_EQ(interfaces.calls.size(), 1U);
  EXPECT_EQ(interfaces.calls[0].kind, "unregister");
  EXPECT_TRUE(*interfaces.calls[0].path == Path({"installable-options-actual-col", "installable-inserter-unit-actual"}));
  EXPECT_EQ(interfaces.calls[0].change, 0);
  EXPECT_EQ(interfaces.calls[0].priority, 26007U);
}

namespace {

// A media handler that shows its flags and records the media-col members whose changes reach it.
class RecordingMedia : public MediaHandler {
 public:
  using MediaHandler::MediaHandler;
  // Replaces the handler's own processing without calling it, so a change is only recorded and
  // causes no further writes. Changes may come singly or in a bundle, and both end up in Take.
  void ProcessNotification(INotification const& notification, unsigned int) override {
    if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
      NotificationBundleIterator it = bundle->GetIterator();
      while (it.MoreNotifications()) Take(it.GetNext());
    } else {
      Take(notification);
    }
  }
  // The order of the six flags is the order of the flags column in the test's table; change both
  // together.
  std::vector<bool> Flags() const {
    return {m_bWeightDependsOnMediaType, m_bHoleCountDependsOnMediaType, m_bPrePrintedDependsOnMediaType,
            m_bRecycledDependsOnMediaType, m_bToothDependsOnMediaType, m_bCoatingDependsOnMediaType};
  }
  std::vector<LONG> received;

 private:
  // Notifications that are not feature changes are skipped. Only the feature at the end of the
  // path is kept, not the collection it lies in.
  void Take(INotification const& single) {
    if (auto const* change = dynamic_cast<FeatureChangeNotification const*>(&single))
      received.push_back(change->GetSettingIdWithContext().GetSetting().GetFeatureEnum());
  }
};

constexpr LONG kMediaCol = 210, kWeight = 179, kHoles = 178, kTooth = 182, kFrontCoating = 180, kMediaType = 175;

// A model whose device offers the media types; its sources are a device and a recording handler.
class FlagModel {
 public:
  // The types are captured by value, as the lambda is stored in the source and must not depend on
  // the caller's vector.
  explicit FlagModel(std::vector<LONG> const& mediaTypes)
      : m_media(m_fixture.loader, *m_fixture.manager, nullptr), m_source("device", m_trace) {
    m_source.integrate = [mediaTypes](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(), {FeatureId(static_cast<tagFeatureEnum>(kMediaCol))}, true);
      std::vector<FeatureId> members;
      for (LONG f : {kMediaType, kWeight, kHoles, kTooth, kFrontCoating}) members.emplace_back(static_cast<tagFeatureEnum>(f));
      caps.AddSupportedFeatures(Path({"media-col"}), members, true);
      // 6801 is offered in each model, so an empty list of media types still leaves the device
      // with one type to select.
      std::vector<ValueId> types{V(6801)};
      for (LONG t : mediaTypes) types.push_back(V(t));
      caps.SetSupportedValues(Path({"media-col", "media-type"}), types, false);
      caps.SetListOfRanges(Path({"media-col", "media-weight-metric"}), {RangeOfInteger(50, 300)}, false);
    };
    std::vector<DataSource*> sources{&m_source, &m_media};
    // The flags and the withdrawn observations are settled during this call, which is why the test
    // can read them right after construction.
    m_fixture.manager->PopulateFromSourceData(sources, true);
  }
  RecordingMedia& Media() { return m_media; }
  DataModelManager& Model() { return *m_fixture.manager; }

 private:
  tlm::testing::TempRoot m_root;
  ManagerFixture m_fixture;
  RecordingMedia m_media;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

}  // namespace

TEST(MediaHandlerPopulation, MediaTypeFlagsAndTheObservationsTheyKeep) {
  // Pre-printed and recycled are true in every row, whatever types are offered. The other four
  // follow the types: 6833 brings holes, 6864 tooth, 6822 weight, 6856 coating, and 6861 both
  // weight and coating.
  struct Case {
    char const* name;
    std::vector<LONG> offered;
    std::vector<bool> flags;  // weight, holes, pre-printed, recycled, tooth, coating
  } const cases[] = {
      {"plain paper only", {}, {false, false, true, true, false, false}},
      {"heavy stock", {6822}, {true, false, true, true, false, false}},
      {"the last heavy type", {6861}, {true, false, true, true, false, true}},
      {"pre-punched", {6833}, {false, true, true, true, false, false}},
      {"rough surface", {6864}, {false, false, true, true, true, false}},
      {"light glossy stock", {6856}, {false, false, true, true, false, true}},
      {"everything", {6807, 6833, 6864, 6857}, {true, true, true, true, true, true}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    FlagModel model(c.offered);
    EXPECT_EQ(model.Media().Flags(), c.flags);
    // These three accessors answer the opposite question, independence, so each is compared with
    // the negated flag.
    EXPECT_EQ(model.Media().IsWeightIndependentFromMediaType(), !c.flags[0]);
    EXPECT_EQ(model.Media().IsDrilledIndependentFromMediaType(), !c.flags[1]);
    EXPECT_EQ(model.Media().IsCoatingIndependentFromMediaType(), !c.flags[5]);
    // A change of each member reaches the handler only while its flag keeps the observation.
    struct Member {
      LONG feature;
      bool flag;
    } const members[] = {{kWeight, c.flags[0]}};
    for (Member const& m : members) {
      // Changes recorded while the model was populated would count as received, so they are
      // dropped first.
      model.Media().received.clear();
      // The weight is the member written here, and 120 lies within the range of 50 to 300 the
      // device gives it. The handler should hear of it only if the weight flag is set: with 6822
      // it does, with 6833 it does not.
      model.Model().GetIntegerFeature(Path({"media-col", "media-weight-metric"})).SetValue(120);
      bool const reached =
          std::find(model.Media().received.begin(), model.Media().received.end(), m.feature) != model.Media().received.end();
      EXPECT_EQ(reached, m.flag);
    }
  }
}

namespace {

// A model over the real application feature services, with an earlier source that fills the
// lists the handler replaces.
class IntegratedModel {
 public:
  // The locale has to be set before the manager exists, because the default media size is chosen
  // from it during population. That is why the manager is created in the body and held by pointer,
  // not built as a plain member.
  explicit IntegratedModel(char const* lcid)
      : m_loader(m_product), m_application(&m_loader, false), m_source("earlier", m_trace) {
    tlm::platform::HostProfile::Set("locale", "user_lcid", lcid);
    m_manager = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u""), m_loader, &m_application,
                                                   false, false);
    m_source.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      // The device: its sizes and ranges in every media collection.
      caps.AddSupportedFeatures(FeatureIdWithContext(), {Named("tlmd-effective-col")}, true);
      caps.AddSupportedFeatures(Path({"tlmd-effective-col"}), {Named("media-col")}, true);
      // The job's, the effective and the application's collection get the same size features, so
      // the handler finds a size option and both dimensions in each of them.
      for (std::vector<char const*> col : {std::vector<char const*>{"media-col"},
                                           std::vector<char const*>{"tlmd-effective-col", "media-col"},
                                           std::vector<char const*>{"tlmd-application-col", "media-col"}}) {
        caps.AddSupportedFeatures(Path(col), {Named("media-size"), Named("tlmd-media-size-option")}, true);
        // Four copies of the collection's path, each extended to one feature; the original stays
        // as the parent for AddSupportedFeatures.
        std::vector<char const*> option = col, size = col, x = col, y = col;
        option.push_back("tlmd-media-size-option");
        size.push_back("media-size");
        x.insert(x.end(), {"media-size", "x-dimension"});
        y.insert(y.end(), {"media-size", "y-dimension"});
        // Exactly the two sizes the locale test expects as defaults, 6430 and 6436, so either
        // default is a supported value.
        caps.SetSupportedValues(Path(option), {V(6430), V(6436)}, false);
        caps.AddSupportedFeatures(Path(size), {Named("x-dimension"), Named("y-dimension")}, true);
        caps.SetDimensionRange(Path(x), Dimension(Number(3), Dimension::Inches), Dimension(Number(13), Dimension::Inches));
        caps.SetDimensionRange(Path(y), Dimension(Number(3), Dimension::Inches), Dimension(Number(19), Dimension::Inches));
      }
      // What the media handler's lists replace.
      caps.AddSupportedFeatures(Path({"tlmd-application-col", "media-col"}), {Named("media-color"), Named("media-type")},
                                true);
      // The same required feature is planted in two collections because the handler treats them
      // differently: it replaces the application collection's list, so media-color must vanish
      // there, and adds to the effective collection's list, so it must remain.
      caps.SetRequiredFeatures(Path({"tlmd-application-col", "media-col"}), {Named("media-color")}, true);
      caps.SetRequiredFeatures(Path({"tlmd-effective-col", "media-col"}), {Named("media-color")}, true);
    };
    // Only the device is passed as a source. The manager has a media handler of its own, whose
    // lists and defaults the tests then find in the model.
    std::vector<DataSource*> sources{&m_source};
    m_manager->PopulateFromSourceData(sources, true);
  }
  DataModelManager& Model() { return *m_manager; }
  ApplicationFeatureServices& Application() { return m_application; }
  // Returns unique names in the order the capabilities give them, so a comparison with a vector
  // checks the order as well as the content.
  std::vector<std::string> Required(std::vector<char const*> const& context) {
    std::vector<FeatureId> features;
    Model().GetCapabilitiesIntegrator().GetRequiredFeatures(Path(context)).GetVectorOfFeatures(features);
    std::vector<std::string> names;
    for (FeatureId const& f : features) names.push_back(tlm::platform::Utf16ToUtf8(std::u16string(static_cast<LPCWSTR>(f.GetUniqueName()))));
    return names;
  }

 private:
  tlm::testing::TempRoot m_root;
  ProductData m_product;
  ProductStringLoader m_loader;
  ApplicationFeatureServices m_application;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
  // Declared last so that it is destroyed first, while the loader and the application services it
  // was given still exist.
  std::unique_ptr<DataModelManager> m_manager;
};

}  // namespace

TEST(MediaHandlerPopulation, IntegratedListsValuesAndDefaults) {
  tlm::testing::TempRoot root;
  // The display text of the mixed entry is compared below, which needs the English texts to be
  // loaded.
  ASSERT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
  IntegratedModel model("1031");
  ICapabilitiesIntegrator& caps = model.Model().GetCapabilitiesIntegrator();
  // Replaced lists hold exactly their features, whatever the earlier source put there.
  FeatureIdWithContext const appCol = Path({"tlmd-application-col", "media-col"});
  for (char const* f : {"media-size", "tlmd-media-size-option", "tlmd-media-size-units"})
    EXPECT_TRUE(caps.IsFeatureSupportedInContext(appCol, Named(f), false, false)) << f;
  // The device added media-color to this collection, so its absence shows that the list was
  // replaced and not extended.
  EXPECT_FALSE(caps.IsFeatureSupportedInContext(appCol, Named("media-color"), false, false));
  EXPECT_EQ(model.Required({"tlmd-application-col", "media-col"}),
            (std::vector<std::string>{"tlmd-media-size-option", "tlmd-media-size-units"}));
  // Added lists keep what was there.
  EXPECT_EQ(model.Required({"tlmd-effective-col", "media-col"}),
            (std::vector<std::string>{"media-color", "tlmd-media-size-option", "tlmd-media-size-units"}));
  // An empty path is the root of the settings: these features must be supported at job level.
  for (char const* f : {"tlmd-media-size-custom-width", "tlmd-honor-output-size", "tlmd-anchor-point", "media-col"})
    EXPECT_TRUE(caps.IsFeatureSupportedInContext(FeatureIdWithContext(), Named(f), false, false)) << f;
  // Mixed sizes among the sizes, with its text; the private trim width exists by its name.
  std::vector<ValueId> sizes;
  caps.GetSupportedValues(Path({"media-col", "tlmd-media-size-option"}), sizes);
  // Calling back() on an empty vector is undefined, so the test stops here if there are no sizes.
  ASSERT_FALSE(sizes.empty());
  // The device gave 6430 and 6436; the handler appends the mixed entry, so it has to stand last.
  EXPECT_EQ(sizes.back().GetValueEnum(), 6732);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(ValueId(static_cast<tagValueEnum>(6732)).GetDisplayString())),
            u"Mixed Sizes");
  EXPECT_TRUE(FeatureId::DoesFeatureIdExist(CXString(u"tlmd-priv-size-adjusted-default-booklet-trim-width")));
  int minLength = 0, maxLength = 0;
  EXPECT_TRUE(caps.GetIntegerRange(Path({"tlmd-media-size-custom-name"}), minLength, maxLength));
  EXPECT_EQ(minLength, 1);
  EXPECT_EQ(maxLength, 31);
}

TEST(MediaHandlerPopulation, DefaultSizeFollowsThePaperLocale) {
  struct Case {
    char const* lcid;
    LONG size;
  } const cases[] = {{"1033", 6430}, {"1031", 6436}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.lcid);
    IntegratedModel model(c.lcid);
    // The expected sides come from the dictionary entry of the expected size, so the option and
    // the two dimensions are checked to name the same size.
    PageSizeDictionaryEntry const& entry = model.Application().GetPageSizeDictionary().GetPageSizeEntryRef(V(c.size));
    ListOfFeaturesRef supplemental = model.Model().GetSupplementalDefaultSettings();
    for (char const* collection : {"tlmd-effective-col", "tlmd-application-col", "media-col"}) {
      SCOPED_TRACE(collection);
      // Compared as a string, because the loop variable is a plain pointer.
      bool const job = std::string(collection) == "media-col";
      // For the job the base path is just "media-col"; for the others the outer collection comes
      // first, as in "tlmd-effective-col", "media-col". The three feature paths are built from
      // copies of it.
      std::vector<char const*> base;
      if (!job) base.push_back(collection);
      base.push_back("media-col");
      std::vector<char const*> option = base, x = base, y = base;
      option.push_back("tlmd-media-size-option");
      x.insert(x.end(), {"media-size", "x-dimension"});
      y.insert(y.end(), {"media-size", "y-dimension"});
      // The job's collection gets its size as a supplemental default, the others in the defaults.
      Dimension width, length;
      if (job) {
        EXPECT_EQ(supplemental.GetOptionFeature(Path(option)).GetValue().GetValueEnum(), c.size);
        supplemental.GetDimensionFeature(Path(x)).GetValue(width, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
        supplemental.GetDimensionFeature(Path(y)).GetValue(length, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      } else {
        EXPECT_EQ(model.Model().GetOptionFeature(Path(option)).GetValue().GetValueEnum(), c.size);
        model.Model().GetDimensionFeature(Path(x)).GetValue(width, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
        model.Model().GetDimensionFeature(Path(y)).GetValue(length, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      }
      EXPECT_EQ(width, entry.GetWidth());
      EXPECT_EQ(length, entry.GetLength());
    }
    // These two defaults do not depend on the locale, so both cases expect the same values.
    EXPECT_EQ(model.Model().GetOptionFeature(Path({"tlmd-honor-output-size"})).GetValue().GetValueEnum(), 9686);
    EXPECT_EQ(model.Model().GetOptionFeature(Path({"tlmd-anchor-point"})).GetValue().GetValueEnum(), 7467);
  }
}

// ---- Constraints --------------------------------------------------------------------------------

namespace {

/// The options of a simple condition: "U" when it treats unspecified in special pages as
/// unspecified, "left" when a feature relation may change only its left feature, else "-".
std::string OptionsText(IConditionMkII const& condition) {
  auto const* simple = dynamic_cast<SimpleCondition const*>(&condition);
  if (!simple) return "?";
  ConditionOptions const& options = simple->GetConditionOptions();
  std::string text;
  // Each option is first tested for being set and only then read, so an option left alone yields
  // "-" whatever its interpreted value is.
  if (options.GetTreatmentOfUnspecifiedInSpecialPages().Get() &&
      options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() == ConditionOptions::USE_UNSPECIFIED)
    text += "U";
  if (options.GetFeatureRelationBehavior().Get() &&
      options.GetInterpretedFeatureRelationBehavior() == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)
    text += "left";
  return text.empty() ? "-" : text;
}

}  // namespace

TEST(MediaHandlerPopulation, SevenConstraintsKeepTheMediaCollectionsInStep) {
  tlm::testing::TempRoot root;
  IntegratedModel model("1031");
  // The model is already populated; the recorder wraps it, and the handler's integration is run
  // once more by hand. The recorder thus holds the constraints of this handler alone, without
  // those of other sources.
  RecordingIntegrator integrator(model.Model());
  model.Model().GetMediaHandler().IntegrateSourceData(integrator);
  // 210 "media-col", 168 "tlmd-media-size-option", 231 "tlmd-driver-pdl", 751 "tlmd-honor-output-size",
  // 2275 the size-adjusted default trim width; "*" a set of contexts.
  std::string const trim = std::to_string(Named("finishings-col").GetFeatureEnum()) + "/" +
                           std::to_string(Named("booklet-making").GetFeatureEnum()) + "/" +
                           std::to_string(Named("booklet-trim-width").GetFeatureEnum());
  // The first and third line read the same, and so do the second and fourth. What tells them apart
  // are the context sets, priorities and types, checked row by row below.
  EXPECT_EQ(integrator.constraints.Lines(),
            (std::vector<std::string>{"*210=5001 -> *210=5001", "*210!=5001 -> *210!=5001", "*210=5001 -> *210=5001",
                                      "*210!=5001 -> *210!=5001",
                                      "231!=5001 -> *168 = feature *168 [keeps capabilities]",
                                      "477/210/168!=5001 -> 751=9685", "477/210/168!=5001 -> " + trim + " = feature 2275"}));
  using O = ConstraintMkIIOptions;
  // The expected options of one constraint, in the order of the lines above. A null context set
  // means that the number of contexts is not checked for that condition.
  struct Row {
    ContextSet const* firstContexts;  // of the first condition's feature
    ContextSet const* secondContexts;
    unsigned int priority;
    O::ConstraintType type;
    O::DisableBehaviorEnum disable;
    O::AllowOrPreventCapabilityRemovalEnum removal;
    char const* firstOptions;
    char const* secondOptions;
  };
  ContextSet const* none = nullptr;
  // Rows 1 and 2 run from the effective collections to the media collections as restrictions with
  // priority 26007; rows 3 and 4 run the other way as preferences with 26006. Each pair covers the
  // unspecified and the specified state, so both directions are kept in step. Row 5 alone prevents
  // the removal of capabilities.
  Row const rows[] = {
      {&ContextSet::AnyEditableEffectiveCol(), &ContextSet::AnyEditableMediaColParent(), 26007,
       O::CT_INTERATTRIBUTE_RESTRICTION, O::DBE_DISABLE_NOTHING, O::CRE_ALLOW_CAPABILITY_REMOVAL, "U", "U"},
      {&ContextSet::AnyEditableEffectiveCol(), &ContextSet::AnyEditableMediaColParent(), 26007,
       O::CT_INTERATTRIBUTE_RESTRICTION, O::DBE_DISABLE_NOTHING, O::CRE_ALLOW_CAPABILITY_REMOVAL, "U", "U"},
      {&ContextSet::AnyEditableMediaColParent(), &ContextSet::AnyEditableEffectiveCol(), 26006,
       O::CT_INTERATTRIBUTE_PREFERENCE, O::DBE_DISABLE_NOTHING, O::CRE_ALLOW_CAPABILITY_REMOVAL, "U", "U"},
      {&ContextSet::AnyEditableMediaColParent(), &ContextSet::AnyEditableEffectiveCol(), 26006,
       O::CT_INTERATTRIBUTE_PREFERENCE, O::DBE_DISABLE_NOTHING, O::CRE_ALLOW_CAPABILITY_REMOVAL, "U", "U"},
      {none, &ContextSet::AnyEditableEffectiveMediaColExceptJob(), 26007, O::CT_INTERATTRIBUTE_RESTRICTION,
       O::DBE_DISABLE_NOTHING, O::CRE_PREVENT_CAPABILITY_REMOVAL, "-", "U"},
      {&ContextSet::JobEffectiveMediaCol(), none, 26006, O::CT_INTERATTRIBUTE_PREFERENCE, O::DBE_DISABLE_NOTHING,
       O::CRE_ALLOW_CAPABILITY_REMOVAL, "-", "-"},
      {&ContextSet::JobEffectiveMediaCol(), none, 26006, O::CT_INTERATTRIBUTE_PREFERENCE, O::DBE_DISABLE_NOTHING,
       O::CRE_ALLOW_CAPABILITY_REMOVAL, "-", "left"},
  };
  // Stops the test unless there are exactly as many definitions as rows, since the loop indexes
  // the definitions by row.
  ASSERT_EQ(integrator.constraints.definitions.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    Row const& row = rows[i];
    ConstraintMkIIDefinition const& definition = *integrator.constraints.definitions[i].Get();
    O const& options = definition.GetConstraintOptions();
    EXPECT_EQ(static_cast<unsigned int>(options.GetPriority()), row.priority);
    EXPECT_EQ(options.GetConstraintType(), row.type);
    EXPECT_EQ(options.GetDisableBehaviorEnum(), row.disable);
    EXPECT_EQ(options.GetAllowOrPreventCapabilityRemovalEnum(), row.removal);
    EXPECT_EQ(OptionsText(definition.GetTriggerCondition()), row.firstOptions);
    EXPECT_EQ(OptionsText(definition.GetTargetCondition()), row.secondOptions);
    // The features span exactly the predefined sets (the first row's feature of row 5 is the job's).
    auto contexts = [](IConditionMkII const& condition) {
      return dynamic_cast<SimpleCondition const&>(condition).GetConstrainableFeature().GetNumberOfContexts();
    };
    if (row.firstContexts) {
      EXPECT_EQ(contexts(definition.GetTriggerCondition()), row.firstContexts->GetSize());
    }
    if (row.secondContexts) {
      EXPECT_EQ(contexts(definition.GetTargetCondition()), row.secondContexts->GetSize());
    }
  }
  // The relation of row 5 compares with the size option of the editable media collections.
  auto const& relation = dynamic_cast<FeatureRelationCondition const&>(
      integrator.constraints.definitions[4].Get()->GetTargetCondition());
  EXPECT_EQ(relation.GetSecondConstrainableFeature().GetNumberOfContexts(),
            ContextSet::AnyEditableMediaColExceptJob().GetSize());
}

// The population's own engine: choosing the job's effective size prefers honouring the output
// size; the user's own choice of it stands at the next size change.
TEST(MediaHandlerPopulation, WithTheRealEngineAChosenSizePrefersHonouringTheOutputSize) {
  tlm::testing::TempRoot root;
  IntegratedModel model("1031");
  ConstraintEngineMkII& engine = *model.Model().GetConstraintEngineMkII();
  // Lower bounds, because other parts of the model may add constraints of their own to the seven
  // of the media handler.
  EXPECT_GE(engine.GetDefinitionCount(), 7u);
  EXPECT_GE(engine.GetConstraints().size(), 7u);  // specialised over the contexts of their sets
  OptionFeatureRef honor = model.Model().GetOptionFeature(Path({"tlmd-honor-output-size"}));
  OptionFeatureRef effective =
      model.Model().GetOptionFeature(Path({"tlmd-effective-col", "media-col", "tlmd-media-size-option"}));
  // The starting point is fixed first: with 9686 as the default and 6436 as the locale's size, the
  // changes below can only come from the writes of this test.
  ASSERT_EQ(honor.GetValue().GetValueEnum(), 9686);
  ASSERT_EQ(effective.GetValue().GetValueEnum(), 6436);
  // Setting the size triggers the preference "effective size specified -> 9685", so the option for
  // honouring the output size moves from 9686 to 9685 without being written here.
  effective.SetValue(V(6430), true, false);
  EXPECT_EQ(effective.GetValue().GetValueEnum(), 6430);
  EXPECT_EQ(honor.GetValue().GetValueEnum(), 9685);
  // Now the option is set explicitly. The next size change triggers the same constraint, but as a
  // preference it gives way to this choice, and 9686 remains.
  honor.SetValue(V(9686), true, false);
  effective.SetValue(V(6436), true, false);
  EXPECT_EQ(effective.GetValue().GetValueEnum(), 6436);
  EXPECT_EQ(honor.GetValue().GetValueEnum(), 9686);
}

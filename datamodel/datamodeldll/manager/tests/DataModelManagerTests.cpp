// Data-model manager: the order of population over its data sources, the quiet model, the
// restoring of held deliveries after a failure, the DEFAULT_ALL event and the lazy members.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <typeinfo>

#include "ApplicationFeatureServices.h"
#include "CapabilitiesManager.h"
#include "ConstraintEngine.h"
#include "ConstraintEngineHost.h"
#include "ConstraintEngineMkII.h"
#include "RegistryKey.h"
#include "TempRoot.h"
#include "StateInfoManager.h"
#include "DefaultSettings.h"
#include "ExceptionWrongThread.h"
#include "FeatureContextTracker.h"
#include "MediaHandler.h"
#include "PrintWith.h"
#include "StatusFeatureManager.h"
#include "EventNotification.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "ManagerFixture.h"
#include "MassSetScope.h"
#include "NotificationBundle.h"
#include "Settings.h"
#include "RangeOfInteger.h"
#include "SourceDataIntegratorInterfaces.h"
#include "SpecialPagesServices.h"

namespace {

/// Writes "event:<id>" and "change:<kind>" for what it receives into the trace.
class TracingObserver : public IObserver {
 public:
  // The trace is kept by reference, so the vector must outlive the observer. Observer and data
  // sources write into the same vector, which is what puts their entries in one order.
  explicit TracingObserver(std::vector<std::string>& trace) : m_trace(trace) {}

  // Unpacks a bundle into its single notifications and passes a lone notification straight on, so
  // the trace reads the same whether the manager delivers its notifications bundled or one by one.
  void ProcessNotification(INotification const& notification, unsigned int) override {
    if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
      NotificationBundleIterator iterator = bundle->GetIterator();
      while (iterator.MoreNotifications()) Take(iterator.GetNext());
    } else {
      Take(notification);
    }
  }

 private:
  // The two casts are tried one after the other. A notification that is neither an event nor a
  // feature change leaves no entry, and an event with number 21017 is written as "event:21017".
  void Take(INotification const& single) {
    if (auto const* event = dynamic_cast<EventNotification const*>(&single))
      m_trace.push_back("event:" + std::to_string(event->GetEventId().GetEventEnum()));
    if (auto const* change = dynamic_cast<FeatureChangeNotification const*>(&single))
      m_trace.push_back("change:" + std::to_string(change->GetFeatureChangeId().GetFeatureChangeEnum()));
  }

  std::vector<std::string>& m_trace;
};

// Registering and unregistering pass the same priority, together with the same observer and key.
// The observer that throws further down uses kPriority - 1 in both of its calls.
constexpr unsigned int kPriority = DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC;

FeatureIdWithContext JobRoot() { return FeatureIdWithContext(FeatureId(DataModelIds::FE_TLMD_JOB)); }

/// A manager with a tracing observer of the population's events and of the job root's creation.
struct TracedManager : ManagerFixture {
  // The base is built first, so the manager exists when the body registers with it. Whatever
  // happens while the manager is being built is therefore not in the trace.
  explicit TracedManager(bool quietModel = false) : ManagerFixture(quietModel), observer(trace) {
    for (auto event : {DataModelIds::EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED,
                       DataModelIds::EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT,
                       DataModelIds::EVENT_DRIVER_DEFAULT_ALL_COMPLETED})
      manager->RegisterObserver(observer, EventId(event), kPriority);
    // This is the only feature change registered here, so a "change:" entry in the trace of a
    // TracedManager can only stand for the creation of the job root in the current settings.
    manager->RegisterObserver(observer, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), JobRoot(),
                              FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED), kPriority);
  }
  // The body of the destructor runs before the members and the base are destroyed, so the observer
  // is taken out while both it and the manager still exist. Each registration of the constructor
  // needs its counterpart here.
  ~TracedManager() {
    for (auto event : {DataModelIds::EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED,
                       DataModelIds::EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT,
                       DataModelIds::EVENT_DRIVER_DEFAULT_ALL_COMPLETED})
      manager->UnregisterObserver(observer, EventId(event), kPriority);
    manager->UnregisterObserver(observer, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), JobRoot(),
                                FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED), kPriority);
  }

  // Declared before the observer, which binds to it in the constructor; members are built in the
  // order of their declaration and destroyed in the reverse order.
  std::vector<std::string> trace;
  TracingObserver observer;
};

// Builds one expected entry for each name, in the order of the names: {"first", "second"} with
// "update" gives "first:update", "second:update".
std::vector<std::string> Steps(std::vector<std::string> const& names, std::string const& step) {
  std::vector<std::string> steps;
  for (std::string const& name : names) steps.push_back(name + ":" + step);
  return steps;
}

// Puts the parts end to end without sorting or removing anything, so an expectation made with it
// checks order and repeats as well as content.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto const& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One source that provides a second, which provides a third: every source sees every step, in
// vector order, and the events and the job root's creation come where population sends them.
TEST(DataModelManagerPopulation, TraceOfSourceCallsAndEventsFollowsThePhases) {
  // All three sources write into the model's own trace. With separate vectors, the place of the
  // events between the steps of the sources could not be checked.
  TracedManager model;
  TracingDataSource first("first", model.trace), second("second", model.trace), third("third", model.trace);
  // Only the first source is handed to the manager. The third can be found only if a source that
  // was itself just provided is asked for its sources too.
  first.provides = {&second};
  second.provides = {&third};
  // The vector is input and output: population adds to it the sources it worked with, and the
  // checks below read it afterwards.
  std::vector<DataSource*> sources{&first};

  model.manager->PopulateFromSourceData(sources, false);

  std::vector<std::string> const all{"first", "second", "third"};
  // Each step is finished for all three sources before the next step starts. The job root's change
  // and event 21037 come after the updates, while the sources are still registered for the current
  // settings; event 21036 comes only after they are unregistered.
  EXPECT_EQ(model.trace, Joined({Steps(all, "provide"), Steps(all, "register-integrate"), Steps(all, "save-integrator"),
                                 Steps(all, "integrate"), Steps(all, "unregister-integrate"),
                                 Steps(all, "register-current"), Steps(all, "save-services"), Steps(all, "update"),
                                 {"change:22014", "event:21037"}, Steps(all, "unregister-current"),
                                 {"event:21036"}}));
  // The given source, then the manager's two that every population has, then the additions.
  ASSERT_EQ(sources.size(), 5U);
  EXPECT_EQ(sources[0], &first);
  EXPECT_EQ(sources[1], static_cast<DataSource*>(&model.manager->GetFeatureContextTrackerRef()));
  // With five sources this is index 3 and the next check is index 4. Index 2, the second of the
  // manager's own two, is not compared.
  EXPECT_EQ(sources[sources.size() - 2], &second);
  EXPECT_EQ(sources.back(), &third);
  EXPECT_TRUE(model.manager->GetCapabilitiesManager().IsIntegrationComplete());
  EXPECT_TRUE(model.manager->GetStatusFeatureManager().currentSettingsInitialised);
}

TEST(DataModelManagerPopulation, OwnSourcesComeFirstInTheirOrder) {
  ManagerFixture model;
  std::vector<DataSource*> sources;
  model.manager->PopulateFromSourceData(sources, true);
  // The vector starts empty, so all eleven come from the manager. With false as the second
  // argument it adds only two, as the trace test shows, so the flag accounts for the other nine,
  // at indices 0 to 8.
  ASSERT_EQ(sources.size(), 11U);
  EXPECT_EQ(sources[1], static_cast<DataSource*>(&model.manager->GetPrintWith()));
  EXPECT_EQ(sources[2], static_cast<DataSource*>(&model.manager->GetMediaHandler()));
  EXPECT_EQ(sources[9], static_cast<DataSource*>(&model.manager->GetFeatureContextTrackerRef()));
}

// std::bad_typeid is what C++ raises when typeid is applied to a dereferenced null pointer of a
// polymorphic type. A different check for null in population would change the exception expected
// here.
TEST(DataModelManagerPopulation, NullSourceRaisesBadTypeid) {
  ManagerFixture model;
  std::vector<DataSource*> sources{nullptr};
  EXPECT_THROW(model.manager->PopulateFromSourceData(sources, false), std::bad_typeid);
}

// The quiet model: the job root's creation is held for good, and the events still come.
TEST(DataModelManagerPopulation, QuietModelHoldsFeatureChangesForGood) {
  // The argument selects the quiet model. The expected trace differs from that of the normal model
  // by the missing "change:22014" entry, while the two events keep their order.
  TracedManager model(true);
  std::vector<DataSource*> sources;
  model.manager->PopulateFromSourceData(sources, false);
  EXPECT_EQ(model.trace, (std::vector<std::string>{"event:21037", "event:21036"}));
  // An explicit delivery is asked for as well, to show that the change is not merely waiting for
  // the next one: the trace must stay at its two entries.
  model.manager->NotifyObservers();
  EXPECT_EQ(model.trace.size(), 2U);
}

// A source failing in either work step leaves no delivery held by population: a change staged
// afterwards reaches its observer at the next delivery; in the quiet model its own hold stays.
TEST(DataModelManagerPopulation, FailureLeavesNoHeldDeliveryBehind) {
  // Each row names the step in which the source throws, whether the model is quiet, and whether a
  // change staged afterwards must arrive. The last two fields are opposites in all rows, since
  // only the quiet model's own hold may remain.
  struct Case {
    char const* step;
    bool quiet;
    bool delivered;
  } const cases[] = {{"integrate", false, true}, {"update", false, true}, {"integrate", true, false},
                     {"update", true, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.quiet ? " quiet" : ""));
    TracedManager model(c.quiet);
    TracingDataSource failing("failing", model.trace);
    failing.fail = c.step;
    std::vector<DataSource*> sources{&failing};
    EXPECT_THROW(model.manager->PopulateFromSourceData(sources, false), std::runtime_error);
    // Population has already written the steps up to the failure. Without clearing them the trace
    // would never be empty, and the check at the end could not tell a delivery from old entries.
    model.trace.clear();
    FeatureChangeObserverManager::SharedPath const root(new FeatureIdWithContext(JobRoot()));
    // Adding the notification only stages it; NotifyObservers below does the delivery. Its
    // instance, path and change kind are those the TracedManager registered for, as otherwise no
    // entry would appear even with nothing held.
    model.manager->GetFeatureChangeObserverManagerRef().AddNotification(
        SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), root,
        FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
    model.manager->NotifyObservers();
    EXPECT_EQ(!model.trace.empty(), c.delivered);
  }
}

TEST(DataModelManagerEvents, DefaultAllCompletesAndMainOkChangesNothing) {
  TracedManager model;
  std::vector<DataSource*> sources;
  model.manager->PopulateFromSourceData(sources, false);
  // Drops what population wrote, so that the comparisons below see only what the two events cause.
  model.trace.clear();

  model.manager->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_UI_MAIN_OK)));
  EXPECT_TRUE(model.trace.empty());
  model.manager->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_DEFAULT_ALL)));
  EXPECT_EQ(model.trace, (std::vector<std::string>{"event:21017"}));
}

// DEFAULT_ALL puts the active defaults back into the current settings.
TEST(DataModelManagerEvents, DefaultAllRestoresTheDefaults) {
  TracedManager model;
  FeatureId const copies(DataModelIds::FE_COPIES);
  TracingDataSource source("source", model.trace);
  // The lambda runs during population and captures by reference, so what it uses must still exist
  // then. The default 3 lies within the range 1 to 99 set just before it, and so does the 7
  // written later.
  source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
    integrator.GetCapabilitiesIntegrator().AddSupportedFeature(FeatureIdWithContext(), copies, true);
    integrator.GetCapabilitiesIntegrator().SetIntegerRange(FeatureIdWithContext(copies), 1, 99);
    integrator.GetDefaultSettings().GetIntegerFeature(copies).SetValue(3);
  };
  std::vector<DataSource*> sources{&source};
  model.manager->PopulateFromSourceData(sources, false);
  Settings& current = model.manager->GetCurrentSettingsRef();
  int value = 0;
  ASSERT_TRUE(current.GetIntegerValue(FeatureIdWithContext(copies), value));
  EXPECT_EQ(value, 3);
  model.manager->GetFeatures().GetIntegerFeature(copies).SetValue(7);
  ASSERT_TRUE(current.GetIntegerValue(FeatureIdWithContext(copies), value));
  // The changed value must really be in place before the event is sent. Had the 7 not been stored,
  // the final check for 3 would pass without DEFAULT_ALL having done anything.
  ASSERT_EQ(value, 7);
  model.manager->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_DEFAULT_ALL)));
  ASSERT_TRUE(current.GetIntegerValue(FeatureIdWithContext(copies), value));
  EXPECT_EQ(value, 3);
}

// An observer failing inside DEFAULT_ALL: the handler's mass change ends with the failure.
TEST(DataModelManagerEvents, FailingDefaultAllLeavesNoHeldDeliveryBehind) {
  TracedManager model;
  std::vector<DataSource*> sources;
  model.manager->PopulateFromSourceData(sources, false);
  struct Thrower : IObserver {
    void ProcessNotification(INotification const&, unsigned int) override { throw std::runtime_error("observer"); }
  } thrower;
  // The observer throws when the completion event is delivered, which is while ProcessEvent is
  // still running, so the exception comes out of that call.
  model.manager->RegisterObserver(thrower, EventId(DataModelIds::EVENT_DRIVER_DEFAULT_ALL_COMPLETED), kPriority - 1);
  EXPECT_THROW(model.manager->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_DEFAULT_ALL))),
               std::runtime_error);
  // The throwing observer is declared after the model and is destroyed before it, so it must be
  // unregistered here. This also keeps it out of the delivery that follows.
  model.manager->UnregisterObserver(thrower, EventId(DataModelIds::EVENT_DRIVER_DEFAULT_ALL_COMPLETED), kPriority - 1);
  model.trace.clear();
  FeatureChangeObserverManager::SharedPath const root(new FeatureIdWithContext(JobRoot()));
  model.manager->GetFeatureChangeObserverManagerRef().AddNotification(
      SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), root,
      FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
  // If the failed handler had left its mass change open, the staged change would still be held
  // after this call and the trace would be empty.
  model.manager->NotifyObservers();
  EXPECT_EQ(model.trace, (std::vector<std::string>{"change:22014"}));
}

TEST(DataModelManagerMembers, LazyMembersAreMadeOnce) {
  ManagerFixture model;
  DataModelManager& m = *model.manager;
  // Both sides call the getter and compare addresses, so the check fails if a second call makes a
  // new object instead of returning the first.
  EXPECT_EQ(&m.GetConstraintsIntegrator(), &m.GetConstraintsIntegrator());
  EXPECT_EQ(&m.GetCurrentSettingsRef(), &m.GetCurrentSettingsRef());
  EXPECT_EQ(&m.GetTransactionManagerRef(), &m.GetTransactionManagerRef());
  EXPECT_EQ(&m.GetSpecialPagesServices(), &m.GetSpecialPagesServices());
  EXPECT_EQ(&m.GetStatusFeatureManager(), &m.GetStatusFeatureManager());
  EXPECT_EQ(m.GetStatusFeatureManager().currentSettings, &m.GetCurrentSettingsRef());
  EXPECT_EQ(&m.GetFeatureServices(), static_cast<FeatureServices*>(&m));
  EXPECT_EQ(m.GetDataModelMode(), DataModelIds::DM_MODE_DOC_AND_DEVICE);
  EXPECT_NE(m.GetStateInfoManagerPtr(), nullptr);  // the MkII engine's, made once
  EXPECT_EQ(m.GetStateInfoManagerPtr(), m.GetStateInfoManagerPtr());
  EXPECT_FALSE(m.AreFeatureRestrictionsActiveForConstraints());
}

// The manager's option aliases reach the first-generation engine's state information, where an
// alias setting keeps its first pair: a restriction of the value is mirrored on the first alias
// value only.
TEST(DataModelManagerMembers, OptionAliasesReachTheFirstGenerationStateInformation) {
  ManagerFixture model;
  DataModelManager& m = *model.manager;
  FeatureIdWithContext const media(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(6)));
  FeatureIdWithContext const alt(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(7)));
  ValueId const a(static_cast<DataModelIds::tagValueEnum>(6001));
  ValueId const b(static_cast<DataModelIds::tagValueEnum>(6002));
  ValueId const c(static_cast<DataModelIds::tagValueEnum>(6003));
  // Both aliases are given before the integrator is first asked for in this test, so they must
  // reach an engine that is fetched only afterwards.
  m.AddOptionConstrAlias(media, a, alt, b);
  m.AddOptionConstrAlias(media, a, alt, c);
  auto& engine = dynamic_cast<ConstraintEngine&>(m.GetConstraintsIntegrator());
  StateInfoManager& information = *engine.GetStateInfoManager().Get();
  // The record is put on value a of media alone. It shows up on b through the first alias pair;
  // the pair with c came second for the same setting and is not kept, so c has no records.
  information.RecordValueState(media, a, SharedPtr<ConstraintRecord>(new ConstraintRecord(nullptr, {})));
  EXPECT_EQ(information.GetValueRecords(alt, b).size(), 1u);
  EXPECT_TRUE(information.GetValueRecords(alt, c).empty());
}

// The first-generation engine's host reads the user's "IsProgrammaticInfoButtonMessageOn" value
// once for each engine: false while the key or the value is missing, else the value.
TEST(DataModelManagerMembers, ProgrammaticInfoButtonSettingOfTheUser) {
  tlm::testing::TempRoot root;
  auto host = [](ManagerFixture& model) {
    auto& engine = dynamic_cast<ConstraintEngine&>(model.manager->GetConstraintsIntegrator());
    return static_cast<ConstraintEngineHost*>(engine.GetConstraintEngineHost());
  };
  // The order of the cases matters: this model is asked while the key does not exist, the next one
  // after the key is created but without the value, and the third once the value is stored as
  // true.
  ManagerFixture missing;
  EXPECT_FALSE(host(missing)->IsProgrammaticInfoButtonMessageOn());
  RegistryKey user(HKEY_CURRENT_USER, false);
  RegistryKey config =
      RegistryKey::CreateRegistryKey(user, CXString(u"Software\\Talmo\\PrinterDriver\\UserConfig"), KEY_ALL_ACCESS, false);
  ManagerFixture noValue;
  EXPECT_FALSE(host(noValue)->IsProgrammaticInfoButtonMessageOn());
  config.SetBooleanValue(u"IsProgrammaticInfoButtonMessageOn", true);
  ManagerFixture on;
  EXPECT_TRUE(host(on)->IsProgrammaticInfoButtonMessageOn());
  config.SetBooleanValue(u"IsProgrammaticInfoButtonMessageOn", false);
  EXPECT_FALSE(host(on)->IsProgrammaticInfoButtonMessageOn());
}

// The application's services are reset before the media handler is made and detached when the
// model goes away.
TEST(DataModelManagerMembers, ApplicationServicesAreResetThenDetached) {
  struct Application : ApplicationFeatureServices {
    std::vector<std::string>& calls;
    explicit Application(std::vector<std::string>& log) : ApplicationFeatureServices(nullptr, false), calls(log) {}
    void Attach(FeatureServices* services, Settings* settings, MediaHandler* media, ProductStringLoader* strings) override {
      // A call with four null pointers is logged as "detach", and one with at least one pointer
      // set as "attach". That is how the log tells the two uses of the same method apart.
      calls.push_back(services || settings || media || strings ? "attach" : "detach");
    }
    void Reset() override { calls.push_back("reset"); }
  };
  std::vector<std::string> calls;
  Application application(calls);
  {
    ProductData product;
    ProductStringLoader loader(product);
    // The manager lives in an inner block so that its destruction happens before the last check.
    // The application and its log are declared outside, because the manager still calls the
    // application while it goes away.
    DataModelManager manager(DataModelIds::DM_MODE_DOCUMENT, CXString(u""), loader, &application, false, false);
    MediaHandler& media = manager.GetMediaHandler();
    // The second request returns the same handler, and the log compared below holds a single
    // "reset", so the application is not reset again for it.
    EXPECT_EQ(&manager.GetMediaHandler(), &media);
    EXPECT_EQ(calls, (std::vector<std::string>{"reset"}));
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"reset", "detach"}));
}

TEST(DataModelManagerMembers, TemporarySpecialPagesServicesNameTheirInstance) {
  ManagerFixture model;
  DataModelManager& m = *model.manager;
  DefaultSettings& defaults = m.GetPrivateDefaultSettings();
  // Each row pairs a settings instance with the settings object its services must work on. The
  // three default instances map to their own group in the default settings, while the capabilities
  // instance is answered with the current settings.
  struct Case {
    DataModelIds::SettingsEnum instance;
    Settings* settings;
  } const cases[] = {
      {DataModelIds::SETTINGS_CURRENT, &m.GetCurrentSettingsRef()},
      {DataModelIds::SETTINGS_DEFAULT, &defaults.GetSettings(DataModelIds::DEFAULT_SETTINGS_ACTIVE)},
      {DataModelIds::SETTINGS_SUPPLEMENTAL_DEFAULT, &defaults.GetSettings(DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL)},
      {DataModelIds::SETTINGS_PRINTER_DEFAULT, &defaults.GetSettings(DataModelIds::DEFAULT_SETTINGS_PRINTER)},
      {DataModelIds::SETTINGS_CAPABILITIES, &m.GetCurrentSettingsRef()},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.instance);
    EXPECT_EQ(&m.GetTemporarySpecialPagesServicesForSpecificSettings(SettingsInstanceId(c.instance))->GetSettings(),
              c.settings);
  }
}

// A model belongs to the thread that built it: its identifiers live in that thread's
// dictionaries. A call from another thread is refused at the facade, naming the function,
// before it reaches the settings; the model keeps working on its own thread.
TEST(DataModelManagerThread, CallsFromAnotherThreadAreRefusedAtTheFacade) {
#ifdef NDEBUG
  GTEST_SKIP() << "release builds do not check the thread";
#else
  ManagerFixture fixture;
  DataModelManager& model = *fixture.manager;
  FeatureIdWithContext const copies(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(43)));
  // Filled by an export on the model's own thread, so the import in the table below gets a real
  // state and can be refused only because of the calling thread.
  ByteBuffer state;
  model.ExportDataModelState(state, DataModelIds::FPE_ALL_FEATURES, DataModelIds::IOECONTEXT_INCLUSIVE,
                             DataModelIds::IOEFE_INCLUSIVE);
  using Call = std::pair<char16_t const*, std::function<void()>>;
  // Each entry holds the function name the refusal must report and the call itself. The lambdas
  // capture by reference, which is fine because the other thread is joined before these locals
  // end.
  std::vector<Call> const calls = {
      {u"DataModelFeatureServices::GetIntegerFeature", [&] { model.GetIntegerFeature(copies); }},
      {u"DataModelFeatureServices::IsFeatureSupported", [&] { model.IsFeatureSupported(copies, true); }},
      {u"DataModelFeatureServices::BeginMassSet", [&] { model.BeginMassSet(); }},
      {u"DataModelManager::ExportDataModelState",
       [&] {
         ByteBuffer out;
         model.ExportDataModelState(out, DataModelIds::FPE_ALL_FEATURES, DataModelIds::IOECONTEXT_INCLUSIVE,
                                    DataModelIds::IOEFE_INCLUSIVE);
       }},
      {u"DataModelManager::ImportDataModelState",
       [&] {
         model.ImportDataModelState(state, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                                    AttributeTranslator::E_ACTION_REPLACE, DataModelIds::FPE_ALL_FEATURES,
                                    DataModelIds::IOECONTEXT_INCLUSIVE, DataModelIds::IOEFE_INCLUSIVE);
       }},
  };
  // Written only by the other thread and read only after the join, so it needs no lock.
  std::vector<std::u16string> refused;
  std::thread other([&] {
    for (Call const& call : calls) {
      // Each call adds one entry, either "served" or the name of the refusing function, so entry i
      // belongs to call i. Only ExceptionWrongThread is caught; any other exception would leave
      // the thread's function and end the process through std::terminate.
      try {
        call.second();
        refused.emplace_back(u"served");
      } catch (ExceptionWrongThread const& error) {
        CXString const function = error.GetExceptionLocationFunctionName();
        refused.emplace_back(static_cast<LPCWSTR>(function), function.GetLength());
      }
    }
  });
  other.join();
  // The loop below indexes one vector by the size of the other, so unequal sizes must stop the
  // test first.
  ASSERT_EQ(refused.size(), calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(refused[i], std::u16string(calls[i].first));
  EXPECT_NO_THROW(model.GetIntegerFeature(copies));
#endif
}

// A write inside a mass change stays when the change fails; its notification comes as the scope
// ends, and the next change is delivered at once (no mass change is left open).
TEST(MassSetScope, AFailureInsideEndsTheMassChange) {
  ManagerFixture model;
  constexpr LONG kMediaCol = 210, kWeight = 179;
  // The path names the weight inside its parent feature, 179 within 210. The source has to support
  // the parent at the root and then the weight in the parent's context.
  FeatureIdWithContext const weight(FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kMediaCol))),
                                    FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kWeight)));
  // The source gets a trace of its own, so its steps do not mix with the observer's entries, which
  // are compared exactly below.
  std::vector<std::string> sourceTrace;
  TracingDataSource source("device", sourceTrace);
  source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kMediaCol))}, true);
    caps.AddSupportedFeatures(FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kMediaCol))),
                              {FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kWeight))}, true);
    // The values written later, 64 and 90, both lie within this range of 50 to 300.
    caps.SetListOfRanges(weight, {RangeOfInteger(50, 300)}, false);
  };
  std::vector<DataSource*> sources{&source};
  model.manager->PopulateFromSourceData(sources, true);

  std::vector<std::string> trace;
  TracingObserver observer(trace);
  SettingsInstanceId const current(DataModelIds::SETTINGS_CURRENT);
  FeatureChangeId const changed(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
  // Registered only after population, so the changes made while the model is filled are not
  // counted.
  model.manager->RegisterObserver(observer, current, weight, changed, kPriority);
  EXPECT_THROW(
      {
        MassSetScope scope(*model.manager);
        model.manager->GetIntegerFeature(weight).SetValue(64);
        EXPECT_TRUE(trace.empty());
        throw std::runtime_error("a service fails");
      },
      std::runtime_error);
  // The scope is destroyed while the exception unwinds the block, so its held notification has
  // arrived by now. Inside the block the trace was still empty after the value was written.
  EXPECT_EQ(trace, (std::vector<std::string>{"change:22003"}));
  int grams = 0;
  model.manager->GetIntegerFeature(weight).GetValue(grams, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  EXPECT_EQ(grams, 64);
  // This write happens outside any scope. Its entry must be there without a call to
  // NotifyObservers, which would not be so if the count of open mass changes were still above
  // zero.
  model.manager->GetIntegerFeature(weight).SetValue(90);
  EXPECT_EQ(trace, (std::vector<std::string>{"change:22003", "change:22003"}));
  // The observer and its trace are declared after the model and are destroyed first, so the
  // registration has to end here.
  model.manager->UnregisterObserver(observer, current, weight, changed, kPriority);
}

}  // namespace

// The manager's restriction operations reach the first-generation engine's host (set, remove,
// active), and the data model's integrator answers IsMkIIEngineInUse as its MkII engine does.
TEST(DataModelManagerMembers, RestrictionsReachTheEngineHostAndTheIntegratorAnswersMkII) {
  ManagerFixture model;
  DataModelManager& m = *model.manager;
  EXPECT_FALSE(m.AreFeatureRestrictionsActiveForConstraints());  // no engine yet
  IConstraintsIntegratorMkII& integrator = m.GetConstraintsIntegrator();
  // Going down to the host allows the manager's answer and the host's own state to be compared. A
  // cast to a reference raises std::bad_cast if the object is of another type.
  auto& host = dynamic_cast<ConstraintEngineHost&>(*dynamic_cast<ConstraintEngine&>(integrator).GetConstraintEngineHost());
  FeatureIdWithContext const media(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(6)));
  FeatureIdWithContext const alt(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(7)));
  // The list names the features that stay within the restrictions: media is inside and alt, which
  // is not listed, is outside.
  m.SetFeatureRestrictionsForConstraints({media});
  EXPECT_TRUE(m.AreFeatureRestrictionsActiveForConstraints());
  EXPECT_TRUE(host.AreFeatureRestrictionsActive());
  EXPECT_TRUE(host.IsFeatureWithinRestrictions(media));
  EXPECT_FALSE(host.IsFeatureWithinRestrictions(alt));
  m.RemoveFeatureRestrictionsForConstraints();
  EXPECT_FALSE(m.AreFeatureRestrictionsActiveForConstraints());
  // With no restrictions active a feature that was outside before counts as inside again, so the
  // same question about alt now gets the opposite answer.
  EXPECT_TRUE(host.IsFeatureWithinRestrictions(alt));
  // Stops the test on a null engine, since the next line dereferences the pointer. That line
  // compares the two answers with each other and not with a fixed value.
  ASSERT_NE(m.GetConstraintEngineMkII(), nullptr);
  EXPECT_EQ(integrator.IsMkIIEngineInUse(), m.GetConstraintEngineMkII()->IsMkIIEngineInUse());
}

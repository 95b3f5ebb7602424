// DataModelManager: construction, the lazy members, population from data sources, the
// DEFAULT_ALL event and the feature-services slots the manager serves.
#include "DataModelManager.h"

#include <typeinfo>

#include "ApplicationFeatureServicesBase.h"
#include "BasicExecutionContext.h"
#include "CapabilitiesManager.h"
#include "CbrDataSource.h"
#include "CbrServices.h"
#include "ConstraintEngine.h"
#include "ConstraintEngineHost.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintEngineMkIIHost.h"
#include "StateInfoManager.h"
#include "DataSource.h"
#include "DefaultSettings.h"
#include "EventNotification.h"
#include "EventObserverSubject.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureContextTracker.h"
#include "FeatureRefComponents.h"
#include "ImageOverlayHandler.h"
#include "JobTypeHandler.h"
#include "ListOfFeaturesRef.h"
#include "MediaHandler.h"
#include "MediaWeightHandler.h"
#include "NamedPaperServices.h"
#include "PrintJotfDataSource.h"
#include "PrintWith.h"
#include "RequiredFeatureHandler.h"
#include "ResolutionHandler.h"
#include "Settings.h"
#include "SettingsContext.h"
#include "SettingsImporter.h"
#include "SettingsValidationAttributeFilter.h"
#include "SpecialPagesDataSource.h"
#include "SpecialPagesServices.h"
#include "StatusFeatureManager.h"
#include "SupportedFeatureNotificationManager.h"
#include "TransactionManager.h"
#include "Transactor.h"
#include "UpgradeImportedDataHandler.h"

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\DataModelManager.cpp";

// The result is an owning guard, so callers keep it in a named local whose scope is the step it
// describes. A discarded result would be destroyed at the end of the statement and cover nothing.
// The extra blocks in the phases below exist to end one context before the next begins.
ExecutionContextLifetime Trace(ExecutionContextIdEnum id, WCHAR const* function, int line) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(id, CXString(kSourceFile), CXString(function),
                                                                          line, false, CXString()));
}

/// One level of held-back feature-change delivery. Release ends it the normal way, with the
/// delivery that follows; when an exception leaves the holder first, the destructor ends the
/// level without letting a failing observer hide the exception, so no count outlives the failure.
class DeliveryHold {
 public:
  // Takes one level at once. It is given back once, either by Release or by the destructor. The
  // parameter is a reference, so a null m_observers can only mean that the level has already been
  // given back.
  explicit DeliveryHold(FeatureChangeObserverManager& observers) : m_observers(&observers) {
    observers.DisableObserverNotification();
  }
  // A copy would give back the same level twice for a single DisableObserverNotification.
  DeliveryHold(DeliveryHold const&) = delete;
  DeliveryHold& operator=(DeliveryHold const&) = delete;
  // Does nothing after Release. Otherwise it runs because an exception, or an early return, left
  // the scope with delivery still held.
  ~DeliveryHold() {
    if (m_observers == nullptr) return;
    // Destructors are noexcept by default, and this one may run during unwinding, so an exception
    // that left it would terminate the process.
    try {
      m_observers->EnableObserverNotification();
    } catch (...) {
      // The failure already on its way is the one the caller hears of.
    }
  }

  /// Ends the hold through `end` (which resumes delivery); the hold is over even if `end` throws.
  template <typename End>
  void Release(End&& end) {
    // Cleared before the call, so that when `end` throws, the destructor finds null and does not
    // give the level back a second time.
    m_observers = nullptr;
    end();
  }

 private:
  // Not owned; null once Release has been called.
  FeatureChangeObserverManager* m_observers;
};

}  // namespace

// Builds the parts that need only the loader, the observer managers or nothing; whatever needs the
// manager itself is left to the lazy accessors. Members are initialised in the order the class
// declares them, not in the order written here, so the observer managers have to be declared
// before the upgrade services and the context tracker that take them. The loader and the
// application services are kept as bare pointers and must outlive the model.
DataModelManager::DataModelManager(DataModelIds::DataModelModeEnum mode, CXString const& dataFilesRoot,
                                   ProductStringLoader& loader, ApplicationFeatureServicesBase* applicationServices,
                                   bool allReadOnly, bool quietModel)
    : m_featureChangeObservers(CXString(u"DataModelFeatureChangeObserverManager")),
      m_eventObservers(CXString(u"DataModelEventObserverManager")),
      m_upgradeServices(m_eventObservers),
      m_featureContextTracker(std::make_unique<FeatureContextTracker>(m_featureChangeObservers)),
      m_mediaWeightHandler(std::make_unique<MediaWeightHandler>(loader)),
      m_specialPagesDataSource(std::make_unique<SpecialPagesDataSource>()),
      m_jotfDataSource(std::make_unique<PrintJotfDataSource>()),
      m_cbrDataSource(std::make_unique<CbrDataSource>()),
      m_resolutionHandler(std::make_unique<ResolutionHandler>()),
      m_imageOverlayHandler(std::make_unique<ImageOverlayHandler>()),
      m_upgradeHandler(std::make_unique<UpgradeImportedDataHandler>()),
      m_jobTypeHandler(std::make_unique<JobTypeHandler>()),
      m_eMode(mode),
      m_bAllReadOnly(allReadOnly),
      m_dataFilesRoot(dataFilesRoot),
      m_pLoader(&loader),
      m_pApplicationServices(applicationServices),
      m_bQuietModel(quietModel) {}

// The members go in reverse order of declaration, after the application services let go of the
// model; the host's data sources are not touched.
DataModelManager::~DataModelManager() {
  // Runs in the destructor's body, while every member still exists. The application services are
  // not owned and must still be alive at this point.
  if (m_pApplicationServices != nullptr) {
    try {
      m_pApplicationServices->Attach(nullptr, nullptr, nullptr, nullptr);
    } catch (...) {
      // A destructor must not throw; the model goes away regardless.
    }
  }
  // Reset by hand so that it goes while the observer managers and all other members are still
  // there, wherever the class declares it.
  m_featureChangeDebugger.reset();
}

// ---- Lazy members ----

CapabilitiesManager& DataModelManager::GetCapabilitiesManager() {
  // The member is set only after the constructor has returned, so the CapabilitiesManager
  // constructor must not come back here through `*this`: it would find the member still empty and
  // start a second one. The same holds for the other lazy accessors that pass the manager on.
  if (!m_capabilities) {
    m_capabilities = std::make_unique<CapabilitiesManager>(*this, m_eMode, m_bAllReadOnly, &m_featureChangeObservers);
  }
  return *m_capabilities;
}

// A const call can therefore build the capabilities. The cast is valid as long as the manager
// itself was not created as a const object.
CapabilitiesManager const& DataModelManager::GetCapabilitiesRef() const {
  return const_cast<DataModelManager*>(this)->GetCapabilitiesManager();
}

// The capabilities manager is itself the policies object, so asking for the policies builds the
// capabilities if they do not exist yet.
FeaturePolicies const& DataModelManager::GetFeaturePoliciesRef() const { return GetCapabilitiesRef(); }

DefaultSettings& DataModelManager::GetPrivateDefaultSettings() {
  if (!m_defaultSettings) {
    // Default settings depend on the capabilities, which are therefore built first; the
    // capabilities must not ask for the defaults while they are being constructed.
    FeaturePolicies const& policies = GetCapabilitiesManager();
    m_defaultSettings = std::make_unique<DefaultSettings>(this, &policies, &m_featureChangeObservers, &m_eventObservers);
  }
  return *m_defaultSettings;
}

DefaultSettings const& DataModelManager::GetDefaultSettingsRef() const {
  return const_cast<DataModelManager*>(this)->GetPrivateDefaultSettings();
}

Settings& DataModelManager::GetCurrentSettingsRef() {
  if (!m_currentSettings) {
    FeaturePolicies const& policies = GetCapabilitiesManager();
    // The manager is passed twice because it fills two different roles of the context. The context
    // is a local, but the observer managers, policies and upgrade services it points to are parts
    // of the model.
    SettingsContext const context(SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), &m_featureChangeObservers,
                                  &m_eventObservers, this, nullptr, this, &policies, &m_upgradeServices, false,
                                  DataModelIds::IOECONTEXT_EXCLUSIVE);
    m_currentSettings = std::make_unique<Settings>(context);
  }
  return *m_currentSettings;
}

TransactionManager& DataModelManager::GetTransactionManagerRef() {
  if (!m_transactionManager) {
    // Stored before the root is wired up, so that a request for the transaction manager made
    // during the steps below gets this instance and does not build another.
    m_transactionManager = std::make_unique<TransactionManager>(*this, 1U);
    // The root has the job's path: a transactor below a parent without a path records nothing,
    // so a root without one left every change of the current settings beyond undo.
    const FeatureIdWithContext jobPath;
    SharedPtr<Transactor> root(new Transactor(m_transactionManager.get(), &GetFeaturePoliciesRef(), &jobPath));
    m_transactionManager->SetRootTransactor(root);
    // Links the current settings to the root transactor, building them if needed. They get a bare
    // pointer, so the transactor has to be kept alive by the transaction manager after the local
    // `root` is gone.
    GetCurrentSettingsRef().GetRootAttribute().ProcessParentTransactorChange(root.Get());
  }
  return *m_transactionManager;
}

MediaHandler& DataModelManager::GetMediaHandler() {
  if (!m_mediaHandler) {
    // Happens only when the handler is first built, before the handler receives the same services.
    // Later calls leave the application services as they are.
    if (m_pApplicationServices != nullptr) m_pApplicationServices->Reset();
    m_mediaHandler = std::make_unique<MediaHandler>(*m_pLoader, *this, m_pApplicationServices);
  }
  return *m_mediaHandler;
}

SupportedFeatureNotificationManager& DataModelManager::GetSupportedFeatureNotificationManager() {
  if (!m_supportedFeatureNotificationManager) {
    // Asking for this manager builds the capabilities as well, but neither the current nor the
    // default settings; those are added by instance id during population.
    m_supportedFeatureNotificationManager =
        std::make_unique<SupportedFeatureNotificationManager>(*this, GetCapabilitiesManager());
  }
  return *m_supportedFeatureNotificationManager;
}

RequiredFeatureHandler& DataModelManager::GetRequiredFeatureHandler() {
  if (!m_requiredFeatureHandler) {
    // The named local fixes the order: the capabilities exist before the current settings are
    // asked for, whereas the order in which call arguments are evaluated is not defined.
    CapabilitiesManager& capabilities = GetCapabilitiesManager();
    m_requiredFeatureHandler = std::make_unique<RequiredFeatureHandler>(*this, capabilities, GetCurrentSettingsRef());
  }
  return *m_requiredFeatureHandler;
}

StatusFeatureManager& DataModelManager::GetStatusFeatureManager() {
  if (!m_statusFeatureManager) {
    // The three parts are built first because the manager stores their addresses. Those stay valid
    // because each part is held by a unique_ptr member that is filled once and not replaced.
    Settings& current = GetCurrentSettingsRef();
    DefaultSettings& defaults = GetPrivateDefaultSettings();
    CapabilitiesManager& capabilities = GetCapabilitiesManager();
    m_statusFeatureManager = std::make_unique<StatusFeatureManager>(
        StatusFeatureManager{false, &capabilities, &defaults, &current});
  }
  return *m_statusFeatureManager;
}

SpecialPagesServices& DataModelManager::GetSpecialPagesServices() {
  if (!m_specialPagesServices) {
    auto context = Trace(ECIE_INIT_SPECIAL_PAGES_SERVICES, u"DataModelManager::GetSpecialPagesServices", __LINE__);
    // Listing the components brings the current settings, the capabilities and the default
    // settings into being. These services always work on the current settings;
    // GetTemporarySpecialPagesServicesForSpecificSettings makes one for another instance.
    FeatureRefComponents const components(*this, GetCurrentSettingsRef(), GetFeaturePoliciesRef(),
                                          GetCapabilitiesManager(), GetPrivateDefaultSettings());
    m_specialPagesServices = std::make_unique<SpecialPagesServices>(components);
  }
  return *m_specialPagesServices;
}

NamedPaperServices& DataModelManager::GetNamedPaperServices() {
  if (!m_namedPaperServices) {
    FeatureRefComponents const components(*this, GetCurrentSettingsRef(), GetFeaturePoliciesRef(),
                                          GetCapabilitiesManager(), GetPrivateDefaultSettings());
    // One translator for each stock list, printer and user; both are moved into the services,
    // which own them from then on.
    std::unique_ptr<VcdlTranslator> printerStocks = GetVcdlTranslator(VcdlTranslator::EVCDL_PRINTER_STOCKS);
    std::unique_ptr<VcdlTranslator> userStocks = GetVcdlTranslator(VcdlTranslator::EVCDL_USER_STOCKS);
    m_namedPaperServices =
        std::make_unique<NamedPaperServices>(components, std::move(printerStocks), std::move(userStocks));
  }
  return *m_namedPaperServices;
}

CbrServices& DataModelManager::GetCbrServices() {
  if (!m_cbrServices) {
    // Asking for the CBR services also builds the constraint engines when they do not exist yet.
    // The data source passed below is the same object that PopulateFromSourceData puts in the list
    // of sources.
    IConstraintsIntegratorMkII& constraints = GetConstraintsIntegrator();
    m_cbrServices = std::make_unique<CbrServices>(*m_cbrDataSource, constraints, m_eventObservers, *this,
                                                  GetFeaturePoliciesRef(), *this, m_upgradeServices, *m_pLoader);
  }
  return *m_cbrServices;
}

PrintWith& DataModelManager::GetPrintWith() {
  if (!m_printWith) m_printWith = std::make_unique<PrintWith>();
  return *m_printWith;
}

// Builds both engines in one go and joins them: the MkII engine and the ConstraintEngineHost share
// one MkII host, and the ConstraintEngine gets the MkII engine as a bare pointer. The other
// constraint methods test the members directly so as not to trigger this, except
// AddOptionConstrAlias.
IConstraintsIntegratorMkII& DataModelManager::GetConstraintsIntegrator() {
  if (m_constraintsIntegrator) return *m_constraintsIntegrator;
  SharedPtr<ConstraintEngineMkIIHost> mkIIHost(new ConstraintEngineMkIIHost(*this));
  // The cast yields a second shared pointer to the same host under its interface type, so both
  // engines see one set of records.
  m_engineMkII = std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(mkIIHost, SharedPtrStaticCast));
  Settings& current = GetCurrentSettingsRef();
  CapabilitiesManager& capabilities = GetCapabilitiesManager();
  // Declared through the interface type because Create takes the pointer by reference and a
  // unique_ptr to the derived class would not bind to it.
  std::unique_ptr<IConstraintEngineHost> host = std::make_unique<ConstraintEngineHost>(
      current, capabilities, GetFeaturePoliciesRef(), static_cast<SourceDataIntegratorInterfaces&>(*this), mkIIHost);
  std::unique_ptr<ConstraintEngine> engine = ConstraintEngine::Create(host, m_engineMkII.get());
  // Closes the circle: the host had to exist before the engine, so it learns of the engine only
  // now. The host is fetched back from the engine, since Create may have emptied the local
  // pointer. The downcast is valid because the object made above is a ConstraintEngineHost.
  static_cast<ConstraintEngineHost*>(engine->GetConstraintEngineHost())->SetEngine(engine.get());
  // Moving the unique_ptr leaves the engine at its address, so the pointer given to the host stays
  // valid. The member is set last: if an earlier step throws, it stays null and the next call
  // builds both engines anew. The static casts to ConstraintEngine elsewhere rely on this being
  // what is stored here.
  m_constraintsIntegrator = std::move(engine);
  return *m_constraintsIntegrator;
}

// ---- Population ----

void DataModelManager::PopulateFromSourceData(std::vector<DataSource*>& sources, bool addOwnSources) {
  // Comes before anything is built or registered, so a debug build refuses the wrong thread while
  // the model is still untouched.
  CheckThread(u"DataModelManager::PopulateFromSourceData");
  auto context = Trace(ECIE_DM_POPULATE_FROM_SOURCE_DATA, u"DataModelManager::PopulateFromSourceData", __LINE__);
  // The quiet model's suspension is its own: nothing in population ends it.
  if (m_bQuietModel) m_featureChangeObservers.DisableObserverNotification();

  // The pointers are added to the caller's own vector, which is longer when the call returns and
  // does not own them. Their order matters: each phase walks the list from front to back, so the
  // caller's sources come before the model's own, and a later source can override what an earlier
  // one has set.
  if (addOwnSources) {
    sources.push_back(m_jobTypeHandler.get());
    sources.push_back(&GetPrintWith());
    sources.push_back(&GetMediaHandler());
    sources.push_back(m_mediaWeightHandler.get());
    sources.push_back(m_specialPagesDataSource.get());
    sources.push_back(m_jotfDataSource.get());
    sources.push_back(m_cbrDataSource.get());
    sources.push_back(m_resolutionHandler.get());
    sources.push_back(m_imageOverlayHandler.get());
  }
  // These two take part even when the caller does not want the model's own sources.
  sources.push_back(m_featureContextTracker.get());
  sources.push_back(m_upgradeHandler.get());

  // Has to come before the phases, so that the sources added here go through registration,
  // integration and updating like the others.
  AllowDataSourcesToProvideAdditionalDataSourceObjects(sources);
  IntegratePhase(sources);
  // Called only to build the services, at a point where the defaults are populated and the sources
  // have not yet updated the current settings.
  GetSpecialPagesServices();
  SettingsPhase(sources);

  // Registered only after both phases, so a DEFAULT_ALL event raised during population does not
  // reach HandleDefaultAll.
  m_eventObservers.RegisterObserver(*this, EventObserverSubject(EventId(DataModelIds::EVENT_DRIVER_DEFAULT_ALL)),
                                    OBSERVER_PRIORITY_MANAGER_DEFAULT_ALL);
  m_eventObservers.RegisterObserver(*this, EventObserverSubject(EventId(DataModelIds::EVENT_DRIVER_UI_MAIN_OK)),
                                    OBSERVER_PRIORITY_MANAGER_UI_MAIN_OK);

  // The context has to be in place before the event, so that whatever the observers do in answer
  // runs under it.
  auto canUpdate = Trace(ECIE_EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DM_INIT, u"DataModelManager::PopulateFromSourceData",
                         __LINE__);
  m_eventObservers.ProcessEventNotification(
      EventNotification(EventId(DataModelIds::EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT)));
  // Last, so that the changes made by observers of the event just sent are covered too.
  ForgetDeliveredNotifications();
}

void DataModelManager::ForgetDeliveredNotifications() {
  // Population announces every setting it makes; their paths need not outlive the delivery.
  GetCurrentSettingsRef().ForgetDeliveredNotifications();
  // The capabilities keep a settings instance of their own, which has announced its changes like
  // the others.
  GetCapabilitiesRef().GetWorkingSettings().ForgetDeliveredNotifications();
  DefaultSettings& defaults = GetDefaultSettingsRef();
  for (DataModelIds::DefaultSettingsEnum instance :
       {DataModelIds::DEFAULT_SETTINGS_STANDARD, DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN,
        DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL, DataModelIds::DEFAULT_SETTINGS_PRINTER})
    defaults.GetSettings(instance).ForgetDeliveredNotifications();
}

// Fills capabilities and defaults from the sources. The sources register first, integrate under
// one hold on delivery, hear of the result when the hold ends, and only then unregister.
void DataModelManager::IntegratePhase(std::vector<DataSource*> const& sources) {
  auto block = Trace(ECIE_DM_INTEGRATE_SOURCE_DATA_BLOCK, u"DataModelManager::IntegratePhase", __LINE__);
  AllowDataSourcesToRegisterForIntegrateSourceDataChanges(sources);
  AllowDataSourcesToSaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(sources);
  // Gathers the changes of all sources into one delivery. In a quiet model this is the second
  // level: the count goes from 1 to 2 here and back to 1 at the release, so nothing is delivered.
  DeliveryHold massSet(m_featureChangeObservers);
  IntegrateSourceDataFromDataSources(sources);
  {
    auto enable = Trace(ECIE_ENABLE_SUPPORTED_FEATURE_NOTIFICATIONS_FOR_DEFAULT_SETTINGS,
                        u"DataModelManager::IntegratePhase", __LINE__);
    // Set up while delivery is still held, so that the default settings are already managed when
    // the changes from integration go out. The instance is populated before it is added.
    SupportedFeatureNotificationManager& supported = GetSupportedFeatureNotificationManager();
    supported.PopulateFromSourceData(SettingsInstanceId(DataModelIds::SETTINGS_DEFAULT));
    supported.AddManagedSettingsInstance(SettingsInstanceId(DataModelIds::SETTINGS_DEFAULT));
  }
  {
    auto sending = Trace(ECIE_SEND_NOTIFICATIONS_AFTER_INTEGRATE_SOURCE_DATA, u"DataModelManager::IntegratePhase",
                         __LINE__);
    // Everything below runs after the observers have been told. If an observer throws here, the
    // defaults are not marked as populated.
    massSet.Release([this] { EndMassSet(); });
    DefaultSettings& defaults = GetPrivateDefaultSettings();
    defaults.SetPopulated(true);
    // The defaults are marked as populated before this step runs. The argument is true only when
    // the standard defaults are the active ones.
    defaults.PostProcessActiveDefaultsChange(defaults.GetActiveDefaults() == DataModelIds::DEFAULT_SETTINGS_STANDARD);
    // GetDefaultSettings reads this member: during integration the sources are given the instance
    // it named before, from now on whichever defaults are active.
    m_eDefaultsForDataSources = DataModelIds::DEFAULT_SETTINGS_ACTIVE;
    GetCapabilitiesManager().SetIntegrationComplete(true);
  }
  // Not before the release above, or the sources would miss the changes that integration has made.
  AllowDataSourcesToUnregisterForIntegrateSourceDataChanges(sources);
}

// Fills the current settings: active defaults first, then the sources' own updates, then
// validation. It relies on IntegratePhase having populated the defaults and completed the
// capabilities.
void DataModelManager::SettingsPhase(std::vector<DataSource*> const& sources) {
  auto block = Trace(ECIE_DM_UPDATE_CURRENT_SETTINGS_BLOCK, u"DataModelManager::SettingsPhase", __LINE__);
  AllowDataSourcesToRegisterForUpdateCurrentSettingsChanges(sources);
  AllowDataSourcesToSaveFeatureServicesReferenceForUpgradeHandling(sources);
  // A quiet model leaves its constraint engines uninitialised; it skips capability validation as
  // well.
  if (!m_bQuietModel) InitializeConstraintEngine();
  GetRequiredFeatureHandler().StartEnforcingRequiredFeatures();

  Settings& current = GetCurrentSettingsRef();
  DefaultSettings& defaults = GetPrivateDefaultSettings();
  FeatureChangeObserverManager::SharedPath const root(
      new FeatureIdWithContext(FeatureId(DataModelIds::FE_TLMD_JOB)));
  // Staged before the hold begins, and for the job root as a whole. The facade's RegisterObserver
  // overload without a change id leaves this kind of change out, so an observer has to ask for it
  // by id.
  m_featureChangeObservers.AddNotification(SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), root,
                                           FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
  DeliveryHold held(m_featureChangeObservers);
  {
    auto assign = Trace(ECIE_INIT_CURRENT_SETTINGS_FROM_DEFAULTS, u"DataModelManager::SettingsPhase", __LINE__);
    // Assigns into the existing object and does not replace it, so the addresses that the status
    // feature manager and others were given stay valid.
    current = defaults.GetSettings(DataModelIds::DEFAULT_SETTINGS_ACTIVE);
  }
  // Set between the two steps on purpose: the current settings hold the defaults by now, and the
  // sources called next can already rely on that.
  GetStatusFeatureManager().currentSettingsInitialised = true;
  // Runs after the assignment, which would otherwise overwrite what the sources set.
  UpdateCurrentSettingsByDataSources(sources);
  {
    auto enable = Trace(ECIE_ENABLE_ALL_SUPPORTED_FEATURE_NOTIFICATION_INFRASTRUCTURE,
                        u"DataModelManager::SettingsPhase", __LINE__);
    SupportedFeatureNotificationManager& supported = GetSupportedFeatureNotificationManager();
    supported.PopulateFromSourceData(SettingsInstanceId(DataModelIds::SETTINGS_CURRENT));
    supported.AddManagedSettingsInstance(SettingsInstanceId(DataModelIds::SETTINGS_CURRENT));
    // Both instances get the manager only after it has been populated for the current settings,
    // and while delivery is still held.
    defaults.GetSettings(DataModelIds::DEFAULT_SETTINGS_ACTIVE).SetSupportedFeatureNotificationManager(&supported);
    current.SetSupportedFeatureNotificationManager(&supported);
  }
  {
    auto sending = Trace(ECIE_SEND_NOTIFICATIONS_AFTER_UPDATE_CURRENT_SETTINGS, u"DataModelManager::SettingsPhase",
                         __LINE__);
    // Ends the level directly at the observer manager, where the other holds go through
    // EndMassSet. The observers get the defaults and the sources' updates together.
    held.Release([this] { m_featureChangeObservers.EnableObserverNotification(); });
  }
  {
    auto validation = Trace(ECIE_ACTIVE_DEFAULTS_CAPABILITIES_VALIDATION, u"DataModelManager::SettingsPhase", __LINE__);
    // The defaults are corrected before the current settings. All three validations return at once
    // in a quiet model.
    ExecuteCapabilitiesValidationOnSettings(defaults.GetSettings(DataModelIds::DEFAULT_SETTINGS_ACTIVE),
                                            SettingsValidator::SVME_CORRECT_SETTINGS,
                                            FeatureServices::ERFE_ENFORCE_REQUIRED_FEATURES);
  }
  {
    auto validation =
        Trace(ECIE_SUPPLEMENTAL_DEFAULTS_CAPABILITIES_VALIDATION, u"DataModelManager::SettingsPhase", __LINE__);
    // The supplemental defaults have a correction mode of their own, and required features are not
    // enforced on them.
    ExecuteCapabilitiesValidationOnSettings(defaults.GetSettings(DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL),
                                            SettingsValidator::SVME_CORRECT_SUPPLEMENTAL_DEFAULTS,
                                            FeatureServices::ERFE_IGNORE_REQUIRED_FEATURES);
  }
  {
    auto validation = Trace(ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION, u"DataModelManager::SettingsPhase", __LINE__);
    ExecuteCapabilitiesValidationOnSettings(current, SettingsValidator::SVME_CORRECT_SETTINGS,
                                            FeatureServices::ERFE_ENFORCE_REQUIRED_FEATURES);
  }
  {
    auto initialized = Trace(ECIE_EVENT_CURRENT_SETTINGS_INITIALIZED, u"DataModelManager::SettingsPhase", __LINE__);
    // Sent after the last validation, so observers see corrected values, and before the sources
    // unregister, so they can still react to changes that follow from it.
    m_eventObservers.ProcessEventNotification(
        EventNotification(EventId(DataModelIds::EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED)));
  }
  AllowDataSourcesToUnregisterForUpdateCurrentSettingsChanges(sources);
}

namespace {

/// Pushes the per-source context and takes the source's dynamic type first, so that a null entry
/// raises std::bad_typeid before anything is called on it.
template <typename Call>
void ForSource(DataSource* source, ExecutionContextIdEnum id, WCHAR const* function, Call&& call) {
  // The line number is that of this helper, so it is the same for each source and phase; the id
  // and function name tell them apart.
  auto context = Trace(id, function, __LINE__);
  (void)typeid(*source);
  call(*source);
}

}  // namespace

// Works in rounds, each asking only the sources the previous round added. With sources 1 and 2,
// where 1 provides 3 and 3 provides 4, the first round collects 3, the nested call extends that
// list to 3, 4, and the result is 1, 2, 3, 4. Duplicates are not removed, and the recursion ends
// only when a round provides nothing, so a source must not provide one that has already been
// asked.
void DataModelManager::AllowDataSourcesToProvideAdditionalDataSourceObjects(std::vector<DataSource*>& sources) {
  std::vector<DataSource*> additional;
  for (DataSource* source : sources) {
    (void)typeid(*source);
    // A fresh vector for each source, so none sees or alters what another has provided.
    std::vector<DataSource*> provided;
    source->ProvideAdditionalDataSourceObjects(provided);
    additional.insert(additional.end(), provided.begin(), provided.end());
  }
  if (additional.empty()) return;
  AllowDataSourcesToProvideAdditionalDataSourceObjects(additional);
  // Added after the loop, since growing `sources` while walking it would invalidate the iterators.
  sources.insert(sources.end(), additional.begin(), additional.end());
}

void DataModelManager::AllowDataSourcesToRegisterForIntegrateSourceDataChanges(std::vector<DataSource*> const& sources) {
  for (DataSource* source : sources) {
    ForSource(source, ECIE_REGISTER_FOR_INTEGRATE_SOURCE_DATA,
              u"DataModelManager::AllowDataSourcesToRegisterForIntegrateSourceDataChanges",
              [this](DataSource& s) { s.RegisterForIntegrateSourceDataChanges(*this); });
  }
}

void DataModelManager::AllowDataSourcesToSaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    std::vector<DataSource*> const& sources) {
  for (DataSource* source : sources) {
    // The sources are handed the manager itself, not a copy. One that keeps the reference must not
    // use it after the model is destroyed.
    ForSource(source, ECIE_REGISTER_FOR_INTEGRATE_SOURCE_DATA,
              u"DataModelManager::AllowDataSourcesToSaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling",
              [this](DataSource& s) { s.SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(*this); });
  }
}

// Iterated by index over the count at the start, so that a source adding to the vector does not
// invalidate the walk.
void DataModelManager::IntegrateSourceDataFromDataSources(std::vector<DataSource*> const& sources) {
  auto outer = Trace(ECIE_INTEGRATE_SOURCE_DATA_FROM_DATA_SOURCES,
                     u"DataModelManager::IntegrateSourceDataFromDataSources", __LINE__);
  std::size_t const count = sources.size();
  for (std::size_t i = 0; i < count; ++i) {
    ForSource(sources[i], ECIE_INTEGRATE_SOURCE_DATA, u"DataModelManager::IntegrateSourceDataFromDataSources",
              [this](DataSource& s) { s.IntegrateSourceData(*this); });
  }
}

void DataModelManager::AllowDataSourcesToUnregisterForIntegrateSourceDataChanges(
    std::vector<DataSource*> const& sources) {
  for (DataSource* source : sources) {
    ForSource(source, ECIE_UNREGISTER_FOR_INTEGRATE_SOURCE_DATA,
              u"DataModelManager::AllowDataSourcesToUnregisterForIntegrateSourceDataChanges",
              [this](DataSource& s) { s.UnregisterForIntegrateSourceDataChanges(*this); });
  }
}

void DataModelManager::AllowDataSourcesToRegisterForUpdateCurrentSettingsChanges(
    std::vector<DataSource*> const& sources) {
  for (DataSource* source : sources) {
    ForSource(source, ECIE_REGISTER_FOR_UPDATE_CURRENT_SETTINGS,
              u"DataModelManager::AllowDataSourcesToRegisterForUpdateCurrentSettingsChanges",
              [this](DataSource& s) { s.RegisterForCurrentSettingsChanges(*this); });
  }
}

void DataModelManager::AllowDataSourcesToSaveFeatureServicesReferenceForUpgradeHandling(
    std::vector<DataSource*> const& sources) {
  for (DataSource* source : sources) {
    ForSource(source, ECIE_REGISTER_FOR_INTEGRATE_SOURCE_DATA,
              u"DataModelManager::AllowDataSourcesToSaveFeatureServicesReferenceForUpgradeHandling",
              [this](DataSource& s) { s.SaveFeatureServicesReferenceForUpgradeHandling(*this); });
  }
}

void DataModelManager::UpdateCurrentSettingsByDataSources(std::vector<DataSource*> const& sources) {
  auto outer = Trace(ECIE_UPDATE_CURRENT_SETTINGS_BY_DATA_SOURCES, u"DataModelManager::UpdateCurrentSettingsByDataSources",
                     __LINE__);
  // Fixed at the start, as in IntegrateSourceDataFromDataSources: a source added to the vector
  // during the walk is not updated.
  std::size_t const count = sources.size();
  for (std::size_t i = 0; i < count; ++i) {
    ForSource(sources[i], ECIE_UPDATE_CURRENT_SETTINGS, u"DataModelManager::UpdateCurrentSettingsByDataSources",
              [this](DataSource& s) { s.UpdateCurrentSettings(*this); });
  }
}

void DataModelManager::AllowDataSourcesToUnregisterForUpdateCurrentSettingsChanges(
    std::vector<DataSource*> const& sources) {
  for (DataSource* source : sources) {
    ForSource(source, ECIE_UNREGISTER_FOR_UPDATE_CURRENT_SETTINGS,
              u"DataModelManager::AllowDataSourcesToUnregisterForUpdateCurrentSettingsChanges",
              [this](DataSource& s) { s.UnregisterForCurrentSettingsChanges(*this); });
  }
}

// Initialises the engines that exist but builds none: if nothing has called
// GetConstraintsIntegrator by this point, it does nothing.
void DataModelManager::InitializeConstraintEngine() {
  auto context = Trace(ECIE_DATAMODEL_INITIALIZE_CONSTRAINT_ENGINE, u"DataModelManager::InitializeConstraintEngine",
                       __LINE__);
  if (m_constraintsIntegrator) {
    auto& engine = static_cast<ConstraintEngine&>(*m_constraintsIntegrator);
    ConstraintEngineHost& host = *static_cast<ConstraintEngineHost*>(engine.GetConstraintEngineHost());
    host.Initialize(engine, m_featureChangeObservers, m_eventObservers);
    // Follows Initialize, which has connected the host to this engine and to both observer
    // managers.
    host.ProvideFeatureOrder(engine);
  }
  // Tested on its own, since GetConstraintsIntegrator stores this engine before the other one.
  if (m_engineMkII) m_engineMkII->Initialize();
}

// ---- Validation and the DEFAULT_ALL event ----

void DataModelManager::ExecuteCapabilitiesValidationOnSettings(Settings& settings,
                                                               SettingsValidator::SettingsValidatorModeEnum mode,
                                                               FeatureServices::EnforceRequiredFeaturesEnum enforce) {
  if (m_bQuietModel) return;
  // Observers get the corrections in one delivery. The hold nests: called from HandleDefaultAll,
  // the count goes from 1 to 2 and back to 1, so delivery waits for the outer release.
  DeliveryHold massSet(m_featureChangeObservers);
  auto filter = std::make_unique<SettingsValidationAttributeFilter>(&GetFeaturePoliciesRef(),
                                                                    DataModelIds::IOECONTEXT_INCLUSIVE,
                                                                    DataModelIds::IOEFE_INCLUSIVE);
  // The validator takes over the filter and corrects `settings` in place.
  SettingsValidator validator(GetCapabilitiesManager(), std::move(filter), settings);
  validator.ValidateSettings(mode, enforce);
  auto sending = Trace(ECIE_SEND_NOTIFICATIONS_AFTER_CAPABILITIES_VALIDATION,
                       u"DataModelManager::ExecuteCapabilitiesValidationOnSettings", __LINE__);
  massSet.Release([this] { EndMassSet(); });
}

// The cast gives null for notifications that are not events, and those are ignored, as is any
// event but DEFAULT_ALL.
void DataModelManager::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* event = dynamic_cast<EventNotification const*>(&notification);
  if (event == nullptr || event->GetEventId().GetEventEnum() != DataModelIds::EVENT_DRIVER_DEFAULT_ALL) return;
  HandleDefaultAll();
}

// Puts the current settings back to the active defaults. Import, validation and the completed
// event all run under one hold, so observers see only the final values and not the steps between.
void DataModelManager::HandleDefaultAll() {
  auto context = Trace(ECIE_EVENT_DRIVER_DEFAULT_ALL, u"DataModelManager::HandleDefaultAll", __LINE__);
  // The stored results belong to the settings about to be replaced, so they go before the import.
  // Without an engine there is nothing to clear, and none is built for it.
  if (m_constraintsIntegrator) static_cast<ConstraintEngine&>(*m_constraintsIntegrator).ClearListOfPreviousResults();
  DeliveryHold massSet(m_featureChangeObservers);
  {
    auto import = Trace(ECIE_IMPORT_ACTIVE_DEFAULT_SETTINGS, u"DataModelManager::HandleDefaultAll", __LINE__);
    // Only what the filter lets through is imported, so other features keep their current values.
    // SettingsPhase, in contrast, assigns the active defaults as a whole.
    SettingsImporter importer(CreateAttributeFilter(DataModelIds::FPE_DRIVER_DEFAULTS_FEATURES,
                                                    DataModelIds::IOECONTEXT_EXCLUSIVE, DataModelIds::IOEFE_INCLUSIVE),
                              GetCurrentSettingsRef());
    importer.ImportSettings(GetPrivateDefaultSettings().GetSettings(DataModelIds::DEFAULT_SETTINGS_ACTIVE));
  }
  // Its own EndMassSet ends just the inner level, so the corrections wait for the release below.
  ExecuteCapabilitiesValidationOnCurrentSettings(FeatureServices::ERFE_ENFORCE_REQUIRED_FEATURES);
  ClearPrevious();
  // Sent while delivery is still held, so that changes made by its observers go out together with
  // the import.
  m_eventObservers.ProcessEventNotification(EventNotification(EventId(DataModelIds::EVENT_DRIVER_DEFAULT_ALL_COMPLETED)));
  auto sending = Trace(ECIE_SEND_NOTIFICATIONS_AFTER_DEFAULT_ALL_EVENT, u"DataModelManager::HandleDefaultAll", __LINE__);
  massSet.Release([this] { EndMassSet(); });
  // Outside the hold, after the observers have heard of the new values, so its own changes are not
  // part of that delivery.
  GetMediaHandler().ResetOutputSizeToMatchApplicationSize();
}

// ---- Constraint slots ----

void DataModelManager::ClearPrevious() {
  if (m_engineMkII) m_engineMkII->GetHost().ClearPreviousOfFeatureRecords();
}

// Prefers the MkII engine, but only while that engine says it is in use; otherwise the
// ConstraintEngine answers. The caller gets a bare pointer that it does not own. Null means that
// GetConstraintsIntegrator has not completed yet, and asking here does not build the engines.
IStateInfoManager* DataModelManager::GetStateInfoManagerPtr() {
  if (m_engineMkII && m_engineMkII->IsMkIIEngineInUse()) return m_engineMkII->GetStateInfoManager();
  if (m_constraintsIntegrator) return static_cast<ConstraintEngine&>(*m_constraintsIntegrator).GetStateInfoManager().Get();
  return nullptr;
}

void DataModelManager::AddOptionConstrAlias(FeatureIdWithContext const& feature, ValueId const& value,
                                            FeatureIdWithContext const& aliasFeature, ValueId const& aliasValue) {
  // Builds the engines if needed, unlike the restriction methods below, so an alias given early is
  // not lost. A reference cast cannot give null; it throws std::bad_cast if the integrator is of
  // another type.
  auto& engine = dynamic_cast<ConstraintEngine&>(GetConstraintsIntegrator());
  engine.AddOptionConstrAlias(feature, value, aliasFeature, aliasValue);
}

bool DataModelManager::AreFeatureRestrictionsActiveForConstraints() {
  if (!m_constraintsIntegrator) return false;
  return static_cast<ConstraintEngine&>(*m_constraintsIntegrator).AreFeatureRestrictionsActiveForConstraints();
}

void DataModelManager::SetFeatureRestrictionsForConstraints(std::vector<FeatureIdWithContext> const& features) {
  // Without an engine the restrictions are dropped and not kept for one built later, so the engine
  // has to exist before this call.
  if (m_constraintsIntegrator) static_cast<ConstraintEngine&>(*m_constraintsIntegrator).SetFeatureRestrictionsForConstraints(features);
}

void DataModelManager::RemoveFeatureRestrictionsForConstraints() {
  if (m_constraintsIntegrator) static_cast<ConstraintEngine&>(*m_constraintsIntegrator).RemoveFeatureRestrictionsForConstraints();
}

// ---- SourceDataIntegratorInterfaces ----

void DataModelManager::ImportCBRs(ByteBuffer const& document, int deviceTimeDelta) {
  // The first import also builds the CBR services and, through them, the constraint engines.
  GetCbrServices().ImportCbrXmlData(document, deviceTimeDelta);
}

ICapabilitiesIntegrator& DataModelManager::GetCapabilitiesIntegrator() { return GetCapabilitiesManager(); }

ListOfFeaturesRef DataModelManager::DefaultsReference(DataModelIds::DefaultSettingsEnum kind) {
  // The reference is made over the stored instance itself and not over a copy of its values.
  return GetFeaturesFromSettings(GetPrivateDefaultSettings().GetSettings(kind));
}

// Which defaults this names depends on the phase: IntegratePhase switches the member to the active
// defaults once integration is done.
ListOfFeaturesRef DataModelManager::GetDefaultSettings() { return DefaultsReference(m_eDefaultsForDataSources); }

ListOfFeaturesRef DataModelManager::GetSupplementalDefaultSettings() {
  return DefaultsReference(DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL);
}

IDefaultSettings& DataModelManager::GetAdvancedDefaultSettingsInterface() { return GetPrivateDefaultSettings(); }

UpgradeServices& DataModelManager::GetUpgradeServices() { return m_upgradeServices; }

// Builds new services on each call and keeps none; the caller owns the result. For example,
// SETTINGS_PRINTER_DEFAULT selects the DEFAULT_SETTINGS_PRINTER instance, and the components below
// then point at those settings in place of the current ones.
std::unique_ptr<SpecialPagesServices> DataModelManager::GetTemporarySpecialPagesServicesForSpecificSettings(
    SettingsInstanceId settings) {
  auto context = Trace(ECIE_INIT_TEMPORARY_SPECIAL_PAGES_SERVICES,
                       u"DataModelManager::GetTemporarySpecialPagesServicesForSpecificSettings", __LINE__);
  DefaultSettings& defaults = GetPrivateDefaultSettings();
  // The starting choice is also the fallback, so an instance without a case of its own gets
  // services over the current settings and no error.
  Settings* target = &GetCurrentSettingsRef();
  switch (settings.GetSettingsEnum()) {
    case DataModelIds::SETTINGS_DEFAULT:
      target = &defaults.GetSettings(DataModelIds::DEFAULT_SETTINGS_ACTIVE);
      break;
    case DataModelIds::SETTINGS_SUPPLEMENTAL_DEFAULT:
      target = &defaults.GetSettings(DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL);
      break;
    case DataModelIds::SETTINGS_PRINTER_DEFAULT:
      target = &defaults.GetSettings(DataModelIds::DEFAULT_SETTINGS_PRINTER);
      break;
    default:
      // SETTINGS_CURRENT and every other instance: the facade's own components.
      break;
  }
  FeatureRefComponents const components(*this, *target, GetFeaturePoliciesRef(), GetCapabilitiesManager(), defaults);
  return std::make_unique<SpecialPagesServices>(components);
}

std::unique_ptr<SpecialPagesServices> DataModelManager::GetTemporarySpecialPagesServicesForDefaultSettings(
    SettingsInstanceId const& defaults) {
  // The id is not checked to be one of the defaults; any other falls back to the current settings.
  return GetTemporarySpecialPagesServicesForSpecificSettings(defaults);
}

// DataModelManager: owns one data model (capabilities, defaults, current settings, constraint
// engine, observer managers and the handlers every model has), populates it from the host's data
// sources, and serves the model's feature services.
#pragma once

#include <memory>
#include <vector>

#include "CXString.h"
#include "DataModelFeatureServices.h"
#include "EventObserverManager.h"
#include "FeatureChangeObserverManager.h"
#include "IObserver.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TranslatorUpgradeServices.h"

// Forward declarations are enough because the header uses these types only through pointers,
// references, smart pointers and function signatures. Code that calls a function returning one of
// them by value, such as PersistentAttributes or AttributeBytesRawList, must include the full
// definition itself.
class ApplicationFeatureServicesBase;
class AttributeBytesList;
class AttributeBytesNameSpaces;
class AttributeBytesRawList;
class CbrDataSource;
class ConstraintEngineMkII;
class DataSource;
class FeatureContextTracker;
class ImageOverlayHandler;
class JobTypeHandler;
class MediaWeightHandler;
class PersistentAttributes;
class PrintJotfDataSource;
class PrintWith;
class ProductStringLoader;
class RegistryKey;
class ResolutionHandler;
class SpecialPagesDataSource;
class UpgradeImportedDataHandler;

// One object plays three roles: data sources feed it through the integrator interface, the rest of
// the model reaches its services through the facade, and event observers notify it. A reference to
// any of these bases is therefore a reference to the manager and ends with its lifetime.
class DataModelManager : public SourceDataIntegratorInterfaces, public DataModelFeatureServices, public IObserver {
 public:
  /// Observer priorities of the manager's own event registrations.
  enum ManagerObserverPriorityEnum : unsigned int {
    // The two registrations carry different numbers, and ProcessNotification receives the priority
    // with each notification, so one handler can tell which registration it is being called for.
    OBSERVER_PRIORITY_MANAGER_UI_MAIN_OK = 26021,
    OBSERVER_PRIORITY_MANAGER_DEFAULT_ALL = 26022,
  };

  /// `allReadOnly` makes every feature report read-only; `quietModel` keeps feature-change
  /// delivery suspended from population on, skips the constraint engine and the validations.
  DataModelManager(DataModelIds::DataModelModeEnum mode, CXString const& dataFilesRoot, ProductStringLoader& loader,
                   ApplicationFeatureServicesBase* applicationServices, bool allReadOnly, bool quietModel);
  // Copying is ruled out because the manager hands out references to itself and to its members; a
  // copy would also need a second owner for everything held in unique_ptr.
  DataModelManager(DataModelManager const&) = delete;
  DataModelManager& operator=(DataModelManager const&) = delete;
  // Must be defined in a source file where the forward-declared types are complete, since
  // destroying a unique_ptr needs the full type. Members then go in reverse order of declaration:
  // settings first, then defaults, constraint objects and capabilities, and the observer managers
  // last. Reordering the members below changes this teardown.
  ~DataModelManager() override;

  /// The model's facade.
  FeatureServices& GetFeatureServices() { return *this; }

  /// Builds the model from `sources` (extended in place with the manager's own sources and with
  /// what the sources provide); the caller keeps its own sources.
  void PopulateFromSourceData(std::vector<DataSource*>& sources, bool addOwnSources);

  // ---- Lazy members: created on first use, never recreated ----
  CapabilitiesManager& GetCapabilitiesManager();
  // The non-const GetDefaultSettingsRef forwards here, so whichever of the two is called first
  // creates the object and both return the same one.
  DefaultSettings& GetPrivateDefaultSettings();
  PrintWith& GetPrintWith();

  using Kind = DataModelIds::FeaturesParticipatingInFormatEnum;
  using Contexts = DataModelIds::IncludeOrExcludeContextsEnum;
  using Meaning = DataModelIds::IncludeOrExcludeFeaturesEnum;
  using Source = AttributeTranslator::SourceOfTranslatorDataEnum;
  using ListAction = AttributeTranslator::ImportListOfValuesActionEnum;

  // Saved state of the whole model: attribute bytes in a buffer, a registry value, persistent attributes.
  static std::unique_ptr<DataModelManager> CreateReadOnlyDataModelFromStateData(
      ByteBuffer const& state, DataModelIds::DataModelModeEnum mode, CXString const& dataFilesRoot,
      ProductStringLoader& loader, ApplicationFeatureServicesBase* applicationServices, Source source, Kind kind,
      Contexts contexts, Meaning meaning);
  // Kind, contexts and meaning are the same three arguments that CreateAttributeFilter takes, and
  // together they describe which attributes take part. They recur through the state functions
  // below, so a change to their order or types has to be made in all of those signatures.
  void ExportDataModelState(ByteBuffer& state, Kind kind, Contexts contexts, Meaning meaning);
  void ExportDataModelState(RegistryKey& key, CXString const& valueName, Kind kind, Contexts contexts, Meaning meaning);
  void ImportDataModelState(ByteBuffer const& state, Source source, ListAction action, Kind kind, Contexts contexts,
                            Meaning meaning);
  // Unlike the buffer overload, this one has no source argument, so a caller that must state where
  // the data came from needs the buffer form.
  void ImportDataModelState(RegistryKey& key, CXString const& valueName, ListAction action, Kind kind,
                            Contexts contexts, Meaning meaning);
  void PopulateFromStateData(ByteBuffer const& state, Source source, ListAction action, Kind kind, Contexts contexts,
                             Meaning meaning);
  // Returned by value, so the caller owns an independent result object and needs no cleanup call.
  PersistentAttributes ExportDataModelPersistentAttributes(Kind kind, Contexts contexts, Meaning meaning);
  void ImportDataModelPersistentAttributes(PersistentAttributes const& attributes, Source source, ListAction action,
                                           Kind kind, Contexts contexts, Meaning meaning);
  void ExportDataModelNameSpaces(AttributeBytesNameSpaces& nameSpaces, Kind kind, Contexts contexts, Meaning meaning);
  void ImportDataModelNameSpaces(AttributeBytesNameSpaces const& nameSpaces, Source source, ListAction action,
                                 Kind kind, Contexts contexts, Meaning meaning);
  // The exports produce an AttributeBytesRawList while the matching imports take an
  // AttributeBytesList. These are two distinct types, so do not assume that an exported result can
  // be passed straight to an import.
  AttributeBytesRawList ExportCapabilitiesState(Kind kind, Contexts contexts, Meaning meaning);
  AttributeBytesRawList ExportCurrentSettingsState(Kind kind, Contexts contexts, Meaning meaning);
  AttributeBytesRawList ExportDefaultsState(DataModelIds::DefaultSettingsEnum defaults, Kind kind, Contexts contexts,
                                            Meaning meaning);
  // Takes no source argument, whereas the imports for current settings and defaults both require
  // one.
  void ImportCapabilitiesState(AttributeBytesList const& list, ListAction action, Kind kind, Contexts contexts,
                               Meaning meaning);
  void ImportCurrentSettingsState(AttributeBytesList const& list, Source source, ListAction action, Kind kind,
                                  Contexts contexts, Meaning meaning);
  void ImportDefaultsState(AttributeBytesList const& list, Source source, ListAction action,
                           DataModelIds::DefaultSettingsEnum defaults, Kind kind, Contexts contexts, Meaning meaning);
  // Chooses the settings through arguments instead of through the function name, so one call site
  // can serve capabilities, current settings and defaults alike. The defaults argument is part of
  // every call, whichever settings are chosen.
  AttributeBytesRawList ExportAttributeBytesRawList(DataModelIds::SettingsEnum settings,
                                                    DataModelIds::DefaultSettingsEnum defaults, Kind kind,
                                                    Contexts contexts, Meaning meaning);
  void ImportAttributeBytesList(AttributeBytesList const& list, Source source, ListAction action,
                                DataModelIds::SettingsEnum settings, DataModelIds::DefaultSettingsEnum defaults,
                                Kind kind, Contexts contexts, Meaning meaning);
  std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
      DataModelIds::SettingsEnum settings, DataModelIds::DefaultSettingsEnum defaults, Kind kind, Contexts contexts,
      Meaning meaning);
  // Works on a settings instance the caller supplies, so it can also serve one that the settings
  // and defaults selectors cannot name. The returned translator belongs to the caller.
  std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(Settings& settings, Kind kind,
                                                                                   Contexts contexts, Meaning meaning);
  // The filter arguments are absent because the caller has already fixed them when creating the
  // translator. The translator is borrowed for the call and stays with the caller.
  void ExportAttributeBytesRawListToRegistryKey(RegistryKey& key, CXString const& valueName,
                                                AttributeBytesListTranslator& translator);
  void ImportAttributeBytesRawListFromRegistryKey(RegistryKey& key, CXString const& valueName,
                                                  AttributeBytesListTranslator& translator, ListAction action);
  std::unique_ptr<VcdlTranslator> CreateVcdlTranslator(VcdlTranslator::VcdlContentsOfInterestEnum contents,
                                                       std::vector<CXString> const& names, ValueId const& value,
                                                       DataModelIds::DefaultSettingsEnum defaults,
                                                       VcdlTranslator::VcdlFullyPopulateOnImportEnum populate);
  void ExportVcdlFile(CXString const& path, VcdlTranslator::VcdlContentsOfInterestEnum contents,
                      DataModelIds::DefaultSettingsEnum defaults);
  // The populate argument exists only on the import side; the export functions have no counterpart
  // to it.
  void ImportVcdlFile(CXString const& path, VcdlTranslator::VcdlContentsOfInterestEnum contents, ListAction action,
                      DataModelIds::DefaultSettingsEnum defaults, VcdlTranslator::VcdlFullyPopulateOnImportEnum populate);
  void ExportVcdlXmlToRegistryKey(RegistryKey& key, CXString const& valueName,
                                  VcdlTranslator::VcdlContentsOfInterestEnum contents,
                                  DataModelIds::DefaultSettingsEnum defaults);
  void ImportVcdlXmlFromRegistryKey(RegistryKey& key, CXString const& valueName,
                                    VcdlTranslator::VcdlContentsOfInterestEnum contents, ListAction action,
                                    DataModelIds::DefaultSettingsEnum defaults,
                                    VcdlTranslator::VcdlFullyPopulateOnImportEnum populate);

  // ---- State import and export, the attribute-filter factory and its translators ----
  std::unique_ptr<AttributeFilter> CreateAttributeFilter(Kind kind, Contexts contexts, Meaning meaning) override;
  void ImportQnmfDocument(ByteBuffer const& document, std::vector<CXString> const& names, ValueId const& operation,
                          Source source, ListAction action) override;
  // Despite the Get prefix, this and the two functions below return a unique_ptr, so the caller
  // owns the translator. They take fewer arguments than the Create functions, which leaves the
  // manager to supply the rest.
  std::unique_ptr<VcdlTranslator> GetVcdlTranslator(VcdlTranslator::VcdlContentsOfInterestEnum contents) override;
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(Kind kind) override;
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(Kind kind) override;

  // ---- IObserver ----
  /// Handles EVENT_DRIVER_DEFAULT_ALL; every other notification is ignored.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  // ---- SourceDataIntegratorInterfaces ----
  void ImportCBRs(ByteBuffer const& document, int deviceTimeDelta) override;
  ICapabilitiesIntegrator& GetCapabilitiesIntegrator() override;
  // Not a plain getter: GetConstraintEngineMkII can start returning non-null as a result of this
  // call. Code that only wants to know whether an engine exists should test that pointer instead
  // of calling this.
  IConstraintsIntegratorMkII& GetConstraintsIntegrator() override;
  ListOfFeaturesRef GetDefaultSettings() override;
  ListOfFeaturesRef GetSupplementalDefaultSettings() override;
  IDefaultSettings& GetAdvancedDefaultSettingsInterface() override;
  MediaHandler& GetMediaHandler() override;
  UpgradeServices& GetUpgradeServices() override;
  std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
      SettingsInstanceId const& defaults) override;
  void Dump() const override {}

  // ---- FeatureServices: the slots the manager serves ----
  void RegisterFeatureChangeDebugger(SettingsInstanceId, SettingIdWithContext const&) override {}
  void UnregisterFeatureChangeDebugger(SettingsInstanceId, SettingIdWithContext const&) override {}
  // The Dump functions have empty bodies, so calling one writes nothing and, unlike the getters
  // for the same objects, does not create a lazy member as a side effect.
  void DumpCapabilitiesManager() override {}
  void DumpCbrServices() override {}
  void DumpConstraintEngine() override {}
  void DumpCurrentSettings() override {}
  void DumpDefaultSettings() override {}
  void DumpEventsObserverManager() override {}
  void DumpFeatureContextTracker() override {}
  void DumpFeaturesObserverManager() override {}
  void DumpNamedPaperServices() override {}
  void DumpPrintWith() override {}
  void DumpRequiredFeatureHandler() override {}
  void DumpSpecialPagesServices() override {}
  void DumpTransactionManager() override {}
  // Differs from the Dump above only in constness: a non-const manager selects this one and a
  // const manager the other. The using declaration that follows keeps further IObserver overloads
  // visible, which these declarations would otherwise hide.
  void Dump() override {}
  using IObserver::Dump;
  // Forwards to the integrator's getter, so data sources and feature code reach the same handler.
  MediaHandler& GetMediaHandlerRef() override { return GetMediaHandler(); }
  // Returns a reference to an object the model keeps, while the two temporary variants hand a
  // separate object to the caller. Do not delete or store the one as if it were the other.
  SpecialPagesServices& GetSpecialPagesServices() override;
  std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForSpecificSettings(
      SettingsInstanceId settings) override;
  NamedPaperServices& GetNamedPaperServices() override;
  CbrServices& GetCbrServices() override;
  // The four upgrade getters expose one member under two types, the wider interface and the
  // translator's own. It is held by value, so it exists as long as the manager does and needs no
  // lazy creation, even on a const manager.
  UpgradeServices& GetUpgradeServicesRef() override { return m_upgradeServices; }
  UpgradeServices const& GetUpgradeServicesRef() const override { return m_upgradeServices; }
  TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() override { return m_upgradeServices; }
  TranslatorUpgradeServices const& GetTranslatorUpgradeServicesRef() const override { return m_upgradeServices; }
  void ClearPrevious() override;
  void AddOptionConstrAlias(FeatureIdWithContext const& feature, ValueId const& value,
                            FeatureIdWithContext const& aliasFeature, ValueId const& aliasValue) override;
  bool AreFeatureRestrictionsActiveForConstraints() override;
  void SetFeatureRestrictionsForConstraints(std::vector<FeatureIdWithContext> const& features) override;
  void RemoveFeatureRestrictionsForConstraints() override;
  DataModelIds::DataModelModeEnum GetDataModelMode() const override { return m_eMode; }
  IStateInfoManager* GetStateInfoManagerPtr() override;
  /// The second-generation constraint engine; null until the constraints integrator is first asked for.
  ConstraintEngineMkII* GetConstraintEngineMkII() const { return m_engineMkII.get(); }
  CapabilitiesManager& GetCapabilitiesRef() override { return GetCapabilitiesManager(); }
  // Cannot simply forward like its non-const partner, because GetCapabilitiesManager is non-const
  // and may have to create the object. The same holds for the const GetDefaultSettingsRef.
  CapabilitiesManager const& GetCapabilitiesRef() const override;
  DefaultSettings& GetDefaultSettingsRef() override { return GetPrivateDefaultSettings(); }
  DefaultSettings const& GetDefaultSettingsRef() const override;
  Settings& GetCurrentSettingsRef() override;
  StatusFeatureManager& GetStatusFeatureManager() override;
  FeatureChangeObserverManager& GetFeatureChangeObserverManagerRef() override { return m_featureChangeObservers; }
  SupportedFeatureNotificationManager& GetSupportedFeatureNotificationManager() override;
  EventObserverManager& GetEventObserverManagerRef() override { return m_eventObservers; }
  RequiredFeatureHandler& GetRequiredFeatureHandler() override;
  // The settings to check are passed in, so validation is not tied to the current settings and can
  // run on a temporary instance too.
  void ExecuteCapabilitiesValidationOnSettings(Settings& settings, SettingsValidator::SettingsValidatorModeEnum mode,
                                               FeatureServices::EnforceRequiredFeaturesEnum enforce) override;
  FeaturePolicies const& GetFeaturePoliciesRef() const override;
  TransactionManager& GetTransactionManagerRef() override;
  // Dereferences without a check and creates nothing, so the tracker must already exist before the
  // first call.
  FeatureContextTracker& GetFeatureContextTrackerRef() override { return *m_featureContextTracker; }
  CXString GetDataFilesRootPath() const override { return m_dataFilesRoot; }

 private:
  using SourceStep = void (DataSource::*)();

  // The per-source steps of population.
  void AllowDataSourcesToProvideAdditionalDataSourceObjects(std::vector<DataSource*>& sources);
  // This step and the later ones take the list by const reference; only the step above can extend
  // it. A source added after one of these steps has run would miss that step, so the list must be
  // complete first.
  void AllowDataSourcesToRegisterForIntegrateSourceDataChanges(std::vector<DataSource*> const& sources);
  // A reference saved by a source is usable only while the manager lives. The caller's sources are
  // not owned here and may outlive it.
  void AllowDataSourcesToSaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
      std::vector<DataSource*> const& sources);
  void IntegrateSourceDataFromDataSources(std::vector<DataSource*> const& sources);
  // Counterpart of the registration step above. Both need the same list, otherwise a source could
  // stay registered after integration or be unregistered without having registered.
  void AllowDataSourcesToUnregisterForIntegrateSourceDataChanges(std::vector<DataSource*> const& sources);
  void AllowDataSourcesToRegisterForUpdateCurrentSettingsChanges(std::vector<DataSource*> const& sources);
  void AllowDataSourcesToSaveFeatureServicesReferenceForUpgradeHandling(std::vector<DataSource*> const& sources);
  void UpdateCurrentSettingsByDataSources(std::vector<DataSource*> const& sources);
  void AllowDataSourcesToUnregisterForUpdateCurrentSettingsChanges(std::vector<DataSource*> const& sources);

  void IntegratePhase(std::vector<DataSource*> const& sources);
  void SettingsPhase(std::vector<DataSource*> const& sources);
  /// Every settings instance lets go of the paths of announcements already delivered.
  void ForgetDeliveredNotifications();
  void InitializeConstraintEngine();
  void HandleDefaultAll();
  // Takes the kind of defaults as an argument, unlike the public getters for the standard and
  // supplemental lists, which have it fixed by their names.
  ListOfFeaturesRef DefaultsReference(DataModelIds::DefaultSettingsEnum kind);

  void DoCbrTestingOrProcessing() {}
  void DoVcdlTestingOrProcessing() {}
  void DoQnmfAndVontTesting() {}

  // Declared first so that the observer managers are destroyed last, which lets the handlers and
  // settings below still reach them from their own destructors.
  FeatureChangeObserverManager m_featureChangeObservers;
  EventObserverManager m_eventObservers;
  TranslatorUpgradeServices m_upgradeServices;
  std::unique_ptr<TransactionManager> m_transactionManager;
  std::unique_ptr<FeatureContextTracker> m_featureContextTracker;
  std::unique_ptr<MediaHandler> m_mediaHandler;
  std::unique_ptr<MediaWeightHandler> m_mediaWeightHandler;
  // The manager owns its own data sources here, while the list given to PopulateFromSourceData
  // holds raw pointers and is extended in place. Afterwards that list can contain pointers to
  // these objects, so the caller must neither delete every entry nor use the added ones once the
  // manager is gone.
  std::unique_ptr<SpecialPagesDataSource> m_specialPagesDataSource;
  std::unique_ptr<PrintJotfDataSource> m_jotfDataSource;
  std::unique_ptr<CbrDataSource> m_cbrDataSource;
  std::unique_ptr<ResolutionHandler> m_resolutionHandler;
  std::unique_ptr<ImageOverlayHandler> m_imageOverlayHandler;
  std::unique_ptr<UpgradeImportedDataHandler> m_upgradeHandler;
  std::unique_ptr<JobTypeHandler> m_jobTypeHandler;
  std::unique_ptr<PrintWith> m_printWith;
  std::unique_ptr<SpecialPagesServices> m_specialPagesServices;
  std::unique_ptr<NamedPaperServices> m_namedPaperServices;
  std::unique_ptr<RequiredFeatureHandler> m_requiredFeatureHandler;
  std::unique_ptr<SupportedFeatureNotificationManager> m_supportedFeatureNotificationManager;
  std::unique_ptr<CbrServices> m_cbrServices;
  // Placed before the engine, the defaults and the current settings, so the capabilities outlive
  // all three during destruction.
  std::unique_ptr<CapabilitiesManager> m_capabilities;
  std::unique_ptr<StatusFeatureManager> m_statusFeatureManager;
  // Must stay above the integrator: the integrator is then destroyed first and never outlasts the
  // engine.
  std::unique_ptr<ConstraintEngineMkII> m_engineMkII;
  std::unique_ptr<IConstraintsIntegratorMkII> m_constraintsIntegrator;
  std::unique_ptr<DefaultSettings> m_defaultSettings;
  std::unique_ptr<Settings> m_currentSettings;
  // Members are initialized in declaration order, so everything above is constructed before this
  // and the fields below it. An initializer for an earlier member must use the constructor's
  // parameters, not these fields, which would still be unset.
  DataModelIds::DataModelModeEnum m_eMode;
  bool m_bAllReadOnly;
  // Destroyed before the handlers and settings above, so their destructors must not call
  // GetDataFilesRootPath.
  CXString m_dataFilesRoot;
  // The constructor takes the loader by reference, so there is always an object to point to. This
  // pointer does not own it, and the loader must outlive the manager.
  ProductStringLoader* m_pLoader;
  // Arrives as a pointer, so unlike the loader it can be null; check it before use.
  ApplicationFeatureServicesBase* m_pApplicationServices;
  bool m_bQuietModel;
  // The constructor has no parameter for this, so a new model starts with the standard defaults
  // until something assigns another kind.
  DataModelIds::DefaultSettingsEnum m_eDefaultsForDataSources = DataModelIds::DEFAULT_SETTINGS_STANDARD;
  std::unique_ptr<IObserver> m_featureChangeDebugger;
};

// MediaHandler: the data model's source and observer for paper: page sizes, custom sizes, trays
// and the media collection. Its page-size, tray and margin questions go to the host's
// application feature services; the handler adds the checks of custom sizes against the
// device's limits and follows the default custom-size units.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "ApplicationFeatureServicesBase.h"
#include "DataSource.h"
#include "FeatureIdWithContext.h"
#include "IObserver.h"
#include "PageSize.h"


class DataModelFeatureServices;
class EventNotification;
class EventWithFeatureNotification;
class FeatureChangeId;
class NotificationBundle;
class ValSet;
class MediaSizeRangeCondition;
class MediaSizeTypeCondition;
template <class Condition>
class MediaSizeConditionRegistry;
class ICapabilitiesIntegrator;
class OptionFeatureRef;
class ProductStringLoader;

/// One per data model; used on the data model's thread only. Operations that need application
/// services raise ExceptionAccessPriorToInitialization when the handler has none.
class MediaHandler : public DataSource, public IObserver {
 public:
  /// Hands the application services (when given) the data model's interfaces known so far.
  MediaHandler(ProductStringLoader& strings, DataModelFeatureServices& services,
               ApplicationFeatureServicesBase* application);
  MediaHandler(MediaHandler const&) = delete;
  MediaHandler& operator=(MediaHandler const&) = delete;
  ~MediaHandler() override;

  void SetApplicationFeatureServicesBase(ApplicationFeatureServicesBase* application) { m_pApplication = application; }

  // ---- DataSource ------------------------------------------------------------------------------
  /// Observes the media capabilities' changes (population and later).
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  /// The media capabilities, defaults and feature lists every data model has.
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// Observes the media settings' changes and the custom-size and import events.
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  /// Sets the media-type dependency flags and withdraws the observations the device needs not.
  void UpdateCurrentSettings(FeatureServices& services) override;
  /// Withdraws the inserter unit's observation.
  void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
  void Dump() const override {}
  using IObserver::Dump;

  // ---- IObserver -------------------------------------------------------------------------------
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  // ---- Forwarded to the application services ---------------------------------------------------
  CXString GetTrayName(ValueId const& tray, bool displayName) const;
  CXString GetTrayName(unsigned int msBin) const;
  void ClearCaches() const;
  void ClearPageSizeData() const;
  void ClearResolutionMapping() const;
  void ClearTrayMappings() const;
  bool AnyExist(Dimension const& width, Dimension const& length) const;
  bool Exists(ValueId const& value) const;
  std::vector<PageSize> GetPageSizes(Dimension const& width, Dimension const& length, bool supportedOnly,
                                     bool addWhenNone) const;
  std::vector<PageSize> GetPageSizes(DataModelIds::PageSizeTypeEnum type) const;
  std::vector<PageSize> GetPageSizes(int msId) const;
  std::vector<PageSize> GetPageSizes(CXString const& name) const;
  /// The page size that a media-size value stands for.
  PageSize GetPageSize(ValueId const& value) const;
  PageSize GetBestMatchPageSize(Dimension const& width, Dimension const& length, ValueId const& mediaType,
                                bool preferStandardOfUnits, std::vector<PageSize> const* candidates) const;
  bool IsTraySupported(ValueId const& tray) const;
  bool IsTraySupported(unsigned int msBin) const;
  unsigned int GetMsTrayId(ValueId const& tray, bool mapped) const;
  ValueId GetTrayValueId(unsigned int msBin) const;
  void GetDefaultMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) const;
  void SetDefaultMargins(Dimension const& margin1, Dimension const& margin2, Dimension const& margin3,
                         Dimension const& margin4) const;
  PageSize AddNewMsForm(Dimension const& width, Dimension const& length, ValueId const& units, bool custom, int msId,
                        CXString& formName) const;
  void SetMsTrayId(ValueId const& tray, unsigned int msBin, CXString const& name) const;
  DataModelIds::tagValueEnum GetTrayMediaType(ValueId const& tray) const;
  bool IsTrayMediaType(ValueId const& value) const;
  bool IsTrayMappingEnabled() const;
  CXString GetMappingDriverEmulation() const;
  CXString GetMappingEntriesDebug(unsigned int level) const;
  void GetMappedTrays(std::vector<_tag_InputBinRec>& trays) const;
  bool PersistMappedTrayInformation(CXString& text) const;
  bool PersistMappedTrayInformation(CXString& text, std::vector<_tag_InputBinRec>& trays) const;
  DataModelIds::tagValueEnum GetTrayEnum(unsigned int msBin) const;

  // ---- Media-type dependency flags -------------------------------------------------------------
  bool IsWeightIndependentFromMediaType() const { return !m_bWeightDependsOnMediaType; }
  bool IsDrilledIndependentFromMediaType() const { return !m_bHoleCountDependsOnMediaType; }
  bool IsCoatingIndependentFromMediaType() const { return !m_bCoatingDependsOnMediaType; }

  // ---- Own queries and actions -----------------------------------------------------------------
  /// Whether the current custom width and length fit the device's range, upright or turned; a
  /// side within a tenth of an inch of a bound is set onto the bound.
  bool IsCustomSizeValid();
  /// Whether the size of a media-size value fits the device's range, upright or turned.
  bool IsMediaSizeInRange(ValueId const& value) const;
  /// Whether a custom size of this name exists and is not flagged for deletion.
  bool DoesCustomSizeNameAlreadyExist(CXString const& name) const;
  /// The custom-size entry and the custom-size defaults (and current settings) follow the units.
  void DefaultCustomSizeUnitsChanged(ValueId const& units);
  /// The effective media size becomes the application's; the output size is no longer honoured.
  virtual void ResetOutputSizeToMatchApplicationSize();

  // ---- Scaling and page-size change ------------------------------------------------------------
  /// The percentage that scales the application's page onto the effective media size (100 when
  /// either is no single size, or the application's size has a side of zero).
  int CalculateAutoScale() const;
  /// With automatic scaling, the scale setting becomes CalculateAutoScale's answer.
  void UpdateScaleToValue(FeatureIdWithContext const& changed) const;
  /// The localized stem and the first number that no saved custom size's name has.
  CXString GetDefaultCustomPaperSizeName() const;
  /// Keeps a collection's size option (`sizeOption`) and its dimensions (`mediaSize`) consistent
  /// after `changed` (one of the two, compared by identity) changed, in one mass change.
  void ProcessPageSizeChange(FeatureIdWithContext const* changed, FeatureIdWithContext const* mediaSize,
                             FeatureIdWithContext const* sizeOption);

  // ---- Output, application and effective size ---------------------------------------------------
  using PathSet = std::set<FeatureIdWithContext>;
  /// After a bundle: the scaling, then which of the application's, the output and the effective
  /// size wins and whether the output size is honoured, in one mass-set scope.
  void ProcessMediaSizeDecisions(PathSet const& changed);
  /// Each changed collection's size option and dimensions, once per collection; their paths
  /// leave the set.
  void ProcessPageSizeChanges(PathSet& changed);
  /// The size option and dimensions of `path`'s collection; both paths leave the set.
  void ProcessPageSizeChangeOf(FeatureIdWithContext const& path, PathSet& changed);

  // ---- Effective media type ---------------------------------------------------------------------
  /// For a changed media-col attribute or effective media type: derives the effective type from
  /// the attributes, or (when the effective type itself changed after the first sync) splits it
  /// back into them; the collection's paths leave the set.
  void ProcessEffectiveMediaType(FeatureIdWithContext const& changedPath, PathSet& changed);

  // ---- Synchronisation after a bundle -----------------------------------------------------------
  /// The media by name and the media by attributes of each changed context agree again, in one
  /// mass change.
  void SynchronizeMediaNameFeatures(PathSet changed);
  /// The side-coated summary, the coating kind and the two coatings of each changed collection
  /// agree again, in one mass change.
  void SynchronizeMediaCoatingFeatures(PathSet changed);
  /// Takes the inserter-related changes of a bundle; nothing calls it.
  void SynchronizeInserterRelatedFeatures(PathSet changed);
  /// The media name ("media" and "tlmd-media-or-media-key-name") of every context whose media
  /// attributes changed becomes unspecified.
  void ClearNameIfMediaAttributesChanged(PathSet const& changed);
  /// After named papers were imported (the printer's when `printerPapers`); the named-paper
  /// services ask nothing of the handler yet.
  void StreamlineNamedPaperImport(bool printerPapers);

  // ---- Media-size conditions -------------------------------------------------------------------
  /// A specialized condition's registration: a new entry (also beside an equal one) whose value
  /// set the handler fills now and recomputes with every change of the option's supported values;
  /// the condition and its copies share the set from then on. Called by the conditions' Specialize.
  void RegisterMediaSizeRangeCondition(MediaSizeRangeCondition& condition);
  void RegisterMediaSizeTypeCondition(MediaSizeTypeCondition& condition);
  /// The registrations, in their order (descending option path, the latest first within one).
  MediaSizeConditionRegistry<MediaSizeRangeCondition> const& GetMediaSizeRangeConditions() const {
    return *m_pRangeConditions;
  }
  MediaSizeConditionRegistry<MediaSizeTypeCondition> const& GetMediaSizeTypeConditions() const {
    return *m_pTypeConditions;
  }

  // ---- Supported media sizes by bounds and types ------------------------------------------------
  /// The supported values of `option` whose page size fits the process and cross-process ranges,
  /// in either orientation (bounds inclusive to the whole millimetre).
  void GetSupportedMediaSizesInRange(FeatureIdWithContext const& option, ValSet& values, Dimension const& minProcess,
                                     Dimension const& maxProcess, Dimension const& minCrossProcess,
                                     Dimension const& maxCrossProcess) const;
  /// The supported values of `option` whose page size is of one of the types.
  void GetSupportedMediaSizesOfTypes(FeatureIdWithContext const& option, ValSet& values,
                                     std::vector<DataModelIds::PageSizeTypeEnum> const& types) const;

 protected:
  bool IsSupportForUseMediaByNameRequired(FeatureIdWithContext const& context) const;

  DataModelFeatureServices& m_oDataModelServices;
  ICapabilitiesIntegrator* m_pCapabilities = nullptr;
  SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
  DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
  FeatureServices* m_pServices = nullptr;
  ApplicationFeatureServicesBase* m_pApplication;
  ProductStringLoader& m_oStrings;
  bool m_bWeightDependsOnMediaType = false;
  bool m_bHoleCountDependsOnMediaType = false;
  bool m_bPrePrintedDependsOnMediaType = false;
  bool m_bRecycledDependsOnMediaType = false;
  bool m_bCoatingDependsOnMediaType = false;
  bool m_bToothDependsOnMediaType = false;
  bool m_bPostFuserInserterInstalled = false;
  bool m_bMediaSupportedAtJobLevel = false;
  bool m_bFirstFeatureSync = true;
  /// The option paths whose size capabilities already mirror the main media collection's.
  std::set<FeatureIdWithContext> m_mirroredMediaSizeContexts;
  std::unique_ptr<MediaSizeConditionRegistry<MediaSizeRangeCondition>> m_pRangeConditions;
  std::unique_ptr<MediaSizeConditionRegistry<MediaSizeTypeCondition>> m_pTypeConditions;

 private:
  /// The working sets of one call: all changes, coating changes, name changes, the inserter's
  /// changes, and whether the custom-size ranges were set.
  struct Call {
    PathSet all, coating, names, inserter;
    bool customRangesSet = false;
  };
  /// The default size (letter or A4 as the system's paper sizes say) and the output-size defaults.
  void IntegrateDefaultSize(SourceDataIntegratorInterfaces& integrator);
  void ProcessBundle(NotificationBundle const& bundle, unsigned int priority);
  void ProcessRequiredFeatureEnforcement(NotificationBundle const& bundle);
  void ProcessDelayedChanges(NotificationBundle const& bundle);
  void ProcessDefaultSettingsChange(FeatureIdWithContext const& path);
  void ProcessCurrentSettingsChange(FeatureIdWithContext const& path, Call& call);
  void ProcessCapabilitiesChange(FeatureIdWithContext const& path, FeatureChangeId const& change, Call& call);
  void ProcessCapabilitiesSupportedChange(FeatureIdWithContext const& path);
  void ProcessCapabilitiesRequiredChange(FeatureIdWithContext const& path);
  void ProcessCapabilitiesValueChange(FeatureIdWithContext const& path, Call& call);
  void ProcessPlainEvent(EventNotification const& event);
  void ProcessTrayChange();
  void ProcessApplicationSizeChange();
  void ProcessSavedSettingsImport();
  void ProcessCustomSizeEvent(EventWithFeatureNotification const& event);
  void DrainAllChanges(PathSet& changed);
  /// The option's supported values that are sizes, in the store's order.
  std::vector<ValueId> SupportedSizes(FeatureIdWithContext const& option) const;
  /// The value sets of the media-size conditions registered on `option`, computed anew.
  void RecomputeMediaSizeConditions(FeatureIdWithContext const& option);
  /// The application services, or ExceptionAccessPriorToInitialization naming `operation`.
  ApplicationFeatureServicesBase& Required(char16_t const* operation) const;
  ICapabilitiesIntegrator& Capabilities(char16_t const* operation) const;
  FeatureServices& CurrentSettings(char16_t const* operation) const;
  bool ReadRanges(Dimension& xmin, Dimension& xmax, Dimension& ymin, Dimension& ymax) const;
  struct MediaAttributes;
  void DeriveEffectiveMediaType(MediaAttributes& attributes, OptionFeatureRef& target);
  void DecomposeEffectiveMediaType(MediaAttributes& attributes, OptionFeatureRef& target);
};

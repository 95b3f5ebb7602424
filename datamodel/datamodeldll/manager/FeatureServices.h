// FeatureServices: the feature-services interface through which the other deliverables reach a
// data model: the observer interface, the feature queries and typed feature references, the
// capability validation, translators, the handlers and services the model owns, defaults,
// transactions and undo, the diagnostic dumps, the constraint hooks, and the diagnostic names of
// the enumerations by which callers choose features and contexts.
#pragma once

#include <memory>
#include <vector>

#include "CXString.h"
#include "DataModelIds.h"
#include "DataModelObserverInterfaces.h"
#include "tlmwin/types.h"

class AttributeBytesListTranslator;
class AttributeFilter;
class BooleanFeatureRef;
class BytesFeatureRef;
class CbrServices;
class DateTimeFeatureRef;
class DimensionFeatureRef;
class FeatureId;
class FeatureIdWithContext;
class FeatureRef;
class IntegerFeatureRef;
class JotfTranslator;
class ListOfFeaturesRef;
class ListOfValuesRef;
class MediaHandler;
class NamedPaperServices;
class OptionFeatureRef;
class RangeFeatureRef;
class RangeOfDimensionFeatureRef;
class ResolutionFeatureRef;
class SetOfSettingIds;
class SpecialPagesServices;
class StringFeatureRef;
class TransactionRef;
class TranslatorUpgradeServices;
class UpgradeServices;
class ValueId;

class FeatureServices : public DataModelObserverInterfaces {
 public:
  /// How a capability validation treats the required features of the collections it meets.
  enum EnforceRequiredFeaturesEnum : LONG {
    /// Required features are not looked at.
    ERFE_IGNORE_REQUIRED_FEATURES = 1,
    /// Each specified collection has its required features examined and, when the validation
    /// corrects, specified at once.
    ERFE_ENFORCE_REQUIRED_FEATURES = 2,
    /// Each specified collection is reported as a parent specified or created, so that the
    /// observers of that change enforce its required features.
    ERFE_REPORT_REQUIRED_FEATURES = 3,
  };

  ~FeatureServices() override = default;

  // ---- Queries and feature references ----
  /// Whether the feature is supported at that path.
  virtual bool IsFeatureSupported(FeatureIdWithContext const& feature, bool checkParents) = 0;
  /// The collection of that feature (without context) in the current settings.
  virtual ListOfFeaturesRef GetFeatures(FeatureId const& feature) = 0;
  /// The job level of the current settings.
  virtual ListOfFeaturesRef GetFeatures() = 0;
  /// A reference of the class that fits the feature's syntax.
  virtual std::unique_ptr<FeatureRef> GetFeature(FeatureIdWithContext const& feature) = 0;
  // Typed references; each throws when the feature is of another syntax.
  virtual ListOfFeaturesRef GetListOfFeatures(FeatureIdWithContext const& feature) = 0;
  virtual ListOfValuesRef GetListOfValues(FeatureIdWithContext const& feature) = 0;
  virtual BooleanFeatureRef GetBooleanFeature(FeatureIdWithContext const& feature) = 0;
  virtual IntegerFeatureRef GetIntegerFeature(FeatureIdWithContext const& feature) = 0;
  virtual DimensionFeatureRef GetDimensionFeature(FeatureIdWithContext const& feature) = 0;
  virtual OptionFeatureRef GetOptionFeature(FeatureIdWithContext const& feature) = 0;
  virtual RangeFeatureRef GetRangeFeature(FeatureIdWithContext const& feature) = 0;
  virtual RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(FeatureIdWithContext const& feature) = 0;
  virtual ResolutionFeatureRef GetResolutionFeature(FeatureIdWithContext const& feature) = 0;
  virtual BytesFeatureRef GetBytesFeature(FeatureIdWithContext const& feature) = 0;
  virtual DateTimeFeatureRef GetDateTimeFeature(FeatureIdWithContext const& feature) = 0;
  virtual StringFeatureRef GetStringFeature(FeatureIdWithContext const& feature) = 0;

  // ---- Capability validation ----
  virtual void ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum enforce) = 0;
  /// Validates the active defaults.
  virtual void ExecuteCapabilitiesValidationOnDefaults(EnforceRequiredFeaturesEnum enforce) = 0;

  // ---- Translators; the caller owns each ----
  /// Over the current settings, with that filter.
  virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
      std::unique_ptr<AttributeFilter> filter) = 0;
  /// Over the current settings, with a filter made from the three choices.
  virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
      DataModelIds::FeaturesParticipatingInFormatEnum features, DataModelIds::IncludeOrExcludeContextsEnum contexts,
      DataModelIds::IncludeOrExcludeFeaturesEnum meaning) = 0;
  /// The job-ticket translator over the current settings, with that filter.
  virtual std::unique_ptr<JotfTranslator> GetJotfTranslator(std::unique_ptr<AttributeFilter> filter) = 0;
  virtual std::unique_ptr<JotfTranslator> GetJotfTranslator(DataModelIds::FeaturesParticipatingInFormatEnum features) = 0;
  /// The path under which the default settings keep the feature's defaults.
  virtual std::unique_ptr<FeatureIdWithContext> GetAppropriateFeatureForDefaults(
      FeatureIdWithContext const& feature) const = 0;
  /// Over the active defaults.
  virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaults(
      DataModelIds::FeaturesParticipatingInFormatEnum features) = 0;

  // ---- Handlers and services of the data model ----
  virtual MediaHandler& GetMediaHandlerRef() = 0;
  /// The special-pages services of the current settings.
  virtual SpecialPagesServices& GetSpecialPagesServices() = 0;
  /// New special-pages services over the settings of that instance; the caller owns them.
  virtual std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForSpecificSettings(
      SettingsInstanceId settings) = 0;
  virtual NamedPaperServices& GetNamedPaperServices() = 0;
  virtual CbrServices& GetCbrServices() = 0;
  virtual UpgradeServices& GetUpgradeServicesRef() = 0;
  virtual TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() = 0;

  // ---- Defaults, transactions and undo ----
  /// Every path at which the feature occurs.
  virtual void GetAllContextsForFeature(FeatureId feature, std::vector<FeatureIdWithContext>& contexts) = 0;
  /// Resets the settings to their defaults, filtered by the three choices.
  virtual void SetToDefaultValues(SetOfSettingIds const& settings, DataModelIds::FeaturesParticipatingInFormatEnum features,
                                  DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                  DataModelIds::IncludeOrExcludeFeaturesEnum meaning) = 0;
  /// Starts recording transactions for undo.
  virtual void RecordTransactions() = 0;
  virtual bool CanUndo() const = 0;
  /// An open transaction; close it with true to keep the changes, false to undo them.
  virtual std::unique_ptr<TransactionRef> GetOpenTransactionRef() = 0;
  /// An open group transaction, undone as one.
  virtual std::unique_ptr<TransactionRef> GetOpenGroupTransactionRef() = 0;
  virtual void UndoLastTransaction() = 0;

  // ---- Diagnostics ----
  // Diagnostic dumps; they do nothing.
  virtual void DumpCapabilitiesManager() = 0;
  virtual void DumpCbrServices() = 0;
  virtual void DumpConstraintEngine() = 0;
  virtual void DumpCurrentSettings() = 0;
  virtual void DumpDefaultSettings() = 0;
  virtual void DumpFeatureContextTracker() = 0;
  virtual void DumpNamedPaperServices() = 0;
  virtual void DumpPrintWith() = 0;
  virtual void DumpRequiredFeatureHandler() = 0;
  virtual void Dump() = 0;
  /// Every feature record of the constraint engine forgets its previous state.
  virtual void ClearPrevious() = 0;

  // ---- Constraints ----
  /// Registers the option value at the alias path as an alias of the option value at the path.
  virtual void AddOptionConstrAlias(FeatureIdWithContext const& feature, ValueId const& value,
                                    FeatureIdWithContext const& aliasFeature, ValueId const& aliasValue) = 0;
  /// Whether the constraints are restricted to chosen features.
  virtual bool AreFeatureRestrictionsActiveForConstraints() = 0;
  /// Restricts the constraints to those features (paths with wildcards are patterns).
  virtual void SetFeatureRestrictionsForConstraints(std::vector<FeatureIdWithContext> const& features) = 0;
  virtual void RemoveFeatureRestrictionsForConstraints() = 0;

  virtual DataModelIds::DataModelModeEnum GetDataModelMode() const = 0;

  /// "FPE_ALL_FEATURES" to "FPE_DRIVER_VERSION_FEATURES" for 201 to 228, else "UNKNOWN!".
  static CXString GetDebugDisplayStringForParticipatingFeatures(LONG features);
  /// "IOEFE_INCLUSIVE", "IOEFE_EXCLUSIVE", else "UNKNOWN!".
  static CXString GetDebugDisplayStringForFilterMeaning(LONG meaning);
  /// "IOECONTEXT_INCLUSIVE", "IOECONTEXT_EXCLUSIVE", else "UNKNOWN!".
  static CXString GetDebugDisplayStringForContextFilter(LONG contexts);
  /// "ESS_CPSS_DEFINED", "ESS_DRIVER_DEFINED", or "UNKNOWN!" for any other number.
  static CXString GetDebugDisplayStringForSpecScopeEnum(LONG scope);

 protected:
  FeatureServices() = default;
};

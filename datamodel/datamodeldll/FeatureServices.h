// FeatureServices: the feature-services interface through which the other deliverables reach a
// data model: the observer interface, the feature queries, defaults, transactions and undo, the
// diagnostic dumps, and the diagnostic names of the enumerations by which callers choose
// features and contexts. The operations over feature references, translators, handlers and
// constraints join it with the classes they hand out.
#pragma once

#include <memory>
#include <vector>

#include "CXString.h"
#include "DataModelIds.h"
#include "DataModelObserverInterfaces.h"
#include "tlmwin/types.h"

class FeatureId;
class FeatureIdWithContext;
class SetOfSettingIds;
class TransactionRef;

class FeatureServices : public DataModelObserverInterfaces {
 public:
  ~FeatureServices() override = default;

  /// Whether the feature is supported at that path.
  virtual bool IsFeatureSupported(FeatureIdWithContext const& feature, bool checkParents) = 0;
  /// The path under which the feature's defaults are kept.
  virtual std::unique_ptr<FeatureIdWithContext const> GetAppropriateFeatureForDefaults(
      FeatureIdWithContext const& feature) = 0;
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
  virtual void ClearPrevious() = 0;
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

// DataModelFeatureServices: the operations of the feature services that the data model's parts
// share: setting settings back to their defaults, copying the current settings into another
// instance and the root feature over one.
#include "DataModelFeatureServices.h"

#include "AttributeFilter.h"
#include "BasicExecutionContext.h"
#include "DefaultValueSetterForFeatureRef.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureRefComponents.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "ListOfFeaturesRef.h"
#include "Settings.h"
#include "SetOfSettingIds.h"
#include "SettingsImporter.h"
#include "TransactionRef.h"

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\DataModelFeatureServices.cpp";

ExecutionContextLifetime Trace(ExecutionContextIdEnum id, WCHAR const* function, int line) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(id, CXString(kSourceFile), CXString(function),
                                                                          line, false, CXString()));
}

/// Closes the transaction undoing its changes unless it was closed already; never throws, so
/// that it may run while an exception leaves the caller.
void CloseDiscarding(TransactionRef& transaction) noexcept {
  try {
    transaction.Close(false);
  } catch (...) {
    // The first failure is the one the caller hears of.
  }
}

/// Resumes the delivery that a mass change held back, without the deliveries of a normal end;
/// never throws.
void ResumeDelivery(FeatureChangeObserverManager& observers) noexcept {
  try {
    observers.EnableObserverNotification();
  } catch (...) {
    // As above: an observer failing now must not hide the failure being reported.
  }
}

}  // namespace

void DataModelFeatureServices::SetToDefaultValues(SetOfSettingIds const& settings,
                                                  DataModelIds::FeaturesParticipatingInFormatEnum features,
                                                  DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                  DataModelIds::IncludeOrExcludeFeaturesEnum meaning) {
  auto context = Trace(ECIE_SET_TO_DEFAULT_VALUES, u"DataModelFeatureServices::SetToDefaultValues", __LINE__);
  std::unique_ptr<TransactionRef> transaction = GetOpenTransactionRef();
  BeginMassSet();
  try {
    std::unique_ptr<AttributeFilter> filter = CreateAttributeFilter(features, contexts, meaning);
    settings.ForEach(DefaultValueSetterForFeatureRef(this, filter.get()));
    ClearPrevious();
  } catch (...) {
    // Undone while delivery is still held, then the mass change this call began is ended, so
    // neither the transaction nor the suspension outlives the failure.
    CloseDiscarding(*transaction);
    ResumeDelivery(GetFeatureChangeObserverManagerRef());
    throw;
  }
  try {
    auto sending = Trace(ECIE_SEND_NOTIFICATIONS_AFTER_SET_TO_DEFAULT_VALUES,
                         u"DataModelFeatureServices::SetToDefaultValues", __LINE__);
    EndMassSet();
  } catch (...) {
    // An observer failed while the changes were delivered; the suspension has ended already.
    CloseDiscarding(*transaction);
    throw;
  }
  transaction->Close(true);
}

void DataModelFeatureServices::AssignCurrentSettingsToThisSettings(
    Settings& destination, DataModelIds::FeaturesParticipatingInFormatEnum features,
    DataModelIds::IncludeOrExcludeContextsEnum contexts, DataModelIds::IncludeOrExcludeFeaturesEnum meaning) {
  ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
      ECIE_ASSIGN_CURRENT_SETTINGS_TO_OTHER_SETTINGS, CXString(kSourceFile),
      CXString(u"DataModelFeatureServices::AssignCurrentSettingsToThisSettings"), __LINE__, false, CXString()));
  SettingsImporter importer(CreateAttributeFilter(features, contexts, meaning), destination);
  importer.ImportSettings(GetCurrentSettingsRef());
}

ListOfFeaturesRef DataModelFeatureServices::GetFeaturesFromSettings(Settings& settings) {
  return GetFeaturesFromSettings(FeatureId(DataModelIds::FE_TLMD_JOB), settings);
}

// The components of this model's references, naming `settings` instead of the current settings.
ListOfFeaturesRef DataModelFeatureServices::GetFeaturesFromSettings(FeatureId const& feature, Settings& settings) {
  FeatureRefComponents const components(*this, settings, GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                        GetDefaultSettingsRef());
  return ListOfFeaturesRef(components, FeatureIdWithContext(feature));
}

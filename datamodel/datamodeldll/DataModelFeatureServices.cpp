// DataModelFeatureServices: the operations of the feature services that the data model's parts
// share: copying the current settings into another instance and the root feature over one.
#include "DataModelFeatureServices.h"

#include <stdexcept>

#include "BasicExecutionContext.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "ListOfFeaturesRef.h"
#include "Settings.h"
#include "SettingsImporter.h"

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\DataModelFeatureServices.cpp";

}  // namespace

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

// Stand-in until feature references can be built over another instance than the current settings.
ListOfFeaturesRef DataModelFeatureServices::GetFeaturesFromSettings(FeatureId const& /*feature*/, Settings& /*settings*/) {
  throw std::logic_error("DataModelFeatureServices::GetFeaturesFromSettings: feature references are not available yet");
}

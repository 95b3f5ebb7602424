// AttributeFilterCreator: the creation table: which filter class each kind makes, with which
// mode, list and kind of data.
#include "AttributeFilterCreator.h"

#include "AllFeaturesAttributeFilter.h"
#include "CbrAttributeFilter.h"
#include "CustomAttributeFilter.h"
#include "DefaultSettingsAttributeFilter.h"
#include "DevModeAttributeFilter.h"
#include "DeviceCapabilitiesAttributeFilter.h"
#include "DeviceDefaultsAttributeFilter.h"
#include "DeviceSettingsAttributeFilter.h"
#include "DriverDefaultsAttributeFilter.h"
#include "DriverVersionAttributeFilter.h"
#include "FaxPrintAttributeFilter.h"
#include "JotfAttributeFilter.h"
#include "SavedSettingsAttributeFilter.h"
#include "SettingsValidationAttributeFilter.h"
#include "StockListAttributeFilter.h"
#include "UsedBackgroundFormAttributeFilter.h"

namespace {

using namespace DataModelIds;

}  // namespace

// Turns a kind number into a newly made filter object. The instance only remembers the policies
// and the data-model mode; CreateAttributeFilter adds them to the caller's arguments and hands
// everything to the static Create, whose switch is the whole mapping. Several kinds share one
// class and differ just in the extra argument they pass. The policies pointer goes on to the
// filters as it is, and the caller owns the returned filter.
AttributeFilterCreator::AttributeFilterCreator(FeaturePolicies const* policies, DataModelModeEnum modelMode)
    : m_pPolicies(policies), m_eModelMode(modelMode) {}

std::unique_ptr<AttributeFilter> AttributeFilterCreator::CreateAttributeFilter(FeaturesParticipatingInFormatEnum kind,
                                                                               IncludeOrExcludeContextsEnum contexts,
                                                                               IncludeOrExcludeFeaturesEnum features) {
  return Create(m_pPolicies, m_eModelMode, kind, contexts, features);
}

std::unique_ptr<AttributeFilter> AttributeFilterCreator::Create(FeaturePolicies const* p, DataModelModeEnum modelMode,
                                                                FeaturesParticipatingInFormatEnum kind,
                                                                IncludeOrExcludeContextsEnum c,
                                                                IncludeOrExcludeFeaturesEnum f) {
  // The table keeps no state and caches nothing, so two calls with equal arguments give two
  // separate filters.
  switch (kind) {
    case FPE_ALL_FEATURES:
      // The caller's feature switch is not used here: inclusive is passed whatever f holds. The
      // last argument follows the context switch, being false for IOECONTEXT_EXCLUSIVE and true
      // otherwise.
      return std::make_unique<AllFeaturesAttributeFilter>(p, c, IOEFE_INCLUSIVE, c != IOECONTEXT_EXCLUSIVE);
    case FPE_ALL_SAVED_SETTINGS_FEATURES:
      // This kind and the next two fix the mode themselves and ignore modelMode.
      return std::make_unique<SavedSettingsAttributeFilter>(p, c, f, DM_MODE_DOC_AND_DEVICE);
    case FPE_SAVED_SETTINGS_DOCUMENT_FEATURES:
      return std::make_unique<SavedSettingsAttributeFilter>(p, c, f, DM_MODE_DOCUMENT);
    case FPE_SAVED_SETTINGS_DEVICE_FEATURES:
      return std::make_unique<SavedSettingsAttributeFilter>(p, c, f, DM_MODE_DEVICE);
    case FPE_SAVED_SETTINGS_FEATURES:
      // Here the data model's own mode decides. With modelMode DM_MODE_DEVICE, for example, the
      // filter is built with the same arguments as for FPE_SAVED_SETTINGS_DEVICE_FEATURES.
      return std::make_unique<SavedSettingsAttributeFilter>(p, c, f, modelMode);
    case FPE_ALL_DEFAULT_SETTINGS_FEATURES:
      // The default-settings kinds repeat the pattern of the saved-settings ones: three fixed
      // modes, then one that follows modelMode.
      return std::make_unique<DefaultSettingsAttributeFilter>(p, c, f, DM_MODE_DOC_AND_DEVICE);
    case FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES:
      return std::make_unique<DefaultSettingsAttributeFilter>(p, c, f, DM_MODE_DOCUMENT);
    case FPE_DEFAULT_SETTINGS_DEVICE_FEATURES:
      return std::make_unique<DefaultSettingsAttributeFilter>(p, c, f, DM_MODE_DEVICE);
    case FPE_DEFAULT_SETTINGS_FEATURES:
      return std::make_unique<DefaultSettingsAttributeFilter>(p, c, f, modelMode);
    case FPE_ALL_DRIVER_DEFAULTS_FEATURES:
      // Same pattern again for the driver defaults; after these four kinds modelMode no longer
      // plays a part in the table.
      return std::make_unique<DriverDefaultsAttributeFilter>(p, c, f, DM_MODE_DOC_AND_DEVICE);
    case FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES:
      return std::make_unique<DriverDefaultsAttributeFilter>(p, c, f, DM_MODE_DOCUMENT);
    case FPE_DRIVER_DEFAULTS_DEVICE_FEATURES:
      return std::make_unique<DriverDefaultsAttributeFilter>(p, c, f, DM_MODE_DEVICE);
    case FPE_DRIVER_DEFAULTS_FEATURES:
      return std::make_unique<DriverDefaultsAttributeFilter>(p, c, f, modelMode);
    case FPE_DEVCAP_FEATURES:
      return std::make_unique<DeviceCapabilitiesAttributeFilter>(p, c, f);
    case FPE_DEVDEFAULTS_FEATURES:
      return std::make_unique<DeviceDefaultsAttributeFilter>(p, c, f);
    case FPE_DEVMODE_FEATURES:
      return std::make_unique<DevModeAttributeFilter>(p, c, f);
    // Both kinds share one class, so the kind itself is passed on to let the filter tell them
    // apart.
    case FPE_JOTF_FILE_FEATURES:
    case FPE_JOTF_PRINT_FEATURES:
      return std::make_unique<JotfAttributeFilter>(p, c, f, kind);
    case FPE_CBR_FEATURES:
      return std::make_unique<CbrAttributeFilter>(p, c, f);
    case FPE_CUSTOM_FEATURES:
      return std::make_unique<CustomAttributeFilter>(p, c, f);
    case FPE_DEVICE_FEATURES:
      return std::make_unique<DeviceSettingsAttributeFilter>(p, c, f);
    case FPE_USER_STOCK_LIST_FEATURES:
      // The two stock-list kinds differ in this last argument alone; swapping the constants would
      // exchange the user and printer lists.
      return std::make_unique<StockListAttributeFilter>(p, c, f, SLPE_IN_STOCK_LIST_USER);
    case FPE_PRINTER_STOCK_LIST_FEATURES:
      return std::make_unique<StockListAttributeFilter>(p, c, f, SLPE_IN_STOCK_LIST_PRINTER);
    case FPE_SETTINGS_VALIDATION_FEATURES:
      return std::make_unique<SettingsValidationAttributeFilter>(p, c, f);
    case FPE_USED_BACKGROUND_FORM_FEATURES:
      return std::make_unique<UsedBackgroundFormAttributeFilter>(p, c, f);
    case FPE_FAX_PRINT_FEATURES:
      return std::make_unique<FaxPrintAttributeFilter>(p, c, f);
    case FPE_DRIVER_VERSION_FEATURES:
      return std::make_unique<DriverVersionAttributeFilter>(p, c, f, DriverVersionAttributes::E_ANY_DRIVER_DATA);
    case FPE_USER_PREFERENCE_FEATURES:
    // An unlisted number is neither an error nor a null result: it shares this branch. A newly
    // added kind therefore needs its own case above, or it quietly gets the filter that takes
    // everything.
    default:
      // Both switches are ignored: every setting with its contexts.
      return std::make_unique<AllFeaturesAttributeFilter>(p, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE, true);
  }
}

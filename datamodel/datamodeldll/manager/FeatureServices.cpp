// FeatureServices: debug texts of the data model's enumerations.
#include "FeatureServices.h"

#include <iterator>

namespace {

// Turns enumeration numbers into their names for debug text. Each public function pairs a name
// table with the number its first entry stands for, and one shared lookup does the range check and
// the indexing. A number outside the table gives the fallback text instead of an error, so callers
// may pass any LONG.
constexpr WCHAR const* kUnknown = u"UNKNOWN!";

// Position is meaning here: entry i names FPE_ALL_FEATURES + i, so the order must follow the
// enumeration without gaps. With the first number 201, 213 reads entry 12,
// FPE_DRIVER_DEFAULTS_FEATURES.
constexpr WCHAR const* kParticipatingFeatures[] = {
    u"FPE_ALL_FEATURES",
    u"FPE_ALL_SAVED_SETTINGS_FEATURES",
    u"FPE_SAVED_SETTINGS_DOCUMENT_FEATURES",
    u"FPE_SAVED_SETTINGS_DEVICE_FEATURES",
    u"FPE_SAVED_SETTINGS_FEATURES",
    u"FPE_ALL_DEFAULT_SETTINGS_FEATURES",
    u"FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES",
    u"FPE_DEFAULT_SETTINGS_DEVICE_FEATURES",
    u"FPE_DEFAULT_SETTINGS_FEATURES",
    u"FPE_ALL_DRIVER_DEFAULTS_FEATURES",
    u"FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES",
    u"FPE_DRIVER_DEFAULTS_DEVICE_FEATURES",
    u"FPE_DRIVER_DEFAULTS_FEATURES",
    u"FPE_DEVCAP_FEATURES",
    u"FPE_DEVDEFAULTS_FEATURES",
    u"FPE_DEVMODE_FEATURES",
    u"FPE_JOTF_FILE_FEATURES",
    u"FPE_JOTF_PRINT_FEATURES",
    u"FPE_CBR_FEATURES",
    u"FPE_CUSTOM_FEATURES",
    u"FPE_USER_PREFERENCE_FEATURES",
    u"FPE_DEVICE_FEATURES",
    u"FPE_USER_STOCK_LIST_FEATURES",
    u"FPE_PRINTER_STOCK_LIST_FEATURES",
    u"FPE_SETTINGS_VALIDATION_FEATURES",
    u"FPE_USED_BACKGROUND_FORM_FEATURES",
    u"FPE_FAX_PRINT_FEATURES",
    u"FPE_DRIVER_VERSION_FEATURES",
};

/// The name of `value` in a table that starts at `first`.
template <std::size_t N>
CXString NameIn(WCHAR const* const (&names)[N], LONG first, LONG value) {
  // The upper bound is exclusive and comes from the table's own length: 28 names from 201 accept
  // 228 as index 27 and turn 229 away. Testing first keeps the subtraction below from giving a
  // negative index.
  if (value < first || value >= first + static_cast<LONG>(N)) return CXString(kUnknown);
  return CXString(names[value - first]);
}

}  // namespace

CXString FeatureServices::GetDebugDisplayStringForParticipatingFeatures(LONG features) {
  return NameIn(kParticipatingFeatures, DataModelIds::FPE_ALL_FEATURES, features);
}

CXString FeatureServices::GetDebugDisplayStringForFilterMeaning(LONG meaning) {
  static constexpr WCHAR const* kNames[] = {u"IOEFE_INCLUSIVE", u"IOEFE_EXCLUSIVE"};
  return NameIn(kNames, DataModelIds::IOEFE_INCLUSIVE, meaning);
}

CXString FeatureServices::GetDebugDisplayStringForContextFilter(LONG contexts) {
  static constexpr WCHAR const* kNames[] = {u"IOECONTEXT_INCLUSIVE", u"IOECONTEXT_EXCLUSIVE"};
  return NameIn(kNames, DataModelIds::IOECONTEXT_INCLUSIVE, contexts);
}

CXString FeatureServices::GetDebugDisplayStringForSpecScopeEnum(LONG scope) {
  // Two names cover just ESS_CPSS_DEFINED and the number after it.
  static constexpr WCHAR const* kNames[] = {u"ESS_CPSS_DEFINED", u"ESS_DRIVER_DEFINED"};
  return NameIn(kNames, DataModelIds::ESS_CPSS_DEFINED, scope);
}

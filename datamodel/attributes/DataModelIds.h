// DataModelIds: the numbered enumerations of the data model that identifiers, values, dictionaries
// and stored state share. The numbers are stored in generated tables and in state data: fixed.
#pragma once

#include "tlmwin/types.h"

namespace DataModelIds {

/// A feature of the data model: 1 the wildcard feature, 2 the job level, 3 to 941 the generated
/// dictionary, from 942 features created at run time (2329 is a generated private feature).
/// The build generates an enumerator for every row of the feature tables: FE_ and the feature's
/// unique name in capitals, '_' for every other character (FE_TLMD_JOB_TYPE = 36).
enum tagFeatureEnum : LONG {
#include "FeatureEnumerators.inc"
};
/// A keyword value: 5001 the wildcard value (no value), from 10210 values created at run time.
/// The build generates an enumerator for every row of the value tables: VE_, the keyword in
/// capitals with '_' for every other character, '_' and the number (VE_UNSPECIFIED_5001 = 5001).
enum tagValueEnum : LONG {
#include "ValueEnumerators.inc"
};

/// The kind of a capability of a feature.
enum CapabilityTypeEnum : LONG {
  CAPTYPE_ANY = 24001,
  CAPTYPE_INT_RANGE = 24002,
  CAPTYPE_DIMENSION_RANGE = 24003,
  CAPTYPE_SUPPORTED_FEATURES = 24004,
  CAPTYPE_SUPPORTED_VALUES = 24005,
  CAPTYPE_SUPPORTED_CHARS = 24006,
  CAPTYPE_REQUIRED_FEATURES = 24007,
  CAPTYPE_USER_DEFINABLE = 24008,
  CAPTYPE_IS_SUPPORTED = 24009,
  CAPTYPE_LIST_OF_RANGES = 24010,
  CAPTYPE_FEATURE_STATE = 24011,
  CAPTYPE_OPTION_STATE = 24012,
  CAPTYPE_UNSPECIFIED_STATE = 24013,
};

/// The kinds of paper size in the page-size dictionary.
enum PageSizeTypeEnum : LONG {
  PSTE_STANDARD = 25001,                // a standard sheet size
  PSTE_ENVELOPE = 25002,                // an envelope
  PSTE_USER_CUSTOM = 25003,             // a named custom size of the user
  PSTE_OTHER_CUSTOM = 25005,            // a custom kind assigned elsewhere
  PSTE_CUSTOM_SIZE_ENTRY = 25006,       // the single custom size the user types in
  PSTE_STANDARD_TURNED_CUSTOM = 25007,  // a standard size turned into a custom one
  PSTE_ANY_CUSTOM = 25009,              // in queries: any custom kind
};

/// Who defines a capability.
enum SpecScopeEnum : LONG { ESS_CPSS_DEFINED = 161, ESS_DRIVER_DEFINED = 162 };

/// The settings instances of a data model.
enum SettingsEnum : LONG {
  SETTINGS_ANY = 23001,
  SETTINGS_CURRENT = 23002,
  SETTINGS_DEFAULT = 23003,
  SETTINGS_CAPABILITIES = 23004,
  SETTINGS_SUPPLEMENTAL_DEFAULT = 23005,
  SETTINGS_PRINTER_DEFAULT = 23006,
  SETTINGS_CBRS = 23007,
  SETTINGS_TEMP = 23008,
};

/// Which of the four default-settings instances is meant; 0 is whichever of the standard and the
/// overridden defaults is active. Stored in the data model's saved state.
enum DefaultSettingsEnum : LONG {
  DEFAULT_SETTINGS_ACTIVE = 0,
  DEFAULT_SETTINGS_STANDARD = 1,
  DEFAULT_SETTINGS_OVERRIDDEN = 2,
  DEFAULT_SETTINGS_SUPPLEMENTAL = 3,
  DEFAULT_SETTINGS_PRINTER = 4,
};

/// The kinds of feature change; 22001 and 22013 are wildcards.
enum FeatureChangeEnum : LONG {
  FEAT_CHANGE_ANY = 22001,
  FEAT_CHANGE_STATE_CHANGED = 22002,
  FEAT_CHANGE_VALUE_CHANGED = 22003,
  FEAT_CHANGE_OPTIONS_STATE_CHANGED = 22004,
  FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED = 22005,
  FEAT_CHANGE_FEATURE_IMPORTED = 22006,
  FEAT_CHANGE_SUPPORTED_CHANGED = 22007,
  FEAT_CHANGE_REQUIRED_CHANGED = 22008,
  FEAT_CHANGE_USER_DEFINABLE_CHANGED = 22009,
  FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED = 22010,
  FEAT_CHANGE_REQUIRED_FEATURES_CHANGED = 22011,
  FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED = 22012,
  FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED = 22013,
  FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED = 22014,
  FEAT_CHANGE_NO_MORE_FEAT_CHANGES = 22015,
};

/// The events of the data model, 21001 to 21163; 21001 matches every event.
enum EventEnum : LONG {
#define TLM_EVENT(name, number) name = number,
#include "DataModelEvents.def"
#undef TLM_EVENT
};

/// The observer priorities of the data model, 26001 to 26023 (ascending order of delivery).
enum ObserverPriorityEnum : LONG {
  OBSERVER_PRIORITY_LISTOFVALUES_FILTERING = 26001,
  OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC = 26002,
  OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC = 26003,
  OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT = 26004,
  OBSERVER_PRIORITY_RESERVED_26005 = 26005,
  OBSERVER_PRIORITY_FEATURE_SYNC_HIGH = 26006,
  OBSERVER_PRIORITY_FEATURE_SYNC = 26007,
  OBSERVER_PRIORITY_FEATURE_SYNC_LOW = 26008,
  OBSERVER_PRIORITY_RESERVED_26009 = 26009,
  OBSERVER_PRIORITY_RESERVED_26010 = 26010,
  OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED = 26011,
  OBSERVER_PRIORITY_CONSTRAINTS = 26012,
  OBSERVER_PRIORITY_CONSTRAINTS_LOW = 26013,
  OBSERVER_PRIORITY_CONSTRAINTS_DELAY_COLLECTIONS_ON_IMPORT = 26014,
  OBSERVER_PRIORITY_SUPPORTED_FEATURE_NOTIFICATIONS = 26015,
  OBSERVER_PRIORITY_PRIVILEGED = 26016,
  OBSERVER_PRIORITY_CURRENT_SETTINGS_FOLLOWERS = 26017,
  OBSERVER_PRIORITY_DELAYED = 26018,
  OBSERVER_PRIORITY_DEFERRED_SETTINGS_NOTIFICATIONS = 26019,
  OBSERVER_PRIORITY_FEATURE_READ_ONLY = 26020,
  OBSERVER_PRIORITY_EVENTS_EARLY = 26021,
  OBSERVER_PRIORITY_EVENTS = 26022,
  OBSERVER_PRIORITY_EVENTS_LATE = 26023,
};

/// Which features an attribute filter or translator takes part with (201 to 228).
enum FeaturesParticipatingInFormatEnum : LONG {
  FPE_ALL_FEATURES = 201,
  FPE_ALL_SAVED_SETTINGS_FEATURES = 202,
  FPE_SAVED_SETTINGS_DOCUMENT_FEATURES = 203,
  FPE_SAVED_SETTINGS_DEVICE_FEATURES = 204,
  FPE_SAVED_SETTINGS_FEATURES = 205,
  FPE_ALL_DEFAULT_SETTINGS_FEATURES = 206,
  FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES = 207,
  FPE_DEFAULT_SETTINGS_DEVICE_FEATURES = 208,
  FPE_DEFAULT_SETTINGS_FEATURES = 209,
  FPE_ALL_DRIVER_DEFAULTS_FEATURES = 210,
  FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES = 211,
  FPE_DRIVER_DEFAULTS_DEVICE_FEATURES = 212,
  FPE_DRIVER_DEFAULTS_FEATURES = 213,
  FPE_DEVCAP_FEATURES = 214,
  FPE_DEVDEFAULTS_FEATURES = 215,
  FPE_DEVMODE_FEATURES = 216,
  FPE_JOTF_FILE_FEATURES = 217,
  FPE_JOTF_PRINT_FEATURES = 218,
  FPE_CBR_FEATURES = 219,
  FPE_CUSTOM_FEATURES = 220,
  FPE_USER_PREFERENCE_FEATURES = 221,
  FPE_DEVICE_FEATURES = 222,
  FPE_USER_STOCK_LIST_FEATURES = 223,
  FPE_PRINTER_STOCK_LIST_FEATURES = 224,
  FPE_SETTINGS_VALIDATION_FEATURES = 225,
  FPE_USED_BACKGROUND_FORM_FEATURES = 226,
  FPE_FAX_PRINT_FEATURES = 227,
  FPE_DRIVER_VERSION_FEATURES = 228,
};
/// Whether the chosen features are included or excluded.
enum IncludeOrExcludeFeaturesEnum : LONG { IOEFE_INCLUSIVE = 301, IOEFE_EXCLUSIVE = 302 };
/// Whether contexts are included or excluded.
enum IncludeOrExcludeContextsEnum : LONG { IOECONTEXT_INCLUSIVE = 401, IOECONTEXT_EXCLUSIVE = 402 };

/// The result of evaluating a constraint condition.
enum ConditionStateEnum : LONG {
  CSE_FALSE = 0,
  CSE_FALSE_AND_FIXED = 1,
  CSE_TRUE = 2,
  CSE_TRUE_AND_FIXED = 3,
  CSE_TRUE_THROUGH_JOB_LEVEL = 4,
  CSE_INVALID = 5,
};

// The policy columns of a feature's dictionary row; the ranges are disjoint, so a number names
// its column.
enum DataModelModeEnum : LONG { DM_MODE_DOCUMENT = 1, DM_MODE_DEVICE = 2, DM_MODE_DOC_AND_DEVICE = 3 };
enum MutabilityEnum : LONG { ME_ALWAYS_MUTABLE = 11, ME_ALWAYS_IMMUTABLE = 12, ME_MAY_BE_IMMUTABLE = 13 };
enum RequiredEnum : LONG { RE_ALWAYS_REQUIRED = 21, RE_NEVER_REQUIRED = 22, RE_MAY_BE_REQUIRED = 23 };
enum StatusEnum : LONG { SE_IS_STATUS = 31, SE_NOT_STATUS = 32 };
enum JotfCapableEnum : LONG {
  JCE_JOTF_NONE = 41,
  JCE_JOTF_PRINT_ONLY = 42,
  JCE_JOTF_EXPORT_ONLY = 43,
  JCE_JOTF_IMPORT_ONLY = 44,
  JCE_JOTF_PRINT_AND_EXPORT = 45,
  JCE_JOTF_PRINT_AND_IMPORT = 46,
  JCE_JOTF_EXPORT_AND_IMPORT = 47,
  JCE_JOTF_ALL = 48,
};
enum CodeDrivenEnum : LONG { CDE_IS_CODE_DRIVEN = 51, CDE_NOT_CODE_DRIVEN = 52 };
enum SaveInDevModeEnum : LONG { SIDE_SAVE_IN_DEVMODE = 61, SIDE_OMIT_FROM_DEVMODE = 62 };
enum LoadDevModeEnum : LONG { LDE_LOAD_DEVMODE_AFFECTS = 71, LDE_LOAD_DEVMODE_IGNORES = 72 };
enum SavedSettingsSupportEnum : LONG { SSSE_ADD_TO_SAVED_SETTINGS = 81, SSSE_OMIT_FROM_SAVED_SETTINGS = 82 };
enum LoadSettingsSupportEnum : LONG { LSSE_LOAD_SETTINGS_AFFECTS = 91, LSSE_LOAD_SETTINGS_IGNORES = 92 };
enum KindOfFeatureEnum : LONG { KFE_NORMAL = 101, KFE_IS_UNKNOWN = 102, KFE_STATE_ONLY = 103 };
enum CapabilitySourceEnum : LONG { E_CAPSOURCE_DEVICE = 110, E_CAPSOURCE_OTHER = 111 };
enum ParentFeatureEnum : LONG {
  PFE_NOT_A_PARENT = 131,
  PFE_IMPLIED_PARENT = 132,
  PFE_CONTEXT_PARENT = 133,
  PFE_CPSS_CONTEXT_PARENT = 134,
};
enum SaveDefaultsSupportEnum : LONG { SDSE_ADD_TO_DEFAULT_SETTINGS = 141, SDSE_OMIT_FROM_DEFAULT_SETTINGS = 142 };
enum LoadDefaultsSupportEnum : LONG {
  LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS = 151,
  LDSE_LOAD_DEFAULT_SETTINGS_IGNORES = 152,
};
enum DriverDefaultsSupportEnum : LONG { DDSE_DRIVER_DEFAULTS_AFFECTS = 171, DDSE_DRIVER_DEFAULTS_IGNORES = 172 };
enum StockListParticipateEnum : LONG {
  SLPE_NOT_IN_STOCK_LIST = 181,
  SLPE_IN_STOCK_LIST_USER = 182,
  SLPE_IN_STOCK_LIST_PRINTER = 183,
  SLPE_IN_STOCK_LIST_ANY = 184,
  SLPE_IN_STOCK_LIST_ANY_IF_PARENT = 185,
  SLPE_IN_STOCK_LIST_PRINTER_OR_IF_PARENT = 186,
};
enum ValidateCapabilitiesEnum : LONG {
  VCE_NOT_VALIDATED = 191,
  VCE_FULLY_VALIDATED = 192,
  VCE_FULLY_VALIDATE_IF_IN_EFFECTIVE_COL = 193,
  VCE_VALIDATE_ONLY_CHILDREN = 194,
  VCE_DO_NOT_VALIDATE_VALUE = 195,
};
enum ManagedParentEnum : LONG { MPE_NOT_A_PARENT = 211, MPE_UNMANAGED_PARENT = 212, MPE_MANAGED_PARENT = 213 };
enum DefaultNameEnum : LONG { DNE_NO_DEFAULT_NAME = 221, DNE_XXX_DEFAULT_NAME = 222 };

/// How a range A lies against a range B (the Compare operations of the range value types).
enum RangeCompareEnum : LONG {
  RANGE_COMPARE_EQUAL = 0,
  RANGE_COMPARE_CONTAINS = 1,      ///< A's bounds enclose B's
  RANGE_COMPARE_INSIDE = 2,        ///< A lies inside B
  RANGE_COMPARE_REACHES_LOWER = 3, ///< A starts at or below B and ends below it
  RANGE_COMPARE_REACHES_HIGHER = 4,///< A starts above B and ends above it
  RANGE_COMPARE_NOT_ORDERED = 5,   ///< the lower bounds neither match nor order (dimension ranges)
};

}  // namespace DataModelIds

// PlainFeatureRow: the feature-table row of a test vocabulary's feature before the test gives it
// policies of its own.
#pragma once

#include "FeatureDictionaryTables.h"

/// A feature of both modes that every format saves and loads, never required, always mutable,
/// no parent, no default name, a keyword in job tickets, sharing no values and a member of nothing.
inline FeatureTableRow PlainFeatureRow(LONG feature, WCHAR const* name, WCHAR const* listName,
                                       AttributeValue::AttributeValueEnum syntax) {
  using namespace DataModelIds;
  return FeatureTableRow{feature, name, listName, syntax, DM_MODE_DOC_AND_DEVICE, E_CAPSOURCE_OTHER,
                         RE_NEVER_REQUIRED, ME_ALWAYS_MUTABLE, SE_NOT_STATUS, JCE_JOTF_ALL, CDE_NOT_CODE_DRIVEN,
                         SIDE_SAVE_IN_DEVMODE, LDE_LOAD_DEVMODE_AFFECTS, SSSE_ADD_TO_SAVED_SETTINGS,
                         LSSE_LOAD_SETTINGS_AFFECTS, SDSE_ADD_TO_DEFAULT_SETTINGS, LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS,
                         DDSE_DRIVER_DEFAULTS_AFFECTS, SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED, KFE_NORMAL,
                         PFE_NOT_A_PARENT, MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, CpssSyntax::ECPSS_KEYWORD,
                         nullptr, 0, 0, nullptr};
}

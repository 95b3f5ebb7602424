// A small vocabulary for the translator tests: features whose policy columns show one rule
// each, built into the calling thread's dictionaries while the fixture lives, and feature
// policies that answer from the rows alone.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "CapabilityDictionaryTables.h"
#include "FeatureDictionary.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "ListOfValuesItemId.h"
#include "../../datamodeldll/settings/tests/NumberedPath.h"
#include "../../datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
#include "ValueDictionary.h"

namespace translator_fixture {

using namespace DataModelIds;

constexpr LONG kJob = 2;            // a document feature kept in saved settings
constexpr LONG kSaved = 10;         // integer: document, saved and loaded everywhere, from the device
constexpr LONG kDeviceSaved = 11;   // integer: device, saved and loaded
constexpr LONG kFinishing = 12;     // managed context parent, saved
constexpr LONG kFinishingCtx = 13;  // its CPSS context companion, saved
constexpr LONG kUnsaved = 14;       // collection kept nowhere
constexpr LONG kNotValidated = 15;  // integer whose capabilities are not validated
constexpr LONG kName = 16;          // string, saved
constexpr LONG kOptions = 17;       // list of integers ("option-values"), saved
constexpr LONG kCovers = 18;        // list of collections ("covers"), saved
constexpr LONG kDate = 19;          // date and time, saved
constexpr LONG kApplyFormPages = 62;
constexpr LONG kFormName = 71;
constexpr LONG kFormCycleStart = 74;
constexpr LONG kFormsXShift = 75;
constexpr LONG kFormsYShift = 76;
constexpr LONG kFormShiftUnits = 77;
constexpr LONG kFormsCol = 206;        // list of collections
constexpr LONG kTimeZoneOffset = 656;  // integer, saved

inline FeatureTableRow Row(LONG feature, WCHAR const* name, std::function<void(FeatureTableRow&)> const& change = {}) {
  FeatureTableRow row{feature,
                      name,
                      nullptr,
                      AttributeValue::AVTE_INTEGER,
                      DM_MODE_DOCUMENT,
                      E_CAPSOURCE_OTHER,
                      RE_NEVER_REQUIRED,
                      ME_ALWAYS_MUTABLE,
                      SE_NOT_STATUS,
                      JCE_JOTF_NONE,
                      CDE_NOT_CODE_DRIVEN,
                      SIDE_OMIT_FROM_DEVMODE,
                      LDE_LOAD_DEVMODE_IGNORES,
                      SSSE_ADD_TO_SAVED_SETTINGS,
                      LSSE_LOAD_SETTINGS_AFFECTS,
                      SDSE_ADD_TO_DEFAULT_SETTINGS,
                      LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS,
                      DDSE_DRIVER_DEFAULTS_IGNORES,
                      SLPE_NOT_IN_STOCK_LIST,
                      VCE_FULLY_VALIDATED,
                      KFE_NORMAL,
                      PFE_NOT_A_PARENT,
                      MPE_NOT_A_PARENT,
                      DNE_NO_DEFAULT_NAME,
                      CpssSyntax::ECPSS_INTEGER,
                      nullptr,
                      0,
                      0,
                      nullptr};
  if (change) change(row);
  return row;
}

inline void Collection(FeatureTableRow& row) {
  row.syntax = AttributeValue::AVTE_LISTOFATTRIBUTES;
  row.cpssSyntax = CpssSyntax::ECPSS_COLLECTION;
}

inline std::vector<FeatureTableRow> const& Rows() {
  static const std::vector<FeatureTableRow> rows = {
      Row(kJob, u"tlmd-job", Collection),
      Row(kSaved, u"saved",
          [](FeatureTableRow& r) {
            r.capabilitySource = E_CAPSOURCE_DEVICE, r.jotfCapable = JCE_JOTF_ALL,
            r.saveInDevMode = SIDE_SAVE_IN_DEVMODE, r.loadFromDevMode = LDE_LOAD_DEVMODE_AFFECTS,
            r.stockList = SLPE_IN_STOCK_LIST_USER, r.driverDefaults = DDSE_DRIVER_DEFAULTS_AFFECTS;
          }),
      Row(kDeviceSaved, u"device-saved", [](FeatureTableRow& r) { r.mode = DM_MODE_DEVICE; }),
      Row(kFinishing, u"finishing",
          [](FeatureTableRow& r) {
            Collection(r), r.parentType = PFE_CONTEXT_PARENT, r.managedParentType = MPE_MANAGED_PARENT;
          }),
      Row(kFinishingCtx, u"finishing-context",
          [](FeatureTableRow& r) {
            Collection(r), r.parentType = PFE_CPSS_CONTEXT_PARENT, r.managedParentType = MPE_MANAGED_PARENT;
          }),
      Row(kUnsaved, u"unsaved",
          [](FeatureTableRow& r) {
            Collection(r), r.savedSettings = SSSE_OMIT_FROM_SAVED_SETTINGS, r.loadSettings = LSSE_LOAD_SETTINGS_IGNORES;
          }),
      Row(kNotValidated, u"not-validated", [](FeatureTableRow& r) { r.validateCapabilities = VCE_NOT_VALIDATED; }),
      Row(kName, u"name",
          [](FeatureTableRow& r) { r.syntax = AttributeValue::AVTE_STRING, r.cpssSyntax = CpssSyntax::ECPSS_TEXT; }),
      Row(kOptions, u"option-value", [](FeatureTableRow& r) { r.listName = u"option-values"; }),
      Row(kCovers, u"cover", [](FeatureTableRow& r) { Collection(r), r.listName = u"covers"; }),
      Row(kDate, u"date",
          [](FeatureTableRow& r) {
            r.syntax = AttributeValue::AVTE_DATETIME, r.cpssSyntax = CpssSyntax::ECPSS_DATETIME;
          }),
      Row(kApplyFormPages, u"tlmd-apply-form-pages"),
      Row(kFormName, u"form-name"),
      Row(kFormCycleStart, u"form-cycle-start"),
      Row(kFormsXShift, u"forms-x-image-shift"),
      Row(kFormsYShift, u"forms-y-image-shift"),
      Row(kFormShiftUnits, u"tlmd-form-image-shift-units"),
      Row(kFormsCol, u"form", [](FeatureTableRow& r) { Collection(r), r.listName = u"forms-col"; }),
      Row(kTimeZoneOffset, u"time-zone-offset"),
  };
  return rows;
}

/// The feature, value and capability tables of the rows above.
inline FeatureDictionaryTables const& RowFeatureTables() {
  static const FeatureDictionaryTables tables{{Rows().data(), Rows().size()}, {}, {}, {}, {}, {}, {}, nullptr, 0};
  return tables;
}

inline ValueDictionaryTables const& RowValueTables() {
  static const ValueDictionaryTables tables{};
  return tables;
}

inline CapabilityDictionaryTables const& RowCapabilityTables() {
  // The supported features of the job: a list-of-features capability.
  static const CapabilityTableRow rows[] = {
      {u"job-supported-features", kJob, CAPTYPE_SUPPORTED_FEATURES, true, AttributeValue::AVTE_OPTION,
       CpssSyntax::ECPSS_1SETOF_KEYWORD, ESS_DRIVER_DEFINED},
  };
  static const CapabilityDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  return tables;
}

/// While it lives, the calling thread's storage holds the dictionaries of the rows above.
class TranslatorDictionaries : public ThreadModelDictionaries {
 public:
  TranslatorDictionaries() : ThreadModelDictionaries(&RowFeatureTables(), &RowValueTables(), &RowCapabilityTables()) {}
};

/// Policies from the rows only; the job-ticket answers follow the row's job-ticket column.
class RowPolicies : public FeaturePolicies {
 public:
  explicit RowPolicies(DataModelModeEnum mode = DM_MODE_DOC_AND_DEVICE) : FeaturePolicies(mode) {}
  bool IsRequired(FeatureIdWithContext const&) const override { return false; }
  bool IsReadOnly(FeatureIdWithContext const&, bool) const override { return false; }
  bool IsExportableToJotf(FeatureIdWithContext const& f) const override { return IsExportJotfCapable(f); }
  bool IsImportableFromJotf(FeatureIdWithContext const& f) const override { return IsImportJotfCapable(f); }
  bool IsPrintedToJotf(FeatureIdWithContext const& f) const override {
    return IsPrintedJotfCapable_ThisDoesNotConsiderCapabilities(f);
  }
};

inline FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }

/// A feature path of the given features, each followed by an item id when it is negative
/// (-1 - index): {kCovers, -1, kName} is "name" in item 0 of "covers".
using numbered_path::Path;

}  // namespace translator_fixture

// Feature policies: every predicate as a table over a few fixture rows, asked in the three
// data-model modes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CapabilityIdWithContext.h"
#include "../../settings/tests/FakeDataModelServices.h"
#include "FeatureIdWithContext.h"
#include "../../dictionaries/tests/ThreadModelDictionaries.h"

namespace {

using namespace DataModelIds;

// The fixture features, each with the one column (or two) that it shows.
constexpr LONG kJob = 2;
// These numbers link the two halves of the test: Rows() describes each feature under its number,
// and Path() builds paths from the same number. A constant used in a case needs its row in Rows().
constexpr LONG kDocMaybe = 10;       // document feature, may be immutable
constexpr LONG kDevMaybe = 11;       // device feature, may be immutable, capabilities from the device
constexpr LONG kStatus = 12;         // status, always immutable, capabilities from the device
// The mode is not set in this feature's row; document and device is what Row() fills in.
constexpr LONG kBothDefaults = 13;   // document and device, driver defaults and default settings
constexpr LONG kCodeDriven = 14;
constexpr LONG kStateOnly = 15;
constexpr LONG kPrinterOrParent = 16;  // printer stock list, or if a parent is in one
constexpr LONG kAnyParent = 17;        // a collection in every stock list
constexpr LONG kNoneParent = 18;       // a collection in no stock list
constexpr LONG kIfEffective = 19;      // validated inside the effective collection
// The validation cases use this feature, and the transaction cases use it as the plain feature,
// since its validation column is the only one its row changes.
constexpr LONG kJobState = 20;         // not validated
constexpr LONG kPrintOnly = 21;        // printed to the job ticket only
constexpr LONG kSaved = 22;            // document feature in saved settings
// The rows of this feature, kCbrs and kNoneParent differ only in number and name; all three are
// plain collections. The special answers for paths below the first two must therefore come from
// the number or the name, so neither can be changed freely. The same holds for kWebLink, whose row
// changes no column at all.
constexpr LONG kEffectiveCol = 477;
constexpr LONG kCbrs = 609;
constexpr LONG kHostAddressCol = 911;
constexpr LONG kHostAddressColContext = 912;
constexpr LONG kWebLink = 915;
// Its row has device mode, like kDevMaybe, but 2329 is above the limit of 2000 while 11 is below
// it. The pair shows that the number decides about device settings, not the mode alone.
constexpr LONG kDevicePrivate = 2329;  // a device feature numbered past the device settings

// Builds a neutral row first and then lets the change function overwrite single columns, so each
// entry in Rows() shows only what makes it different. The neutral row is an integer feature for
// document and device, mutable, fully validated, and outside the stock lists, saved settings and
// DEVMODE. Changing one of these values changes every row that does not set the column itself.
FeatureTableRow Row(LONG feature, WCHAR const* name, std::function<void(FeatureTableRow&)> const& change = {}) {
  // The values are matched to the struct's fields by position, so this list has to follow the
  // order in which the fields are declared.
  FeatureTableRow row{feature, name, nullptr, AttributeValue::AVTE_INTEGER, DM_MODE_DOC_AND_DEVICE, E_CAPSOURCE_OTHER,
                      RE_NEVER_REQUIRED, ME_ALWAYS_MUTABLE, SE_NOT_STATUS, JCE_JOTF_NONE, CDE_NOT_CODE_DRIVEN,
                      SIDE_OMIT_FROM_DEVMODE, LDE_LOAD_DEVMODE_IGNORES, SSSE_OMIT_FROM_SAVED_SETTINGS,
                      LSSE_LOAD_SETTINGS_IGNORES, SDSE_OMIT_FROM_DEFAULT_SETTINGS, LDSE_LOAD_DEFAULT_SETTINGS_IGNORES,
                      DDSE_DRIVER_DEFAULTS_IGNORES, SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED, KFE_NORMAL,
                      PFE_NOT_A_PARENT, MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, CpssSyntax::ECPSS_INTEGER, nullptr, 0};
  // The default argument is an empty function, and calling an empty std::function throws, hence
  // the test. The web-link row relies on it.
  if (change) change(row);
  return row;
}

// Serves in two ways: passed to Row() as the whole change, or called inside a lambda that then
// sets further columns.
void Collection(FeatureTableRow& row) { row.syntax = AttributeValue::AVTE_LISTOFATTRIBUTES; }

// The vector is built on the first call and lives until the program ends. PolicyDictionaries
// passes on a pointer to its elements, so it must not be a temporary, and it must not grow after
// that.
std::vector<FeatureTableRow> const& Rows() {
  static const std::vector<FeatureTableRow> rows = {
      Row(kJob, u"tlmd-job", Collection),
      Row(kDocMaybe, u"doc-maybe", [](FeatureTableRow& r) { r.mode = DM_MODE_DOCUMENT, r.mutability = ME_MAY_BE_IMMUTABLE; }),
      Row(kDevMaybe, u"dev-maybe",
          [](FeatureTableRow& r) {
            // A device feature that may be immutable. Policies for document mode report it as
            // immutable; policies for device mode or for both modes do not, because those modes
            // include the device.
            r.mode = DM_MODE_DEVICE, r.mutability = ME_MAY_BE_IMMUTABLE, r.capabilitySource = E_CAPSOURCE_DEVICE;
          }),
      Row(kStatus, u"status",
          [](FeatureTableRow& r) {
            // The column says always immutable, yet the cases expect IsImmutable to be false in
            // all three modes. The status column takes precedence, and this row would expose a
            // policy that read the mutability column alone.
            r.status = SE_IS_STATUS, r.mutability = ME_ALWAYS_IMMUTABLE, r.capabilitySource = E_CAPSOURCE_DEVICE;
          }),
      Row(kBothDefaults, u"both-defaults",
          [](FeatureTableRow& r) {
            // The two columns react differently to the mode passed in. Driver defaults give false
            // for document mode alone and true for both modes together, while loading from default
            // settings gives true even for device mode alone.
            r.driverDefaults = DDSE_DRIVER_DEFAULTS_AFFECTS, r.loadDefaults = LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS;
          }),
      Row(kCodeDriven, u"code-driven", [](FeatureTableRow& r) { r.codeDriven = CDE_IS_CODE_DRIVEN; }),
      Row(kStateOnly, u"state-only", [](FeatureTableRow& r) { r.kind = KFE_STATE_ONLY; }),
      Row(kPrinterOrParent, u"printer-or-parent",
          [](FeatureTableRow& r) { r.stockList = SLPE_IN_STOCK_LIST_PRINTER_OR_IF_PARENT; }),
      Row(kAnyParent, u"any-parent", [](FeatureTableRow& r) { Collection(r), r.stockList = SLPE_IN_STOCK_LIST_ANY; }),
      Row(kNoneParent, u"none-parent", Collection),
      Row(kIfEffective, u"if-effective",
          [](FeatureTableRow& r) { r.validateCapabilities = VCE_FULLY_VALIDATE_IF_IN_EFFECTIVE_COL; }),
      Row(kJobState, u"job-state", [](FeatureTableRow& r) { r.validateCapabilities = VCE_NOT_VALIDATED; }),
      Row(kPrintOnly, u"print-only", [](FeatureTableRow& r) { r.jotfCapable = JCE_JOTF_PRINT_ONLY; }),
      Row(kSaved, u"saved",
          [](FeatureTableRow& r) {
            // One row serves several groups of cases because the columns are read independently.
            // The document mode matters for the saved and default settings: asked for device mode
            // the answer is false, and asked for document mode or for both modes the
            // saved-settings answer is true.
            r.mode = DM_MODE_DOCUMENT, r.savedSettings = SSSE_ADD_TO_SAVED_SETTINGS,
            r.loadSettings = LSSE_LOAD_SETTINGS_AFFECTS, r.saveDefaults = SDSE_ADD_TO_DEFAULT_SETTINGS,
            r.saveInDevMode = SIDE_SAVE_IN_DEVMODE, r.managedParentType = MPE_MANAGED_PARENT;
          }),
      Row(kEffectiveCol, u"tlmd-effective-col", Collection),
      Row(kCbrs, u"context-based-restrictions", Collection),
      Row(kHostAddressCol, u"host-address-col", [](FeatureTableRow& r) { Collection(r), r.parentType = PFE_CONTEXT_PARENT; }),
      Row(kHostAddressColContext, u"host-address-col-context",
          [](FeatureTableRow& r) { Collection(r), r.parentType = PFE_CPSS_CONTEXT_PARENT; }),
      Row(kWebLink, u"web-link-user-restrictions"),
      Row(kDevicePrivate, u"tlmd-priv-ui-job-accounting-user-id-edit",
          [](FeatureTableRow& r) { r.mode = DM_MODE_DEVICE, r.loadFromDevMode = LDE_LOAD_DEVMODE_AFFECTS; }),
  };
  return rows;
}

class PolicyDictionaries : public ThreadModelDictionaries {
 public:
  // Only the feature table gets data; the value and capability tables stay empty. Calling Rows()
  // here also builds the rows on first use, before the base class receives the pointer and the
  // count.
  PolicyDictionaries()
      : ThreadModelDictionaries(FeatureDictionaryTables{{Rows().data(), Rows().size()}, {}, {}, {}, {}, {}, {}, nullptr, 0},
                                ValueDictionaryTables{}, CapabilityDictionaryTables{}) {}
};

// Builds a path from the outermost feature to the leaf, without item indexes. An empty list leaves
// the default path, which is the job, so the job cases pass no feature at all.
FeatureIdWithContext Path(std::vector<LONG> const& features) {
  FeatureIdWithContext path;
  for (LONG feature : features) path.PushSetting(FeatureId(static_cast<tagFeatureEnum>(feature)));
  return path;
}

using Predicate = std::function<bool(FeaturePolicies const&)>;

// The predicate receives the policies as its argument, so one entry can be asked in all three
// modes. That mode belongs to the policies object and is separate from the mode some predicates
// take as a parameter.
struct Case {
  std::string what;
  Predicate predicate;
  bool document, device, both;  // the answer in each mode of the policies
};

TEST(FeaturePolicies, PredicatesInTheThreeModes) {
  // Nothing below refers to this object by name. Its construction supplies the rows the policies
  // look up, so it has to come before the predicates run and stay alive until the last one is
  // done.
  PolicyDictionaries dictionaries;
  // The predicates capture this helper by reference and build their paths when they are called,
  // not when the table is filled. They may only run while this function is active, as the loop
  // below does.
  auto on = [](std::vector<LONG> path) { return Path(path); };
  // The three answers follow the order document, device, both. Example: doc-maybe is a document
  // feature that may be immutable, so IsImmutable gives false, true, false, and the constraints
  // case gives the opposite, true, false, true. Where all three answers agree, the mode of the
  // policies must not matter. A capability path is not always treated like its feature path: the
  // job is transactable, but a capability of the job is not.
  const std::vector<Case> cases = {
      // Mutability: a mode-crossing feature is immutable; status features never are.
      {"doc-maybe immutable", [&](auto& p) { return p.IsImmutable(on({kDocMaybe})); }, false, true, false},
      {"dev-maybe immutable", [&](auto& p) { return p.IsImmutable(on({kDevMaybe})); }, true, false, false},
      {"status immutable", [&](auto& p) { return p.IsImmutable(on({kStatus})); }, false, false, false},
      {"constraints on doc-maybe", [&](auto& p) { return p.AreConstraintsInvolvingFeatureAllowed(on({kDocMaybe})); },
       true, false, true},
      // Transactions: the job always; status, state-only and code-driven features never.
      {"job transactable", [&](auto& p) { return p.IsTransactable(on({})); }, true, true, true},
      {"status transactable", [&](auto& p) { return p.IsTransactable(on({kStatus})); }, false, false, false},
      {"state-only transactable", [&](auto& p) { return p.IsTransactable(on({kStateOnly})); }, false, false, false},
      {"code-driven transactable", [&](auto& p) { return p.IsTransactable(on({kCodeDriven})); }, false, false, false},
      {"plain transactable", [&](auto& p) { return p.IsTransactable(on({kJobState})); }, true, true, true},
      {"capability path transactable",
       [&](auto& p) { return p.IsTransactable(CapabilityIdWithContext(on({}), CAPTYPE_SUPPORTED_FEATURES)); }, false,
       false, false},
      // Device capabilities and defaults.
      {"dev-maybe device caps", [&](auto& p) { return p.IsSavedInDeviceCapabilties(on({kDevMaybe})); }, true, true, true},
      {"status device caps", [&](auto& p) { return p.IsSavedInDeviceCapabilties(on({kStatus})); }, false, false, false},
      {"capability path device caps",
       [&](auto& p) { return p.IsLoadedFromDeviceCapabilties(CapabilityIdWithContext(on({kDevMaybe}), CAPTYPE_INT_RANGE)); },
       true, true, true},
      {"status device defaults", [&](auto& p) { return p.IsSavedInDeviceDefaults(on({kStatus})); }, true, true, true},
      // Driver defaults of a document-and-device feature apply only when asked for both modes.
      {"both affected by driver defaults (doc)",
       [&](auto& p) { return p.IsAffectedByDriverDefaults(on({kBothDefaults}), DM_MODE_DOCUMENT); }, false, false, false},
      {"both affected by driver defaults (both)",
       [&](auto& p) { return p.IsAffectedByDriverDefaults(on({kBothDefaults}), DM_MODE_DOC_AND_DEVICE); }, true, true,
       true},
      {"both loaded from defaults (device)",
       [&](auto& p) { return p.IsLoadedFromDefaultSettings(on({kBothDefaults}), DM_MODE_DEVICE); }, true, true, true},
      {"saved in saved settings (doc)",
       [&](auto& p) { return p.IsSavedInSavedSettings(on({kSaved}), DM_MODE_DOCUMENT); }, true, true, true},
      {"saved in saved settings (device)",
       [&](auto& p) { return p.IsSavedInSavedSettings(on({kSaved}), DM_MODE_DEVICE); }, false, false, false},
      {"loaded from saved settings (both)",
       [&](auto& p) { return p.IsLoadedFromSavedSettings(on({kSaved}), DM_MODE_DOC_AND_DEVICE); }, true, true, true},
      {"saved in default settings (device)",
       [&](auto& p) { return p.IsSavedInDefaultSettings(on({kSaved}), DM_MODE_DEVICE); }, false, false, false},
      {"saved in DEVMODE", [&](auto& p) { return p.IsSavedInDevMode(on({kSaved})); }, true, true, true},
      {"loaded from DEVMODE", [&](auto& p) { return p.IsLoadedFromDevMode(on({kDevicePrivate})); }, true, true, true},
      // Device settings hold device features numbered below 2000 only.
      {"dev-maybe device settings", [&](auto& p) { return p.IsSavedInDeviceSettings(on({kDevMaybe})); }, true, true, true},
      {"2329 saved in device settings", [&](auto& p) { return p.IsSavedInDeviceSettings(on({kDevicePrivate})); }, false,
       false, false},
      {"2329 loaded from device settings", [&](auto& p) { return p.IsLoadedFromDeviceSettings(on({kDevicePrivate})); },
       false, false, false},
      {"2329 device only", [&](auto& p) { return p.IsDeviceOnly(on({kDevicePrivate})); }, true, true, true},
      // Stock lists: the job always; a printer-or-parent feature through any enclosing match.
      {"job in user list", [&](auto& p) { return p.IsParticipatingInStockList(on({}), SLPE_IN_STOCK_LIST_USER); }, true,
       true, true},
      {"printer-or-parent in printer list",
       [&](auto& p) { return p.IsParticipatingInStockList(on({kPrinterOrParent}), SLPE_IN_STOCK_LIST_PRINTER); }, true,
       true, true},
      {"printer-or-parent alone in user list",
       [&](auto& p) { return p.IsParticipatingInStockList(on({kPrinterOrParent}), SLPE_IN_STOCK_LIST_USER); }, false,
       false, false},
      {"printer-or-parent below a matching parent",
       [&](auto& p) {
         // The matching collection is outermost, with two non-matching ones between it and the
         // leaf. The answer is true only if the search climbs the whole chain; a check of the
         // immediate parent alone would give false.
         return p.IsParticipatingInStockList(on({kAnyParent, kNoneParent, kNoneParent, kPrinterOrParent}),
                                             SLPE_IN_STOCK_LIST_USER);
       },
       true, true, true},
      {"printer-or-parent below non-matching parents",
       [&](auto& p) {
         // The same chain without the matching collection. The leaf itself counts only for the
         // printer list, so nothing is left to put it in the user list.
         return p.IsParticipatingInStockList(on({kNoneParent, kNoneParent, kPrinterOrParent}), SLPE_IN_STOCK_LIST_USER);
       },
       false, false, false},
      // Validation.
      {"job-state all validation denied", [&](auto& p) { return p.IsAllValidationDenied(on({kJobState})); }, false, false,
       false},
      {"plain all validation denied", [&](auto& p) { return p.IsAllValidationDenied(on({kSaved})); }, true, true, true},
      {"if-effective support validated alone", [&](auto& p) { return p.IsSupportForFeatureValidated(on({kIfEffective})); },
       false, false, false},
      {"if-effective support validated inside",
       [&](auto& p) { return p.IsSupportForFeatureValidated(on({kEffectiveCol, kIfEffective})); }, true, true, true},
      {"if-effective values validated inside",
       [&](auto& p) { return p.AreValuesForFeatureValidated(on({kEffectiveCol, kIfEffective})); }, true, true, true},
      {"job-state values validated", [&](auto& p) { return p.AreValuesForFeatureValidated(on({kJobState})); }, false,
       false, false},
      // Context-based restrictions, parents, kinds and the job ticket.
      {"below cbrs", [&](auto& p) { return p.IsSavedInCbrs(on({kCbrs, kSaved})); }, true, true, true},
      {"web link", [&](auto& p) { return p.IsLoadedFromCbrs(on({kWebLink})); }, true, true, true},
      {"web link nested", [&](auto& p) { return p.IsSavedInCbrs(on({kNoneParent, kWebLink})); }, false, false, false},
      {"host-address-col context parent", [&](auto& p) { return p.IsContextParent(on({kHostAddressCol})); }, true, true,
       true},
      {"host-address-col-context context parent", [&](auto& p) { return p.IsContextParent(on({kHostAddressColContext})); },
       false, false, false},
      {"managed parent", [&](auto& p) { return p.IsManagedParent(on({kSaved})); }, true, true, true},
      {"state only", [&](auto& p) { return p.IsStateOnlyFeature(on({kStateOnly})); }, true, true, true},
      {"unknown", [&](auto& p) { return p.IsUnknownFeature(on({kStateOnly})); }, false, false, false},
      {"status feature", [&](auto& p) { return p.IsStatusFeature(on({kStatus})); }, true, true, true},
      {"printed to job ticket", [&](auto& p) { return p.IsPrintedJotfCapable_ThisDoesNotConsiderCapabilities(on({kPrintOnly})); },
       true, true, true},
      {"printed to job ticket (none)",
       [&](auto& p) { return p.IsPrintedJotfCapable_ThisDoesNotConsiderCapabilities(on({kSaved})); }, false, false, false},
  };
  // The three objects differ only in their mode, so a difference between the answers to one case
  // comes from the mode alone.
  const RowOnlyFeaturePolicies document(DM_MODE_DOCUMENT), device(DM_MODE_DEVICE), both(DM_MODE_DOC_AND_DEVICE);
  for (Case const& c : cases) {
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong case and mode;
    // the text in c.what tells them apart.
    EXPECT_EQ(c.predicate(document), c.document) << c.what << " in document mode";
    EXPECT_EQ(c.predicate(device), c.device) << c.what << " in device mode";
    EXPECT_EQ(c.predicate(both), c.both) << c.what << " in document-and-device mode";
  }
}

}  // namespace

// FeaturePolicies: the predicates over a feature's dictionary row and the data-model mode.
#include "FeaturePolicies.h"

#include "DriverVersionAttributes.h"
#include "FeatureIdWithContext.h"

namespace {

using namespace DataModelIds;

// Features the predicates name.
constexpr LONG kEffectiveCol = 477;
// IsSavedInCbrs accepts this feature together with everything below it, but
// kWebLinkUserRestrictions only as a path of its own.
constexpr LONG kContextBasedRestrictions = 609;
constexpr LONG kWebLinkUserRestrictions = 915;
constexpr LONG kDeviceSettingsLimit = 2000;  // device settings hold only features below this

// Gives the predicates one rule for odd paths: a capability leaf is answered by the feature above
// it, and an empty path by the job feature. The result is a reference, so the path must stay alive
// and unchanged while it is used.
FeatureId const& FeatureOf(FeatureIdWithContext const& path) { return path.GetFeatureId(); }

/// The mode argument matches the feature's settings mode.
bool ModeMatches(DataModelModeEnum featureMode, DataModelModeEnum asked) {
  // Either side may be the combined mode. A document feature asked for DM_MODE_DEVICE fails, while
  // a DM_MODE_DOC_AND_DEVICE feature passes for whichever mode is asked.
  return asked == DM_MODE_DOC_AND_DEVICE || featureMode == DM_MODE_DOC_AND_DEVICE || featureMode == asked;
}

bool IsDriverVersionAttribute(FeatureIdWithContext const& path, DriverVersionAttributes::KindOfDriverDataEnum kind) {
  return DriverVersionAttributes::IsDriverVersionAttributeFeature(FeatureOf(path), kind);
}

/// A stock-list column takes part in list `list`.
bool StockListMatches(StockListParticipateEnum column, StockListParticipateEnum list) {
  // SLPE_IN_STOCK_LIST_PRINTER_OR_IF_PARENT counts here as a direct member of the printer list
  // only. For another list it gives false, and IsParticipatingInStockList goes on to look at the
  // parents.
  return column == SLPE_IN_STOCK_LIST_ANY || column == list ||
         (list == SLPE_IN_STOCK_LIST_PRINTER && column == SLPE_IN_STOCK_LIST_PRINTER_OR_IF_PARENT);
}

bool InEffectiveCollection(FeatureIdWithContext const& path) {
  return path.Contains(FeatureId(static_cast<tagFeatureEnum>(kEffectiveCol)));
}

}  // namespace

// The destructor is pure virtual to keep the class abstract, yet it still needs this body because
// the destructor of each derived class calls it.
FeaturePolicies::~FeaturePolicies() = default;

DataModelIds::DataModelModeEnum FeaturePolicies::FeatureMode(FeatureIdWithContext const& feature) {
  return FeatureOf(feature).GetMode();
}

// Status features are answered first, so their mutability column has no effect.
bool FeaturePolicies::IsImmutable(FeatureIdWithContext const& feature) const {
  FeatureId const& id = FeatureOf(feature);
  if (IsStatus(id)) return false;
  switch (id.GetMutabilityEnum()) {
    case ME_ALWAYS_IMMUTABLE:
      return true;
    case ME_MAY_BE_IMMUTABLE:
      // The answer depends on the model's mode. A device feature is immutable in a document model
      // and a document feature in a device model. When either the feature or the model has
      // DM_MODE_DOC_AND_DEVICE, both tests fail and the feature stays mutable.
      return IsDeviceOnlyFeatureInDocumentMode(feature) || IsDocumentOnlyFeatureInDeviceMode(feature);
    default:
      return false;
  }
}

bool FeaturePolicies::AreConstraintsInvolvingFeatureAllowed(FeatureIdWithContext const& feature) const {
  return !IsDocumentOnlyFeatureInDeviceMode(feature);
}

bool FeaturePolicies::IsUnknownFeature(FeatureIdWithContext const& feature) const {
  return FeatureOf(feature).GetKindOfFeatureEnum() == KFE_IS_UNKNOWN;
}

bool FeaturePolicies::IsStateOnlyFeature(FeatureIdWithContext const& feature) const {
  return FeatureOf(feature).GetKindOfFeatureEnum() == KFE_STATE_ONLY;
}

// Looks at the feature's column alone; IsDeviceOnlyFeatureInDocumentMode is the test that also
// considers the model's mode.
bool FeaturePolicies::IsDeviceOnly(FeatureIdWithContext const& feature) const { return FeatureMode(feature) == DM_MODE_DEVICE; }

bool FeaturePolicies::IsSavedInDeviceCapabilties(SettingIdWithContext const& path) const {
  SettingId const& setting = path.GetSetting();
  // The tag must be checked before the cast, since the leaf may be a capability. In that case a
  // FeatureId is built from the feature number the capability carries.
  if (setting.GetAttributeIdType() == AttributeId::AIE_FEATUREID)
    return IsSavedInDeviceCapabilties(static_cast<FeatureId const&>(setting));
  return IsSavedInDeviceCapabilties(FeatureId(setting.GetFeatureEnum()));
}

bool FeaturePolicies::IsSavedInDeviceCapabilties(FeatureId const& feature) const {
  // Status features are left out here but not in IsSavedInDeviceDefaults: a status feature with a
  // device capability source is saved with the defaults and not with the capabilities.
  return feature.GetCapabilitySourceEnum() == E_CAPSOURCE_DEVICE && !IsStatus(feature);
}

bool FeaturePolicies::IsSavedInDeviceDefaults(FeatureIdWithContext const& feature) const {
  return FeatureOf(feature).GetCapabilitySourceEnum() == E_CAPSOURCE_DEVICE;
}

bool FeaturePolicies::IsSavedInDevMode(FeatureIdWithContext const& feature) const {
  return FeatureOf(feature).GetSaveInDevModeEnum() == SIDE_SAVE_IN_DEVMODE;
}

bool FeaturePolicies::IsLoadedFromDevMode(FeatureIdWithContext const& feature) const {
  return FeatureOf(feature).GetLoadFromDevModeEnum() == LDE_LOAD_DEVMODE_AFFECTS;
}

bool FeaturePolicies::IsSavedInSavedSettings(FeatureIdWithContext const& feature, DataModelModeEnum mode) const {
  // Driver-data attributes are accepted before the support column and the mode are read.
  // IsLoadedFromSavedSettings has no such shortcut, so saving and loading can give different
  // answers for the same feature.
  if (IsDriverVersionAttribute(feature, DriverVersionAttributes::E_ATTRIBUTE_BYTES_DRIVER_DATA)) return true;
  return FeatureOf(feature).GetSavedSettingsSupportEnum() == SSSE_ADD_TO_SAVED_SETTINGS &&
         ModeMatches(FeatureMode(feature), mode);
}

bool FeaturePolicies::IsLoadedFromSavedSettings(FeatureIdWithContext const& feature, DataModelModeEnum mode) const {
  return FeatureOf(feature).GetLoadSettingsSupportEnum() == LSSE_LOAD_SETTINGS_AFFECTS &&
         ModeMatches(FeatureMode(feature), mode);
}

bool FeaturePolicies::IsSavedInDefaultSettings(FeatureIdWithContext const& feature, DataModelModeEnum mode) const {
  // The same early acceptance as in IsSavedInSavedSettings; loading default settings again goes by
  // the column and the mode alone.
  if (IsDriverVersionAttribute(feature, DriverVersionAttributes::E_ATTRIBUTE_BYTES_DRIVER_DATA)) return true;
  return FeatureOf(feature).GetSaveDefaultsSupportEnum() == SDSE_ADD_TO_DEFAULT_SETTINGS &&
         ModeMatches(FeatureMode(feature), mode);
}

bool FeaturePolicies::IsLoadedFromDefaultSettings(FeatureIdWithContext const& feature, DataModelModeEnum mode) const {
  return FeatureOf(feature).GetLoadDefaultsSupportEnum() == LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS &&
         ModeMatches(FeatureMode(feature), mode);
}

bool FeaturePolicies::IsSavedInDeviceSettings(FeatureIdWithContext const& feature) const {
  const bool device = FeatureMode(feature) == DM_MODE_DEVICE ||
                      IsDriverVersionAttribute(feature, DriverVersionAttributes::E_ATTRIBUTE_BYTES_DRIVER_DATA);
  // The limit is exclusive: feature 1999 passes and 2000 does not. The unsigned cast turns a
  // negative feature number into a very large one, which fails the test as well.
  return device && static_cast<unsigned long>(FeatureOf(feature).GetFeatureEnum()) < kDeviceSettingsLimit;
}

// Unlike the saving side, a driver-data attribute gets in only when its own mode is
// DM_MODE_DEVICE.
bool FeaturePolicies::IsLoadedFromDeviceSettings(FeatureIdWithContext const& feature) const {
  return FeatureMode(feature) == DM_MODE_DEVICE &&
         static_cast<unsigned long>(FeatureOf(feature).GetFeatureEnum()) < kDeviceSettingsLimit;
}

bool FeaturePolicies::IsAffectedByDriverDefaults(FeatureIdWithContext const& feature, DataModelModeEnum mode) const {
  const DataModelModeEnum featureMode = FeatureMode(feature);
  // Stricter than ModeMatches: a feature of the combined mode is affected only when the combined
  // mode is asked for. Asked for DM_MODE_DOCUMENT, such a feature gives false here, where
  // ModeMatches would give true.
  return FeatureOf(feature).GetDriverDefaultsSupportEnum() == DDSE_DRIVER_DEFAULTS_AFFECTS &&
         (mode == DM_MODE_DOC_AND_DEVICE || (featureMode != DM_MODE_DOC_AND_DEVICE && featureMode == mode));
}

bool FeaturePolicies::IsParticipatingInStockList(FeatureIdWithContext const& feature,
                                                 StockListParticipateEnum list) const {
  // The job belongs to every list, whatever its column says.
  if (feature.IsFeatJob()) return true;
  const StockListParticipateEnum column = FeatureOf(feature).GetStockListParticipateEnum();
  if (column == SLPE_NOT_IN_STOCK_LIST) return false;
  if (StockListMatches(column, list)) return true;
  // Only the two "if parent" columns may inherit an answer; for the others a failed match is
  // final.
  if (column != SLPE_IN_STOCK_LIST_ANY_IF_PARENT && column != SLPE_IN_STOCK_LIST_PRINTER_OR_IF_PARENT) return false;
  // Any enclosing feature that takes part decides; parents that do not are walked past.
  std::unique_ptr<SettingIdWithContext> parent = feature.GetSettingParent();
  // The path kind is checked on each round because the cast below needs a feature path. For
  // example, if the parent is SLPE_NOT_IN_STOCK_LIST and the grandparent SLPE_IN_STOCK_LIST_ANY,
  // the walk passes the parent and returns true at the grandparent.
  while (parent && parent->GetPathKind() == AttributeId::AIE_FEATUREID) {
    auto const& parentPath = static_cast<FeatureIdWithContext const&>(*parent);
    if (StockListMatches(FeatureOf(parentPath).GetStockListParticipateEnum(), list)) return true;
    // Tested after the match, so the job's own column still counts before the walk stops.
    if (parent->IsFeatJob()) return false;
    parent = parent->GetSettingParent();
  }
  return false;
}

bool FeaturePolicies::IsTransactable(SettingIdWithContext const& path) const {
  if (path.GetPathKind() != AttributeId::AIE_FEATUREID) return false;
  FeatureId const& feature = FeatureOf(static_cast<FeatureIdWithContext const&>(path));
  // The job is accepted before the status, state-only and code-driven columns are read, so none of
  // them can exclude it.
  if (feature.GetFeatureEnum() == FeatureId::kJobFeature) return true;
  if (IsStatus(feature) || feature.GetKindOfFeatureEnum() == KFE_STATE_ONLY) return false;
  return !IsCodeDriven(feature);
}

bool FeaturePolicies::IsStatusFeature(FeatureIdWithContext const& feature) const { return IsStatus(FeatureOf(feature)); }

bool FeaturePolicies::IsAllValidationDenied(FeatureIdWithContext const& feature) const {
  // Partial validation counts too: VCE_VALIDATE_ONLY_CHILDREN gives true here although
  // IsSupportForFeatureValidated gives false for it.
  return FeatureOf(feature).GetValidateCapabilitiesEnum() != VCE_NOT_VALIDATED;
}

// Covers the feature itself, while AreValuesForFeatureValidated covers its values. The two differ
// on two columns: VCE_DO_NOT_VALIDATE_VALUE is true only here, and VCE_VALIDATE_ONLY_CHILDREN only
// there.
bool FeaturePolicies::IsSupportForFeatureValidated(FeatureIdWithContext const& feature) const {
  switch (FeatureOf(feature).GetValidateCapabilitiesEnum()) {
    case VCE_FULLY_VALIDATED:
    case VCE_DO_NOT_VALIDATE_VALUE:
      return true;
    case VCE_FULLY_VALIDATE_IF_IN_EFFECTIVE_COL:
      // This column makes the answer depend on the path: the same feature is validated when
      // feature 477 is in its path and not validated elsewhere.
      return InEffectiveCollection(feature);
    default:
      return false;
  }
}

bool FeaturePolicies::AreValuesForFeatureValidated(FeatureIdWithContext const& feature) const {
  switch (FeatureOf(feature).GetValidateCapabilitiesEnum()) {
    case VCE_FULLY_VALIDATED:
    case VCE_VALIDATE_ONLY_CHILDREN:
      return true;
    case VCE_FULLY_VALIDATE_IF_IN_EFFECTIVE_COL:
      return InEffectiveCollection(feature);
    default:
      return false;
  }
}

bool FeaturePolicies::IsSavedInCbrs(SettingIdWithContext const& path) const {
  if (path.StartsWith(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kContextBasedRestrictions)))))
    return true;
  // Needs the whole path to be equal, so a longer path that starts with feature 915 does not pass
  // this test.
  if (path.IsEqual(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kWebLinkUserRestrictions))))) return true;
  return IsSpecialCbrRootFeature(path);
}

bool FeaturePolicies::IsManagedParent(FeatureIdWithContext const& feature) const {
  return FeatureOf(feature).GetManagedParentTypeEnum() == MPE_MANAGED_PARENT;
}

bool FeaturePolicies::IsContextParent(FeatureIdWithContext const& feature) const {
  return FeatureOf(feature).GetParentFeatureTypeEnum() == PFE_CONTEXT_PARENT;
}

// This predicate and the import and export ones read the same column, and their sets overlap:
// JCE_JOTF_PRINT_AND_EXPORT is true for printing and exporting. A new column value gives false in
// each of them until it is added to the switches concerned.
bool FeaturePolicies::IsPrintedJotfCapable_ThisDoesNotConsiderCapabilities(FeatureIdWithContext const& feature) const {
  switch (FeatureOf(feature).GetJotfCapableEnum()) {
    case JCE_JOTF_PRINT_ONLY:
    case JCE_JOTF_PRINT_AND_EXPORT:
    case JCE_JOTF_PRINT_AND_IMPORT:
    case JCE_JOTF_ALL:
      return true;
    default:
      return false;
  }
}

bool FeaturePolicies::IsImportJotfCapable(FeatureIdWithContext const& feature) const {
  switch (FeatureOf(feature).GetJotfCapableEnum()) {
    case JCE_JOTF_IMPORT_ONLY:
    case JCE_JOTF_PRINT_AND_IMPORT:
    case JCE_JOTF_EXPORT_AND_IMPORT:
    case JCE_JOTF_ALL:
      return true;
    default:
      return false;
  }
}

bool FeaturePolicies::IsExportJotfCapable(FeatureIdWithContext const& feature) const {
  switch (FeatureOf(feature).GetJotfCapableEnum()) {
    case JCE_JOTF_EXPORT_ONLY:
    case JCE_JOTF_PRINT_AND_EXPORT:
    case JCE_JOTF_EXPORT_AND_IMPORT:
    case JCE_JOTF_ALL:
      return true;
    default:
      return false;
  }
}

bool FeaturePolicies::IsCodeDriven(FeatureId const& feature) const {
  return feature.GetCodeDrivenEnum() == CDE_IS_CODE_DRIVEN;
}

bool FeaturePolicies::IsDocumentOnly(FeatureIdWithContext const& feature) const {
  return FeatureMode(feature) == DM_MODE_DOCUMENT;
}

bool FeaturePolicies::IsNonDocumentFeatureInDocumentMode(FeatureIdWithContext const& feature) const {
  // Wider than IsDeviceOnlyFeatureInDocumentMode: in a document model a DM_MODE_DOC_AND_DEVICE
  // feature is true here and false there.
  return m_eMode == DM_MODE_DOCUMENT && FeatureMode(feature) != DM_MODE_DOCUMENT;
}

bool FeaturePolicies::IsDeviceOnlyFeatureInDocumentMode(FeatureIdWithContext const& feature) const {
  return m_eMode == DM_MODE_DOCUMENT && FeatureMode(feature) == DM_MODE_DEVICE;
}

bool FeaturePolicies::IsNonDeviceFeatureInDeviceMode(FeatureIdWithContext const& feature) const {
  // Also true for features of the combined mode, which IsDocumentOnlyFeatureInDeviceMode leaves
  // out.
  return m_eMode == DM_MODE_DEVICE && FeatureMode(feature) != DM_MODE_DEVICE;
}

bool FeaturePolicies::IsDocumentOnlyFeatureInDeviceMode(FeatureIdWithContext const& feature) const {
  // IsImmutable and AreConstraintsInvolvingFeatureAllowed both rest on this test, so widening it
  // would freeze more features and also drop the constraints that involve them.
  return m_eMode == DM_MODE_DEVICE && FeatureMode(feature) == DM_MODE_DOCUMENT;
}

bool FeaturePolicies::IsSpecialCbrRootFeature(SettingIdWithContext const& path) const {
  // Passes the leaf setting itself and not the feature found by GetFeatureId. The path kind is
  // tested first, so paths of other kinds never reach the attribute lookup.
  return path.GetPathKind() == AttributeId::AIE_FEATUREID &&
         DriverVersionAttributes::IsDriverVersionAttributeFeature(path.GetSetting(), DriverVersionAttributes::E_CBR_DRIVER_DATA);
}

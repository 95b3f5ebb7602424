// SavedSettingsMgr: the state bytes of settings, and the named settings and defaults stored in the
// user's registry and the printer's data. A printer-data write the spooler refuses changes nothing
// the user sees and is reported to the caller of the event.
#include <algorithm>
#include <optional>

#include "AttributeBytesListTranslator.h"
#include "AttributeBytesNameSpaces.h"
#include "DataModelObserverInterfaces.h"
#include "EventNotification.h"
#include "ExceptionClasses.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IDefaultSettings.h"
#include "OptionFeatureRef.h"
#include "PersistentAttributes.h"
#include "Printer.h"
#include "SavedSettingsMgr.h"
#include "SavedStateSecrets.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

using namespace DataModelIds;

namespace {

// The installation state in which SaveAdminDefaults adopts the bytes it has just written as this
// object's own administrator defaults.
constexpr int kInstallationComplete = 32;
// kPersonal and kShared select everything that differs between the two kinds of setting: the name
// map, the feature whose value is selected, and the store, which is the user's registry key for
// kPersonal and the printer's data for kShared.
constexpr tagFeatureEnum kPersonal = static_cast<tagFeatureEnum>(220);
constexpr tagFeatureEnum kShared = static_cast<tagFeatureEnum>(565);
constexpr tagValueEnum kDefaultSettings = static_cast<tagValueEnum>(7280);
// Unlike a named setting, this choice is stored under m_applicationName in m_applicationKey, so
// DeleteSavedSetting has to tell it apart by its value.
constexpr tagValueEnum kApplicationSettings = static_cast<tagValueEnum>(7283);
// Administrator defaults lie in the printer's data under kPrinterDataKey; user defaults lie in a
// registry key per user and printer, under kUserDefaultsValue.
constexpr WCHAR kAdminDefaultsValue[] = u"AdminDocDefaults";
constexpr WCHAR kUserDefaultsValue[] = u"UserDefaults";
constexpr WCHAR kPrinterDataKey[] = u"PrinterDriverData";
/// The document-properties name space that every stored setting's state bytes hold.
constexpr LONG kDocumentNameSpace = 1;

FeatureIdWithContext Path(tagFeatureEnum feature) { return FeatureIdWithContext(FeatureId(feature)); }

/// Ends a mass set when the import ends, also by an exception.
struct MassSet {
  // Holds a reference only, so the services must outlive this object. Begin and end are paired by
  // scope: whatever runs before the enclosing block closes still belongs to the mass set.
  explicit MassSet(FeatureServices& services) : services(services) { services.BeginMassSet(); }
  ~MassSet() { services.EndMassSet(); }
  FeatureServices& services;
};

// Stored bytes are outside input: decoded whole, by the bounded decoder of saved state, before
// anything changes, and their secrets unsealed; bytes that do not decode give nothing.
std::optional<AttributeBytesRawList> DecodeStoredSettings(ByteBuffer const& stateBytes) {
  AttributeBytesRawList list;
  try {
    PersistentAttributes const attributes(stateBytes, false, nullptr);
    attributes.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list);
    // Unsealing sits inside the try, so a TalmoException from it gives nullopt just as one from
    // decoding does. Exceptions of other types pass through to the caller.
    return SavedStateSecrets::Unseal(list);
  } catch (TalmoException const&) {
    return std::nullopt;
  }
}

}  // namespace

// ---- State bytes ----

ByteBuffer SavedSettingsMgr::ExportStateBytes(FeaturesParticipatingInFormatEnum format) {
  // Exports the current settings the format covers, seals their secrets and wraps the list in one
  // name space. The result is what DecodeStoredSettings takes apart again, so a change to either
  // side must be matched in the other.
  std::unique_ptr<AttributeBytesListTranslator> translator =
      Services().GetAttributeBytesListTranslator(format, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
  AttributeBytesRawList const list = translator->ExportSettings();
  translator.reset();
  AttributeBytesNameSpaces nameSpaces;
  // Secrets of the settings (passcodes and the like) never reach the registry in the clear.
  nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(kDocumentNameSpace), SavedStateSecrets::Seal(list));
  // DecodeStoredSettings asks for the name space given by GetDataModelDocPropNameSpaceId, so
  // kDocumentNameSpace must stay equal to that id or stored settings can no longer be read back.
  return PersistentAttributes(nameSpaces).GetPersistentAttributesState();
}

// Empty or undecodable bytes return silently with the current settings untouched. A caller that
// must tell the two apart has to examine the bytes itself, as LoadNamedSetting does for
// m_loadFault.
void SavedSettingsMgr::LoadRequestedSetting(FeaturesParticipatingInFormatEnum format, ByteBuffer const& stateBytes) {
  if (stateBytes.empty()) return;
  std::optional<AttributeBytesRawList> const decoded = DecodeStoredSettings(stateBytes);
  if (!decoded) return;
  AttributeBytesRawList const& list = *decoded;
  FeatureServices& services = Services();
  // Opened only once the bytes have decoded, so bad input starts no mass set. It closes at the end
  // of the function, after the validation and the event below.
  MassSet mass(services);
  {
    // The inner block destroys the translator before validation starts; the mass set stays open
    // around both.
    std::unique_ptr<AttributeBytesListTranslator> translator =
        services.GetAttributeBytesListTranslator(format, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    translator->ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
  }
  // Validation runs on the complete import, and the event is sent only afterwards, so its
  // receivers meet settings that have already been validated. Required features are reported here,
  // whereas the import of defaults enforces them.
  services.ExecuteCapabilitiesValidationOnCurrentSettings(FeatureServices::ERFE_REPORT_REQUIRED_FEATURES);
  services.ProcessEvent(EventNotification(EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION)));
}

// The counterpart of LoadRequestedSetting for the default settings: same decoding and same silent
// return on bad bytes, but the list goes to the overridden defaults, the defaults are what is
// validated, and no post-import event is sent.
void SavedSettingsMgr::SetDataModelOverriddenDefaultsFromByteBuffer(ByteBuffer const& stateBytes) {
  if (stateBytes.empty()) return;
  std::optional<AttributeBytesRawList> const decoded = DecodeStoredSettings(stateBytes);
  if (!decoded) return;
  AttributeBytesRawList const& list = *decoded;
  FeatureServices& services = Services();
  MassSet mass(services);
  Integrator().GetAdvancedDefaultSettingsInterface().ImportOverriddenDefaults(FPE_DEFAULT_SETTINGS_FEATURES, list);
  services.ExecuteCapabilitiesValidationOnDefaults(FeatureServices::ERFE_ENFORCE_REQUIRED_FEATURES);
}

// ---- Values of the two saved-settings features ----

ValueId SavedSettingsMgr::ValueFor(tagFeatureEnum feature, CXString const& name) {
  // With an integrator the value comes from its string values, the name being passed twice;
  // without one it is derived from the feature and name alone.
  if (m_pIntegrator)
    return m_pIntegrator->GetCapabilitiesIntegrator().GetValueIdForStringValue(FeatureId(feature), name, name);
  return ValueId::GetValueIdForStringValue(FeatureId(feature), name);
}

std::map<ValueId, CXString>& SavedSettingsMgr::Names(tagFeatureEnum feature) {
  // Any feature other than kShared gets the personal map, so callers must pass one of the two
  // saved-settings features.
  return feature == kShared ? m_sharedNames : m_personalNames;
}

std::map<ValueId, CXString> const& SavedSettingsMgr::GetValueNames(tagFeatureEnum feature) const {
  return feature == kShared ? m_sharedNames : m_personalNames;
}

CXString SavedSettingsMgr::GetSettingName(ValueId const& value, tagFeatureEnum feature) {
  std::map<ValueId, CXString> const& names = Names(feature);
  auto found = names.find(value);
  // An empty string means that the value has no recorded name. The lookup uses find, so asking
  // about an unknown value adds no entry to the map.
  return found == names.end() ? CXString() : found->second;
}

// Returns a separate vector, which lets callers remove supported values while they loop over the
// result.
std::vector<ValueId> SavedSettingsMgr::SupportedSettings(tagFeatureEnum feature) {
  std::vector<ValueId> values;
  Integrator().GetCapabilitiesIntegrator().GetSupportedValues(Path(feature), values);
  return values;
}

void SavedSettingsMgr::AddSupportedSetting(ValueId const& value, tagFeatureEnum feature) {
  // Passes a list of one value with the last argument true; the callers count on the values
  // already offered staying in the list.
  Integrator().GetCapabilitiesIntegrator().SetSupportedValues(Path(feature), {value}, true);
}

void SavedSettingsMgr::RemoveSupportedSetting(ValueId const& value, tagFeatureEnum feature) {
  Integrator().GetCapabilitiesIntegrator().RemoveSupportedValues(Path(feature), {value});
}

// Keeps at most one of the two features selected: choosing a shared setting (565) sets the
// personal feature (220) to unspecified, and the other way round.
void SavedSettingsMgr::SelectSavedSetting(ValueId const& value, tagFeatureEnum feature) {
  Services().GetOptionFeature(Path(feature)).SetValue(value, true, false);
  UnspecifySavedSetting(feature == kPersonal ? kShared : kPersonal);
}

void SavedSettingsMgr::UnspecifySavedSetting(tagFeatureEnum feature) {
  // The second argument is false here and true for a real selection in SelectSavedSetting.
  Services().GetOptionFeature(Path(feature)).SetValue(ValueId(static_cast<tagValueEnum>(5001)), false, false);
}

ValueId SavedSettingsMgr::GetSelectedSetting(tagFeatureEnum feature) {
  return Services().GetOptionFeature(Path(feature)).GetValue();
}

// ---- Printer data ----

CXString SavedSettingsMgr::SharedKey() const { return ProductKey(CXString(u"NamedSettings")); }

// Returns an empty buffer when the printer has no data under the name.
ByteBuffer SavedSettingsMgr::ReadShared(CXString const& name) {
  Printer printer(m_printer);
  BYTE const* data = printer.GetPrinterDataExW(m_printer, SharedKey(), name);
  if (data == nullptr) return ByteBuffer();
  // The size call takes no name, so it has to be made on the same Printer object, directly after
  // the read it belongs to.
  return ByteBuffer(data, printer.GetPrinterDataSize());
}

bool SavedSettingsMgr::WritePrinterData(LPCWSTR key, CXString const& name, ByteBuffer const& bytes) {
  Printer printer(m_printer);
  if (printer.SetPrinterDataExW(m_printer, key, name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())))
    return true;
  // Only the first refusal is kept while m_refusedWrite is set. If storing "draft" fails and
  // putting "Draft" back fails too, the report still names "draft" with its own error code.
  if (m_refusedWrite.IsEmpty()) {
    m_refusedError = GetLastError();
    m_refusedWrite = name;
  }
  return false;
}

void SavedSettingsMgr::WritePersonal(CXString const& name, ByteBuffer const& bytes) {
  try {
    m_personalKey.SetBytesValue(name, bytes);
  } catch (ExceptionRegistryRequest const&) {
    // A key opened for reading only (a user who may not write the maker's key) refuses it.
    TLM_THROW_EXCEPTION(ExceptionRegistryRequest, u"SavedSettingsMgr::WritePersonal",
                        u"The user's saved settings refused to store \"%s\"", static_cast<LPCWSTR>(name));
  }
}

bool SavedSettingsMgr::WriteShared(CXString const& name, ByteBuffer const& bytes) {
  return WritePrinterData(SharedKey(), name, bytes);
}

// ---- Named settings ----

std::optional<ValueId> SavedSettingsMgr::SameNameInOtherCase(CXString const& name, tagFeatureEnum feature) {
  // With "Draft" listed, saving "draft" returns the value of "Draft", while saving "Draft" returns
  // nothing because an exact match is simply written over. Offered values without a recorded name
  // are skipped.
  for (ValueId const& value : SupportedSettings(feature)) {
    auto const entry = Names(feature).find(value);
    if (entry == Names(feature).end() || entry->second.IsEmpty()) continue;
    if (entry->second.CompareNoCase(name) == 0 && !(entry->second == name)) return value;
  }
  return std::nullopt;
}

void SavedSettingsMgr::SaveNamedSetting(CXString const& name, tagFeatureEnum feature, bool select) {
  // The bytes are made before any store is touched, so an export that throws leaves the existing
  // setting as it was.
  ByteBuffer const bytes = ExportStateBytes(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES);
  // The stores name their values without regard to case: a setting whose name differs only in
  // case is the one saved over, stored and listed afterwards under the name as now written.
  std::optional<ValueId> const replaced = SameNameInOtherCase(name, feature);
  // A copy, because the map entry is erased further down.
  CXString const oldName = replaced ? Names(feature)[*replaced] : CXString();
  if (feature == kPersonal) {
    if (m_personalKey.IsKeyValid()) {
      // Kept so that the old setting can be put back if the new write fails after the old value
      // has been deleted.
      ByteBuffer const old = replaced && m_personalKey.DoesValueExist(oldName)
                                 ? m_personalKey.GetBytesValue(oldName, ByteBuffer())
                                 : ByteBuffer();
      // Must come before the write: value names match regardless of case, so deleting "Draft"
      // after storing "draft" would remove the new bytes.
      if (replaced) m_personalKey.DeleteValue(oldName);
      try {
        WritePersonal(name, bytes);
      } catch (...) {
        // The exception goes on to the caller after the old bytes are back. The offered values and
        // the name map have not changed yet, so they still describe the old setting.
        if (replaced && !old.empty()) m_personalKey.SetBytesValue(oldName, old);
        throw;
      }
    }
  } else {
    ByteBuffer const old = replaced ? ReadShared(oldName) : ByteBuffer();
    if (replaced) Printer(m_printer).DeletePrinterDataExW(m_printer, SharedKey(), oldName);
    // A refused write returns before the lists change and throws nothing; the caller learns of it
    // through m_refusedWrite and m_refusedError.
    if (!WriteShared(name, bytes)) {
      // Nobody else would see a shared setting the printer did not store; the old one stays.
      if (replaced && !old.empty()) WriteShared(oldName, old);
      return;
    }
  }
  // Reached once the storing step has neither thrown nor been refused. The old spelling leaves the
  // offered values and the map, so the setting is not listed twice.
  if (replaced) {
    RemoveSupportedSetting(*replaced, feature);
    Names(feature).erase(*replaced);
    DeleteApplicationDataCacheEntry();
  }
  ValueId const value = ValueFor(feature, name);
  AddSupportedSetting(value, feature);
  if (select) SelectSavedSetting(value, feature);
  Names(feature).emplace(value, name);
}

void SavedSettingsMgr::LoadNamedSetting(CXString const& name, tagFeatureEnum feature) {
  ByteBuffer bytes;
  if (feature == kPersonal) {
    // An empty name would address the registry key's unnamed default value, so it is treated as
    // nothing stored.
    if (m_personalKey.IsKeyValid() && !name.IsEmpty() && m_personalKey.DoesValueExist(name))
      bytes = m_personalKey.GetBytesValue(name, ByteBuffer());
  } else if (!name.IsEmpty()) {
    bytes = ReadShared(name);
  }
  // Nothing is loaded from bytes that are gone or do not read; the caller learns which.
  if (bytes.empty())
    m_loadFault = CXString(u"no settings are stored under its name");
  else if (!DecodeStoredSettings(bytes))
    m_loadFault = CXString(u"its stored settings are damaged");
  else
    m_loadFault = CXString();
  // Runs in all three cases: empty or damaged bytes make it return without changing a setting, and
  // m_loadFault already holds the reason.
  LoadRequestedSetting(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, bytes);
}

void SavedSettingsMgr::DeleteSavedSetting(ValueId const& value, tagFeatureEnum feature) {
  RemoveSupportedSetting(value, feature);
  if (value.GetValueEnum() == kApplicationSettings) {
    if (m_applicationKey.IsKeyValid()) m_applicationKey.DeleteValue(m_applicationName);
  } else {
    // The name must be looked up before the map entry is erased, since the stores are addressed by
    // name and not by value.
    CXString const name = GetSettingName(value, feature);
    if (feature == kPersonal) {
      if (m_personalKey.IsKeyValid() && !name.IsEmpty()) m_personalKey.DeleteValue(name);
    } else if (!name.IsEmpty()) {
      Printer(m_printer).DeletePrinterDataExW(m_printer, SharedKey(), name);
    }
    Names(feature).erase(value);
  }
  // Done whichever setting was deleted, selected or not. Selecting the personal default also sets
  // the shared feature to unspecified.
  SelectSavedSetting(ValueId(kDefaultSettings), kPersonal);
  DeleteApplicationDataCacheEntry();
}

void SavedSettingsMgr::RenameSavedSetting(CXString const& newName, tagFeatureEnum feature) {
  // The setting renamed is the one currently selected in the feature; the caller passes only the
  // new name.
  ValueId const old = GetSelectedSetting(feature);
  if (old.GetDisplayString() == newName) return;
  // The stores name their values without regard to case: another setting of that name, in any
  // case, would be stored over. The rename is not made.
  for (auto const& [value, name] : Names(feature))
    if (!(value == old) && !name.IsEmpty() && name.CompareNoCase(newName) == 0) return;
  ValueId const renamed = ValueFor(feature, newName);
  std::map<ValueId, CXString>& names = Names(feature);
  auto entry = names.find(old);
  bool const stored = entry != names.end();
  if (stored) {
    // Copied out of the map, so the old name does not depend on the entry staying there.
    CXString const oldName = entry->second;
    if (feature == kPersonal) {
      if (m_personalKey.IsKeyValid()) m_personalKey.RenameValue(oldName, newName);
    } else {
      // Printer data is moved by reading, writing under the new name and then deleting. A refused
      // write returns before the offered values, the selection or the name map change.
      ByteBuffer const bytes = ReadShared(oldName);
      // The shared copy moves only when the printer takes it under its new name.
      if (!WriteShared(newName, bytes)) return;
      Printer(m_printer).DeletePrinterDataExW(m_printer, SharedKey(), oldName);
    }
  }
  // The new value is offered and selected before the old one is withdrawn, so the selection does
  // not rest on a value that is no longer offered.
  AddSupportedSetting(renamed, feature);
  SelectSavedSetting(renamed, feature);
  names[renamed] = newName;
  // When both names give the same value, removing the old one would also remove the entry just
  // recorded, so this step is skipped.
  if (stored && !(renamed == old)) {
    RemoveSupportedSetting(old, feature);
    names.erase(old);
    DeleteApplicationDataCacheEntry();
  }
}

void SavedSettingsMgr::ShareSavedSetting(CXString const& name) {
  // Shares the bytes stored under the personal name, not the settings currently in force. The
  // personal setting itself stays where it is.
  ByteBuffer const bytes = m_personalKey.IsKeyValid() && m_personalKey.DoesValueExist(name)
                               ? m_personalKey.GetBytesValue(name, ByteBuffer())
                               : ByteBuffer();
  // The selection and its name are read before the loop, which may erase the very map entry that
  // holds the name.
  ValueId const currentShared = GetSelectedSetting(kShared);
  CXString const currentName = GetSettingName(currentShared, kShared);
  // A shared setting of the same name in another case is the one replaced.
  bool wasCurrent = false;
  for (ValueId const& value : SupportedSettings(kShared)) {
    CXString const stored = GetSettingName(value, kShared);
    if (stored.IsEmpty() || stored.CompareNoCase(name) != 0) continue;
    // True only if the shared setting being replaced is the selected one. Sharing "draft" while
    // "Draft" is selected gives true, and the new copy is then selected and loaded below.
    wasCurrent = stored == currentName;
    RemoveSupportedSetting(value, kShared);
    m_sharedNames.erase(value);
    Printer(m_printer).DeletePrinterDataExW(m_printer, SharedKey(), stored);
    break;
  }
  DeleteApplicationDataCacheEntry();
  // Nobody else would see a shared setting the printer did not store.
  if (!WriteShared(name, bytes)) return;
  ValueId const value = ValueFor(kShared, name);
  AddSupportedSetting(value, kShared);
  m_sharedNames[value] = name;
  // The selected setting's content may have changed with its replacement, so it is loaded again.
  // The personal feature is set to unspecified once more after the load, and only then is the
  // loaded notification sent.
  if (wasCurrent) {
    SelectSavedSetting(value, kShared);
    LoadNamedSetting(name, kShared);
    UnspecifySavedSetting(kPersonal);
    SendSavedSettingsLoaded();
  }
}

void SavedSettingsMgr::UnshareSavedSetting(CXString const& name) {
  // Read first, because the printer's copy is deleted a few lines below and these bytes become the
  // personal setting.
  ByteBuffer const bytes = ReadShared(name);
  ValueId const shared = ValueFor(kShared, name);
  RemoveSupportedSetting(shared, kShared);
  Printer(m_printer).DeletePrinterDataExW(m_printer, SharedKey(), name);
  m_sharedNames.erase(shared);
  ValueId const currentPersonal = GetSelectedSetting(kPersonal);
  CXString const currentName = GetSettingName(currentPersonal, kPersonal);
  bool wasCurrent = false;
  // The mirror of the loop in ShareSavedSetting: a personal setting of this name in any case is
  // withdrawn from the list, the map and the registry before the new one is written.
  for (ValueId const& value : SupportedSettings(kPersonal)) {
    CXString const stored = GetSettingName(value, kPersonal);
    if (stored.IsEmpty() || stored.CompareNoCase(name) != 0) continue;
    wasCurrent = stored == currentName;
    RemoveSupportedSetting(value, kPersonal);
    m_personalNames.erase(value);
    if (m_personalKey.IsKeyValid()) m_personalKey.DeleteValue(stored);
    break;
  }
  if (m_personalKey.IsKeyValid()) WritePersonal(name, bytes);
  ValueId const value = ValueFor(kPersonal, name);
  AddSupportedSetting(value, kPersonal);
  m_personalNames[value] = name;
  // As in ShareSavedSetting, the replaced setting was the selected one, so its successor is
  // selected and loaded in its place.
  if (wasCurrent) {
    SelectSavedSetting(value, kPersonal);
    LoadNamedSetting(name, kPersonal);
    UnspecifySavedSetting(kShared);
    SendSavedSettingsLoaded();
  }
  DeleteApplicationDataCacheEntry();
}

// ---- Defaults ----

void SavedSettingsMgr::SaveAsApplicationDefaults() {
  if (m_applicationName.IsEmpty()) return;
  ByteBuffer const bytes = ExportStateBytes(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES);
  if (m_applicationKey.IsKeyValid()) m_applicationKey.SetBytesValue(m_applicationName, bytes);
  // An application has a single entry however often its defaults are saved, so the value is added
  // only when it is not offered yet.
  std::vector<ValueId> const supported = SupportedSettings(kPersonal);
  if (std::find(supported.begin(), supported.end(), ValueId(kApplicationSettings)) == supported.end())
    AddSupportedSetting(ValueId(kApplicationSettings), kPersonal);
  SelectSavedSetting(ValueId(kApplicationSettings), kPersonal);
}

void SavedSettingsMgr::LoadApplicationDefaults() {
  ByteBuffer bytes;
  // With no key, no application name or no stored value the buffer stays empty, and
  // LoadRequestedSetting then leaves the settings alone. Unlike LoadNamedSetting, this path does
  // not set m_loadFault.
  if (m_applicationKey.IsKeyValid() && !m_applicationName.IsEmpty() && m_applicationKey.DoesValueExist(m_applicationName))
    bytes = m_applicationKey.GetBytesValue(m_applicationName, ByteBuffer());
  LoadRequestedSetting(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, bytes);
}

void SavedSettingsMgr::SaveUserDefaultsByPrinter() {
  // Uses the format for default settings, not the one for saved settings that named and
  // application settings are exported with.
  ByteBuffer const bytes = ExportStateBytes(FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES);
  RegistryKey user(HKEY_CURRENT_USER, false);
  CXString const path = User::GetUserBasePathFromRegistry(true) +
                        TalmoUtilities::ConvertPrinterNameToRegistryKey(m_printerName, m_printer);
  RegistryKey key = RegistryKey::CreateRegistryKey(user, path, KEY_ALL_ACCESS, false);
  // Without a key nothing is stored, and m_userDefaults keeps its former bytes so that it does not
  // claim defaults the registry lacks.
  if (!key.IsKeyValid()) return;
  key.SetBytesValue(kUserDefaultsValue, bytes);
  m_userDefaults = bytes;
  // Has to follow the assignment above, so that the state is worked out from the new bytes.
  UpdateStoredDefaultsState();
}

void SavedSettingsMgr::SaveAdminDefaults() {
  ByteBuffer const bytes = ExportStateBytes(FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES);
  // Defaults the printer refused to store are not the printer's defaults.
  if (!WritePrinterData(kPrinterDataKey, CXString(kAdminDefaultsValue), bytes)) return;
  // The printer has stored the bytes by now, whatever the installation state. Only a complete
  // installation also takes them into m_adminDefaults; in any other state this object goes on with
  // the administrator defaults it already had.
  if (m_installationState != kInstallationComplete) return;
  m_adminDefaults = bytes;
  UpdateStoredDefaultsState();
}

// DataModelManager: saving and restoring the model as attribute bytes (byte buffers, registry
// values, persistent attributes), the capabilities documents and query answers, the attribute
// filters and the attribute-bytes translators over the model's settings.
#include "DataModelManager.h"

#include <iterator>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "AttributeFilterCreator.h"
#include "BasicExecutionContext.h"
#include "ByteBuffer.h"
#include "CapabilitiesManager.h"
#include "DefaultSettings.h"
#include "ExceptionClasses.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureRefTransaction.h"
#include "PersistentAttributes.h"
#include "RegistryKey.h"
#include "SavedStateSecrets.h"
#include "Settings.h"
#include "TalmoThrow.h"
#include "ValueId.h"

namespace {

// Moves the model's settings in and out as attribute bytes, one list per settings object. The
// byte-buffer, persistent-attribute and whole-model registry calls all come down to
// ExportDataModelNameSpaces and ImportDataModelNameSpaces. These reach each settings object
// through a translator, which pairs a fresh filter with that object. Settings lists are sealed
// after export and unsealed before import. A second route builds VCDL translators over the same
// settings for documents and query answers. Populating a model imports first, and only then marks
// it ready and lets observers hear of changes.
constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\DataModelManagerState.cpp";

// The name spaces of saved state, in the order they are written.
constexpr LONG kCapabilitiesNameSpace = DataModelIds::SETTINGS_CAPABILITIES;
// The ids come from two enums plus the literal 0 but share one number space, so they must stay
// distinct or two settings objects would claim the same name space. They are also written into
// saved state, so renumbering them would make existing state load into the wrong place.
constexpr LONG kCurrentSettingsNameSpace = DataModelIds::SETTINGS_CURRENT;
// Export and import both walk this array, and import pairs its decoded lists with it by index.
// DEFAULT_SETTINGS_ACTIVE is left out because which set is active is saved separately, as a
// number.
constexpr DataModelIds::DefaultSettingsEnum kDefaultNameSpaces[] = {
    DataModelIds::DEFAULT_SETTINGS_STANDARD, DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN,
    DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL, DataModelIds::DEFAULT_SETTINGS_PRINTER};
// Name space 0 holds one attribute, feature 0, whose integer is the active defaults.
constexpr LONG kActiveDefaultsNameSpace = 0;
constexpr LONG kActiveDefaultsFeature = 0;
// The value id that VCDL translators get when the caller names none: "unspecified".
constexpr auto kUnspecifiedValue = static_cast<DataModelIds::tagValueEnum>(5001);

// The caller must keep the result in a named local: a discarded temporary would be destroyed at
// the end of its statement, and the context would not span the rest of the function.
ExecutionContextLifetime Trace(ExecutionContextIdEnum id, WCHAR const* function, int line) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(id, CXString(kSourceFile), CXString(function),
                                                                          line, false, CXString()));
}

// The line comes in as a parameter so that the exception carries the caller's position, not this
// helper's. Being noreturn, it can end a branch of a function that returns a value.
[[noreturn]] void ThrowIndexOutOfBounds(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionIndexOutOfBounds", &GetExceptionIndexOutOfBounds, kSourceFile, line, function,
                        [] { return CXString(); });
}

// This is a range test, so it is right only while the enumerators from ACTIVE to PRINTER have no
// gaps. A new set of defaults has to be numbered inside that range to pass.
bool IsKnownDefaults(DataModelIds::DefaultSettingsEnum defaults) {
  return defaults >= DataModelIds::DEFAULT_SETTINGS_ACTIVE && defaults <= DataModelIds::DEFAULT_SETTINGS_PRINTER;
}

// Only the standard and the overridden defaults may be made active by saved state; any other
// number in name space 0 (the supplemental or printer defaults, 0 itself, garbage) is ignored.
bool MayBecomeActive(LONG defaults) {
  return defaults == DataModelIds::DEFAULT_SETTINGS_STANDARD || defaults == DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN;
}

}  // namespace

// ---- Translators and filters ----

std::unique_ptr<AttributeFilter> DataModelManager::CreateAttributeFilter(Kind kind, Contexts contexts, Meaning meaning) {
  // Policies and mode are read on each call, so a filter reflects the manager as it is when the
  // translator is made.
  return AttributeFilterCreator::Create(&GetFeaturePoliciesRef(), GetDataModelMode(), kind, contexts, meaning);
}

// Picks the one settings object that the pair of enums names. The defaults argument counts only
// for SETTINGS_DEFAULT: SETTINGS_PRINTER_DEFAULT with whatever defaults value reaches the same
// object as SETTINGS_DEFAULT with DEFAULT_SETTINGS_PRINTER.
std::unique_ptr<AttributeBytesListTranslator> DataModelManager::CreateAttributeBytesListTranslator(
    DataModelIds::SettingsEnum settings, DataModelIds::DefaultSettingsEnum defaults, Kind kind, Contexts contexts,
    Meaning meaning) {
  constexpr WCHAR kFunction[] = u"DataModelManager::CreateAttributeBytesListTranslator";
  switch (settings) {
    case DataModelIds::SETTINGS_CURRENT:
      return CreateAttributeBytesListTranslator(GetCurrentSettingsRef(), kind, contexts, meaning);
    case DataModelIds::SETTINGS_DEFAULT:
      // Checked before GetSettings sees the number. The other cases ignore the argument, so a bad
      // value passes unnoticed there.
      if (!IsKnownDefaults(defaults)) ThrowIndexOutOfBounds(kFunction, __LINE__);
      return CreateAttributeBytesListTranslator(GetDefaultSettingsRef().GetSettings(defaults), kind, contexts, meaning);
    case DataModelIds::SETTINGS_CAPABILITIES:
      return CreateAttributeBytesListTranslator(GetCapabilitiesRef().GetWorkingSettings(), kind, contexts, meaning);
    case DataModelIds::SETTINGS_SUPPLEMENTAL_DEFAULT:
      return CreateAttributeBytesListTranslator(
          GetDefaultSettingsRef().GetSettings(DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL), kind, contexts, meaning);
    case DataModelIds::SETTINGS_PRINTER_DEFAULT:
      return CreateAttributeBytesListTranslator(
          GetDefaultSettingsRef().GetSettings(DataModelIds::DEFAULT_SETTINGS_PRINTER), kind, contexts, meaning);
    // An unlisted settings number throws instead of falling back to some object, since an import
    // through the wrong translator would change the wrong settings.
    default:
      ThrowIndexOutOfBounds(kFunction, __LINE__);
  }
}

// The translator takes ownership of the new filter but works on the caller's settings object by
// reference, so an import through it changes that object directly.
std::unique_ptr<AttributeBytesListTranslator> DataModelManager::CreateAttributeBytesListTranslator(
    Settings& settings, Kind kind, Contexts contexts, Meaning meaning) {
  return std::make_unique<AttributeBytesListTranslator>(CreateAttributeFilter(kind, contexts, meaning), settings);
}

// Here the capabilities manager builds the translator, unlike the SETTINGS_CAPABILITIES case
// above, which wraps its working settings. Contexts and meaning are fixed to the inclusive values,
// so the caller narrows by kind alone.
std::unique_ptr<AttributeBytesListTranslator> DataModelManager::GetAttributeBytesListTranslatorForCapabilities(
    Kind kind) {
  return GetCapabilitiesRef().CreateAttributeBytesListTranslatorForCapabilities(
      CreateAttributeFilter(kind, DataModelIds::IOECONTEXT_INCLUSIVE, DataModelIds::IOEFE_INCLUSIVE));
}

std::unique_ptr<AttributeBytesListTranslator> DataModelManager::GetAttributeBytesListTranslatorForActiveDefaults(
    Kind kind) {
  return GetAttributeBytesListTranslatorForDefaultSettings(kind, DataModelIds::DEFAULT_SETTINGS_ACTIVE);
}

// ---- Raw lists of one settings object ----

AttributeBytesRawList DataModelManager::ExportAttributeBytesRawList(DataModelIds::SettingsEnum settings,
                                                                    DataModelIds::DefaultSettingsEnum defaults,
                                                                    Kind kind, Contexts contexts, Meaning meaning) {
  // The translator lives only for this call, so switching on empty lists cannot affect translators
  // handed out elsewhere. The list comes back unsealed; sealing is left to
  // ExportDataModelNameSpaces.
  std::unique_ptr<AttributeBytesListTranslator> translator =
      CreateAttributeBytesListTranslator(settings, defaults, kind, contexts, meaning);
  // Saved state holds the model's empty lists too: a model built from it would lack them.
  translator->SetWritesEmptyLists(true);
  return translator->ExportSettings();
}

// Expects a list that is already unsealed, the counterpart of the unsealed list that
// ExportAttributeBytesRawList returns. An out-of-range settings or defaults value throws before
// the list is touched.
void DataModelManager::ImportAttributeBytesList(AttributeBytesList const& list, Source source, ListAction action,
                                                DataModelIds::SettingsEnum settings,
                                                DataModelIds::DefaultSettingsEnum defaults, Kind kind,
                                                Contexts contexts, Meaning meaning) {
  CreateAttributeBytesListTranslator(settings, defaults, kind, contexts, meaning)->ImportSettings(list, source, action);
}

// DEFAULT_SETTINGS_ACTIVE only fills the parameter here; the translator lookup does not read it
// for capabilities. The same holds for the current settings below.
AttributeBytesRawList DataModelManager::ExportCapabilitiesState(Kind kind, Contexts contexts, Meaning meaning) {
  return ExportAttributeBytesRawList(DataModelIds::SETTINGS_CAPABILITIES, DataModelIds::DEFAULT_SETTINGS_ACTIVE, kind,
                                     contexts, meaning);
}

AttributeBytesRawList DataModelManager::ExportCurrentSettingsState(Kind kind, Contexts contexts, Meaning meaning) {
  return ExportAttributeBytesRawList(DataModelIds::SETTINGS_CURRENT, DataModelIds::DEFAULT_SETTINGS_ACTIVE, kind,
                                     contexts, meaning);
}

// The one export wrapper whose defaults argument matters: it selects the set, and a value outside
// the known range throws.
AttributeBytesRawList DataModelManager::ExportDefaultsState(DataModelIds::DefaultSettingsEnum defaults, Kind kind,
                                                            Contexts contexts, Meaning meaning) {
  return ExportAttributeBytesRawList(DataModelIds::SETTINGS_DEFAULT, defaults, kind, contexts, meaning);
}

// Takes no source, unlike the two import wrappers below. Capabilities are read as internal data of
// the current version, so the source given to ImportDataModelNameSpaces does not reach them.
void DataModelManager::ImportCapabilitiesState(AttributeBytesList const& list, ListAction action, Kind kind,
                                               Contexts contexts, Meaning meaning) {
  ImportAttributeBytesList(list, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION, action,
                           DataModelIds::SETTINGS_CAPABILITIES, DataModelIds::DEFAULT_SETTINGS_ACTIVE, kind, contexts,
                           meaning);
}

void DataModelManager::ImportCurrentSettingsState(AttributeBytesList const& list, Source source, ListAction action,
                                                  Kind kind, Contexts contexts, Meaning meaning) {
  ImportAttributeBytesList(list, source, action, DataModelIds::SETTINGS_CURRENT, DataModelIds::DEFAULT_SETTINGS_ACTIVE,
                           kind, contexts, meaning);
}

void DataModelManager::ImportDefaultsState(AttributeBytesList const& list, Source source, ListAction action,
                                           DataModelIds::DefaultSettingsEnum defaults, Kind kind, Contexts contexts,
                                           Meaning meaning) {
  ImportAttributeBytesList(list, source, action, DataModelIds::SETTINGS_DEFAULT, defaults, kind, contexts, meaning);
}

// ---- The whole model as name spaces ----

void DataModelManager::ExportDataModelNameSpaces(AttributeBytesNameSpaces& nameSpaces, Kind kind, Contexts contexts,
                                                 Meaning meaning) {
  CheckThread(u"DataModelManager::ExportDataModelNameSpaces");
  // Starts from an empty object so that a name space left over from the caller's earlier use
  // cannot end up in the new state.
  nameSpaces = AttributeBytesNameSpaces();
  nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(kCapabilitiesNameSpace),
                                    SavedStateSecrets::Seal(ExportCapabilitiesState(kind, contexts, meaning)));
  nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(kCurrentSettingsNameSpace),
                                    SavedStateSecrets::Seal(ExportCurrentSettingsState(kind, contexts, meaning)));
  // The enumerator serves twice: as the name space id and as the selector of the set to export.
  // Import relies on the same pairing.
  for (DataModelIds::DefaultSettingsEnum defaults : kDefaultNameSpaces) {
    nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(defaults),
                                      SavedStateSecrets::Seal(ExportDefaultsState(defaults, kind, contexts, meaning)));
  }
  // The choice of active set travels as a single record. With the overridden defaults active, the
  // list holds feature 0 with the integer DEFAULT_SETTINGS_OVERRIDDEN. Unlike the settings lists,
  // this one is added without Seal.
  AttributeBytesRawList active;
  active.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kActiveDefaultsFeature),
                                          AttributeBytesIntegerValue(GetDefaultSettingsRef().GetActiveDefaults())));
  nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(kActiveDefaultsNameSpace), active);
}

void DataModelManager::ImportDataModelNameSpaces(AttributeBytesNameSpaces const& nameSpaces, Source source,
                                                 ListAction action, Kind kind, Contexts contexts, Meaning meaning) {
  CheckThread(u"DataModelManager::ImportDataModelNameSpaces");
  // Every name space is decoded and unsealed (which walks each record, nested lists included)
  // before the first one is imported: a state that fails in any of them leaves the model as it
  // was instead of half replaced.
  struct Decoded {
    // Tells a name space that is missing from one that is there but empty. The missing one is
    // skipped, while the empty one is still imported with the caller's action.
    bool present = false;
    AttributeBytesRawList list;
  };
  // Turns one name space into a plain list without touching the model. It runs Unseal on the
  // active-defaults list as well, although that list is written without Seal, so Unseal has to
  // accept a list with no sealed records.
  auto decode = [&](LONG id) {
    Decoded decoded;
    AttributeBytesNameSpacesId const nameSpace(id);
    if (!nameSpaces.Exists(nameSpace)) return decoded;
    nameSpaces.GetNameSpaceAttributes(nameSpace, decoded.list);
    decoded.list = SavedStateSecrets::Unseal(decoded.list);
    decoded.present = true;
    return decoded;
  };
  Decoded const capabilities = decode(kCapabilitiesNameSpace);
  Decoded const current = decode(kCurrentSettingsNameSpace);
  Decoded defaults[std::size(kDefaultNameSpaces)];
  for (size_t i = 0; i < std::size(kDefaultNameSpaces); ++i) defaults[i] = decode(kDefaultNameSpaces[i]);
  Decoded const activeNameSpace = decode(kActiveDefaultsNameSpace);
  // The indexed form allows lookup by feature id. It is filled here, ahead of the imports, so that
  // a failure in this conversion also comes before the first change to the model.
  AttributeBytesIndexedList active;
  if (activeNameSpace.present) active.ImportFromRawList(activeNameSpace.list);

  // From here on the model changes. Capabilities go in first, then the current settings, then the
  // sets of defaults. The active choice comes last, when the sets it chooses between are loaded.
  if (capabilities.present) ImportCapabilitiesState(capabilities.list, action, kind, contexts, meaning);
  if (current.present) ImportCurrentSettingsState(current.list, source, action, kind, contexts, meaning);
  for (size_t i = 0; i < std::size(kDefaultNameSpaces); ++i) {
    if (defaults[i].present)
      ImportDefaultsState(defaults[i].list, source, action, kDefaultNameSpaces[i], kind, contexts, meaning);
  }
  // State without name space 0 keeps the active defaults the model already has; everything
  // imported above stays.
  if (!activeNameSpace.present) return;
  // Asking for ABVTE_INTEGER is what makes the static_cast below valid. If no such value is found,
  // the active defaults stay as they are.
  AttributeBytesValue const* value = active.GetAttributeBytesValue(AttributeBytesFeatureId(kActiveDefaultsFeature),
                                                                   AttributeBytesValue::ABVTE_INTEGER, nullptr);
  if (!value) return;
  LONG const activeDefaults = static_cast<AttributeBytesIntegerValue const*>(value)->GetValue();
  // The number is checked before it is cast to the enum. If state names the printer defaults as
  // active, the printer settings are still imported above, but the active set does not change.
  if (MayBecomeActive(activeDefaults))
    GetDefaultSettingsRef().SetActiveDefaults(static_cast<DataModelIds::DefaultSettingsEnum>(activeDefaults), false);
}

// ---- Byte buffers, registry values and persistent attributes ----

void DataModelManager::ExportDataModelState(ByteBuffer& state, Kind kind, Contexts contexts, Meaning meaning) {
  CheckThread(u"DataModelManager::ExportDataModelState");
  AttributeBytesNameSpaces nameSpaces;
  ExportDataModelNameSpaces(nameSpaces, kind, contexts, meaning);
  nameSpaces.GetAttributeBytesNameSpacesState(state);
}

void DataModelManager::ImportDataModelState(ByteBuffer const& state, Source source, ListAction action, Kind kind,
                                            Contexts contexts, Meaning meaning) {
  CheckThread(u"DataModelManager::ImportDataModelState");
  // The buffer is parsed into name spaces before the import begins, so bytes that fail to parse
  // leave the model untouched.
  AttributeBytesNameSpaces const nameSpaces(state, nullptr);
  ImportDataModelNameSpaces(nameSpaces, source, action, kind, contexts, meaning);
}

void DataModelManager::ExportDataModelState(RegistryKey& key, CXString const& valueName, Kind kind, Contexts contexts,
                                            Meaning meaning) {
  CheckThread(u"DataModelManager::ExportDataModelState");
  // The state is built in a local buffer first. If the export throws, the registry value keeps its
  // previous content.
  ByteBuffer state;
  ExportDataModelState(state, kind, contexts, meaning);
  key.SetBytesValue(valueName, state);
}

void DataModelManager::ImportDataModelState(RegistryKey& key, CXString const& valueName, ListAction action, Kind kind,
                                            Contexts contexts, Meaning meaning) {
  CheckThread(u"DataModelManager::ImportDataModelState");
  // A missing or empty value leaves the model alone, even when the action is to replace.
  // ImportAttributeBytesRawListFromRegistryKey differs: there a missing value is imported as an
  // empty list.
  if (!key.DoesValueExist(valueName)) return;
  ByteBuffer const state = key.GetBytesValue(valueName, ByteBuffer());
  if (state.empty()) return;
  // The caller cannot choose the source: what lies in the registry may have been written by an
  // older version, so it is declared as such.
  ImportDataModelState(state, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action, kind, contexts, meaning);
}

PersistentAttributes DataModelManager::ExportDataModelPersistentAttributes(Kind kind, Contexts contexts,
                                                                          Meaning meaning) {
  CheckThread(u"DataModelManager::ExportDataModelPersistentAttributes");
  AttributeBytesNameSpaces nameSpaces;
  ExportDataModelNameSpaces(nameSpaces, kind, contexts, meaning);
  // Carries the same name spaces as the byte-buffer form, without turning them into bytes here.
  return PersistentAttributes(nameSpaces);
}

void DataModelManager::ImportDataModelPersistentAttributes(PersistentAttributes const& attributes, Source source,
                                                           ListAction action, Kind kind, Contexts contexts,
                                                           Meaning meaning) {
  CheckThread(u"DataModelManager::ImportDataModelPersistentAttributes");
  ImportDataModelNameSpaces(attributes.GetAttributeBytesNameSpaces(), source, action, kind, contexts, meaning);
}

// The translator is used as the caller set it up. SetWritesEmptyLists is not called here, so
// whether empty lists inside the settings are written depends on the caller.
void DataModelManager::ExportAttributeBytesRawListToRegistryKey(RegistryKey& key, CXString const& valueName,
                                                                AttributeBytesListTranslator& translator) {
  // An empty list is written too: skipping it would leave the previous list in place, and an
  // emptied list would come back on the next import.
  key.SetBytesValue(valueName, SavedStateSecrets::Seal(translator.ExportSettings()).GetAttributeBytesRawListState());
}

void DataModelManager::ImportAttributeBytesRawListFromRegistryKey(RegistryKey& key, CXString const& valueName,
                                                                  AttributeBytesListTranslator& translator,
                                                                  ListAction action) {
  // With a replacing action, a missing value therefore imports as an empty list instead of being
  // skipped.
  ByteBuffer const state = key.DoesValueExist(valueName) ? key.GetBytesValue(valueName, ByteBuffer()) : ByteBuffer();
  // No value, or an empty one, is an empty list, not malformed bytes.
  AttributeBytesIndexedList indexed;
  // Undoes the export steps in reverse: bytes to raw list, then unseal, then index. The empty
  // buffer is kept away from the parser.
  if (!state.empty()) indexed.ImportFromRawList(SavedStateSecrets::Unseal(AttributeBytesRawList(state)));
  translator.ImportSettings(indexed, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action);
}

// ---- Building a model from saved state ----

void DataModelManager::PopulateFromStateData(ByteBuffer const& state, Source source, ListAction action, Kind kind,
                                             Contexts contexts, Meaning meaning) {
  CheckThread(u"DataModelManager::PopulateFromStateData");
  auto context = Trace(ECIE_DM_POPULATE_FROM_STATE_DATA, u"DataModelManager::PopulateFromStateData", __LINE__);
  // The import has to come first. If it throws, none of the steps below run, so the model is not
  // marked as populated and held notifications are not resumed.
  ImportDataModelState(state, source, action, kind, contexts, meaning);
  DefaultSettings& defaults = GetDefaultSettingsRef();
  defaults.SetPopulated(true);
  // The active set is read after the import, because the saved state may just have changed it. The
  // argument says whether that set is the standard one.
  defaults.PostProcessActiveDefaultsChange(defaults.GetActiveDefaults() == DataModelIds::DEFAULT_SETTINGS_STANDARD);
  GetCapabilitiesRef().SetIntegrationComplete(true);
  // Delivery held by the import resumes once; the observer manager ignores a resume with
  // nothing held, so the count never goes below zero.
  GetFeatureChangeObserverManagerRef().EnableObserverNotification();
  ForgetDeliveredNotifications();
}

std::unique_ptr<DataModelManager> DataModelManager::CreateReadOnlyDataModelFromStateData(
    ByteBuffer const& state, DataModelIds::DataModelModeEnum mode, CXString const& dataFilesRoot,
    ProductStringLoader& loader, ApplicationFeatureServicesBase* applicationServices, Source source, Kind kind,
    Contexts contexts, Meaning meaning) {
  // The manager belongs to this function until it is returned, so if populating throws, it is
  // destroyed and the caller never sees a half-built model.
  auto manager = std::make_unique<DataModelManager>(mode, dataFilesRoot, loader, applicationServices, false, false);
  manager->PopulateFromStateData(state, source, AttributeTranslator::E_ACTION_REPLACE, kind, contexts, meaning);
  return manager;
}

// ---- Capabilities documents and query answers ----

std::unique_ptr<VcdlTranslator> DataModelManager::CreateVcdlTranslator(
    VcdlTranslator::VcdlContentsOfInterestEnum contents, std::vector<CXString> const& names, ValueId const& value,
    DataModelIds::DefaultSettingsEnum defaults, VcdlTranslator::VcdlFullyPopulateOnImportEnum populate) {
  DefaultSettings& defaultSettings = GetDefaultSettingsRef();
  return std::make_unique<VcdlTranslator>(
      contents, names, value, populate, GetTranslatorUpgradeServicesRef(), &GetSpecialPagesServices(), *this,
      GetFeaturePoliciesRef(), GetCapabilitiesRef().GetWorkingSettings(), defaultSettings.GetSettings(defaults),
      defaultSettings.GetSettings(DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL),
      defaultSettings.GetSettings(DataModelIds::DEFAULT_SETTINGS_PRINTER), GetCurrentSettingsRef());
}

// Offers the plain case: no names, an unspecified value and the standard defaults, whichever set
// is active.
std::unique_ptr<VcdlTranslator> DataModelManager::GetVcdlTranslator(VcdlTranslator::VcdlContentsOfInterestEnum contents) {
  return CreateVcdlTranslator(contents, {}, ValueId(kUnspecifiedValue), DataModelIds::DEFAULT_SETTINGS_STANDARD,
                              VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT);
}

void DataModelManager::ExportVcdlFile(CXString const& path, VcdlTranslator::VcdlContentsOfInterestEnum contents,
                                      DataModelIds::DefaultSettingsEnum defaults) {
  // The translator is a temporary that lasts until the end of this statement, long enough for the
  // export to finish.
  CreateVcdlTranslator(contents, {}, ValueId(kUnspecifiedValue), defaults, VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT)
      ->ExportFile(path, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
}

void DataModelManager::ImportVcdlFile(CXString const& path, VcdlTranslator::VcdlContentsOfInterestEnum contents,
                                      ListAction action, DataModelIds::DefaultSettingsEnum defaults,
                                      VcdlTranslator::VcdlFullyPopulateOnImportEnum populate) {
  // Files are treated as possibly written by an older version, as registry documents are below.
  // Only ImportQnmfDocument lets its caller state the source.
  CreateVcdlTranslator(contents, {}, ValueId(kUnspecifiedValue), defaults, populate)
      ->ImportFile(path, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action);
}

void DataModelManager::ExportVcdlXmlToRegistryKey(RegistryKey& key, CXString const& valueName,
                                                  VcdlTranslator::VcdlContentsOfInterestEnum contents,
                                                  DataModelIds::DefaultSettingsEnum defaults) {
  auto translator = CreateVcdlTranslator(contents, {}, ValueId(kUnspecifiedValue), defaults,
                                         VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT);
  // Written even when empty, so that an emptied document does not come back on import.
  ByteBuffer document;
  // The document is completed in memory before the registry is touched, so a failed export leaves
  // the earlier value in place.
  translator->ExportToBuffer(document, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
  key.SetBytesValue(valueName, document);
}

void DataModelManager::ImportVcdlXmlFromRegistryKey(RegistryKey& key, CXString const& valueName,
                                                    VcdlTranslator::VcdlContentsOfInterestEnum contents,
                                                    ListAction action, DataModelIds::DefaultSettingsEnum defaults,
                                                    VcdlTranslator::VcdlFullyPopulateOnImportEnum populate) {
  // A missing value becomes an empty buffer that is still handed to the translator, so there is no
  // early return as in ImportDataModelState.
  ByteBuffer const document =
      key.DoesValueExist(valueName) ? key.GetBytesValue(valueName, ByteBuffer()) : ByteBuffer();
  CreateVcdlTranslator(contents, {}, ValueId(kUnspecifiedValue), defaults, populate)
      ->ImportFromBuffer(document, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action);
}

// Unlike the VCDL calls above, this passes the requested names and the operation to the
// translator, and it works against the active defaults.
void DataModelManager::ImportQnmfDocument(ByteBuffer const& document, std::vector<CXString> const& names,
                                          ValueId const& operation, Source source, ListAction action) {
  CheckThread(u"DataModelManager::ImportQnmfDocument");
  auto context = Trace(ECIE_IMPORT_QNMF, u"DataModelManager::ImportQnmfDocument", __LINE__);
  auto translator = CreateVcdlTranslator(VcdlTranslator::EVCDL_QNMF, names, operation,
                                         DataModelIds::DEFAULT_SETTINGS_ACTIVE,
                                         VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT);
  // Undoes the import when the store or an observer throws; the guard never throws itself.
  FeatureRefTransaction transaction(*this);
  translator->ImportFromBuffer(document, source, action);
  // Must stay the last step. If the import or the notification throws, the guard is destroyed on
  // the way out and rolls back. Being declared after the translator, it is destroyed before it.
  transaction.NotifyAndKeep();
}

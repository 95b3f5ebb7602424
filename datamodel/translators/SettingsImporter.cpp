// SettingsImporter: copies one settings tree, or one list value of it, into another through an
// attribute filter, following the import discipline of every translator: prepare, write and
// specify again, unspecify parents the source lacks, report.
#include "SettingsImporter.h"

#include "Attribute.h"
#include "AttributeFilter.h"
#include "FeatureIdWithContext.h"
#include "ListOfAttributes.h"
#include "Settings.h"
#include "SingleSettingsImportState.h"

namespace {

/// Whether the filter leaves out unspecified values and lists (it carries specified values only).
bool CarriesSpecifiedOnly(AttributeFilter const& filter) {
  return !filter.PassesEverySetting() && filter.GetKindOfData() == 1;
}

}  // namespace

SettingsImporter::SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& target)
    : AttributeTranslator(std::move(filter)),
      m_targetSettings(target),
      m_pRootContext(std::make_unique<FeatureIdWithContext>()),
      m_bParentUnspecified(false),
      m_pDestinationList(target.GetRootList()) {}

SettingsImporter::SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& target,
                                   SettingIdWithContext const& context, bool parentUnspecified, ListValue& destination)
    : AttributeTranslator(std::move(filter)),
      m_targetSettings(target),
      m_pRootContext(context.Clone()),
      m_bParentUnspecified(parentUnspecified),
      m_pDestinationList(&destination) {}

SettingsImporter::~SettingsImporter() { m_pRootContext.reset(); }

std::unique_ptr<ImportState> SettingsImporter::CreateImportState(std::unique_ptr<AttributeFilter> filter) {
  return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_targetSettings,
                                                     *m_targetSettings.GetRootList(), *m_pRootContext,
                                                     m_bParentUnspecified, *m_pDestinationList);
}

std::unique_ptr<SettingIdWithContext> SettingsImporter::GetUpdatedContextForAttribute(
    SettingIdWithContext const& parent, AttributeId const& id, bool flag, bool resolveContext) const {
  return m_targetSettings.GetSettingIdWithContextForCapability(parent, id, flag, resolveContext);
}

void SettingsImporter::ImportSettings(Settings const& source) { ImportSettings(*source.GetRootList(), false); }

void SettingsImporter::ImportSettings(ListValue const& source, bool skipPreparation) {
  constexpr SourceOfTranslatorDataEnum kSource = E_INTERNAL_DATA_CURRENT_VERSION;
  constexpr ImportListOfValuesActionEnum kAction = E_ACTION_REPLACE;
  std::unique_ptr<ImportState> created = CreateImportState(GetAttributeFilter().Clone());
  auto* state = dynamic_cast<SingleSettingsImportState*>(created.get());
  if (!state) return;
  try {
    if (!skipPreparation) PrepareDestinationForImport(kSource, kAction, *state);
    ImportAttributeList(kSource, kAction, skipPreparation, *state, *m_pRootContext, source, state->parentUnspecified,
                        state->parentUnspecified, false, *m_pDestinationList);
  } catch (...) {
    // What was written stays in the tree: its observers hear of it before the error goes on.
    ReportChangesOfFailedImport(*state);
    throw;
  }
  FinishImport(*state);
}

void SettingsImporter::ImportAttributeList(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                           bool skipPreparation, SingleSettingsImportState& state,
                                           SettingIdWithContext const& listId, ListValue const& sourceList,
                                           bool forceWasUnspecified, bool forceNowUnspecified, bool collectFeatures,
                                           ListValue& destination) {
  if (!(sourceList.IsSpecified() == false && CarriesSpecifiedOnly(*state.filter))) {
    bool wasUnspecified = false;
    bool nowUnspecified = false;
    ProcessListValueSpecifiedState(state, listId, destination, sourceList.IsSpecified(), forceWasUnspecified,
                                   forceNowUnspecified, wasUnspecified, nowUnspecified);
    const auto sourceCount = static_cast<unsigned>(sourceList.GetSize());
    const auto destinationCount = static_cast<unsigned>(destination.GetSize());
    for (auto it = sourceList.CreateValuesIterator(); sourceList.IsValid(*it); sourceList.Increment(*it)) {
      ImportAttributeInstance(source, action, skipPreparation, state, listId, sourceList.GetAttribute(*it),
                              wasUnspecified, nowUnspecified, collectFeatures, sourceCount, destinationCount,
                              destination);
    }
  }
  state.ForgetParentToUnspecify(listId);
}

void SettingsImporter::ImportAttributeInstance(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                               bool skipPreparation, SingleSettingsImportState& state,
                                               SettingIdWithContext const& parentId, Attribute const& item,
                                               bool parentWasUnspecified, bool parentNowUnspecified,
                                               bool collectFeatures, unsigned sourceCount, unsigned destinationCount,
                                               ListValue& destination) {
  AttributeFilter const& filter = *state.filter;
  AttributeId const& id = item.GetAttributeId();
  AttributeValue const* value = item.GetValue();
  if (!value) return;
  const bool specified = value->IsSpecified();
  if (!specified && CarriesSpecifiedOnly(filter)) return;
  std::unique_ptr<SettingIdWithContext> childId = GetUpdatedContextForAttribute(parentId, id, true, false);
  if (!childId) return;
  const bool isList = value->IsList();
  if (!filter.PassesEverySetting() && !filter.IsParticipatingInImport(*childId, isList)) return;
  Settings& settings = *state.targetSettings;
  if (settings.GetTranslatorUpgradeServices() && source == E_EXTERNAL_DATA_MAY_BE_OLD_VERSION) {
    state.importedSettings->InsertSetting(*childId);
  }
  if (!isList) {
    ImportNewAttribute(action, state, parentId, destination, *childId, parentWasUnspecified, parentNowUnspecified,
                       collectFeatures, id.Clone(), value->Clone());
    return;
  }

  ListValue const& sourceChild = value->GetListValue();
  if (!specified && filter.GetKindOfData() != 3) {
    if (filter.GetKindOfData() == 1) return;
    if (!sourceChild.HasSpecifiedItems()) return;
  }
  const bool withoutManager = !HasSupportedFeatureNotificationManager(settings);
  bool found = false;
  SharedPtr<ListValue> childList = GetOrCreateChildAttributeList(
      destination, destinationCount, id, sourceChild.GetAttributeValueType(), action, sourceCount == 1, found, true);
  ListValue& child = *childList.Get();
  const bool isFeatureList = PrepareToImportListOfFeatures(settings, state, *childId, child);
  if (found) {
    if (child.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES && action == E_ACTION_REPLACE) {
      PrepareToReplaceListOfValues(settings, state, *childId, child, isFeatureList);
    }
    if (!skipPreparation && AttributeFilter::IsFeatureSetting(*childId) &&
        filter.IsListReplacedWholesaleOnImport(AttributeFilter::AsFeaturePath(*childId))) {
      PrepareAttributeListForImport(filter, source, action, state, *childId, child, false, true);
    }
  }
  ImportAttributeList(source, action, skipPreparation, state, *childId, sourceChild, parentWasUnspecified,
                      parentNowUnspecified, isFeatureList, child);
  if (child.IsSpecified() != specified) {
    child.SetIsSpecified(specified);
    if (PassesReportingTest(settings, *childId)) {
      if (withoutManager) state.valueChangedSettings->InsertSetting(*childId);
      if (specified && !parentNowUnspecified) state.parentSpecifiedOrCreatedSettings->InsertSetting(*childId);
    }
  }
  if (!found) {
    const bool intoListOfValues = destination.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES;
    if (!parentNowUnspecified && child.IsSpecified() && PassesReportingTest(settings, *childId)) {
      if (withoutManager && !intoListOfValues) state.valueChangedSettings->InsertSetting(*childId);
      state.parentSpecifiedOrCreatedSettings->InsertSetting(*childId);
    }
    // The destination takes the new list over.
    std::unique_ptr<AttributeValue> owned(childList.ReleaseOwnership());
    destination.AddAttribute(std::make_unique<Attribute>(id.Clone(), std::move(owned)));
    if (intoListOfValues && withoutManager && PassesReportingTest(settings, parentId)) {
      state.valueChangedSettings->InsertSetting(parentId);
    }
  }
  if (isFeatureList) DoPostProcessingForImportOfListOfFeatures(state, *childId);
}

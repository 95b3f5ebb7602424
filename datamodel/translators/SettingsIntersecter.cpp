// SettingsIntersecter: the walk that clears the specified state of every destination setting
// that the source lacks or holds with another value, and the report of what it cleared.
#include "SettingsIntersecter.h"

#include "Attribute.h"
#include "AttributeFilter.h"
#include "BasicExecutionContext.h"
#include "ExecutionContextLifetime.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "ListOfAttributes.h"
#include "ListValue.h"
#include "Settings.h"
#include "SingleSettingsImportState.h"

SettingsIntersecter::SettingsIntersecter(std::unique_ptr<AttributeFilter> filter, FeaturePolicies const& policies,
                                         Settings& settings, SettingIdWithContext const& destinationPath,
                                         bool contextFlag, ListValue& destinationList)
    : AttributeTranslator(std::move(filter)),
      m_policies(policies),
      m_settings(settings),
      m_pDestinationPath(destinationPath.Clone()),
      m_bContextFlag(contextFlag),
      m_pDestinationList(&destinationList) {}

SettingsIntersecter::~SettingsIntersecter() { m_pDestinationPath.reset(); }

std::unique_ptr<ImportState> SettingsIntersecter::CreateImportState(std::unique_ptr<AttributeFilter> filter) {
  return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_settings, *m_settings.GetRootList(),
                                                     *m_pDestinationPath, m_bContextFlag, *m_pDestinationList);
}

std::unique_ptr<SettingIdWithContext> SettingsIntersecter::GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                                         AttributeId const& id, bool flag,
                                                                                         bool resolveContext) const {
  return m_settings.GetSettingIdWithContextForCapability(parent, id, flag, resolveContext);
}

void SettingsIntersecter::IntersectSettings(ListValue const* source) {
  ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
      ECIE_NOT_SPECIFIED, CXString(__FILE__), CXString(u"SettingsIntersecter::IntersectSettings"), __LINE__, false,
      CXString()));
  std::unique_ptr<ImportState> made = CreateImportState(GetAttributeFilter().Clone());
  auto* state = dynamic_cast<SingleSettingsImportState*>(made.get());
  if (!state) return;

  // What was cleared before a failure is reported all the same; the error then goes on.
  try {
    IntersectListValue(E_ACTION_MERGE, *state, *m_pDestinationPath, source, *m_pDestinationList);
  } catch (...) {
    ReportChangesOfFailedImport(*state);
    throw;
  }
  ReportImportChanges(*state);
}

bool SettingsIntersecter::IntersectListValue(ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                             SettingIdWithContext const& path, ListValue const* source,
                                             ListValue& destination) {
  const unsigned sourceCount = source ? static_cast<unsigned>(source->GetSize()) : 0;
  const auto destinationCount = static_cast<unsigned>(destination.GetSize());
  bool kept = false;
  for (auto items = destination.CreateValuesIterator(); destination.IsValid(*items); destination.Increment(*items))
    kept |= IntersectAttribute(action, state, path, source, sourceCount, destinationCount,
                               destination.GetAttribute(*items));
  return kept;
}

bool SettingsIntersecter::IntersectAttribute(ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                                             SettingIdWithContext const& parentPath, ListValue const* source,
                                             unsigned sourceCount, unsigned destinationCount, Attribute& attribute) {
  AttributeId const& id = attribute.GetAttributeId();
  AttributeValue& value = *attribute.GetValue();
  const bool isList = value.IsList();
  if (!isList && !value.IsSpecified()) return false;
  std::unique_ptr<SettingIdWithContext> path = GetUpdatedContextForAttribute(parentPath, id, true, false);
  if (!path) return false;
  AttributeFilter const& filter = *state.filter;
  if (!filter.PassesEverySetting() && !filter.IsParticipatingInImport(*path, isList)) return false;

  if (!isList) {
    Attribute const* same = source ? source->FindAttribute(id) : nullptr;
    if (same && same->GetValue() && same->GetValue()->IsEqual(value)) return false;
  } else {
    ListValue& list = value.GetListValue();
    const auto type = value.GetAttributeValueType();
    SharedPtr<ListValue> sourceChild;
    if (source) sourceChild = GetChildAttributeList(*source, sourceCount, id, type, action, destinationCount == 1);
    const bool prepared = PrepareToImportListOfFeatures(m_settings, state, *path, list);
    if (type == AttributeValue::AVTE_LISTOFVALUES && action == E_ACTION_REPLACE)
      PrepareToReplaceListOfValues(m_settings, state, *path, list, prepared);
    bool decide = true;
    if (sourceChild.Get()) {
      const bool kept = IntersectListValue(action, state, *path, sourceChild.Get(), list);
      decide = kept || (!sourceChild.Get()->IsSpecified() && list.IsSpecified());
    }
    if (prepared) DoPostProcessingForImportOfListOfFeatures(state, *path);
    if (!decide) return false;
  }

  if (StaysSpecified(parentPath, *path, id, value)) return true;
  value.SetIsSpecified(false);
  if (PassesReportingTest(m_settings, *path)) state.valueChangedSettings.Get()->InsertSetting(*path);
  return false;
}

bool SettingsIntersecter::StaysSpecified(SettingIdWithContext const& parentPath, SettingIdWithContext const& path,
                                         AttributeId const& id, AttributeValue const& value) const {
  if (id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID) return true;
  const bool featurePath = AttributeFilter::IsFeatureSetting(path);
  if (value.IsList()) {
    const bool managedParent =
        featurePath &&
        AttributeFilter::AsFeaturePath(path).GetFeatureId().GetManagedParentTypeEnum() == DataModelIds::MPE_MANAGED_PARENT;
    if (!managedParent) return true;
  }
  // A required feature is given up only at the root: inside a collection it keeps its value.
  if (featurePath && m_policies.IsRequired(AttributeFilter::AsFeaturePath(path)))
    return !parentPath.IsEqual(FeatureIdWithContext());
  return false;
}

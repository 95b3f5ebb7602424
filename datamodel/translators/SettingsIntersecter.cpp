// SettingsIntersecter: the intersection walk over the destination list.
#include "SettingsIntersecter.h"

#include "AttributeFilter.h"
#include "ImportState.h"
#include "SettingIdWithContext.h"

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

void SettingsIntersecter::IntersectSettings(ListValue const*) {}

std::unique_ptr<ImportState> SettingsIntersecter::CreateImportState(std::unique_ptr<AttributeFilter>) { return nullptr; }

std::unique_ptr<SettingIdWithContext> SettingsIntersecter::GetUpdatedContextForAttribute(SettingIdWithContext const&,
                                                                                         AttributeId const&, bool,
                                                                                         bool) const {
  return nullptr;
}

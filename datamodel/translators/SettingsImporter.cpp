// SettingsImporter: copies one settings tree, or one list of it, into another.
#include "SettingsImporter.h"

#include "AttributeFilter.h"
#include "FeatureIdWithContext.h"
#include "ImportState.h"

SettingsImporter::SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& target,
                                   SettingIdWithContext const& context, bool parentUnspecified, ListValue& destination)
    : AttributeTranslator(std::move(filter)),
      m_targetSettings(target),
      m_pRootContext(context.Clone()),
      m_bParentUnspecified(parentUnspecified),
      m_pDestinationList(&destination) {}

SettingsImporter::~SettingsImporter() { m_pRootContext.reset(); }

void SettingsImporter::ImportSettings(ListValue const&, bool) {}

std::unique_ptr<ImportState> SettingsImporter::CreateImportState(std::unique_ptr<AttributeFilter>) { return nullptr; }

std::unique_ptr<SettingIdWithContext> SettingsImporter::GetUpdatedContextForAttribute(SettingIdWithContext const&,
                                                                                      AttributeId const&, bool,
                                                                                      bool) const {
  return nullptr;
}

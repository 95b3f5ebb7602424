// AttributeBytesListTranslator: export and import of a settings tree as attribute bytes.
#include "AttributeBytesListTranslator.h"

#include "AttributeFilter.h"
#include "ImportState.h"
#include "SettingIdWithContext.h"

AttributeBytesListTranslator::AttributeBytesListTranslator(std::unique_ptr<AttributeFilter> filter, Settings& settings)
    : AttributeTranslator(std::move(filter)), m_settings(settings) {}

AttributeBytesListTranslator::~AttributeBytesListTranslator() = default;

AttributeBytesRawList AttributeBytesListTranslator::ExportSettings() { return AttributeBytesRawList(); }

void AttributeBytesListTranslator::ImportSettings(AttributeBytesList const&, SourceOfTranslatorDataEnum,
                                                  ImportListOfValuesActionEnum) {}

std::unique_ptr<ImportState> AttributeBytesListTranslator::CreateImportState(std::unique_ptr<AttributeFilter>) {
  return nullptr;
}

std::unique_ptr<SettingIdWithContext> AttributeBytesListTranslator::GetUpdatedContextForAttribute(
    SettingIdWithContext const&, AttributeId const&, bool, bool) const {
  return nullptr;
}

DataModelIds::tagValueEnum AttributeBytesListTranslator::ConvertDeprecatedValueEnumToReplacementEnum(
    DataModelIds::tagValueEnum value) {
  return value;
}

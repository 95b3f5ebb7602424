// DataModelManager: the attribute-filter factory and the translators the manager hands out.
// Placeholder bodies until state import and export land: the filters come from the creation
// table, the translators are not made yet.
#include "AttributeBytesListTranslator.h"
#include "AttributeFilter.h"
#include "AttributeFilterCreator.h"
#include "DataModelManager.h"

std::unique_ptr<AttributeFilter> DataModelManager::CreateAttributeFilter(Kind kind, Contexts contexts, Meaning meaning) {
  return AttributeFilterCreator::Create(&GetFeaturePoliciesRef(), m_eMode, kind, contexts, meaning);
}

void DataModelManager::ImportQnmfDocument(ByteBuffer const&, std::vector<CXString> const&, ValueId const&, Source,
                                          ListAction) {}

std::unique_ptr<VcdlTranslator> DataModelManager::GetVcdlTranslator(VcdlTranslator::VcdlContentsOfInterestEnum) {
  return nullptr;
}

std::unique_ptr<AttributeBytesListTranslator> DataModelManager::GetAttributeBytesListTranslatorForCapabilities(Kind) {
  return nullptr;
}

std::unique_ptr<AttributeBytesListTranslator> DataModelManager::GetAttributeBytesListTranslatorForActiveDefaults(Kind) {
  return nullptr;
}

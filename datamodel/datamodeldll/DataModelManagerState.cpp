// DataModelManager: the attribute-filter factory and the translators the manager hands out.
// Placeholder bodies until state import and export land; each answers nothing.
#include "AttributeBytesListTranslator.h"
#include "AttributeFilter.h"
#include "DataModelManager.h"

std::unique_ptr<AttributeFilter> DataModelManager::CreateAttributeFilter(Kind, Contexts, Meaning) { return nullptr; }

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

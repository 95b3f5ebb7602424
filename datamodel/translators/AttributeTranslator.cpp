// AttributeTranslator: the preparation of an import's destination and the write primitives.
#include "AttributeTranslator.h"

#include "AttributeFilter.h"

AttributeTranslator::AttributeTranslator(std::unique_ptr<AttributeFilter> filter) : m_pFilter(std::move(filter)) {}

AttributeTranslator::~AttributeTranslator() = default;

CXString AttributeTranslator::GetDebugDisplayString(ImportListOfValuesActionEnum action) {
  switch (action) {
    case E_ACTION_REPLACE:
      return CXString(u"E_ACTION_REPLACE");
    case E_ACTION_ADD:
      return CXString(u"E_ACTION_ADD");
    case E_ACTION_MERGE:
      return CXString(u"E_ACTION_MERGE");
  }
  return CXString(u"UNKNOWN!");
}

CXString AttributeTranslator::GetDebugDisplayString(SourceOfTranslatorDataEnum source) {
  switch (source) {
    case E_INTERNAL_DATA_CURRENT_VERSION:
      return CXString(u"E_INTERNAL_DATA_CURRENT_VERSION");
    case E_EXTERNAL_DATA_MAY_BE_OLD_VERSION:
      return CXString(u"E_EXTERNAL_DATA_MAY_BE_OLD_VERSION");
  }
  return CXString(u"UNKNOWN!");
}

void AttributeTranslator::PrepareDestinationForImport(SourceOfTranslatorDataEnum, ImportListOfValuesActionEnum,
                                                      ImportState&) {}

// AttributeValueFactory: the empty value of every syntax from 2 to 14; any other number is refused.
#include "AttributeValueFactory.h"

#include "BooleanValue.h"
#include "BytesValue.h"
#include "DateTimeValue.h"
#include "DimensionValue.h"
#include "ExceptionClasses.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "OptionValue.h"
#include "PageSizeValue.h"
#include "RangeOfDimensionValue.h"
#include "RangeOfIntegerValue.h"
#include "ResolutionValue.h"
#include "StringValue.h"
#include "TalmoThrow.h"

std::unique_ptr<AttributeValue> AttributeValueFactory::CreateAttributeValue(
    AttributeValue::AttributeValueEnum syntax) const {
  std::unique_ptr<AttributeValue> value;
  switch (syntax) {
    case AttributeValue::AVTE_OPTION: value = std::make_unique<OptionValue>(); break;
    case AttributeValue::AVTE_INTEGER: value = std::make_unique<IntegerValue>(); break;
    case AttributeValue::AVTE_DIMENSION: value = std::make_unique<DimensionValue>(); break;
    case AttributeValue::AVTE_STRING: value = std::make_unique<StringValue>(); break;
    case AttributeValue::AVTE_BOOLEAN: value = std::make_unique<BooleanValue>(); break;
    case AttributeValue::AVTE_RANGEOFINTEGER: value = std::make_unique<RangeOfIntegerValue>(); break;
    case AttributeValue::AVTE_RANGEOFDIMENSION: value = std::make_unique<RangeOfDimensionValue>(); break;
    case AttributeValue::AVTE_PAGESIZE: value = std::make_unique<PageSizeValue>(); break;
    case AttributeValue::AVTE_RESOLUTION: value = std::make_unique<ResolutionValue>(); break;
    case AttributeValue::AVTE_LISTOFVALUES: value = std::make_unique<ListOfValues>(); break;
    case AttributeValue::AVTE_LISTOFATTRIBUTES: value = std::make_unique<ListOfAttributes>(); break;
    case AttributeValue::AVTE_BYTES: value = std::make_unique<BytesValue>(); break;
    case AttributeValue::AVTE_DATETIME: value = std::make_unique<DateTimeValue>(); break;
    default:
      TLM_THROW_EXCEPTION(ExceptionUnhandledSyntax, u"AttributeValueFactory::CreateAttributeValue", u"");
  }
  value->Dump(false);
  return value;
}

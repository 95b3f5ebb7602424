// ListValue: adding an item that is itself a list.
#include "ListValue.h"

#include "Attribute.h"
#include "AttributeValueFactory.h"
#include "ExceptionClasses.h"
#include "ListOfValuesItemId.h"
#include "TalmoThrow.h"

ListValue& ListValue::AddListAttribute(AttributeId& id, AttributeValueEnum syntax) {
  std::unique_ptr<AttributeValue> list = AttributeValueFactory().CreateAttributeValue(syntax);
  if (!list->IsList()) TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"ListValue::AddListAttribute", u"");
  BeginChange();
  Attribute* item = nullptr;
  try {
    item = AddAttribute(std::make_unique<Attribute>(id, std::move(list)));
  } catch (...) {
    EndChange();
    throw;
  }
  // A list of values numbers its items: the caller learns the position.
  AttributeId const& added = item->GetAttributeId();
  if (id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID &&
      added.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID && !added.IsEqual(id)) {
    static_cast<ListOfValuesItemId&>(id).SetItemIndex(static_cast<ListOfValuesItemId const&>(added).GetItemIndex());
  }
  item->GetValue()->ProcessTransactorChange(item);
  EndChange();
  return item->GetValue()->GetListValue();
}

// ListValue: the operations both list syntaxes share: specified items, replacing or adding a
// named value, and adding an item that is itself a list.
#include "ListValue.h"

#include "Attribute.h"
#include "AttributeValueFactory.h"
#include "ExceptionClasses.h"
#include "ListOfValuesItemId.h"
#include "TalmoThrow.h"

bool ListValue::HasSpecifiedItems() const {
  for (std::unique_ptr<ListValueIterator> it = CreateValuesIterator(); IsValid(*it); Increment(*it)) {
    AttributeValue const* value = GetAttribute(*it).GetValue();
    if (!value) continue;
    if (value->IsSpecified()) return true;
    if (value->IsList() && value->GetListValue().HasSpecifiedItems()) return true;
  }
  return false;
}

bool ListValue::AddAttributeWithValue(AttributeId const& id, std::unique_ptr<AttributeValue> value) {
  if (!value) return false;
  ChangeScope change(*this);
  if (Attribute* present = FindAttribute(id)) {
    present->ReplaceValue(std::move(value));
    return true;
  }
  AddNewAttribute(id, std::move(value));
  return false;
}

Attribute* ListValue::AddNewAttribute(AttributeId const& id, std::unique_ptr<AttributeValue> value) {
  return AddAttribute(SharedPtr<Attribute>::Make(id, std::move(value)));
}

ListValue& ListValue::AddListAttribute(AttributeId& id, AttributeValueEnum syntax) {
  std::unique_ptr<AttributeValue> list = AttributeValueFactory().CreateAttributeValue(syntax);
  if (!list->IsList()) TLM_THROW_EXCEPTION(ExceptionAttributeValueTypeMismatch, u"ListValue::AddListAttribute", u"");
  ChangeScope change(*this);
  Attribute* item = AddAttribute(std::make_unique<Attribute>(id, std::move(list)));
  // A list may refuse an item by answering none; the caller is told instead of handed nothing.
  if (!item) TLM_THROW_EXCEPTION(ExceptionInvalidAttributeOperationParamter, u"ListValue::AddListAttribute", u"");
  // A list of values numbers its items: the caller learns the position.
  AttributeId const& added = item->GetAttributeId();
  if (id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID &&
      added.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID && !added.IsEqual(id)) {
    static_cast<ListOfValuesItemId&>(id).SetItemIndex(static_cast<ListOfValuesItemId const&>(added).GetItemIndex());
  }
  item->GetValue()->ProcessTransactorChange(item);
  return item->GetValue()->GetListValue();
}

// SettingIdWithContextIndexChanger: the copy-on-write change of one item index.
#include "SettingIdWithContextIndexChanger.h"

#include "ListOfValuesItemId.h"

bool SettingIdWithContextIndexChanger::operator()(SharedPath& path) const {
  SettingIdWithContext& shared = *path.Get();
  SettingIdWithContext::SharedAttributeId const* after = nullptr;
  if (m_prefix.Get()) {
    bool matched = false;
    after = shared.StartsWith(*m_prefix.Get(), matched);
    if (!after || after->Get()->GetAttributeIdType() != AttributeId::AIE_LISTOFVALUESITEMID) return false;
  }
  // The shared object takes the change; the caller's pointer then names it, and the clone keeps
  // the old contents for every other holder.
  std::unique_ptr<SettingIdWithContext> clone = shared.Clone();
  if (after) {
    shared.ReplaceElement(static_cast<std::size_t>(after - shared.m_elements.data()), ListOfValuesItemId(m_uiIndex));
  } else if (!shared.ChangeLastListOfValuesItemId(ListOfValuesItemId(m_uiIndex))) {
    return false;
  }
  shared.UpdateToReflectChangeToSharedSettingIdPtrType();
  clone->SwapSidwcContents(shared);
  path = SharedPath(clone.release());
  return true;
}

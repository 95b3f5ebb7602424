// MRUReaderWriter: the table of most-recently-used lists and their slots in the registry.
#include "MRUReaderWriter.h"

#include <iterator>

#include "Number.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "User.h"

namespace {

// The lists, in table order.
const _MRU_PERSISTENCE_DATA kLists[] = {
    {static_cast<DataModelIds::tagFeatureEnum>(177), 10, CXString(u"MediaDescription")},
    {static_cast<DataModelIds::tagFeatureEnum>(174), 10, CXString(u"MediaColor")},
    {static_cast<DataModelIds::tagFeatureEnum>(175), 10, CXString(u"MediaType")},
    {static_cast<DataModelIds::tagFeatureEnum>(2196), 10, CXString(u"OrderedStock")},
    {static_cast<DataModelIds::tagFeatureEnum>(437), 10, CXString(u"MediaSize")},
    {static_cast<DataModelIds::tagFeatureEnum>(2178), 10, CXString(u"JobName")},
    {static_cast<DataModelIds::tagFeatureEnum>(2177), 10, CXString(u"SenderName")},
    {static_cast<DataModelIds::tagFeatureEnum>(2176), 10, CXString(u"RecipientName")},
    {static_cast<DataModelIds::tagFeatureEnum>(467), 10, CXString(u"SaveName")},
    {static_cast<DataModelIds::tagFeatureEnum>(721), 10, CXString(u"SaveLocation")},
    {static_cast<DataModelIds::tagFeatureEnum>(541), 10, CXString(u"SaveBackgroundForm")},
    {static_cast<DataModelIds::tagFeatureEnum>(573), 10, CXString(u"MediaName")},
    {static_cast<DataModelIds::tagFeatureEnum>(138), 10, CXString(u"UserTRC")},
    {static_cast<DataModelIds::tagFeatureEnum>(244), 10, CXString(u"DefaultUserId")},
};

constexpr bool kWithVersion = true;

/// "MRU" and the decimal slot number.
CXString SlotName(int slot) { return CXString(u"MRU") + Number(slot).GetDumpDisplayString(0, 0.0); }

CXString ReadSlot(User& user, CXString const& key, int slot) {
  try {
    return user.GetUserDataStringFromRegistry(key, SlotName(slot), CXString(), kWithVersion);
  } catch (TalmoException const&) {
    return CXString();
  }
}

void WriteSlot(User& user, CXString const& key, int slot, CXString const& value) {
  try {
    user.StoreUserDataStringInRegistry(key, SlotName(slot), false, value, kWithVersion);
  } catch (TalmoException const&) {
  }
}

void EraseSlot(User& user, CXString const& key, int slot) {
  try {
    user.DeleteUserDataInRegistry(key, SlotName(slot), kWithVersion);
  } catch (TalmoException const&) {
  }
}

}  // namespace

MRUReaderWriter::MRUReaderWriter() : m_numberOfLists(14), m_initialized(false) {}

void MRUReaderWriter::Initialize(CXString const& printerName) {
  m_printerKey = TalmoUtilities::ConvertPrinterNameToRegistryKey(printerName, nullptr);
  m_initialized = true;
}

_MRU_PERSISTENCE_DATA const* MRUReaderWriter::findMRUDataByFeature(DataModelIds::tagFeatureEnum feature) const {
  for (int i = 0; i < m_numberOfLists && i < static_cast<int>(std::size(kLists)); ++i)
    if (kLists[i].feature == feature) return &kLists[i];
  return nullptr;
}

CXString MRUReaderWriter::ListKey(_MRU_PERSISTENCE_DATA const& list) const {
  return m_printerKey + u"\\" + list.listKeyName;
}

void MRUReaderWriter::GetMostRecentlyUsedStrings(DataModelIds::tagFeatureEnum feature, std::vector<CXString>& values) {
  _MRU_PERSISTENCE_DATA const* list = m_initialized ? findMRUDataByFeature(feature) : nullptr;
  if (!list) return;
  User user;
  CXString key = ListKey(*list);
  for (int slot = 0; slot < list->maximumEntries; ++slot) {
    CXString value = ReadSlot(user, key, slot);
    if (!value.IsEmpty()) values.push_back(value);
  }
}

void MRUReaderWriter::UpdateMostRecentlyUsedValues(DataModelIds::tagFeatureEnum feature, CXString const& value) {
  _MRU_PERSISTENCE_DATA const* list = m_initialized ? findMRUDataByFeature(feature) : nullptr;
  if (!list || list->maximumEntries < 1) return;
  User user;
  CXString key = ListKey(*list);
  // The slots down to the hit (all of them when the value is not there), read once.
  std::vector<CXString> slots;
  int hit = list->maximumEntries - 1;
  for (int slot = 0; slot < list->maximumEntries; ++slot) {
    slots.push_back(ReadSlot(user, key, slot));
    if (slots.back().Compare(value) == 0) {
      hit = slot;
      break;
    }
  }
  // Every entry above the hit moves down one slot, an empty one too: were a hole skipped, the
  // entry below it would stay where it is and appear twice.
  for (int slot = hit; slot >= 1; --slot) {
    CXString const& above = slots[static_cast<std::size_t>(slot - 1)];
    if (above.IsEmpty())
      EraseSlot(user, key, slot);
    else
      WriteSlot(user, key, slot, above);
  }
  WriteSlot(user, key, 0, value);
}

void MRUReaderWriter::ClearMostRecentlyUsedValues(DataModelIds::tagFeatureEnum feature) {
  _MRU_PERSISTENCE_DATA const* list = m_initialized ? findMRUDataByFeature(feature) : nullptr;
  if (!list) return;
  try {
    User user;
    user.DeleteUserKeyInRegistry(ListKey(*list), kWithVersion);
  } catch (TalmoException const&) {
  }
}

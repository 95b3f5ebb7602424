// StateInfoManagerMkII: interpreted states from the records of the host's registry.
#include "StateInfoManagerMkII.h"

#include "FeatureInfo.h"
#include "IConstraintEngineMkIIHost.h"
#include "InterpretedState.h"
#include "ListOfValuesItemId.h"
#include "OptionBaseFeatureInfo.h"

namespace {

// The host's registry and the alias map are both keyed by FeatureIdWithContext, so registration
// and lookup must build their key here in the same way: the setting is pushed onto an empty
// address.
FeatureIdWithContext AsAddress(SettingIdWithContext const& setting) {
  FeatureIdWithContext address;
  address.PushSettingIdWithContext(setting);
  return address;
}

SharedPtr<InterpretedState> Neutral() {
  return SharedPtr<InterpretedState>(new InterpretedState(false, CXString(), CXString()));
}

}  // namespace

StateInfoManagerMkII::StateInfoManagerMkII(IConstraintEngineMkIIHost* host) : m_pHost(host) {}

StateInfoManagerMkII::~StateInfoManagerMkII() = default;

// An empty result means that no constraint record answers for the setting, or that there is no
// host; callers turn it into neutral answers and must test it before use.
SharedPtr<FeatureInfo> StateInfoManagerMkII::RecordOf(SettingIdWithContext const& setting) const {
  if (!m_pHost) return SharedPtr<FeatureInfo>();
  FeatureIdWithContext address = AsAddress(setting);
  if (!setting.IsFeatJob()) {
    AttributeId const& leaf = setting.GetLeafAttributeId();
    // The type test has to come first, because the cast to ListOfValuesItemId holds only for that
    // kind of leaf.
    if (leaf.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID &&
        static_cast<ListOfValuesItemId const&>(leaf).GetItemIndex() == 0) {
      std::vector<ListOfValuesItemId> items;
      // The trailing item ids are taken off together and all but the last are put back: with items
      // 2 and 0 the address ends in item 2, with item 0 alone it is the list itself.
      std::unique_ptr<SettingIdWithContext> list = setting.GetWithoutLeafListOfValuesItemIds(items);
      if (!items.empty()) items.pop_back();  // only the last item, 0, goes
      FeatureIdWithContext withoutItem = AsAddress(*list);
      withoutItem.PushListOfValuesItemId(items);
      address = withoutItem;
    }
  }
  return m_pHost->GetOrCreateFeatureInfo(address, false);
}

SharedPtr<InterpretedState> StateInfoManagerMkII::GetInterpretedState(SettingIdWithContext const& setting) const {
  SharedPtr<FeatureInfo> record = RecordOf(setting);
  return record.Get() ? record->GetInterpretedState() : Neutral();
}

SharedPtr<InterpretedState> StateInfoManagerMkII::GetUnspecifiedInterpretedState(
    FeatureIdWithContext const& feature) const {
  SharedPtr<FeatureInfo> record = RecordOf(feature);
  return record.Get() ? record->GetUnspecifiedInterpretedState() : Neutral();
}

std::int32_t StateInfoManagerMkII::GetValueStates(SettingIdWithContext const& setting,
                                                  std::vector<ValueId> const& candidates,
                                                  std::vector<InterpretedState>& states, bool withMessages,
                                                  CXString* combinedInformationMessage,
                                                  CXString* combinedCbrMessage) const {
  SharedPtr<FeatureInfo> record = RecordOf(setting);
  if (!record.Get()) {
    // States are appended, not replaced, one neutral state per candidate; the combined messages
    // stay as the caller passed them.
    for (std::size_t i = 0; i < candidates.size(); ++i) states.emplace_back(false, CXString(), CXString());
    return 0;
  }
  // This test also guards the cast below. For another kind of record `states` gets no entries, so
  // a caller can't assume one per candidate.
  if (record->GetKind() != FeatureInfo::FIKE_OPTION) return 0;
  CXString information, restriction;
  // The caller's text is the starting value and is written back afterwards; without a pointer the
  // text is still collected, then dropped.
  if (combinedInformationMessage) information = *combinedInformationMessage;
  if (combinedCbrMessage) restriction = *combinedCbrMessage;
  // The restriction text goes before the information text here, the reverse of this method's own
  // parameters; both are CXString, so a swap would still compile.
  static_cast<OptionBaseFeatureInfo*>(record.Get())
      ->GetOptionValueStates(candidates, states, withMessages, restriction, information);
  if (combinedInformationMessage) *combinedInformationMessage = information;
  if (combinedCbrMessage) *combinedCbrMessage = restriction;
  return 0;
}

void StateInfoManagerMkII::AddOptionConstrAlias(FeatureIdWithContext const& feature, ValueId const& value,
                                                SettingIdWithContext const& aliasSetting, ValueId const& aliasValue) {
  // The key is the alias and the stored pair is its source. emplace leaves an existing entry
  // alone, so the first pair registered for an alias value and setting stays.
  m_aliases[aliasValue].emplace(AsAddress(aliasSetting), AliasTarget(feature, value));
}

StateInfoManagerMkII::AliasTarget const* StateInfoManagerMkII::FindAlias(ValueId const& aliasValue,
                                                                         SettingIdWithContext const& aliasSetting) const {
  auto byValue = m_aliases.find(aliasValue);
  if (byValue == m_aliases.end()) return nullptr;
  auto found = byValue->second.find(AsAddress(aliasSetting));
  // The pointer leads into the map's own node, which later registrations don't move.
  return found == byValue->second.end() ? nullptr : &found->second;
}

// ListOfFeaturesSettingsReference: the list form and the lazily built set form of a
// list-of-features value.
#include "ListOfFeaturesSettingsReference.h"

#include "OptionValue.h"
#include "Settings.h"

namespace {

// The feature an item names, or null for an item that is no option of a feature.
FeatureId const* FeatureOfItem(Attribute const& item) {
  AttributeValue const* value = item.GetValue();
  if (!value || value->GetAttributeValueType() != AttributeValue::AVTE_OPTION) return nullptr;
  return static_cast<OptionValue const&>(*value).GetFeatureIdIfFeature();
}

}  // namespace

ListOfFeaturesSettingsReference::ListOfFeaturesSettingsReference(Settings const& settings,
                                                                 SettingIdWithContext const& path)
    : ListOfFeaturesSettingsReference(settings, path, nullptr, false) {}

ListOfFeaturesSettingsReference::ListOfFeaturesSettingsReference(Settings const& settings,
                                                                 SettingIdWithContext const& path, ListOfValues* list,
                                                                 bool flag)
    : m_pSettings(&settings),
      m_pPath(path.Clone()),
      // Its own empty list only when it is given none: a look-up that finds its list costs no heap.
      m_emptyList(list ? nullptr : new ListOfValues()),
      m_pList(list ? list : m_emptyList.Get()),
      m_bFlag(flag) {}

ListOfFeaturesSettingsReference::ListOfFeaturesSettingsReference(ListOfFeaturesSettingsReference const& other)
    : m_pSettings(other.m_pSettings),
      m_pPath(other.m_pPath->Clone()),
      m_emptyList(other.m_emptyList),
      m_pList(other.m_pList),
      m_bFlag(other.m_bFlag),
      m_bSetFormBuilt(other.m_bSetFormBuilt),
      m_sets(other.m_sets) {}

ListOfFeaturesSettingsReference& ListOfFeaturesSettingsReference::operator=(
    ListOfFeaturesSettingsReference const& other) {
  if (this == &other) return *this;
  m_pSettings = other.m_pSettings;
  m_pPath = other.m_pPath->Clone();
  m_emptyList = other.m_emptyList;
  m_pList = other.m_pList;
  m_bFlag = other.m_bFlag;
  m_bSetFormBuilt = other.m_bSetFormBuilt;
  m_sets = other.m_sets;
  return *this;
}

ListOfFeaturesSettingsReference::~ListOfFeaturesSettingsReference() = default;

bool ListOfFeaturesSettingsReference::IsEmpty() const {
  return m_bSetFormBuilt ? m_sets.AreAllEmpty() : m_pList->IsEmpty();
}

std::uint64_t ListOfFeaturesSettingsReference::GetSize() const {
  return m_bSetFormBuilt ? m_sets.GetTotalSize() : m_pList->GetSize();
}

SharedFeatureIdIndexedSets const& ListOfFeaturesSettingsReference::GetAsSharedFeatureIdIndexedSets() const {
  return GetAsNonConstSharedFeatureIdIndexedSets();
}

SharedFeatureIdIndexedSets& ListOfFeaturesSettingsReference::GetAsNonConstSharedFeatureIdIndexedSets() const {
  if (!m_bSetFormBuilt) {
    SharedFeatureIdSet set = m_pSettings->GetFeatureListCache().GetFeatureIdSet(*m_pSettings, *m_pPath, m_pList);
    m_sets = SharedFeatureIdIndexedSets(set);
    m_bSetFormBuilt = true;
  }
  return m_sets;
}

bool ListOfFeaturesSettingsReference::IsFeatureIdInList(FeatureId const& feature) const {
  return GetAsSharedFeatureIdIndexedSets().IsFeatureIdInAnySet(feature);
}

bool ListOfFeaturesSettingsReference::IsFeatureIdInList(SharedFeatureIdSet::SharedFeatureId const& feature) const {
  return GetAsSharedFeatureIdIndexedSets().IsFeatureIdInAnySet(feature);
}

template <typename Visit>
void ListOfFeaturesSettingsReference::ForEachFeature(Visit&& visit) const {
  // By number where the sets or the list keep numbers: reading them makes no items.
  if (m_bSetFormBuilt) {
    for (unsigned int i = 0; i < m_sets.GetNumSharedFeatureIdSets(); ++i) {
      SharedFeatureIdSet const& set = m_sets.GetSharedFeatureIdSetRef(i);
      if (auto const* numbers = set.GetCompactFeatureEnums()) {
        for (DataModelIds::tagFeatureEnum number : *numbers) visit(number, nullptr);
      } else {
        for (DataModelIds::tagFeatureEnum number : set.GetFeatureEnums()) visit(number, nullptr);
      }
    }
    return;
  }
  if (auto const* compact = m_pList->GetCompactFeatures()) {
    for (DataModelIds::tagFeatureEnum number : *compact) visit(number, nullptr);
    return;
  }
  auto iterator = m_pList->CreateValuesIterator();
  for (; m_pList->IsValid(*iterator); m_pList->Increment(*iterator)) {
    if (FeatureId const* feature = FeatureOfItem(m_pList->GetAttribute(*iterator)))
      visit(feature->GetFeatureEnum(), feature);
  }
}

void ListOfFeaturesSettingsReference::GetVectorOfFeatures(std::vector<FeatureId>& features) const {
  features.clear();
  if (!m_bSetFormBuilt) {
    if (auto const* compact = m_pList->GetCompactFeatures()) features.reserve(compact->size());
  }
  ForEachFeature([&](DataModelIds::tagFeatureEnum number, FeatureId const* item) {
    if (item) {
      features.push_back(*item);
    } else {
      features.emplace_back(number);
    }
  });
}

void ListOfFeaturesSettingsReference::VisitFeatureEnums(
    std::function<void(DataModelIds::tagFeatureEnum)> const& visit) const {
  ForEachFeature([&](DataModelIds::tagFeatureEnum number, FeatureId const*) { visit(number); });
}

void ListOfFeaturesSettingsReference::AddFeaturesAtSpecificIndex(SharedFeatureIdSet& features, unsigned int index) {
  if (index < m_sets.GetNumSharedFeatureIdSets()) {
    auto& target = m_sets.GetSharedFeatureIdSetRef(index).GetSetRef();
    for (auto const& feature : features.GetSetRef()) target.insert(feature);
    return;
  }
  m_sets.SetSharedFeatureIdSet(features, index);
}

bool ListOfFeaturesSettingsReference::HasAtLeastOneFeatureInCommon(ListOfFeaturesSettingsReference const& other) const {
  return !GetAsSharedFeatureIdIndexedSets().GetIntersection(other.GetAsSharedFeatureIdIndexedSets()).IsEmpty();
}

bool ListOfFeaturesSettingsReference::RemoveFeatureIdFromList(FeatureId const& feature) {
  if (!m_pList->DeleteFeatureOption(feature.GetFeatureEnum())) return false;
  m_bSetFormBuilt = false;
  return true;
}

// FeatureContextTracker: the context-parent paths learned from the capabilities and the concrete
// contexts of the current settings below them.
#include "FeatureContextTracker.h"

#include "DataModelObserverInterfaces.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfValuesItemId.h"
#include "ListOfValuesRef.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "SharedFeatureIdIndexedSets.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

/// The path of the wildcard feature, which matches every feature path.
FeatureIdWithContext WildcardPath() {
  return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kWildcardFeature)));
}

/// The index of the item right after the first list of collections of a context.
std::uint32_t FirstListItemIndex(FeatureIdWithContext const& context) {
  FeatureIdWithContext head, tail;
  std::vector<ListOfValuesItemId> items;
  context.SplitAtListOfValuesOfListOfAttributes(0, head, tail, items);
  return items.empty() ? 0 : items.front().GetItemIndex();
}

}  // namespace

bool FeatureContextTracker::PathLess::operator()(SharedPath const& left, SharedPath const& right) const {
  return left->LessThan(*right);
}

FeatureContextTracker::FeatureContextTracker(FeatureChangeObserverManager& observerManager)
    : m_pObserverManager(&observerManager) {}

FeatureContextTracker::~FeatureContextTracker() = default;

CXString FeatureContextTracker::GetDumpDisplayString(bool) {
  return CXString(u"FeatureContextTracker");
}

void FeatureContextTracker::Dump(bool) const {}

void FeatureContextTracker::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  m_pObserverInterfaces = &interfaces;
  interfaces.RegisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES), WildcardPath(),
                              FeatureChangeId(DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED),
                              DataModelIds::OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void FeatureContextTracker::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
}

void FeatureContextTracker::UpdateCurrentSettings(FeatureServices& services) {
  m_pServices = &services;
}

bool FeatureContextTracker::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) {
  return false;
}

void FeatureContextTracker::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  NotificationBundleIterator iterator = bundle->GetIterator();
  while (iterator.MoreNotifications()) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&iterator.GetNext());
    if (!change) continue;
    auto const* path = dynamic_cast<FeatureIdWithContext const*>(&change->GetSettingIdWithContext());
    if (!path) continue;
    SettingsInstanceId const instance = change->GetSettingsInstanceId();
    if (instance == SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES) &&
        change->GetFeatureChangeId() == FeatureChangeId(DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED)) {
      SupportedFeaturesChanged(*path);
    } else if (instance == SettingsInstanceId(DataModelIds::SETTINGS_CURRENT)) {
      SynchroniseContexts(*path);
    }
  }
}

void FeatureContextTracker::SupportedFeaturesChanged(FeatureIdWithContext const& changed) {
  // The nearest context-parent ancestor; the root feature is one, so the walk ends there.
  auto parent = std::make_shared<FeatureIdWithContext>(changed);
  while (!parent->IsFeatJob() && !parent->GetFeatureId().IsContextParentFeature()) {
    parent = std::shared_ptr<FeatureIdWithContext>(parent->GetContext());
  }
  bool synchronise = false;
  if (m_contexts.find(parent) == m_contexts.end()) {
    if (!parent->IsFeatJob() && parent->GetFeatureId().GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES) {
      // A list-valued context parent is kept without its item; its current contexts follow the
      // number of entries of the list in the current settings.
      if (parent->GetLeafAttributeId().GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID) {
        std::vector<ListOfValuesItemId> items;
        auto without = parent->GetWithoutLeafListOfValuesItemIds(items);
        auto list = std::make_shared<FeatureIdWithContext>();
        list->PushSettingIdWithContext(*without);
        parent = list;
      }
      if (m_contexts.find(parent) == m_contexts.end()) {
        if (m_pObserverInterfaces) {
          m_pObserverInterfaces->RegisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), *parent,
                                                  FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                                  DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
        }
        m_contexts.emplace(parent, PathSet());
        synchronise = true;
      }
    } else {
      m_contexts.emplace(parent, PathSet{parent});
    }
  }
  if (m_pCapabilities) {
    SharedFeatureIdIndexedSets const supported = m_pCapabilities->GetSupportedFeatureSets(*parent);
    for (auto& [feature, contexts] : m_trackedFeatures) {
      if (supported.IsFeatureIdInAnySet(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)))) {
        contexts.insert(parent);
      } else {
        contexts.erase(parent);
      }
    }
  }
  if (synchronise) SynchroniseContexts(*parent);
}

void FeatureContextTracker::SynchroniseContexts(FeatureIdWithContext const& path) {
  if (!m_pServices) return;
  auto zeroed = std::make_shared<FeatureIdWithContext>();
  path.GetCopyWithZeroedListOfValueItemIds(*zeroed);
  auto entry = m_contexts.find(zeroed);
  if (entry == m_contexts.end()) return;
  SharedPath const found = entry->first;
  for (; entry != m_contexts.end() && entry->first->StartsWith(*found); ++entry) {
    SynchroniseEntry(*entry->first, entry->second);
  }
}

void FeatureContextTracker::SynchroniseEntry(FeatureIdWithContext const& key, PathSet& contexts) const {
  // Contexts below more than one list of collections are not followed; a key below none has
  // a single context of its own.
  if (key.GetNumberOfListOfValuesOfListOfAttributes() != 1) return;
  FeatureIdWithContext prefix, suffix;
  std::vector<ListOfValuesItemId> items;
  key.SplitAtListOfValuesOfListOfAttributes(0, prefix, suffix, items);
  std::uint32_t const count = m_pServices->GetListOfValues(prefix).GetNumItems();
  // One context per entry: the set is ordered by path checksums, not by item, so entries are
  // matched by their item index rather than by their position in the set.
  std::set<std::uint32_t> present;
  for (auto context = contexts.begin(); context != contexts.end();) {
    std::uint32_t const index = FirstListItemIndex(**context);
    if (index >= count || !present.insert(index).second) {
      context = contexts.erase(context);
    } else {
      ++context;
    }
  }
  for (std::uint32_t index = 0; index < count; ++index) {
    if (present.count(index)) continue;
    auto context = std::make_shared<FeatureIdWithContext>(prefix);
    context->PushListOfValuesItemId(ListOfValuesItemId(index));
    context->PushSettingIdWithContext(suffix);
    contexts.insert(context);
  }
}

FeatureContextTracker::PathSet const& FeatureContextTracker::StartTrackingFeature(FeatureId const& feature) const {
  PathSet& contexts = m_trackedFeatures[feature.GetFeatureEnum()];
  if (m_pCapabilities) {
    for (auto const& [context, unused] : m_contexts) {
      if (m_pCapabilities->IsFeatureSupportedInContext(*context, feature, true, true)) contexts.insert(context);
    }
  }
  return contexts;
}

void FeatureContextTracker::GetSupportedContexts(FeatureId const& feature,
                                                 std::vector<FeatureIdWithContext>& contexts) const {
  contexts.clear();
  if (feature.IsWildcard()) {
    for (auto const& [context, unused] : m_contexts) contexts.push_back(*context);
    return;
  }
  GetContextHelper(feature, contexts, false);
}

void FeatureContextTracker::GetCurrentSettingsContexts(FeatureId const& feature,
                                                       std::vector<FeatureIdWithContext>& contexts) const {
  contexts.clear();
  if (feature.IsWildcard()) {
    for (auto const& [unused, current] : m_contexts) {
      for (SharedPath const& context : current) contexts.push_back(*context);
    }
    return;
  }
  GetContextHelper(feature, contexts, true);
}

void FeatureContextTracker::GetContextHelper(FeatureId const& feature, std::vector<FeatureIdWithContext>& contexts,
                                             bool current) const {
  auto tracked = m_trackedFeatures.find(feature.GetFeatureEnum());
  PathSet const& parents = tracked != m_trackedFeatures.end() ? tracked->second : StartTrackingFeature(feature);
  for (SharedPath const& parent : parents) {
    if (!current) {
      FeatureIdWithContext zeroed;
      parent->GetCopyWithZeroedListOfValueItemIds(zeroed);
      contexts.push_back(zeroed);
      continue;
    }
    auto entry = m_contexts.find(parent);
    if (entry == m_contexts.end()) continue;
    for (SharedPath const& context : entry->second) contexts.push_back(*context);
  }
}

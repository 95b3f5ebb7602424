// FeatureChangeObserverManager: the registration fan-out and the announcing, replacing and
// revoking of feature changes.
#include "FeatureChangeObserverManager.h"

#include "FeatureChangeNotification.h"
#include "FeatureChangeObserverSubject.h"
#include "IObserver.h"

namespace {

/// The concrete kinds that a wildcard kind stands for, in ascending order.
std::vector<FeatureChangeId> ConcreteKinds(FeatureChangeId change) {
  std::vector<FeatureChangeId> kinds;
  const bool butParent = change.GetFeatureChangeEnum() == DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED;
  // Starting after FEAT_CHANGE_ANY leaves that wildcard out, and the end marker is excluded.
  // FEAT_CHANGE_ANY therefore yields 12 kinds, 22002 to 22012 and 22014, and the other wildcard
  // yields 11.
  for (LONG kind = DataModelIds::FEAT_CHANGE_STATE_CHANGED; kind < DataModelIds::FEAT_CHANGE_NO_MORE_FEAT_CHANGES; ++kind) {
    // This wildcard's value lies inside the range. Keeping it would put a wildcard among the
    // concrete kinds.
    if (kind == DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED) continue;
    if (butParent && kind == DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED) continue;
    kinds.emplace_back(static_cast<DataModelIds::FeatureChangeEnum>(kind));
  }
  return kinds;
}

// Replacing and revoking receive plain references, but a notification needs a shared path, so they
// clone the caller's path first.
FeatureChangeObserverManager::SharedPath SharedClone(SettingIdWithContext const& path) {
  return path.SharedClone();
}

}  // namespace

FeatureChangeObserverManager::FeatureChangeObserverManager(CXString const& name)
    : ObserverManagerWithNotificationBundling(name, true) {}

FeatureChangeObserverManager::~FeatureChangeObserverManager() = default;

void FeatureChangeObserverManager::RegisterObserver(IObserver& observer, SettingsInstanceId settings,
                                                    SharedPath const& path, FeatureChangeId change,
                                                    unsigned int priority) {
  FeatureChangeRegisterOperator op(*this);
  ApplyRegistrationOperator(op, observer, settings, path, change, priority);
}

void FeatureChangeObserverManager::RegisterObserver(IObserver& observer, SharedPath const& path,
                                                    std::initializer_list<InstanceAndKind> pairs, unsigned int priority) {
  // With no path or no pairs there is nothing to apply, so no observer reference is requested.
  if (!path.Get() || pairs.size() == 0) return;
  FeatureChangeRegisterOperator op(*this);
  SharedPtr<ObserverRef> reference = observer.GetObserverRef(priority);
  for (InstanceAndKind const& pair : pairs) ApplyWithReference(op, reference, pair.settings, path, pair.change);
}

void FeatureChangeObserverManager::UnregisterObserver(IObserver& observer, SettingsInstanceId settings,
                                                      SharedPath const& path, FeatureChangeId change,
                                                      unsigned int priority) {
  // The same fan-out runs as for registering, so the original wildcard arguments lead to the same
  // concrete subjects. Passing one concrete kind for a registration made with FEAT_CHANGE_ANY
  // would address just one of its 12 subjects per instance.
  FeatureChangeUnregisterOperator op(*this);
  ApplyRegistrationOperator(op, observer, settings, path, change, priority);
}

void FeatureChangeObserverManager::ApplyRegistrationOperator(BaseFeatureChangeRegistrationOperator& op,
                                                             IObserver& observer, SettingsInstanceId settings,
                                                             SharedPath const& path, FeatureChangeId change,
                                                             unsigned int priority) {
  if (!path.Get()) return;
  SharedPtr<ObserverRef> reference = observer.GetObserverRef(priority);
  ApplyWithReference(op, reference, settings, path, change);
}

void FeatureChangeObserverManager::ApplyWithReference(BaseFeatureChangeRegistrationOperator& op,
                                                      SharedPtr<ObserverRef>& reference, SettingsInstanceId settings,
                                                      SharedPath const& path, FeatureChangeId change) {
  // Building the subject first normalises the arguments: a capability path becomes its feature
  // path and the kind may be translated. The steps below must read from the subject, not from the
  // parameters.
  FeatureChangeObserverSubject subject(settings, path, change);
  // A fully concrete subject needs no fan-out, and a wildcard path cannot be listed as concrete
  // paths here. Both are applied as a single subject.
  if (!subject.HasWildcards() || subject.GetSettingIdWithContext().ContainsWildcards()) {
    op(reference, subject);
    return;
  }
  // Only instance and kind wildcards on a concrete path: many concrete, hashed registrations
  // instead of one that every announcement would have to be compared with.
  std::vector<SettingsInstanceId> instances;
  if (subject.GetSettingsInstanceId().IsWildcard()) {
    // The range includes SETTINGS_TEMP, so an instance added to the enum beyond it would not be
    // reached by wildcard registrations.
    for (LONG instance = DataModelIds::SETTINGS_CURRENT; instance <= DataModelIds::SETTINGS_TEMP; ++instance)
      instances.emplace_back(static_cast<DataModelIds::SettingsEnum>(instance));
  } else {
    instances.push_back(subject.GetSettingsInstanceId());
  }
  // Taken from the subject because a value change of a capability may have become, for example,
  // FEAT_CHANGE_REQUIRED_FEATURES_CHANGED.
  const FeatureChangeId kind = subject.GetFeatureChangeId();
  for (SettingsInstanceId const& instance : instances) {
    if (!kind.IsWildcard()) {
      // Instance, kind and path are all concrete at this point, so the wildcard flag can be given
      // as false without computing it.
      op(reference, FeatureChangeObserverSubject(subject, instance, kind, true));
      continue;
    }
    // One instance with FEAT_CHANGE_ANY leads to 12 calls of the operator, and with a wildcard
    // instance to 12 for each instance in the list.
    for (FeatureChangeId const& concrete : ConcreteKinds(kind))
      op(reference, FeatureChangeObserverSubject(subject, instance, concrete, false));
  }
}

// Answers in two stages: a cheap filter that can only rule a change out, then the full match with
// a real subject.
bool FeatureChangeObserverManager::IsObserved(SettingsInstanceId settings, SharedPath const& path,
                                              FeatureChangeId change) const {
  if (!path.Get()) return false;
  // A feature path is the subject's own: the filters are asked first with its hash and index
  // key, without building the subject, and most paths of a large announcement stop there.
  SettingIdWithContext const& announced = *path.Get();
  // Capability paths skip the filter. The subject's constructor swaps their path and may translate
  // their kind, so a hash of the raw arguments would not be the subject's hash.
  if (announced.GetPathKind() == AttributeId::AIE_FEATUREID) {
    // Must use the same formula and inputs as the subject's constructor, otherwise the filter
    // could reject a change that is observed.
    std::uint64_t const hash = FeatureChangeObserverSubject::CalculateFeatureChangeObserverSubjectChecksum(
        settings, change, announced.GetSettingIdWithContextChecksum());
    std::uint32_t last = 0;
    // Mirrors GetWildcardIndexKey of the subject, including the widening to 64 bits. Without a
    // concrete value, a null key is passed instead.
    const bool keyed = announced.GetLastConcreteChecksumValue(last);
    std::uint64_t const key = last;
    auto mayMatch = [&](IObserverSubject const& registered) {
      // Every subject registered here is a feature-change subject.
      auto const& entry = static_cast<FeatureChangeObserverSubject const&>(registered);
      // The registration stands on the right so that its wildcards count. These are the kind and
      // instance tests of the subject's own one-sided comparison; the path is left to the full
      // match.
      return change.IsEqualWithWildcardsOnlyOnRight(entry.GetFeatureChangeId()) &&
             settings.IsEqualWithWildcardsOnlyOnRight(entry.GetSettingsInstanceId());
    };
    // Only a negative answer is final; a positive one still has to pass the full match below.
    if (!MayHaveMatchingEntries(hash, keyed ? &key : nullptr, mayMatch)) return false;
  }
  // The subject the announcement's notification would be sent under.
  return HasMatchingEntries(FeatureChangeObserverSubject(settings, path, change));
}

void FeatureChangeObserverManager::AddNotification(SettingsInstanceId settings, SharedPath const& path,
                                                   FeatureChangeId change) {
  if (!path.Get()) return;
  FeatureChangeNotification notification(settings, path, change);
  // Sends under the notification's own subject, which holds the normalised path and kind. A value
  // change on a capability path is thus announced on the feature path.
  AddNotification(notification, notification.GetObserverSubject());
}

void FeatureChangeObserverManager::AddNotification(SettingsInstanceId settings, std::vector<SharedPath> const& paths,
                                                   FeatureChangeId change) {
  // Null entries are skipped by the single-path overload, and a path listed twice is announced
  // twice.
  for (SharedPath const& path : paths) AddNotification(settings, path, change);
}

void FeatureChangeObserverManager::AddNotification(Notification const& notification, IObserverSubject const& subject) {
  // The base qualifier is required: an unqualified call would pick this override again and never
  // end.
  ObserverManagerWithNotificationBundling::AddNotification(notification, subject);
}

void FeatureChangeObserverManager::ReplaceNotification(SettingsInstanceId oldSettings,
                                                       SettingIdWithContext const& oldPath, FeatureChangeId oldChange,
                                                       SettingsInstanceId newSettings,
                                                       SettingIdWithContext const& newPath, FeatureChangeId newChange) {
  // Both notifications go through the subject's constructor, so capability paths are normalised
  // exactly as when the change was announced.
  FeatureChangeNotification oldNotification(oldSettings, SharedClone(oldPath), oldChange);
  FeatureChangeNotification newNotification(newSettings, SharedClone(newPath), newChange);
  ObserverManagerWithNotificationBundling::ReplaceNotification(oldNotification, newNotification);
}

void FeatureChangeObserverManager::RevokeNotification(SettingsInstanceId settings, SettingIdWithContext const& path,
                                                      FeatureChangeId change) {
  // Built like an announcement, so the same arguments give a subject equal to that of the staged
  // notification.
  FeatureChangeNotification notification(settings, SharedClone(path), change);
  ObserverManagerWithNotificationBundling::RevokeNotification(notification);
}

// FeatureChangeNotification: the announcement of one change of a setting, with the registered
// path that it matched once it is delivered.
#pragma once

#include <cstdint>
#include <memory>

#include "FeatureChangeObserverSubject.h"
#include "Notification.h"

/// A feature change: its subject, and the originally registered setting once matched.
class FeatureChangeNotification : public Notification {
 public:
  FeatureChangeNotification(SettingsInstanceId settings, FeatureChangeObserverSubject::SharedPath const& path,
                            FeatureChangeId change);
  /// Shares the subject's path and clones the originally registered setting.
  FeatureChangeNotification(FeatureChangeNotification const& other);
  FeatureChangeNotification& operator=(FeatureChangeNotification const& other);
  ~FeatureChangeNotification() override;

  bool IsEqual(INotification const& other) const override;
  bool LessThan(INotification const& other) const override;
  std::unique_ptr<INotification> Clone() const override;
  void AboutToBeDeliveredTo(ObserverRef const&, unsigned int) const override {}
  void Dump(bool, std::uint64_t) const override {}
  IObserverSubject const& GetObserverSubject() const override { return m_subject; }
  /// Records the path of a matching feature-change registration.
  void ProcessMatchingRegisteredObserverSubject(IObserverSubject const& registered) override;
  bool IsEqualWithWildcards(INotification const& other) const override;
  bool IsEqualWithWildcardsOnlyOnRight(INotification const& other) const override;

  FeatureChangeObserverSubject const& GetFeatureChangeObserverSubject() const { return m_subject; }
  SettingsInstanceId GetSettingsInstanceId() const { return m_subject.GetSettingsInstanceId(); }
  FeatureChangeId GetFeatureChangeId() const { return m_subject.GetFeatureChangeId(); }
  /// The changed path.
  SettingIdWithContext const& GetSettingIdWithContext() const { return m_subject.GetSettingIdWithContext(); }
  /// The registered path that matched; null before delivery.
  SettingIdWithContext const* GetOriginallyRegisteredSetting() const { return m_registered.get(); }
  bool operator<(FeatureChangeNotification const& other) const { return LessThan(other); }

 private:
  FeatureChangeObserverSubject m_subject;
  std::unique_ptr<SettingIdWithContext> m_registered;
};

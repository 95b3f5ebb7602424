// FeatureChangeObserverSubject: the subject of a feature-change registration or notification:
// a settings instance, a setting path and a kind of change, with the hash under which concrete
// registrations are found.
#pragma once

#include <cstdint>
#include <memory>

#include "FeatureChangeId.h"
#include "IObserverSubject.h"
#include "SettingIdWithContext.h"
#include "SettingsInstanceId.h"
#include "SharedPtr.h"

/// Copies share the path object; the path must not change once it is held here.
class FeatureChangeObserverSubject : public IObserverSubject {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;

  /// A capability path is held as its feature's path; a value change of the supported-,
  /// required- or user-definable-features capability becomes the matching kind.
  FeatureChangeObserverSubject(SettingsInstanceId settings, SharedPath const& path, FeatureChangeId change);
  FeatureChangeObserverSubject(FeatureChangeObserverSubject const& other);
  /// Shares `subject`'s path with another instance and kind; `noWildcards` forces the
  /// subject to count as concrete.
  FeatureChangeObserverSubject(FeatureChangeObserverSubject const& subject, SettingsInstanceId settings,
                               FeatureChangeId change, bool noWildcards);
  FeatureChangeObserverSubject& operator=(FeatureChangeObserverSubject const& other);
  ~FeatureChangeObserverSubject() override;

  std::uint64_t GetHashValue() const override { return m_uiHash; }
  bool IsEqual(IObserverSubject const& other) const override;
  bool IsEqualWithWildcards(IObserverSubject const& other) const override;
  bool IsEqualWithWildcardsOnlyOnRight(IObserverSubject const& other) const override;
  bool LessThan(IObserverSubject const& other) const override;
  /// The path's last element, unless it is a wildcard: a wildcard path matches only paths that
  /// end in the same element.
  bool GetWildcardIndexKey(std::uint64_t& key) const override;
  std::unique_ptr<IObserverSubject> Clone() const override;
  /// The copy and its block in one allocation: every new registration entry holds one.
  SharedPtr<IObserverSubject> CloneShared() const override;
  /// "FeatureChangeObserverSubject: <instance> | <change> | <path>".
  CXString GetDumpDisplayString(bool verbose) const override;
  void Dump(bool, std::uint64_t) const override {}
  void ObserverDump(bool) const override {}
  /// The feature enum of the path's setting.
  int GetEnum() const override;

  SettingIdWithContext const& GetSettingIdWithContext() const { return *m_path.Get(); }
  SharedPath const& GetSharedSettingIdWithContext() const { return m_path; }
  FeatureChangeId GetFeatureChangeId() const { return m_change; }
  SettingsInstanceId GetSettingsInstanceId() const { return m_settings; }
  bool operator==(FeatureChangeObserverSubject const& other) const { return IsEqual(other); }
  bool operator<(FeatureChangeObserverSubject const& other) const { return LessThan(other); }

  /// The subject's hash over instance, kind and the path's checksum.
  static std::uint32_t CalculateFeatureChangeObserverSubjectChecksum(SettingsInstanceId settings,
                                                                      FeatureChangeId change,
                                                                      std::uint32_t pathChecksum);

 private:
  bool ComputeHasWildcards() const;

  SharedPath m_path;
  FeatureChangeId m_change;
  SettingsInstanceId m_settings;
  std::uint32_t m_uiHash = 0;
};

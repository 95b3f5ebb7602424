// FeatureChangeObserverSubject: construction from feature and capability paths, the hash and
// the exact and wildcard comparisons.
#include "FeatureChangeObserverSubject.h"

#include "CapabilityIdWithContext.h"
#include "FeatureIdWithContext.h"
#include "TalmoUtilities.h"

namespace {

// The hash spreads a 32-bit sum with the same Park-Miller step as the path checksum.
constexpr std::uint32_t kSettingsFactor = 7168;
constexpr std::uint32_t kChangeFactor = 13312;
// These four constants belong together: kMultiplier * kQuotient + kRemainderFactor equals
// kModulus, 16807 * 127773 + 2836 = 2147483647. Changing one alone breaks the reduction below.
constexpr std::int64_t kQuotient = 127773;
constexpr std::int64_t kMultiplier = 16807;
constexpr std::int64_t kRemainderFactor = 2836;
constexpr std::int64_t kModulus = 2147483647;

/// The kind that a value change of a capability of this type announces.
FeatureChangeId TranslateCapabilityChange(DataModelIds::CapabilityTypeEnum type) {
  // Applied only to capability paths whose change is FEAT_CHANGE_VALUE_CHANGED. Three capability
  // types have a kind of their own; the default leaves the kind as it was.
  switch (type) {
    case DataModelIds::CAPTYPE_SUPPORTED_FEATURES:
      return FeatureChangeId(DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED);
    case DataModelIds::CAPTYPE_REQUIRED_FEATURES:
      return FeatureChangeId(DataModelIds::FEAT_CHANGE_REQUIRED_FEATURES_CHANGED);
    case DataModelIds::CAPTYPE_USER_DEFINABLE:
      return FeatureChangeId(DataModelIds::FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED);
    default:
      return FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
  }
}

}  // namespace

// Static so that IsObserved can get the hash without building a subject. The path takes part
// through its checksum alone, so different subjects can share a hash.
std::uint32_t FeatureChangeObserverSubject::CalculateFeatureChangeObserverSubjectChecksum(SettingsInstanceId settings,
                                                                                         FeatureChangeId change,
                                                                                         std::uint32_t pathChecksum) {
  // A signed 32-bit sum that wraps: added unsigned, then read as signed.
  const std::uint32_t sum = settings.GetValueForChecksum() * kSettingsFactor +
                            change.GetValueForChecksum() * kChangeFactor + pathChecksum;
  const std::int64_t x = static_cast<std::int32_t>(sum);
  const std::int64_t q = x / kQuotient;  // both truncate toward zero
  const std::int64_t r = x % kQuotient;
  // Computes kMultiplier * x modulo kModulus without forming the full product. For x = 127774, q
  // and r are both 1 and h is 16807 - 2836 = 13971.
  std::int64_t h = kMultiplier * r - kRemainderFactor * q;
  // One addition is enough, since h never falls below 16807 * -127772 = -2147464004. For x = -1, h
  // goes from -16807 to 2147466840.
  if (h < 0) h += kModulus;
  return static_cast<std::uint32_t>(h);
}

// The path must not be null, as it is dereferenced at once; the manager checks its shared paths
// before coming here. The order of steps matters: path first, then the wildcard flag, then the
// kind, and the hash last.
FeatureChangeObserverSubject::FeatureChangeObserverSubject(SettingsInstanceId settings, SharedPath const& path,
                                                           FeatureChangeId change)
    : IObserverSubject(IOSET_FEATURECHANGE, false), m_path(path), m_change(change), m_settings(settings) {
  const bool isCapabilityPath = path.Get()->GetPathKind() == AttributeId::AIE_CAPABILITYID;
  DataModelIds::CapabilityTypeEnum capabilityType = DataModelIds::CAPTYPE_ANY;
  if (isCapabilityPath) {
    auto const& capabilityPath = static_cast<CapabilityIdWithContext const&>(*path.Get());
    // The type is read from the capability path because the feature path that replaces it in
    // m_path no longer carries it.
    capabilityType = capabilityPath.GetCapabilityId().GetCapabilityTypeEnum();
    // Registrations and announcements on a capability thereby meet on the path of its feature. A
    // value change of a CAPTYPE_REQUIRED_FEATURES capability ends up as that feature path with
    // FEAT_CHANGE_REQUIRED_FEATURES_CHANGED.
    m_path = SharedPath(capabilityPath.GetFeatureIdWithContext(), SharedPtrStaticCast);
  }
  SetHasWildcards(ComputeHasWildcards());
  // After the flag: the translated kind never makes the subject a wildcard one.
  if (isCapabilityPath && m_change.GetFeatureChangeEnum() == DataModelIds::FEAT_CHANGE_VALUE_CHANGED)
    m_change = TranslateCapabilityChange(capabilityType);
  // Hashes the final path and kind, since IsEqual and LessThan compare this value together with
  // those members.
  m_uiHash = CalculateFeatureChangeObserverSubjectChecksum(m_settings, m_change,
                                                           m_path.Get()->GetSettingIdWithContextChecksum());
}

FeatureChangeObserverSubject::FeatureChangeObserverSubject(FeatureChangeObserverSubject const& other) = default;

// Derives a fan-out subject that shares the source's path, which is already normalised. The kind
// is taken as given and not translated again. With noWildcards the caller vouches that all three
// parts are concrete.
FeatureChangeObserverSubject::FeatureChangeObserverSubject(FeatureChangeObserverSubject const& subject,
                                                           SettingsInstanceId settings, FeatureChangeId change,
                                                           bool noWildcards)
    : IObserverSubject(IOSET_FEATURECHANGE, false), m_path(subject.m_path), m_change(change), m_settings(settings) {
  SetHasWildcards(noWildcards ? false : ComputeHasWildcards());
  m_uiHash = CalculateFeatureChangeObserverSubjectChecksum(m_settings, m_change,
                                                           m_path.Get()->GetSettingIdWithContextChecksum());
}

FeatureChangeObserverSubject& FeatureChangeObserverSubject::operator=(FeatureChangeObserverSubject const& other) {
  if (this == &other) return *this;
  IObserverSubject::operator=(other);
  m_path = other.m_path;
  m_change = other.m_change;
  m_settings = other.m_settings;
  // The hash depends only on the three members copied above, so it is copied with them instead of
  // being computed again.
  m_uiHash = other.m_uiHash;
  return *this;
}

FeatureChangeObserverSubject::~FeatureChangeObserverSubject() = default;

bool FeatureChangeObserverSubject::ComputeHasWildcards() const {
  // One wildcard part is enough. The test reads m_path, so a capability path has to be replaced
  // before this is called.
  return m_settings.IsWildcard() || m_change.IsWildcard() || m_path.Get()->ContainsWildcards();
}

bool FeatureChangeObserverSubject::IsEqual(IObserverSubject const& other) const {
  // The framework compares subjects of one kind only.
  auto const& right = static_cast<FeatureChangeObserverSubject const&>(other);
  // The hash comes first as a quick rejection. The members still have to be compared because
  // unequal subjects can collide.
  return m_uiHash == right.m_uiHash && m_change == right.m_change && m_settings == right.m_settings &&
         m_path.Get()->IsEqual(*right.m_path.Get());
}

bool FeatureChangeObserverSubject::IsEqualWithWildcards(IObserverSubject const& other) const {
  auto const& right = static_cast<FeatureChangeObserverSubject const&>(other);
  // The hash plays no part here, because a wildcard and a concrete value it matches add different
  // amounts to the sum.
  return m_change.IsEqualWithWildcards(right.m_change) && m_settings.IsEqualWithWildcards(right.m_settings) &&
         m_path.Get()->IsEqualWithWildcards(*right.m_path.Get());
}

bool FeatureChangeObserverSubject::IsEqualWithWildcardsOnlyOnRight(IObserverSubject const& other) const {
  auto const& right = static_cast<FeatureChangeObserverSubject const&>(other);
  // The registration is expected on the right, and a wildcard in this subject does not match a
  // concrete part there.
  return m_change.IsEqualWithWildcardsOnlyOnRight(right.m_change) &&
         m_settings.IsEqualWithWildcardsOnlyOnRight(right.m_settings) &&
         m_path.Get()->IsEqualFeatureWithWildcardsOnlyOnRight(*right.m_path.Get());
}

bool FeatureChangeObserverSubject::LessThan(IObserverSubject const& other) const {
  auto const& right = static_cast<FeatureChangeObserverSubject const&>(other);
  // Ordering by hash first settles most comparisons without touching the path, but the resulting
  // order has no meaning for a reader. The members only break ties between equal hashes.
  if (m_uiHash != right.m_uiHash) return m_uiHash < right.m_uiHash;
  if (!(m_settings == right.m_settings)) return m_settings < right.m_settings;
  if (!(m_change == right.m_change)) return m_change < right.m_change;
  return m_path.Get()->LessThan(*right.m_path.Get());
}

bool FeatureChangeObserverSubject::GetWildcardIndexKey(std::uint64_t& key) const {
  std::uint32_t value = 0;
  // Returns false with key untouched when the path has no concrete value to index by.
  if (!m_path.Get()->GetLastConcreteChecksumValue(value)) return false;
  key = value;
  return true;
}

std::unique_ptr<IObserverSubject> FeatureChangeObserverSubject::Clone() const {
  // The copy constructor copies the shared pointer, so clones refer to the same path object.
  return std::make_unique<FeatureChangeObserverSubject>(*this);
}

SharedPtr<IObserverSubject> FeatureChangeObserverSubject::CloneShared() const {
  return SharedPtr<IObserverSubject>::Make<FeatureChangeObserverSubject>(*this);
}

CXString FeatureChangeObserverSubject::GetDumpDisplayString(bool verbose) const {
  // The three strings are held in locals because the formatter receives raw pointers into them.
  // Only the kind's text depends on verbose.
  CXString settings = m_settings.GetEnumDebugDisplayString();
  CXString change = m_change.GetDumpDisplayString(verbose);
  CXString path = m_path.Get()->GetDumpDisplayString();
  return TalmoUtilities::SafeFormatString(u"FeatureChangeObserverSubject: %s | %s | %s",
                                          static_cast<LPCWSTR>(settings), static_cast<LPCWSTR>(change),
                                          static_cast<LPCWSTR>(path));
}

int FeatureChangeObserverSubject::GetEnum() const {
  // For a subject built from a capability path this is the enum of the feature, as m_path no
  // longer holds the capability.
  return static_cast<int>(m_path.Get()->GetSetting().GetFeatureEnum());
}

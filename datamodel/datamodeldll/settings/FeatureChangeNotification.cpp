// FeatureChangeNotification: copies, comparisons and the record of the matched registration.
#include "FeatureChangeNotification.h"

// Carries one feature change as a subject plus an optional record of the registered path it
// matched. The subject is built here from the three arguments and may replace a capability path by
// its feature path. m_registered stays null until ProcessMatchingRegisteredObserverSubject is
// handed a feature-change subject. Exact comparison and ordering include that record, whereas the
// wildcard comparisons look at the subjects alone.
FeatureChangeNotification::FeatureChangeNotification(SettingsInstanceId settings,
                                                     FeatureChangeObserverSubject::SharedPath const& path,
                                                     FeatureChangeId change)
    : m_subject(settings, path, change) {}

FeatureChangeNotification::FeatureChangeNotification(FeatureChangeNotification const& other)
    : Notification(other),
      m_subject(other.m_subject),
      m_registered(other.m_registered ? other.m_registered->Clone() : nullptr) {}

FeatureChangeNotification& FeatureChangeNotification::operator=(FeatureChangeNotification const& other) {
  if (this == &other) return *this;
  m_subject = other.m_subject;
  m_registered = other.m_registered ? other.m_registered->Clone() : nullptr;
  return *this;
}

FeatureChangeNotification::~FeatureChangeNotification() = default;

bool FeatureChangeNotification::IsEqual(INotification const& other) const {
  auto const* right = dynamic_cast<FeatureChangeNotification const*>(&other);
  if (!right || !m_subject.IsEqual(right->m_subject)) return false;
  // Two missing records are equal; one missing record makes the notifications differ.
  if (!m_registered || !right->m_registered) return !m_registered && !right->m_registered;
  return m_registered->IsEqual(*right->m_registered);
}

bool FeatureChangeNotification::LessThan(INotification const& other) const {
  auto const* right = dynamic_cast<FeatureChangeNotification const*>(&other);
  if (!right) return static_cast<void const*>(this) < static_cast<void const*>(&other);
  // Subjects are tried in both directions, so the records decide only between equivalent subjects.
  // A missing record sorts before a present one.
  if (m_subject.LessThan(right->m_subject)) return true;
  if (right->m_subject.LessThan(m_subject)) return false;
  if (m_registered && right->m_registered) return m_registered->LessThan(*right->m_registered);
  return !m_registered && right->m_registered;
}

std::unique_ptr<INotification> FeatureChangeNotification::Clone() const {
  return std::make_unique<FeatureChangeNotification>(*this);
}

void FeatureChangeNotification::ProcessMatchingRegisteredObserverSubject(IObserverSubject const& registered) {
  auto const* subject = dynamic_cast<FeatureChangeObserverSubject const*>(&registered);
  if (!subject) return;
  // The clone keeps the record independent of the registration's lifetime, and a later match
  // replaces an earlier one. For a registration made on a capability path this is the feature
  // path.
  m_registered = subject->GetSettingIdWithContext().Clone();
}

bool FeatureChangeNotification::IsEqualWithWildcards(INotification const& other) const {
  auto const* right = dynamic_cast<FeatureChangeNotification const*>(&other);
  return right && m_subject.IsEqualWithWildcards(right->m_subject);
}

// The announced change belongs on the left and the registration on the right, because wildcards on
// the left are not expanded.
bool FeatureChangeNotification::IsEqualWithWildcardsOnlyOnRight(INotification const& other) const {
  auto const* right = dynamic_cast<FeatureChangeNotification const*>(&other);
  return right && m_subject.IsEqualWithWildcardsOnlyOnRight(right->m_subject);
}

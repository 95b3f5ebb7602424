// NotificationBundleIterator: reading and discarding the elements of a bundle.
#include "NotificationBundleIterator.h"

#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"

namespace {

// The source name that the iterator's exceptions carry.
constexpr WCHAR kSourceFile[] = u"utilities\\observermanager\\notificationbundleiterator";

CXString EmptyMessage() { return TalmoUtilities::SafeFormatString(u""); }

[[noreturn]] void ThrowOutOfBounds(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionIteratorOutOfBounds", &GetExceptionIteratorOutOfBounds, kSourceFile, line,
                        function, EmptyMessage);
}

}  // namespace

NotificationBundleIterator::NotificationBundleIterator(NotificationSet& notifications)
    : m_pNotifications(&notifications), m_position(notifications.begin()) {}

bool NotificationBundleIterator::MoreNotifications() const { return m_position != m_pNotifications->end(); }

Notification const& NotificationBundleIterator::GetNext() {
  if (!MoreNotifications()) ThrowOutOfBounds(u"NotificationBundleIterator::GetNext", __LINE__);
  Notification const& current = *m_position->Get();
  ++m_position;
  return current;
}

void NotificationBundleIterator::Discard() {
  if (!MoreNotifications()) ThrowOutOfBounds(u"NotificationBundleIterator::Discard", __LINE__);
  m_pNotifications->erase(m_position);
  m_position = m_pNotifications->end();
}

void NotificationBundleIterator::Dump() const {}

// NotificationStagingAreaObserverProxy: an observer that stages what it receives for one target
// reference in a staging area.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "INotification.h"
#include "IObserver.h"
#include "NotificationStagingArea.h"
#include "ObserverRef.h"
#include "SharedPtr.h"

/// Feeds a staging area on behalf of the observer behind the target reference.
class NotificationStagingAreaObserverProxy : public IObserver {
 public:
  NotificationStagingAreaObserverProxy(SharedPtr<ObserverRef>& target, NotificationStagingArea& stagingArea);
  ~NotificationStagingAreaObserverProxy() override;

  /// The target reference's observer id.
  std::uint32_t GetObserverId() const override;
  /// Stages a notification, or each notification of a bundle, for the target.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;
  /// The observer text followed by " -> " and the target's dump text.
  CXString GetObserverClassNameHeirarchy() override;
  /// Diagnostic hook; does nothing.
  void Dump(bool verbose) const override;

 private:
  NotificationStagingAreaObserverProxy(NotificationStagingAreaObserverProxy const&) = delete;
  NotificationStagingAreaObserverProxy& operator=(NotificationStagingAreaObserverProxy const&) = delete;

  SharedPtr<ObserverRef> m_target;
  NotificationStagingArea& m_stagingArea;
};

// Feature-change registration operators: what one step of a registration fan-out does with an
// observer reference and a subject: register it, or unregister it.
#pragma once

#include "ObserverManager.h"
#include "ObserverRef.h"
#include "SharedPtr.h"

class FeatureChangeObserverSubject;

/// One operation applied to each subject of a fan-out; lives for one registration call.
class BaseFeatureChangeRegistrationOperator {
 public:
  explicit BaseFeatureChangeRegistrationOperator(ObserverManager& manager) : m_manager(manager) {}
  virtual ~BaseFeatureChangeRegistrationOperator() = default;
  BaseFeatureChangeRegistrationOperator(BaseFeatureChangeRegistrationOperator const&) = delete;
  BaseFeatureChangeRegistrationOperator& operator=(BaseFeatureChangeRegistrationOperator const&) = delete;

  virtual void operator()(SharedPtr<ObserverRef>& reference, FeatureChangeObserverSubject const& subject) = 0;

 protected:
  ObserverManager& m_manager;
};

/// Registers the reference for the subject.
class FeatureChangeRegisterOperator : public BaseFeatureChangeRegistrationOperator {
 public:
  using BaseFeatureChangeRegistrationOperator::BaseFeatureChangeRegistrationOperator;
  void operator()(SharedPtr<ObserverRef>& reference, FeatureChangeObserverSubject const& subject) override;
};

/// Removes the reference's registration for the subject.
class FeatureChangeUnregisterOperator : public BaseFeatureChangeRegistrationOperator {
 public:
  using BaseFeatureChangeRegistrationOperator::BaseFeatureChangeRegistrationOperator;
  void operator()(SharedPtr<ObserverRef>& reference, FeatureChangeObserverSubject const& subject) override;
};

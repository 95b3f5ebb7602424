// Feature-change registration operators: register and unregister through the framework.
#include "FeatureChangeRegistrationOperators.h"

#include "FeatureChangeObserverSubject.h"

void FeatureChangeRegisterOperator::operator()(SharedPtr<ObserverRef>& reference,
                                               FeatureChangeObserverSubject const& subject) {
  m_manager.RegisterObserver(reference, subject);
}

void FeatureChangeUnregisterOperator::operator()(SharedPtr<ObserverRef>& reference,
                                                 FeatureChangeObserverSubject const& subject) {
  m_manager.UnregisterObserver(reference, subject);
}

// RegistrationSuspension: takes an observer's registrations away for the life of a scope, so
// that an observer does not hear its own writes, and gives them back however the scope is left.
#pragma once

#include <functional>
#include <utility>

/// `registration(false)` removes the registrations, `registration(true)` adds them again; an
/// inactive scope (the observer was not registered) does neither.
class RegistrationSuspension {
 public:
  RegistrationSuspension(bool active, std::function<void(bool registering)> registration)
      : m_registration(std::move(registration)), m_bActive(active) {
    if (m_bActive) m_registration(false);
  }
  RegistrationSuspension(RegistrationSuspension const&) = delete;
  RegistrationSuspension& operator=(RegistrationSuspension const&) = delete;
  ~RegistrationSuspension() {
    if (m_bActive) m_registration(true);
  }

 private:
  std::function<void(bool)> m_registration;
  bool m_bActive;
};

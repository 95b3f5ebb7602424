// MassSetScope: brackets a mass change of a data model's observer interfaces (BeginMassSet ...
// EndMassSet), so that no exception leaves the change open and every later notification held.
#pragma once

#include <exception>

#include "DataModelObserverInterfaces.h"

/// Begins the mass change on construction and ends it on destruction or at End. The writes made
/// inside stay when an exception leaves the scope; their notifications are delivered as the
/// scope ends, and an observer that fails then does not hide the exception already on its way.
class MassSetScope {
 public:
  explicit MassSetScope(DataModelObserverInterfaces& interfaces)
      : m_pInterfaces(&interfaces), m_iUncaught(std::uncaught_exceptions()) {
    interfaces.BeginMassSet();
  }
  MassSetScope(MassSetScope const&) = delete;
  MassSetScope& operator=(MassSetScope const&) = delete;
  ~MassSetScope() noexcept(false) {
    if (m_pInterfaces == nullptr) return;
    if (std::uncaught_exceptions() > m_iUncaught) {
      try {
        End();
      } catch (...) {
        // The failure that unwinds the scope is the one the caller hears of.
      }
    } else {
      End();
    }
  }

  /// Ends the mass change now and delivers what it held; an observer's failure passes on.
  void End() {
    DataModelObserverInterfaces* interfaces = m_pInterfaces;
    m_pInterfaces = nullptr;
    if (interfaces != nullptr) interfaces->EndMassSet();
  }

 private:
  DataModelObserverInterfaces* m_pInterfaces;
  int m_iUncaught;
};

// The failure of a registry operation, carried as its Win32 error code to the function that answers it.
#pragma once

#include <exception>

#include "tlmwin/errors.h"

namespace tlm::platform::registry {

/// A registry operation failed with a Win32 error code.
class RegistryError : public std::exception {
 public:
  explicit RegistryError(LONG code) : code_(code) {}
  LONG Code() const { return code_; }
  const char* what() const noexcept override { return "registry error"; }

 private:
  LONG code_;
};

/// The database was locked by another connection; the transaction may be tried again.
class BusyError : public RegistryError {
 public:
  BusyError() : RegistryError(ERROR_BUSY) {}
};

/// Throws RegistryError(code) unless `condition` holds.
inline void Require(bool condition, LONG code) {
  if (!condition) throw RegistryError(code);
}

}  // namespace tlm::platform::registry

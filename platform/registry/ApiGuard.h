// The boundary of the registry's Win32 functions: failures inside become the error code they answer.
#pragma once

#include <new>

#include "registry/RegistryError.h"

namespace tlm::platform::registry {

/// Runs the body of a registry function and answers its code; no exception leaves it.
template <class Body>
LSTATUS Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const RegistryError& e) {
    return e.Code();
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return ERROR_REGISTRY_IO_FAILED;
  }
}

}  // namespace tlm::platform::registry

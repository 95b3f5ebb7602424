// The boundary of the spooler's Win32 functions: what they share in turning a failure inside into
// their answer and the thread's last error.
#pragma once

#include <string>

#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/types.h"

namespace tlm::platform::spooler {

/// Runs the body of a spooler function; no exception leaves it. One that escapes the body (out of
/// memory, or the registry failing below it) answers the zero of the function's type (FALSE, a
/// null handle, job 0) with ERROR_NOT_ENOUGH_MEMORY as the last error, or the error of the
/// spooler's lock when that could not be had.
template <class Body>
auto Guarded(Body&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const SpoolerLockError& error) {
    SetLastError(error.Error());
    return decltype(body()){};
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return decltype(body()){};
  }
}

/// True for ERROR_SUCCESS; otherwise false with the status as the thread's last error.
bool Succeeded(LSTATUS status);

/// Sets the spooler up on first use (EnsureSpoolerReady); false with ERROR_NOT_READY when it
/// cannot be.
bool RequireSpoolerReady();

/// The caller's text; empty for a null pointer.
std::u16string Text(LPCWSTR text);

}  // namespace tlm::platform::spooler

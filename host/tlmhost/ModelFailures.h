// The data model's failures as a model command's: a model exception or a runtime error becomes
// the command's failure (exit 1) with its text.
#pragma once

#include <stdexcept>

#include "ModelAssignment.h"
#include "SpoolerClient.h"
#include "TalmoException.h"

namespace tlm::host {

template <class Run>
int AsModelFailures(Run run) {
  try {
    return run();
  } catch (TalmoException const& failure) {
    throw SpoolerFailure{"the data model failed: " + Text(failure.GetExceptionMesage()), 0};
  } catch (std::runtime_error const& failure) {
    throw SpoolerFailure{failure.what(), 0};
  }
}

}  // namespace tlm::host

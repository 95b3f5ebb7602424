// ColorOptionsConstraints: the frame of the colour-option constraint set: its four blocks in
// order, the device questions that decide which of their rows are built.
#pragma once

#include <functional>

class DeviceRowGuards;
class IConstraintsIntegratorMkII;

namespace colouroptions {

/// Blocks 1, 2 and 3 always, in that order; then, only when `undefined-source-rgb-text` is not a
/// required feature of the job, block 4. Block 1 asks `controllerFamily` once, for its slider
/// rows; every other question goes through `device`.
void AddColourOptionRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device,
                         std::function<int()> const& controllerFamily);

}  // namespace colouroptions

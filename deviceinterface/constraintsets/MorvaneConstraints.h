// MorvaneConstraints: the frame of the Morvane family's constraint set: which of its rows a device
// gets by product id and model name, and where the halftone, output-destination and envelope sets stand.
#pragma once

class DeviceRowGuards;
class IConstraintsIntegratorMkII;

namespace morvane {

/// The sets the Morvane set calls, each with the integrator it was given.
class MorvaneSetCalls {
 public:
  virtual ~MorvaneSetCalls() = default;
  virtual void AddOutputDestinationConstraints() = 0;
  virtual void AddHalftoneConstraints() = 0;
  virtual void AddEnvelopeUsabilityConstraints() = 0;
};

/// The family's rows 1 to 111 in their three stretches: the output-destination set after row 64,
/// the halftone set after row 70, the envelope usability set before row 82 unless the product
/// is one of the seven that have rows 86 to 92. Reads the product id, then the model name, once.
void AddMorvaneRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, MorvaneSetCalls& calls);

/// The halftone rows: 1 to 8 and 22 for every device, the others by product id and model name.
void AddMorvaneHalftoneRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device);

/// The output-bin rows: 1, 2, 5 and one of 3 and 4 for every device, the others by product id
/// and model name. Rows A1 to A4 stand behind a test no product id passes and are never built.
void AddMorvaneOutputDestinationRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device);

}  // namespace morvane

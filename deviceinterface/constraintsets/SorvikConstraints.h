// SorvikConstraints: the frame of the Sorvik family's constraint set: the order of its rows and of
// the sets it calls, and which model's rows each area gets by product id.
#pragma once

class DeviceRowGuards;
class IConstraintsIntegratorMkII;

namespace sorvikconstraints {

/// The areas a Sorvik model has rows of its own for, in the order the family hands them over.
enum class Area { InstallableOptions, Tray, OutputDestination, Finishing };

/// The sets outside the family's row file that it calls, each with the integrator it was given.
class SorvikSetCalls {
 public:
  virtual ~SorvikSetCalls() = default;
  /// The colour-option set that several families share.
  virtual void AddNewColorUIConstraints() = 0;
  /// The envelope usability row.
  virtual void AddEnvelopeSizeTypeConstraintsUnidirectionalUsability() = 0;
  /// The rows of models QKAT and QKAU for one area.
  virtual void AddQKATConstraints(Area area) = 0;
  virtual void AddQKAUConstraints(Area area) = 0;
};

/// The whole Sorvik set: rows 1 to 5, the advanced and colour rows, rows 6 to 11, the envelope
/// row, the installable-option, resolution, tray, output-destination and finishing rows, rows 12
/// to 15. Every question goes through `device`.
void AddSorvikConstraintRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, SorvikSetCalls& calls);

/// The rows of model QKAT or QKAU for one area, all of them: the dispatch chose the model.
void AddQKATRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, Area area);
void AddQKAURows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, Area area);

}  // namespace sorvikconstraints

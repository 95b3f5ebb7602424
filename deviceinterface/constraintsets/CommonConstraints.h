// CommonConstraints: the frame of the constraint set every device gets: the device questions that
// decide which of its rows are built, and the other sets it hands over to at their places.
#pragma once

class DeviceRowGuards;
class IConstraintsIntegratorMkII;

namespace commonconstraints {

/// The sets the common set calls, each with the integrator it was given.
class CommonSetCalls {
 public:
  virtual ~CommonSetCalls() = default;
  virtual void AddCollationFeatureSyncConstraints() = 0;
  virtual void AddCommonZVTKConstraints() = 0;
  virtual void AddXpsDriverConstraints() = 0;
};

/// The common set: the collation and ZVTK sets first, then its 164 rows in order, each guarded
/// row only when the device's answer allows it, the XPS set between rows 157 and 158. Every
/// question goes through `device`, asked afresh where the set asks it again.
void AddCommonConstraintRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, CommonSetCalls& calls);

}  // namespace commonconstraints

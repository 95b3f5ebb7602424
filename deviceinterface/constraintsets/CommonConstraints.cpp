// The device constraint set every device gets, and the one of the Quellis product. Their rows are
// not written yet: both add nothing.
#include "DeviceInterface.h"

void DeviceInterface::AddCommonConstraints(IConstraintsIntegratorMkII&) {}

void DeviceInterface::AddQuellisConstraints(IConstraintsIntegratorMkII&) {}

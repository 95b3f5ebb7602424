// The colour-option constraint set of colour devices. Its rows are not written yet: it adds nothing.
#include "DeviceInterface.h"

void DeviceInterface::AddNewColorUIConstraints(IConstraintsIntegratorMkII&) {}

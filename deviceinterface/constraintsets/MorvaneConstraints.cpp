// The constraint set of the Morvane controller family. Its rows are not written yet: it adds nothing.
#include "DeviceInterface.h"

void DeviceInterface::AddMorvaneConstraints(IConstraintsIntegratorMkII&) {}

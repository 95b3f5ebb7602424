// The constraint set of the Cavrel controller family. Its rows are not written yet: it adds nothing.
#include "DeviceInterface.h"

void DeviceInterface::AddCavrelConstraints(SourceDataIntegratorInterfaces&, IConstraintsIntegratorMkII&) {}

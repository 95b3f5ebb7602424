// The constraint set of the Sorvik controller family. Its rows are not written yet: it adds nothing.
#include "DeviceInterface.h"

void DeviceInterface::AddSorvikConstraints(SourceDataIntegratorInterfaces&, IConstraintsIntegratorMkII&) {}

// The constraint set of the Olvarin controller family. Its rows are not written yet: it adds nothing.
#include "DeviceInterface.h"

void DeviceInterface::AddOlvarinConstraints(SourceDataIntegratorInterfaces&) {}

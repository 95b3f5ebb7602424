// The constraint set of the Pendra controller family. Its rows are not written yet: it adds nothing.
#include "DeviceInterface.h"

void DeviceInterface::AddPendraConstraints(SourceDataIntegratorInterfaces&) {}

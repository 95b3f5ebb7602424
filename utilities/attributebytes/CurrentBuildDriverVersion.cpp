// The DriverVersion of this build.
#include "CurrentBuildDriverVersion.h"

DriverVersion const gkoCurrentBuildDriverVersion(1, 0, 0, 0);
